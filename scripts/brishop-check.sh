#!/usr/bin/env bash
# BRiShop started by hand on the sample installation: headless it says "Press me when done..."
# on standard error, on an X server it shows the box on the screen; either way a client's
# kezshop call is served while it waits and SIGTERM (closing the box) ends it. The parent firm's
# page, from kezshop walking the sample's parts catalog, is fetched with curl and photographed by
# the browser both ways; the pages of a vehicle chosen by its AAIA code are crawled twice. Run
# by scripts/x11-check.sh; the X server parts are skipped without xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
brishop=$PWD/build/bin/brishop
kezshop=$PWD/build/bin/kezshop
out=$PWD/build/brishop-check

# serve LOG [PREFIX...]: BRiShop by hand under PREFIX, a client call, then SIGTERM.
serve() {
  local log=$1
  shift
  "$@" "$brishop" 2>"$log" &
  local pid=$!
  sleep 2
  "$kezshop" stores --progid QSCommercial.rUvirPartsServer >"$log.stores"
  if [ -n "${SHOT:-}" ] && command -v import >/dev/null; then
    import -window root "$SHOT"
  fi
  kill -TERM "$pid"
  wait "$pid"
}

# Under the X server: the same run, the screen taken while the box shows.
if [ "${1:-}" = "--on-display" ]; then
  . "$out/sample/env.sh"
  export KEZ_COM_RUNTIME_DIR="$out/com"
  SHOT="$out/x11-root.png" serve "$out/x11.txt"
  exit 0
fi

rm -rf "$out"
mkdir -p "$out"
build/bin/kezsample "$out/sample" >/dev/null
. "$out/sample/env.sh"
export KEZ_COM_RUNTIME_DIR="$out/com"
sed -i 's/^HTTPPort=.*/HTTPPort=0\r/' "$out/sample/kez.ini"
"$brishop" -RegServer
build/bin/BRiShopVehicleServer -RegServer

serve "$out/headless.txt" env -u DISPLAY
grep -q "Press me when done..." "$out/headless.txt" ||
  { echo "brishop-check: no start-up text headless"; exit 1; }
grep -q "current: Main Street" "$out/headless.txt.stores" ||
  { echo "brishop-check: the client was not served headless"; exit 1; }

# The parent firm's page: kezshop walks the sample's parts catalog (BRiShop started by COM, the
# year, make and model questions answered with their first answers) and holds its objects while
# curl fetches the page of its collection and the browser photographs it, headless and on X11.
"$kezshop" --progid QSCommercial.rUvirPartsServer walk --hold 60 >"$out/parent-walk.txt" &
walk_pid=$!
for _ in $(seq 100); do
  grep -q '^url: ' "$out/parent-walk.txt" && break
  sleep 0.2
done
url=$(sed -n 's/^url: //p' "$out/parent-walk.txt" | sed -E 's#^http://[^:/]+#http://127.0.0.1#')
parent_failed() {
  kill "$walk_pid" 2>/dev/null || true
  echo "brishop-check: the parent firm's page: $*"
  exit 1
}
[ -n "$url" ] || parent_failed "kezshop walk printed no URL: $(cat "$out/parent-walk.txt")"
curl -sf "$url" -o "$out/parent-firm.html" || parent_failed "curl could not fetch $url"
grep -q "<h1>QS Commercial Parts</h1>" "$out/parent-firm.html" || parent_failed "not the catalog's page"
build/bin/kezbrowse --headless --quit-after 5 --screenshot "$out/parent-firm-headless.png" "$url" \
  >/dev/null
shots=("$out/parent-firm-headless.png")
if command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1024x768x24 -noreset" build/bin/kezbrowse --size 640x480 --quit-after 5 \
    --screenshot "$out/parent-firm-x11.png" "$url" >/dev/null
  shots+=("$out/parent-firm-x11.png")
fi
for shot in "${shots[@]}"; do
  [ -s "$shot" ] || parent_failed "no screenshot $shot"
  if command -v convert >/dev/null; then
    # The page's links are blue.
    colours=$(convert "$shot" -format %c histogram:info:-)
    [[ "$colours" == *"(0,0,255)"* ]] || parent_failed "$shot shows no links"
  fi
done
kill "$walk_pid"
wait "$walk_pid" 2>/dev/null || true

# The parent firm's pages of a vehicle chosen by its AAIA code, the catalog's own questions on
# the way among them: every page reached from the first, then each again in the opposite order,
# which must answer as it did (the page crawl of BRiShop's tests, on a sample of its own).
python3 tests/shopserver/objects/brishop_walk_clients.py build/bin/kezsample "$brishop" \
  build/bin/BRiShopVehicleServer "$kezshop" build/bin/kezbrowse build/bin/kezregsvr \
  build/lib/PennicorCatalog.so \
  BrishopWalk.test_every_link_of_the_parent_firms_pages_for_a_coded_vehicle_answers \
  >"$out/coded-vehicle-crawl.txt" 2>&1 ||
  { cat "$out/coded-vehicle-crawl.txt"; echo "brishop-check: the coded vehicle's pages"; exit 1; }

if ! command -v xvfb-run >/dev/null; then
  echo "brishop-check: xvfb-run not found, the X11 part is skipped"
  exit 0
fi
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$0" --on-display
grep -q "current: Main Street" "$out/x11.txt.stores" ||
  { echo "brishop-check: the client was not served on X11"; exit 1; }
if [ -s "$out/x11-root.png" ] && command -v convert >/dev/null; then
  colours=$(convert "$out/x11-root.png" -format %k info:-)
  [ "$colours" -gt 1 ] || { echo "brishop-check: the X screen shows no box"; exit 1; }
fi
echo "brishop-check: BRiShop by hand served a client headless and on X11 and ended with its box;"
echo "  the parent firm's page fetched by curl and shown by the browser headless and on X11, the"
echo "  pages of a vehicle chosen by its code crawled twice ($out)"
