"""scripts/run in a real window, as a new user starts it, until the sign-in form shows; or, with
--window-only, the installed program alone. Standard library and the end-to-end harness only."""
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from harness import EMAIL_FIELD, Program, Xvfb, free_port, wait_until, window_env  # noqa: E402

# The build that scripts/run makes on a clean clone: minutes on a small machine, even from a warm
# compiler cache.
BUILD_TIMEOUT = 45 * 60


def say(text):
    print(f"first-run: {text}", flush=True)


def children(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def program_under(pid, name):
    """The process id of `name` among the descendants of `pid`, or None."""
    for child in children(pid):
        try:
            with open(f"/proc/{child}/cmdline", "rb") as f:
                if os.path.basename(f.read().split(b"\0")[0]) == name.encode():
                    return child
        except OSError:
            continue
        found = program_under(child, name)
        if found:
            return found
    return None


def listening(address):
    host, port = address.rsplit(":", 1)
    try:
        with socket.create_connection((host, int(port)), timeout=1):
            return True
    except OSError:
        return False


def port_free(port):
    with socket.socket() as s:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            s.bind(("127.0.0.1", port))
            return True
        except OSError:
            return False


def user_env(display, home, inspector):
    """A new user's environment: a fresh HOME and XDG folders, the private X server, and the
    inspector address. The compiler cache stays the caller's, where CI keeps what it built."""
    extra = {"WEBKIT_INSPECTOR_SERVER": inspector}
    if shutil.which("ccache"):
        cache = subprocess.run(["ccache", "-k", "cache_dir"], capture_output=True, text=True).stdout.strip()
        if cache:
            extra["CCACHE_DIR"] = cache
    return window_env(display, home, extra)


def see_sign_in_form(program):
    program.wait_for(EMAIL_FIELD, timeout=60)
    path = program.run("return location.pathname")
    if path != "/login":
        raise AssertionError(f"the window shows {path}, not /login")


def run_scripts_run(port, folder, xvfb):
    if not port_free(port):
        raise AssertionError(f"port {port} is taken; scripts/run needs it free")
    home = os.path.join(folder, "home")
    os.makedirs(home)
    inspector = f"127.0.0.1:{free_port()}"
    env = user_env(xvfb.display, home, inspector)
    say(f"scripts/run --port {port} --automation (HOME {home})")
    started = time.monotonic()
    run = subprocess.Popen([os.path.join(ROOT, "scripts", "run"), "--port", str(port), "--automation"],
                           cwd=ROOT, env=env, start_new_session=True)
    program = None
    try:
        def window_up():
            if run.poll() is not None:
                raise AssertionError(f"scripts/run ended with status {run.returncode} before the window showed")
            return listening(inspector) and program_under(run.pid, "sorvek")
        pid = wait_until(window_up, timeout=BUILD_TIMEOUT, step=0.5, what="scripts/run to open the window")
        say(f"window up after {time.monotonic() - started:.0f} s (program {pid})")
        program = Program(xvfb.display, home, attach=(inspector, pid))
        see_sign_in_form(program)
        say("the sign-in form shows at /login; closing the window")
        program.call("DELETE", f"/session/{program.session}/window", timeout=10)
        status = run.wait(30)
        if status != 0:
            raise AssertionError(f"scripts/run ended with status {status} after the window closed")
        wait_until(lambda: port_free(port), timeout=10, what=f"the stand-in to leave port {port}")
        say(f"PASS: scripts/run built, started the stand-in on {port}, showed the sign-in form and"
            f" ended with the window ({time.monotonic() - started:.0f} s)")
    finally:
        if program:
            program.session = None  # the window is closed or failing; only the driver is left to end
            program.stop()
        if run.poll() is None:
            os.killpg(run.pid, signal.SIGTERM)
            try:
                run.wait(15)
            except subprocess.TimeoutExpired:
                os.killpg(run.pid, signal.SIGKILL)
                run.wait()


def run_installed(folder, xvfb):
    binary = shutil.which("sorvek")
    if not binary:
        raise AssertionError("no sorvek on PATH")
    home = os.path.join(folder, "home")
    os.makedirs(home)
    say(f"{binary} --automation (HOME {home})")
    program = Program(xvfb.display, home, binary=binary)
    try:
        see_sign_in_form(program)
        say(f"PASS: {binary} showed the sign-in form at /login")
    finally:
        program.stop()


def main(args):
    window_only = "--window-only" in args
    args = [a for a in args if a != "--window-only"]
    port = int(args[0]) if args else 18080
    folder = tempfile.mkdtemp(prefix="sorvek-first-run-")
    xvfb = Xvfb()
    try:
        if window_only:
            run_installed(folder, xvfb)
        else:
            run_scripts_run(port, folder, xvfb)
        return 0
    except AssertionError as e:
        say(f"FAIL: {e}")
        log = os.path.join(folder, "home", "driver.log")
        if os.path.exists(log):
            with open(log, encoding="utf-8", errors="replace") as f:
                say("WebKitWebDriver's log:\n" + f.read()[-3000:])
        return 1
    finally:
        xvfb.stop()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
