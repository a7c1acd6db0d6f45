"""From the sign-in press to the dashboard on the screen, and the frame rate over the 3 s that
follow, beside the floor (a bare WebKitGTK window whose form swaps in a one-line page at once),
medians of interleaved runs. Each run is a fresh program (fresh HOME) signing in to a demo account
of one stand-in server, which runs throughout as `scripts/run` starts it.

How it is timed. WebDriver types the e-mail and password and presses the button as a user would
(a real click through the window); it starts no clock. A probe put into the page beforehand keeps
a requestAnimationFrame callback running and records:
- the press: the click event's own time stamp, caught before any of the page's handlers;
- the dashboard painted: the frame after the first frame in which the dashboard's greeting is in
  the document, laid out and not transparent (that frame has then been drawn). The probe looks at
  each frame just before its paint, once the page's own frame callbacks and the layout are done;
- the dashboard complete: the same for the first frame with no loading placeholder left;
- frames a second: of the 180 frames a 60 Hz screen shows in the 3 s after the dashboard was
  painted, those in which the page drew (ran a requestAnimationFrame callback), over 3. A main
  thread busy with parsing, queries or layout shows as missing frames; a page that keeps drawing
  faster than 60 Hz (Xvfb has no vertical sync) counts no more than 60. The floor shows what the
  machine gives an idle page.
- the address: the first frame whose location is the dashboard's (the sign-in's reply is in and
  the router has moved), which splits the wait for the reply from the drawing.
The goal is judged on the screen itself: from the press to the first frame of the X server's
screen whose greeting looks as it does at rest (as many dark text pixels in its box, give or take
a half). The screen is read from the file Xvfb keeps of it (-fbdir) as fast as it can be read,
which asks the server for nothing; the press is put on the same clock through the page's own.
In this rendering plan a frame reaches the screen tens of milliseconds after the page's next frame
callback, or before it, depending on what the page does next: the probe's "painted" is no proof.
The stand-in's own share of the sign-in is its login reply to a bare request, timed alongside."""
import argparse
import json
import os
import shutil
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import benchlib  # noqa: E402
from benchlib import harness  # noqa: E402
import dialogs  # noqa: E402

GREETING = "Assalamu'alaikum"
WINDOW_MS = 3000
SETTLE_S = 2.0  # the sign-in form's entry spring and first queries are over well within this
SCREEN_WATCH_S = 1.5  # the screen is watched this long after the press
SCREEN_LINES = 300  # the greeting stands within the screen's top lines

PROBE = """
const [greeting] = arguments;
const probe = (window.__sorvekBench = { frames: [], press: null, moved: null, drawn: null, painted: null,
                                        whole: null, complete: null });
const start = location.pathname;
function shown(element) {
  if (!element || !element.isConnected) return false;
  const box = element.getBoundingClientRect();
  if (box.width === 0 || box.height === 0 || box.bottom < 0 || box.top > innerHeight) return false;
  for (let e = element; e; e = e.parentElement) {
    const style = getComputedStyle(e);
    if (style.display === "none" || style.visibility === "hidden" || parseFloat(style.opacity) < 0.05) return false;
  }
  return true;
}
function dashboard() {
  for (const h of document.querySelectorAll("h1")) if (h.textContent.includes(greeting)) return h;
  return null;
}
addEventListener("click", (event) => {
  if (probe.press !== null) return;
  const now = performance.now();
  // The event's own stamp when it is on the page's clock, else the moment the page saw it.
  probe.press = event.timeStamp > 0 && event.timeStamp <= now && now - event.timeStamp < 5000 ? event.timeStamp : now;
}, true);
// What a frame draws is what the page holds once all of its frame callbacks have run (an animation
// takes its step in one of them) and its layout is done. A resize observer is told of changes at
// that very point of each frame, just before the paint, so the probe looks there: a marker of its
// own, out of sight, changes its size every frame. Looking from its own frame callback instead, which
// runs before the page's, saw an animation's step one frame late.
const marker = document.createElement("div");
marker.style.cssText = "position:fixed;left:-10px;top:-10px;width:1px;height:1px;visibility:hidden;pointer-events:none";
document.documentElement.appendChild(marker);
let frameAt = null;
new ResizeObserver(() => {
  const t = frameAt;
  if (t === null || probe.press === null) return;
  if (probe.drawn === null && shown(dashboard())) probe.drawn = t;
  if (probe.drawn !== null && probe.whole === null && !document.querySelector(".animate-pulse")) probe.whole = t;
}).observe(marker);
function tick(t) {
  probe.frames.push(t);
  frameAt = t;
  marker.style.width = (probe.frames.length % 2) + 1 + "px";
  if (probe.press !== null) {
    if (probe.moved === null && location.pathname !== start) probe.moved = t;
    if (probe.drawn !== null && probe.painted === null && t > probe.drawn) probe.painted = t;
    if (probe.whole !== null && probe.complete === null && t > probe.whole) probe.complete = t;
  }
  requestAnimationFrame(tick);
}
requestAnimationFrame(tick);
"""

COLLECT = """
const [windowMs, timeoutMs] = arguments;
const probe = window.__sorvekBench;
const began = performance.now();
function finish() {
  const p = probe;
  if (p.painted === null || performance.now() < p.painted + windowMs + 50) {
    if (performance.now() - began > timeoutMs) return done({ error: "the dashboard was not painted", press: p.press });
    return setTimeout(finish, 50);
  }
  const after = p.frames.filter((t) => t >= p.painted && t < p.painted + windowMs);
  const slot = 1000 / 60;
  const drawn = new Set(after.map((t) => Math.floor((t - p.painted) / slot)));
  let gap = 0;
  for (let i = 1; i < after.length; i++) gap = Math.max(gap, after[i] - after[i - 1]);
  const since = (t) => (t === null ? null : t - p.press);
  done({ press_at: p.press, moved_ms: since(p.moved), painted_ms: since(p.painted), complete_ms: since(p.complete),
         fps: drawn.size * 1000 / windowMs, callbacks_a_second: after.length * 1000 / windowMs,
         longest_frame_ms: gap, path: location.pathname });
}
finish();
"""


BOX = """
for (const h of document.querySelectorAll("h1")) if (h.textContent.includes(arguments[0])) {
  const r = h.getBoundingClientRect();
  return [r.left, r.top, r.right, r.bottom].map(Math.round);
}
return null;
"""


def dark_pixels(frame, box):
    """The dark pixels (text, on the light page) inside `box` of a screen frame, every other one
    of every other line."""
    _, _, line, data = frame
    x0, y0, x1, y1 = box
    count = 0
    for y in range(y0, y1, 2):
        row = data[y * line + x0 * 4:y * line + x1 * 4]
        for i in range(0, len(row), 8):
            if row[i] + row[i + 1] + row[i + 2] < 330:
                count += 1
    return count


def watch_screen(screen, seconds, lines):
    """The screen's top `lines` from now on, every change, as [(monotonic ms, frame)]."""
    shots = []
    last = None
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        frame = screen.frame(lines)
        t = time.monotonic() * 1000
        if frame[3] != last:
            shots.append((t, frame))
            last = frame[3]
    return shots


def greeting_on_screen(shots, final, box):
    """When the screen first showed the greeting as it stands at rest: the first frame whose
    greeting box holds about as many dark pixels as at rest. The sign-in screen there is dark all
    over, an empty or faded page has none: neither counts."""
    wanted = dark_pixels(final, box)
    for t, frame in shots:
        if abs(dark_pixels(frame, box) - wanted) <= wanted / 2:
            return t
    return None


def one_run(binary, args, email, server, floor=False):
    home = tempfile.mkdtemp(prefix="sorvek-bench-")
    frames = tempfile.mkdtemp(prefix="sorvek-bench-screen-")
    screen = benchlib.Screen(frame_dir=frames)
    program = None
    try:
        program = benchlib.Driven(screen.display, home, binary, args)
        program.wait_for(harness.EMAIL_FIELD, timeout=60)
        time.sleep(SETTLE_S)
        program.type(harness.EMAIL_FIELD, email)
        program.type(harness.PASSWORD_FIELD, harness.DEMO_PASSWORD)
        program.run(PROBE, GREETING)
        before = time.monotonic()
        page_now = program.run("return performance.now()")
        offset = (before + time.monotonic()) / 2 * 1000 - page_now  # page clock -> monotonic ms
        program.click(harness.SIGN_IN_BUTTON)
        shots = watch_screen(screen, SCREEN_WATCH_S, SCREEN_LINES)
        result = program.run_async(COLLECT, WINDOW_MS, 30000)
        if "error" in result:
            raise RuntimeError(f"{os.path.basename(binary)}: {result['error']} (now on {program.path()})")
        box = program.run(BOX, GREETING)
        shown = None
        if box and box[3] <= SCREEN_LINES:
            shown = greeting_on_screen(shots, screen.frame(SCREEN_LINES), box)
        result["screen_ms"] = None if shown is None else shown - (result["press_at"] + offset)
        result["dialogs"] = dialogs.floor_dialogs(program) if floor else dialogs.program_dialogs(program)
        if server is not None:
            benchlib.sign_out(server, program)
        return result
    finally:
        if program:
            program.stop()
        screen.stop()
        shutil.rmtree(home, ignore_errors=True)
        shutil.rmtree(frames, ignore_errors=True)


def ms(value):
    return "n/a" if value is None else f"{value:.0f} ms"


def server_sign_in_ms(server, email):
    """The stand-in's login reply to a bare request (its own share), signed out again after."""
    body = json.dumps({"email": email, "password": harness.DEMO_PASSWORD}).encode()
    request = urllib.request.Request(server.api + "/auth/login", data=body, method="POST",
                                     headers={"Content-Type": "application/json", "Accept": "application/json"})
    start = time.perf_counter()
    with urllib.request.urlopen(request, timeout=20) as f:
        reply = json.loads(f.read())
    elapsed = (time.perf_counter() - start) * 1000
    token = (reply.get("data") or {}).get("token") or reply.get("token")
    if token:
        server.request("POST", "/auth/logout", token)
    return elapsed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--floor-page", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--email", default="admin@sorvek.test", help="demo account (admin: the fullest dashboard)")
    args = parser.parse_args()
    if args.runs < 9:
        parser.error("--runs must be at least 9")

    stand_in = []
    with benchlib.stand_in(args.build) as server:
        targets = {"program": (args.program, [], server), "floor": (args.floor, ["--page", args.floor_page], None)}
        runs = benchlib.interleaved(
            targets, args.runs,
            lambda name, target, _: one_run(target[0], target[1], args.email, target[2], floor=name == "floor"),
            lambda runs: ", ".join(
                f"{name} {ms(r[-1]['screen_ms'])} on the screen ({r[-1]['painted_ms']:.0f} ms painted), "
                f"{r[-1]['fps']:.0f} fps" for name, r in runs.items()) + f", stand-in login {stand_in[-1]:.0f} ms",
            each_round=lambda: stand_in.append(server_sign_in_ms(server, args.email)))

    def med(name, key):
        return benchlib.median([r[key] for r in runs[name] if r[key] is not None])

    shown, floor_shown = med("program", "screen_ms"), med("floor", "screen_ms")
    painted, floor_painted = med("program", "painted_ms"), med("floor", "painted_ms")
    fps, floor_fps = med("program", "fps"), med("floor", "fps")
    print(f"after sign-in ({args.email}), medians of {args.runs} interleaved runs against the stand-in "
          f"(a loaded machine makes them noisy)")
    print(benchlib.figure("sign-in press -> dashboard on the screen", shown, "ms", floor_shown, "<= 400 ms",
                          shown <= 400))
    print(benchlib.figure("  painted, by the page's own frames", painted, "ms", floor_painted))
    print(benchlib.figure("  press -> the dashboard's address", med("program", "moved_ms"), "ms",
                          med("floor", "moved_ms")))
    print(benchlib.figure("  the stand-in's own login reply", benchlib.median(stand_in), "ms"))
    print(benchlib.figure("sign-in press -> dashboard complete", med("program", "complete_ms"), "ms"))
    print(benchlib.figure("frames a second over the 3 s after", fps, "fps", floor_fps, ">= 50 fps", fps >= 50))
    longest = med("program", "longest_frame_ms")
    print(benchlib.figure("  longest frame in those 3 s", longest, "ms", med("floor", "longest_frame_ms"),
                          "<= 100 ms", longest <= 100))
    print(benchlib.figure("  animation callbacks a second", med("program", "callbacks_a_second"), "/s",
                          med("floor", "callbacks_a_second")))
    print("dialogs: press -> fully shown, and 'Batal' (the drawer: Escape) -> gone, beside the floor's fade of "
          "the same lengths")
    for key in runs["program"][0]["dialogs"]:
        value = benchlib.median([r["dialogs"][key] for r in runs["program"]])
        floor_value = benchlib.median([r["dialogs"][key] for r in runs["floor"]])
        limit = 400 if key.endswith("shown") else 300
        print(benchlib.figure(f"  {key}", value, "ms", floor_value, f"<= {limit} ms", value <= limit))

if __name__ == "__main__":
    main()
