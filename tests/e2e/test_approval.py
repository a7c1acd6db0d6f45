"""A sign-in to an account that is signed in elsewhere: two programs, each with its own HOME,
the second waiting for the first to answer."""
from harness import (EMAIL_FIELD, PULSE_WAIT, StandInTestCase, button, shown_text, wait_until)

WAITING = shown_text("Menunggu Konfirmasi")
ASKED = shown_text("Ada yang mencoba masuk!")


class ApprovalTest(StandInTestCase):
    def two_programs_one_waiting(self):
        signed_in = self.start_program(self.home("signed-in"))
        old_token = self.sign_in(signed_in)
        newcomer = self.start_program(self.home("newcomer"))
        self.submit_sign_in(newcomer, "admin@sorvek.test")
        newcomer.wait_path("/login/waiting")
        newcomer.wait_for(WAITING)
        # The signed-in window hears of the attempt from its pulse.
        signed_in.wait_for(ASKED, timeout=PULSE_WAIT)
        return signed_in, old_token, newcomer

    def test_an_approved_sign_in_moves_the_session_to_the_new_window(self):
        signed_in, old_token, newcomer = self.two_programs_one_waiting()
        signed_in.click(button("Izinkan"))
        signed_in.wait_for(shown_text("Konfirmasi"))
        signed_in.click(button("Ya, Izinkan"))
        signed_in.wait_for(shown_text("Sesi Anda Berakhir"))

        newcomer.wait_for(shown_text("Login Berhasil!"), timeout=20)
        newcomer.wait_path("/dashboard")
        new_token = wait_until(lambda: self.token(newcomer), what="the new window's session")
        self.assertNotEqual(new_token, old_token)
        self.assert_session_live(new_token)

        # The approving window's session ended on the server; its pulse signs it out.
        self.assert_session_live(old_token, live=False)
        signed_in.wait_for(EMAIL_FIELD, timeout=PULSE_WAIT)
        self.assertEqual(signed_in.path(), "/login")
        self.assertIsNone(self.token(signed_in))

    def test_a_rejected_sign_in_leaves_the_first_window_signed_in(self):
        signed_in, old_token, newcomer = self.two_programs_one_waiting()
        signed_in.click(button("Tolak"))
        signed_in.wait_for(shown_text("✕ Permintaan login telah ditolak"))
        signed_in.wait_gone(ASKED, timeout=5)

        newcomer.wait_for(shown_text("Login Ditolak"), timeout=20)
        newcomer.click(button("Kembali ke Login"))
        newcomer.wait_for(EMAIL_FIELD)
        self.assertIsNone(self.token(newcomer))

        self.assertEqual(signed_in.path(), "/dashboard")
        self.assert_session_live(old_token)
