"""Bridge round trip: `get_auth_status` (signed out, so answered from the session held in memory on
the main thread) and `get_sync_status` (a task on the worker threads: two SQLite counts) called
1,000 times in sequence from the page, beside the same loop over "plugin:app|version" (answered at
once on the main thread: the floor). Medians of interleaved rounds, in one running program under
Xvfb; WebDriver only starts the loops and reads the clock."""
import argparse
import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import benchlib  # noqa: E402
from benchlib import harness  # noqa: E402

LOOP = """
const [command, count] = arguments;
(async () => {
  const ipc = window.__SORVEK_IPC__;
  const start = performance.now();
  for (let i = 0; i < count; i++) await ipc.invoke(command, {});
  done((performance.now() - start) * 1000 / count);
})().catch((e) => done(-1));
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--calls", type=int, default=1000)
    args = parser.parse_args()
    harness.BUILD_DIR = args.build
    home = tempfile.mkdtemp(prefix="sorvek-bench-bridge-")
    xvfb = harness.Xvfb()
    program = None
    try:
        program = harness.Program(xvfb.display, home)
        program.wait_for(harness.EMAIL_FIELD, timeout=60)
        commands = {"get_auth_status": "get_auth_status", "get_sync_status": "get_sync_status",
                    "floor": "plugin:app|version"}
        for command in commands.values():  # warm-up, not counted
            program.run_async(LOOP, command, 100)
        times = {name: [] for name in commands}
        for i in range(args.rounds):
            for name, command in commands.items():  # interleaved, so drift hits both alike
                t = program.run_async(LOOP, command, args.calls)
                if t < 0:
                    raise RuntimeError(f"{command} failed in the page")
                times[name].append(t)
            print(f"round {i + 1}/{args.rounds}: " + ", ".join(f"{n} {v[-1]:.0f} µs" for n, v in times.items()),
                  file=sys.stderr)
    finally:
        if program:
            program.stop()
        xvfb.stop()
        shutil.rmtree(home, ignore_errors=True)
    task = statistics.median(times["get_auth_status"])
    worker = statistics.median(times["get_sync_status"])
    floor = statistics.median(times["floor"])
    print(f"bridge round trip, {args.calls} calls in sequence, median of {args.rounds} interleaved rounds "
          f"(a loaded machine makes them noisy)")
    print(benchlib.figure("floor: plugin:app|version answered at once", floor, "µs a call"))
    print(benchlib.figure("get_auth_status, answered from memory", task, "µs a call", floor,
                          f"<= 1.2 x floor = {1.2 * floor:.0f} µs", task <= 1.2 * floor,
                          note=f"ratio {task / floor:.2f}"))
    print(f"  get_sync_status through the worker threads (two SQLite counts, no goal): {worker:.0f} µs a call, "
          f"ratio {worker / floor:.2f}")


if __name__ == "__main__":
    main()
