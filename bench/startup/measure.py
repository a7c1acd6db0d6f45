"""Times the start of a program under WebKitWebDriver: from the request that launches it to the
first frame painted after its page shows a given element. Each run has a fresh HOME (no web-view
cache, no stored session) and its own X server."""
import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from harness import Xvfb, free_port, wait_until  # noqa: E402

ELEMENT = "element-6066-11e4-a52e-4f735466cecf"


def call(base, method, path, body=None, timeout=60):
    data = json.dumps(body).encode() if body is not None else None
    request = urllib.request.Request(base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(request, timeout=timeout) as f:
            return json.loads(f.read())["value"]
    except urllib.error.HTTPError as e:
        raise RuntimeError(f"WebDriver {method} {path}: {e.read()[:500]!r}") from None


def driver_ready(base):
    try:
        with urllib.request.urlopen(base + "/status", timeout=1) as f:
            return json.loads(f.read())["value"].get("ready", True)
    except (OSError, ValueError):
        return False


def one_run(binary, xpath):
    """Seconds from launch to the first frame painted with `xpath` shown."""
    home = tempfile.mkdtemp(prefix="sorvek-bench-")
    xvfb = Xvfb()
    port = free_port()
    env = dict(os.environ)
    env.update({
        "DISPLAY": xvfb.display, "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"), "XDG_DATA_HOME": os.path.join(home, ".local/share"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"), "XDG_RUNTIME_DIR": os.path.join(home, "run"),
        "NO_AT_BRIDGE": "1", "GTK_A11Y": "none",
        "WEBKIT_DISABLE_DMABUF_RENDERER": "1", "LIBGL_ALWAYS_SOFTWARE": "1",
    })
    env.pop("WAYLAND_DISPLAY", None)
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    driver = subprocess.Popen(["WebKitWebDriver", f"--port={port}", "--host=127.0.0.1"], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    base = f"http://127.0.0.1:{port}"
    try:
        wait_until(lambda: driver_ready(base), what="WebKitWebDriver")
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
            "binary": binary, "args": ["--automation"]}}}}
        start = time.monotonic()
        session = call(base, "POST", "/session", caps)["sessionId"]

        def shown():
            for found in call(base, "POST", f"/session/{session}/elements", {"using": "xpath", "value": xpath}):
                if call(base, "GET", f"/session/{session}/element/{found[ELEMENT]}/displayed"):
                    return True
            return False

        wait_until(shown, timeout=60, step=0.005, what=f"{xpath} in {binary}")
        # The element is laid out; the second animation frame callback runs once a frame with it
        # has been produced.
        call(base, "POST", f"/session/{session}/execute/async", {
            "script": "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(1)));",
            "args": []})
        elapsed = time.monotonic() - start
        try:
            call(base, "DELETE", f"/session/{session}", timeout=15)
        except (RuntimeError, OSError):
            pass
        return elapsed
    finally:
        try:
            os.killpg(driver.pid, signal.SIGTERM)
            driver.wait(5)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            os.killpg(driver.pid, signal.SIGKILL)
        xvfb.stop()
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    if args.runs < 5:
        parser.error("--runs must be at least 5")

    targets = {
        "program": (args.program, "//input[@placeholder='Alamat Email']"),
        "floor": (args.floor, "//p[@id='floor']"),
    }
    times = {name: [] for name in targets}
    one_run(*targets["program"])  # warm the system's file cache; not counted
    one_run(*targets["floor"])
    for i in range(args.runs):
        for name, (binary, xpath) in targets.items():  # interleaved, so drift hits both alike
            times[name].append(one_run(binary, xpath))
        print(f"run {i + 1}/{args.runs}: program {times['program'][-1] * 1000:.0f} ms, "
              f"floor {times['floor'][-1] * 1000:.0f} ms", file=sys.stderr)

    program = statistics.median(times["program"])
    floor = statistics.median(times["floor"])
    print(f"start to sign-in page rendered (median of {args.runs}): {program * 1000:.0f} ms")
    print(f"floor, bare WebKitGTK window with a static page: {floor * 1000:.0f} ms")
    print(f"ratio program / floor: {program / floor:.2f}")


if __name__ == "__main__":
    main()
