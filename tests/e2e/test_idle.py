"""The window left alone: what the program's processes (the window's own and WebKit's web and
network processes) spend of the CPU while a page only sits on the screen, read from /proc. The cash
book with unverified entries, whose "Pending" pills pulse, and every other page of an
administrator. Each figure is the processes' own CPU time, so a busy machine slows the test but
does not change it; the bounds stand well above an idle window's figure (about 2 % of a core) and
far below a page that draws 60 frames a second (a third of a core). The pills' dots change the page
once a tick, all of them together: counted in the page, which a busy machine does not change."""
import os
import time

from harness import StandInTestCase, descendants, pages_by_address, wait_until

TICKS = os.sysconf("SC_CLK_TCK")
# The pill's dot, as the cash book's status column draws it.
PENDING_DOT = "//tbody//span[normalize-space()='Pending']/preceding-sibling::*[@aria-hidden]"
PAGES = pages_by_address()
# Percent of one core, all processes together.
IDLE_BOUND = 8.0


def processes(pid):
    """The window's process and every process below it (WebKit's web and network processes)."""
    return [pid, *descendants(pid)]


def cpu_ticks(pid):
    """User and system time of a process so far, in clock ticks; 0 once it has ended."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return 0
    return int(fields[11]) + int(fields[12])  # utime, stime


class IdleTest(StandInTestCase):
    def setUp(self):
        super().setUp()
        self.program = self.start_program(self.home())
        self.sign_in(self.program)

    def open_at_rest(self, route, settle):
        program = self.program
        program.run("history.pushState(null, '', arguments[0]); dispatchEvent(new PopStateEvent('popstate'))", route)
        program.wait_path(route)
        program.wait_page_at_rest(timeout=30)
        time.sleep(settle)

    def idle_percent(self, seconds):
        pids = processes(self.program.pid)
        self.assertGreaterEqual(len(pids), 3, "the window and WebKit's web and network processes")
        before, start = sum(cpu_ticks(p) for p in pids), time.monotonic()
        time.sleep(seconds)
        after, end = sum(cpu_ticks(p) for p in pids), time.monotonic()
        return 100.0 * (after - before) / TICKS / (end - start)

    def opacities(self, xpath, seconds):
        """The distinct opacities the element shows over that time, sampled in the page."""
        element = self.program.wait_for(xpath)
        return set(self.program.run_async(
            "const e = arguments[0], seen = new Set(), end = performance.now() + arguments[1];"
            "const look = () => { seen.add(getComputedStyle(e).opacity);"
            "  if (performance.now() < end) setTimeout(look, 50); else done([...seen]); };"
            "look();", {self.program.ELEMENT: element}, int(seconds * 1000)))

    def test_the_cash_book_with_pending_entries_rests_while_its_pills_pulse(self):
        # Past what the page does once after it is drawn (the cache written, say).
        self.open_at_rest("/kas", settle=8.0)
        wait_until(lambda: len(self.program.elements(PENDING_DOT)) >= 5, what="the unverified entries")
        # The dot still pulses: it falls to half and comes back within a 2 s cycle.
        seen = [float(value) for value in self.opacities(PENDING_DOT, 2.5)]
        self.assertTrue(min(seen) <= 0.55 and max(seen) >= 0.95, seen)
        used = self.idle_percent(15)
        self.assertLess(used, IDLE_BOUND, f"/kas idle: {used:.1f} % of a core")

    def attribute_changes(self, seconds):
        """The page's attribute changes over that time, as "element attribute" texts."""
        return self.program.run_async(
            "const seen = [];"
            "const watch = new MutationObserver((records) => {"
            "  for (const r of records) seen.push(`${r.target.nodeName} ${r.attributeName}`); });"
            "watch.observe(document, {attributes: true, subtree: true});"
            "setTimeout(() => { seen.push(...watch.takeRecords().map((r) => `${r.target.nodeName} ${r.attributeName}`));"
            "  watch.disconnect(); done(seen); }, arguments[0]);", int(seconds * 1000))

    def test_the_pending_dots_pulse_by_one_change_a_tick_for_all_of_them(self):
        self.open_at_rest("/kas", settle=3.0)
        wait_until(lambda: len(self.program.elements(PENDING_DOT)) >= 5, what="the unverified entries")
        # Five ticks: one change of one element each, however many dots the page shows (a write
        # per dot made five for each of them).
        changes = self.attribute_changes(5.0)
        self.assertLessEqual(len(changes), 7, changes)
        self.assertGreaterEqual(len(changes), 3, "the dots still pulse")

    def test_every_page_comes_to_rest(self):
        # A page does its one-off work in its first seconds (a chart drawn and grown, the cache
        # written): each gets until its processes spend less than the bound over a few seconds.
        # One that keeps drawing never does.
        busy = {}
        for route in PAGES:
            self.open_at_rest(route, settle=0.0)
            deadline = time.monotonic() + 30
            while True:
                used = self.idle_percent(3)
                if used < IDLE_BOUND:
                    break
                if time.monotonic() > deadline:
                    busy[route] = f"{used:.1f} %"
                    break
        self.assertEqual(busy, {}, "pages still busy after 30 s")
        # A page at rest draws no frame of its own; the driver's picture of it still comes.
        self.assertTrue(self.program.screenshot().startswith(b"\x89PNG"))
