"""Times the start of a program by watching the X screen, nothing driving either program: from
launch to the sign-in form first painted (the first frame showing at least half of what the
screen finally shows) and to the form at rest (the last frame that changed). Each run has a
fresh HOME (no web-view cache, no stored session) and its own X server the size of the window;
the program's stand-in server runs throughout, so the page shows no offline notice."""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
import harness  # noqa: E402

QUIET_MS = 1500  # the screen is at rest once nothing has changed for this long


class Screen:
    """An X server exactly the window's size, on a black background, so that the window covers it."""

    def __init__(self):
        read_fd, write_fd = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x800x24", "-br", "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            self.process.kill()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


def one_run(watch, binary, save=None):
    """{"first_painted_ms", "at_rest_ms", ...} of one launch of `binary`."""
    home = tempfile.mkdtemp(prefix="sorvek-bench-")
    screen = Screen()
    env = dict(os.environ)
    env.update({
        "DISPLAY": screen.display, "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"), "XDG_DATA_HOME": os.path.join(home, ".local/share"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"), "XDG_RUNTIME_DIR": os.path.join(home, "run"),
        "NO_AT_BRIDGE": "1", "GTK_A11Y": "none",
        "WEBKIT_DISABLE_DMABUF_RENDERER": "1", "LIBGL_ALWAYS_SOFTWARE": "1",
    })
    env.pop("WAYLAND_DISPLAY", None)
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    try:
        args = [watch, str(QUIET_MS), "60000"] + (["--save", save] if save else []) + ["--", binary]
        done = subprocess.run(args, env=env, capture_output=True, text=True, timeout=90)
        if done.returncode != 0:
            raise RuntimeError(f"watching {binary} failed ({done.returncode}): {done.stderr[-500:]}")
        return json.loads(done.stdout)
    finally:
        screen.stop()
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--watch", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--save", help="folder for each program's last frame (PPM), to check what was timed")
    args = parser.parse_args()
    if args.runs < 9:
        parser.error("--runs must be at least 9")

    if args.save:
        os.makedirs(args.save, exist_ok=True)
    harness.BUILD_DIR = args.build
    server_home = tempfile.mkdtemp(prefix="sorvek-bench-server-")
    server = harness.DevServer(harness.api_base_url(), server_home)
    try:
        targets = {"program": args.program, "floor": args.floor}
        runs = {name: [] for name in targets}
        for name, binary in targets.items():  # warms the system's file cache; not counted
            save = os.path.join(args.save, name + ".ppm") if args.save else None
            one_run(args.watch, binary, save)
        for i in range(args.runs):
            for name, binary in targets.items():  # interleaved, so drift hits both alike
                runs[name].append(one_run(args.watch, binary))
            print(f"run {i + 1}/{args.runs}: " + ", ".join(
                f"{name} {r[-1]['first_painted_ms']:.0f}/{r[-1]['at_rest_ms']:.0f} ms" for name, r in runs.items()),
                file=sys.stderr)
    finally:
        server.stop()
        shutil.rmtree(server_home, ignore_errors=True)

    def median(name, key):
        return statistics.median(r[key] for r in runs[name])

    floor = median("floor", "at_rest_ms")  # the floor's one line does not move: painted is at rest
    painted = median("program", "first_painted_ms")
    rest = median("program", "at_rest_ms")
    print(f"medians of {args.runs} interleaved runs, screen watched (a loaded machine makes them noisy)")
    print(f"floor, bare WebKitGTK window with one static line: {floor:.0f} ms "
          f"(first painted {median('floor', 'first_painted_ms'):.0f} ms)")
    print(f"launch -> sign-in form first painted: {painted:.0f} ms, ratio {painted / floor:.2f} (goal <= 1.25)")
    print(f"launch -> sign-in form at rest:       {rest:.0f} ms, ratio {rest / floor:.2f} "
          f"(goal: first painted + the entry spring's settling time)")


if __name__ == "__main__":
    main()
