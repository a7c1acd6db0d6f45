"""The dashboard, the staff management page and the own profile in the real window against the
stand-in server: each role's dashboard blocks and a period switch with the seeded figures, the chart
module out of the index page and in where the chart is drawn, a staff account added with the stand-in's admin key and
removed again (its open window returns to sign-in), the profile's name, password and deletion, and
the staff list answered from the cache without the server."""
import datetime
import zoneinfo

from harness import (EMAIL_FIELD, PULSE_WAIT, Program, StandInTestCase, button, by_id, cell_text, row, shown_text, toast,
                     wait_until)

# The stand-in's demo key (README.md), which the test types as a user would.
ADMIN_KEY = "kunci-admin-demo"
JAKARTA = "Asia/Jakarta"
# A chunk loaded through import() is fetched through a module preload link in the document's head.
CHART_CHUNK = "return [...document.querySelectorAll('link, script')].some(e => /\\/assets\\/FinancialChart-/.test(e.href || e.src))"


def rupiah_digits(value):
    """The grouped digits of a whole rupiah amount as the id-ID format writes them: 1.200.000."""
    return f"{int(round(value)):,}".replace(",", ".")


class RecordsTestCase(StandInTestCase):
    def signed_in(self, email, home="a", password=None, env=None):
        program = Program(self.xvfb.display, self.home(home), env)
        self.addCleanup(program.stop)
        wait_until(lambda: program.run("return document.readyState") == "complete", what="the page")
        if password is None:
            return program, self.sign_in(program, email)
        self.submit_sign_in(program, email, password)
        self.wait_signed_in_frame(program)
        token = wait_until(lambda: self.token(program), what="the session token")
        return program, token

    def go(self, program, route):
        program.run("history.pushState(null, '', arguments[0]); dispatchEvent(new PopStateEvent('popstate'))", route)
        program.wait_path(route)

    def figures(self, token, period):
        status, body = self.server.request("GET", f"/dashboard?range={period}", token)
        self.assertEqual(status, 200, body)
        return body["data"]


class DashboardTest(RecordsTestCase):
    def test_each_role_sees_its_own_blocks_and_the_chart_module_is_in_where_it_is_drawn(self):
        cases = [
            ("bendahara@sorvek.test", "Bendahara", True, None),
            ("zakat@sorvek.test", "Petugas Zakat", False, "Total Muzakki"),
            ("sekretaris@sorvek.test", "Sekretaris", False, "Total Item Inventaris"),
        ]
        for email, role, treasury, block in cases:
            with self.subTest(role=role):
                program, token = self.signed_in(email, home=role)
                # The chart's module is no part of what the index page loads: the sign-in screen
                # fetches it when idle, or the dashboard when it first draws the chart.
                index = program.run_async("fetch('/').then((r) => r.text()).then(done, (e) => done(String(e)));")
                self.assertIn('id="root"', index)
                self.assertNotRegex(index, r"FinancialChart|CategoricalChart")
                program.wait_for(shown_text(role))
                program.wait_for(shown_text("Agenda Mendatang"))
                if treasury:
                    program.wait_for(shown_text("Arus Kas Terkini"))
                    program.wait_for(shown_text("Transaksi Terbaru"))
                    program.wait_for(button("Lihat Disini") + " | //a[normalize-space()='Lihat Disini']")
                    self.assertTrue(program.run(CHART_CHUNK), "the chart module is loaded on a treasury dashboard")
                else:
                    program.wait_for(shown_text(block))
                    data = self.figures(token, "this_month")
                    if block == "Total Muzakki":
                        program.wait_for(shown_text(f"{data['stats']['zakat']['total_muzakki']} Orang"))
                    else:
                        program.wait_for(shown_text(f"{data['stats']['inventaris']['total_items']} Unit"))
                    self.assertIsNone(program.displayed(shown_text("Transaksi Terbaru")))
                    self.assertIsNone(program.displayed(shown_text("Arus Kas Terkini")))
                program.stop()

    def test_a_period_switch_shows_the_seeded_figures_of_that_period(self):
        # The window runs at UTC+7, where a zone-less server time of 13:00 is 20:00.
        program, token = self.signed_in("admin@sorvek.test", env={"TZ": JAKARTA})
        cards = "//*[@data-testid='kas-stat-cards']"
        for tab, period, banner in [("Bulan Ini", "this_month", None), ("Tahun Ini", "this_year", "year")]:
            program.click(f"//*[@role='tab'][normalize-space()='{tab}']")
            data = self.figures(token, period)
            income = rupiah_digits(data["pemasukan_bulan_ini"])
            program.wait_for(f"{cards}//*[contains(normalize-space(), '{income}')]")
            program.wait_for(f"{cards}//*[contains(normalize-space(), '{rupiah_digits(data['total_saldo'])}')]")
            program.wait_for(f"{cards}//*[normalize-space()='{tab}']")
            if banner:
                program.wait_for("//p[starts-with(normalize-space(), 'Laporan Keuangan ')]"
                                 "[string-length(normalize-space()) = string-length('Laporan Keuangan 2024')]")
        # The coming-events panel shows the earliest entry from today's local midnight to the end of
        # the third day after, the server's zone-less times read as UTC.
        status, body = self.server.request("GET", "/agenda", token)
        self.assertEqual(status, 200, body)
        zone = zoneinfo.ZoneInfo(JAKARTA)
        midnight = datetime.datetime.now(zone).replace(hour=0, minute=0, second=0, microsecond=0)
        end = midnight + datetime.timedelta(days=4)
        starts = [(datetime.datetime.strptime(e["start_time"], "%Y-%m-%d %H:%M:%S").replace(tzinfo=datetime.timezone.utc), e)
                  for e in body["data"]["agendas"]["items"]]
        upcoming = sorted(((s, e) for s, e in starts if midnight < s < end), key=lambda p: p[0])
        self.assertTrue(upcoming, "the seed has entries in the coming days")
        start, entry = upcoming[0]
        panel = "//*[@data-testid='upcoming-agenda']"
        # The title is clipped to its line, which WebDriver counts as hidden: look for it in the panel.
        program.wait_for(f"{panel}[contains(., \"{entry['title']}\")]")
        program.wait_for(f"{panel}//*[normalize-space()='{start.astimezone(zone).strftime('%H:%M')}']")

        week = self.figures(token, "this_week")
        year = self.figures(token, "this_year")
        self.assertLessEqual(week["pemasukan_bulan_ini"], year["pemasukan_bulan_ini"])
        # The latest seeded entry leads the recent list, its sign by its type.
        latest = year["recent_transactions"][0]
        sign = "+" if latest["type"] == "in" else "-"
        program.wait_for(f"//*[@data-testid='recent-transactions']//li[1]"
                         f"//*[normalize-space()='{sign}Rp {rupiah_digits(latest['amount'])}']")


class StaffTest(RecordsTestCase):
    def test_add_a_staff_account_with_the_admin_key_and_remove_it_which_signs_that_window_out(self):
        admin, admin_token = self.signed_in("admin@sorvek.test")
        self.go(admin, "/user-management")
        admin.wait_for(cell_text("Siti Rahmawati"))
        # The own row and super admin rows cannot be removed.
        admin.wait_for(f"{row('Ahmad Fauzi')}//*[normalize-space()='Terproteksi']")
        self.assertEqual(admin.elements(f"{row('Ahmad Fauzi')}//button"), [])

        admin.click(button("Tambah Staf"))
        drawer = "//*[@data-testid='user-form-drawer']"
        admin.wait_for(drawer)
        admin.type(by_id("staff-email"), "umar@sorvek.test")
        admin.type(by_id("staff-name"), "Umar Faruq")
        admin.type(by_id("staff-password"), "rahasia99")
        admin.type(by_id("staff-password-confirmation"), "rahasia99")
        admin.type(by_id("staff-seckey"), "bukan-kuncinya")
        admin.click(f"{drawer}{button('Daftarkan Akun')}")
        admin.wait_for(f"{drawer}//*[normalize-space()='Kunci admin tidak valid.']")
        self.assertEqual(admin.value(by_id("staff-name")), "Umar Faruq", "a refusal keeps what was typed")

        admin.type(by_id("staff-seckey"), ADMIN_KEY)
        admin.click(f"{drawer}{button('Daftarkan Akun')}")
        admin.wait_for(toast("Pengguna Terdaftar"))
        admin.wait_gone(drawer)
        admin.wait_for(cell_text("Umar Faruq"))
        admin.wait_for(f"{row('Umar Faruq')}//*[normalize-space()='PETUGAS ZAKAT']")

        # The new account signs in in a window of its own.
        staff, staff_token = self.signed_in("umar@sorvek.test", home="b", password="rahasia99")
        staff.wait_for(shown_text("Umar Faruq"))

        # The row's button shows on hover or focus; this window is not the focused one now, so the
        # press goes to the element itself.
        found = wait_until(lambda: admin.elements(f"{row('Umar Faruq')}{button('Cabut Akses')}"), what="the removal button")
        admin.run("arguments[0].click()", {Program.ELEMENT: found[0]})
        admin.wait_for(shown_text("Cabut Akses Pengguna?"))
        admin.click(button("Ya, Cabut Akses"))
        admin.wait_for(toast("Akses Dicabut"))
        admin.wait_gone(cell_text("Umar Faruq"))
        status, _ = self.server.request("GET", "/users", admin_token)
        self.assertEqual(status, 200)

        staff.wait_for(EMAIL_FIELD, timeout=PULSE_WAIT)
        self.assertEqual(staff.path(), "/login")
        self.assertIsNone(self.token(staff))
        self.assert_session_live(staff_token, live=False)

    def test_the_staff_list_is_answered_from_the_cache_without_the_server(self):
        admin, _ = self.signed_in("admin@sorvek.test")
        self.go(admin, "/user-management")
        admin.wait_for(cell_text("Dewi Lestari"))
        self.server.stop()
        reply = admin.invoke("list_users")
        self.assertNotIn("error", reply)
        self.assertEqual([u["name"] for u in reply["ok"]],
                         ["Ahmad Fauzi", "Budi Santoso", "Dewi Lestari", "Siti Rahmawati"])
        admin.wait_for(cell_text("Dewi Lestari"))


class ProfileTest(RecordsTestCase):
    def test_name_change_shows_in_the_header_and_a_password_change_needs_the_current_password(self):
        program, token = self.signed_in("bendahara@sorvek.test")
        self.go(program, "/profile")
        program.wait_for(shown_text("Informasi Profil"))
        self.assertEqual(program.value(by_id("name")), "Siti Rahmawati")
        program.type(by_id("name"), "Siti Rahmawati Putri")
        program.click(f"(//form){button('Simpan')}")
        program.wait_for(toast("Profil berhasil diperbarui"))
        program.wait_for(f"//header//*[normalize-space()='Siti Rahmawati Putri']")
        status, body = self.server.request("GET", "/profile", token)
        self.assertEqual(body["data"]["name"], "Siti Rahmawati Putri")

        save_password = f"(//form)[2]{button('Simpan')}"
        program.type(by_id("current_password"), "salah-sekali")
        program.type(by_id("password"), "baru12345")
        program.type(by_id("password_confirmation"), "baru12345")
        program.click(save_password)
        program.wait_for(shown_text("Kata sandi saat ini salah."))
        self.assertEqual(program.value(by_id("current_password")), "")
        self.assertEqual(program.value(by_id("password")), "baru12345")

        program.type(by_id("current_password"), "sorvek123")
        program.click(save_password)
        wait_until(lambda: program.value(by_id("password")) == "", what="the password fields to empty")
        program.wait_gone(shown_text("Kata sandi saat ini salah."))
        status, body = self.server.request("POST", "/auth/login",
                                           body={"email": "bendahara@sorvek.test", "password": "sorvek123"})
        self.assertEqual(status, 401, body)

    def test_account_deletion_is_refused_with_a_wrong_password(self):
        program, token = self.signed_in("sekretaris@sorvek.test")
        self.go(program, "/profile")
        program.click(button("Hapus Akun"))
        dialog = "//*[@id='modal']"
        program.wait_for(f"{dialog}//*[normalize-space()='Apakah Anda yakin ingin menghapus akun?']")
        # The panel's spring is a sampled easing, which the web view must take (else it eases plainly).
        self.assertTrue(program.run("return [...document.querySelectorAll('#modal *')]"
                                    ".some((e) => getComputedStyle(e).animationTimingFunction.startsWith('linear('))"))
        program.type(f"{dialog}//input[@placeholder='Kata sandi Anda']", "salah-sekali")
        program.click(f"{dialog}{button('Hapus Akun')}")
        program.wait_for(f"{dialog}//*[normalize-space()='Kata sandi salah.']")
        self.assertEqual(program.path(), "/profile")
        self.assert_session_live(token)
        program.click(f"{dialog}{button('Batal')}")
        program.wait_gone(dialog)
