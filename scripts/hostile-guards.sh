#!/usr/bin/env bash
# The guards against a hostile local user, a hostile page and a hostile peer, on a fresh sample
# installation. Each attack either holds or fails the check:
# - a second user swaps the name an estimate is exported to between missing and a link of theirs
#   to a pipe while root exports, over and over: no byte reaches the pipe (as root, with a user
#   made for the run and removed after; skipped otherwise);
# - connections reopened as fast as they close from eight addresses, and clients that ask for a
#   large file and never read it, leave kezhttpd and BRiShop answering other clients; an unknown
#   method is answered 501 at once, a head of 64 KB and more 431;
# - a COM client that says Hello and stops part way through a large frame is closed at the
#   frame's deadline and BRiShop lets go of what it held; silent connections are each closed at
#   their own deadline; a client that floods BRiShop with requests and never reads the answers
#   is dropped while other clients' Hellos are answered at once;
# - pages of hundreds of large pictures and of style rules that walk long rows of siblings load
#   within their bounds and say what they left out.
set -uo pipefail
cd "$(dirname "$0")/.."
bin=$(cd "${KEZ_BIN:-build/bin}" && pwd)
work=$(mktemp -d)
user=
cleanup() {
  [ -z "$user" ] || userdel "$user" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
failures=0
fail() {
  echo "hostile-guards: $*"
  failures=$((failures + 1))
}

sample=$work/sample
"$bin/kezsample" "$sample" >/dev/null || { echo "hostile-guards: no sample installation"; exit 1; }
. "$sample/env.sh"
export KEZ_COM_RUNTIME_DIR="$work/com"
sed -i 's/^HTTPPort=.*/HTTPPort=0\r/' "$sample/kez.ini"
unset DISPLAY

# ---- The estimate export against a name swapped for another user's link to a pipe -----------
if [ "$(id -u)" -eq 0 ] && command -v useradd >/dev/null && command -v runuser >/dev/null; then
  user=kezguard$$
  useradd --no-create-home --shell /usr/sbin/nologin "$user" || user=
fi
if [ -n "$user" ]; then
  shared=$work/shared
  mkdir "$shared" "$work/theirs"
  chmod 1777 "$shared"
  chown "$user" "$work/theirs"
  cp "$sample/estimate/00000000.KEZ" "$shared/"
  runuser -u "$user" -- mkfifo "$work/theirs/pipe"
  # What reaches the pipe is counted until the stop file appears.
  python3 - "$work/theirs/pipe" "$work/stop" "$work/piped" <<'PY' &
import os, sys, time
pipe, stop, out = sys.argv[1:]
fd = os.open(pipe, os.O_RDONLY | os.O_NONBLOCK)
total = 0
while not os.path.exists(stop):
    try:
        total += len(os.read(fd, 65536))
    except BlockingIOError:
        time.sleep(0.001)
open(out, "w").write(str(total))
PY
  reader=$!
  runuser -u "$user" -- python3 - "$work/theirs/pipe" "$shared/last.est" "$work/stop" <<'PY' &
import os, sys
pipe, name, stop = sys.argv[1:]
while not os.path.exists(stop):
    try:
        os.symlink(pipe, name)
        os.unlink(name)
    except OSError:
        pass
PY
  swapper=$!
  for _ in $(seq 300); do
    "$bin/kezest" "$shared" export 00000000.KEZ >/dev/null 2>&1
  done
  touch "$work/stop"
  wait "$swapper" "$reader"
  piped=$(cat "$work/piped" 2>/dev/null || echo unknown)
  [ "$piped" = 0 ] || fail "root's export wrote $piped bytes into another user's pipe"
else
  echo "hostile-guards: the race against a second user needs root and useradd; left out"
fi

# ---- The HTTP servers under churn, stalled readers and odd requests --------------------------
printf 'for all' >"$sample/open.txt"
head -c $((8 << 20)) /dev/zero >"$sample/big.bin"
chmod 644 "$sample/open.txt" "$sample/big.bin"
cat >"$work/http-attacks.py" <<'PY'
import select, socket, sys, threading, time
host, port = sys.argv[1], int(sys.argv[2])
problems = []

def answer(sock, limit=5.0):
    sock.settimeout(limit)
    data = b""
    try:
        while True:
            piece = sock.recv(65536)
            if not piece:
                break
            data += piece
    except OSError:
        pass
    return data

def status(data):
    parts = data.split(b" ", 2)
    return int(parts[1]) if len(parts) > 1 and parts[0].startswith(b"HTTP/") else 0

def ask(request=b"GET /open.txt HTTP/1.0\r\n\r\n", source="127.0.0.1"):
    sock = socket.socket()
    sock.bind((source, 0))
    sock.settimeout(5)
    sock.connect((host, port))
    sock.sendall(request)
    started = time.monotonic()
    got = status(answer(sock))
    sock.close()
    return got, time.monotonic() - started

# Connections reopened as they close: 400 from eight addresses, about 250 a second.
stop = threading.Event()
def churn(source):
    open_ = []
    while not stop.is_set():
        while len(open_) < 50:
            s = socket.socket()
            s.bind((source, 0))
            try:
                s.connect((host, port))
            except OSError:
                s.close()
                break
            open_.append(s)
        ready, _, _ = select.select(open_, [], [], 0.05)
        for s in ready:
            open_.remove(s)
            s.close()
        time.sleep(0.03)
    for s in open_:
        s.close()
churners = [threading.Thread(target=churn, args=("127.0.0.%d" % (10 + n),)) for n in range(8)]
for t in churners:
    t.start()
time.sleep(1.5)
refused = []
for _ in range(22):
    got, took = ask()
    if got != 200:
        refused.append("%d after %.1f s" % (got, took))
    time.sleep(0.1)
stop.set()
for t in churners:
    t.join()
if refused:
    problems.append("under churn %d of 22 requests were not served (%s)" %
                    (len(refused), ", ".join(refused)))
time.sleep(2.5)

# Clients that ask for a large file and never read it, 32 from each of five addresses.
stalled = []
for n in range(160):
    s = socket.socket()
    s.bind(("127.0.0.%d" % (20 + n // 32), 0))
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.connect((host, port))
    s.sendall(b"GET /big.bin HTTP/1.0\r\n\r\n")
    stalled.append(s)
time.sleep(1.5)
refused = 0
for source in ["127.0.0.1"] * 8 + ["127.0.0.20"] * 4:
    got, _ = ask(source=source)
    refused += got != 200
for s in stalled:
    s.close()
if refused:
    problems.append("past clients that never read %d of 12 requests were not served" % refused)

# Odd requests are answered at once.
for request, want in [(b"DELETE /open.txt HTTP/1.0\r\n", 501),
                      (b"XGETX /open.txt HTTP/1.0\r\n\r\n", 501),
                      (b"GET /open.txt HTTP/1.0\r\nCookie: " + b"c" * 70000 + b"\r\n\r\n", 431)]:
    got, took = ask(request)
    if got != want or took > 2:
        problems.append("%r... was answered %d after %.1f s, not %d at once" %
                        (request[:12], got, took, want))
for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
PY

# wait_for PATTERN FILE: waits up to 30 s until a line of the file matches.
wait_for() {
  for _ in $(seq 300); do
    grep -q "$1" "$2" 2>/dev/null && return
    sleep 0.1
  done
}

# http_attacks NAME URL: the attacks on the server at the URL's host and port.
http_attacks() {
  local hostport=${2#http://}
  hostport=${hostport%%/*}
  local port=${hostport##*:}
  timeout -k 2 120 python3 "$work/http-attacks.py" 127.0.0.1 "$port" >"$work/$1-attacks.txt" 2>&1 ||
    fail "$1: $(tr '\n' ';' <"$work/$1-attacks.txt")"
}

timeout -k 2 150 "$bin/kezhttpd" --port 0 --car 1068 >"$work/httpd.out" 2>&1 &
httpd=$!
wait_for '^http://' "$work/httpd.out"
http_attacks kezhttpd "$(grep -m1 '^http://' "$work/httpd.out")"
kill "$httpd" 2>/dev/null
wait "$httpd" 2>/dev/null

# BRiShop, started by COM for a client that holds its objects meanwhile.
"$bin/brishop" -RegServer >/dev/null 2>&1
"$bin/BRiShopVehicleServer" -RegServer >/dev/null 2>&1
timeout -k 2 150 "$bin/kezshop" walk --car 1068 --steps 1 --hold 120 >"$work/walk.out" 2>&1 &
walk=$!
wait_for '^url: ' "$work/walk.out"
url=$(sed -n 's/^url: //p' "$work/walk.out")
if [ -z "$url" ]; then
  fail "BRiShop: kezshop walk printed no address: $(head -c 300 "$work/walk.out")"
else
  http_attacks BRiShop "$url"
  # The COM attacks on BRiShop's apartment: its socket is the one a brishop process listens at.
  timeout -k 2 60 python3 - "$KEZ_COM_RUNTIME_DIR" <<'PY' >"$work/com-attacks.txt" 2>&1 ||
import os, socket, stat, struct, sys, time
folder = sys.argv[1]
frame_deadline, hello_deadline = 10.0, 5.0
server = path = None
for name in os.listdir(folder):
    pid = name.split("-")[0]
    full = os.path.join(folder, name)
    try:
        if pid.isdigit() and stat.S_ISSOCK(os.lstat(full).st_mode) and \
                open("/proc/%s/comm" % pid).read().strip() == "brishop":
            server, path = pid, full
    except OSError:
        pass
if not path:
    sys.exit("no socket of BRiShop in " + folder)

def resident():
    for line in open("/proc/%s/status" % server):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0

def connect():
    s = socket.socket(socket.AF_UNIX)
    s.connect(path)
    return s

def frame(kind, call, payload):
    return struct.pack("<IBI", 5 + len(payload), kind, call) + payload

# A Hello names an apartment of the process that sends it.
name = b"%d-2-abc" % os.getpid()
hello = frame(1, 1, struct.pack("<HI", 2, len(name)) + name)

def greeted():
    s = connect()
    s.sendall(hello)
    s.settimeout(5)
    return s, len(s.recv(256)) > 13

problems = []
def closed_at_deadline(s, opened, deadline, what):
    s.settimeout(max(0.1, opened + deadline + 2 - time.monotonic()))
    try:
        closed = s.recv(1) == b""
    except socket.timeout:
        closed = False
    except OSError:
        closed = True
    if not closed:
        problems.append(what + " outlived its deadline")
    elif time.monotonic() - opened < deadline - 0.5:
        problems.append(what + " was closed before its deadline")
    s.close()

# Four clients each say Hello, then send 32 MB of a frame of 48 MB, and nothing more. BRiShop
# keeps up to 64 MB of freed memory for its next requests (ServerHeap.h); beyond that, what the
# connections held goes back once they are closed.
before = resident()
stalled = []
for n in range(4):
    s, answered = greeted()
    if not answered:
        problems.append("no answer to the Hello")
    s.sendall(struct.pack("<IBI", 48 << 20, 5, 2))
    chunk = b"x" * (1 << 20)
    for _ in range(32):
        s.sendall(chunk)
    stalled.append((s, time.monotonic()))
for s, started in stalled:
    closed_at_deadline(s, started, frame_deadline, "a connection stopped part way through a frame")
kept = (64 + 8) * 1024
for _ in range(100):
    if resident() - before < kept:
        break
    time.sleep(0.05)
if resident() - before >= kept:
    problems.append("BRiShop still holds %d kB after the connections ended" % (resident() - before))
# Silent connections opened a second apart are each closed at their own deadline.
silent = []
for _ in range(3):
    silent.append((connect(), time.monotonic()))
    time.sleep(1)
for s, opened in silent:
    closed_at_deadline(s, opened, hello_deadline, "a silent connection")

# A client that asks and asks and never reads the answers: BRiShop drops it, answering another
# client's Hello at once meanwhile, and holds little for it.
import threading
before = resident()
flooder, _ = greeted()
flooder.settimeout(None)
requests = b"".join(frame(3, n + 1, b"\0" * 24) for n in range(1000))
flood_ended = []
def flood():
    started = time.monotonic()
    try:
        while time.monotonic() - started < 30:
            flooder.sendall(requests)
    except OSError:
        flood_ended.append(time.monotonic() - started)
threading.Thread(target=flood, daemon=True).start()
slowest = held = 0
for _ in range(40):
    asked = time.monotonic()
    try:
        other, answered = greeted()
        other.close()
    except OSError:
        answered = False
    slowest = max(slowest, time.monotonic() - asked if answered else 99)
    held = max(held, resident() - before)
    if flood_ended:
        break
    time.sleep(0.25)
if not flood_ended:
    problems.append("a client that never reads was not dropped")
if slowest > 2:
    problems.append("another client's Hello waited %.1f s beside one that never reads" % slowest)
if held > 16 * 1024:
    problems.append("BRiShop held %d kB for a client that never reads" % held)
flooder.close()
for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
PY
    fail "BRiShop's COM: $(tr '\n' ';' <"$work/com-attacks.txt")"
fi
kill "$walk" 2>/dev/null
wait "$walk" 2>/dev/null

# ---- Pages that would exhaust the browser's memory or time -----------------------------------
python3 - "$work/pages" <<'PY'
import os, struct, sys, zlib
folder = sys.argv[1]
os.makedirs(folder)
side = 4096
raw = (b"\0" + b"\0\x80\0" * side) * side
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)) +
       chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
for n in range(500):
    open(os.path.join(folder, "p%d.png" % n), "wb").write(png)
for count in (100, 500):
    with open(os.path.join(folder, "pictures%d.htm" % count), "w") as page:
        page.write("<html><body>" + "".join('<img src="p%d.png">' % n for n in range(count)) +
                   "</body></html>")
for rules in (1, 10):
    css = "".join("p.c%d ~ p { padding-left: 1px }\n" % n for n in range(rules))
    with open(os.path.join(folder, "siblings%d.htm" % rules), "w") as page:
        page.write("<html><head><style>" + css + "</style></head><body>" + "<p>x</p>" * 20000 +
                   "</body></html>")
PY
# browse PAGE WHAT: the page loads within 30 s in 2 GB of address space and says it left WHAT out.
browse() {
  (ulimit -v $((2 << 20)) && timeout -k 2 30 "$bin/kezbrowse" --headless --dump-text "$work/pages/$1") \
    >"$work/$1.out" 2>&1
  local rc=$?
  if [ "$rc" -ne 0 ]; then
    fail "kezbrowse $1 ended with $rc: $(grep -v '^x' "$work/$1.out" | head -c 300)"
  elif ! grep -q "left out" "$work/$1.out" || ! grep -q "$2" "$work/$1.out"; then
    fail "kezbrowse $1 did not say what it left out"
  fi
}
browse pictures100.htm "pictures"
browse pictures500.htm "pictures"
browse siblings1.htm "style rules"
browse siblings10.htm "style rules"

if [ "$failures" -ne 0 ]; then
  echo "hostile-guards: $failures failures"
  exit 1
fi
echo "hostile-guards: every guard held"
