#!/usr/bin/env python3
"""kezbrowse against a local HTTP server (on a port chosen at run time): a cookie the server
sets and one the host set are sent back, the host's user agent is sent, a body without status
line and headers is a page, a redirect from the network to a file is refused, and a page from
the network shows nothing of local files it names as frames.

Usage: kezbrowse_http.py PATH-TO-KEZBROWSE
"""

import http.server
import os
import subprocess
import sys
import tempfile
import threading

AGENT = "KIV/10.53, (compatible; MSIE 6.0.2900.2180; Windows NT 5.1)"
SECRET = {"path": ""}  # a local page the network's pages must not show


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def page(self, body, headers=()):
        data = body.encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        if self.path == "/start":
            self.page("<html><head><title>Start</title></head><body><p>start</p>"
                      "<iframe src=\"/echo\"></iframe></body></html>",
                      [("Set-Cookie", "session=abc123; Path=/")])
        elif self.path == "/echo":
            self.page("<html><body>cookies=[%s] agent=[%s]</body></html>"
                      % (self.headers.get("Cookie", ""), self.headers.get("User-Agent", "")))
        elif self.path == "/bare":
            # What the shop server sends: the page alone, then the connection closes.
            self.wfile.write(b"<html><head><title>Bare</title></head><body>no headers</body></html>")
            self.close_connection = True
        elif self.path == "/frames-local":
            local = SECRET["path"]
            self.page("<html><body><p>outer</p><iframe src=\"file://%s\"></iframe>"
                      "<iframe src=\"%s\"></iframe><iframe src=\"C:\\secret.htm\"></iframe>"
                      "<frameset><frame src=\"file:///proc/self/status\"></frameset>"
                      "<img src=\"file://%s\"><link rel=stylesheet href=\"file://%s\">"
                      "</body></html>" % (local, local, local, local))
        elif self.path == "/to-file":
            self.send_response(302)
            self.send_header("Location", "file:///etc/passwd")
            self.send_header("Content-Length", "0")
            self.end_headers()
        else:
            self.send_error(404)


def main():
    kezbrowse = sys.argv[1]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = "http://127.0.0.1:%d" % server.server_address[1]
    failures = []

    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, KEZ_REGISTRY=os.path.join(folder, "registry.reg"),
                   KEZ_WINDIR=folder)

        def browse(*args):
            return subprocess.run([kezbrowse, "--headless", "--dump-text", *args],
                                  capture_output=True, text=True, timeout=120, env=env)

        run = browse("--user-agent", AGENT, "--cookie", base + "/", "pre", "7", base + "/start")
        if run.returncode != 0:
            failures.append("start page: exit %d: %s" % (run.returncode, run.stderr))
        if "Title: Start" not in run.stdout:
            failures.append("start page: no title in %r" % run.stdout)
        for cookie in ("pre=7", "session=abc123"):
            if cookie not in run.stdout.split("cookies=[", 1)[-1].split("]", 1)[0]:
                failures.append("cookie %s not sent back: %r" % (cookie, run.stdout))
        if "agent=[%s]" % AGENT not in run.stdout:
            failures.append("user agent not sent: %r" % run.stdout)

        run = browse(base + "/bare")
        if run.returncode != 0 or "Title: Bare" not in run.stdout:
            failures.append("a body without headers: exit %d, %r %r"
                            % (run.returncode, run.stdout, run.stderr))

        SECRET["path"] = os.path.join(folder, "secret.htm")
        with open(SECRET["path"], "w") as f:
            f.write("<html><body>the local secret</body></html>")
        run = browse(base + "/frames-local")
        if run.returncode != 0 or "outer" not in run.stdout:
            failures.append("a page framing local files: exit %d, %r %r"
                            % (run.returncode, run.stdout, run.stderr))
        for leak in ("the local secret", "VmRSS"):
            if leak in run.stdout:
                failures.append("a page from the network framed a local file: %r" % run.stdout)
        framing = os.path.join(folder, "framing.htm")
        with open(framing, "w") as f:
            f.write("<html><body><iframe src=\"secret.htm\"></iframe></body></html>")
        run = browse(framing)
        if "the local secret" not in run.stdout:
            failures.append("a local page no longer frames a local one: %r" % run.stdout)

        run = browse(base + "/to-file")
        if run.returncode != 2 or "root:" in run.stdout:
            failures.append("a redirect to a file was followed: exit %d, %r"
                            % (run.returncode, run.stdout))

    server.shutdown()
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
