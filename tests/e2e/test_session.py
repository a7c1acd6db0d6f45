"""A session's life in the real window: kept across a start, ended by the server, the network state."""
import os
import time

from harness import (EMAIL_FIELD, FRAME_MENU, OFFLINE_BANNER, PULSE_WAIT, StandInTestCase, button, shown_text,
                     wait_until)


class StoredSessionTest(StandInTestCase):
    def signed_in_then_killed(self):
        """A program that signed in and then ended without its close handler (a crash, a power
        cut): the session stays in the store. Answers the home and the token."""
        home = self.home()
        program = self.start_program(home)
        token = self.sign_in(program)
        program.kill()
        program.stop()
        return home, token

    def wait_signed_out(self, program):
        """The sign-in form is the start's first frame, drawn while the start-up check still waits
        for the server's word on the stored session; the session ends when that word comes (or its
        failure, which the page answers by clearing the store), which on busy cores can be after
        the form, and after the pulse's offline banner."""
        wait_until(lambda: self.token(program) is None, what="the start-up check to end the stored session")
        self.assertEqual(program.path(), "/login")

    def test_a_stored_session_is_restored_at_the_next_start(self):
        home, token = self.signed_in_then_killed()
        if os.environ.get("SORVEK_TEST_KEYRING"):  # a keyring answers: the key lives there, not in a file
            files = [name for _, _, names in os.walk(home) for name in names]
            self.assertNotIn("secure.key", files)
            self.assertIn("secure.bin", files)
        program = self.start_program(home)
        program.wait_path("/dashboard")
        # The address changes before the router's transition has rendered the framed page.
        program.wait_gone(EMAIL_FIELD)
        self.assertEqual(self.token(program), token)
        self.assert_session_live(token)

    def test_a_stored_session_the_server_has_ended_signs_out_at_the_next_start(self):
        home, token = self.signed_in_then_killed()
        status, body = self.server.request("POST", "/auth/logout", token)
        self.assertEqual(status, 200, body)
        program = self.start_program(home)
        program.wait_for(EMAIL_FIELD)
        self.assertEqual(program.path(), "/login")
        self.wait_signed_out(program)

    def test_a_start_without_the_server_signs_out_and_shows_the_offline_banner(self):
        home, token = self.signed_in_then_killed()
        self.server.stop()
        program = self.start_program(home)
        program.wait_for(EMAIL_FIELD)
        self.assertEqual(program.path(), "/login")
        program.wait_for(OFFLINE_BANNER, timeout=PULSE_WAIT)
        self.wait_signed_out(program)


class ServerSideTest(StandInTestCase):
    def test_a_session_revoked_on_the_server_signs_the_window_out(self):
        program = self.start_program(self.home())
        token = self.sign_in(program)
        # The account is signed out elsewhere; the window learns it from its next heartbeat.
        status, body = self.server.request("POST", "/auth/logout", token)
        self.assertEqual(status, 200, body)
        program.wait_for(EMAIL_FIELD, timeout=PULSE_WAIT)
        self.assertEqual(program.path(), "/login")
        self.assertIsNone(self.token(program))

    def test_a_window_closed_while_the_server_was_away_leaves_the_account_free(self):
        # Its logout never reached the server, which still holds the session; once that session
        # has missed its beats for the server's device time-out (cut to 3 s here, a minute by
        # default) it is no device to ask, and the next sign-in goes through without approval.
        home = self.home()
        program = self.start_program(home)
        token = self.sign_in(program)
        self.server.stop()
        silent_from = time.monotonic()
        self.close_window(program)
        self.server.start(options=["--device-timeout", "3"])
        again = self.start_program(home)
        wait_until(lambda: time.monotonic() > silent_from + 4, what="the closed window's time-out")
        new_token = self.sign_in(again)
        self.assertNotEqual(new_token, token)
        self.assert_session_live(token, live=False)
        self.assert_session_live(new_token)

    def sign_in_again_without_approval(self, program, old_token):
        """The account's session on this machine ended while the server was away: the server has
        been told by now, so the next sign-in waits for no approval from that session."""
        self.submit_sign_in(program, "admin@sorvek.test")
        # On the way in the address passes "/dashboard" and "/login" again before the user is set
        # (see wait_signed_in_frame): only the frame or the waiting page is an outcome.
        wait_until(lambda: program.displayed(FRAME_MENU) or program.path() == "/login/waiting",
                   what="the sign-in's outcome")
        self.assertNotEqual(program.path(), "/login/waiting", "the sign-in waits for an approval")
        self.wait_signed_in_frame(program)
        new_token = wait_until(lambda: self.token(program), what="the new session")
        self.assertNotEqual(new_token, old_token)
        self.assert_session_live(old_token, live=False)
        self.assert_session_live(new_token)

    def test_a_sign_out_while_the_server_was_away_reaches_it_before_the_next_sign_in(self):
        program = self.start_program(self.home())
        token = self.sign_in(program)
        self.server.stop()
        program.click(shown_text("Ahmad Fauzi"))
        program.click(button("Keluar Sistem"))
        program.wait_for(EMAIL_FIELD)
        self.server.start()
        self.sign_in_again_without_approval(program, token)

    def test_a_window_closed_while_the_server_was_away_tells_it_at_the_next_start(self):
        home = self.home()
        program = self.start_program(home)
        token = self.sign_in(program)
        self.server.stop()
        self.close_window(program)
        self.server.start()
        self.sign_in_again_without_approval(self.start_program(home), token)

    def test_the_offline_banner_follows_the_server(self):
        program = self.start_program(self.home())
        program.wait_for(EMAIL_FIELD)
        self.assertIsNone(program.displayed(OFFLINE_BANNER))
        self.server.stop()
        program.wait_for(OFFLINE_BANNER, timeout=PULSE_WAIT)
        self.server.start()
        program.wait_gone(OFFLINE_BANNER, timeout=PULSE_WAIT)
        # The form stayed usable throughout.
        self.sign_in(program)


class StartWithoutServerTest(StandInTestCase):
    def test_the_offline_notice_shows_from_the_first_report_not_a_pulse_later(self):
        # The first pulse report goes out before the sign-in page listens; the host repeats it to the
        # page's late listener, so the notice is there well before the next report (15 s later).
        self.server.stop()
        program = self.start_program(self.home())
        program.wait_for(EMAIL_FIELD)
        program.wait_for(OFFLINE_BANNER, timeout=5)

    def test_the_offline_notice_leaves_the_title_bar_usable(self):
        """The notice lies over the title bar, the window's only frame, and covers its whole height:
        the window buttons stay in sight and are what a press there reaches, and a press on the
        notice lands on the drag region."""
        self.server.stop()
        program = self.start_program(self.home())
        program.wait_for(OFFLINE_BANNER, timeout=5)
        hits = program.run("""
            const banner = document.querySelector('[role=alert]').getBoundingClientRect();
            const at = (r) => document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
            const buttons = [...document.querySelectorAll('button[title=Minimize], button[title=Maximize], button[title=Close]')];
            const bar = document.querySelector('[data-testid=drag-brand]').parentElement.getBoundingClientRect();
            return {
              banner: [Math.round(banner.left), Math.round(banner.top), banner.height > 0],
              heights: [Math.round(banner.height), Math.round(bar.height)],
              buttons: buttons.map((b) => b.contains(at(b.getBoundingClientRect()))),
              drag: at(banner)?.closest('[data-testid^=drag-]')?.dataset.testid ?? null,
            };""")
        self.assertEqual(hits["banner"], [0, 0, True])
        self.assertEqual(hits["heights"], [44, 44])
        self.assertEqual(hits["buttons"], [True, True, True])
        self.assertIn(hits["drag"], ("drag-brand", "drag-middle"))
