"""The zakat pages in the real window against the stand-in server: the payer directory (list,
search, register, edit, delete, import), the receipt and distribution books, and the payer list
answered from the cache while the server is away."""
import itertools
import json
import os
import unittest
import urllib.parse

from harness import (BUILD_DIR, Program, StandInTestCase, button, cell_text, drawer, field, option, row, select_button,
                     shown_text, toast, wait_until)

PAYERS = "/zakat/muzakki"
RECEIPTS = "/zakat/penerimaan"
DISTRIBUTIONS = "/zakat/penyaluran"
PAYER_SEARCH = "//input[@placeholder='Cari nama atau telepon...']"


CONFIRM = button("Konfirmasi")


def scripted_dialogs():
    """Whether the build lets a file answer its open dialog; without it a real chooser would wait."""
    with open(os.path.join(BUILD_DIR, "CMakeCache.txt"), encoding="utf-8") as f:
        return any(line.strip() in ("SORVEK_TEST_DIALOGS:BOOL=ON", "SORVEK_TEST_DIALOGS:BOOL=1") for line in f)


class ZakatTestCase(StandInTestCase):
    def start_signed_in(self, extra_env=None, email="zakat@sorvek.test"):
        program = Program(self.xvfb.display, self.home(), extra_env)
        self.addCleanup(program.stop)
        wait_until(lambda: program.run("return document.readyState") == "complete", what="the page")
        self.token_value = self.sign_in(program, email)
        return program

    def go(self, program, route):
        # The shell serves the index page for any route; the router follows the history.
        program.run("history.pushState(null, '', arguments[0]); dispatchEvent(new PopStateEvent('popstate'))", route)
        program.wait_path(route)

    def row_action(self, program, row_text, label):
        """Presses a row's button, which shows only while the row is hovered or the button focused."""
        xpath = f"{row(row_text)}//button[@aria-label='{label}']"
        found = wait_until(lambda: program.elements(xpath), what=f"{label} of {row_text}")
        program.run("arguments[0].focus()", {Program.ELEMENT: found[0]})
        program.click(xpath)

    def keys(self, program, *keys):
        """Presses keys one after the other on whatever has the focus."""
        strokes = []
        for key in keys:
            strokes += [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]
        program.call("POST", f"/session/{program.session}/actions",
                     {"actions": [{"type": "key", "id": "keyboard", "actions": strokes}]})

    def choose(self, program, scope, label, text):
        program.click(select_button(scope, label))
        program.click(option(text))
        wait_until(lambda: program.run("return arguments[0].textContent.trim()",
                                       {Program.ELEMENT: program.wait_for(select_button(scope, label))}) == text,
                   what=f"{label} to show {text}")

    def append(self, program, xpath, text):
        """Types at the end of what the field holds (for fields that keep a prefix of their own)."""
        element = program.wait_for(xpath)
        program.call("POST", f"/session/{program.session}/element/{element}/value", {"text": text})

    def search_address(self, program):
        return urllib.parse.parse_qs(urllib.parse.urlparse(program.run("return location.href")).query)

    def server_list(self, path, **query):
        status, body = self.server.request("GET", f"{path}?{urllib.parse.urlencode(query)}", self.token_value)
        self.assertEqual(status, 200, body)
        data = body["data"]
        inner = data["transactions"] if "transactions" in data else data["muzakkis"]
        return inner["items"]


class PayerDirectoryTest(ZakatTestCase):
    def test_list_search_register_edit_and_delete_a_payer(self):
        program = self.start_signed_in()
        self.go(program, PAYERS)
        program.wait_for(shown_text("Data Muzakki"))
        # The first of 24 seeded payers by name, ten to a page.
        program.wait_for(cell_text("Agus Salim"))
        program.wait_for("//p[b[normalize-space()='24'] and contains(normalize-space(), 'Halaman 1 dari 3')]")
        self.assertIsNone(program.displayed(cell_text("Yusuf Maulana")))

        # A search is committed to the address and the server answers the matching payers.
        program.type(PAYER_SEARCH, "yusuf")
        program.wait_for(cell_text("Yusuf Maulana"))
        program.wait_gone(cell_text("Agus Salim"))
        self.assertEqual(self.search_address(program).get("search"), ["yusuf"])
        program.type(PAYER_SEARCH, "tidak ada orangnya")
        program.wait_for(shown_text("Muzakki tidak ditemukan."))

        # Register a payer; the number field keeps its "08" and takes the rest.
        program.click(button("Daftarkan Muzakki"))
        form = drawer("Daftarkan Muzakki")
        program.wait_for(form)
        self.assertEqual(program.value(field(form, "Nomor HP (WhatsApp) *")), "08")
        program.type(field(form, "Nama Lengkap *"), "Zainal Abidin")
        self.choose(program, form, "Jenis Kelamin *", "Perempuan")
        program.type(field(form, "Jumlah Tanggungan *"), "3")
        self.append(program, field(form, "Nomor HP (WhatsApp) *"), "1298765432")
        self.assertEqual(program.value(field(form, "Nomor HP (WhatsApp) *")), "081298765432")
        program.type(field(form, "Alamat"), "Jl. Kenari No. 9")
        program.type(field(form, "RT"), "7")
        program.click(f"{form}{button('Simpan Data')}")
        program.wait_for(toast("Muzakki Berhasil Ditambahkan"))
        program.wait_gone(form)

        program.type(PAYER_SEARCH, "zainal")
        program.wait_for(cell_text("Zainal Abidin"))
        program.wait_for(f"{row('Zainal Abidin')}//*[normalize-space()='RT 007 / RW 000']")
        [saved] = self.server_list(PAYERS, search="zainal")
        self.assertEqual((saved["jenis_kelamin"], saved["phone"], saved["jumlah_tanggungan"], saved["rt"]),
                         ("P", "081298765432", 3, "7"))

        # Edit: the drawer starts from the record, and the change reaches table and server.
        self.row_action(program, "Zainal Abidin", "Edit Data")
        form = drawer("Edit Muzakki")
        program.wait_for(form)
        self.assertEqual(program.value(field(form, "Nama Lengkap *")), "Zainal Abidin")
        self.assertEqual(program.value(field(form, "Alamat")), "Jl. Kenari No. 9")
        program.type(field(form, "Alamat"), "Jl. Cendana No. 12")
        self.choose(program, form, "Status Keanggotaan *", "Nonaktif")
        program.click(f"{form}{button('Simpan Data')}")
        program.wait_for(toast("Data Muzakki Diperbarui"))
        program.wait_gone(form)
        # The address cell clips its text, which WebDriver counts as hidden: look for it in the shown row.
        program.wait_for(row("Zainal Abidin") + "[contains(., 'Jl. Cendana No. 12')]")
        program.wait_for(f"{row('Zainal Abidin')}//*[normalize-space()='Nonaktif']")
        [saved] = self.server_list(PAYERS, search="zainal")
        self.assertEqual((saved["alamat"], bool(saved["is_active"])), ("Jl. Cendana No. 12", False))

        # Delete after the confirmation; "Batal" first leaves the payer in place.
        self.row_action(program, "Zainal Abidin", "Hapus Data")
        program.wait_for(shown_text("Hapus Muzakki?"))
        program.click(button("Batal"))
        program.wait_gone(shown_text("Hapus Muzakki?"))
        self.assertEqual(len(self.server_list(PAYERS, search="zainal")), 1)
        self.row_action(program, "Zainal Abidin", "Hapus Data")
        program.click(CONFIRM)
        program.wait_for(toast("Muzakki Berhasil Dihapus"))
        program.wait_gone(shown_text("Hapus Muzakki?"))
        program.wait_for(shown_text("Muzakki tidak ditemukan."))
        self.assertEqual(self.server_list(PAYERS, search="zainal"), [])

    @unittest.skipUnless(scripted_dialogs(), "needs a build configured with -DSORVEK_TEST_DIALOGS=ON")
    def test_import_csv_and_xlsx_lists_of_payers(self):
        bad = os.path.join(self.folder, "tanpa-kolom.csv")
        with open(bad, "w", encoding="utf-8") as f:
            f.write("nama,alamat\nTanpa Jenis,Jl. Lurus\n")
        faulty = os.path.join(self.folder, "baris-salah.csv")
        with open(faulty, "w", encoding="utf-8") as f:
            f.write("Nama,Jenis Kelamin,Jumlah Tanggungan\nBaris Benar,L,1\n,P,0\nBaris Salah,X,dua\n")
        good = os.path.join(self.folder, "muzakki.csv")
        with open(good, "w", encoding="utf-8") as f:
            f.write("Nama Lengkap,Jenis Kelamin,Nomor HP,Alamat,RT,RW,Status\n"
                    "Kartini Wulandari,Perempuan,+62 812-3456-7001,Jl. Sawo No. 1,2,3,Aktif\n"
                    "Kasim Mulyadi,L,081234567002,Jl. Sawo No. 2,2,3,Nonaktif\n")
        # The list most staff keep: an Excel workbook, the phone typed as text, the dependants a number.
        import openpyxl
        book = openpyxl.Workbook()
        sheet = book.active
        sheet.title = "Muzakki"
        sheet.append(["Nama", "Jenis Kelamin", "No HP", "Jumlah Tanggungan", "Alamat"])
        sheet.append(["Ratna Sari Dewi", "Perempuan", "081234567003", 3, "Jl. Duku No. 4"])
        book.create_sheet("Catatan").append(["bukan", "data"])
        workbook = os.path.join(self.folder, "Data Muzakki.xlsx")
        book.save(workbook)
        answers = os.path.join(self.folder, "dialogs.json")
        with open(answers, "w", encoding="utf-8") as f:
            # The dialog is closed once, then answered with a sheet the server refuses for its
            # headers, one it refuses for two of its rows, then a good CSV and a good workbook.
            json.dump({"open": [None, bad, faulty, good, workbook]}, f)
        program = self.start_signed_in({"SORVEK_TEST_DIALOG_ANSWERS": answers})
        self.go(program, PAYERS)
        program.wait_for(cell_text("Agus Salim"))
        import_button = button("Import Excel")

        # A closed dialog: no notice, and the button is ready again.
        program.click(import_button)
        program.wait_for(import_button)
        self.assertIsNone(program.displayed("//*[@role='status']"))

        program.click(import_button)
        program.wait_for(toast("Gagal Import Data"))
        # The refusal in words: the failure's opening words and the server's message, not its reply.
        program.wait_for(toast("Gagal Import Data") + "[contains(., 'Gagal import muzakki')]"
                         "[contains(., 'Kolom wajib tidak ditemukan pada baris judul: Jenis Kelamin.')]"
                         "[contains(., 'yang dikenali: Nama, Jenis Kelamin, Jumlah Tanggungan, No HP')]"
                         "[not(contains(., '{'))]")
        self.assertEqual(self.server_list(PAYERS, search="Tanpa Jenis"), [])

        # Every faulty row by its number in the sheet, with what it holds; the good row waits too.
        program.click(import_button)
        program.wait_for(toast("Gagal Import Data") + "[contains(., 'Baris 3: Nama wajib diisi.')]"
                         "[contains(., 'Baris 4: Jenis kelamin harus L atau P (tertulis \"X\").')]"
                         "[contains(., 'Jumlah Tanggungan harus berupa angka (tertulis \"dua\").')]")
        self.assertEqual(self.server_list(PAYERS, search="Baris Benar"), [])
        # Three notices stacked would reach over the import button.
        program.wait_gone(toast("Gagal Import Data"), timeout=10)

        program.click(import_button)
        program.wait_for(toast("Data Muzakki Berhasil Diimport"))
        program.type(PAYER_SEARCH, "08123456700")
        program.wait_for(cell_text("Kartini Wulandari"))
        program.wait_for(cell_text("Kasim Mulyadi"))
        program.wait_for(f"{row('Kartini Wulandari')}//*[normalize-space()='081234567001']")
        program.wait_for(f"{row('Kasim Mulyadi')}//*[normalize-space()='Nonaktif']")
        self.assertEqual(sorted(p["name"] for p in self.server_list(PAYERS, search="08123456700")),
                         ["Kartini Wulandari", "Kasim Mulyadi"])

        # Its phone matches the search still in the box, so the refreshed list shows it.
        program.click(import_button)
        program.wait_for(cell_text("Ratna Sari Dewi"))
        [imported] = self.server_list(PAYERS, search="Ratna Sari")
        self.assertEqual((imported["jenis_kelamin"], imported["phone"], imported["jumlah_tanggungan"],
                          imported["alamat"]), ("P", "081234567003", 3, "Jl. Duku No. 4"))

    def test_the_payer_list_is_answered_from_the_cache_without_the_server(self):
        program = self.start_signed_in()
        self.go(program, PAYERS)
        program.wait_for(cell_text("Agus Salim"))
        program.wait_for(cell_text("Hendra Wijaya"))
        self.server.stop()
        # A query the window has not asked before: only the local cache can answer it.
        program.click(button("Terbaru"))
        program.wait_for(button("Terlama"))
        self.assertEqual(self.search_address(program).get("order"), ["terlama"])
        program.wait_for(cell_text("Agus Salim"))
        program.wait_for(cell_text("Hendra Wijaya"))
        self.assertIsNone(program.displayed(shown_text("Belum ada data muzakki yang tercatat.")))


class ZakatBooksTest(ZakatTestCase):
    def test_record_and_delete_a_receipt(self):
        program = self.start_signed_in()
        self.go(program, RECEIPTS)
        program.wait_for(shown_text("Riwayat penerimaan zakat fitrah dan zakat maal."))
        program.wait_for("//td")
        before = len(self.server_list(RECEIPTS, per_page=100))

        program.click(button("Catat Zakat"))
        form = drawer("Catat Penerimaan Zakat")
        save = f"{form}{button('Simpan Penerimaan')}"
        program.wait_for(form)
        # Nothing to save until a payer is chosen.
        self.assertTrue(program.run("return arguments[0].disabled", {Program.ELEMENT: program.wait_for(save)}))
        self.choose(program, form, "Nama Muzakki *", "Agus Salim")
        program.type(field(form, "Jumlah Jiwa *"), "3")
        program.type(field(form, "Harga Beras/Jiwa *"), "50000")
        program.wait_for(f"{form}//*[@data-testid='fitrah-total'][contains(normalize-space(), 'Rp 150.000')]")
        program.type(field(form, "Catatan Tambahan"), "Titipan keluarga besar")
        program.click(save)
        program.wait_for(toast("Penerimaan Zakat Dicatat"))
        program.wait_gone(form)

        receipts = [r for r in self.server_list(RECEIPTS, per_page=100) if r.get("notes") == "Titipan keluarga besar"]
        self.assertEqual(len(receipts), 1, receipts)
        [saved] = receipts
        self.assertEqual((saved["donatur_name"], float(saved["amount"]), saved["category"]),
                         ("Agus Salim", 150000.0, "zakat_fitrah"))
        number = saved["transaction_no"]
        program.wait_for(f"{row(number)}//*[normalize-space()='Rp 150.000'] | {row(number)}/td[normalize-space()='Rp 150.000']")

        # A reopened drawer starts afresh: the saved money is not offered twice.
        program.click(button("Catat Zakat"))
        program.wait_for(form)
        self.assertEqual(program.value(field(form, "Jumlah Jiwa *")), "1")
        program.wait_for(select_button(form, "Nama Muzakki *") + "[normalize-space()='-- Pilih Muzakki --']")
        program.click(f"{form}{button('Batal')}")
        program.wait_gone(form)

        self.row_action(program, number, "Hapus Catatan")
        program.wait_for(shown_text("Hapus Catatan Zakat?"))
        program.click(CONFIRM)
        program.wait_for(toast("Catatan Zakat Dihapus"))
        program.wait_gone(row(number))
        self.assertEqual(len(self.server_list(RECEIPTS, per_page=100)), before)

    def test_record_and_delete_a_distribution(self):
        program = self.start_signed_in()
        self.go(program, DISTRIBUTIONS)
        program.wait_for(shown_text("Riwayat penyaluran zakat kepada mustahiq yang terdaftar."))
        program.wait_for("//td")
        before = len(self.server_list(DISTRIBUTIONS, per_page=100))

        program.click(button("Salurkan Zakat"))
        form = drawer("Catat Penyaluran Zakat")
        program.wait_for(form)
        self.choose(program, form, "Penerima (Mustahiq) *", "Sumarni (fakir)")
        program.click(f"{form}{button('Zakat Maal')}")
        program.type(field(form, "Jumlah Penyaluran (Nominal) *"), "275000")
        program.type(field(form, "Keterangan / Notes"), "Bantuan biaya sekolah")
        program.click(f"{form}{button('Simpan Penyaluran')}")
        program.wait_for(toast("Penyaluran Zakat Berhasil"))
        program.wait_gone(form)

        saved = [d for d in self.server_list(DISTRIBUTIONS, per_page=100) if d.get("notes") == "Bantuan biaya sekolah"]
        self.assertEqual(len(saved), 1, saved)
        [saved] = saved
        self.assertEqual((saved["mustahiq_name"], float(saved["amount"]), saved["category"]),
                         ("Sumarni", 275000.0, "zakat_maal"))
        number = saved["transaction_no"]
        program.wait_for(f"{row(number)}//*[normalize-space()='Rp 275.000'] | {row(number)}/td[normalize-space()='Rp 275.000']")

        self.row_action(program, number, "Hapus Catatan")
        program.wait_for(shown_text("Hapus Penyaluran Zakat?"))
        program.click(CONFIRM)
        program.wait_for(toast("Penyaluran Zakat Dibatalkan"))
        program.wait_gone(row(number))
        self.assertEqual(len(self.server_list(DISTRIBUTIONS, per_page=100)), before)


# WebDriver key codes of the keys the drawer tests press.
ESCAPE, TAB, ENTER, ARROW_DOWN = "\ue00c", "\ue004", "\ue007", "\ue015"


class KitBehaviourTest(ZakatTestCase):
    """The list-page kit as a user meets it on the payer page: a small window, the keyboard, the phone field."""

    turns = itertools.count()

    def wheel(self, program, element, dx, dy):
        """Turns the mouse wheel over the middle of an element."""
        x, y = program.run("const r = arguments[0].getBoundingClientRect();"
                           "return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]",
                           {Program.ELEMENT: element})
        program.call("POST", f"/session/{program.session}/actions", {"actions": [
            {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
             "actions": [{"type": "pointerMove", "x": x, "y": y, "origin": "viewport", "duration": 0}]},
            # A wheel source of its own each time: this driver keeps a source's scroll as a running
            # total and sends only its change.
            {"type": "wheel", "id": f"wheel-{next(self.turns)}", "actions": [
                {"type": "pause", "duration": 0},
                {"type": "scroll", "x": x, "y": y, "deltaX": dx, "deltaY": dy, "duration": 0, "origin": "viewport"}]}]})

    def focused_text(self, program):
        return program.run("return document.activeElement ? document.activeElement.textContent.trim() : ''")

    def test_every_payer_row_and_its_buttons_can_be_reached_at_1024_by_700(self):
        program = self.start_signed_in()
        program.call("POST", f"/session/{program.session}/window/rect", {"width": 1024, "height": 700})
        wait_until(lambda: program.run("return [innerWidth, innerHeight]") <= [1024, 700], what="the small window")
        self.go(program, PAYERS)
        program.wait_for(cell_text("Agus Salim"))
        wait_until(lambda: program.run("return document.querySelectorAll('tbody tr').length") == 10, what="ten rows")
        table = program.elements("//table/..")[0]
        # Each row's buttons must come into view and be the thing under the pointer there (not cut
        # off, not covered); the wheel over the table is all the user needs to get there.
        under_pointer = """
            const row = document.querySelectorAll('tbody tr')[arguments[0]];
            const buttons = [...row.querySelectorAll('button')];
            // They show while their row is hovered or holds the focus: reached as the keyboard does.
            buttons[0].focus({preventScroll: true});
            const where = buttons.map((b) => b.getBoundingClientRect());
            const hit = buttons.every((b, i) => {
              const r = where[i];
              const found = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
              return found !== null && b.contains(found);
            });
            // The band of the scroll box that shows rows: below the sticky head, and clear of the
            // scroll bar that GTK draws over the content's bottom edge.
            const scroller = row.closest('table').parentElement, box = scroller.getBoundingClientRect();
            const head = row.closest('table').querySelector('thead').getBoundingClientRect();
            const top = head.bottom, bottom = Math.min(box.top + scroller.clientTop + scroller.clientHeight, innerHeight) - 20;
            const right = Math.min(box.left + scroller.clientLeft + scroller.clientWidth, innerWidth);
            const low = Math.max(...where.map((r) => r.bottom)), high = Math.min(...where.map((r) => r.top));
            return {hit, count: buttons.length, across: Math.max(...where.map((r) => r.right)) > right,
                    down: low > bottom ? 1 : high < top ? -1 : 0};"""
        for index in range(10):
            for _ in range(12):
                seen = program.run(under_pointer, index)
                if seen["hit"] or (not seen["across"] and seen["down"] == 0):
                    break
                if seen["across"]:
                    self.wheel(program, table, 120, 0)
                else:
                    self.wheel(program, table, 0, 120 * seen["down"])
                # Give a smooth scroll its frames before looking again.
                program.run_async("requestAnimationFrame(() => setTimeout(done, 100));")
            self.assertEqual(seen["count"], 2, seen)
            self.assertTrue(seen["hit"], f"row {index + 1}: {seen}")
        # It was the wheel that got there: the table's own box scrolled.
        self.assertGreater(program.run("return document.querySelector('table').parentElement.scrollTop"), 0)

        # The last row's edit button, pressed where it stands, opens that payer.
        last = program.run("return document.querySelectorAll('tbody tr')[9].querySelector('td').textContent.trim()")
        edit = "//tbody/tr[10]//button[@aria-label='Edit Data']"
        program.run("arguments[0].focus()", {Program.ELEMENT: program.elements(edit)[0]})
        program.click(edit)
        form = drawer("Edit Muzakki")
        program.wait_for(form)
        self.assertEqual(program.value(field(form, "Nama Lengkap *")), last)

    def test_a_drawer_is_a_modal_dialog_for_the_keyboard(self):
        program = self.start_signed_in()
        self.go(program, PAYERS)
        program.wait_for(cell_text("Agus Salim"))
        opener = program.wait_for(button("Daftarkan Muzakki"))
        program.run("arguments[0].focus()", {Program.ELEMENT: opener})
        self.keys(program, ENTER)
        form = drawer("Daftarkan Muzakki")
        program.wait_for(form)
        inside = "return document.querySelector(arguments[0]).contains(document.activeElement)"
        wait_until(lambda: program.run(inside, "[data-testid='muzakki-form-drawer']"), what="the focus in the drawer")

        # Tab walks the drawer's controls and never leaves it for the page behind.
        for _ in range(15):
            self.keys(program, TAB)
            self.assertTrue(program.run(inside, "[data-testid='muzakki-form-drawer']"), self.focused_text(program))

        # A select box opens with the arrow key, walks with it, chooses with Enter; Escape closes the
        # list and leaves the drawer open.
        gender = program.wait_for(select_button(form, "Jenis Kelamin *"))
        program.run("arguments[0].focus()", {Program.ELEMENT: gender})
        self.keys(program, ARROW_DOWN)
        program.wait_for(option("Perempuan"))
        self.keys(program, ESCAPE)
        program.wait_gone(option("Perempuan"))
        program.wait_for(form)
        self.keys(program, ARROW_DOWN)
        program.wait_for(option("Perempuan"))
        self.keys(program, ARROW_DOWN, ENTER)
        program.wait_for(select_button(form, "Jenis Kelamin *") + "[normalize-space()='Perempuan']")

        # Escape closes the drawer, and the focus goes back to the button that opened it.
        self.keys(program, ESCAPE)
        program.wait_gone(form)
        wait_until(lambda: self.focused_text(program) == "Daftarkan Muzakki", what="the focus back on the opener")

    def test_a_phone_number_typed_into_the_prefilled_field_arrives_as_typed(self):
        program = self.start_signed_in()
        self.go(program, PAYERS)
        program.wait_for(cell_text("Agus Salim"))
        for name, typed in (("Uji Nomor Pertama", "081322114455"), ("Uji Nomor Kedua", "857123456789")):
            program.click(button("Daftarkan Muzakki"))
            form = drawer("Daftarkan Muzakki")
            program.wait_for(form)
            phone = field(form, "Nomor HP (WhatsApp) *")
            self.assertEqual(program.value(phone), "08")
            program.type(field(form, "Nama Lengkap *"), name)
            # Typed key by key after the prefill, as a user does.
            self.append(program, phone, typed)
            expected = typed if typed.startswith("0") else "0" + typed
            self.assertEqual(program.value(phone), expected)
            program.click(f"{form}{button('Simpan Data')}")
            program.wait_for(toast("Muzakki Berhasil Ditambahkan"))
            program.wait_gone(form)
            [saved] = self.server_list(PAYERS, search=name)
            self.assertEqual(saved["phone"], expected)

    def test_a_hovered_button_stays_readable_in_the_dark_theme(self):
        program = self.start_signed_in()
        self.go(program, PAYERS)
        program.wait_for(cell_text("Agus Salim"))
        program.click("//button[@aria-label='Mode Gelap']")
        wait_until(lambda: program.run("return document.documentElement.classList.contains('dark')"), what="the dark theme")
        # The filter bar's toggles and the pager's buttons: light text on a dark ground, hovered too.
        looks = """
            // Through a canvas, which turns any CSS colour (oklch included) into red, green and blue.
            const parse = (c) => {
              const g = document.createElement('canvas').getContext('2d');
              g.fillStyle = c;
              g.fillRect(0, 0, 1, 1);
              return [...g.getImageData(0, 0, 1, 1).data].slice(0, 3);
            };
            const light = (rgb) => (0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2]) / 255;
            const s = getComputedStyle(arguments[0]);
            return [light(parse(s.backgroundColor)), light(parse(s.color))];"""
        for xpath in (button("A-Z"), button("Terbaru"), "//button[@aria-label='Berikutnya']"):
            element = program.wait_for(xpath)
            x, y = program.run("const r = arguments[0].getBoundingClientRect(); return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]",
                               {Program.ELEMENT: element})
            program.call("POST", f"/session/{program.session}/actions", {"actions": [
                {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                 "actions": [{"type": "pointerMove", "x": x, "y": y, "origin": "viewport", "duration": 0}]}]})
            wait_until(lambda: program.run("return arguments[0].matches(':hover')", {Program.ELEMENT: element}), what="the hover")
            # Past the colour transition.
            program.wait_transitions()
            ground, text = program.run(looks, {Program.ELEMENT: element})
            self.assertLess(ground, 0.4, xpath)
            self.assertGreater(text - ground, 0.3, xpath)
