"""Resident memory (VmRSS) of the program's three processes (the window's own, the UI process;
WebKit's web process, which runs the page; its network process) at three moments: the sign-in
form at rest, the dashboard after signing in, and after every page of the route table has been
opened in turn. Beside the floor, a bare WebKitGTK window showing a sign-in form whose press swaps
in a one-line page, measured at the same moments after the same waits. Medians of interleaved
runs, each a fresh program (fresh HOME) against one stand-in server started as `scripts/run` does.
The pages are opened as the router's own links open them (a history entry and its popstate), so
each is built, fetches its data and draws; WebDriver only moves and waits."""
import argparse
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import benchlib  # noqa: E402
from benchlib import harness  # noqa: E402

SETTLE_S = 3.0  # after each moment's page is shown, before its memory is read
PAGE_S = 1.0  # on each page once its data has come, before the next
GREETING = "//h1[contains(., \"Assalamu'alaikum\")]"
MOMENTS = ("sign-in", "dashboard", "every page")
PROCESSES = ("ui", "web", "network")

OPEN = """
const [path] = arguments;
const idx = (history.state && typeof history.state.idx === "number" ? history.state.idx : 0) + 1;
history.pushState({ usr: null, key: Math.random().toString(36).slice(2, 10), idx }, "", path);
dispatchEvent(new PopStateEvent("popstate", { state: history.state }));
"""

# Shown on its path, and no loading placeholder or spinner left.
SETTLED = """
const [path] = arguments;
return location.pathname === path && document.readyState === "complete" &&
  !document.querySelector(".animate-pulse, .animate-spin");
"""


def reading(program):
    found = program.processes()
    return {"ui": benchlib.rss_mb(found["ui"]), "web": sum(benchlib.rss_mb(p) for p in found["web"]),
            "network": sum(benchlib.rss_mb(p) for p in found["network"])}


def one_run(binary, args, email, server, paths, missed):
    home = tempfile.mkdtemp(prefix="sorvek-bench-")
    screen = benchlib.Screen()
    program = None
    out = {}
    try:
        program = benchlib.Driven(screen.display, home, binary, args)
        program.wait_for(harness.EMAIL_FIELD, timeout=60)
        time.sleep(SETTLE_S)
        out["sign-in"] = reading(program)
        program.type(harness.EMAIL_FIELD, email)
        program.type(harness.PASSWORD_FIELD, harness.DEMO_PASSWORD)
        program.click(harness.SIGN_IN_BUTTON)
        program.wait_for(GREETING, timeout=30)
        time.sleep(SETTLE_S)
        out["dashboard"] = reading(program)
        for path in paths if server is not None else []:
            program.run(OPEN, path)
            try:
                harness.wait_until(lambda: program.run(SETTLED, path), timeout=15, step=0.1, what=path)
            except AssertionError:
                missed.add(f"{path} (shown: {program.path()})")
            time.sleep(PAGE_S)
        time.sleep(SETTLE_S)
        out["every page"] = reading(program)
        if server is not None:
            benchlib.sign_out(server, program)
        return out
    finally:
        if program:
            program.stop()
        screen.stop()
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--floor-page", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--access", required=True, help="the front end's access table (lib/access.ts)")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--email", default="admin@sorvek.test", help="demo account (admin opens every page)")
    args = parser.parse_args()
    if args.runs < 3:
        parser.error("--runs must be at least 3")

    paths = harness.guarded_routes(args.access)
    missed = set()
    with benchlib.stand_in(args.build) as server:
        targets = {"program": (args.program, [], server), "floor": (args.floor, ["--page", args.floor_page], None)}
        runs = benchlib.interleaved(
            targets, args.runs,
            lambda _, target, __: one_run(target[0], target[1], args.email, target[2], paths, missed),
            lambda runs: ", ".join(f"{name} UI {r[-1]['every page']['ui']:.1f} MB" for name, r in runs.items()),
            warm=False)

    def med(name, moment, process):
        return benchlib.median([r[moment][process] for r in runs[name]])

    print(f"memory (VmRSS, MB), medians of {args.runs} interleaved runs, {args.email}; "
          f"{len(paths)} pages visited: {' '.join(paths)}")
    print(f"{'':<22}" + "".join(f"{p + ' (floor)':>21}" for p in PROCESSES))
    for moment in MOMENTS:
        print(f"{moment:<22}" + "".join(
            f"{med('program', moment, p):>12.1f} ({med('floor', moment, p):6.1f})" for p in PROCESSES))
    ui, floor_ui = med("program", "every page", "ui"), med("floor", "every page", "ui")
    print(benchlib.figure("UI process with every page visited", ui, "MB", floor_ui,
                          f"<= floor + 25 MB = {floor_ui + 25:.1f} MB", ui <= floor_ui + 25))
    print(benchlib.figure("  above the floor", ui - floor_ui, "MB"))
    if missed:
        print("pages that did not settle on their own path: " + ", ".join(sorted(missed)))


if __name__ == "__main__":
    main()
