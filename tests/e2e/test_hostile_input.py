"""What a hostile or broken caller sends through the page's bridge: every message with the page's key
is answered, also one the host cannot read, and a page of another origin gets nothing from it."""
from harness import ShellTestCase, api_base_url, wait_until


def answer_within(send, wait_ms):
    """A script that resolves with the answer of the call `send` (a JS expression), or with
    "unanswered" when none came within the wait. (The page's policy allows no eval.)"""
    return (f"Promise.race([({send}).then(v => ({{ok: v}}), e => ({{error: String(e)}})),"
            f" new Promise(r => setTimeout(() => r('unanswered'), {wait_ms}))]).then(done);")


class BridgeMessagesTest(ShellTestCase):
    def test_a_message_the_host_cannot_read_is_refused_with_a_text(self):
        cases = [
            # JSON.stringify writes a lone surrogate as an escape, which no UTF-8 text can hold.
            ("create_muzakki", "({data: {name: 'Lone \\ud83d'}})",
             "invalid args `args` for command `create_muzakki`: "),
            ("create_muzakki", "(() => { let v = 'x'; for (let i = 0; i < 600; i++) v = [v]; return {data: v}; })()",
             "invalid args `args` for command `create_muzakki`: nested deeper than 512 levels"),
            ("lone \\ud83d name", "({})", "invalid message: "),
        ]
        for command, args, text in cases:
            with self.subTest(command=command, args=args[:40]):
                reply = self.program.run_async(answer_within(f"window.__SORVEK_IPC__.invoke('{command}', {args})", 10000))
                self.assertIsInstance(reply, dict, reply)
                self.assertIn("error", reply)
                self.assertTrue(reply["error"].startswith(text), reply)
        # The bridge goes on answering.
        self.assertEqual(self.program.invoke("get_auth_token"), {"ok": None})

    def test_a_name_or_path_with_a_control_character_is_refused_whole(self):
        # A NUL would cut the name in the reply ("Command get_auth_status") and the path on the wire
        # (a GET of /api/zakat/muzakki); each is refused, shown whole with its escapes.
        cases = [
            ("'get_auth_status\\u0000x'", "({})", "Command get_auth_status\\u0000x not found"),
            ("'plugin:app|version\\u0000x'", "({})", "Command plugin:app|version\\u0000x not allowed by ACL"),
            ("'api_request'", "({request: {method: 'GET', path: '/zakat/muzakki\\u0000/../../users'}})",
             f"builder error for url ({api_base_url()}/zakat/muzakki\\u0000/../../users): "
             "the URL holds a control character"),
        ]
        for command, args, text in cases:
            with self.subTest(command=command):
                reply = self.program.run_async(answer_within(f"window.__SORVEK_IPC__.invoke({command}, {args})", 10000))
                self.assertEqual(reply, {"error": text})

    def test_a_page_of_another_origin_gets_no_bridge_and_no_answer(self):
        session = self.program.session
        # The page may still be settling on its first route, which a navigation can lose to.
        def on_blank():
            self.program.call("POST", f"/session/{session}/url", {"url": "about:blank"})
            return self.program.run("return location.href") == "about:blank"
        wait_until(on_blank, timeout=10, what="the blank page")
        self.assertEqual(self.program.run("return typeof window.__SORVEK_IPC__"), "undefined")
        posts = [
            "JSON.stringify({key: 'guess', cmd: 'get_auth_token', args: {}})",
            "JSON.stringify({cmd: 'plugin:app|version', args: {}})",
            "'{\"key\":\"guess\",\"cmd\":\"get_auth_token\",\"args\":{\"x\":\"\\\\ud83d\"}}'",
            "'not json'",
            "({cmd: 'get_auth_token'})",
        ]
        for message in posts:
            with self.subTest(message=message):
                reply = self.program.run_async(
                    answer_within(f"window.webkit.messageHandlers.sorvek.postMessage({message})", 500))
                self.assertEqual(reply, "unanswered")
        self.program.call("POST", f"/session/{session}/url", {"url": "sorvek://localhost/"})
        self.assertEqual(self.program.invoke("get_auth_token"), {"ok": None})
