#!/usr/bin/env bash
# BRiShopClient on the sample installation with BRiShop and the vehicle server registered: its
# main window headless (brishopclient --headless --quit-after 2 --screenshot), then the robot's
# run of "Create" and the parts server's "Show HTML..." (tests' kez_shopclient_show), which must
# show BRiShop's page fetched over HTTP, headless and on an X server (Xvfb). The X server part is
# skipped without xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
client=$PWD/build/bin/brishopclient
show=$PWD/build/tests/kez_shopclient_show
out=$PWD/build/shopclient-check
rm -rf "$out"
mkdir -p "$out"
build/bin/kezsample "$out/sample" >/dev/null
. "$out/sample/env.sh"
export KEZ_COM_RUNTIME_DIR="$out/com"
sed -i 's/^HTTPPort=.*/HTTPPort=0\r/' "$out/sample/kez.ini"
build/bin/brishop -RegServer
build/bin/BRiShopVehicleServer -RegServer

"$client" --headless --quit-after 2 --screenshot "$out/main-headless.png" 2>/dev/null
[ -s "$out/main-headless.png" ] || { echo "shopclient-check: no headless screenshot"; exit 1; }
page=$(timeout 90 "$show" "$out/parts-html-headless.png") ||
  { echo "shopclient-check: no page headless"; exit 1; }
[ "$page" = "Parts & Labor" ] || { echo "shopclient-check: headless page: $page"; exit 1; }

if ! command -v xvfb-run >/dev/null; then
  echo "shopclient-check: xvfb-run not found, the X11 part is skipped"
  exit 0
fi
page=$(timeout 120 xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$show" --display "$out/parts-html-x11.png") ||
  { echo "shopclient-check: no page on X11"; exit 1; }
[ "$page" = "Parts & Labor" ] || { echo "shopclient-check: X11 page: $page"; exit 1; }
[ -s "$out/parts-html-x11.png" ] || { echo "shopclient-check: no screenshot on X11"; exit 1; }
echo "shopclient-check: the main window headless, the parts HTML dialog with BRiShop's page headless and on X11 ($out)"
