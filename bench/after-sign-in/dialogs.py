"""The dialogs after sign-in: press -> the dialog fully shown, and the closing press (its "Batal" or
Escape) -> the dialog gone, in the program and, for the same lengths, in the floor's fade.

How it is timed. A probe keeps a requestAnimationFrame callback running. Each step arms it with
the dialog's name and what to wait for, then WebDriver presses as a user would. The press is the
click's or key's own time stamp, caught before the page's handlers. "Fully shown": the dialog is in
the document, and the chain from its heading up to the root and the dialog's own layers near its top
that cover the window (a backdrop) are opaque and at rest (no transform, scale or translate left, no transition or animation
of theirs still running). "Gone": the dialog is out of the document. Either is painted at the
frame after the first frame that saw it."""
import time

from benchlib import harness

PROBE = """
const probe = (window.__sorvekDialog = window.__sorvekDialog || { armed: null, press: null, reached: null, painted: null });
function stamp(event) {
  const now = performance.now();
  return event.timeStamp > 0 && event.timeStamp <= now && now - event.timeStamp < 5000 ? event.timeStamp : now;
}
if (!probe.installed) {
  probe.installed = true;
  for (const type of ["click", "keydown"]) {
    addEventListener(type, (event) => {
      if (probe.armed && probe.press === null) probe.press = stamp(event);
    }, true);
  }
  const find = (name) => {
    for (const d of document.querySelectorAll("[role=dialog]")) {
      if (d.getAttribute("aria-label") === name) return d;
      for (const h of d.querySelectorAll("h1, h2, h3, [id^=headlessui-dialog-title]")) if (h.textContent.trim() === name) return d;
    }
    return null;
  };
  const still = (e) => {
    const s = getComputedStyle(e);
    if (parseFloat(s.opacity) < 0.999 || s.visibility === "hidden" || s.display === "none") return false;
    if (s.transform !== "none" && s.transform !== "matrix(1, 0, 0, 1, 0, 0)") return false;
    if (s.scale && s.scale !== "none" && s.scale !== "1") return false;
    if (s.translate && s.translate !== "none" && !/^0px( 0px)?$/.test(s.translate)) return false;
    return !e.getAnimations().some((a) => a.playState === "running" || a.playState === "pending");
  };
  const shown = (d) => {
    if (!d || !d.isConnected) return false;
    let heading = null;
    for (const h of d.querySelectorAll("h1, h2, h3")) if (h.offsetParent !== null) { heading = h; break; }
    const layers = [];
    // The dialog's own layers near its top (a backdrop, an overlay) cover most of the window.
    const walk = (e, depth) => {
      for (const c of e.children) {
        const box = c.getBoundingClientRect();
        if (box.width >= innerWidth * 0.9 && box.height >= innerHeight * 0.5) layers.push(c);
        if (depth < 3) walk(c, depth + 1);
      }
    };
    walk(d, 1);
    for (let e = heading || d; e; e = e.parentElement) layers.push(e);
    return layers.every(still);
  };
  probe.find = find;
  const tick = (t) => {
    const a = probe.armed;
    if (a && probe.press !== null) {
      if (probe.reached === null) {
        const d = find(a.name);
        if (a.want === "shown" ? shown(d) : d === null) probe.reached = t;
      } else if (probe.painted === null && t > probe.reached) {
        probe.painted = t;
      }
    }
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}
"""

ARM = """
const [name, want] = arguments;
const p = window.__sorvekDialog;
Object.assign(p, { armed: { name, want }, press: null, reached: null, painted: null });
"""

COLLECT = """
const [timeoutMs] = arguments;
const p = window.__sorvekDialog;
const began = performance.now();
(function wait() {
  if (p.painted !== null) return done({ ms: p.painted - p.press });
  if (performance.now() - began > timeoutMs) return done({ error: `${p.armed.name} was not ${p.armed.want}`, press: p.press });
  setTimeout(wait, 20);
})();
"""

# What the floor shows for each dialog: a fade of the same lengths (ms in, ms out).
FADES = {"close question": (300, 200), "drawer": (300, 300), "delete confirmation": (300, 200)}

ESCAPE = "\ue00c"


def press_key(program, key):
    """One key pressed and released where the focus is, as a keyboard would."""
    actions = {"actions": [{"type": "key", "id": "keyboard", "actions": [
        {"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]}]}
    program.call("POST", f"/session/{program.session}/actions", actions)
    program.call("DELETE", f"/session/{program.session}/actions")


def timed(program, name, want, press, timeout_ms=15000):
    """Arms the probe for `name` becoming `want` ("shown" or "gone"), runs `press` (the user's
    act) and answers the milliseconds from the press to the frame that painted it."""
    program.run(PROBE)
    program.run(ARM, name, want)
    press()
    result = program.run_async(COLLECT, timeout_ms)
    if "error" in result:
        raise RuntimeError(result["error"])
    return result["ms"]


def button(text, inside=""):
    return f"{inside}//button[normalize-space()='{text}']"


def dialog(name):
    return (f"//*[@role='dialog'][@aria-label='{name}' or .//*[self::h1 or self::h2 or self::h3]"
            f"[normalize-space()='{name}']]")


CLOSE = "//button[@title='Close']"
KAS = "/kas"
DRAWER = "Catat Transaksi"
DELETE = "Hapus Transaksi Kas?"
ROW_DELETE = "(//tbody//tr//button[@aria-label='Hapus' or @title='Hapus'])[1]"


def program_dialogs(program):
    """{figure: ms} for the program: the close question, the cash book's drawer and a delete
    confirmation, each pressed open and then closed as a user would."""
    out = {}
    name = "Tutup Aplikasi?"
    out["close question shown"] = timed(program, name, "shown", lambda: program.click(CLOSE))
    out["close question gone"] = timed(program, name, "gone", lambda: program.click(button("Batal", dialog(name))))

    program.run("history.pushState(null, '', arguments[0]); dispatchEvent(new PopStateEvent('popstate'))", KAS)
    harness.wait_until(lambda: program.elements(ROW_DELETE), timeout=30, what="a row's delete button")
    time.sleep(1.0)  # the page's entry and first queries are over
    out["drawer shown"] = timed(program, DRAWER, "shown", lambda: program.click(button(DRAWER)))
    out["drawer gone"] = timed(program, DRAWER, "gone", lambda: press_key(program, ESCAPE))

    def ask():
        element = program.elements(ROW_DELETE)[0]
        program.run("arguments[0].focus()", {program.ELEMENT: element})  # shown while hovered or focused
        program.click(ROW_DELETE)

    out["delete confirmation shown"] = timed(program, DELETE, "shown", ask)
    out["delete confirmation gone"] = timed(program, DELETE, "gone", lambda: program.click(button("Batal", dialog(DELETE))))
    return out


def floor_dialogs(program):
    """The same figures for the floor's fade of each dialog's lengths."""
    out = {}
    for kind, (fade_in, fade_out) in FADES.items():
        program.run("window.floorFade = [arguments[0], arguments[1]]", fade_in, fade_out)
        out[f"{kind} shown"] = timed(program, "floor", "shown", lambda: program.click("//button[@id='open']"))
        if kind == "drawer":
            out[f"{kind} gone"] = timed(program, "floor", "gone", lambda: press_key(program, ESCAPE))
        else:
            out[f"{kind} gone"] = timed(program, "floor", "gone", lambda: program.click(button("Batal", dialog("floor"))))
    return out
