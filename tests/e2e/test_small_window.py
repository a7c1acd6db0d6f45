"""Every page of the signed-in frame at the smallest window we support (1024 x 700), light and dark:
each control can be scrolled to and is then the thing under the pointer, nothing spills out of its
table cell or card, no column lies under a table's sticky last column once scrolled to its end, a
page scrolled to its end leaves room below its last item, hovered buttons stay readable in the
dark, and every drawer and dialog fits the window, keeps the keyboard away from the page behind it
and closes on Escape. The lists also at larger windows up to 1600 x 1000, as they first show:
nothing lies over their cells, and from 1280 px they stand whole in their panels."""
import datetime
from concurrent.futures import ThreadPoolExecutor

from harness import DEMO_PASSWORD, PULSE_WAIT, Program, button, pages_by_address, wait_until
from test_zakat import ZakatTestCase

ESCAPE, TAB = "\ue00c", "\ue004"


def row_button(label):
    """The last row's button of that name; it shows while its row is hovered or it has the focus."""
    return f"(//tbody//button[@aria-label='{label}'])[last()]"


# The buttons that open a page's add/edit drawer or confirmation, by page; the route table's other
# pages open none.
OPENERS = {
    "/kas": (button("Catat Transaksi"), row_button("Verifikasi"), row_button("Hapus")),
    "/inventaris": (button("Catat Inventaris"), row_button("Edit"), row_button("Hapus")),
    "/agenda": (button("Buat Agenda"), row_button("Edit Agenda"), row_button("Hapus Agenda")),
    "/user-management": (button("Tambah Staf"), "(//tbody//button[normalize-space()='Cabut Akses'])[last()]"),
    "/profile": (button("Hapus Akun"),),
    "/zakat/muzakki": (button("Daftarkan Muzakki"), row_button("Edit Data"), row_button("Hapus Data")),
    "/zakat/mustahiq": (button("Daftarkan Mustahiq"),),
    "/zakat/penerimaan": (button("Catat Zakat"), row_button("Hapus Catatan")),
    "/zakat/penyaluran": (button("Salurkan Zakat"), row_button("Hapus Catatan")),
}
# The pages an administrator opens (every page of the route table), each with its openers.
PAGES = tuple((route, OPENERS.get(route, ())) for route in pages_by_address())

# Each list's most telling column, by its header, and the least width it has in the small window: it
# gets the room the small columns leave. The cash book's notes wrap over two lines, so they show as
# much in a narrower column.
PRIMARY_COLUMNS = (
    ("/kas", "Keterangan", 72),
    ("/tromol/history", "Catatan", 112),
    ("/inventaris", "Nama Barang", 112),
    ("/agenda", "Agenda", 112),
    ("/user-management", "Nama Staf", 112),
    ("/zakat/muzakki", "Nama Muzakki", 112),
    ("/zakat/mustahiq", "Nama Mustahiq", 112),
    ("/zakat/penerimaan", "Nama Muzakki", 112),
    ("/zakat/penyaluran", "Nama Mustahiq", 112),
)

# Runs in the page: the width of the column headed `arguments[0]` in the page's table, and the
# columns (header, width) whose texts are cut although they are wider than it.
PRIMARY_ROOM = """
const table = document.querySelector('main table');
const heads = [...table.querySelectorAll('thead th')];
const width = (th) => Math.round(th.getBoundingClientRect().width);
const primary = heads.find((th) => th.textContent.trim() === arguments[0]);
const cut = (i) => [...table.querySelectorAll(`tbody tr > :nth-child(${i + 1}) .truncate`)].some((e) => e.scrollWidth > e.clientWidth + 1);
return [primary ? width(primary) : 0,
        heads.filter((th, i) => th !== primary && cut(i) && width(th) > width(primary)).map((th) => [th.textContent.trim(), width(th)])];"""

# The lists, and in each the columns of free text (by header), which may end in an ellipsis and
# show their whole text on hover: for a column a selector of its free parts, or "*" for all of it.
# Every other text, badge, date and figure shows whole.
LISTS = {
    "/kas": {"Keterangan": "*"},
    "/agenda": {"Agenda": ".text-xs", "Lokasi": "*"},
    "/zakat/muzakki": {"Alamat & Lokasi": "*"},
    "/zakat/mustahiq": {"Alamat": "*", "Keterangan": "*"},
    "/zakat/penerimaan": {},
    "/zakat/penyaluran": {},
    "/inventaris": {"Lokasi": "*"},
    "/tromol/history": {"Catatan": "*"},
    "/user-management": {"Alamat Email": "*"},
}

# Runs in the page: what of the list's table is cut (a clipping element whose content runs past it
# either way), as [header, text], leaving out its free parts (`arguments[0]`, as in LISTS); with the
# table panel's height.
CUT = """
const free = arguments[0];
const table = document.querySelector('main table');
const heads = [...table.querySelectorAll('thead th')];
const clips = (e) => { const s = getComputedStyle(e); return s.overflowX !== 'visible' || s.overflowY !== 'visible'; };
// A text that ends in an ellipsis is measured itself: scrollWidth rounds a run a fraction of a
// pixel too long, which the ellipsis already cuts, down to the box's width.
const textWidth = (e) => { const r = document.createRange(); r.selectNodeContents(e); return r.getBoundingClientRect().width; };
const ellipsised = (e) => getComputedStyle(e).textOverflow === 'ellipsis' && textWidth(e) > e.getBoundingClientRect().width + 0.05;
const cut = (e) => e.getClientRects().length > 0 && (e.scrollWidth > e.clientWidth + 1 || e.scrollHeight > e.clientHeight + 1 || ellipsised(e));
const found = [];
heads.forEach((th, i) => {
  const head = th.textContent.trim();
  // The row's buttons take no room of their own; they show over the row's end while it is hovered or focused.
  if (free[head] === '*' || th.getBoundingClientRect().width < 1) return;
  for (const cell of [th, ...table.querySelectorAll(`tbody tr > :nth-child(${i + 1})`)]) {
    if (cell.colSpan > 1) continue;
    for (const e of [cell, ...cell.querySelectorAll('*')])
      if ((e === cell || clips(e)) && !(free[head] && e.closest(free[head])) && cut(e)) { found.push([head, e.textContent.trim()]); break; }
  }
});
return [found, Math.round(table.closest('[data-table-box]').parentElement.getBoundingClientRect().height)];"""

# Runs in the page at rest (the pointer off the table, nothing focused, not scrolled): what covers
# the cells of the page's table, as texts. Each cell that shows is sampled at points across the part
# of it in view; the element there is the cell's own, or one that paints nothing. With the table's
# sideways scroll: [scrollWidth, clientWidth], and whether the panel shows that it goes on (a
# shade at its right edge under the rows, which paint no ground of their own at rest).
AT_REST = """
const table = document.querySelector('main table');
const box = table.closest('[data-table-box]');
const heads = [...table.querySelectorAll('thead th')].map((th) => th.textContent.trim());
const transparent = (c) => c === 'transparent' || /^rgba\\(.*,\\s*0\\)$/.test(c);
const paints = (e) => {
  for (let a = e; a; a = a.parentElement) if (getComputedStyle(a).opacity === '0') return false;
  const s = getComputedStyle(e);
  return !transparent(s.backgroundColor) || s.backgroundImage !== 'none' || s.boxShadow !== 'none' ||
         parseFloat(s.borderLeftWidth) + parseFloat(s.borderRightWidth) > 0 ||
         [...e.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim()) || ['svg', 'img', 'path', 'BUTTON', 'INPUT'].includes(e.tagName);
};
// The part of an element in view: inside every box that clips it and inside the window.
const inView = (e) => {
  const r = e.getBoundingClientRect();
  let [l, t, rt, b] = [r.left, r.top, r.right, r.bottom];
  for (let a = e.parentElement; a; a = a.parentElement) {
    const s = getComputedStyle(a);
    if (s.overflowX === 'visible' && s.overflowY === 'visible') continue;
    const q = a.getBoundingClientRect(), x = q.left + a.clientLeft, y = q.top + a.clientTop;
    [l, t, rt, b] = [Math.max(l, x), Math.max(t, y), Math.min(rt, x + a.clientWidth), Math.min(b, y + a.clientHeight)];
  }
  [l, t, rt, b] = [Math.max(l, 0), Math.max(t, 0), Math.min(rt, innerWidth), Math.min(b, innerHeight)];
  return rt - l >= 4 && b - t >= 4 ? [l, t, rt, b] : null;
};
const name = (e) => `${e.tagName.toLowerCase()} "${(e.getAttribute('aria-label') || e.textContent || '').trim().slice(0, 30)}"`;
const faults = [];
for (const cell of table.querySelectorAll('th, td')) {
  const part = inView(cell);
  if (!part || cell.colSpan > 1) continue;
  const [l, t, r, b] = part;
  const points = [];
  for (const fx of [0.02, 0.25, 0.5, 0.75, 0.98]) for (const fy of [0.15, 0.5, 0.85]) points.push([l + 1 + fx * (r - l - 2), t + fy * (b - t)]);
  for (const [x, y] of points) {
    const hit = document.elementFromPoint(x, y);
    if (hit && !cell.contains(hit) && paints(hit)) {
      faults.push(`"${heads[cell.cellIndex]}" ("${cell.textContent.trim().slice(0, 30)}") lies under ${name(hit)} at ${Math.round(x)}, ${Math.round(y)}`);
      break;
    }
  }
}
const s = getComputedStyle(box);
const row = table.querySelector('tbody tr');
const edge = row && document.elementFromPoint(box.getBoundingClientRect().left + box.clientLeft + box.clientWidth - 4, row.getBoundingClientRect().top + 4);
const clear = (e) => { for (let a = e; a && a !== box; a = a.parentElement) if (!transparent(getComputedStyle(a).backgroundColor)) return false; return true; };
const shade = s.backgroundImage.includes('gradient') && s.backgroundAttachment.includes('local') && s.backgroundAttachment.includes('scroll') && !!edge && clear(edge);
return [faults, [box.scrollWidth, box.clientWidth], shade];"""

# Runs in the page: the buttons in the part of the window in `arguments[0]` (a CSS selector) whose
# label is cut, as [label, how]: an element in them that clips its text or ends it in an ellipsis.
CUT_LABELS = """
const textWidth = (e) => { const r = document.createRange(); r.selectNodeContents(e); return r.getBoundingClientRect().width; };
const found = [];
for (const scope of document.querySelectorAll(arguments[0]))
  for (const b of scope.querySelectorAll('button')) {
    if (!b.getClientRects().length || !b.textContent.trim()) continue;
    for (const e of [b, ...b.querySelectorAll('*')]) {
      const s = getComputedStyle(e);
      const clips = s.overflowX !== 'visible' || s.textOverflow === 'ellipsis';
      if (clips && e.textContent.trim() && (e.scrollWidth > e.clientWidth + 1 || textWidth(e) > e.getBoundingClientRect().width + 0.5)) {
        found.push([b.textContent.trim(), `${Math.round(textWidth(e))} in ${Math.round(e.getBoundingClientRect().width)}`]);
        break;
      }
    }
  }
return found;"""

# Runs in the page: the faults of the part of the window in `arguments[0]` (a CSS selector; the
# open dialog, else the page's main area), as texts.
FAULTS = """
const scope = document.querySelector(arguments[0]);
const faults = [];
const shown = (e) => { const r = e.getBoundingClientRect(); return r.width > 0 && r.height > 0 && getComputedStyle(e).visibility !== 'hidden'; };
const name = (e) => `${e.tagName.toLowerCase()} "${(e.getAttribute('aria-label') || e.textContent || e.placeholder || '').trim().slice(0, 40)}"`;
// A row's buttons show beside its first cells: the table keeps them at its right edge.
for (const e of scope.querySelectorAll('tbody button')) {
  const box = e.closest('table').parentElement;
  box.scrollLeft = 0;
  if (shown(e) && e.getBoundingClientRect().right > box.getBoundingClientRect().left + box.clientWidth)
    faults.push(`${name(e)} of a row is out of sight to the right`);
}
// Scrolled to its end (at rest, for a table as wide as its box), no cell lies under a row's sticky
// last column.
for (const row of scope.querySelectorAll('tbody tr')) {
  const cells = [...row.children];
  const last = cells[cells.length - 1];
  if (cells.length < 2 || getComputedStyle(last).position !== 'sticky') continue;
  const before = cells[cells.length - 2], box = row.closest('table').parentElement;
  box.scrollLeft = box.scrollWidth;
  const under = shown(before) && before.getBoundingClientRect().right > last.getBoundingClientRect().left + 1;
  box.scrollLeft = 0;
  if (under) {
    faults.push(`the column "${(row.closest('table').querySelectorAll('th')[cells.length - 2]?.textContent || '').trim()}" lies under the sticky one`);
    break;
  }
}
// Each control can be scrolled into view through boxes that scroll (a box that clips without a
// scroll bar would hide it from the user), and there nothing covers its middle.
for (const e of scope.querySelectorAll('button, a[href], input, select, textarea')) {
  if (e.disabled || e.type === 'hidden' || !shown(e) || e.closest('.sr-only')) continue;
  const boxes = [];
  for (let a = e.parentElement; a && a !== document.body; a = a.parentElement) boxes.push([a, a.scrollTop, a.scrollLeft]);
  // A row's buttons show while the row is hovered or holds the focus: reached as the keyboard does.
  if (e.closest('tbody')) e.focus({preventScroll: true});
  e.scrollIntoView({block: 'center', inline: 'center', behavior: 'instant'});
  for (const [a, top, left] of boxes) {
    const s = getComputedStyle(a);
    if ((a.scrollTop !== top && !['auto', 'scroll'].includes(s.overflowY)) ||
        (a.scrollLeft !== left && !['auto', 'scroll'].includes(s.overflowX)))
      faults.push(`${name(e)} is clipped by a box that does not scroll`);
  }
  const r = e.getBoundingClientRect();
  const x = r.left + Math.min(r.width / 2, 20), y = r.top + r.height / 2;
  const hit = document.elementFromPoint(x, y);
  const label = e.id && document.querySelector(`label[for="${CSS.escape(e.id)}"]`);
  if (!hit || !(e.contains(hit) || (label && label.contains(hit)))) faults.push(`${name(e)} is covered by ${hit ? name(hit) : 'nothing'}`);
  if (e.closest('tbody')) e.blur();
}
// Search fields are wide enough to show what is typed.
for (const e of scope.querySelectorAll('input[placeholder^="Cari"]'))
  if (shown(e) && e.getBoundingClientRect().width < 192) faults.push(`${name(e)} is only ${Math.round(e.getBoundingClientRect().width)} px wide`);
// Figures and table cells show their whole content.
for (const e of scope.querySelectorAll('[data-testid=stat-figure], td'))
  if (shown(e) && e.scrollWidth > e.clientWidth + 1) faults.push(`${name(e)} does not fit (${e.scrollWidth} > ${e.clientWidth})`);
// An open dialog stands inside the window.
const dialog = document.querySelector('[role=dialog]');
if (dialog) for (const e of dialog.querySelectorAll('*')) {
  const r = e.getBoundingClientRect();
  if (r.width > 200 && r.height > 100 && (r.top < 0 || r.bottom > innerHeight + 1)) { faults.push(`the dialog runs out of the window`); break; }
}
// Scrolled to its end, the page leaves room below its last item: it does not end at the window's edge.
if (scope.tagName === 'MAIN') {
  scope.scrollTop = scope.scrollHeight;
  const end = scope.getBoundingClientRect().top + scope.clientHeight;
  const inner = (e) => { for (let a = e.parentElement; a && a !== scope; a = a.parentElement) { const s = getComputedStyle(a); if (s.overflowX !== 'visible' || s.overflowY !== 'visible') return true; } return false; };
  // What draws: a leaf, or a box with a background or a border (a box that merely fills the rest of the page does not).
  const draws = (e) => { const s = getComputedStyle(e); return !e.children.length || s.backgroundColor !== 'rgba(0, 0, 0, 0)' || parseFloat(s.borderBottomWidth) > 0; };
  let last = 0;
  for (const e of scope.querySelectorAll('*')) if (shown(e) && !inner(e) && draws(e)) last = Math.max(last, e.getBoundingClientRect().bottom);
  if (last > end - 16) faults.push(`the page ends at the window's bottom edge (${Math.round(last)} of ${Math.round(end)})`);
  scope.scrollTop = 0;
}
return faults;"""

# The contrast of an element's text with the background under it, all layers composited, after
# WCAG; colours go through a canvas, which turns any CSS colour (oklch included) into RGB.
CONTRAST = """
const g = document.createElement('canvas').getContext('2d', {willReadFrequently: true});
const rgba = (c) => {
  g.clearRect(0, 0, 1, 1); g.fillStyle = c; g.fillRect(0, 0, 1, 1);
  const d = g.getImageData(0, 0, 1, 1).data;
  return [d[0], d[1], d[2], d[3] / 255];
};
const e = arguments[0];
const text = [e, ...e.querySelectorAll('*')].find((x) => [...x.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim())) || e;
const layers = [];
for (let a = text; a; a = a.parentElement) {
  const c = rgba(getComputedStyle(a).backgroundColor);
  if (c[3] > 0) layers.unshift(c);
  if (c[3] === 1) break;
}
const ground = layers.reduce((b, [r, gr, bl, al]) => [r * al + b[0] * (1 - al), gr * al + b[1] * (1 - al), bl * al + b[2] * (1 - al)], [0, 0, 0]);
const light = (c) => { const [r, gr, bl] = c.map((v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; }); return 0.2126 * r + 0.7152 * gr + 0.0722 * bl; };
const [hi, lo] = [light(rgba(getComputedStyle(text).color)), light(ground)].sort((a, b) => b - a);
return (hi + 0.05) / (lo + 0.05);"""


class SmallWindowTest(ZakatTestCase):
    def small_window(self, dark=False):
        program = self.start_signed_in(email="admin@sorvek.test")
        program.call("POST", f"/session/{program.session}/window/rect", {"width": 1024, "height": 700})
        wait_until(lambda: program.run("return [innerWidth, innerHeight]") <= [1024, 700], what="the small window")
        if dark:
            program.click("//button[@aria-label='Mode Gelap']")
            wait_until(lambda: program.run("return document.documentElement.classList.contains('dark')"), what="the dark theme")
        return program

    def open_page(self, program, route):
        self.go(program, route)
        # Past the page's entry animation and its first answers.
        wait_until(lambda: program.run("return !document.querySelector('main .animate-pulse:not(span), main .animate-spin')"),
                   what=f"{route} to load")
        program.wait_page_at_rest()

    def faults(self, program, scope="main"):
        return program.run(FAULTS, scope)

    def hover(self, program, element):
        x, y = program.run("arguments[0].scrollIntoView({block: 'center', behavior: 'instant'});"
                           "const r = arguments[0].getBoundingClientRect(); return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]",
                           {Program.ELEMENT: element})
        program.call("POST", f"/session/{program.session}/actions", {"actions": [
            {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
             "actions": [{"type": "pointerMove", "x": x, "y": y, "origin": "viewport", "duration": 0}]}]})

    def treasurer_token(self):
        status, reply = self.server.request("POST", "/auth/login", body={"email": "bendahara@sorvek.test", "password": DEMO_PASSWORD})
        self.assertEqual(status, 200, reply)
        return reply["data"]["token"]

    def add_long_records(self, treasurer):
        """Records with names and titles of about 30 characters in every list, and a cash entry
        recorded by a treasurer whose name is as long."""

        def send(method, path, body, token=self.token_value):
            status, reply = self.server.request(method, path, token, body)
            self.assertLess(status, 300, reply)
            return reply.get("data")

        send("PUT", "/profile", {"name": "Siti Rahmawati Nurul Hidayatii", "email": "bendahara@sorvek.test"}, treasurer)
        send("POST", "/kas", {"type": "in", "category": "infaq", "amount": 999999999, "payment_method": "transfer",
                              "notes": "Donasi pembangunan menara masjid"}, treasurer)
        payer = send("POST", "/zakat/muzakki", {"name": "Muhammad Abdurrahman Al-Fatihi", "jenis_kelamin": "P",
                                                "phone": "081234567890123", "jumlah_tanggungan": 999})
        recipient = send("POST", "/zakat/mustahiq", {"name": "Siti Khadijah Nurul Hidayatiah", "ashnaf": "fisabilillah",
                                                     "address": "Kampung Baru RT 01 RW 02"})
        send("POST", "/zakat/penerimaan", {"contact_id": payer["id"], "type": "fitrah", "effective_date": "2026-09-30",
                                           "payment_channel_id": "2", "jiwa": 999, "nominal_per_jiwa": 999999})
        send("POST", "/zakat/penyaluran", {"mustahiq_profile_id": recipient["id"], "type": "maal", "effective_date": "2026-09-30",
                                           "payment_channel_id": "1", "amount": 999999999})
        send("POST", "/inventaris", {"item_name": "Karpet Sajadah Turki Premium Hj", "category": "aset", "condition": "rusak_ringan",
                                     "source": "wakaf", "quantity": 1000000, "location": "Gudang Belakang Masjid Lantai Dua"})
        send("POST", "/agenda", {"title": "Kajian Tafsir Al-Quran Juz Amma", "speaker_name": "Ustadz Abdurrahman Al-Fatih Sy",
                                 "start_time": "2026-09-30 01:00:00", "end_time": "2026-09-30 03:00:00", "location": "Aula Utama",
                                 "type": "kegiatan_sosial", "status": "berlangsung"})
        send("POST", "/users", {"name": "Bendahara Muhammad Rizki Pratam", "email": "rizki@sorvek.test", "password": "sorvek12345",
                                "password_confirmation": "sorvek12345", "role": "petugas_zakat", "seckey": "kunci-admin-demo"})

    def at_rest(self, program):
        """The pointer off the page's table and nothing focused, as a page first shows."""
        program.run("document.activeElement && document.activeElement.blur()")
        program.call("POST", f"/session/{program.session}/actions", {"actions": [
            {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
             "actions": [{"type": "pointerMove", "x": 4, "y": 4, "origin": "viewport", "duration": 0}]}]})
        program.wait_transitions()

    def switch_theme(self, program):
        dark = not program.run("return document.documentElement.classList.contains('dark')")
        program.click(f"//button[@aria-label='{'Mode Gelap' if dark else 'Mode Terang'}']")
        wait_until(lambda: program.run("return document.documentElement.classList.contains('dark')") == dark, what="the theme")
        self.at_rest(program)
        return dark

    def test_every_list_shows_its_names_dates_badges_and_figures_whole(self):
        """At the smallest window and larger ones, light and dark, as a page first shows: every list
        shows its texts whole but for its free text, and nothing lies over its cells (a row's
        buttons show only while the row is hovered or focused). From 1280 px every column stands
        inside the panel; in a narrower box the table keeps its width and scrolls sideways, with a
        shade at the panel's edge past which it goes on. Each list's table is at least 400 px high
        (the page scrolls where the window is lower, which the test of every page's end checks).
        The coming agenda shows a title and a place of about thirty characters whole, and no
        button's label is cut."""
        # The next entry of the coming agenda, recorded before the window first reads the agenda:
        # today, at 00:05 in the window's time (the tests' own, which the window inherits).
        treasurer = self.treasurer_token()
        start = datetime.datetime.combine(datetime.date.today(), datetime.time(0, 5)).astimezone(datetime.timezone.utc)
        status, reply = self.server.request("POST", "/agenda", treasurer, {
            "title": "Rapat Pengurus Bulanan Masjid", "start_time": start.strftime("%Y-%m-%d %H:%M:%S"),
            "location": "Ruang Sekretariat Lantai Dua", "type": "rapat", "status": "terjadwal"})
        self.assertLess(status, 300, reply)
        program = self.small_window()
        self.add_long_records(treasurer)
        dark = False
        for width, height in ((1024, 700), (1280, 800), (1290, 810), (1366, 768), (1440, 900), (1600, 1000)):
            program.call("POST", f"/session/{program.session}/window/rect", {"width": width, "height": height})
            wait_until(lambda: program.run("return [innerWidth, innerHeight]") == [width, height], what=f"a window {width} × {height}")
            for route, free in (*LISTS.items(), ("/dashboard", None)):
                self.open_page(program, route)
                self.at_rest(program)
                # Each page in both themes, the second after a switch on the page.
                for second in (False, True):
                    if second:
                        dark = self.switch_theme(program)
                    with self.subTest(width=width, dark=dark, route=route):
                        self.assertEqual(program.run(CUT_LABELS, "main"), [])
                        if free is None:
                            # The coming agenda's title and place show whole beside its date and time.
                            texts = program.run("""
                                const e = [...document.querySelectorAll('[data-testid=upcoming-agenda] :is([data-testid=upcoming-agenda-title], [data-testid=upcoming-agenda-place])')];
                                return e.map((x) => [x.textContent.trim(), x.scrollWidth <= x.clientWidth + 1 && x.scrollHeight <= x.clientHeight + 1]);""")
                            self.assertEqual(texts, [["Rapat Pengurus Bulanan Masjid", True], ["Ruang Sekretariat Lantai Dua", True]])
                        else:
                            cut, panel = program.run(CUT, free)
                            self.assertEqual(cut, [])
                            self.assertGreaterEqual(panel, 400)
                            covered, (scroll, box), shade = program.run(AT_REST)
                            self.assertEqual(covered, [])
                            if width >= 1280:
                                self.assertLessEqual(scroll, box + 1, "the table scrolls sideways")
                            elif scroll > box + 1:
                                self.assertTrue(shade, "nothing shows that the table goes on")

    def test_text_fields_stop_at_the_servers_lengths_and_an_offline_save_says_why(self):
        """Each drawer's text field takes no more than the server keeps (typed past it, it stops
        there; a note counts toward it), and a drawer that cannot save offline says why."""
        program = self.small_window()
        drawers = (
            ("/kas", "Catat Transaksi", {"kas-notes": 500}),
            ("/agenda", "Buat Agenda", {"agenda-title": 200, "agenda-speaker": 150, "agenda-location": 150, "agenda-description": 2000}),
            ("/inventaris", "Catat Inventaris", {"inventaris-name": 150, "inventaris-source-details": 255,
                                                 "inventaris-location": 150, "inventaris-notes": 1000}),
            ("/zakat/muzakki", "Daftarkan Muzakki", {"muzakki-name": 150, "muzakki-alamat": 500}),
            ("/zakat/mustahiq", "Daftarkan Mustahiq", {"mustahiq-name": 150, "mustahiq-address": 500, "mustahiq-description": 500}),
            ("/zakat/penerimaan", "Catat Zakat", {"receipt-notes": 2000}),
            ("/zakat/penyaluran", "Salurkan Zakat", {"distribution-notes": 2000}),
            ("/user-management", "Tambah Staf", {"staff-name": 150, "staff-email": 255}),
        )
        for route, opener, fields in drawers:
            self.open_page(program, route)
            program.click(button(opener))
            program.wait_for("//*[@role='dialog']")
            program.wait_dialog_at_rest()
            for field_id, limit in fields.items():
                with self.subTest(route=route, field=field_id):
                    xpath = f"//*[@role='dialog']//*[@id='{field_id}']"
                    # Enabled first where the form asks for a kind before its other fields.
                    if program.run("return document.getElementById(arguments[0]).disabled", field_id):
                        program.click("(//*[@role='dialog']//button[normalize-space()='Pemasukan'])[1]")
                    # Filled up to two short of the limit through its input event, then typed on.
                    element = program.wait_for(xpath)
                    program.run("const [e, v] = arguments; e.scrollIntoView({block: 'center'}); e.focus();"
                                "Object.getOwnPropertyDescriptor(Object.getPrototypeOf(e), 'value').set.call(e, v);"
                                "e.dispatchEvent(new Event('input', {bubbles: true}));", {Program.ELEMENT: element}, "a" * (limit - 2))
                    program.call("POST", f"/session/{program.session}/element/{element}/value", {"text": "bcd"})
                    self.assertEqual(program.value(xpath), "a" * (limit - 2) + "bc")
                    counter = program.run("const c = document.getElementById(arguments[0]).parentElement.querySelector('[data-testid=length-count]');"
                                          "return c && c.textContent", field_id)
                    if program.run("return document.getElementById(arguments[0]).tagName", field_id) == "TEXTAREA":
                        self.assertEqual(counter, f"{limit}/{limit}")
            self.keys(program, ESCAPE)
            program.wait_gone("//*[@role='dialog']", timeout=5)
        # Offline, the cash drawer's greyed save button is described by what it says.
        self.server.stop()
        program.wait_for("//*[normalize-space()='Mode Offline Aktif']", timeout=PULSE_WAIT)
        self.open_page(program, "/kas")
        program.click(button("Catat Transaksi"))
        program.wait_dialog_at_rest()
        save = program.wait_for(f"//*[@role='dialog']{button('Simpan Transaksi')}")
        disabled, note = program.run("const b = arguments[0], n = document.getElementById(b.getAttribute('aria-describedby'));"
                                     "return [b.disabled, n && n.getClientRects().length ? n.textContent : null]", {Program.ELEMENT: save})
        self.assertTrue(disabled)
        self.assertIn("Koneksi terputus", note or "")

    def test_every_page_fits_the_small_window(self):
        program = self.small_window()
        for route, _ in PAGES:
            with self.subTest(route=route):
                self.open_page(program, route)
                self.assertEqual(self.faults(program), [])
        # The full-window input page of a charity box, reached from its card.
        self.open_page(program, "/tromol")
        program.click("//a[normalize-space()='Input Uang']")
        program.wait_path("/tromol/input")
        self.assertEqual(self.faults(program, "form"), [])

    def test_each_list_gives_its_most_telling_column_the_room(self):
        program = self.small_window()
        for route, header, least in PRIMARY_COLUMNS:
            with self.subTest(route=route):
                self.open_page(program, route)
                width, wider = program.run(PRIMARY_ROOM, header)
                self.assertGreaterEqual(width, least)
                # No other column whose texts are cut has more room.
                self.assertEqual(wider, [])

    def test_cards_take_the_columns_the_window_has_room_for(self):
        """Four cash cards stand in one row from a window 1024 px wide, and the charity boxes
        stand in as many columns as their content needs; each figure stays on one line inside its
        card and is never smaller than the card's label, also a figure past Rp 999.999.999.999,
        which where it must takes its short form ("Rp 1 T") with the whole figure on hover."""
        # A thousand entries of the largest amount: the balance and the month's income pass a
        # trillion rupiah. Recorded before the window signs in, so its first figures hold them.
        status, reply = self.server.request("POST", "/auth/login", body={"email": "bendahara@sorvek.test", "password": DEMO_PASSWORD})
        self.assertEqual(status, 200, reply)
        entry = {"type": "in", "category": "infaq", "amount": 999999999, "payment_method": "tunai", "notes": "Donasi"}
        with ThreadPoolExecutor(4) as pool:
            statuses = set(pool.map(lambda _: self.server.request("POST", "/kas", reply["data"]["token"], entry)[0], range(1000)))
        self.assertEqual(statuses, {201})
        program = self.start_signed_in(email="admin@sorvek.test")
        layout = """
            const shown = [...document.querySelectorAll(arguments[0])].filter((e) => e.getBoundingClientRect().width > 0);
            const columns = new Set(shown.map((e) => Math.round(e.getBoundingClientRect().left))).size;
            const lines = (e) => { const r = document.createRange(); r.selectNodeContents(e);
                                   return new Set([...r.getClientRects()].map((b) => Math.round(b.top))).size; };
            const figures = [...document.querySelectorAll('main [data-testid=stat-figure]')];
            const size = (e) => parseFloat(getComputedStyle(e).fontSize);
            // The lines of what a figure shows (a short form's whole text is for a screen reader alone).
            return [shown.length, columns, Math.max(0, ...figures.map((e) => lines(e.querySelector('[aria-hidden]') || e))),
                    figures.filter((e) => e.scrollWidth > e.clientWidth + 1 || e.getBoundingClientRect().right > e.closest('[data-testid=stat-card]').getBoundingClientRect().right)
                           .map((e) => e.textContent),
                    // A figure in its short form, with the whole one on hover and for a screen reader.
                    figures.filter((e) => e.title).map((e) => [e.querySelector('[aria-hidden]').textContent, e.title, e.querySelector('.sr-only').textContent]),
                    figures.filter((e) => size(e) < size(e.previousElementSibling) - 0.01).map((e) => `${e.textContent} ${size(e)} px`)];"""
        pages = (("/kas", "[data-testid=kas-stat-cards] > [data-testid=stat-card]"),
                 ("/dashboard", "[data-testid=kas-stat-cards] > [data-testid=stat-card]"),
                 ("/laporan", "[data-testid=kas-stat-cards] > [data-testid=stat-card]"),
                 ("/tromol", "[data-testid=tromol-card]"))
        expected = {1600: {"/kas": [4, 4], "/dashboard": [3, 3], "/laporan": [4, 4], "/tromol": [5, 3]},
                    1280: {"/kas": [4, 4], "/dashboard": [3, 3], "/laporan": [4, 4], "/tromol": [5, 2]},
                    1024: {"/kas": [4, 4], "/dashboard": [3, 3], "/laporan": [4, 4], "/tromol": [5, 2]}}
        for width in (1600, 1280, 1024):
            program.call("POST", f"/session/{program.session}/window/rect", {"width": width, "height": 700})
            wait_until(lambda: program.run("return innerWidth") <= width, what=f"a window {width} px wide")
            for route, cards in pages:
                with self.subTest(width=width, route=route):
                    self.open_page(program, route)
                    # The cards come with the page's first answer, which a loaded machine may give later.
                    count, columns, lines, outside, short, small = wait_until(
                        lambda: (lambda found: found if found[0] >= expected[width][route][0] else None)(
                            program.run(layout, cards)), what=f"the cards of {route}")
                    self.assertEqual([count, columns], expected[width][route])
                    self.assertLessEqual(lines, 1, "a figure wraps")
                    self.assertEqual(outside, [])
                    self.assertEqual(small, [])
                    for text, whole, read in short:
                        self.assertRegex(text, r"^\+?Rp\s\d+(,\d+)?\s(T|M)$")
                        self.assertRegex(whole, r"^\+?Rp\s1\.0\d\d(\.\d{3}){3}$")
                        self.assertEqual(read, whole)
                    if width == 1024 and route in ("/kas", "/laporan"):
                        self.assertTrue(short, "no figure past a trillion takes its short form")

    def test_the_dashboard_keeps_its_lines_at_every_window_size(self):
        """The panels' titles, the latest entries' category, date and amount, and the header's date
        each stand on one line and whole, at the window's restore size and at the smallest one; so
        does a list page's date beside its description."""
        program = self.start_signed_in(email="admin@sorvek.test")
        lines = """
            const count = (e) => { const tops = new Set(); const walk = document.createTreeWalker(e, NodeFilter.SHOW_TEXT);
                                   for (let n = walk.nextNode(); n; n = walk.nextNode()) { const r = document.createRange(); r.selectNodeContents(n);
                                     for (const b of r.getClientRects()) if (b.width > 0) tops.add(Math.round(b.top)); }
                                   return tops.size; };
            const texts = [...document.querySelectorAll('main h3, [data-testid=recent-transactions] li p, main div.text-right > p')];
            return texts.filter((e) => e.getBoundingClientRect().width > 0 && (count(e) > 1 || e.scrollWidth > e.clientWidth + 1))
                        .map((e) => `"${e.textContent.trim()}" ${count(e)} lines, ${e.scrollWidth} in ${e.clientWidth}`);"""
        for width, height in ((1600, 1000), (1280, 800), (1024, 700)):
            program.call("POST", f"/session/{program.session}/window/rect", {"width": width, "height": height})
            wait_until(lambda: program.run("return innerWidth") <= width, what=f"a window {width} px wide")
            with self.subTest(width=width):
                self.open_page(program, "/dashboard")
                wait_until(lambda: program.run("return document.querySelectorAll('[data-testid=recent-transactions] li').length"),
                           what="the latest entries")
                self.assertEqual(program.run(lines), [])
        # A list page's header beside a long description, in the smallest window.
        self.open_page(program, "/kas")
        self.assertEqual(program.run(lines), [])

    def test_the_chart_is_no_tab_stop_between_the_range_and_the_panels(self):
        program = self.start_signed_in(email="admin@sorvek.test")
        self.open_page(program, "/dashboard")
        wait_until(lambda: program.run("return document.querySelector('main .recharts-surface') !== null"), what="the chart")
        program.run("[...document.querySelectorAll('main [role=tab]')].find((e) => e.textContent.trim() === 'Tahun Ini').focus()")
        self.keys(program, TAB)
        self.assertEqual(program.run("const e = document.activeElement; return [e.tagName, e.textContent.trim()]"), ["A", "Semua"])

    def test_hovered_controls_stay_readable_in_the_dark(self):
        program = self.small_window(dark=True)
        for route, _ in PAGES:
            self.open_page(program, route)
            # The page's own buttons and links, and those of the first table row that has any (the others
            # repeat them).
            controls = program.elements("//main//*[self::button or self::a[@href]][not(@disabled)]"
                                        "[not(ancestor::tbody) or ancestor::tr[not(preceding-sibling::tr[.//button])]]")
            for element in controls:
                if not program.run("return arguments[0].getClientRects().length > 0", {Program.ELEMENT: element}):
                    continue
                self.hover(program, element)
                # Past the colour transition.
                program.wait_transitions()
                if not program.run("return arguments[0].matches(':hover')", {Program.ELEMENT: element}):
                    continue
                with self.subTest(route=route, control=program.run("return arguments[0].textContent.trim()", {Program.ELEMENT: element})):
                    self.assertGreaterEqual(program.run(CONTRAST, {Program.ELEMENT: element}), 3.0)

    def test_every_drawer_and_dialog_fits_the_small_window_and_closes_on_escape(self):
        program = self.small_window()
        self.assertLessEqual(set(OPENERS), {route for route, _ in PAGES}, "openers of a page not in the route table")
        for route, openers in PAGES:
            for opener in openers:
                with self.subTest(route=route, opener=opener):
                    self.open_page(program, route)
                    # Focused, as the keyboard gets there, so that a row's button shows.
                    found = wait_until(lambda: program.elements(opener), what=opener)
                    program.run("arguments[0].scrollIntoView({block: 'center', inline: 'center'}); arguments[0].focus()",
                                {Program.ELEMENT: found[0]})
                    program.click(opener)
                    program.wait_for("//*[@role='dialog']")
                    # Past the slide or zoom of its entry.
                    program.wait_dialog_at_rest()
                    self.assertEqual(self.faults(program, "[role=dialog]"), [])
                    # The page behind is out of reach: with the focus lost (its control gone), Tab
                    # goes into the dialog.
                    program.run("document.activeElement.blur()")
                    self.keys(program, TAB)
                    self.assertTrue(program.run("return !!document.activeElement.closest('[role=dialog]')"),
                                    program.run("return document.activeElement.outerHTML.slice(0, 120)"))
                    self.keys(program, ESCAPE)
                    program.wait_gone("//*[@role='dialog']", timeout=5)
