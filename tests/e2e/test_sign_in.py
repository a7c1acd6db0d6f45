"""Signing in through the real window against the stand-in server."""
from harness import EMAIL_FIELD, PASSWORD_FIELD, SIGN_IN_BUTTON, StandInTestCase, shown_text


class SignInTest(StandInTestCase):
    def test_sign_in_errors_then_success(self):
        program = self.start_program(self.home())
        program.wait_path("/login")

        # Nothing typed: both field messages, and no request leaves.
        program.wait_still(SIGN_IN_BUTTON)
        program.click(SIGN_IN_BUTTON)
        program.wait_for(shown_text("Alamat email wajib diisi"))
        program.wait_for(shown_text("Kata sandi wajib diisi"))

        # A wrong password: the server refuses with 401, which the page names on the e-mail field.
        # The address is typed as a user might; the field keeps it lower-cased without spaces.
        self.submit_sign_in(program, " Admin@Sorvek.TEST ", "salah-sandi")
        program.wait_for(shown_text("Error Sistem: Unauthorized"))
        self.assertEqual(program.value(EMAIL_FIELD), "admin@sorvek.test")
        self.assertEqual(program.value(PASSWORD_FIELD), "")
        self.assertIsNone(program.displayed(shown_text("Kata sandi wajib diisi")))
        self.assertEqual(program.path(), "/login")
        self.assertIsNone(self.token(program))

        # The right password signs in: the dashboard, a stored session the server knows.
        token = self.sign_in(program)
        self.assert_session_live(token)
        status = program.invoke("get_auth_status")["ok"]
        self.assertTrue(status["is_authenticated"], status)
        self.assertEqual(status["user"]["email"], "admin@sorvek.test")
        self.assertEqual(status["user"]["role"], "super_admin")

    def test_a_signed_in_user_who_opens_the_sign_in_page_is_sent_on(self):
        program = self.start_program(self.home())
        self.sign_in(program, "zakat@sorvek.test")
        program.run("history.pushState(null, '', '/login'); dispatchEvent(new PopStateEvent('popstate'))")
        program.wait_path("/dashboard")
