"""The agenda page in the real window against the stand-in server, in a window at UTC+7: search and
the two toggles, an entry created, edited (keeping its hour) and deleted, the zakat officer reading
without write buttons, and the list answered from the cache while the server is away."""
from harness import button, cell_text, drawer, field, row, shown_text, toast, wait_until
from records_pages import RecordsTestCase
from test_zakat import CONFIRM

PAGE = "/agenda"
SEARCH = "//input[@placeholder='Cari agenda kegiatan...']"
JAKARTA = {"TZ": "Asia/Jakarta"}


class AgendaTest(RecordsTestCase):
    def open_agenda(self, email):
        program = self.start_signed_in(JAKARTA, email=email)
        self.go(program, PAGE)
        program.wait_for(shown_text("Kelola jadwal kajian, rapat, dan kegiatan komunitas di masjid."))
        program.wait_for(cell_text("Pengajian Ibu-Ibu"))
        return program

    def entries(self, **query):
        return self.server_items(PAGE, "agendas", **query)

    def test_search_create_edit_keeping_the_hour_and_delete_an_entry(self):
        program = self.open_agenda("admin@sorvek.test")

        # The monthly meeting twice: the coming one and last month's, newest first.
        program.type(SEARCH, "rapat")
        program.wait_gone(cell_text("Pengajian Ibu-Ibu"))
        meetings = lambda: program.run("return [...document.querySelectorAll('main tbody tr')]"
                                       ".map((r) => r.textContent.includes('bulan lalu') ? 'last' : 'next')")
        wait_until(lambda: meetings() == ["next", "last"], what="the coming meeting first")
        program.click(button("A-Z"))
        program.wait_for(button("Z-A"))
        program.click(button("Terbaru"))
        program.wait_for(button("Terlama"))
        wait_until(lambda: meetings() == ["last", "next"], what="last month's meeting first")
        address = self.search_address(program)
        self.assertEqual((address.get("search"), address.get("sort"), address.get("order")),
                         (["rapat"], ["z-a"], ["terlama"]))
        self.go(program, PAGE)
        program.wait_for(cell_text("Pengajian Ibu-Ibu"))

        # Create an entry at 10:00 local time: the server keeps 03:00 UTC, the table shows 10.00.
        program.click(button("Buat Agenda"))
        form = drawer("Tambah Agenda Baru")
        program.wait_for(form)
        program.type(field(form, "Judul Agenda *"), "Kajian Tafsir Jalalain")
        program.type(field(form, "Nama Pemateri / Pengisi"), "Ustadz Rahmat")
        self.set_value(program, field(form, "Waktu Mulai *"), "2027-01-15T10:00")
        self.set_value(program, field(form, "Waktu Selesai"), "2027-01-15T11:30")
        self.choose(program, form, "Tipe Kegiatan *", "Rapat")
        program.type(field(form, "Lokasi"), "Aula")
        program.click(f"{form}{button('Simpan Agenda')}")
        program.wait_for(toast("Agenda Berhasil Dibuat"))
        program.wait_gone(form)
        [saved] = self.entries(search="Jalalain")
        self.assertEqual((saved["start_time"], saved["end_time"], saved["type"], saved["status"], saved["description"]),
                         ("2027-01-15 03:00:00", "2027-01-15 04:30:00", "rapat", "terjadwal", None))
        title = "Kajian Tafsir Jalalain"
        program.wait_for(f"{row(title)}//*[normalize-space()='10.00 - 11.30']")

        # Edit it: the form shows the hour entered, and saving again keeps it.
        self.row_action(program, title, "Edit Agenda")
        form = drawer("Edit Agenda Kegiatan")
        program.wait_for(form)
        self.assertEqual(program.value(field(form, "Waktu Mulai *")), "2027-01-15T10:00")
        self.assertEqual(program.value(field(form, "Waktu Selesai")), "2027-01-15T11:30")
        program.type(field(form, "Judul Agenda *"), "Kajian Tafsir Jalalain Pekanan")
        program.click(f"{form}{button('Simpan Agenda')}")
        program.wait_for(toast("Agenda Berhasil Diperbarui"))
        program.wait_gone(form)
        title = "Kajian Tafsir Jalalain Pekanan"
        program.wait_for(f"{row(title)}//*[normalize-space()='10.00 - 11.30']")
        [saved] = self.entries(search="Jalalain")
        self.assertEqual((saved["title"], saved["start_time"], saved["end_time"]),
                         (title, "2027-01-15 03:00:00", "2027-01-15 04:30:00"))

        self.row_action(program, title, "Hapus Agenda")
        program.wait_for(shown_text("Hapus Agenda?"))
        program.click(CONFIRM)
        program.wait_for(toast("Agenda Berhasil Dihapus"))
        program.wait_gone(row(title))
        self.assertEqual(self.entries(search="Jalalain"), [])

    def test_the_zakat_officer_reads_the_agenda_without_write_buttons(self):
        program = self.open_agenda("zakat@sorvek.test")
        program.wait_for(cell_text("Rapat Pengurus Bulanan"))
        self.assertIsNone(program.displayed(button("Buat Agenda")))
        self.assertEqual(program.elements("//button[@aria-label='Edit Agenda' or @aria-label='Hapus Agenda']"), [])
        self.assertEqual(program.elements("//th[normalize-space()='Aksi']"), [])

    def test_the_list_is_answered_from_the_cache_without_the_server(self):
        program = self.open_agenda("bendahara@sorvek.test")
        program.wait_for(cell_text("Kerja Bakti Membersihkan Masjid"))
        self.server.stop()
        program.click(button("Terbaru"))
        program.wait_for(button("Terlama"))
        program.wait_for(cell_text("Pengajian Ibu-Ibu"))
        program.wait_for(cell_text("Kerja Bakti Membersihkan Masjid"))
        self.assertIsNone(program.displayed(shown_text("Belum ada agenda")))
