"""Markup in records is shown as text by the real pages: a proxy in front of the stand-in puts an
image tag with a script handler before every name, address, note and title of every reply, and each
page of the route table then shows that text while the document holds no such element and no script
of it ran. (The page's policy would stop an inline handler anyway; the missing element proves the
text never became markup.)"""
import http.server
import json
import threading
import urllib.error
import urllib.request

from harness import (DevServer, Program, StandInTestCase, api_base_url, free_port, loopback_port,
                     pages_by_address, wait_until)

MARK = '<img src=x onerror="window.__markupRan=(window.__markupRan||0)+1">'
# The text fields the pages show, over every kind of record (payers, recipients, zakat books, cash
# book, charity boxes, inventory, agenda, staff, the mosque's settings, the signed-in user).
TEXT_FIELDS = {"name", "alamat", "address", "description", "notes", "item_name", "location", "title",
               "speaker_name", "masjid_name", "masjid_address", "source_details"}
PAGES = pages_by_address()
# Pages whose first view shows one of those fields (the others show figures or forms only); each is
# a page of the route table.
SHOWS_TEXT = {"/zakat/muzakki", "/zakat/mustahiq", "/zakat/penerimaan", "/zakat/penyaluran", "/kas",
              "/inventaris", "/agenda", "/tromol", "/user-management", "/settings"}


def marked(value):
    if isinstance(value, dict):
        return {k: (MARK + v if k in TEXT_FIELDS and isinstance(v, str) else marked(v)) for k, v in value.items()}
    if isinstance(value, list):
        return [marked(v) for v in value]
    return value


class MarkingProxy:
    """Forwards every request to the stand-in and marks the text fields of its JSON replies."""

    def __init__(self, listen_url, target_api):
        port, prefix = loopback_port(listen_url)

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def forward(self):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length) if length else None
                path = self.path[len(prefix):] if self.path.startswith(prefix) else self.path
                headers = {k: v for k, v in self.headers.items() if k.lower() in ("authorization", "content-type")}
                req = urllib.request.Request(target_api + path, data=body, method=self.command, headers=headers)
                try:
                    with urllib.request.urlopen(req, timeout=30) as f:
                        status, reply, kind = f.status, f.read(), f.headers.get("Content-Type", "")
                except urllib.error.HTTPError as e:
                    status, reply, kind = e.code, e.read(), e.headers.get("Content-Type", "")
                if "json" in kind and reply:
                    reply = json.dumps(marked(json.loads(reply))).encode()
                try:
                    self.send_response(status)
                    self.send_header("Content-Type", kind or "application/octet-stream")
                    self.send_header("Content-Length", str(len(reply)))
                    self.end_headers()
                    self.wfile.write(reply)
                except (BrokenPipeError, ConnectionResetError):
                    pass  # the program went away (the test's end)

            do_GET = do_POST = do_PUT = do_DELETE = forward

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class MarkupInRecordsTest(StandInTestCase):
    def setUp(self):
        super().setUp()
        # The stand-in moves to a port of its own; the proxy takes the build's.
        self.server.stop()
        self.server = DevServer(f"http://127.0.0.1:{free_port()}/api", self.folder)
        self.addCleanup(self.server.stop)
        self.proxy = MarkingProxy(api_base_url(), self.server.api)
        self.addCleanup(self.proxy.stop)

    def test_every_page_shows_markup_in_records_as_text(self):
        program = Program(self.xvfb.display, self.home())
        self.addCleanup(program.stop)
        wait_until(lambda: program.run("return document.readyState") == "complete", what="the page")
        self.sign_in(program)
        state = ("return {ran: window.__markupRan || 0, images: document.querySelectorAll('img[src=\"x\"]').length,"
                 " shown: document.body.innerText.includes(arguments[0]) ||"
                 " [...document.querySelectorAll('input, textarea')].some(e => e.value.includes(arguments[0]))}")
        self.assertLessEqual(SHOWS_TEXT, set(PAGES), "pages that show text but are not in the route table")
        for page in PAGES:
            with self.subTest(page=page):
                program.run("history.pushState(null, '', arguments[0]); dispatchEvent(new PopStateEvent('popstate'))",
                            page)
                program.wait_path(page)
                if page in SHOWS_TEXT:
                    wait_until(lambda: program.run(state, MARK)["shown"], what=f"the marked text on {page}")
                else:
                    program.wait_page_at_rest()
                self.assertEqual(program.run(state, MARK)["ran"], 0)
                self.assertEqual(program.run(state, MARK)["images"], 0)
