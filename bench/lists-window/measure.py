"""A list in the window: on the cash book ("/kas"), a page change (the pager's "Berikutnya"), a tab
("Masuk") and a filter (a category of the menu), each from the press to the new rows painted,
beside the stand-in's own reply to the same list. Medians of runs, each a fresh program (fresh
HOME) signed in to a demo account of one stand-in server, which runs throughout as `scripts/run`
starts it.

How it is timed. A probe keeps a requestAnimationFrame callback running. Before each press it
notes the table's rows; WebDriver then presses as a user would. The press is the click's own time
stamp; the new rows are painted at the frame after the first frame in which the table's rows
differ from the noted ones and no loading placeholder or refresh bar is left in it. The stand-in's
own time is a bare request of the same list (its query text as the page sends it) from here,
taken right after, with the session's token."""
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

KAS = "/kas"
ROWS = "//tbody//tr[td]"
SETTLE_S = 1.5  # the page's entry and its first queries are over well within this
GOAL_MS = 250  # above the stand-in's own time

PROBE = """
const probe = (window.__sorvekList = window.__sorvekList || {});
const rows = () => {
  const body = document.querySelector("main tbody");
  return body ? body.innerText : "";
};
const settled = () => {
  const table = document.querySelector("main tbody");
  if (!table) return false;
  const area = table.closest("table").parentElement.parentElement;
  return !area.querySelector("[role=progressbar], [data-testid=placeholder-row]");
};
Object.assign(probe, { before: rows(), press: null, reached: null, painted: null });
if (!probe.installed) {
  probe.installed = true;
  addEventListener("click", (event) => {
    if (probe.press !== null) return;
    const now = performance.now();
    probe.press = event.timeStamp > 0 && event.timeStamp <= now && now - event.timeStamp < 5000 ? event.timeStamp : now;
  }, true);
  const tick = (t) => {
    if (probe.press !== null) {
      if (probe.reached === null) {
        if (rows() !== probe.before && settled()) probe.reached = t;
      } else if (probe.painted === null && t > probe.reached) {
        probe.painted = t;
      }
    }
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}
"""

COLLECT = """
const [timeoutMs] = arguments;
const p = window.__sorvekList;
const began = performance.now();
(function wait() {
  if (p.painted !== null) return done({ ms: p.painted - p.press, query: location.search.replace(/^\\?/, "") });
  if (performance.now() - began > timeoutMs) return done({ error: "the new rows were not painted", press: p.press });
  setTimeout(wait, 20);
})();
"""

OPEN = """
history.pushState(null, "", arguments[0]);
dispatchEvent(new PopStateEvent("popstate"));
"""

# In this order: the next page of every entry, then the income tab, then one of its categories.
STEPS = [
    ("page change", "//button[@aria-label='Berikutnya']", None),
    ("tab 'Masuk'", "//button[@role='tab'][normalize-space()='Masuk']", None),
    ("filter 'Infaq / Sedekah'", "//*[@role='menuitem'][normalize-space()='Infaq / Sedekah']",
     "//button[contains(., 'Semua Kategori')]"),
]


def stand_in_ms(server, token, query):
    request = urllib.request.Request(f"{server.api}{KAS}?{query}", headers={
        "Authorization": f"Bearer {token}", "Accept": "application/json", "Accept-Encoding": "br"})
    start = time.perf_counter()
    with urllib.request.urlopen(request, timeout=20) as f:
        f.read()
    return (time.perf_counter() - start) * 1000


def open_cash_book(program):
    """Opens the cash book by its address and waits for its rows. The sign-in's own move to the
    dashboard can still be on its way when the greeting shows and replace the pushed address, so
    the address is checked and pushed once more if it was lost; rows that never show are an error
    that names the address and what the page shows."""
    for attempt in range(2):
        program.run(OPEN, KAS)
        try:
            program.wait_path(KAS, timeout=5)
            break
        except AssertionError:
            if attempt == 1:
                raise
    try:
        program.wait_for(ROWS, timeout=30)
    except AssertionError as e:
        state = program.run("return [location.pathname + location.search, "
                            "document.querySelectorAll('tbody tr').length, document.body.innerText.slice(0, 200)]")
        raise RuntimeError(f"no rows on the cash book: address, table rows, page text = {state}") from e


def one_run(binary, email, server):
    home = tempfile.mkdtemp(prefix="sorvek-bench-")
    screen = benchlib.Screen()
    program = None
    try:
        program = benchlib.Driven(screen.display, home, binary)
        program.wait_for(harness.EMAIL_FIELD, timeout=60)
        program.type(harness.EMAIL_FIELD, email)
        program.type(harness.PASSWORD_FIELD, harness.DEMO_PASSWORD)
        program.click(harness.SIGN_IN_BUTTON)
        program.wait_for("//h1[contains(., \"Assalamu'alaikum\")]", timeout=60)
        token = program.invoke("get_auth_token").get("ok")
        open_cash_book(program)
        time.sleep(SETTLE_S)
        out = {}
        for name, target, opener in STEPS:
            if opener:
                program.click(opener)
                program.wait_for(target)
                time.sleep(0.3)  # the menu's own entry
            program.run(PROBE)
            program.click(target)
            result = program.run_async(COLLECT, 15000)
            if "error" in result:
                raise RuntimeError(f"{name}: {result['error']}")
            out[name] = (result["ms"], stand_in_ms(server, token, result["query"]))
            time.sleep(0.5)
        server.request("POST", "/auth/logout", token)
        return out
    finally:
        if program:
            program.stop()
        screen.stop()
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--email", default="bendahara@sorvek.test", help="demo account with the cash book")
    args = parser.parse_args()
    if args.runs < 3:
        parser.error("--runs must be at least 3")

    with benchlib.stand_in(args.build) as server:
        runs = benchlib.interleaved(
            {"program": args.program}, args.runs, lambda _, program, __: one_run(program, args.email, server),
            lambda runs: ", ".join(f"{k} {v[0]:.0f} ms (stand-in {v[1]:.1f} ms)"
                                   for k, v in runs["program"][-1].items()))
    runs = runs["program"]

    print(f"a list in the window ({args.email}, {KAS}), medians of {args.runs} runs against the stand-in "
          f"(a loaded machine makes them noisy)")
    for name, _, _ in STEPS:
        shown = benchlib.median([r[name][0] for r in runs])
        server_ms = benchlib.median([r[name][1] for r in runs])
        print(benchlib.figure(f"{name} -> new rows painted", shown, "ms", note=f"stand-in {server_ms:.1f} ms",
                              goal=f"<= {GOAL_MS} ms + the stand-in's", ok=shown <= GOAL_MS + server_ms))


if __name__ == "__main__":
    main()
