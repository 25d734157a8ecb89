#!/usr/bin/env bash
# Every command-line program on cut-short and odd inputs of a fresh sample installation: a crash
# (a signal), a hang (no end within the time limit) or exit 0 for a damaged or unusable input
# fails the check. Each program's own error text is its business; only the outcome is checked.
set -uo pipefail
cd "$(dirname "$0")/.."
bin=$(cd "${KEZ_BIN:-build/bin}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bin/kezsample" "$work/sample" >/dev/null || { echo "hostile-inputs: no sample installation"; exit 1; }
export KEZ_REGISTRY="$work/sample/registry.reg" KEZ_WINDIR="$work/sample/windows"
# The library fennixcall loads shows its boxes on a display when there is one, where they would
# wait for a user.
unset DISPLAY
sample=$work/sample
adb=$sample/drive_c/BRIMOLTData/BRDOM2611/data/main.adb
estimate=$sample/estimate/00000000.KEZ
failures=0

# run EXPECT PROGRAM ARG...: EXPECT "refused" wants a non-zero exit, "any" only no crash or hang.
# Runs go in parallel, a few at a time; each writes its verdict for the end of the script. With
# RUN_FOLDER set the program runs in that folder.
jobs_at_once=$(nproc 2>/dev/null || echo 2)
count=0
run() {
  local expect=$1
  shift
  count=$((count + 1))
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_at_once" ]; do
    wait -n
  done
  (
    [ -z "${RUN_FOLDER:-}" ] || cd "$RUN_FOLDER" || exit
    timeout -k 2 20 "$bin/$1" "${@:2}" </dev/null >"$work/out$count" 2>&1
    rc=$?
    problem=
    if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
      problem="hung"
    elif [ "$rc" -ge 128 ]; then
      problem="crashed (signal $((rc - 128)))"
    elif [ "$expect" = refused ] && [ "$rc" -eq 0 ]; then
      problem="exited 0"
    fi
    if [ -n "$problem" ]; then
      echo "hostile-inputs: $* $problem: $(head -c 300 "$work/out$count")" >"$work/failed$count"
    fi
  ) &
}

# cut FILE PERCENT: the first PERCENT of the file, as a file of the same extension.
cut_file() {
  local name
  name=$(basename "$1")
  local out="$work/cut$2-$name"
  head -c $(($(stat -c %s "$1") * $2 / 100)) "$1" >"$out"
  echo "$out"
}

mkdir -p "$work/folder"
head -c 4096 /dev/urandom >"$work/noise.bin"
: >"$work/empty.bin"

for percent in 5 60; do
  for image in "$sample"/images/figure.gif "$sample"/images/photo.png "$sample"/images/photo.jpg; do
    run refused kezimage "$(cut_file "$image" $percent)" "$work/out.png"
  done
  run refused adbdump "$(cut_file "$adb" $percent)"
  for notes in "$sample"/annotate/*.ano; do
    [ -f "$notes" ] && run refused kezanno "$(cut_file "$notes" $percent)"
  done
  run refused cardb "$(cut_file "$sample/brimolt.car" $percent)" years
  run refused iso2html --kind 0 "$(cut_file "$sample/articles/wheel-torque.tbl" $percent)"
  mkdir -p "$work/est$percent"
  cp "$(cut_file "$estimate" $percent)" "$work/est$percent/00000000.KEZ"
  run refused kezest "$work/est$percent" show 00000000.KEZ
  mkdir -p "$work/jobs$percent"
  cp "$(cut_file "$sample/estimate/custom.dat" $percent)" "$work/jobs$percent/custom.dat"
  run refused kezest "$work/jobs$percent" jobs
  run refused kezest "$work/est$percent" print 00000000.KEZ
  run refused pagelayout --adb "$(cut_file "$adb" $percent)" --node 60000
  run any iso2html "$(cut_file "$sample/articles/engine-oil.iso" $percent)"
done
run any kezprint --article "$(cut_file "$sample/articles/engine-oil.iso" 50)"
# Estimate files made sparse or padded in a shared folder are read by their records, never
# whole: the index made a terabyte long (listed as far as its records go, and named damaged), a
# terabyte of nothing as the index, an estimate padded to 3 GB (shown), and the shop jobs made a
# terabyte long or a terabyte of nothing (refused).
for sparse in long nothing; do
  mkdir -p "$work/sparse-$sparse"
  cp "$estimate" "$sample/estimate/DIR.KEZ" "$sample/estimate/custom.dat" "$work/sparse-$sparse/"
  [ "$sparse" = long ] || truncate -s 0 "$work/sparse-$sparse/DIR.KEZ" "$work/sparse-$sparse/custom.dat"
  truncate -s 1T "$work/sparse-$sparse/DIR.KEZ" "$work/sparse-$sparse/custom.dat"
  truncate -s 3G "$work/sparse-$sparse/00000000.KEZ"
  run refused kezest "$work/sparse-$sparse" list
  run any kezest "$work/sparse-$sparse" show 00000000.KEZ
  run refused kezest "$work/sparse-$sparse" jobs
done

# The parts-data library reads the vehicle-code map and the vehicle file of the folder it runs
# in: both cut short, and noise in their place.
for percent in 5 60 noise; do
  folder="$work/shop-$percent"
  mkdir -p "$folder"
  for file in apaacar.map brimolt.car; do
    if [ "$percent" = noise ]; then
      cp "$work/noise.bin" "$folder/$file"
    else
      cp "$(cut_file "$sample/$file" "$percent")" "$folder/$file"
    fi
  done
  RUN_FOLDER=$folder run any fennixcall map 12345 22222 0 -1995
  RUN_FOLDER=$folder run any fennixcall walk 1068 0
done

# Odd inputs: a folder, an empty file, noise, a missing file, a device.
for odd in "$work/folder" "$work/empty.bin" "$work/noise.bin" "$work/missing" /dev/null; do
  run refused kezimage "$odd" "$work/out.png"
  run refused kezanno "$odd"
  run refused adbdump "$odd"
  run refused cardb "$odd" years
  run refused iso2html --kind 0 "$odd"
  run refused kezregsvr -s "$odd"
done
for odd in "$work/folder" "$work/noise.bin" "$work/missing"; do
  run refused pagelayout --adb "$odd" --node 1
  run refused kezest "$odd" show 00000000.KEZ
done
run refused kezrc -o "$work/out.res" "$work/folder"
run refused kezrc -o "$work/out.res" "$work/missing"
run any kezrc -o "$work/out.res" "$work/noise.bin"
run any kezest "$work/folder" list
mkdir -p "$work/jobs-noise"
cp "$work/noise.bin" "$work/jobs-noise/custom.dat"
run refused kezest "$work/jobs-noise" jobs
KEZ_REGISTRY="$work/missing.reg" run refused kezdrive
KEZ_REGISTRY="$work/missing.reg" run refused kezsettings
KEZ_REGISTRY="$work/missing.reg" run refused kezopen
KEZ_REGISTRY="$work/folder" run refused kezsettings
KEZ_REGISTRY="$work/folder" run refused brishop -RegServer
KEZ_REGISTRY="$work/missing.reg" run refused kezshop --client no-such-host.invalid open
KEZ_REGISTRY="$work/missing.reg" run refused kezshop object KIV.IiShopPrice
run refused kezshop object "$(head -c 3000 /dev/zero | tr '\0' x)"
head -c 700 "$KEZ_REGISTRY" >"$work/cut.reg"
KEZ_REGISTRY="$work/cut.reg" run any kezopen
run refused kezdrive insert D "$work/missing" LABEL
run refused fennixcall --library "$work/noise.bin" map 12345
run refused fennixcall --library "$work/missing" map 12345
RUN_FOLDER=$sample run any fennixcall walk 1068 2 99 -5
RUN_FOLDER=$sample run any fennixcall search 1068 "$(head -c 3000 /dev/zero | tr '\0' x)"

# The copy wizard on an installation of its own whose disc list and settings are cut short.
"$bin/kezsample" "$work/wizard" >/dev/null
head -c 300 "$sample/SubsetListP4.xml" >"$work/wizard/SubsetListP4.xml"
head -c 90 "$sample/kez.ini" >"$work/wizard/kez.ini"
KEZ_REGISTRY="$work/wizard/registry.reg" run any halvard --headless --screenshot "$work/wizard.png"
KEZ_REGISTRY="$work/missing.reg" run refused halvard --headless
# The shop-system test client on the same hive, and on one without the AAIA key.
KEZ_REGISTRY="$work/wizard/registry.reg" run any brishopclient --headless --screenshot "$work/client.png"
KEZ_REGISTRY="$work/missing.reg" run any brishopclient --headless
for number in abc 99999999999 -5; do
  run refused halvard --headless --quit-after "$number"
done

run refused kezpictures "$work/missing/folder"
run refused kezpictures "$work/noise.bin"

# Options: unknown ones, malformed and huge numbers.
for program in adbdump cardb gatemoor iso2html kezbrowse kezcopy kezddeclient kezdemo kezdrive kezest \
  kezframe kezhttpd kezonline kezimage kezanno kezopen kezprint kezrc kezregsvr kezsample kezsettings kezvehicle \
  pagelayout kezcatalog kezsupplier fennixcall halvard kezshop kezpictures brutil knobset2 kez \
  brishopclient; do
  run refused "$program" --no-such-option
done
for number in abc 99999999999 -5; do
  run refused kezdemo --headless --quit-after "$number"
  run refused kezframe --headless --quit-after "$number"
  run refused brutil --headless --quit-after "$number"
  run refused knobset2 --headless --quit-after "$number"
  run refused brishopclient --headless --quit-after "$number"
  run refused kez --headless --quit-after "$number"
  run refused kezbrowse --headless --quit-after "$number" "$work/empty.bin"
  run refused adbdump "$adb" --node "$number"
  run refused kezhttpd --port "$number"
  run refused kezonline --port "$number"
  run refused kezshop store "$number"
  run refused kezshop admin list "$number"
  run refused kezshop walk --steps "$number"
  run refused kezshop walk --hold "$number"
  run refused kezopen --car "$number"
  run refused kezcatalog walk --car "$number"
  run refused kezcatalog walk --choose "1,$number"
  run refused fennixcall walk "$number"
  run refused pagelayout --width "$number" --text x
  run refused kezddeclient --timeout "$number"
  run refused kezimage --adb "$adb" --node "$number" --piece 0 "$work/out.png"
done

# The parts catalog: its supplier's stand-in answering from a damaged catalog is not ready, and
# a catalog cut short answers what it holds; odd query arguments are refused.
catalog=$sample/catalog/supplier.txt
for odd in "$work/noise.bin" "$work/missing" "$work/folder" "$(cut_file "$catalog" 50)"; do
  count=$((count + 1))
  hive=$work/catalog$count  # `run` counts on: the names are fixed here
  cp "$KEZ_REGISTRY" "$hive.reg"
  KEZ_REGISTRY="$hive.reg" "$bin/kezsupplier" -RegServer --catalog "$odd" >/dev/null
  expect=refused
  [ "$odd" = "$(cut_file "$catalog" 50)" ] && expect=any
  KEZ_REGISTRY="$hive.reg" KEZ_COM_RUNTIME_DIR="$hive.com" \
    run "$expect" kezcatalog source makes 1995
  # The parent firm's parts server walking a vehicle of that damaged catalog, on a hive of its own.
  cp "$hive.reg" "$hive.walk.reg"
  for server in brishop BRiShopVehicleServer; do
    KEZ_REGISTRY="$hive.walk.reg" "$bin/$server" -RegServer >/dev/null 2>&1
  done
  KEZ_REGISTRY="$hive.walk.reg" KEZ_COM_RUNTIME_DIR="$hive.walkcom" \
    run any kezshop --progid QSCommercial.rUvirPartsServer walk
done
for number in abc 99999999999; do
  run refused kezcatalog source makes "$number"
  run refused kezcatalog walk --aaia "$number"
  run refused kezshop --progid QSCommercial.rUvirPartsServer walk --aaia "$number"
  run refused kezsupplier --catalog "$catalog" --delay "$number"
done
KEZ_REGISTRY="$work/missing.reg" run refused kezcatalog root
# A supplier that answers later than the catalog's deadline (a second on this hive) fails the
# query as the supplier's error; without a deadline the run would hang.
cp "$KEZ_REGISTRY" "$work/stalled.reg"
KEZ_REGISTRY="$work/stalled.reg" "$bin/kezsupplier" -RegServer --catalog "$catalog" --delay 21000 >/dev/null
printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\QSCommercial\\Pennicor Catalog]\r\n"SupplierTimeout"=dword:00000001\r\n' >>"$work/stalled.reg"
KEZ_REGISTRY="$work/stalled.reg" KEZ_COM_RUNTIME_DIR="$work/stalled.com" \
  run refused kezcatalog source makes 1995
# A supplier that answers a word that is no list: the years list holds that word as its one year,
# read as 0: kezcatalog walks on from it to the makes, which the word fills no row of (the walk
# ends at an empty makes list, exit 0), and the parent firm's parts server, finding no car for
# that vehicle, refuses the walk.
cp "$KEZ_REGISTRY" "$work/garbage.reg"
KEZ_REGISTRY="$work/garbage.reg" "$bin/kezsupplier" -RegServer --catalog "$catalog" --raw garbage >/dev/null
for server in brishop BRiShopVehicleServer; do
  KEZ_REGISTRY="$work/garbage.reg" "$bin/$server" -RegServer >/dev/null 2>&1
done
walked=$(KEZ_REGISTRY="$work/garbage.reg" KEZ_COM_RUNTIME_DIR="$work/garbage.com" \
  timeout -k 2 20 "$bin/kezcatalog" walk </dev/null 2>"$work/garbage-walk.err")
rc=$?
if [ "$rc" -ne 0 ] || [ "$walked" != "[type 3] Select a Make" ]; then
  echo "hostile-inputs: kezcatalog walk over a supplier answering garbage exited $rc and printed" \
    "'$(printf '%s' "$walked" | head -c 300)', not an empty makes list:" \
    "$(head -c 300 "$work/garbage-walk.err")" >"$work/failed-garbage-walk"
fi
KEZ_REGISTRY="$work/garbage.reg" KEZ_COM_RUNTIME_DIR="$work/garbage.walkcom" \
  run refused kezshop --progid QSCommercial.rUvirPartsServer walk --car 1068
# The estimate client without a service to answer, and with bytes that are no request.
KEZ_COM_RUNTIME_DIR="$work/runtime" run refused kezddeclient --timeout 1 --id 1
run refused kezddeclient --raw 0g --timeout 1
run refused kezddeclient --raw 123 --timeout 1
# The maintenance utility over an estimates folder with a damaged index and lock files, and
# the options program beside a settings file cut short.
cp "$sample/estimate/DIR.KEZ" "$work/DIR.KEZ.whole"
head -c 100 "$work/DIR.KEZ.whole" >"$sample/estimate/DIR.KEZ"
head -c 4096 /dev/urandom >"$sample/estimate/00000000.LOC"
: >"$sample/estimate/00000001.LOC"
run any brutil --headless
mkdir -p "$work/knobset"
cp "$bin/knobset2" "$bin/knobset2.res" "$work/knobset/"
head -c 20 "$sample/kez.ini" >"$work/knobset/kez.ini"
timeout -k 2 20 "$work/knobset/knobset2" --headless >/dev/null 2>&1 ||
  echo "hostile-inputs: knobset2 beside a cut kez.ini failed" >"$work/failed-knobset"
# BRUTIL run by root, its estimates folder in a folder every user may write: a second user, made
# for the check and removed after, puts a link to a folder only root may read in place of it.
# Backup Estimates and Restore Estimates, chosen from BRUTIL's menu on an X server, must refuse
# the link: nothing of root's folder in the backup, nothing written or moved there. Left out
# as a plain user, or without useradd, Xvfb or xdotool.
if [ "$(id -u)" -eq 0 ] && command -v useradd >/dev/null && command -v xvfb-run >/dev/null &&
  command -v xdotool >/dev/null; then
  (
    shop=$work/brutil-shop
    intruder=kezhostile$$
    mkdir -p "$shop/shared/est" "$shop/secret/est"
    chmod 711 "$work"
    chmod 755 "$shop"
    chmod 777 "$shop/shared"
    chmod 700 "$shop/secret"
    printf 'shop estimate' >"$shop/shared/est/00000000.KEZ"
    printf 'root only' >"$shop/secret/est/00000000.KEZ"
    "$bin/kezsample" "$shop/install" >/dev/null
    sed -i "s|^Estimate=.*|Estimate=$shop/shared/est|" "$shop/install/kez.ini"
    useradd --no-create-home --shell /usr/sbin/nologin "$intruder"
    runuser -u "$intruder" -- sh -c \
      "mv '$shop/shared/est' '$shop/shared/est-was' && ln -s '$shop/secret/est' '$shop/shared/est'"
    userdel "$intruder"
    [ -L "$shop/shared/est" ] || echo "hostile-inputs: the second user could not plant a link" \
      >"$work/failed-brutil-plant"
    # choose DOWNS: Product's item DOWNS steps down, each box it raises answered with Enter.
    cat >"$shop/choose.sh" <<CHOOSE
"$bin/brutil" --quit-after 40 >/dev/null 2>&1 &
frame=\$(timeout 20 xdotool search --sync --onlyvisible --name 'Service Utilities' | head -1)
xdotool windowfocus --sync "\$frame"
xdotool key --delay 150 alt+p \$(printf 'Down %.0s' \$(seq "\$1")) Return
while box=\$(timeout 5 xdotool search --sync --onlyvisible --name '^(Estimates|Restore Estimate Files)$' | head -1) &&
  [ -n "\$box" ]; do
  xdotool windowfocus --sync "\$box" key Return
  sleep 0.5
done
xdotool windowfocus --sync "\$frame" key --delay 150 alt+f x
wait
CHOOSE
    export KEZ_REGISTRY="$shop/install/registry.reg" KEZ_WINDIR="$shop/install/windows"
    timeout -k 2 60 xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash "$shop/choose.sh" 5
    ! grep -rqs 'root only' "$shop/KIVBackup" ||
      echo "hostile-inputs: brutil backed up root's folder through another user's link" \
        >"$work/failed-brutil-link"
    mkdir -p "$shop/KIVBackup/estimate"
    printf 'the backup' >"$shop/KIVBackup/estimate/00000000.KEZ"
    timeout -k 2 60 xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash "$shop/choose.sh" 6
    [ "$(ls "$shop/secret/est")" = 00000000.KEZ ] && [ "$(cat "$shop/secret/est/00000000.KEZ")" = 'root only' ] ||
      echo "hostile-inputs: brutil restored into root's folder through another user's link" \
        >"$work/failed-brutil-restore"
  )
fi

# The windowed programs on a page cut short.
page=$sample/drive_c/BRIMOLTData/BRDOM2611/alliance.htm
run any kezbrowse --headless --dump-text "$(cut_file "$page" 50)"
# A small page of thirty tables inside each other lays out at once.
for _ in $(seq 30); do printf '<table><tr><td>'; done >"$work/deep.htm"
echo deep >>"$work/deep.htm"
run any kezbrowse --headless --dump-text "$work/deep.htm"
# Pages that would exhaust the browser fail to load, or stop at the bounds of their tree of
# frames: half a million elements in one page, eight frames of such pages, and a page that
# frames itself fifty times on every level.
{ printf '<html><body>'; yes '<b>c</b>' | head -c 4194000 | tr -d '\n'; } >"$work/huge.htm"
{ printf '<frameset rows="*,*,*,*,*,*,*,*">'; for _ in $(seq 8); do printf '<frame src="huge.htm">'; done
  printf '</frameset>'; } >"$work/huge-frames.htm"
{ printf '<html><body>'; for _ in $(seq 50); do printf '<iframe src="self.htm"></iframe>'; done
  printf '</body></html>'; } >"$work/self.htm"
# Pictures and text past the page's budgets: a progressive JPEG of 4096 by 4096 pixels with its
# last scan repeated to a thousand scans (alone, and four on a page), four frames of 4 MB of short
# words, and sixteen frames of a row under a 100 KB sheet of rules that walk it. Each is shown as
# far as the budgets allow, well within the time limit.
python3 - "$work/scans.jpg" <<'PY'
import struct, sys
# Grey, every coefficient zero: each block's DC is a one-bit code, an AC scan is end-of-band runs
# of 16384 blocks (a one-bit code and 14 bits each); the refinement of the AC scan is repeated.
side, scans = 4096, 1000
blocks = (side // 8) ** 2
def zero_bits(n):
    return bytes(n // 8) + (bytes([(1 << (8 - n % 8)) - 1]) if n % 8 else b"")
def segment(marker, body):
    return bytes([0xFF, marker]) + struct.pack(">H", len(body) + 2) + body
def scan(ss, se, ah, al, bits):
    return segment(0xDA, bytes([1, 1, 0, ss, se, ah << 4 | al])) + zero_bits(bits)
jpeg = b"\xff\xd8" + segment(0xDB, b"\x00" + b"\x01" * 64)
jpeg += segment(0xC2, struct.pack(">BHHB", 8, side, side, 1) + b"\x01\x11\x00")
jpeg += segment(0xC4, bytes([0x00, 1] + [0] * 15 + [0x00]))
jpeg += segment(0xC4, bytes([0x10, 1] + [0] * 15 + [0xE0]))
jpeg += scan(0, 0, 0, 0, blocks) + scan(1, 63, 0, 1, blocks // 16384 * 15)
jpeg += scan(1, 63, 1, 0, blocks // 16384 * 15) * (scans - 2)
open(sys.argv[1], "wb").write(jpeg + b"\xff\xd9")
PY
{ printf '<html><body>'; for n in 1 2 3 4; do cp "$work/scans.jpg" "$work/scans$n.jpg"; printf '<img src="scans%s.jpg">' $n; done; } >"$work/scans.htm"
{ printf '<html><body>'; yes 'a' | head -c 4190000 | tr '\n' ' '; } >"$work/words.htm"
{ printf '<frameset rows="*,*,*,*">'; for _ in 1 2 3 4; do printf '<frame src="words.htm">'; done
  printf '</frameset>'; } >"$work/words-frames.htm"
for n in $(seq 3200); do printf 'p.c%s ~ p { padding-left: 1px }\n' "$n"; done >"$work/walk.css"
{ printf '<html><head><link rel=stylesheet href="walk.css"></head><body>'; yes '<p>' | head -n 2000 | tr -d '\n'; } >"$work/row.htm"
{ printf '<frameset rows="*">'; for _ in $(seq 16); do printf '<frame src="row.htm">'; done
  printf '</frameset>'; } >"$work/row-frames.htm"
for page in huge huge-frames self scans.jpg scans words-frames row-frames; do
  case $page in *.*) ;; *) page=$page.htm ;; esac
  run any kezbrowse --headless --dump-text "$work/$page"
done

# The shop's HTTP server held by 200 slow clients still answers a real one within seconds, and
# so it does with 128 clients spread over four addresses, each sending a byte of its head every
# half second. A text of the installation that only its owner may read is not served.
printf 'only root' >"$sample/secret.txt"
chmod 600 "$sample/secret.txt"
printf 'for all' >"$sample/open.txt"
chmod 644 "$sample/open.txt"
(
  timeout -k 2 30 "$bin/kezhttpd" --port 0 >"$work/httpd.out" 2>&1 &
  server=$!
  for _ in $(seq 100); do
    grep -q '^http://' "$work/httpd.out" 2>/dev/null && break
    sleep 0.1
  done
  url=$(grep -m1 '^http://' "$work/httpd.out")
  python3 - "$url" <<'PY' || echo "hostile-inputs: kezhttpd held by slow clients did not answer" >"$work/failed-slow"
import socket, sys, time, urllib.error, urllib.parse, urllib.request
url = urllib.parse.urlsplit(sys.argv[1])
slow = []
for _ in range(200):
    s = socket.create_connection((url.hostname, url.port))
    s.sendall(b"GET / HTTP/1.0\r\nX-Slow: 1\r\n")
    slow.append(s)
time.sleep(1.5)
with urllib.request.urlopen(sys.argv[1], timeout=5) as answer:
    answer.read()
for s in slow:
    s.close()
trickling = []
for n in range(128):
    s = socket.socket()
    s.bind(("127.0.0.%d" % (2 + n // 32), 0))
    s.connect((url.hostname, url.port))
    trickling.append(s)
head = b"GET / HTTP/1.0\r\nX-Slow: " + b"s" * 64
for step in range(6):
    for s in trickling:
        try:
            s.send(head[step:step + 1])
        except OSError:
            pass
    time.sleep(0.5)
with urllib.request.urlopen(sys.argv[1], timeout=5) as answer:
    answer.read()
base = "http://%s:%d/" % (url.hostname, url.port)
with urllib.request.urlopen(base + "open.txt", timeout=5) as answer:
    assert answer.read() == b"for all"
try:
    urllib.request.urlopen(base + "secret.txt", timeout=5)
    sys.exit("a text only its owner may read was served")
except urllib.error.HTTPError as refused:
    assert refused.code == 403, refused.code
PY
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
)

# Kez's scripted clicks: an empty or missing text is refused; a text nothing shows (long, or
# of raw bytes) ends the script and the run with a failure, without a crash or a hang.
run refused kez --headless --click ""
run refused kez --headless --commands 32700 --click
# Kez runs one copy at a time (a second one finds the first and ends), so these two run alone.
wait
run refused kez --headless --vehicle 1068 --commands 32700,340 --click "$(head -c 2000 /dev/zero | tr '\0' x)"
wait
run refused kez --headless --vehicle 1068 --commands 32700,341 --click "$(head -c 200 "$work/noise.bin" | tr -d '\0')"

wait
for failed in "$work"/failed*; do
  [ -e "$failed" ] || continue
  cat "$failed"
  failures=$((failures + 1))
done
if [ "$failures" -ne 0 ]; then
  echo "hostile-inputs: $failures failures"
  exit 1
fi
echo "hostile-inputs: every program refused the damaged inputs and none crashed or hung"
