"""A day of use, compressed: signed in, round after round through the pages of the route table,
one route change every 0.4 s in a 1600x1000 window, the resident memory (VmRSS) of the UI process
(the window's own) and of WebKit's web process read every 10 rounds. Beside it, at the same time
and in an X server of its own, the floor: a bare WebKitGTK window whose page swaps its content on
every route change, told of each change exactly as the program is. One long run against a freshly
seeded stand-in server; the figures are the growth between the reading after 10 rounds (140
visits, once the pages and their data have been seen) and the last one.

The pages are opened as the router's own links open them (a history entry and its popstate), so
each is built, reads its data (from the query cache once seen) and draws; the next change comes
0.4 s after the last one whatever the page is doing. A page still loading when the next change
comes is counted as not settled.

With --probe the page is given a counter at sign-in, and every reading also prints what the page
holds: event listeners (those on nodes no longer in the document apart), pending timeouts,
intervals and animation frames, live resize observers, the query cache's entries and observers,
the nodes in the document, the removed nodes still alive (with the charts among them), and the web
process's anonymous private memory and its number of mappings, read after the count. Before
counting, the probe churns memory so that the engine collects what is garbage; so the memory
figures of a probed run are not the program's."""
import argparse
import collections
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import benchlib  # noqa: E402
from benchlib import harness  # noqa: E402

SCREEN_SIZE = "1600x1000"
SETTLE_S = 3.0  # on the dashboard after signing in, before the first reading
GREETING = "//h1[contains(., \"Assalamu'alaikum\")]"
BASE_ROUND = 10
VISITS_GOAL = 1000
WEB_GOAL_MB = 60
UI_GOAL_MB = 10

# Whether the page shown settled (on its path, no loading placeholder or spinner left; a pulsing
# status dot, hidden from assistive technology, is no placeholder), then the next.
OPEN = """
const [path, shown] = arguments;
const settled = location.pathname === shown &&
  !document.querySelector(".animate-pulse:not([aria-hidden]), .animate-spin");
const idx = (history.state && typeof history.state.idx === "number" ? history.state.idx : 0) + 1;
history.pushState({ usr: null, key: Math.random().toString(36).slice(2, 10), idx }, "", path);
dispatchEvent(new PopStateEvent("popstate", { state: history.state }));
return settled;
"""

PROBE_INSTALL = """
if (window.__sorvekSoak) return true;
const p = (window.__sorvekSoak = { targets: [], timeouts: new Set(), intervals: new Set(), frames: new Set(),
                                   observers: [], removed: [], keys: new Set() });
// Per target: how many listeners it holds. Nothing here holds a target or a listener alive.
const records = new WeakMap();
const addListener = EventTarget.prototype.addEventListener;
const removeListener = EventTarget.prototype.removeEventListener;
const capture = (options) => (typeof options === "boolean" ? options : !!(options && options.capture));
EventTarget.prototype.addEventListener = function (type, fn, options) {
  const once = typeof options === "object" && options !== null && options.once;
  if (fn && !once) {
    let rec = records.get(this);
    if (!rec) {
      rec = { ref: new WeakRef(this), n: 0, seen: new WeakMap() };
      records.set(this, rec);
      p.targets.push(rec);
    }
    const key = type + (capture(options) ? "/c" : "");
    let keys = rec.seen.get(fn);
    if (!keys) rec.seen.set(fn, (keys = new Set()));
    if (!keys.has(key)) {
      keys.add(key);
      rec.n++;
      const signal = typeof options === "object" && options !== null ? options.signal : null;
      if (signal) {
        const target = new WeakRef(this);
        addListener.call(signal, "abort", () => { const t = target.deref(); if (t) t.removeEventListener(type, fn, options); });
      }
    }
  }
  return addListener.call(this, type, fn, options);
};
EventTarget.prototype.removeEventListener = function (type, fn, options) {
  const rec = records.get(this);
  const keys = rec && fn ? rec.seen.get(fn) : null;
  const key = type + (capture(options) ? "/c" : "");
  if (keys && keys.delete(key)) rec.n--;
  return removeListener.call(this, type, fn, options);
};
const wrapTimer = (name, set) => {
  const original = window[name];
  window[name] = function (fn, ms, ...rest) {
    if (typeof fn !== "function") return original.call(window, fn, ms, ...rest);
    let id;
    const wrapped = name === "setTimeout" ? function (...a) { set.delete(id); return fn.apply(this, a); } : fn;
    id = original.call(window, wrapped, ms, ...rest);
    set.add(id);
    return id;
  };
};
wrapTimer("setTimeout", p.timeouts);
wrapTimer("setInterval", p.intervals);
for (const name of ["clearTimeout", "clearInterval"]) {
  const original = window[name];
  window[name] = function (id) { p.timeouts.delete(id); p.intervals.delete(id); return original.call(window, id); };
}
const raf = window.requestAnimationFrame, caf = window.cancelAnimationFrame;
window.requestAnimationFrame = function (fn) {
  const id = raf.call(window, (t) => { p.frames.delete(id); fn(t); });
  p.frames.add(id);
  return id;
};
window.cancelAnimationFrame = function (id) { p.frames.delete(id); return caf.call(window, id); };
const Resize = window.ResizeObserver;
window.ResizeObserver = class extends Resize {
  constructor(fn) {
    super(fn);
    const rec = { ref: new WeakRef(this), n: 0 };
    this.__soak = rec;
    p.observers.push(rec);
  }
  observe(t, o) { this.__soak.n++; return super.observe(t, o); }
  unobserve(t) { this.__soak.n = Math.max(0, this.__soak.n - 1); return super.unobserve(t); }
  disconnect() { this.__soak.n = 0; return super.disconnect(); }
};
new MutationObserver((changes) => {
  for (const change of changes)
    for (const node of change.removedNodes) if (node.nodeType === 1) p.removed.push(new WeakRef(node));
}).observe(document.documentElement, { childList: true, subtree: true });
return true;
"""

# Counted in a later task, after a churn that makes the engine collect what nobody holds.
PROBE_READ = """
const p = window.__sorvekSoak;
let junk = [];
for (let i = 0; i < 60; i++) { junk.push(new Array(250000).fill(i)); if (junk.length > 4) junk.shift(); }
junk = null;
setTimeout(() => {
  const alive = (list) => list.filter((r) => r.ref.deref() !== undefined);
  p.targets = alive(p.targets);
  p.observers = alive(p.observers);
  p.removed = p.removed.filter((r) => { const n = r.deref(); return n !== undefined && !n.isConnected; });
  let listeners = 0, detachedListeners = 0;
  for (const rec of p.targets) {
    const t = rec.ref.deref();
    listeners += rec.n;
    if (t instanceof Node && !t.isConnected && t !== document) detachedListeners += rec.n;
  }
  let roots = 0, elements = 0, charts = 0;
  for (const r of p.removed) {
    const n = r.deref();
    if (n.parentNode !== null) continue; // inside another removed tree, counted with its root
    roots++;
    elements += 1 + n.getElementsByTagName("*").length;
    charts += n.getElementsByClassName("recharts-wrapper").length;
  }
  const out = { listeners, detachedListeners, timeouts: p.timeouts.size, intervals: p.intervals.size,
                frames: p.frames.size, resize: p.observers.filter((r) => r.n > 0).length,
                nodes: document.getElementsByTagName("*").length,
                charts: document.getElementsByClassName("recharts-wrapper").length,
                detachedRoots: roots, detachedElements: elements, detachedCharts: charts,
                styles: document.querySelectorAll("style, link[rel=stylesheet]").length };
  const root = document.getElementById("root");
  const key = root && Object.keys(root).find((k) => k.startsWith("__reactContainer$"));
  const stack = key ? [root[key]] : [];
  let client = null;
  while (stack.length && !client) {
    const f = stack.pop();
    const c = f.memoizedProps && f.memoizedProps.client;
    if (c && typeof c.getQueryCache === "function") client = c;
    if (f.sibling) stack.push(f.sibling);
    if (f.child) stack.push(f.child);
  }
  if (client) {
    const queries = client.getQueryCache().getAll();
    out.queries = queries.length;
    out.queryObservers = queries.reduce((n, q) => n + q.getObserversCount(), 0);
    out.mutations = client.getMutationCache().getAll().length;
    out.newKeys = [];
    for (const q of queries) {
      const k = JSON.stringify(q.queryKey);
      if (!p.keys.has(k)) { p.keys.add(k); out.newKeys.push(k); }
    }
  }
  done(out);
}, 300);
"""

PROBE_COLUMNS = (("listeners", "listeners"), ("detachedListeners", "on removed"), ("timeouts", "timeouts"),
                 ("intervals", "intervals"), ("frames", "frames"), ("resize", "resize obs"),
                 ("queries", "queries"), ("queryObservers", "q observers"), ("mutations", "mutations"),
                 ("nodes", "nodes"), ("charts", "charts"), ("detachedRoots", "removed alive"),
                 ("detachedElements", "their elements"), ("detachedCharts", "their charts"), ("styles", "styles"),
                 ("anonMb", "web anon MB"), ("anonMaps", "anon maps"))


def cell(value):
    return f"{value:.1f}" if isinstance(value, float) else value


def engine_memory(pid):
    """The web process's anonymous private memory in MB (what WebKit's memory-pressure limit weighs;
    the script heap, the engine's own allocator and the compiled code all live there) and the
    number of anonymous mappings holding it, which the engine's allocator splits as it decommits."""
    dirty_kb = mappings = 0
    anonymous = False
    try:
        with open(f"/proc/{pid}/smaps") as f:
            for line in f:
                fields = line.split()
                if not fields[0].endswith(":"):
                    anonymous = len(fields) < 6 or fields[5].startswith("[")
                    mappings += anonymous
                elif anonymous and fields[0] == "Private_Dirty:":
                    dirty_kb += int(fields[1])
    except OSError:
        pass
    return dirty_kb / 1024, mappings


def rss(window):
    found = window.processes()
    return benchlib.rss_mb(found["ui"]), sum(benchlib.rss_mb(p) for p in found["web"])


class Window:
    """A driven window on an X server of its own, and the page it was last told to show."""

    def __init__(self, binary, args):
        self.home = tempfile.mkdtemp(prefix="sorvek-bench-")
        self.screen = harness.Xvfb(SCREEN_SIZE, ("-br",))
        self.driven = None
        self.shown = None
        try:
            self.driven = benchlib.Driven(self.screen.display, self.home, binary, args)
        except BaseException:
            self.stop()
            raise

    def open(self, path):
        settled = self.driven.run(OPEN, path, self.shown)
        self.shown = path
        return settled

    def stop(self):
        if self.driven:
            self.driven.stop()
        self.screen.stop()
        shutil.rmtree(self.home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--floor-page", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--access", required=True, help="the front end's access table (lib/access.ts)")
    parser.add_argument("--rounds", type=int, default=72, help="rounds through every page (72: 1,008 visits)")
    parser.add_argument("--interval", type=float, default=0.4, help="seconds between route changes")
    parser.add_argument("--every", type=int, default=BASE_ROUND, help="rounds between readings")
    parser.add_argument("--email", default="admin@sorvek.test", help="demo account (admin opens every page)")
    parser.add_argument("--probe", action="store_true", help="also count what the page holds at every reading")
    args = parser.parse_args()
    if args.rounds < 1 or args.every < 1:
        parser.error("--rounds and --every must be at least 1")

    paths = harness.pages_by_address(args.access)
    with benchlib.stand_in(args.build) as server:
        program = floor = None
        rows = []
        probes = []
        unsettled = collections.Counter()  # by the page that was still loading
        try:
            program = Window(args.program, [])
            floor = Window(args.floor, ["--page", args.floor_page])
            driven = program.driven
            driven.wait_for(harness.EMAIL_FIELD, timeout=60)
            driven.type(harness.EMAIL_FIELD, args.email)
            driven.type(harness.PASSWORD_FIELD, harness.DEMO_PASSWORD)
            driven.click(harness.SIGN_IN_BUTTON)
            driven.wait_for(GREETING, timeout=30)
            program.shown = "/dashboard"
            floor.shown = floor.driven.path()
            if args.probe:
                driven.run(PROBE_INSTALL)
            time.sleep(SETTLE_S)

            def read(done_rounds):
                ui, web = rss(program.driven)
                floor_ui, floor_web = rss(floor.driven)
                rows.append((done_rounds, done_rounds * len(paths), ui, web, floor_ui, floor_web, unsettled.total()))
                if args.probe:
                    counts = driven.run_async(PROBE_READ)
                    for pid in driven.processes()["web"]:
                        counts["anonMb"], counts["anonMaps"] = engine_memory(pid)
                    probes.append((done_rounds, counts))
                print(f"round {done_rounds}/{args.rounds}: UI {ui:.1f} MB, web {web:.1f} MB "
                      f"(floor {floor_ui:.1f}, {floor_web:.1f})", file=sys.stderr)

            read(0)
            tick = time.monotonic()
            for done_rounds in range(1, args.rounds + 1):
                for path in paths:
                    shown = program.shown
                    if not program.open(path):
                        unsettled[shown] += 1
                    floor.open(path)
                    tick += args.interval
                    time.sleep(max(0.0, tick - time.monotonic()))
                if done_rounds % args.every == 0 or done_rounds == args.rounds:
                    read(done_rounds)
                    tick = time.monotonic()  # the reading's own time is not taken from the next page
            token = driven.invoke("get_auth_token").get("ok")
            if token:
                server.request("POST", "/auth/logout", token)
        finally:
            for window in (program, floor):
                if window:
                    window.stop()

    print(f"soak (VmRSS, MB): {args.email}, {len(paths)} pages a round, a route change every {args.interval} s, "
          f"window {SCREEN_SIZE}; pages: {' '.join(paths)}")
    print(f"{'rounds':>6} {'visits':>7} {'UI':>8} {'web':>8} {'floor UI':>9} {'floor web':>10} {'not settled':>12}")
    for done_rounds, visits, ui, web, floor_ui, floor_web, missed in rows:
        print(f"{done_rounds:>6} {visits:>7} {ui:>8.1f} {web:>8.1f} {floor_ui:>9.1f} {floor_web:>10.1f} {missed:>12}")
    if probes:
        print("what the page holds (--probe; memory figures above are not the program's in a probed run):")
        print(f"{'rounds':>6} " + " ".join(f"{label:>{max(len(label), 6)}}" for _, label in PROBE_COLUMNS))
        for done_rounds, counts in probes:
            print(f"{done_rounds:>6} " + " ".join(
                f"{cell(counts.get(key, '-')):>{max(len(label), 6)}}" for key, label in PROBE_COLUMNS))
        for done_rounds, counts in probes:
            if counts.get("newKeys"):
                print(f"query keys new at round {done_rounds}: " + ", ".join(counts["newKeys"][:40]) +
                      (" …" if len(counts["newKeys"]) > 40 else ""))

    if unsettled:
        print("pages still loading when the next change came: " +
              ", ".join(f"{path} {n}" for path, n in unsettled.most_common()))
    base = next((r for r in rows if r[0] == BASE_ROUND), rows[0])
    last = rows[-1]
    span = f"visits {base[1]} -> {last[1]}"
    judged = last[1] >= VISITS_GOAL and base[0] == BASE_ROUND
    for label, index, goal in (("web process growth", 3, WEB_GOAL_MB), ("UI process growth", 2, UI_GOAL_MB)):
        growth = last[index] - base[index]
        floor_growth = last[index + 2] - base[index + 2]
        if judged:
            print(benchlib.figure(f"{label}, {span}", growth, "MB", floor_growth, f"<= {goal} MB", growth <= goal))
        else:
            print(benchlib.figure(f"{label}, {span}", growth, "MB", floor_growth,
                                  note=f"no goal under {VISITS_GOAL} visits"))


if __name__ == "__main__":
    main()
