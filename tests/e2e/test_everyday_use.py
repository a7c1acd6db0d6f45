"""What a user meets in daily use, in the real window against the stand-in server: the way to the
own profile and only links a role may follow; tables whose every column can be read, at the
smallest and a large window; the page never drawn over an open drawer; the sidebar's sync card
beside its menu; a refusal told in words; the native controls in the app's language and theme; and
the focus kept where the user was after a confirmation."""
import base64
import struct
import zlib

from harness import DEMO_PASSWORD, EMAIL_FIELD, Program, button, shown_text, wait_until
from test_zakat import ZakatTestCase, drawer, field, row, toast

ROLES = (
    ("admin@sorvek.test", "super_admin"),
    ("bendahara@sorvek.test", "bendahara"),
    ("sekretaris@sorvek.test", "sekretaris"),
    ("zakat@sorvek.test", "petugas_zakat"),
)
SMALL, LARGE = (1024, 700), (1600, 1000)
TABLE_PAGES = ("/kas", "/inventaris", "/agenda", "/user-management", "/zakat/muzakki", "/zakat/mustahiq",
               "/zakat/penerimaan", "/zakat/penyaluran", "/tromol/history")
USER_MENU = "//button[@aria-haspopup='menu']"

# Runs in the page: the faults of every table in the main area, as texts. Each column (its header
# and the cells of the first rows) must be readable by scrolling the table sideways: there is a
# scroll position at which the cell shows whole, left of the sticky "Aksi" column and inside the
# box, and its content fits it. `arguments[0]` asks, besides, that the table need no sideways
# scrolling at all. An empty table's message shows whole.
TABLE_FAULTS = """
const whole = arguments[0];
const faults = [];
for (const table of document.querySelectorAll('main table')) {
  const box = table.parentElement;
  const view = () => { const r = box.getBoundingClientRect(); return [r.left, r.left + box.clientWidth]; };
  if (whole && box.scrollWidth > box.clientWidth + 1) faults.push(`a table needs sideways scrolling (${box.scrollWidth} > ${box.clientWidth})`);
  const rows = [table.tHead.rows[0], ...[...table.tBodies[0].rows].slice(0, 8)];
  for (const tr of rows) {
    const cells = [...tr.cells];
    const sticky = cells.find((c) => getComputedStyle(c).position === 'sticky');
    if (cells.length === 1 && !sticky) {
      // The empty message across all columns.
      box.scrollLeft = 0;
      const [left, right] = view();
      for (const e of cells[0].querySelectorAll('h3, p, span'))
        if (e.textContent.trim()) { const r = e.getBoundingClientRect(); if (r.left < left - 1 || r.right > right + 1) faults.push(`the empty message "${e.textContent.trim()}" is cut`); }
      continue;
    }
    for (const cell of cells) {
      if (cell === sticky) continue;
      const name = `${tr.parentElement.tagName === 'THEAD' ? 'header' : 'cell'} "${cell.textContent.trim().slice(0, 30)}"`;
      if (cell.scrollWidth > cell.clientWidth + 1) faults.push(`${name} does not fit its column`);
      // Scrolled so that the cell ends at the sticky column's edge (or at the box's), as far as it goes.
      const stickyWidth = sticky ? sticky.getBoundingClientRect().width : 0;
      box.scrollLeft = 0;
      const [left0, right0] = view();
      const want = cell.getBoundingClientRect().right - (right0 - stickyWidth);
      box.scrollLeft = Math.max(0, want);
      const [left, right] = view();
      const r = cell.getBoundingClientRect();
      const edge = sticky ? sticky.getBoundingClientRect().left : right;
      if (r.left < left - 1 || r.right > edge + 1) faults.push(`${name} cannot be scrolled clear of the sticky column (${Math.round(r.left)}..${Math.round(r.right)} in ${Math.round(left)}..${Math.round(edge)})`);
    }
  }
  box.scrollLeft = 0;
}
return faults;"""


def png_pixels(data):
    """Decodes an 8-bit RGB(A) PNG (what the driver's screenshots are) into (width, height, rows of bytes, bytes a pixel)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width, height, kind = 8, b"", 0, 0, 0
    while pos < len(data):
        length, tag = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if tag == b"IHDR":
            width, height, depth, kind = struct.unpack(">IIBB", chunk[:10])
            assert depth == 8 and kind in (2, 6)
        elif tag == b"IDAT":
            idat += chunk
        pos += 12 + length
    bpp = 4 if kind == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, rows, bpp


class EverydayUseTest(ZakatTestCase):
    def sized(self, program, size):
        program.call("POST", f"/session/{program.session}/window/rect", {"width": size[0], "height": size[1]})
        wait_until(lambda: program.run("return [innerWidth, innerHeight]") <= list(size), what=f"the window at {size}")

    def dark(self, program):
        program.click("//button[@aria-label='Mode Gelap']")
        wait_until(lambda: program.run("return document.documentElement.classList.contains('dark')"), what="the dark theme")

    def open_page(self, program, route):
        self.go(program, route)
        wait_until(lambda: program.run("return !document.querySelector('main .animate-pulse:not(span), main .animate-spin')"),
                   what=f"{route} to load")
        program.run_async("setTimeout(done, 500);")

    def screenshot(self, program):
        return png_pixels(base64.b64decode(program.call("GET", f"/session/{program.session}/screenshot")))

    def sign_out(self, program):
        program.click(USER_MENU)
        program.click("//*[@role='menuitem'][normalize-space()='Keluar Sistem']")
        program.wait_for(EMAIL_FIELD)

    def test_every_role_reaches_its_profile_and_is_shown_only_links_it_may_follow(self):
        program = None
        for email, role in ROLES:
            with self.subTest(role=role):
                if program is None:
                    program = self.start_signed_in(email=email)
                else:
                    self.sign_out(program)
                    self.sign_in(program, email)
                # The user menu: "Profil Saya" above "Keluar Sistem", and it leads to the profile.
                program.click(USER_MENU)
                items = program.run("return [...document.querySelectorAll('[role=menu] [role=menuitem]')].map((e) => e.textContent.trim())")
                self.assertEqual(items, ["Profil Saya", "Keluar Sistem"])
                program.click("//*[@role='menuitem'][normalize-space()='Profil Saya']")
                program.wait_path("/profile")
                program.wait_for(shown_text(email))
                # Every link of every page the sidebar offers leads where it says, never back to the dashboard.
                self.open_page(program, "/dashboard")
                pages = program.run("return [...new Set([...document.querySelectorAll('aside a[href]')].map((a) => a.getAttribute('href')))]")
                targets = set()
                for page in pages:
                    self.open_page(program, page)
                    self.assertEqual(program.path(), page)
                    targets |= set(program.run(
                        "return [...document.querySelectorAll('main a[href^=\"/\"], header a[href^=\"/\"]')].map((a) => a.getAttribute('href'))"))
                for target in sorted(targets):
                    self.go(program, target)
                    program.run_async("setTimeout(done, 300);")
                    self.assertEqual(program.path(), target, f"a link to {target} shown to a {role}")

    def test_every_column_of_every_table_can_be_read(self):
        program = self.start_signed_in(email="admin@sorvek.test")
        for size in (SMALL, LARGE):
            self.sized(program, size)
            for route in TABLE_PAGES:
                with self.subTest(size=size, route=route):
                    self.open_page(program, route)
                    self.assertEqual(program.run(TABLE_FAULTS, size == LARGE), [])
