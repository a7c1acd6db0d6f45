#!/usr/bin/env python3
"""Draws the application icon set into icons/: an emerald tile with a white crescent and star.
Run it again after changing the drawing; the outputs are committed. Python standard library only."""
import math, os, struct, zlib

EMERALD = (5, 150, 105)
WHITE = (255, 255, 255)
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "icons")


def inside_rounded(x, y, inset=0.03, radius=0.22):
    lo, hi = inset + radius, 1 - inset - radius
    dx = max(lo - x, 0, x - hi)
    dy = max(lo - y, 0, y - hi)
    return dx * dx + dy * dy <= radius * radius and inset <= x <= 1 - inset and inset <= y <= 1 - inset


def star(x, y, cx=0.69, cy=0.35, outer=0.11, inner=0.045):
    angle = math.atan2(y - cy, x - cx) + math.pi / 2
    r = math.hypot(x - cx, y - cy)
    sector = (angle % (2 * math.pi / 5)) / (2 * math.pi / 5)
    t = abs(sector - 0.5) * 2  # 1 at a point, 0 between points
    return r <= inner + (outer - inner) * t


def colour_at(x, y):
    if not inside_rounded(x, y):
        return None
    moon = math.hypot(x - 0.44, y - 0.54) <= 0.27 and math.hypot(x - 0.55, y - 0.47) > 0.23
    return WHITE if moon or star(x, y) else EMERALD


def render(size, samples=4):
    pixels = bytearray()
    for py in range(size):
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    c = colour_at((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size)
                    if c:
                        acc[0] += c[0]; acc[1] += c[1]; acc[2] += c[2]; acc[3] += 1
            n = samples * samples
            if acc[3]:
                pixels += bytes((acc[0] // acc[3], acc[1] // acc[3], acc[2] // acc[3], acc[3] * 255 // n))
            else:
                pixels += bytes(4)
    return bytes(pixels)


def png(size, rgba):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + rgba[y * size * 4:(y + 1) * size * 4] for y in range(size))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def bmp_entry(size, rgba):
    """An ICO image in the classic form: BITMAPINFOHEADER, BGRA rows bottom-up, an empty AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in reversed(range(size)):
        row = rgba[y * size * 4:(y + 1) * size * 4]
        rows.append(b"".join(bytes((row[i + 2], row[i + 1], row[i], row[i + 3])) for i in range(0, len(row), 4)))
    mask = bytes(((size + 31) // 32) * 4 * size)
    return header + b"".join(rows) + mask


def ico(images):
    head = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, blobs = b"", b""
    for size, data in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        blobs += data
    return head + entries + blobs


def icns(images):
    body = b"".join(kind + struct.pack(">I", len(data) + 8) + data for kind, data in images)
    return b"icns" + struct.pack(">I", len(body) + 8) + body


def main():
    os.makedirs(OUT, exist_ok=True)
    art = {s: render(s) for s in (16, 32, 128, 256)}
    def write(name, data):
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    write("16x16.rgba", art[16])
    write("32x32.png", png(32, art[32]))
    write("128x128.png", png(128, art[128]))
    write("128x128@2x.png", png(256, art[256]))
    write("icon.ico", ico([(16, bmp_entry(16, art[16])), (32, png(32, art[32])),
                           (128, png(128, art[128])), (256, png(256, art[256]))]))
    write("icon.icns", icns([(b"ic11", png(32, art[32])), (b"ic07", png(128, art[128])), (b"ic08", png(256, art[256]))]))


if __name__ == "__main__":
    main()
