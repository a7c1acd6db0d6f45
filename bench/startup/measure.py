"""Times the start of a program by watching the X screen, nothing driving either program: from
launch to the sign-in form first painted (the first frame showing at least half of what the
screen finally shows) and to the form at rest (the last frame that changed). Each run has a
fresh HOME (no web-view cache, no stored session) and its own X server the size of the window;
the program's stand-in server runs throughout, so the page shows no offline notice.
Beside them, the sign-in JS: what the index page itself asks for before the form can show (its
entry module and every modulepreload), each file brotli-compressed at quality 11, summed."""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import benchlib  # noqa: E402
from benchlib import harness  # noqa: E402

QUIET_MS = 1500  # the screen is at rest once nothing has changed for this long


def spring_settling_ms(entry_source):
    """How long the sign-in panel's entry spring runs before Motion would put it at rest, from the
    spring the page declares (stiffness, damping, mass 1, from rest; shell/auth/signInEntry.ts)
    and Motion's own rest thresholds: 0.5 px and 2 px/s for the slide, 0.005 and 0.01 a second for
    the fade. None when the page declares no such spring."""
    try:
        with open(entry_source, encoding="utf-8") as f:
            text = f.read()
    except OSError:
        return None
    spring = re.search(r'type:\s*"spring",\s*damping:\s*([\d.]+),\s*stiffness:\s*([\d.]+)', text)
    start = re.search(r"SIGN_IN_FROM\s*=\s*\{\s*x:\s*(-?[\d.]+)", text)
    if not spring or not start:
        return None
    damping, stiffness = float(spring.group(1)), float(spring.group(2))

    def settle(distance, rest_delta, rest_speed, step=1e-4):
        x, v, t, moving_until = distance, 0.0, 0.0, 0.0
        while t < 10:
            v += (-stiffness * x - damping * v) * step
            x += v * step
            t += step
            if abs(x) > rest_delta or abs(v) > rest_speed:
                moving_until = t
        return moving_until * 1000

    distance = abs(float(start.group(1)))
    slide = settle(distance, 0.5, 2.0) if distance >= 5 else settle(distance, 0.005, 0.01)
    return max(slide, settle(1.0, 0.005, 0.01))


def one_run(watch, binary, save=None):
    """{"first_painted_ms", "at_rest_ms", ...} of one launch of `binary`."""
    home = tempfile.mkdtemp(prefix="sorvek-bench-")
    screen = benchlib.Screen()
    env = harness.window_env(screen.display, home)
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
    parser.add_argument("--sign-in-entry", help="the sign-in panel's entry (its source), for its spring")
    parser.add_argument("--save", help="folder for each program's last frame (PPM), to check what was timed")
    parser.add_argument("--dist", help="the built front end the program packs (frontend/dist), for its sign-in JS")
    args = parser.parse_args()
    if args.runs < 9:
        parser.error("--runs must be at least 9")
    scripts = benchlib.sign_in_scripts(args.dist) if args.dist else None  # fails early on a missing build

    if args.save:
        os.makedirs(args.save, exist_ok=True)
    def run(name, binary, counted):  # the uncounted run's last frame is the one saved
        save = os.path.join(args.save, name + ".ppm") if args.save and not counted else None
        return one_run(args.watch, binary, save)

    with benchlib.stand_in(args.build, fast_hash=True):
        runs = benchlib.interleaved(
            {"program": args.program, "floor": args.floor}, args.runs, run,
            lambda runs: ", ".join(f"{name} {r[-1]['first_painted_ms']:.0f}/{r[-1]['at_rest_ms']:.0f} ms"
                                   for name, r in runs.items()))

    def median(name, key):
        return statistics.median(r[key] for r in runs[name])

    floor = median("floor", "at_rest_ms")  # the floor's one line does not move: painted is at rest
    painted = median("program", "first_painted_ms")
    rest = median("program", "at_rest_ms")
    spring = spring_settling_ms(args.sign_in_entry) if args.sign_in_entry else None
    print(f"medians of {args.runs} interleaved runs, screen watched (a loaded machine makes them noisy)")
    print(benchlib.figure("floor: bare WebKitGTK window, one static line", floor, "ms",
                          note=f"first painted {median('floor', 'first_painted_ms'):.0f} ms"))
    print(benchlib.figure("launch -> sign-in form first painted", painted, "ms", floor,
                          f"<= 1.25 x floor = {1.25 * floor:.0f} ms", painted <= 1.25 * floor,
                          note=f"ratio {painted / floor:.2f}"))
    if spring is None:
        goal, ok = "first painted + the entry spring's settling time (no spring found)", None
    else:
        goal, ok = f"<= first painted + spring {spring:.0f} ms = {painted + spring:.0f} ms", rest <= painted + spring
    print(benchlib.figure("launch -> sign-in form at rest", rest, "ms", floor, goal, ok,
                          note=f"ratio {rest / floor:.2f}"))
    if scripts:
        packed = sum(b for _, _, b in scripts) / 1024
        raw = sum(r for _, r, _ in scripts) / 1024
        print(benchlib.figure("sign-in JS (entry + preloads, brotli 11)", packed, "KB", goal="<= 120 KB",
                              ok=packed <= 120, note=f"{len(scripts)} files, {raw:.0f} KB uncompressed"))

if __name__ == "__main__":
    main()
