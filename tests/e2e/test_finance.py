"""The report, its export, the mosque settings and the charity boxes in the real window against the
stand-in server: the report's figures for a month, the workbook saved through the scripted save
dialog (and a cancelled dialog that shows nothing), settings edited, saved and read again, a
failed settings load, the charity boxes, and a count that appears in the cash book and the report."""
import datetime
import json
import os
import subprocess
import sys
import unittest

from harness import BUILD_DIR, Program, StandInTestCase, button, field, shown_text, toast, wait_until

REPORT = "/laporan"
SETTINGS = "/settings"
BOXES = "/tromol"

OPENPYXL_CHECK = """
import json, sys
import openpyxl
book = openpyxl.load_workbook(sys.argv[1])
print(json.dumps({"sheets": book.sheetnames,
                  "cells": [[c for c in row] for row in book[book.sheetnames[0]].iter_rows(values_only=True)]},
                 default=str))
"""


def read_workbook(path):
    """The sheet names and the first sheet's cells, read by openpyxl (python3-openpyxl from
    Debian; a Python of its own on the PATH may not see it, so the system's is asked too)."""
    for python in (sys.executable, "/usr/bin/python3"):
        if not os.path.exists(python):
            continue
        done = subprocess.run([python, "-c", OPENPYXL_CHECK, path], capture_output=True, text=True)
        if done.returncode == 0:
            return json.loads(done.stdout)
        if "No module named 'openpyxl'" not in done.stderr:
            raise AssertionError(f"openpyxl could not open {path}: {done.stderr}")
    raise unittest.SkipTest("python3-openpyxl is not installed (scripts/setup installs it)")


def scripted_dialogs():
    with open(os.path.join(BUILD_DIR, "CMakeCache.txt"), encoding="utf-8") as f:
        return any(line.strip() in ("SORVEK_TEST_DIALOGS:BOOL=ON", "SORVEK_TEST_DIALOGS:BOOL=1") for line in f)


def rupiah(amount):
    """The page's money text, with plain spaces."""
    return "Rp " + f"{round(amount):,}".replace(",", ".")


class FinanceTestCase(StandInTestCase):
    def start_signed_in(self, email, extra_env=None):
        program = Program(self.xvfb.display, self.home(), extra_env)
        self.addCleanup(program.stop)
        wait_until(lambda: program.run("return document.readyState") == "complete", what="the page")
        self.token_value = self.sign_in(program, email)
        return program

    def go(self, program, route):
        program.run("history.pushState(null, '', arguments[0]); dispatchEvent(new PopStateEvent('popstate'))", route)
        program.wait_path(route.split("?")[0])

    def text(self, program, xpath):
        """An element's text with every run of spaces (no-break ones too) as one plain space."""
        return program.run("return arguments[0].textContent.replace(/\\s+/g, ' ').trim()",
                           {Program.ELEMENT: program.wait_for(xpath)})

    def wait_text(self, program, xpath, part):
        wait_until(lambda: part in self.text(program, xpath), what=f"{part!r} in {xpath}")


class ReportTest(FinanceTestCase):
    def test_the_report_shows_the_figures_of_the_month_in_the_address(self):
        program = self.start_signed_in("bendahara@sorvek.test")
        last = (datetime.date.today().replace(day=1) - datetime.timedelta(days=1))
        month, year = f"{last.month:02d}", str(last.year)
        status, body = self.server.request("GET", f"/laporan?month={month}&year={year}", self.token_value)
        self.assertEqual(status, 200, body)
        report = body["data"]
        self.assertTrue(report["breakdown"]["pemasukan"], "the seed has income every month")

        self.go(program, f"{REPORT}?month={month}&year={year}")
        income = "//section[@aria-label='Rincian Pemasukan']"
        expense = "//section[@aria-label='Rincian Pengeluaran']"
        for line in report["breakdown"]["pemasukan"]:
            self.wait_text(program, income, rupiah(line["total"]))
        for line in report["breakdown"]["pengeluaran"]:
            self.wait_text(program, expense, rupiah(line["total"]))
        self.wait_text(program, income, f"{len(report['breakdown']['pemasukan'])} Kategori")
        page = self.text(program, "//main")
        for key in ("pemasukan_bulan_ini", "pengeluaran_bulan_ini", "saldo_total_kas"):
            self.assertIn(rupiah(report["summary"][key])[3:], page, key)
        month_name = ["Januari", "Februari", "Maret", "April", "Mei", "Juni", "Juli", "Agustus", "September",
                      "Oktober", "November", "Desember"][last.month - 1]
        self.assertIn(f"Perbandingan Pemasukan & Pengeluaran {month_name}.", page)
        program.wait_for("//*[@data-testid='report-pie']//*[name()='svg']")

        # An address month that is no month is ignored: the page opens on the current month.
        self.go(program, "/dashboard")
        self.go(program, f"{REPORT}?month=13&year={year}")
        today = datetime.date.today()
        current = ["Januari", "Februari", "Maret", "April", "Mei", "Juni", "Juli", "Agustus", "September",
                   "Oktober", "November", "Desember"][today.month - 1]
        self.wait_text(program, "//*[@data-testid='report-month']", current)

    @unittest.skipUnless(scripted_dialogs(), "needs a build configured with -DSORVEK_TEST_DIALOGS=ON")
    def test_the_export_saves_a_workbook_and_a_closed_dialog_shows_nothing(self):
        target = os.path.join(self.folder, "Laporan.xlsx")
        with open(target, "wb") as f:
            f.write(b"an older file the export replaces")
        answers = os.path.join(self.folder, "dialogs.json")
        with open(answers, "w", encoding="utf-8") as f:
            json.dump({"save": [None, target]}, f)
        program = self.start_signed_in("bendahara@sorvek.test", {"SORVEK_TEST_DIALOG_ANSWERS": answers})
        self.go(program, REPORT)
        export = button("Unduh Laporan Excel")

        program.click(export)
        program.wait_for(export)
        self.assertIsNone(program.displayed("//*[@role='status']"), "a closed dialog is no failure")
        with open(target, "rb") as f:
            self.assertEqual(f.read(), b"an older file the export replaces")

        program.click(export)
        program.wait_for(toast(f"Laporan berhasil disimpan di: {target}"))
        with open(target, "rb") as f:
            self.assertEqual(f.read(4), b"PK\x03\x04")
        book = read_workbook(target)
        self.assertEqual(book["sheets"], ["Ringkasan", "Transaksi"])
        self.assertTrue(str(book["cells"][0][0]).startswith("Laporan Keuangan "), book["cells"][0])
        self.assertEqual([n for n in os.listdir(self.folder) if n.startswith(".Laporan")], [],
                         "no temporary file stays behind")


class SettingsTest(FinanceTestCase):
    def test_settings_are_edited_saved_and_read_again(self):
        program = self.start_signed_in("admin@sorvek.test")
        self.go(program, SETTINGS)
        name = field("//main", "Nama Masjid")
        amount = field("//main", "Ketetapan Zakat Fitrah (Rp/Jiwa)")
        wait_until(lambda: program.value(name) == "Masjid Al-Ikhlas", what="the seeded name")
        self.assertEqual(program.value(amount), "45000")

        program.type(name, "Masjid Baiturrahman")
        program.type(amount, "47500")
        program.click(button("Simpan Perubahan"))
        program.wait_for(toast("Pengaturan Disimpan"))
        status, body = self.server.request("GET", "/settings", self.token_value)
        self.assertEqual(body["data"]["settings"]["masjid_name"], "Masjid Baiturrahman")
        self.assertEqual(body["data"]["settings"]["zakat_fitrah_amount"], "47500")

        # Read again from the server in a fresh page, not from the form's memory.
        program.run("location.reload()")
        wait_until(lambda: program.run("return document.readyState") == "complete", what="the reload")
        wait_until(lambda: program.displayed(name) and program.value(name) == "Masjid Baiturrahman",
                   what="the saved name after a reload")
        self.assertEqual(program.value(amount), "47500")

    def test_a_refused_save_says_the_true_reason_at_its_field_with_no_notice(self):
        program = self.start_signed_in("admin@sorvek.test")
        self.go(program, SETTINGS)
        name, phone, amount = (field("//main", label) for label in ("Nama Masjid", "Kontak DKM", "Ketetapan Zakat Fitrah (Rp/Jiwa)"))
        wait_until(lambda: program.value(name) == "Masjid Al-Ikhlas", what="the seeded name")

        def refused(xpath, typed, said, after):
            """Types into the field and saves: the reason shows under that field until `after` is typed."""
            program.type(xpath, typed)
            program.click(button("Simpan Perubahan"))
            below = f"{xpath}/ancestor::div[.//label][1]//*[normalize-space()='{said}']"
            program.wait_for(below)
            wait_until(lambda: program.run("return arguments[0].getAttribute('aria-invalid')",
                                           {Program.ELEMENT: program.wait_for(xpath)}) == "true",
                       what=f"{xpath} marked")
            program.type(xpath, after)
            program.wait_gone(below, timeout=5)

        # A number field's own text as typed: "-5000" is a number, refused as negative; "12.500"
        # (twelve thousand five hundred as it is written here) is refused for its dot.
        refused(amount, "-5000", "Ketetapan zakat fitrah tidak boleh negatif.", "1")
        refused(amount, "12.500", "Ketetapan zakat fitrah harus bilangan bulat, tanpa titik atau koma.", "45000")
        refused(name, " ", "Nama masjid wajib diisi.", "Masjid Al-Ikhlas")
        # None of these raised a notice over the page.
        self.assertIsNone(program.displayed(toast("Gagal Simpan")))

        # A phone with the dashes and spaces people write is saved, as its digits.
        program.type(phone, "+62 812-3456-7890")
        program.click(button("Simpan Perubahan"))
        program.wait_for(toast("Pengaturan Disimpan"))
        wait_until(lambda: program.value(phone) == "081234567890", what="the phone as saved")
        status, body = self.server.request("GET", "/settings", self.token_value)
        self.assertEqual(body["data"]["settings"]["contact_phone"], "081234567890")
        self.assertEqual(body["data"]["settings"]["zakat_fitrah_amount"], "45000")

    def test_a_failed_load_shows_the_error_and_offers_no_form(self):
        program = self.start_signed_in("admin@sorvek.test")
        # Nothing cached yet and the server gone: the record cannot be had.
        self.server.stop()
        self.go(program, SETTINGS)
        program.wait_for(shown_text("Gagal memuat pengaturan (Offline & No Cache)"), timeout=40)
        self.assertIsNone(program.displayed(button("Simpan Perubahan")))
        self.assertIsNone(program.displayed(field("//main", "Nama Masjid")))

        self.server.start()
        program.click(button("Coba Lagi"))
        wait_until(lambda: program.displayed(field("//main", "Nama Masjid")) and program.value(field("//main", "Nama Masjid")) == "Masjid Al-Ikhlas",
                   timeout=40, what="the form after the retry")


class TromolTest(FinanceTestCase):
    def test_boxes_are_listed_searched_and_an_inactive_box_takes_no_count(self):
        program = self.start_signed_in("zakat@sorvek.test")
        self.go(program, BOXES)
        cards = "//*[@data-testid='tromol-card']"
        wait_until(lambda: len(program.elements(cards)) == 5, what="five boxes")
        inactive = f"{cards}[.//*[normalize-space()='Nonaktif']]"
        self.assertEqual(len(program.elements(inactive)), 1)
        self.assertEqual(program.elements(f"{inactive}//a[normalize-space()='Input Uang']"), [])
        program.wait_for(f"{cards}//*[normalize-space()='Lokasi belum ditentukan']")

        # Two boxes share a name: the present main box and the one it replaced, newest first.
        main_boxes = lambda: program.run(
            "return [...document.querySelectorAll('[data-testid=tromol-card]')]"
            ".filter((c) => c.querySelector('h3').textContent.trim() === 'Kotak Amal Utama')"
            ".map((c) => c.textContent.includes('Nonaktif') ? 'old' : 'present')")
        self.assertEqual(main_boxes(), ["present", "old"])
        program.click(button("Terbaru"))
        program.wait_for(button("Terlama"))
        wait_until(lambda: main_boxes() == ["old", "present"], what="the older main box first")

        program.type("//input[@placeholder='Cari kotak tromol...']", "qris")
        wait_until(lambda: len(program.elements(cards)) == 1, what="the QRIS box alone")
        program.type("//input[@placeholder='Cari kotak tromol...']", "tidak ada")
        program.wait_for(shown_text("Tidak ada kotak tromol yang sesuai dengan kriteria pencarian."))

    def test_a_counted_amount_is_recorded_once_and_shows_up_in_the_cash_book_and_the_report(self):
        program = self.start_signed_in("bendahara@sorvek.test")
        # Both pages are seen first, so the count must refresh what they hold.
        self.go(program, "/kas")
        program.wait_for(shown_text("Setoran kotak tromol teras"))
        today = datetime.date.today()
        query = f"?month={today.month:02d}&year={today.year}"
        self.go(program, REPORT + query)
        income = "//section[@aria-label='Rincian Pemasukan']"
        program.wait_for(income)
        before = self.server.request("GET", "/laporan" + query, self.token_value)[1]["data"]["summary"]

        self.go(program, BOXES)
        card = "//*[@data-testid='tromol-card'][.//h3[normalize-space()='Kotak Jumat']]"
        program.click(f"{card}//a[normalize-space()='Input Uang']")
        program.wait_path("/tromol/input")
        program.wait_for(shown_text("Kotak Jumat"))
        program.type("//input[@id='amount']", "15a000")
        self.assertEqual(program.value("//input[@id='amount']").replace("\xa0", " "), "Rp 15.000")
        program.click(button("Simpan Data"))
        program.wait_for(shown_text("Alhamdulillah!"))

        program.click(button("Input Lagi"))
        program.wait_for("//input[@id='amount']")
        self.assertEqual(program.value("//input[@id='amount']"), "", "one count gives one record")
        self.assertTrue(program.run("return arguments[0].disabled",
                                    {Program.ELEMENT: program.wait_for(button("Simpan Data"))}))

        status, body = self.server.request("GET", "/kas?category=infaq_tromol", self.token_value)
        items = body["data"]["transactions"]["items"]
        recorded = [e for e in items if e["tromol_box"] and e["tromol_box"]["name"] == "Kotak Jumat"
                    and e["amount"] == 15000]
        self.assertEqual(len(recorded), 1, items[:3])

        kas_row = "//tr[td//*[normalize-space()='Setoran Kotak Jumat'] or td[normalize-space()='Setoran Kotak Jumat']]"
        self.go(program, "/kas")
        program.wait_for(f"{kas_row}//*[normalize-space()='+ Rp 15.000']")
        program.wait_for(f"{kas_row}//*[normalize-space()='Infaq Tromol']")
        program.wait_for(f"{kas_row}//*[normalize-space()='Pending']")

        after = self.server.request("GET", "/laporan" + query, self.token_value)[1]["data"]["summary"]
        self.assertEqual(after["pemasukan_bulan_ini"], before["pemasukan_bulan_ini"] + 15000)
        # The report held in the page's memory was refreshed by the count.
        self.go(program, REPORT + query)
        self.wait_text(program, "//main", rupiah(after["pemasukan_bulan_ini"])[3:])


if __name__ == "__main__":
    unittest.main()
