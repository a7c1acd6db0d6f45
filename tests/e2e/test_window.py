"""The window's own controls against the stand-in server: logout, theme, close; and the page
filling the window up to its top edge."""
from harness import (EMAIL_FIELD, StandInTestCase, button, shown_text, wait_until)

CLOSE = "//button[@title='Close']"
CONFIRM_TITLE = shown_text("Tutup Aplikasi?")
CONFIRM_MESSAGE = shown_text("Apakah Anda yakin ingin menutup aplikasi Sorvek Desktop? "
                             "Data yang sedang diproses mungkin tidak tersimpan.")


def titled(text):
    return f"//button[@title='{text}' or @aria-label='{text}']"


class LogoutTest(StandInTestCase):
    def test_logout_from_the_user_menu(self):
        program = self.start_program(self.home())
        token = self.sign_in(program)
        program.click(shown_text("Ahmad Fauzi"))
        program.click(button("Keluar Sistem"))
        program.wait_for(EMAIL_FIELD)
        self.assertEqual(program.path(), "/login")
        self.assertIsNone(self.token(program))
        self.assert_session_live(token, live=False)


class ThemeTest(StandInTestCase):
    def test_the_dark_theme_is_kept_across_a_restart(self):
        home = self.home()
        program = self.start_program(home)
        self.sign_in(program)
        dark = "return [document.documentElement.classList.contains('dark'), " \
               "matchMedia('(prefers-color-scheme: dark)').matches]"
        self.assertEqual(program.run(dark), [False, False])
        program.click(titled("Mode Gelap"))
        wait_until(lambda: program.run(dark) == [True, True], what="the dark look")
        self.close_window(program)
        program.stop()

        # Signed out by the close; the sign-in page of the next start is dark too.
        again = self.start_program(home)
        again.wait_for(EMAIL_FIELD)
        wait_until(lambda: again.run(dark) == [True, True], what="the dark look after the restart")
        self.assertEqual(again.run("return localStorage.getItem('app-theme')"), "dark")


class CloseTest(StandInTestCase):
    def click_and_wait_for_the_end(self, program, xpath):
        try:
            program.click(xpath)
        except (AssertionError, OSError):
            pass  # the window may be gone before the driver answers the click
        wait_until(lambda: not program.running(), timeout=15, what="the program to end")

    def test_close_while_signed_out_ends_the_program_at_once(self):
        program = self.start_program(self.home())
        program.wait_for(EMAIL_FIELD)
        self.click_and_wait_for_the_end(program, CLOSE)

    def test_close_while_signed_in_asks_first_then_signs_out(self):
        program = self.start_program(self.home())
        token = self.sign_in(program)

        program.click(CLOSE)
        program.wait_for(CONFIRM_TITLE)
        program.wait_for(CONFIRM_MESSAGE)
        program.click(button("Batal"))
        program.wait_gone(CONFIRM_TITLE)
        # 'Batal' takes the question away and nothing else: the window, its page and the session stay.
        self.assertTrue(program.running())
        self.assertEqual(program.path(), "/dashboard")
        self.assertEqual(self.token(program), token)
        self.assert_session_live(token)

        program.click(CLOSE)
        program.wait_for(CONFIRM_TITLE)
        self.click_and_wait_for_the_end(program, button("Konfirmasi"))
        self.assert_session_live(token, live=False)

    def test_close_over_an_open_drawer_asks_above_it_and_batal_leaves_the_drawer_as_it_was(self):
        program = self.start_program(self.home())
        self.sign_in(program)
        program.run("history.pushState(null, '', '/kas'); dispatchEvent(new PopStateEvent('popstate'))")
        program.wait_path("/kas")
        drawer = "//*[@role='dialog'][@aria-label='Catat Transaksi']"
        program.click(button("Catat Transaksi"))
        program.wait_for(drawer)
        program.click(f"{drawer}{button('Pemasukan')}")
        note = f"{drawer}//*[@id=({drawer}//label[normalize-space()='Keterangan *'])[1]/@for]"
        program.type(note, "setoran pagi")

        # The title bar stands above the drawer's overlay: its close asks, and the drawer stays.
        program.click(CLOSE)
        program.wait_for(CONFIRM_TITLE)
        self.assertTrue(program.displayed(drawer))
        program.click(f"//*[@role='dialog'][.//*[normalize-space()='Tutup Aplikasi?']]{button('Batal')}")
        program.wait_gone(CONFIRM_TITLE)
        self.assertTrue(program.running())
        self.assertTrue(program.displayed(drawer))
        self.assertEqual(program.value(note), "setoran pagi")


class WindowFrameTest(StandInTestCase):
    screen_file = True

    def test_the_page_fills_the_window_from_its_top_edge(self):
        program = self.start_program(self.home())
        program.wait_still(EMAIL_FIELD)
        program.call("POST", f"/session/{program.session}/window/rect", {"x": 0, "y": 0, "width": 1024, "height": 700})
        wait_until(lambda: program.run("return [innerWidth, innerHeight]") == [1024, 700], what="the window at 1024 x 700")
        # A red square over the page's top left corner, 100 px a side.
        program.run("const m = document.createElement('div');"
                    "m.style.cssText = 'position:fixed;left:0;top:0;width:100px;height:100px;background:#f00;z-index:2147483647';"
                    "document.body.append(m);")
        # Once a corner of the square is on the X server's screen, the window has drawn it.
        wait_until(lambda: tuple(self.xvfb.screen()[2][97][97 * 3:98 * 3]) == (255, 0, 0), what="the square on the screen")
        _, _, rows, bpp = self.xvfb.screen()
        red = lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3]) == (255, 0, 0)
        # On the X server's screen the square begins at the window's own top edge: the window's
        # (empty) title bar takes no room above the page.
        self.assertEqual([(x, y) for x in (2, 50, 97) for y in (1, 50, 98) if not red(x, y)], [])
        self.assertFalse(red(50, 102))
