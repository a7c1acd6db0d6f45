"""Shared helpers of the end-to-end tests: a private X server, WebKitWebDriver driving the real
program in its automation mode, a fake REST server or the stand-in server on loopback, and a fresh
HOME for every test. Standard library only."""
import base64
import http.server
import json
import os
import re
import select
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.request

BUILD_DIR = os.environ.get("SORVEK_BUILD_DIR", "build")


def program_path():
    return os.path.abspath(os.path.join(BUILD_DIR, "src", "shell", "sorvek"))


def api_base_url():
    """The base URL the program was built with (a loopback address in test builds)."""
    with open(os.path.join(BUILD_DIR, "CMakeCache.txt"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("SORVEK_API_BASE_URL:"):
                return line.split("=", 1)[1].strip()
    raise RuntimeError("SORVEK_API_BASE_URL not found in the build's cache")


def devserver_path():
    return os.path.abspath(os.path.join(BUILD_DIR, "devserver", "sorvek-devserver"))


# The front end's access table: every guarded route and who may open it. The window tests and the
# benchmarks that go through every page take their pages from it, so a new page is in them by itself.
ACCESS_TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "frontend", "lib", "access.ts")
# Opened from a box's card with the box in the route's state; by address alone it has nothing to show.
NEEDS_ROUTE_STATE = ("/tromol/input",)


def guarded_routes(access_file=ACCESS_TABLE):
    """Every guarded path of the front end's route table (`routeRoles`), in its order."""
    with open(access_file, encoding="utf-8") as f:
        text = f.read()
    table = re.search(r"export const routeRoles = \{(.*?)\n\}", text, re.S)
    if not table:
        raise RuntimeError(f"no routeRoles table in {access_file}")
    return re.findall(r'^\s*"(/[^"]*)":', table.group(1), re.M)


def pages_by_address(access_file=ACCESS_TABLE):
    """Every guarded page that opens by its address alone (an administrator may open them all)."""
    return [p for p in guarded_routes(access_file) if p not in NEEDS_ROUTE_STATE]


def loopback_port(base_url):
    match = re.match(r"http://127\.0\.0\.1:(\d+)(/.*)?$", base_url)
    if not match:
        raise RuntimeError(f"end-to-end tests need a loopback http base URL, got {base_url}")
    return int(match.group(1)), (match.group(2) or "").rstrip("/")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(predicate, timeout=20.0, step=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    raise AssertionError(f"timed out waiting for {what}")


class Xvfb:
    """An X server of our own; the display number comes back through -displayfd. With `frame_dir`
    the server keeps its screen in a file there, which `screen` reads: what the X server shows,
    the window's own frame included, where the driver's screenshot holds the web view alone."""

    def __init__(self, size="1600x1000", extra=(), frame_dir=None):
        self.frame_dir = frame_dir
        if frame_dir:
            extra = (*extra, "-fbdir", frame_dir)
        read_fd, write_fd = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", size + "x24", *extra, "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            self.process.kill()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def frame(self, lines=None):
        """The screen as the server's XWD file holds it: (width, height, bytes per line, pixels),
        32-bit pixels with blue first; with `lines`, only that many lines from the top. Reading the
        file asks the server for nothing, where an XGetImage holds its drawing up for a while."""
        with open(os.path.join(self.frame_dir, "Xvfb_screen0"), "rb") as f:
            header = struct.unpack(">25I", f.read(100))  # then the colour map, then the pixels
            width, height, bytes_per_line = header[4], header[5], header[12]
            f.seek(header[0] + header[19] * 12)
            pixels = f.read(None if lines is None else lines * bytes_per_line)
        return width, height, bytes_per_line, pixels

    def screen(self):
        """The screen as (width, height, rows of RGB bytes, 3), read from the server's XWD file."""
        width, height, bytes_per_line, data = self.frame()
        rows = []
        for y in range(height):
            line = data[y * bytes_per_line:y * bytes_per_line + width * 4]
            rgb = bytearray(width * 3)
            # 24-bit depth in 32-bit pixels, least significant byte first: blue, green, red, unused.
            rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
            rows.append(bytes(rgb))
        return width, height, rows, 3

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class _ReusingHTTPServer(http.server.ThreadingHTTPServer):
    # SO_REUSEADDR (the class's default), as the stand-in binds: either one binds while connections
    # of the other still hold the port in TIME_WAIT, and neither binds while the other listens.
    allow_reuse_address = True
    daemon_threads = True


class FakeServer:
    """A REST server stand-in on the port of the program's base URL. Records every request."""

    def __init__(self, base_url, logout_delay=0.0):
        port, self.prefix = loopback_port(base_url)
        self.requests = []
        self.logout_delay = logout_delay
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def handle_any(self):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length) if length else b""
                path = self.path[len(server.prefix):] if self.path.startswith(server.prefix) else self.path
                server.requests.append({"method": self.command, "path": path,
                                        "authorization": self.headers.get("Authorization"), "body": body})
                if path == "/auth/logout" and server.logout_delay:
                    time.sleep(server.logout_delay)
                reply = b'{"data":[],"meta":{"current_page":1,"last_page":1,"total":0}}'
                self.send_response(200)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(reply)))
                self.end_headers()
                self.wfile.write(reply)

            do_GET = do_POST = do_PUT = do_DELETE = handle_any

        self.httpd = _ReusingHTTPServer(("127.0.0.1", port), Handler)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def paths(self):
        return [(r["method"], r["path"]) for r in self.requests]

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class DevServer:
    """The stand-in REST server on the port of the program's base URL, its data file in the test's
    folder. `stop` and `start` let a test take the server away and bring it back with its data.
    Tests take the cheapest password hashing; `fast_hash=False` keeps the one `scripts/run` gives it."""

    def __init__(self, base_url, folder, fast_hash=True):
        self.fast_hash = fast_hash
        self.port, self.prefix = loopback_port(base_url)
        self.api = f"http://127.0.0.1:{self.port}{self.prefix}"
        self.data = os.path.join(folder, "devserver.db")
        self.log_path = os.path.join(folder, "devserver.log")
        self.process = None
        self.start(fresh=True)

    def start(self, fresh=False, options=()):
        """`options`: further options of the stand-in for this run of it."""
        args = [devserver_path(), "--host", "127.0.0.1", "--port", str(self.port), "--data", self.data] + \
            (["--fast-hash"] if self.fast_hash else []) + (["--fresh"] if fresh else []) + list(options)
        with open(self.log_path, "ab") as log:
            self.process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=log)
        deadline = time.monotonic() + 30
        line = b""
        while time.monotonic() < deadline and not line.endswith(b"\n"):
            ready, _, _ = select.select([self.process.stdout], [], [], 0.2)
            if ready:
                chunk = os.read(self.process.stdout.fileno(), 256)
                if not chunk:
                    break
                line += chunk
        if not line.startswith(b"listening on "):
            self.stop()
            with open(self.log_path, encoding="utf-8", errors="replace") as f:
                raise RuntimeError(f"the stand-in server did not start on port {self.port}: {f.read()[-2000:]}")

    def stop(self):
        if self.process is None:
            return
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()
        self.process = None

    def request(self, method, path, token=None, body=None):
        """Answers (status, JSON body) of one request, as a client of the server would see it."""
        headers = {"Accept": "application/json"}
        if token is not None:
            headers["Authorization"] = f"Bearer {token}"
        data = None
        if body is not None:
            data = json.dumps(body).encode()
            headers["Content-Type"] = "application/json"
        req = urllib.request.Request(self.api + path, data=data, method=method, headers=headers)
        try:
            with urllib.request.urlopen(req, timeout=10) as f:
                return f.status, json.loads(f.read() or b"null")
        except urllib.error.HTTPError as e:
            return e.code, json.loads(e.read() or b"null")


def descendants(pid):
    """Every process below `pid` (the window's: WebKit's web and network processes), read from /proc."""
    out, todo = [], [pid]
    while todo:
        parent = todo.pop()
        try:
            for task in os.listdir(f"/proc/{parent}/task"):
                with open(f"/proc/{parent}/task/{task}/children") as f:
                    children = [int(child) for child in f.read().split()]
                out += children
                todo += children
        except OSError:
            pass  # ended while it was read
    return out


def window_env(display, home, extra=None):
    """The environment a window (the program or the benchmarks' floor) starts in: the user's own,
    as it is, with `display`, a fresh HOME and XDG folders under `home` (no web-view cache, no
    stored session) and no accessibility bus. Nothing about drawing is set or taken away here: the
    program chooses its rendering plan itself from that environment, as it does for a user who
    starts it, and the floor takes WebKit's defaults. A caller's `extra` (the inspector address)
    is set after."""
    env = dict(os.environ)
    env.update({
        "DISPLAY": display, "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"), "XDG_DATA_HOME": os.path.join(home, ".local/share"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"), "XDG_RUNTIME_DIR": os.path.join(home, "run"),
        "NO_AT_BRIDGE": "1", "GTK_A11Y": "none",
    })
    env.pop("WAYLAND_DISPLAY", None)
    env.update(extra or {})
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    return env


class Program:
    """The real program under WebKitWebDriver, with its own HOME and XDG folders: the build's, or
    `binary`. With `attach`, the (inspector address, process id) of a program that another
    command started with --automation and WEBKIT_INSPECTOR_SERVER at that address, the driver
    drives that one and starts none."""

    def __init__(self, display, home, extra_env=None, binary=None, attach=None):
        self.home = home
        self.binary = binary or program_path()
        self.port = free_port()
        env = window_env(display, home, extra_env)
        self.log = open(os.path.join(home, "driver.log"), "wb")
        target = [f"--target={attach[0]}"] if attach else []
        self.driver = subprocess.Popen(["WebKitWebDriver", f"--port={self.port}", "--host=127.0.0.1", *target],
                                       env=env, stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        self.base = f"http://127.0.0.1:{self.port}"
        self.pid = None
        try:
            wait_until(self._driver_ready, what="WebKitWebDriver")
            if attach:
                self.session = self.call("POST", "/session", {"capabilities": {}})["sessionId"]
                self.pid = attach[1]
            else:
                caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
                    "binary": self.binary, "args": ["--automation"]}}}}
                self.session = self.call("POST", "/session", caps)["sessionId"]
                self.pid = wait_until(self._program_pid, what="the program's process")
        except BaseException:
            self.session = None
            self.stop()
            raise

    def _driver_ready(self):
        try:
            with urllib.request.urlopen(self.base + "/status", timeout=1) as f:
                return json.loads(f.read())["value"].get("ready", True)
        except (OSError, ValueError):
            return False

    def _program_pid(self):
        try:
            with open(f"/proc/{self.driver.pid}/task/{self.driver.pid}/children") as f:
                for pid in f.read().split():
                    with open(f"/proc/{pid}/cmdline", "rb") as c:
                        if c.read().split(b"\0")[0] == self.binary.encode():
                            return int(pid)
        except OSError:
            pass
        return None

    def call(self, method, path, body=None, timeout=60):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as f:
                return json.loads(f.read())["value"]
        except urllib.error.HTTPError as e:
            value = json.loads(e.read())["value"]
            raise AssertionError(f"WebDriver {method} {path}: {value}") from None

    def run(self, script, *args):
        return self.call("POST", f"/session/{self.session}/execute/sync", {"script": script, "args": list(args)})

    def run_async(self, script, *args):
        """`script` gets `done` as its last argument and calls it with the result."""
        return self.call("POST", f"/session/{self.session}/execute/async",
                         {"script": "const done = arguments[arguments.length - 1];\n" + script, "args": list(args)})

    def invoke(self, command, args=None):
        """Calls the page's bridge; answers {"ok": value} or {"error": text}."""
        return self.run_async(
            "window.__SORVEK_IPC__.invoke(arguments[0], arguments[1])"
            ".then(v => done({ok: v}), e => done({error: e}));", command, args or {})

    # Elements, found by XPath, as a user would find them: by their text, label or title.
    ELEMENT = "element-6066-11e4-a52e-4f735466cecf"

    def elements(self, xpath):
        # The driver can trip over a node that React removes while it collects the matches; the
        # page has settled a moment later, so the search is simply made again.
        for attempt in range(20):
            try:
                found = self.call("POST", f"/session/{self.session}/elements", {"using": "xpath", "value": xpath})
                return [e[self.ELEMENT] for e in found]
            except AssertionError as e:
                if "stale element reference" not in str(e) or attempt == 19:
                    raise
                time.sleep(0.05)

    def displayed(self, xpath):
        """The first shown element that matches, or None."""
        for element in self.elements(xpath):
            try:
                if self.call("GET", f"/session/{self.session}/element/{element}/displayed"):
                    return element
            except AssertionError:
                pass  # gone between the search and the question
        return None

    def wait_for(self, xpath, timeout=20.0):
        return wait_until(lambda: self.displayed(xpath), timeout=timeout, step=0.1, what=f"{xpath} to show")

    def wait_gone(self, xpath, timeout=20.0):
        wait_until(lambda: self.displayed(xpath) is None, timeout=timeout, step=0.1, what=f"{xpath} to go")

    def wait_still(self, xpath, timeout=20.0):
        """Waits until the element has stopped moving: the same box and opacity in two samples 100 ms
        apart. A click aimed at a panel still springing into place can land beside its button."""
        last = [None]

        def still():
            element = self.wait_for(xpath, timeout)
            now = self.run("const e = arguments[0], r = e.getBoundingClientRect();"
                           "let o = 1; for (let n = e; n; n = n.parentElement) o *= +getComputedStyle(n).opacity;"
                           "return [r.x, r.y, r.width, r.height, o];", {self.ELEMENT: element})
            settled = now == last[0] and now[4] == 1
            last[0] = now
            return settled

        wait_until(still, timeout=timeout, step=0.1, what=f"{xpath} to come to rest")

    # Runs in the page with STATE, the body of a function that answers the state of what is awaited
    # (equal states compare equal as JSON), and RESTS, the body of one that says whether a state
    # `s` is at rest: answers true once the state is at rest and has not changed for 200 ms, sampled
    # every 25 ms; false after `arguments[0]` ms. Sampled in the page, since a round trip through the
    # driver per sample would take longer than the wait.
    AT_REST = """
const limit = arguments[0], start = performance.now();
const state = () => { STATE };
const rests = (s) => { RESTS };
let last = null, since = 0;
const look = () => {
  const now = performance.now(), s = JSON.stringify(state());
  if (s !== last) { last = s; since = now; }
  if (rests(JSON.parse(s)) && now - since >= 200) return done(true);
  if (now - start > limit) return done(false);
  setTimeout(look, 25);
};
look();"""

    # Animations with an end that still run (but for the charts' growing bars, which move no control).
    RUNNING = """document.getAnimations().filter((a) => a.playState === 'running' && a.effect &&
  a.effect.getComputedTiming().endTime !== Infinity && !(a.effect.target && a.effect.target.closest('svg'))).length"""

    # What still moves or is still to come in the main area: the pages the router's transition holds
    # (two while one leaves; an empty one while its code loads) with their opacity and transform, a
    # loading placeholder or spinner, its number of elements and height, and the running animations.
    PAGE_STATE = """
const main = document.querySelector('main');
if (!main) return null;
const pages = [...main.children].map((p) => { const s = getComputedStyle(p); return [s.opacity, s.transform, p.childElementCount > 0]; });
const loading = !!main.querySelector('.animate-pulse:not(span), .animate-spin');
return [pages, loading, main.querySelectorAll('*').length, main.scrollHeight, RUNNING];"""

    # The open dialog's box and opacity (its own and its ancestors'), and the running animations (its
    # backdrop's fade among them).
    DIALOG_STATE = """
const e = document.querySelector('[role=dialog]');
if (!e) return null;
const r = e.getBoundingClientRect();
let o = 1; for (let n = e; n; n = n.parentElement) o *= +getComputedStyle(n).opacity;
return [r.x, r.y, r.width, r.height, o, RUNNING];"""

    def wait_at_rest(self, state, rests, what, timeout=20.0):
        script = self.AT_REST.replace("STATE", state.replace("RUNNING", self.RUNNING)).replace("RESTS", rests)
        if not self.run_async(script, int(timeout * 1000)):
            raise AssertionError(f"timed out waiting for {what}")

    def wait_page_at_rest(self, timeout=20.0):
        """Waits until the main area holds its one page, drawn, opaque and in place, with nothing
        loading and no animation running that will end, and nothing in it has changed for 200 ms."""
        self.wait_at_rest(self.PAGE_STATE,
                          "return s !== null && JSON.stringify(s[0]) === '[[\"1\",\"none\",true]]' && !s[1] && s[4] === 0",
                          "the page to come to rest", timeout)

    def wait_dialog_at_rest(self, timeout=20.0):
        """Waits until the open dialog is past its entry: opaque, with no animation running that will
        end, and in the same box for 200 ms."""
        self.wait_at_rest(self.DIALOG_STATE, "return s !== null && s[4] === 1 && s[5] === 0",
                          "the dialog to come to rest", timeout)

    def wait_transitions(self, timeout=5.0):
        """Waits until what a change of state (a hover, say) starts has run its course: 50 ms for the
        page to take the change and start its transitions, then until no animation that will end
        runs."""
        script = ("const limit = arguments[0], start = performance.now();"
                  "const look = () => { const now = performance.now();"
                  f"  if (now - start >= 50 && ({self.RUNNING}) === 0) return done(true);"
                  "  if (now - start > limit) return done(false);"
                  "  setTimeout(look, 10); };"
                  "look();")
        if not self.run_async(script, int(timeout * 1000)):
            raise AssertionError("timed out waiting for the transitions to end")

    def screenshot(self):
        """The web view's picture as the driver's PNG bytes. The driver waits for the view's next
        frame, and in the CPU drawing plan a page at rest draws none (a still page timed the request
        out): an invisible change, one transparent colour for another in a pixel at the corner,
        makes that frame without changing what it shows."""
        self.run("const e = document.createElement('div');"
                 "e.style.cssText = 'position: fixed; left: 0; top: 0; width: 1px; height: 1px;"
                 " pointer-events: none; background: rgb(0 0 0 / 0)';"
                 "document.body.append(e);"
                 "requestAnimationFrame(() => { e.style.background = 'rgb(255 255 255 / 0)';"
                 " setTimeout(() => e.remove(), 2000); });")
        return base64.b64decode(self.call("GET", f"/session/{self.session}/screenshot"))

    def click(self, xpath, timeout=20.0):
        # A node that React replaced between the search and the press (the header of a page just
        # signed into is drawn again by the frame's next render) takes no press: the driver refuses
        # it as stale before pressing, so its replacement is found and pressed instead.
        for attempt in range(20):
            element = self.wait_for(xpath, timeout)
            try:
                self.call("POST", f"/session/{self.session}/element/{element}/click", {})
                return
            except AssertionError as e:
                if "stale element reference" not in str(e) or attempt == 19:
                    raise
                time.sleep(0.05)

    def type(self, xpath, text):
        element = self.wait_for(xpath)
        self.call("POST", f"/session/{self.session}/element/{element}/clear", {})
        if text:
            self.call("POST", f"/session/{self.session}/element/{element}/value", {"text": text})

    def value(self, xpath):
        return self.run("return arguments[0].value", {self.ELEMENT: self.wait_for(xpath)})

    def path(self):
        return self.run("return location.pathname")

    def wait_path(self, path, timeout=20.0):
        wait_until(lambda: self.path() == path, timeout=timeout, step=0.1, what=f"the window to show {path}")

    def kill(self):
        """Ends the program the way a crash or a power cut would: no close handler runs."""
        os.kill(self.pid, signal.SIGKILL)
        wait_until(lambda: not self.running(), timeout=10, what="the killed program to end")

    def running(self):
        try:
            os.kill(self.pid, 0)
        except ProcessLookupError:
            return False
        try:
            with open(f"/proc/{self.pid}/stat") as f:
                return f.read().split(") ")[1].split()[0] != "Z"
        except (FileNotFoundError, ProcessLookupError):  # reaped between the two looks (or during the read)
            return False

    def stop(self):
        try:
            if self.session and self.pid and self.running():
                self.call("DELETE", f"/session/{self.session}", timeout=10)
        except (AssertionError, OSError):
            pass
        try:
            os.killpg(self.driver.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            self.driver.wait(5)
        except subprocess.TimeoutExpired:
            os.killpg(self.driver.pid, signal.SIGKILL)
        if self.pid and self.running():
            os.kill(self.pid, signal.SIGKILL)
        self.log.close()


class ShellTestCase(unittest.TestCase):
    """Each test gets a fresh X server, HOME, fake server and program."""

    logout_delay = 0.0
    program_env = None

    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="sorvek-e2e-")
        self.addCleanup(lambda: shutil.rmtree(self.home, ignore_errors=True))
        self.xvfb = Xvfb()
        self.addCleanup(self.xvfb.stop)
        self.server = FakeServer(api_base_url(), self.logout_delay)
        self.addCleanup(self.server.stop)
        self.program = self.start_program(self.program_env)

    def start_program(self, extra_env=None):
        program = Program(self.xvfb.display, self.home, extra_env)
        self.addCleanup(program.stop)
        wait_until(lambda: program.run("return document.readyState") == "complete", what="the page")
        return program

    def data_dir(self):
        return os.path.join(self.home, ".local/share", "com.sorvek.desktop")


def button(text):
    return f"//button[normalize-space()='{text}']"


def shown_text(text):
    """An element whose own text is `text` (spaces around it aside)."""
    return f"//*[text()[normalize-space()='{text}']]"


def by_id(element_id):
    return f"//*[@id='{element_id}']"


def row(text):
    """The table row that shows the text in one of its cells."""
    return f"//tr[td//*[normalize-space()='{text}'] or td[normalize-space()='{text}']]"


def cell_text(text):
    """A table cell whose text, or the text of an element in it, is `text`."""
    return f"//td//*[normalize-space()='{text}'] | //td[normalize-space()='{text}']"


def toast(title):
    """The notice whose title is `title`."""
    return f"//*[@role='status'][.//*[normalize-space()='{title}']]"


def drawer(title):
    return f"//*[@role='dialog'][@aria-label='{title}']"


def field(scope, label):
    """The input in `scope` that the label names (by its `for`)."""
    return f"{scope}//*[@id=({scope}//label[normalize-space()='{label}'])[1]/@for]"


def select_button(scope, label):
    """The drop-down button of the field that the label heads."""
    return f"({scope}//label[normalize-space()='{label}'])[1]/following-sibling::*//button[@aria-haspopup='listbox']"


def option(text):
    """An entry of the open drop-down list."""
    return f"//*[@role='option'][normalize-space()='{text}']"


# The index page draws the sign-in form before the scripts run, inert, and React's first render
# replaces it: only the live form's fields take input, and a node of the first would go stale.
LIVE = "[not(ancestor::*[@inert])]"
EMAIL_FIELD = f"//input[@placeholder='Alamat Email']{LIVE}"
PASSWORD_FIELD = f"//input[@placeholder='Kata Sandi']{LIVE}"
SIGN_IN_BUTTON = f"//button[@type='submit'][normalize-space()='Masuk Sekarang']{LIVE}"
FRAME_MENU = "//nav[@aria-label='Menu utama']"
OFFLINE_BANNER = shown_text("Koneksi Terputus. Akses sistem dibatasi.")
DEMO_PASSWORD = "sorvek123"

# The pulse reports every 15 s and a pass may just have begun, so whatever it reports (offline,
# a revoked session, a challenge) can take up to one period and its requests to show.
PULSE_WAIT = 40.0


class StandInTestCase(unittest.TestCase):
    """Each test gets a fresh X server and a freshly seeded stand-in server; programs are started
    by the test, each in a HOME of its own."""

    # Whether the X server keeps its screen where `self.xvfb.screen()` reads it.
    screen_file = False

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="sorvek-e2e-")
        self.addCleanup(lambda: shutil.rmtree(self.folder, ignore_errors=True))
        self.xvfb = Xvfb(frame_dir=self.folder if self.screen_file else None)
        self.addCleanup(self.xvfb.stop)
        self.server = DevServer(api_base_url(), self.folder)
        self.addCleanup(self.server.stop)

    def home(self, name="a"):
        path = os.path.join(self.folder, name)
        os.makedirs(path, exist_ok=True)
        return path

    def start_program(self, home):
        program = Program(self.xvfb.display, home)
        self.addCleanup(program.stop)
        wait_until(lambda: program.run("return document.readyState") == "complete", what="the page")
        return program

    def session_file(self, program):
        return os.path.join(program.home, ".local/share", "com.sorvek.desktop", "secure.bin")

    def token(self, program):
        reply = program.invoke("get_auth_token")
        self.assertNotIn("error", reply)
        return reply["ok"]

    def submit_sign_in(self, program, email, password=DEMO_PASSWORD):
        program.wait_for(EMAIL_FIELD)
        program.type(EMAIL_FIELD, email)
        program.type(PASSWORD_FIELD, password)
        program.wait_still(SIGN_IN_BUTTON)
        program.click(SIGN_IN_BUTTON)

    def sign_in(self, program, email="admin@sorvek.test"):
        """Signs in through the form to an account without a live session; answers the token."""
        self.submit_sign_in(program, email)
        self.wait_signed_in_frame(program)
        store = self.session_file(program)

        def saved():
            with open(store, encoding="utf-8") as f:
                return "auth_token" in f.read()

        wait_until(lambda: os.path.exists(store) and saved(), what="the session file")
        token = self.token(program)
        self.assertTrue(token)
        return token

    def wait_signed_in_frame(self, program):
        """Waits for the signed-in frame on the dashboard. The address reaches "/dashboard" before
        the user is set, and the guard then sends the window back to "/login", whose forwarding
        brings it to the dashboard again: a move asked for before that would be undone."""
        program.wait_for(FRAME_MENU)
        program.wait_path("/dashboard")

    def close_window(self, program):
        """Asks the window to close as the system would (not through the title bar)."""
        program.call("DELETE", f"/session/{program.session}/window", timeout=10)
        wait_until(lambda: not program.running(), timeout=15, what="the program to end")

    def assert_session_live(self, token, live=True):
        status, body = self.server.request("GET", "/session-heartbeat", token)
        self.assertEqual(status, 200 if live else 401, body)
