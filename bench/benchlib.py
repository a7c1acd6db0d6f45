"""What the window benchmarks share: an X server of their own, either window (the program or the
floor, in the environment the end-to-end harness gives them: `harness.window_env`) driven through
WebKitWebDriver, the stand-in server started as `scripts/run` starts it, and the lines that print
a figure beside its floor and its goal."""
import contextlib
import ctypes
import ctypes.util
import html.parser
import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402  (also re-exported for the benches)

# The program's window and the floor's both fill a screen of this size.
SCREEN_SIZE = "1280x800"


class Screen(harness.Xvfb):
    """An X server exactly the window's size, on a black background, so that the window covers it.
    With `frame_dir` the server keeps its screen in a file there, which `frame` reads."""

    def __init__(self, frame_dir=None):
        super().__init__(SCREEN_SIZE, ("-br",), frame_dir=frame_dir)


class Driven(harness.Program):
    """The program or the floor (`binary` with `args` after "--automation") under WebKitWebDriver."""

    def __init__(self, display, home, binary, args=()):
        self.extra_args = list(args)
        saved = harness.program_path
        harness.program_path = lambda: binary  # what the driver launches and the process looked for
        try:
            super().__init__(display, home)
        finally:
            harness.program_path = saved

    def call(self, method, path, body=None, timeout=60):
        if method == "POST" and path == "/session" and self.extra_args:
            options = body["capabilities"]["alwaysMatch"]["webkitgtk:browserOptions"]
            options["args"] = options["args"] + self.extra_args
        return super().call(method, path, body, timeout)

    def processes(self):
        """{"ui": pid, "web": [pids], "network": [pids]}: the window's process and WebKit's own."""
        found = {"ui": self.pid, "web": [], "network": []}
        for pid in descendants(self.pid):
            name = process_name(pid)
            if name.startswith("WebKitWebProces"):
                found["web"].append(pid)
            elif name.startswith("WebKitNetworkPr"):
                found["network"].append(pid)
        return found


descendants = harness.descendants


def process_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return ""


def rss_mb(pid):
    """Resident set size in MB (VmRSS), or 0 for a process that has ended."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return 0.0


@contextlib.contextmanager
def stand_in(build, fast_hash=False):
    """The stand-in REST server on the port of `build`'s base URL, freshly seeded in a folder of its
    own, with the password hashing `scripts/run` gives it (not the tests' cheapest one) unless
    `fast_hash`; stopped and its folder removed afterwards."""
    harness.BUILD_DIR = build
    folder = tempfile.mkdtemp(prefix="sorvek-bench-server-")
    server = None
    try:
        server = harness.DevServer(harness.api_base_url(), folder, fast_hash=fast_hash)
        yield server
    finally:
        if server:
            server.stop()
        shutil.rmtree(folder, ignore_errors=True)


def interleaved(targets, count, run, describe, warm=True, each_round=None):
    """{name: [result, ...]} of `count` rounds in which `run(name, target, counted)` runs once for
    every target in turn, so drift on a loaded machine hits them alike. With `warm` a first round,
    not counted, warms the system's file cache. After each round `each_round` (if any) runs and
    `describe(runs)` is printed to standard error as the round's progress line."""
    if warm:
        for name, target in targets.items():
            run(name, target, False)
    runs = {name: [] for name in targets}
    for i in range(count):
        for name, target in targets.items():
            runs[name].append(run(name, target, True))
        if each_round:
            each_round()
        print(f"run {i + 1}/{count}: {describe(runs)}", file=sys.stderr)
    return runs


def sign_out(server, program):
    """Ends the program's session on the stand-in, so that the next run signs in afresh rather than
    into a live session (which would ask the first window for approval)."""
    token = program.invoke("get_auth_token").get("ok")
    if token:
        server.request("POST", "/auth/logout", token)


def median(values):
    return statistics.median(values) if values else float("nan")


def verdict(ok):
    return "OK" if ok else "OVER"


def figure(label, value, unit, floor=None, goal=None, ok=None, width=44, note=None):
    """One line: the figure, its floor (and `note`, say a ratio) and its goal, and whether it meets
    the goal."""
    shown = f"{value:8.1f}" if value == value else "     n/a"
    parts = [f"{label + ':':<{width}} {shown} {unit}"]
    if floor is not None and floor == floor:  # NaN: the floor has no such figure
        parts.append(f"floor {floor:.1f} {unit}")
    if note:
        parts.append(note)
    if goal is not None:
        parts.append(f"goal {goal}")
    line = parts[0] + ("  (" + "; ".join(parts[1:]) + ")" if len(parts) > 1 else "")
    return line + (f"  {verdict(ok)}" if ok is not None else "")


def brotli_size(data, quality=11):
    """The size of `data` compressed by the system's brotli encoder (libbrotlienc, which the
    stand-in's replies use too) at `quality`, the default window."""
    name = ctypes.util.find_library("brotlienc")
    if not name:
        raise RuntimeError("libbrotlienc is missing (scripts/setup installs libbrotli-dev)")
    encoder = ctypes.CDLL(name)
    encoder.BrotliEncoderMaxCompressedSize.restype = ctypes.c_size_t
    encoder.BrotliEncoderMaxCompressedSize.argtypes = [ctypes.c_size_t]
    encoder.BrotliEncoderCompress.restype = ctypes.c_int
    encoder.BrotliEncoderCompress.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_size_t,
                                              ctypes.c_char_p, ctypes.POINTER(ctypes.c_size_t), ctypes.c_char_p]
    size = ctypes.c_size_t(max(encoder.BrotliEncoderMaxCompressedSize(len(data)), 64))
    out = ctypes.create_string_buffer(size.value)
    if not encoder.BrotliEncoderCompress(quality, 22, 0, len(data), data, ctypes.byref(size), out):
        raise RuntimeError("brotli compression failed")
    return size.value


class _IndexScripts(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.files = []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "script" and a.get("type") == "module" and a.get("src"):
            self.files.append(a["src"])
        elif tag == "link" and a.get("rel") == "modulepreload" and a.get("href"):
            self.files.append(a["href"])


def sign_in_scripts(dist):
    """The scripts the index page itself asks for (its entry module and its modulepreloads), in
    its order: the code read before the sign-in form can show. [(path, raw bytes, brotli bytes)]."""
    with open(os.path.join(dist, "index.html"), encoding="utf-8") as f:
        parser = _IndexScripts()
        parser.feed(f.read())
    if not parser.files:
        raise RuntimeError(f"{dist}/index.html names no module script")
    out = []
    for href in dict.fromkeys(parser.files):
        with open(os.path.join(dist, href.lstrip("/")), "rb") as f:
            data = f.read()
        out.append((href, len(data), brotli_size(data)))
    return out
