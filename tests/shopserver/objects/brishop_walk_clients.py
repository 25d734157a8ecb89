#!/usr/bin/env python3
"""The maker's servers in three processes on a sample installation: kezshop (the client),
BRiShopVehicleServer (the client's vehicle) and BRiShop. kezshop walk resolves vehicles by a
recorded car, by AAIA codes with one and two cars and by the four questions, and, holding its
objects, lets curl and Python's urllib fetch the navigation, parts-and-labor and node pages and
a GIF, kezbrowse renders a navigation page to PNG, and hostile node requests get 404 while the
server goes on. The parent firm's catalog server, over the parts catalog registered in the
installation, is walked through its year, make and model questions and serves its page.

Every page reachable from the first page of the maker's repair and parts servers (car 1068) and
of the parent firm's parts server is crawled as a shop system's browser meets it: each link and
picture answers 200, pages have balanced markup (a size set inside an article's centred text
may end after the centring, as the article conversion writes it), no escaped HTML, no bare
ampersand, no text escaped twice, no template tag but those the page builder keeps and no link a
browser cannot follow, pictures are valid (ImageMagick's identify), and every page fetched
again, in the opposite order, is what it was. The markup check itself is tried on a few pieces
of markup.

Usage: brishop_walk_clients.py KEZSAMPLE BRISHOP VEHICLESERVER KEZSHOP KEZBROWSE KEZREGSVR
       PENNICORCATALOG
"""

import html.parser
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.parse
import urllib.request

sys.dont_write_bytecode = True  # nothing is written beside the sources
from shop_sample import sample_installation  # noqa: E402

KEZSAMPLE, BRISHOP, VEHICLESERVER, KEZSHOP, KEZBROWSE, KEZREGSVR, PENNICOR = sys.argv[1:8]


IDENTIFY = shutil.which("identify")
# Elements without an end tag, and those whose end tag a browser infers.
EMPTY_ELEMENTS = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
                  "param", "source", "track", "wbr"}
OPTIONAL_END = {"p", "li", "td", "th", "tr", "dt", "dd", "option", "thead", "tbody"}
TEMPLATE_TAG = re.compile(r"<[A-Za-z_][A-Za-z0-9_]* />")
# The template tags a finished page keeps as the page builder leaves them: the places where
# groups of a name go (the last of a run leaves its own for a next one, and a page without
# groups of a name keeps their place), the vehicle's text on a page of no vehicle, and the
# values some groups of a name lack (a table cell's notes, a part's maker). Any other is a value
# a template asks of a group that never has it.
KEPT_TAGS = {"VehicleString", "noteText", "Manufacturer",
             "Vehicle", "IT", "Component", "Bitmap", "Part2", "AftermarketPart",
             "ServiceInterval", "PROM", "PROM_TSB", "Article", "Spec", "Table", "Row", "Column",
             "Line", "MessageElement", "PartElement", "LaborElement",
             "BeforeMessage", "AfterMessage", "ServiceIntervalElement", "QSPartGroupData",
             "QSPartGroupQuery"}
ESCAPED_HTML = re.compile(r"&lt;/?(html|head|body|p|a|img|br|div|table|h[1-6])\b", re.I)
# An ampersand that starts no character reference: a text written into the page unescaped.
BARE_AMPERSAND = re.compile(r"&(?!#[0-9]+;|#[xX][0-9A-Fa-f]+;|[A-Za-z][A-Za-z0-9]*;)")
# A character reference escaped again: a text escaped twice ("&amp;amp;").
TWICE_ESCAPED = re.compile(r"&amp;(#[0-9]+|#[xX][0-9A-Fa-f]+|[A-Za-z][A-Za-z0-9]*);")


class PageChecker(html.parser.HTMLParser):
    """The links of a page and what is wrong with its markup."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.links = []
        self.open = []
        self.problems = []

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name in ("href", "src") and value:
                self.links.append(value)
        if tag not in EMPTY_ELEMENTS:
            self.open.append(tag)

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if tag not in EMPTY_ELEMENTS:
            self.open.pop()

    def handle_endtag(self, tag):
        if tag in EMPTY_ELEMENTS:
            self.problems.append("</%s>" % tag)
            return
        if tag not in self.open:
            self.problems.append("</%s> closes nothing" % tag)
            return
        taken_up = []
        while self.open[-1] != tag:
            inner = self.open.pop()
            if tag == "center" and inner == "font":
                # An article's size set inside its centred text ends at the line's end: a
                # browser ends it with the centring and takes it up again for the text after,
                # up to its own end tag, which must still come.
                taken_up.append(inner)
            elif inner not in OPTIONAL_END:
                self.problems.append("<%s> left open inside <%s>" % (inner, tag))
        self.open.pop()
        self.open += reversed(taken_up)

    def close(self):
        super().close()
        left = [tag for tag in self.open if tag not in OPTIONAL_END]
        if left:
            self.problems.append("left open: %s" % left)


def page_problems(text):
    checker = PageChecker()
    checker.feed(text)
    checker.close()
    problems = checker.problems
    problems += ["template tag %s" % tag for tag in sorted(set(TEMPLATE_TAG.findall(text)))
                 if tag[1:-3].lower() not in EMPTY_ELEMENTS and tag[1:-3] not in KEPT_TAGS]
    if ESCAPED_HTML.search(text):
        problems.append("escaped HTML")
    bare = BARE_AMPERSAND.search(text)
    if bare:
        problems.append("a bare & in %r" % text[max(0, bare.start() - 30):bare.end() + 30])
    twice = TWICE_ESCAPED.search(text)
    if twice:
        problems.append("escaped twice: %r" % text[max(0, twice.start() - 30):twice.end() + 30])
    if "Error reading link information" in text:
        problems.append("a reference that could not be read")
    problems += ["link %s" % link for link in checker.links if link.lower().startswith("br:")]
    return problems, checker.links


def fetch(url):
    try:
        with urllib.request.urlopen(url, timeout=20) as response:
            return response.status, response.headers.get("Content-Type"), response.read()
    except urllib.error.HTTPError as error:
        return error.code, error.headers.get("Content-Type"), error.read()


class PageCheck(unittest.TestCase):
    def test_the_markup_check_takes_the_articles_sizes_and_catches_misnesting(self):
        cases = [
            ("<P><FONT SIZE=+1><CENTER>Title</CENTER>after</FONT></P>", []),
            ("<P><CENTER><FONT SIZE=+1><B>Title</B></CENTER>after</FONT></P>", []),
            ("<P><FONT SIZE=+1><CENTER>Title</FONT></CENTER>after</P>",
             ["<center> left open inside <font>", "</center> closes nothing"]),
            ("<P><CENTER><FONT SIZE=+1>Title</CENTER>after</P>",
             ["<font> left open inside <p>"]),
            ("<CENTER><FONT SIZE=+1>Title</CENTER>", ["left open: ['font']"]),
            ("<CENTER><B>Title</CENTER></B>",
             ["<b> left open inside <center>", "</b> closes nothing"]),
            ("<DIV><FONT SIZE=+1>Title</DIV></FONT>",
             ["<font> left open inside <div>", "</font> closes nothing"]),
        ]
        for text, problems in cases:
            with self.subTest(text=text):
                self.assertEqual(page_problems(text)[0], problems)


class BrishopWalk(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="kez-brishop-walk-")
        cls.env = sample_installation(os.path.join(cls.root, "install"), KEZSAMPLE,
                                      (BRISHOP, VEHICLESERVER), KEZREGSVR, PENNICOR)
        cls.env["KEZ_COM_RUNTIME_DIR"] = os.path.join(cls.root, "com")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def walk(self, *arguments, progid="KIV.rUvirRepairServer"):
        done = subprocess.run([KEZSHOP, "--progid", progid, "walk"] + list(arguments),
                              env=self.env, capture_output=True, text=True, timeout=60)
        return done.returncode, done.stdout, done.stderr

    def test_vehicles_resolve_as_recorded_coded_or_asked(self):
        cases = [
            (["--car", "1068"], 0, ["step 1: Repair Information"]),
            (["--aaia", "12345"], 0, ["step 1: Repair Information"]),
            # Two cars of the code: the question is answered with its first car.
            (["--aaia", "22222"], 0, ["question: Select the correct vehicle", "step 1:"]),
            ([], 0, ["question: Select the correct year", "question: Select the correct make",
                     "question: Select the correct model",
                     "question: Select the correct engine", "step 1:"]),
            # The one car of the code has no data: the navigation fails and says so.
            (["--aaia", "40000"], 1, []),
        ]
        for arguments, code, lines in cases:
            with self.subTest(arguments=arguments):
                result, out, err = self.walk(*arguments)
                self.assertEqual(result, code, out + err)
                found = [line for line in out.splitlines()
                         if any(line.startswith(want) for want in lines)]
                self.assertEqual(len(found), len(lines), out)
                if code:
                    self.assertIn("0x80018002", err)

    def test_clients_fetch_the_pages_while_kezshop_holds_them(self):
        walker = subprocess.Popen([KEZSHOP, "walk", "--car", "1068", "--steps", "1",
                                   "--hold", "30"], env=self.env, stdout=subprocess.PIPE,
                                  text=True)
        try:
            lines = [walker.stdout.readline() for _ in range(2)]
            self.assertEqual(lines[0], "step 1: Repair Information (4 entries)\n")
            match = re.match(r"url: (http://[^:/]+:\d+/BRiSHOP\.\d+/)NavCollection\.-?\d+$",
                             lines[1].strip())
            self.assertTrue(match, lines)
            base = match.group(1).replace(
                re.match(r"http://([^:/]+)", match.group(1)).group(1), "127.0.0.1", 1)

            status, kind, page = fetch(base + "NavCollection")
            self.assertEqual((status, kind), (200, "text/html"))
            self.assertIn(b"Information specifically for a 1995 Jeep Cherokee", page)
            # The engine, the second entry after "Vehicle": its first entry's page holds a figure.
            engine = re.search(rb'href="(NavCollection\.-?\d+\.2)"', page).group(1).decode()
            status, kind, page = fetch(base + engine)
            self.assertEqual((status, kind), (200, "text/html"))
            self.assertIn(b"Engine, 4.0L L6 VIN S", page)
            link = re.search(rb'href="(NavCollection\.-?\d+\.1)"', page).group(1).decode()

            curl = subprocess.run(["curl", "-s", "-w", "\\n%{http_code} %{content_type}",
                                   base + link], capture_output=True, timeout=30)
            body, _, tail = curl.stdout.rpartition(b"\n")
            self.assertEqual(tail, b"200 text/html")
            figure = re.search(rb'<IMG SRC="http://[^/]+/BRiSHOP\.\d+/(\.DbNode\.\d+)"', body)
            self.assertTrue(figure, body[:2000])
            status, kind, gif = fetch(base + figure.group(1).decode())
            self.assertEqual((status, kind), (200, "image/gif"))
            self.assertEqual(gif[:4], b"GIF8")

            picture = os.path.join(self.root, "navigation.png")
            subprocess.run([KEZBROWSE, "--headless", "--screenshot", picture, "--quit-after",
                            "5", base + link], env=self.env, check=True, timeout=60,
                           stdout=subprocess.DEVNULL)
            with open(picture, "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

            status, kind, page = fetch(base + "PLDATA")
            self.assertIn(status, (200, 404))
            for hostile in (".DbNode.0", ".DbNode.-1", ".DbNode.2147483647", ".DbNode.7",
                            "DbNode"):
                self.assertEqual(fetch(base + hostile)[0], 404, hostile)
            # Another id names no server.
            other = re.sub(r"BRiSHOP\.\d+", "BRiSHOP.1", base)
            if other != base:
                self.assertEqual(fetch(other + "NavCollection")[0], 404)
            self.assertEqual(fetch(base + "NavCollection")[0], 200)
        finally:
            walker.kill()
            walker.wait()
            walker.stdout.close()

    def test_the_parent_firms_catalog_is_walked_and_its_page_served(self):
        walker = subprocess.Popen([KEZSHOP, "--progid", "QSCommercial.rUvirPartsServer", "walk",
                                   "--steps", "2", "--hold", "30"], env=self.env,
                                  stdout=subprocess.PIPE, text=True)
        try:
            lines = [walker.stdout.readline() for _ in range(6)]
            self.assertEqual(lines[:3], ["question: Select the correct year\n",
                                         "question: Select the correct make\n",
                                         "question: Select the correct model\n"])
            self.assertTrue(lines[3].startswith("step 1: QS Commercial Parts"), lines)
            match = re.match(r"url: (http://[^:/]+:\d+/BRiSHOP\.\d+/)NavCollection\.-?\d+$",
                             lines[5].strip())
            self.assertTrue(match, lines)
            base = match.group(1).replace(
                re.match(r"http://([^:/]+)", match.group(1)).group(1), "127.0.0.1", 1)
            status, kind, page = fetch(base + "NavCollection")
            self.assertEqual((status, kind), (200, "text/html"))
            self.assertIn(b"<h1>QS Commercial Parts</h1>", page)
            self.assertTrue(re.search(rb'href="NavCollection\.-1\.1"', page), page)
        finally:
            walker.kill()
            walker.wait()
            walker.stdout.close()


    def test_two_shop_systems_open_the_parent_firms_server_at_once(self):
        # No server runs for a runtime folder of the test's own: both shop systems start
        # BRiShop, whose two catalogs each start the supplier's server, one while the other
        # waits for it.
        runtime = os.path.join(self.root, "com-two")
        os.mkdir(runtime, 0o700)
        env = dict(self.env, KEZ_COM_RUNTIME_DIR=runtime)
        started = time.monotonic()
        walkers = [subprocess.Popen([KEZSHOP, "--progid", "QSCommercial.rUvirPartsServer",
                                     "walk", "--car", "1068", "--steps", "2"], env=env,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                   for _ in range(2)]
        for walker in walkers:
            out, err = walker.communicate(timeout=60)
            self.assertEqual(walker.returncode, 0, out + err)
            self.assertIn("step 2: QS Commercial Parts", out)
        self.assertLess(time.monotonic() - started, 15)

    # ---- Every page a server serves, reached from its first page ----

    def crawl(self, progid, *arguments):
        """Walks the server, then fetches every link of every page it serves; then every page
        once more in the opposite order, and each must be what it was: an address names its
        page whatever was visited before."""
        walker = subprocess.Popen([KEZSHOP, "--progid", progid, "walk"] + list(arguments) +
                                  ["--hold", "120"], env=self.env, stdout=subprocess.PIPE,
                                  text=True)
        try:
            first = None
            for line in walker.stdout:
                if line.startswith("url: "):
                    first = line[5:].strip()
                    break
            self.assertTrue(first, "kezshop printed no URL")
            host = re.match(r"http://([^:/]+)", first).group(1)
            local = lambda url: url.replace("http://%s" % host, "http://127.0.0.1", 1)
            first = local(first)
            server = re.match(r"(http://[^/]+/)", first).group(1)
            seen = {}
            pages = {}
            waiting = [first]
            while waiting:
                url = waiting.pop(0)
                if url in seen:
                    continue
                status, kind, body = fetch(url)
                seen[url] = status
                with self.subTest(url=url):
                    self.assertEqual(status, 200)
                    if kind == "text/html":
                        text = body.decode("latin-1")
                        problems, links = page_problems(text)
                        self.assertEqual(problems, [])
                        pages[url] = body
                        found = [local(urllib.parse.urljoin(url, link)).split("#")[0]
                                 for link in links]
                        found = [link for link in found
                                 if link.startswith(server) and link not in seen]
                        waiting += found
                    elif kind.startswith("image/") and IDENTIFY:
                        picture = subprocess.run([IDENTIFY, "-"], input=body,
                                                 capture_output=True)
                        self.assertEqual(picture.returncode, 0, picture.stderr)
            for url, body in reversed(list(pages.items())):
                with self.subTest(again=url):
                    self.assertEqual(fetch(url)[2], body)
            self.pages = pages
            return seen
        finally:
            walker.kill()
            walker.wait()
            walker.stdout.close()

    def test_every_link_of_the_makers_repair_pages_answers(self):
        seen = self.crawl("KIV.rUvirRepairServer", "--car", "1068")
        self.assertGreater(len(seen), 100)

    def test_every_link_of_the_makers_parts_pages_answers(self):
        seen = self.crawl("KIV.rUvirPartsServer", "--car", "1068")
        self.assertGreater(len(seen), 10)

    def test_every_link_of_the_parent_firms_parts_pages_answers(self):
        seen = self.crawl("QSCommercial.rUvirPartsServer", "--steps", "1")
        self.assertGreater(len(seen), 5)

    def test_every_link_of_the_parent_firms_pages_for_a_coded_vehicle_answers(self):
        # The catalog asks its own questions on the way (the engine, the rear brakes), and an
        # answer changes the catalog's vehicle: their pages are fetched twice like the others.
        seen = self.crawl("QSCommercial.rUvirPartsServer", "--aaia", "12345", "--steps", "1")
        self.assertGreater(len(seen), 20)
        questions = [url for url, body in self.pages.items() if b'class="question"' in body]
        self.assertTrue(questions, "no question page was crawled")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
