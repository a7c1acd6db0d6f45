"""One large reply in the real window: a fake REST server on the build's port answers a payer
list page of the size given (default: just under the client's bound, read from this checkout's
src/net/rest.h)
and an empty JSON object to anything else; the program, signed out at its sign-in form, is made
to call `api_request` and `list_muzakki` for that page through the page's bridge, and the page
keeps the answer, as its query cache would. Before each call the UI and web processes' peak
resident sizes are reset (/proc/PID/clear_refs); the figures are each process's peak above its
size at the reset, beside the body's size."""
import argparse
import http.server
import json
import os
import re
import shutil
import socketserver
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import benchlib  # noqa: E402
from benchlib import harness  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def client_bound():
    with open(os.path.join(HERE, "..", "..", "src", "net", "rest.h"), encoding="utf-8") as f:
        m = re.search(r"kMaxReplyBytes = std::size_t\{(\d+)\} << 20", f.read())
    return int(m.group(1)) << 20


def payer(i):
    name = f"Muzakki Andr\u00e9 {i}" if i % 500 == 0 else f"Muzakki Nomor {i}"
    return json.dumps({"alamat": f"Jl. Masjid Raya No. {i}", "created_at": "2024-05-01T08:00:00.000000Z",
                       "id": f"mzk-{1000000 + i}", "is_active": i % 5 != 0, "jenis_kelamin": "L" if i % 2 else "P",
                       "jumlah_tanggungan": i % 7, "name": name, "phone": f"0812{10000000 + i}",
                       "rt": f"00{i % 9 + 1}", "rw": "01"}, separators=(",", ":"), ensure_ascii=False)


def page_body(size):
    items, total, count = [], 0, 0
    while total < size:
        items.append(payer(count))
        total += len(items[-1]) + 1
        count += 1
    meta = {"current_page": 1, "last_page": 1, "total": count}
    text = '{"data":{"muzakkis":{"items":[' + ",".join(items) + '],"meta":' + json.dumps(meta) + "}}}"
    return text.encode(), count


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    allow_reuse_address = True
    daemon_threads = True


def serve(port, body):
    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def handle_any(self):
            length = int(self.headers.get("Content-Length") or 0)
            if length:
                self.rfile.read(length)
            reply = body if self.path.startswith("/api/zakat/muzakki") else b"{}"
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(reply)))
            self.end_headers()
            try:
                self.wfile.write(reply)
            except (BrokenPipeError, ConnectionResetError):
                pass  # a body past the client's bound: it hangs up once the length is read

        do_GET = do_POST = do_PUT = do_DELETE = handle_any

    httpd = Server(("127.0.0.1", port), Handler)
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    return httpd


def status_kb(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def reset_peak(pid):
    with open(f"/proc/{pid}/clear_refs", "w") as f:
        f.write("5")
    return status_kb(pid, "VmRSS")


CALL = """
window.__SORVEK_IPC__.invoke(arguments[0], arguments[1]).then(
  (v) => { window.__kept = v; done({ok: JSON.stringify(v).length}); },
  (e) => done({error: String(e)}));
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--megabytes", type=float, default=client_bound() * 0.95 / 1048576)
    parser.add_argument("--settle", type=float, default=3.0)
    args = parser.parse_args()
    harness.BUILD_DIR = args.build
    binary = os.path.join(args.build, "src", "shell", "sorvek")
    port, _ = harness.loopback_port(harness.api_base_url())
    body, payers = page_body(int(args.megabytes * 1048576))
    mb = len(body) / 1048576
    print(f"reply: {mb:.1f} MB, {payers} payers")
    httpd = serve(port, body)
    home = tempfile.mkdtemp(prefix="sorvek-bench-")
    screen = benchlib.Screen()
    program = None
    try:
        program = benchlib.Driven(screen.display, home, binary)
        program.wait_for(harness.EMAIL_FIELD, timeout=60)
        time.sleep(args.settle)
        calls = [("api_request", {"request": {"method": "GET", "path": "/zakat/muzakki?page=1"}}),
                 ("list_muzakki", {"params": "page=1"})]
        for name, call_args in calls:
            program.run("window.__kept = null;")
            time.sleep(args.settle)
            found = program.processes()
            pids = {"UI": found["ui"], "web": found["web"][0]}
            rest = {k: reset_peak(p) for k, p in pids.items()}
            answer = program.run_async(CALL, name, call_args)
            time.sleep(args.settle)
            if "error" in answer:
                print(f"{name}: {answer['error'][:200]}")
                continue
            parts = []
            for k, pid in pids.items():
                above = (status_kb(pid, "VmHWM") - rest[k]) / 1024
                parts.append(f"{k} process +{above:.0f} MB ({above / mb:.1f} x)")
            print(f"{name}, peak above rest: " + ", ".join(parts) + f" (the body {mb:.1f} MB; answer"
                  f" {answer['ok'] / 1048576:.1f} MB as the page writes it)")
    finally:
        if program:
            program.stop()
        screen.stop()
        httpd.shutdown()
        httpd.server_close()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
