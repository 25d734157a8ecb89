#!/usr/bin/env python3
"""kezonline [--port N]: a stand-in of the online information service on this machine, for
trying the online page of Kez. It prints its base address (the port 56136 unless --port names
one; 0 picks a free port) and serves until it is interrupted:

  /                                   the start page without a vehicle
  /brimolt/<word>~C<id>[~M<car>]~OD~N  a vehicle's page: parts and labor items as XML data
                                      islands with their check boxes and quantity fields, the
                                      cookies the browser sent, a popup, program and outside
                                      links, and links to the pages below
  /brimolt/diagram.htm                the page the popup link shows
  /brimolt/frames.htm                 two frames of the service
  /brimolt/hostile.htm                links no window may follow as written, and boxes and
                                      quantity fields whose ids are no item ids
  /brimolt/items.htm?count=N&other=M  a page of N parts (1 to 50000; 500 unless named) and M
                                      inputs that are no items (0 to 100000; none unless named:
                                      boxes "cxK" and text fields "txK"), for measuring the
                                      items' speed
"""

import argparse
import html
import http.server
import re
import socketserver
import sys
import urllib.parse

DEFAULT_PORT = 56136

# The items each vehicle page offers: id, kind, parent group, its fields.
ITEMS = [
    (101, "PART", ("Brakes", 900), {"NUMBER": "BP-4471", "PRICE": "$48.95",
                                    "DESCRIPTION": "Front brake pads"}),
    (102, "PART", ("Brakes", 900), {"NUMBER": "BR-2210", "PRICE": "$72.10",
                                    "DESCRIPTION": "Front brake rotor"}),
    (201, "LABOR", ("Brakes", 900), {"STANDARD": "1.2", "WARRANTY": "1.0", "SKILL": "B",
                                     "DESCRIPTION": "Replace front brake pads"}),
    (202, "LABOR", ("Cooling", 910), {"STANDARD": "0.8", "WARRANTY": "0.7", "SKILL": "A",
                                      "DESCRIPTION": "Replace thermostat"}),
]

STYLE = ("body{font-family:Arial;margin:8px} h1{font-size:18px;background:#204080;color:#fff;"
         "padding:4px} td{padding:2px 6px} .qty{visibility:hidden} xml{display:none}")


def island(item_id, kind, parent, fields):
    inner = "".join(f"<{name}>{html.escape(value)}</{name}>" for name, value in fields.items())
    name, parent_id = parent
    inner += f"<PARENT><NAME>{html.escape(name)}</NAME><ID>{parent_id}</ID></PARENT>"
    return f'<xml id="{item_id}"><{kind}>{inner}</{kind}></xml>'


def vehicle_page(path, cookies):
    ids = re.search(r"~C(\d+)", path, re.I)
    car = re.search(r"~M(\d+)", path, re.I)
    shown = f"online vehicle {ids.group(1)}, car {car.group(1)}" if car else f"car {ids.group(1)}"
    rows = []
    for item_id, kind, parent, fields in ITEMS:
        label = fields["DESCRIPTION"]
        detail = fields.get("NUMBER") or f'{fields["STANDARD"]} h'
        rows.append(
            f"<tr><td>{island(item_id, kind, parent, fields)}"
            f'<input type="checkbox" id="c{item_id}"></td><td>{html.escape(label)}</td>'
            f"<td>{html.escape(detail)}</td><td><div class=\"qty\" id=\"div{item_id}\">Qty "
            f'<input type="text" id="t{item_id}" value="0" size="6"></div></td></tr>')
    return (
        f"<html><head><title>Brimolt Online - {html.escape(shown)}</title>"
        f"<style>{STYLE}</style></head><body>"
        f"<h1>Brimolt Online: {html.escape(shown)}</h1>"
        f"<p id=\"cookies\">Your settings: {html.escape(cookies or 'none')}</p>"
        f"<table>{''.join(rows)}</table>"
        '<p><a href="br:popup=/brimolt/diagram.htm">Brake diagram</a> | '
        '<a href="br:select_vehicle">Choose another vehicle</a> | '
        '<a href="br:conversion_calculator">Conversion calculator</a></p>'
        '<p><a href="/brimolt/frames.htm">Service bulletins</a> | '
        '<a href="http://partner.example/parts">Parts supplier</a> | '
        '<a href="/brimolt/hostile.htm">Test links</a></p></body></html>')


def diagram_page():
    return ("<html><head><title>Brake diagram</title></head><body style=\"margin:0\">"
            "<div style=\"background:#c02020;width:240px;height:120px\"></div>"
            "<p>Front brake assembly</p></body></html>")


def frames_page():
    return ("<html><head><title>Service bulletins</title></head>"
            "<frameset cols=\"40%,60%\"><frame src=\"/brimolt/list.htm\">"
            "<frame src=\"/brimolt/bulletin.htm\"></frameset></html>")


def hostile_page(base):
    links = ["file:///etc/passwd", "javascript:alert(1)", "\\\\host\\share\\setup.exe",
             "http://base@evil.example/", f"HTTP://{base[7:]}/brimolt/diagram.htm",
             "br:popup=http://evil.example/", "br:popup", "br:no_such_link",
             "https://evil.example/"]
    items = "".join(f'<li><a href="{html.escape(link)}">{html.escape(link)}</a></li>'
                    for link in links)
    return (f"<html><head><title>Test links &amp; more</title></head><body><ul>{items}</ul>"
            '<input type="checkbox" id="c99999999999"><input type="checkbox" id="cx">'
            '<input type="text" id="t99999999999" value="0"><input type="text" id="tx" value="0">'
            # 2^32 + 101 beside item 101's island: an id that wraps would be item 101.
            f'{island(*ITEMS[0])}<input type="checkbox" id="c4294967397">'
            '<input type="text" id="t4294967397" value="0">'
            "</body></html>")


def items_page(count, other):
    others = "".join(f"<input type=checkbox id=cx{k}>" if k % 2 == 0 else f"<input id=tx{k}>"
                     for k in range(other))
    rows = "".join(
        f"<tr><td><xml id={n}><PART><NUMBER>P{n}</NUMBER><DESCRIPTION>Part {n}</DESCRIPTION>"
        f"<PARENT><NAME>Parts</NAME><ID>900</ID></PARENT></PART></xml>"
        f"<input type=checkbox id=c{n}><div class=qty id=div{n}><input id=t{n} value=0></div>"
        f"</td></tr>"
        for n in range(1000, 1000 + count))
    return (f"<html><head><title>Brimolt Online - {count} parts</title><style>{STYLE}</style>"
            f"</head><body><h1>Brimolt Online: {count} parts</h1><table>{rows}</table>"
            f"<p>{others}</p></body></html>")


def query_number(query, name, default, low, high):
    values = urllib.parse.parse_qs(query).get(name, [str(default)])
    try:
        number = int(values[0])
    except ValueError:
        return None
    return number if low <= number <= high else None


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "kezonline"

    def log_message(self, *args):
        pass

    def answer(self, status, body):
        data = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        address = urllib.parse.urlsplit(self.path)
        path = urllib.parse.unquote(address.path)
        base = f"http://{self.server.server_address[0]}:{self.server.server_address[1]}"
        if path in ("", "/"):
            self.answer(200, "<html><head><title>Brimolt Online</title></head><body>"
                             "<h1>Brimolt Online</h1><p>No vehicle is chosen. "
                             "<a href=\"br:select_vehicle\">Choose a vehicle</a></p></body></html>")
        elif re.fullmatch(r"/brimolt/\w*~C\d+(~M\d+)?~OD~N", path, re.I):
            self.answer(200, vehicle_page(path, self.headers.get("Cookie", "")))
        elif path == "/brimolt/diagram.htm":
            self.answer(200, diagram_page())
        elif path == "/brimolt/frames.htm":
            self.answer(200, frames_page())
        elif path == "/brimolt/list.htm":
            self.answer(200, "<html><body><a href=\"/brimolt/bulletin.htm\" target=\"_parent\">"
                             "Bulletin 24-001</a></body></html>")
        elif path == "/brimolt/bulletin.htm":
            self.answer(200, "<html><body><p>Bulletin 24-001: brake noise.</p></body></html>")
        elif path == "/brimolt/hostile.htm":
            self.answer(200, hostile_page(base))
        elif path == "/brimolt/items.htm" and None not in (
                count := query_number(address.query, "count", 500, 1, 50000),
                other := query_number(address.query, "other", 0, 0, 100000)):
            self.answer(200, items_page(count, other))
        else:
            self.answer(404, "<html><body>Not found</body></html>")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    # The plain bind: the server's own looks its host name up, which can wait on the network.
    def server_bind(self):
        socketserver.TCPServer.server_bind(self)
        self.server_name, self.server_port = self.server_address[:2]


def port_number(text):
    if not re.fullmatch(r"\d{1,5}", text) or int(text) > 65535:
        raise argparse.ArgumentTypeError(f"not a port number: {text}")
    return int(text)


def main():
    parser = argparse.ArgumentParser(prog="kezonline", usage="kezonline [--port N]",
                                     description="A stand-in of the online service.")
    parser.add_argument("--port", type=port_number, default=DEFAULT_PORT)
    arguments = parser.parse_args()
    try:
        server = Server(("127.0.0.1", arguments.port), Handler)
    except OSError as error:
        print(f"kezonline: cannot serve on port {arguments.port}: {error.strerror}",
              file=sys.stderr)
        return 1
    print(f"http://127.0.0.1:{server.server_address[1]}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
