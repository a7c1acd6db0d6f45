"""The cash book (/kas) in the real window against the stand-in server: the list with its kind tabs,
category menu and search, a new entry recorded and verified by the treasurer, an entry deleted by
the administrator, and the list answered from the cache while the server is away."""
import urllib.parse

from harness import (Program, StandInTestCase, button, cell_text, field, option, row, select_button, shown_text, toast,
                     wait_until)

KAS = "/kas"
SEARCH = "//input[@placeholder='Cari keterangan transaksi...']"
DRAWER = "//*[@role='dialog'][@aria-label='Catat Transaksi']"
# The newest and an older entry of the seed (the seed runs from six months ago to yesterday).
NEWEST = "Setoran kotak tromol teras"
EXPENSE = "Beli galon air minum"


def row_button(row_text, label):
    return f"{row(row_text)}//button[@aria-label='{label}' or @title='{label}']"


class KasTestCase(StandInTestCase):
    def start_signed_in(self, email):
        program = Program(self.xvfb.display, self.home())
        self.addCleanup(program.stop)
        wait_until(lambda: program.run("return document.readyState") == "complete", what="the page")
        self.token_value = self.sign_in(program, email)
        return program

    def go(self, program, route):
        program.run("history.pushState(null, '', arguments[0]); dispatchEvent(new PopStateEvent('popstate'))", route)
        program.wait_path(route)

    def query(self, program):
        return urllib.parse.parse_qs(urllib.parse.urlparse(program.run("return location.href")).query)

    def wait_query(self, program, key, value):
        wait_until(lambda: self.query(program).get(key) == ([value] if value is not None else None),
                   what=f"{key}={value} in the address")

    def row_action(self, program, row_text, label):
        """Presses a row's button, which shows only while the row is hovered or the button focused."""
        xpath = row_button(row_text, label)
        found = wait_until(lambda: program.elements(xpath), what=f"{label} of {row_text}")
        program.run("arguments[0].focus()", {Program.ELEMENT: found[0]})
        program.click(xpath)

    def choose(self, program, scope, label, text):
        program.click(select_button(scope, label))
        program.click(option(text))
        wait_until(lambda: program.run("return arguments[0].textContent.trim()",
                                       {Program.ELEMENT: program.wait_for(select_button(scope, label))}) == text,
                   what=f"{label} to show {text}")

    def entries(self, **query):
        status, body = self.server.request("GET", f"/kas?{urllib.parse.urlencode({'per_page': 100, **query})}",
                                           self.token_value)
        self.assertEqual(status, 200, body)
        return body["data"]["transactions"]["items"]

    def entry_with_notes(self, notes):
        found = [e for e in self.entries() if e["notes"] == notes]
        self.assertEqual(len(found), 1, found)
        return found[0]


class KasPageTest(KasTestCase):
    def test_the_treasurer_filters_records_and_verifies_without_a_delete_button(self):
        program = self.start_signed_in("bendahara@sorvek.test")
        self.go(program, KAS)
        program.wait_for(shown_text("Kas Masjid"))
        program.wait_for(shown_text("Total Saldo Kas"))
        program.wait_for(cell_text(NEWEST))
        program.wait_for("//p[b[normalize-space()='30'] and contains(normalize-space(), 'Halaman 1 dari 3')]")
        program.wait_for(f"{row(NEWEST)}//*[normalize-space()='+ Rp 430.000']")
        self.assertEqual(program.elements(f"//tr//button[@aria-label='Hapus' or @title='Hapus']"), [])

        # The "Keluar" tab lists expenses only; its category menu offers only expense categories.
        program.click(button("Keluar"))
        self.wait_query(program, "type", "out")
        program.wait_for(cell_text(EXPENSE))
        program.wait_gone(cell_text(NEWEST))
        program.click(button("Semua Kategori"))
        program.wait_for(button("Operasional"))
        self.assertIsNone(program.displayed(button("Zakat Fitrah")))
        program.click(button("Gaji"))
        self.wait_query(program, "category", "gaji")
        program.wait_for(cell_text("Honor marbot bulan ini"))
        program.wait_gone(cell_text(EXPENSE))

        # Another tab drops the category; a search is committed to the address.
        program.click(button("Semua"))
        self.wait_query(program, "category", None)
        self.wait_query(program, "type", None)
        program.wait_for(cell_text(NEWEST))
        program.type(SEARCH, "listrik")
        self.wait_query(program, "search", "listrik")
        program.wait_for(cell_text("Bayar listrik dan air"))
        program.wait_gone(cell_text(NEWEST))
        program.type(SEARCH, "tromol teras")
        program.wait_for(cell_text(NEWEST))
        program.wait_gone(cell_text("Bayar listrik dan air"))

        # Record an income entry.
        program.click(button("Catat Transaksi"))
        program.wait_still(f"{DRAWER}{button('Pemasukan')}")
        program.click(f"{DRAWER}{button('Pemasukan')}")
        self.choose(program, DRAWER, "Kategori *", "Infaq / Sedekah")
        program.type(field(DRAWER, "Nominal (Rp) *"), "125000")
        self.choose(program, DRAWER, "Metode Pembayaran", "QRIS")
        program.type(field(DRAWER, "Keterangan *"), "Infaq (Jumat) ujung")
        self.assertEqual(program.value(field(DRAWER, "Keterangan *")), "Infaq Jumat ujung")
        program.click(f"{DRAWER}{button('Simpan Transaksi')}")
        program.wait_for(toast("Transaksi Berhasil Dicatat"))
        program.wait_gone(DRAWER)
        saved = self.entry_with_notes("Infaq Jumat ujung")
        self.assertEqual((saved["type"], saved["category"], float(saved["amount"]), saved["payment_method"]),
                         ("in", "infaq", 125000.0, "qris"))
        program.type(SEARCH, "Jumat ujung")
        program.wait_for(f"{row('Infaq Jumat ujung')}//*[normalize-space()='+ Rp 125.000']")
        program.wait_for(f"{row('Infaq Jumat ujung')}//*[normalize-space()='Pending']")

        # Verify it: the dialog asks first, then the row turns "OK" and loses its button.
        self.row_action(program, "Infaq Jumat ujung", "Verifikasi")
        program.wait_for(shown_text("Verifikasi Transaksi?"))
        program.click(button("Konfirmasi"))
        program.wait_for(toast("Transaksi Terverifikasi"))
        program.wait_gone(shown_text("Verifikasi Transaksi?"))
        program.wait_for(f"{row('Infaq Jumat ujung')}//*[normalize-space()='OK']")
        self.assertEqual(program.elements(row_button("Infaq Jumat ujung", "Verifikasi")), [])
        self.assertIsNotNone(self.entry_with_notes("Infaq Jumat ujung")["verified_at"])

    def test_the_administrator_deletes_an_entry_after_confirming(self):
        program = self.start_signed_in("admin@sorvek.test")
        status, body = self.server.request("POST", "/kas", self.token_value, {
            "type": "out", "category": "lainnya", "amount": 80000, "payment_method": "tunai",
            "notes": "Entri yang salah ketik"})
        self.assertEqual(status, 201, body)
        self.go(program, KAS)
        program.wait_for(cell_text("Entri yang salah ketik"))
        program.wait_for(f"{row('Entri yang salah ketik')}//*[normalize-space()='- Rp 80.000']")

        self.row_action(program, "Entri yang salah ketik", "Hapus")
        program.wait_for(shown_text("Hapus Transaksi Kas?"))
        program.click(button("Batal"))
        program.wait_gone(shown_text("Hapus Transaksi Kas?"))
        self.entry_with_notes("Entri yang salah ketik")

        self.row_action(program, "Entri yang salah ketik", "Hapus")
        program.click(button("Konfirmasi"))
        program.wait_for(toast("Transaksi Berhasil Dihapus"))
        program.wait_gone(cell_text("Entri yang salah ketik"))
        self.assertEqual([e for e in self.entries() if e["notes"] == "Entri yang salah ketik"], [])

    def test_the_list_is_answered_from_the_cache_without_the_server(self):
        program = self.start_signed_in("bendahara@sorvek.test")
        self.go(program, KAS)
        program.wait_for(cell_text(NEWEST))
        self.server.stop()
        # A query the window has not asked before: only the local cache can answer it.
        program.click(button("Terbaru"))
        program.wait_for(button("Terlama"))
        self.wait_query(program, "sort", "terlama")
        program.wait_for(cell_text(NEWEST))
        self.assertIsNone(program.displayed(shown_text("Belum ada data transaksi")))
