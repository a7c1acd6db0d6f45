"""The inventory page in the real window against the stand-in server: the condition filter, the
search, an item recorded, edited and deleted, and the list answered from the cache while the server
is away."""
from harness import button, cell_text, drawer, field, row, shown_text, toast
from records_pages import RecordsTestCase
from test_zakat import CONFIRM

PAGE = "/inventaris"
SEARCH = "//input[@placeholder='Cari nama barang...']"


def condition_menu(label):
    return f"//button[@aria-haspopup='menu'][normalize-space()='{label}']"


def menu_item(label):
    return f"//*[@role='menuitem'][normalize-space()='{label}']"


class InventoryTest(RecordsTestCase):
    def open_inventory(self):
        program = self.start_signed_in(email="sekretaris@sorvek.test")
        self.go(program, PAGE)
        program.wait_for(shown_text("Daftar barang, fasilitas, dan aset yang dimiliki oleh masjid."))
        # Newest first, ten to a page: the last item recorded, and not the first.
        program.wait_for(cell_text("Keranda Jenazah"))
        return program

    def choose_condition(self, program, shown, label):
        program.click(condition_menu(shown))
        program.click(menu_item(label))
        program.wait_for(condition_menu(label))

    def test_filter_search_record_edit_and_delete_an_item(self):
        program = self.open_inventory()
        program.wait_for("//p[b[normalize-space()='15'] and contains(normalize-space(), 'Halaman 1 dari 2')]")
        self.assertIsNone(program.displayed(cell_text("Karpet Sajadah Gulung")))
        # The one item without a code shows "-" in its code cell.
        program.wait_for(f"{row('Kain Kafan')}/td[1][normalize-space()='-']")

        self.choose_condition(program, "Semua Kondisi", "Rusak Berat")
        program.wait_for(cell_text("Proyektor"))
        program.wait_for(cell_text("Lemari Arsip Besi"))
        program.wait_gone(cell_text("Keranda Jenazah"))
        self.assertEqual(self.search_address(program).get("condition"), ["rusak_berat"])
        self.choose_condition(program, "Rusak Berat", "Semua Kondisi")
        program.wait_for(cell_text("Keranda Jenazah"))
        self.assertNotIn("condition", self.search_address(program))

        program.type(SEARCH, "kipas angin")
        program.wait_for(cell_text("Kipas Angin Dinding"))
        program.wait_gone(cell_text("Keranda Jenazah"))
        self.assertEqual(self.search_address(program).get("search"), ["kipas angin"])

        # Record an item: the server gives it the next code.
        program.click(button("Catat Inventaris"))
        form = drawer("Catat Inventaris")
        program.wait_for(form)
        program.type(field(form, "Nama Barang *"), "Rak Sepatu (Kayu)")
        program.type(field(form, "Jumlah *"), "12")
        self.choose(program, form, "Kondisi *", "Rusak Ringan")
        self.choose(program, form, "Sumber *", "Wakaf")
        program.type(field(form, "Lokasi Penyimpanan"), "Serambi")
        program.click(f"{form}{button('Simpan Data')}")
        program.wait_for(toast("Barang Inventaris Disimpan"))
        program.wait_gone(form)
        [saved] = self.server_items(PAGE, search="rak sepatu")
        self.assertEqual((saved["item_name"], saved["quantity"], saved["condition"], saved["source"], saved["location"],
                          saved["item_code"]),
                         ("Rak Sepatu Kayu", 12, "rusak_ringan", "wakaf", "Serambi", "INV-0015"))
        program.type(SEARCH, "rak sepatu")
        program.wait_for(f"{row('Rak Sepatu Kayu')}//*[normalize-space()='INV-0015']")

        # Edit: the drawer starts from the item; the change reaches the table and the server.
        self.row_action(program, "Rak Sepatu Kayu", "Edit")
        form = drawer("Edit Data Barang")
        program.wait_for(form)
        self.assertEqual(program.value(field(form, "Lokasi Penyimpanan")), "Serambi")
        program.type(field(form, "Jumlah *"), "15")
        program.click(f"{form}{button('Simpan Data')}")
        program.wait_for(toast("Data Inventaris Diperbarui"))
        program.wait_gone(form)
        program.wait_for(f"{row('Rak Sepatu Kayu')}//*[normalize-space()='15']")
        [saved] = self.server_items(PAGE, search="rak sepatu")
        self.assertEqual((saved["quantity"], saved["item_code"]), (15, "INV-0015"))

        # Delete after the confirmation.
        self.row_action(program, "Rak Sepatu Kayu", "Hapus")
        program.wait_for(shown_text("Hapus Barang Inventaris?"))
        program.click(CONFIRM)
        program.wait_for(toast("Barang Inventaris Dihapus"))
        program.wait_gone(shown_text("Hapus Barang Inventaris?"))
        program.wait_for(shown_text("Barang tidak ditemukan."))
        self.assertEqual(self.server_items(PAGE, search="rak sepatu"), [])

    def test_the_list_is_answered_from_the_cache_without_the_server(self):
        program = self.open_inventory()
        program.wait_for(cell_text("Lemari Arsip Besi"))
        self.server.stop()
        # A filter the window has not asked before: only the cache answers, with every cached item.
        self.choose_condition(program, "Semua Kondisi", "Baik")
        self.assertEqual(self.search_address(program).get("condition"), ["baik"])
        program.wait_for("//p[b[normalize-space()='10'] and contains(normalize-space(), 'Halaman 1 dari 1')]")
        program.wait_for(cell_text("Keranda Jenazah"))
        program.wait_for(cell_text("Lemari Arsip Besi"))
        self.assertIsNone(program.displayed(shown_text("Belum ada data barang inventaris.")))


    def test_an_item_deleted_elsewhere_is_told_as_gone_and_leaves_the_list(self):
        program = self.open_inventory()
        [item] = self.server_items(PAGE, search="Keranda Jenazah")
        self.row_action(program, "Keranda Jenazah", "Hapus")
        program.wait_for(shown_text("Hapus Barang Inventaris?"))
        # Another window deletes it while this one asks.
        status, body = self.server.request("DELETE", f"{PAGE}/{item['id']}", self.token_value)
        self.assertEqual(status, 200, body)
        program.click(CONFIRM)
        program.wait_for(toast("Data Sudah Terhapus"))
        program.wait_gone(shown_text("Hapus Barang Inventaris?"))
        program.wait_gone(cell_text("Keranda Jenazah"))
        self.assertIsNone(program.displayed(toast("Gagal Hapus Data")))
