#!/usr/bin/env bash
# The window system on its two displays: the demonstration program writes a screenshot headless,
# then runs on an X server (Xvfb) where its window must appear on the screen; the framework's
# document/view program (kezframe) writes its headless screenshot too. Skipped with a message when xvfb-run is not
# installed.
set -euo pipefail
cd "$(dirname "$0")/.."
demo=build/bin/kezdemo
frame=build/bin/kezframe
out=build/x11-check
rm -rf "$out"
mkdir -p "$out"

"$demo" --headless --screenshot "$out/headless.png"
[ -s "$out/headless.png" ] || { echo "x11-check: no headless screenshot"; exit 1; }
"$frame" --headless --screenshot "$out/frame-headless.png"
[ -s "$out/frame-headless.png" ] || { echo "x11-check: no headless screenshot of kezframe"; exit 1; }

if ! command -v xvfb-run >/dev/null; then
  echo "x11-check: xvfb-run not found, the X11 check is skipped"
  exit 0
fi
# The demo ends by itself; the screen is photographed while its window shows.
xvfb-run -a -s "-screen 0 1024x768x24" sh -c \
  "'$demo' --quit-after 3 --screenshot '$out/x11.png' & pid=\$!; sleep 1.5;
   if command -v import >/dev/null; then import -window root '$out/root.png'; fi; wait \$pid"
[ -s "$out/x11.png" ] || { echo "x11-check: no screenshot of the X11 window"; exit 1; }
if [ -s "$out/root.png" ] && command -v convert >/dev/null; then
  # The window stands at (40, 40): its active caption colour must be on the screen.
  pixel=$(convert "$out/root.png" -format '%[pixel:p{300,50}]' info:)
  case "$pixel" in
    *"10,36,106"*) ;;
    *) echo "x11-check: the X screen does not show the window (found $pixel)"; exit 1 ;;
  esac
fi
echo "x11-check: the demo window showed headless and on X11, kezframe headless ($out)"
