#!/usr/bin/env python3
"""Real clients against a running kezhttpd: curl and Python's urllib fetch pages and a GIF from a
freshly written sample installation and check status, type, length and body.

Usage: kezhttpd_clients.py KEZSAMPLE KEZHTTPD
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest
import urllib.error
import urllib.request

KEZSAMPLE, KEZHTTPD = sys.argv[1], sys.argv[2]


class KezhttpdClients(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="kez-httpd-")
        install = os.path.join(cls.root, "install")
        subprocess.run([KEZSAMPLE, install], check=True, stdout=subprocess.DEVNULL)
        env = dict(os.environ,
                   KEZ_REGISTRY=os.path.join(install, "registry.reg"),
                   KEZ_WINDIR=os.path.join(install, "windows"))
        cls.install = install
        cls.server = subprocess.Popen([KEZHTTPD, "--port", "0"], env=env,
                                      stdout=subprocess.PIPE, text=True)
        cls.server.stdout.readline()
        url = cls.server.stdout.readline().strip()
        match = re.match(r"http://[^:/]+:(\d+)(/BRiSHOP\.\d+/)NAVCOLLECTION$", url)
        if not match:
            cls.server.kill()
            raise RuntimeError("kezhttpd printed no URL: %r" % url)
        cls.base = "http://127.0.0.1:%s" % match.group(1)
        cls.pages = cls.base + match.group(2)

    @classmethod
    def tearDownClass(cls):
        cls.server.send_signal(signal.SIGTERM)
        try:
            code = cls.server.wait(timeout=10)
        finally:
            cls.server.kill()
            shutil.rmtree(cls.root, ignore_errors=True)
        assert code == 0, "kezhttpd ended with %d" % code

    def urllib_get(self, url, method="GET"):
        request = urllib.request.Request(url, method=method)
        try:
            with urllib.request.urlopen(request, timeout=10) as response:
                return response.status, response.headers, response.read()
        except urllib.error.HTTPError as error:
            return error.code, error.headers, error.read()

    def curl_get(self, url, *options):
        headers = os.path.join(self.root, "headers")
        body = subprocess.run(["curl", "--silent", "--show-error", "--max-time", "10",
                               "--dump-header", headers, *options, url],
                              check=True, stdout=subprocess.PIPE).stdout
        with open(headers, "rb") as f:
            lines = f.read().decode("latin-1").split("\r\n")
        status = int(lines[0].split()[1])
        fields = {}
        for line in lines[1:]:
            if ": " in line:
                name, value = line.split(": ", 1)
                fields[name.lower()] = value
        return status, fields, body

    def test_navigation_and_table_pages(self):
        for fetch in ("urllib", "curl"):
            with self.subTest(client=fetch):
                if fetch == "urllib":
                    status, headers, body = self.urllib_get(self.pages + "NAVCOLLECTION")
                    content_type, length = headers["Content-Type"], headers["Content-Length"]
                else:
                    status, headers, body = self.curl_get(self.pages + "NAVCOLLECTION")
                    content_type, length = headers["content-type"], headers["content-length"]
                self.assertEqual(status, 200)
                self.assertEqual(content_type, "text/html")
                self.assertEqual(int(length), len(body))
                page = body.decode("cp1252")
                self.assertIn("<title>Tables</title>", page)
                self.assertIn("Information specifically for a ", page)
                table = re.search(r'href="(TABLE\.\d+)">Brake Lining Specifications<', page)
                self.assertIsNotNone(table, page)

                # The link is relative to the navigation page.
                status, headers, body = self.urllib_get(self.pages + table.group(1))
                self.assertEqual(status, 200)
                self.assertEqual(int(headers["Content-Length"]), len(body))
                page = body.decode("cp1252")
                self.assertIn("<b>BRAKE LINING SPECIFICATIONS</b>", page)
                self.assertIn("1.0 at 20\u00b0C", page)
                self.assertIn("<a name=2>[ 2] Replace the linings", page)

    def test_gif_file(self):
        with open(os.path.join(self.install, "html", "brimolt.gif"), "rb") as f:
            gif = f.read()
        self.assertTrue(gif.startswith(b"GIF8"))
        status, headers, body = self.urllib_get(self.base + "/html/brimolt.gif")
        self.assertEqual((status, headers["Content-Type"]), (200, "image/gif"))
        self.assertEqual(int(headers["Content-Length"]), len(gif))
        self.assertEqual(body, gif)
        status, headers, body = self.curl_get(self.base + "/HTML/Brimolt.GIF")
        self.assertEqual((status, headers["content-type"]), (200, "image/gif"))
        self.assertEqual(body, gif)

    def test_head_answers_the_headers_alone(self):
        status, headers, _ = self.curl_get(self.base + "/html/kez.css", "--head")
        self.assertEqual((status, headers["content-type"]), (200, "text/css"))
        status, headers, body = self.urllib_get(self.base + "/html/kez.css", "HEAD")
        self.assertEqual((status, body), (200, b""))
        self.assertGreater(int(headers["Content-Length"]), 0)

    def test_refusals_and_missing_pages(self):
        cases = [
            ("/kez.ini", 403),
            ("/%2e%2e/install/kez.ini", 403),
            ("/registry.reg", 403),
            ("/html/missing.gif", 404),
            ("/BRiSHOP.99999/NAVCOLLECTION", 404),
        ]
        for path, expected in cases:
            with self.subTest(path=path):
                status, headers, body = self.urllib_get(self.base + path)
                self.assertEqual(status, expected)
                self.assertEqual(headers["Content-Type"], "text/html")
                self.assertEqual(int(headers["Content-Length"]), len(body))
                status, _, _ = self.curl_get(self.base + path, "--path-as-is")
                self.assertEqual(status, expected)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
