"""The real window: embedded page, policy, bridge, refusals and the logout on close."""
import json
import os
import tempfile

from harness import EMAIL_FIELD, ShellTestCase, wait_until

def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


USER = {"id": "u1", "name": "Siti", "email": "siti@example.org", "role": "bendahara"}


class ShellSmokeTest(ShellTestCase):
    def setUp(self):
        # An open dialog answers from this file rather than waiting for a person.
        answers = tempfile.NamedTemporaryFile("w", suffix=".json", delete=False)
        json.dump({"open": ["/tmp/chosen.xlsx"]}, answers)
        answers.close()
        self.addCleanup(os.unlink, answers.name)
        self.program_env = {"SORVEK_TEST_DIALOG_ANSWERS": answers.name}
        super().setUp()

    def test_the_index_page_loads_from_the_embedded_files(self):
        # the page comes from the shell's own origin (the router may have moved on to its first route)
        self.assertTrue(self.program.run("return location.href").startswith("sorvek://localhost/"))
        self.assertTrue(self.program.run("return document.getElementById('root') !== null"))
        # a front-end route reloads into the same page
        reply = self.program.run_async(
            "fetch('/dashboard').then(r => r.text().then(t => done({type: r.headers.get('Content-Type'), "
            "csp: r.headers.get('Content-Security-Policy'), page: t === document.documentElement.outerHTML || "
            "t.includes('id=\"root\"')})), e => done({error: String(e)}));")
        self.assertTrue(reply.get("type", "").startswith("text/html"), reply)
        self.assertIn("script-src 'self'", reply["csp"])
        self.assertTrue(reply["page"], reply)

    def test_the_policy_keeps_inline_scripts_from_running(self):
        ran = self.program.run_async(
            "window.__inlineRan = false;"
            "const s = document.createElement('script'); s.textContent = 'window.__inlineRan = true;';"
            "document.head.appendChild(s); setTimeout(() => done(window.__inlineRan), 200);")
        self.assertIs(ran, False)

    def test_invoke_command_reaches_the_registry_and_answers(self):
        signed_out = {"ok": {"is_authenticated": False, "user": None}}
        self.assertEqual(self.program.invoke("get_auth_status"), signed_out)  # the session is read
        self.assertEqual(self.program.invoke("get_auth_status"), signed_out)  # now answered from memory
        self.assertEqual(self.program.invoke("get_auth_token"), {"ok": None})
        self.assertEqual(self.program.invoke("set_auth_data", {"token": "tok-1", "user": USER}), {"ok": None})
        self.assertEqual(self.program.invoke("get_auth_token"), {"ok": "tok-1"})
        self.assertEqual(self.program.invoke("no_such_command"), {"error": "Command no_such_command not found"})
        self.assertEqual(self.program.invoke("plugin:app|version"), {"ok": "0.1.1"})

    def test_a_refused_shell_command_rejects_with_the_exact_text(self):
        for name in ("plugin:window|maximize", "plugin:process|restart", "plugin:window"):
            self.assertEqual(self.program.invoke(name, {"label": "main"}), {"error": f"Command {name} not allowed by ACL"})

    def test_shell_command_argument_errors_carry_the_registry_texts(self):
        missing = "invalid args `{0}` for command `{1}`: command {1} missing required key {0}"
        cases = [
            ("plugin:event|listen", {}, missing.format("event", "listen")),
            ("plugin:event|listen", {"event": "ping"}, missing.format("handler", "listen")),
            ("plugin:event|listen", {"event": "ping", "handler": "h"},
             'invalid args `handler` for command `listen`: invalid type: string "h", expected i64'),
            ("plugin:event|emit", {}, missing.format("event", "emit")),
            ("plugin:event|emit_to", {"event": 7}, "invalid args `event` for command `emit_to`: "
                                                    "invalid type: integer `7`, expected a string"),
            ("plugin:dialog|message", {"title": "t"}, missing.format("message", "message")),
            ("plugin:opener|open_url", {}, missing.format("url", "open_url")),
            ("plugin:opener|open_url", {"url": "file:///etc/passwd"}, "Not allowed to open url file:///etc/passwd"),
            ("plugin:window|minimize", {"label": "other"}, "window not found"),
            ("plugin:window|set_theme", {"label": "main", "value": "blue"}, "unknown theme: blue"),
        ]
        for name, args, text in cases:
            with self.subTest(name=name, args=args):
                self.assertEqual(self.program.invoke(name, args), {"error": text})

    def test_shell_commands_answer_from_the_window(self):
        self.assertEqual(self.program.invoke("plugin:window|get_all_windows", {"label": "main"}), {"ok": ["main"]})
        self.assertEqual(self.program.invoke("plugin:window|is_decorated", {}), {"ok": False})
        size = self.program.invoke("plugin:window|inner_size", {"label": "main"})["ok"]
        self.assertGreater(size["width"], 0)
        self.assertGreater(size["height"], 0)

    def test_mistyped_optional_arguments_are_taken_as_absent(self):
        # Each of these once threw out of the message handler and ended the program.
        point = self.program.invoke("plugin:window|monitor_from_point", {"label": "main", "x": "a", "y": None})
        self.assertIn("ok", point)
        self.assertEqual(self.program.invoke("plugin:dialog|open", {"directory": 1, "multiple": "yes",
                                                                      "filters": [{"name": 3, "extensions": ["x"]}]}),
                         {"ok": "/tmp/chosen.xlsx"})
        self.assertTrue(self.program.running())

    def test_host_events_reach_the_page_listener(self):
        got = self.program.run_async(
            "const ipc = window.__SORVEK_IPC__;"
            "const handler = ipc.transformCallback(m => done(m));"
            "ipc.invoke('plugin:event|listen', {event: 'ping', target: {kind: 'Any'}, handler})"
            ".then(() => ipc.invoke('plugin:event|emit', {event: 'ping', payload: {n: 1}}));")
        self.assertEqual(got["event"], "ping")
        self.assertEqual(got["payload"], {"n": 1})
        self.assertIsInstance(got["id"], int)

    def test_closing_the_window_logs_out_clears_the_session_and_ends_the_program(self):
        self.assertEqual(self.program.invoke("set_auth_data", {"token": "tok-close", "user": USER}), {"ok": None})
        store = os.path.join(self.data_dir(), "secure.bin")
        wait_until(lambda: os.path.exists(store) and "auth_token" in read(store), what="the session file")
        # the close is asked for after the script has answered, so the reply cannot race the window's end
        self.program.run_async(
            "setTimeout(() => window.__SORVEK_IPC__.invoke('plugin:window|close', {label: 'main'}), 50); done(null);")
        wait_until(lambda: not self.program.running(), timeout=15, what="the program to end")
        logouts = [r for r in self.server.requests if r["path"] == "/auth/logout"]
        self.assertEqual(len(logouts), 1, self.server.paths())
        self.assertEqual(logouts[0]["method"], "POST")
        self.assertEqual(logouts[0]["authorization"], "Bearer tok-close")
        with open(store) as f:
            stored = json.load(f)
        self.assertNotIn("auth_token", stored)
        self.assertNotIn("user", stored)


    def test_the_page_starts_light_and_follows_set_theme(self):
        dark = "return matchMedia('(prefers-color-scheme: dark)').matches"
        # The page sets the window's theme from its own choice once it has mounted; a set asked for
        # before that would be undone by it.
        self.program.wait_for(EMAIL_FIELD)
        self.program.run_async("requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(() => done(null), 50)));")
        self.assertIs(self.program.run(dark), False)
        self.assertEqual(self.program.invoke("plugin:window|set_theme", {"label": "main", "value": "dark"}), {"ok": None})
        wait_until(lambda: self.program.run(dark) is True, timeout=5, what="the dark scheme")
        self.assertEqual(self.program.invoke("plugin:window|theme", {"label": "main"}), {"ok": "dark"})
        self.assertEqual(self.program.invoke("plugin:window|set_theme", {"label": "main", "value": "light"}), {"ok": None})
        wait_until(lambda: self.program.run(dark) is False, timeout=5, what="the light scheme")

    def test_local_storage_survives_a_restart(self):
        self.program.run("localStorage.setItem('app-theme', 'dark')")
        # the close is asked for after the script has answered, so the reply cannot race the window's end
        self.program.run_async(
            "setTimeout(() => window.__SORVEK_IPC__.invoke('plugin:window|close', {label: 'main'}), 50); done(null);")
        wait_until(lambda: not self.program.running(), timeout=15, what="the program to end")
        again = self.start_program()
        self.assertEqual(again.run("return localStorage.getItem('app-theme')"), "dark")


class UnansweredLogoutTest(ShellTestCase):
    logout_delay = 30.0

    def test_a_server_that_never_answers_the_logout_does_not_keep_the_window(self):
        self.assertEqual(self.program.invoke("set_auth_data", {"token": "tok-slow", "user": USER}), {"ok": None})
        self.program.call("DELETE", f"/session/{self.program.session}/window", timeout=10)
        wait_until(lambda: not self.program.running(), timeout=12, what="the program to end")
        self.assertIn(("POST", "/auth/logout"), self.server.paths())


class DarkDesktopTest(ShellTestCase):
    program_env = {"GTK_THEME": "Adwaita:dark"}

    def test_the_page_starts_light_on_a_dark_desktop(self):
        self.assertIs(self.program.run("return matchMedia('(prefers-color-scheme: dark)').matches"), False)
