"""What a user meets in daily use, in the real window against the stand-in server: the way to the
own profile and only links a role may follow; tables whose every column can be read, at the
smallest and a large window, and whose sideways scroll bar shows without hover; the page never
drawn over an open drawer; the sidebar's sync card beside its menu; a refusal told in words; the
native controls in the app's language and theme; and the focus kept where the user was after a
confirmation."""
import struct
import zlib

from harness import Program, button, drawer, field, pages_by_address, shown_text, toast, wait_until
from test_zakat import ZakatTestCase

ROLES = (
    ("admin@sorvek.test", "super_admin"),
    ("bendahara@sorvek.test", "bendahara"),
    ("sekretaris@sorvek.test", "sekretaris"),
    ("zakat@sorvek.test", "petugas_zakat"),
)
SMALL, LARGE = (1024, 700), (1600, 1000)
USER_MENU = "//button[@aria-haspopup='menu']"

# Runs in the page: the faults of every table in the main area, as texts. Each column (its header
# and the cells of the first rows) must be readable by scrolling the table sideways: there is a
# scroll position at which the cell shows whole, left of the sticky "Aksi" column and inside the
# box, and its content fits it; the sticky column's edge carries no blurred shadow. `arguments[0]`
# asks, besides, that the table need no sideways scrolling at all. An empty table's message shows
# whole. Every page of the route table is looked at; one without a table has none of these faults.
TABLE_FAULTS = """
const whole = arguments[0];
const faults = [];
for (const table of document.querySelectorAll('main table')) {
  const box = table.parentElement;
  const view = () => { const r = box.getBoundingClientRect(); return [r.left, r.left + box.clientWidth]; };
  if (whole && box.scrollWidth > box.clientWidth + 1) faults.push(`a table needs sideways scrolling (${box.scrollWidth} > ${box.clientWidth})`);
  const rows = [table.tHead.rows[0], ...[...table.tBodies[0].rows].slice(0, 8)];
  for (const tr of rows) {
    const cells = [...tr.cells];
    const sticky = cells.find((c) => getComputedStyle(c).position === 'sticky');
    // Its edge is drawn sharp: a window painted by the CPU would blur a blurred shadow anew on every row.
    if (sticky) {
      const shadow = getComputedStyle(sticky).boxShadow;
      const lengths = (shadow.match(/-?[\d.]+px/g) || []).map(parseFloat);
      for (let i = 2; i < lengths.length; i += 4) if (lengths[i] !== 0) { faults.push(`the sticky column's edge is blurred (${shadow})`); break; }
    }
    if (cells.length === 1 && !sticky) {
      // The empty message across all columns.
      box.scrollLeft = 0;
      const [left, right] = view();
      for (const e of cells[0].querySelectorAll('h3, p, span'))
        if (e.textContent.trim()) { const r = e.getBoundingClientRect(); if (r.left < left - 1 || r.right > right + 1) faults.push(`the empty message "${e.textContent.trim()}" is cut`); }
      continue;
    }
    for (const cell of cells) {
      if (cell === sticky) continue;
      const name = `${tr.parentElement.tagName === 'THEAD' ? 'header' : 'cell'} "${cell.textContent.trim().slice(0, 30)}"`;
      if (cell.scrollWidth > cell.clientWidth + 1) faults.push(`${name} does not fit its column`);
      // Scrolled so that the cell ends at the sticky column's edge (or at the box's), as far as it goes.
      const stickyWidth = sticky ? sticky.getBoundingClientRect().width : 0;
      box.scrollLeft = 0;
      const [left0, right0] = view();
      const want = cell.getBoundingClientRect().right - (right0 - stickyWidth);
      box.scrollLeft = Math.max(0, want);
      const [left, right] = view();
      const r = cell.getBoundingClientRect();
      const edge = sticky ? sticky.getBoundingClientRect().left : right;
      if (r.left < left - 1 || r.right > edge + 1) faults.push(`${name} cannot be scrolled clear of the sticky column (${Math.round(r.left)}..${Math.round(r.right)} in ${Math.round(left)}..${Math.round(edge)})`);
    }
  }
  box.scrollLeft = 0;
}
return faults;"""


def png_pixels(data):
    """Decodes an 8-bit RGB(A) PNG (what the driver's screenshots are) into (width, height, rows of bytes, bytes a pixel)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width, height, kind = 8, b"", 0, 0, 0
    while pos < len(data):
        length, tag = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if tag == b"IHDR":
            width, height, depth, kind = struct.unpack(">IIBB", chunk[:10])
            assert depth == 8 and kind in (2, 6)
        elif tag == b"IDAT":
            idat += chunk
        pos += 12 + length
    bpp = 4 if kind == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, rows, bpp


class EverydayUseTest(ZakatTestCase):
    def sized(self, program, size):
        program.call("POST", f"/session/{program.session}/window/rect", {"width": size[0], "height": size[1]})
        wait_until(lambda: program.run("return [innerWidth, innerHeight]") <= list(size), what=f"the window at {size}")

    def dark(self, program):
        program.click("//button[@aria-label='Mode Gelap']")
        wait_until(lambda: program.run("return document.documentElement.classList.contains('dark')"), what="the dark theme")

    def open_page(self, program, route):
        self.go(program, route)
        wait_until(lambda: program.run("return !document.querySelector('main .animate-pulse:not(span), main .animate-spin')"),
                   what=f"{route} to load")
        program.wait_page_at_rest()

    def open_in_theme(self, program, theme, route):
        """Opens `route` in the light theme as it starts, or in the dark one, switched on the dashboard."""
        if theme == "dark":
            self.open_page(program, "/dashboard")
            self.dark(program)
        self.open_page(program, route)

    def open_user_menu(self, program):
        """Opens the header's user menu; the header of the page just signed into may still be
        replaced by the frame's next render while it is pressed, and is then pressed again."""
        item = "//*[@role='menuitem'][normalize-space()='Profil Saya']"

        def opened():
            if program.displayed(item):
                return True
            try:
                program.click(USER_MENU)
            except AssertionError as e:
                if "stale element reference" not in str(e):
                    raise
                return False
            try:
                program.wait_for(item, timeout=2)
                return True
            except AssertionError:
                return False

        wait_until(opened, what="the user menu to open")

    def screenshot(self, program):
        return png_pixels(program.screenshot())

    def test_every_role_reaches_its_profile_and_is_shown_only_links_it_may_follow(self):
        for email, role in ROLES:
            with self.subTest(role=role):
                program = Program(self.xvfb.display, self.home(role))
                self.addCleanup(program.stop)
                wait_until(lambda: program.run("return document.readyState") == "complete", what="the page")
                self.sign_in(program, email)
                # The user menu: "Profil Saya" above "Keluar Sistem", and it leads to the profile.
                self.open_user_menu(program)
                items = program.run("return [...document.querySelectorAll('[role=menu] [role=menuitem]')].map((e) => e.textContent.trim())")
                self.assertEqual(items, ["Profil Saya", "Keluar Sistem"])
                program.click("//*[@role='menuitem'][normalize-space()='Profil Saya']")
                program.wait_path("/profile")
                wait_until(lambda: email in program.run("return [...document.querySelectorAll('main input')].map((e) => e.value)"),
                           what="the profile form with the user's e-mail")
                # Every link of every page the sidebar offers leads where it says, never back to the dashboard.
                self.open_page(program, "/dashboard")
                pages = program.run("return [...new Set([...document.querySelectorAll('aside a[href]')].map((a) => a.getAttribute('href')))]")
                targets = set()
                for page in pages:
                    self.open_page(program, page)
                    self.assertEqual(program.path(), page)
                    targets |= set(program.run(
                        "return [...document.querySelectorAll('main a[href^=\"/\"], header a[href^=\"/\"]')].map((a) => a.getAttribute('href'))"))
                for target in sorted(targets):
                    self.go(program, target)
                    program.run_async("setTimeout(done, 300);")
                    self.assertEqual(program.path(), target, f"a link to {target} shown to a {role}")
                program.stop()

    def test_every_column_of_every_table_can_be_read(self):
        program = self.start_signed_in(email="admin@sorvek.test")
        for size in (SMALL, LARGE):
            self.sized(program, size)
            for route in pages_by_address():
                with self.subTest(size=size, route=route):
                    self.open_page(program, route)
                    self.assertEqual(program.run(TABLE_FAULTS, size == LARGE), [])

    def test_nothing_of_the_page_draws_over_an_open_drawer(self):
        program = self.start_signed_in(email="admin@sorvek.test")
        self.sized(program, SMALL)
        for theme in ("light", "dark"):
            with self.subTest(theme=theme):
                self.open_in_theme(program, theme, "/kas")
                # The table scrolled just before, so that its scroll bar shows.
                program.run("const m = document.querySelector('main'); m.scrollTop = m.scrollHeight;"
                            "document.querySelector('main table').parentElement.scrollLeft = 60;")
                program.click(button("Catat Transaksi"))
                program.wait_for(drawer("Catat Transaksi"))
                program.wait_dialog_at_rest()
                # The page's boxes keep their place but draw no overlay scroll bars (the web view's
                # own, which take no room and lie above everything) while the drawer is open.
                self.assertEqual(program.run(
                    "return [...document.querySelectorAll('#root *')].filter((e) => (e.scrollWidth > e.clientWidth + 1 || e.scrollHeight > e.clientHeight + 1)"
                    " && ['auto', 'scroll'].some((v) => [getComputedStyle(e).overflowX, getComputedStyle(e).overflowY].includes(v))"
                    " && e.offsetHeight - e.clientHeight - parseFloat(getComputedStyle(e).borderTopWidth) - parseFloat(getComputedStyle(e).borderBottomWidth) < 1"
                    " && e.offsetWidth - e.clientWidth - parseFloat(getComputedStyle(e).borderLeftWidth) - parseFloat(getComputedStyle(e).borderRightWidth) < 1)"
                    ".map((e) => e.tagName + '.' + e.className.toString().slice(0, 40))"), [])
                # Where the table's scroll bar runs, along its bottom edge, the drawer's side padding
                # left of its form shows in the screenshot just as its padding right of the form,
                # beyond the table's box, does: the drawer's own background (or its own lines).
                x, ground_x, top, bottom = program.run(
                    "const box = document.querySelector('main table').parentElement;"
                    "const p = arguments[0].getBoundingClientRect(); const b = box.getBoundingClientRect();"
                    "return [Math.round(p.left - 16), Math.round(Math.max(p.right, b.right) + 6), Math.round(b.bottom - 12), Math.round(b.bottom)]",
                    {Program.ELEMENT: program.wait_for(f"{drawer('Catat Transaksi')}//form")})
                width, _, rows, bpp = self.screenshot(program)
                scale = width / program.run("return innerWidth")
                self.assertLess(ground_x, program.run("return innerWidth"))
                pixel = lambda px, py: rows[int(py * scale)][int(px * scale) * bpp:int(px * scale) * bpp + 3]
                self.assertEqual([y for y in range(top, bottom) if pixel(x, y) != pixel(ground_x, y)], [])
                self.keys(program, "\ue00c")
                program.wait_gone("//*[@role='dialog']", timeout=5)
                self.assertFalse(program.run("const r = document.getElementById('root');"
                                             "return r.hasAttribute('inert') || r.getAttribute('aria-hidden') === 'true'"))

    def test_a_table_that_scrolls_sideways_shows_its_scroll_bar_without_hover(self):
        program = self.start_signed_in(email="admin@sorvek.test")
        self.sized(program, SMALL)
        for theme in ("light", "dark"):
            with self.subTest(theme=theme):
                self.open_in_theme(program, theme, "/kas")
                # The cash book's columns fit the window; made wider than its box here, the table
                # scrolls sideways as a list with more columns than room does.
                program.run("document.querySelector('main table').style.minWidth = '1600px';")
                # The whole table box in view, and the pointer away from it.
                program.run("const m = document.querySelector('main'); m.scrollTop = m.scrollHeight;")
                program.call("POST", f"/session/{program.session}/actions", {"actions": [
                    {"type": "pointer", "id": "mouse", "actions": [{"type": "pointerMove", "x": 100, "y": 60}]}]})
                program.run_async("setTimeout(done, 1500);")  # past any fade of a bar shown by the scroll
                left, right, bottom, room, wide = program.run(
                    "const box = document.querySelector('main table').parentElement, b = box.getBoundingClientRect();"
                    "return [b.left, b.right, b.bottom, box.offsetHeight - box.clientHeight, box.scrollWidth > box.clientWidth + 1]")
                self.assertTrue(wide, "the widened table needs sideways scrolling at 1024 x 700")
                # The bar takes its own room along the box's bottom: it is drawn all the time.
                self.assertGreaterEqual(room, 8)
                width, _, rows, bpp = self.screenshot(program)
                scale = width / program.run("return innerWidth")
                shade = lambda px, py: sum(rows[int(py * scale)][int(px * scale) * bpp:int(px * scale) * bpp + 3]) / 3
                y = bottom - room / 2
                thumb, track, cell = shade(left + 30, y), shade(right - room - 20, y), shade(left + 30, bottom - room - 4)
                # The thumb stands out from its track and from the table's rows, in either theme.
                self.assertGreater(abs(thumb - track), 40, (thumb, track))
                self.assertGreater(abs(thumb - cell), 40, (thumb, cell))

    def test_the_sync_card_leaves_every_menu_entry_in_reach_offline(self):
        program = self.start_signed_in(email="admin@sorvek.test")
        self.sized(program, SMALL)
        for route in ("/dashboard", "/tromol/history", "/zakat/muzakki"):
            with self.subTest(route=route):
                self.open_page(program, route)
                self.server.stop()
                # The card's place is under test here, not the pulse's period (the session tests
                # wait for that): one more pulse loop makes its first pass at once.
                self.assertEqual(program.invoke("start_app_pulse"), {"ok": None})
                program.wait_for("//section[@aria-label='Status Sinkronisasi']", timeout=60)
                # Each entry of the main menu can be scrolled into view, and there nothing covers it.
                covered = program.run(
                    "const card = document.querySelector('section[aria-label=\"Status Sinkronisasi\"]').getBoundingClientRect();"
                    "const out = [];"
                    "for (const e of document.querySelectorAll('nav[aria-label=\"Menu utama\"] a, nav[aria-label=\"Menu utama\"] button')) {"
                    "  if (e.closest('[inert]')) continue;"
                    "  e.scrollIntoView({block: 'nearest', behavior: 'instant'});"
                    "  const r = e.getBoundingClientRect();"
                    "  const hit = document.elementFromPoint(r.left + 20, r.top + r.height / 2);"
                    "  if (!hit || !e.contains(hit) || (r.bottom > card.top + 1 && r.top < card.bottom)) out.push(e.textContent.trim());"
                    "}"
                    "return out;")
                self.assertEqual(covered, [])
                self.server.start()
                self.assertEqual(program.invoke("start_app_pulse"), {"ok": None})
                program.wait_gone("//section[@aria-label='Status Sinkronisasi']", timeout=60)

    def test_a_refusal_is_told_in_words_once_with_the_field_marked(self):
        program = self.start_signed_in(email="admin@sorvek.test")
        # The cash book: a note longer than the server takes.
        self.open_page(program, "/kas")
        program.click(button("Catat Transaksi"))
        scope = drawer("Catat Transaksi")
        # The kind's two buttons stand side by side in a panel that slides in: a press aimed while
        # it moves can land on "Pengeluaran", whose categories hold no "Infaq / Sedekah".
        program.wait_still(f"{scope}{button('Pemasukan')}")
        program.click(f"{scope}{button('Pemasukan')}")
        self.choose(program, scope, "Kategori *", "Infaq / Sedekah")
        program.type(field(scope, "Nominal (Rp) *"), "10000")
        # Typed or pasted, the field stops at the server's 500 characters; a script's value does not,
        # so the server's refusal of 501 is still shown as it would be.
        note = field(scope, "Keterangan *")
        program.run("const e = arguments[0];"
                    "Object.getOwnPropertyDescriptor(Object.getPrototypeOf(e), 'value').set.call(e, arguments[1]);"
                    "e.dispatchEvent(new Event('input', {bubbles: true}));", {Program.ELEMENT: program.wait_for(note)}, "x" * 501)
        self.assertEqual(program.value(note), "x" * 501)
        program.click(f"{scope}{button('Simpan Transaksi')}")
        program.wait_for(toast("Gagal Mencatat Transaksi"))
        notices = program.run("return [...document.querySelectorAll('[role=status]')].map((e) => e.textContent)")
        self.assertEqual(len(notices), 1, notices)
        self.assertIn("Gagal membuat transaksi: Keterangan paling banyak 500 karakter.", notices[0])
        self.assertNotIn("{", notices[0])
        program.wait_for(f"{scope}//*[text()='Keterangan paling banyak 500 karakter.']")
        self.keys(program, "\ue00c")
        program.wait_gone("//*[@role='dialog']", timeout=5)

        # The agenda: an end before the start, said by the server in the form and under the field.
        self.open_page(program, "/agenda")
        program.click(button("Buat Agenda"))
        scope = drawer("Tambah Agenda Baru")
        program.type(field(scope, "Judul Agenda *"), "Rapat")
        program.run("const set = (id, v) => { const e = document.getElementById(id);"
                    " Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(e, v);"
                    " e.dispatchEvent(new Event('input', {bubbles: true})); };"
                    "set('agenda-start', '2026-12-20T10:00'); set('agenda-end', '2026-12-20T09:00');")
        program.click(f"{scope}{button('Simpan Agenda')}")
        said = "Waktu selesai tidak boleh sebelum waktu mulai."
        program.wait_for(f"{scope}//*[text()='Gagal membuat agenda: {said}']")
        program.wait_for(f"{scope}//label[normalize-space()='Waktu Selesai']/..//*[text()='{said}']")
        self.keys(program, "\ue00c")
        program.wait_gone("//*[@role='dialog']", timeout=5)

        # The settings: the server's reason under the field it names, and no notice over the page.
        self.open_page(program, "/settings")
        program.run_async("setTimeout(done, 1500);")  # past the notices of the pages before
        program.type("//input[@id='contact_phone']", "08ab")
        program.click(button("Simpan Perubahan"))
        program.wait_for("//input[@id='contact_phone']/ancestor::div[.//label][1]//*[text()='Kontak DKM hanya boleh berisi angka.']")
        program.run_async("setTimeout(done, 1000);")
        notices = program.run("return [...document.querySelectorAll('[role=status]')].map((e) => e.textContent)"
                              ".filter((t) => t.includes('Gagal Simpan'))")
        self.assertEqual(notices, [])

    def test_native_controls_speak_indonesian_and_follow_the_dark_theme(self):
        program = self.start_signed_in(email="admin@sorvek.test")
        self.assertEqual(program.run("return navigator.language"), "id-ID")
        self.open_page(program, "/agenda")
        program.click(button("Buat Agenda"))
        scope = drawer("Tambah Agenda Baru")
        program.wait_still(f"{scope}//input[@id='agenda-start']")
        # The web view's own parts of the controls follow its first preferred language, Indonesian:
        # a date-time field reads day first ("17 / 12 / 2026 , 12.30"), as the tables do.
        self.assertEqual(program.run("return new Intl.DateTimeFormat().resolvedOptions().locale"), "id-ID")
        program.click(f"{scope}{button('Simpan Agenda')}")
        # The browser's check stops the save and says so in Indonesian.
        self.assertEqual(program.run("return document.getElementById('agenda-title').validationMessage"), "Harap isi bidang ini.")
        self.keys(program, "\ue00c")
        program.wait_gone("//*[@role='dialog']", timeout=5)
        # In the dark theme the native parts of the controls are drawn dark.
        self.dark(program)
        self.open_page(program, "/settings")
        self.assertEqual(program.run("return getComputedStyle(document.getElementById('zakat_fitrah_amount')).colorScheme"), "dark")
        # The spinner at the number field's right end is no white box.
        x, y = program.run("const e = document.getElementById('zakat_fitrah_amount'); e.scrollIntoView({block: 'center'}); e.focus();"
                           "const r = e.getBoundingClientRect(); return [Math.round(r.right - 26), Math.round(r.top + r.height / 2)]")
        program.run_async("setTimeout(done, 300);")
        width, _, rows, bpp = self.screenshot(program)
        scale = width / program.run("return innerWidth")
        bright = [sum(rows[int(py * scale)][int(px * scale) * bpp:int(px * scale) * bpp + 3]) / 3
                  for px in range(x - 6, x + 7) for py in range(y - 6, y + 7)]
        self.assertLess(sum(bright) / len(bright), 128)

    def test_the_user_chips_focus_ring_follows_its_rounded_outline(self):
        program = self.start_signed_in(email="admin@sorvek.test")
        self.sized(program, (1290, 810))
        for theme in ("light", "dark"):
            self.open_in_theme(program, theme, "/dashboard")
            for menu in ("closed", "open"):
                with self.subTest(theme=theme, menu=menu):
                    try:
                        self.assert_ring_follows_the_chip(program, menu == "open")
                    finally:
                        self.keys(program, "\ue00c")
                        program.wait_gone("//*[@role='menuitem'][normalize-space()='Profil Saya']", timeout=5)

    def assert_ring_follows_the_chip(self, program, menu_open):
        """Reaches the chip from the keyboard (Tab from the bell beside it; Enter opens its menu
        and leaves the focus on it), and compares the window with and without its focus."""
        program.run("document.querySelector('button[aria-label=Notifikasi]').focus()")
        self.keys(program, "\ue004", *(["\ue007"] if menu_open else []))
        wait_until(lambda: program.run("return document.activeElement.matches('button[aria-haspopup=menu]:focus-visible')"),
                   what="the chip focused from the keyboard")
        if menu_open:
            program.wait_for("//*[@role='menuitem'][normalize-space()='Profil Saya']")
        program.run_async("setTimeout(done, 400);")  # the chevron's turn and the menu's entry
        focused = self.screenshot(program)
        left, top, right, bottom, radius = program.run(
            "const e = document.activeElement, r = e.getBoundingClientRect();"
            "return [r.left, r.top, r.right, r.bottom, Math.min(parseFloat(getComputedStyle(e).borderTopLeftRadius), r.height / 2)]")
        program.run("document.activeElement.blur()")
        program.run_async("setTimeout(done, 300);")
        plain = self.screenshot(program)

        width, _, rows, bpp = focused
        scale = width / program.run("return innerWidth")
        ring = []
        for y in range(int(top) - 10, int(bottom) + 11):
            for x in range(int(left) - 10, int(right) + 11):
                px, py = int(x * scale), int(y * scale)
                a = rows[py][px * bpp:px * bpp + 3]
                b = plain[2][py][px * bpp:px * bpp + 3]
                if max(abs(i - j) for i, j in zip(a, b)) > 24:
                    ring.append((x + 0.5, y + 0.5))
        self.assertTrue(ring, "a ring is drawn")

        def outside(x, y):
            """How far a point lies outside the chip's rounded outline (negative inside)."""
            dx = max(left + radius - x, 0, x - (right - radius))
            dy = max(top + radius - y, 0, y - (bottom - radius))
            return (dx * dx + dy * dy) ** 0.5 - radius

        # Every changed pixel lies in a band along the outline, none inside on the chip's pieces
        # and none farther out; and the band goes round all four sides.
        stray = [(x, y) for x, y in ring if not -1.5 <= outside(x, y) <= 6]
        self.assertLessEqual(len(stray), len(ring) // 50, f"{len(stray)} of {len(ring)} ring pixels off the outline: {stray[:12]}")
        middle_x, middle_y = (left + right) / 2, (top + bottom) / 2
        sides = {"left": any(x < left and abs(y - middle_y) < 4 for x, y in ring),
                 "right": any(x > right and abs(y - middle_y) < 4 for x, y in ring),
                 "top": any(y < top and abs(x - middle_x) < 4 for x, y in ring),
                 "bottom": any(y > bottom and abs(x - middle_x) < 4 for x, y in ring)}
        self.assertEqual(sides, dict.fromkeys(sides, True))

    def test_the_focus_stays_where_the_user_was_after_a_confirmation(self):
        program = self.start_signed_in(email="admin@sorvek.test")
        self.open_page(program, "/kas")
        pending = "(//tbody//tr[.//button[@aria-label='Verifikasi']])[1]"
        note = program.run("return arguments[0].cells[5].textContent.trim()", {Program.ELEMENT: program.wait_for(pending)})
        found = program.elements(f"{pending}//button[@aria-label='Verifikasi']")
        program.run("arguments[0].focus()", {Program.ELEMENT: found[0]})
        program.click(f"{pending}//button[@aria-label='Verifikasi']")
        program.click(button("Konfirmasi"))
        program.wait_gone("//*[@role='dialog']", timeout=10)
        # The row's "Verifikasi" is gone with its verification: the focus is on the row's next control.
        wait_until(lambda: program.run("return document.activeElement.getAttribute('aria-label')") == "Hapus",
                   what="the focus on the row's next control")
        self.assertEqual(program.run("return document.activeElement.closest('tr').cells[5].textContent.trim()"), note)

        # A charity-box count: after the save the focus is on the next step, and "Input Lagi" gives it to the field.
        self.open_page(program, "/tromol")
        program.click("(//a[normalize-space()='Input Uang'])[1]")
        program.wait_path("/tromol/input")
        program.type("//input[@id='amount']", "50000")
        program.click(button("Simpan Data"))
        program.wait_for(shown_text("Alhamdulillah!"))
        wait_until(lambda: program.run("return document.activeElement.textContent.trim()") == "Input Lagi",
                   what="the focus on 'Input Lagi'")
        self.keys(program, "\ue007")
        wait_until(lambda: program.run("return document.activeElement.id") == "amount", what="the focus on the amount")
