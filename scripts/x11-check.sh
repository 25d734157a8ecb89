#!/usr/bin/env bash
# The window system on its two displays: the demonstration program writes a screenshot headless,
# then runs on an X server (Xvfb) where its window must appear on the screen; the framework's
# document/view program (kezframe) does the same and must end by itself on X11; the browser shows
# the sample installation's partner page both ways, its logo on the screen; Kez starts on the
# sample installation both ways, its main window on the screen. On X11 the robot drives the
# demo's controls through real X events, and rests the pointer on a field of kezframe's form
# until its tip shows, both ways; every printable character typed into each kind of edit control
# arrives as typed (scripts/x11-typing.sh). Skipped with a message when xvfb-run is not installed.
set -euo pipefail
cd "$(dirname "$0")/.."
demo=build/bin/kezdemo
frame=build/bin/kezframe
out=build/x11-check
rm -rf "$out"
mkdir -p "$out"

"$demo" --headless --screenshot "$out/headless.png"
[ -s "$out/headless.png" ] || { echo "x11-check: no headless screenshot"; exit 1; }
"$frame" --headless --robot --screenshot "$out/frame-headless.png" >"$out/frame-robot.txt" ||
  { echo "x11-check: kezframe's robot failed headless: $(cat "$out/frame-robot.txt")"; exit 1; }
[ -s "$out/frame-headless.png" ] || { echo "x11-check: no headless screenshot of kezframe"; exit 1; }

browse=build/bin/kezbrowse
build/bin/kezsample "$out/sample" >/dev/null
page="$out/sample/drive_c/BRIMOLTData/BRDOM2611/alliance.htm"
"$browse" --headless --size 640x480 --screenshot "$out/browse-headless.png" "$page" >/dev/null
[ -s "$out/browse-headless.png" ] || { echo "x11-check: no headless screenshot of a page"; exit 1; }
# The partner logo's colour shows near the top-left corner of a screenshot or of the screen.
shows_logo() {
  command -v convert >/dev/null || return 0
  local colours
  colours=$(convert "$1" -crop "200x120+$2+$2" +repage -format %c histogram:info:-)
  [[ "$colours" == *"(51,102,153)"* ]]
}
shows_logo "$out/browse-headless.png" 0 || { echo "x11-check: the page has no logo headless"; exit 1; }

if ! command -v xvfb-run >/dev/null; then
  echo "x11-check: xvfb-run not found, the X11 check is skipped"
  exit 0
fi
# The demo ends by itself; the screen is photographed as soon as its window shows (x11-poll.sh
# waits for it). The robot types into its dialog and picks items through X events.
poll=scripts/x11-poll.sh
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" sh -c \
  "'$demo' --robot --quit-after 3 --screenshot '$out/x11.png' >'$out/robot.txt' & pid=\$!;
   $poll '$out/root.png' 20 pixel 300 50 10,36,106; wait \$pid" ||
  { echo "x11-check: the demo failed on X11: $(cat "$out/robot.txt")"; exit 1; }
[ -s "$out/x11.png" ] || { echo "x11-check: no screenshot of the X11 window"; exit 1; }
grep -q 'typed "Kez 42", picked "Opel" and "Saloon" through X events' "$out/robot.txt" ||
  { echo "x11-check: the robot's X events did not reach the controls: $(cat "$out/robot.txt")"; exit 1; }
if [ -s "$out/root.png" ] && command -v convert >/dev/null; then
  # The window stands at (40, 40): its active caption colour must be on the screen.
  pixel=$(convert "$out/root.png" -format '%[pixel:p{300,50}]' info:)
  case "$pixel" in
    *"10,36,106"*) ;;
    *) echo "x11-check: the X screen does not show the window (found $pixel)"; exit 1 ;;
  esac
fi

# kezframe on X11: it ends by itself after its time, its frame at (40, 40) on the screen.
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" sh -c \
  "timeout 60 '$frame' --robot --quit-after 3 --screenshot '$out/frame-x11.png' >'$out/frame-robot.txt' &
   pid=\$!; $poll '$out/frame-root.png' 20 pixel 300 50 10,36,106; wait \$pid" ||
  { echo "x11-check: kezframe did not end by itself on X11, or its robot failed: $(cat "$out/frame-robot.txt")"; exit 1; }
grep -q 'tip over the owner field read "Owner"; after the pointer left: "" (X events)' "$out/frame-robot.txt" ||
  { echo "x11-check: the tip did not show and go through X events: $(cat "$out/frame-robot.txt")"; exit 1; }
[ -s "$out/frame-x11.png" ] || { echo "x11-check: no screenshot of kezframe on X11"; exit 1; }
if [ -s "$out/frame-root.png" ] && command -v convert >/dev/null; then
  pixel=$(convert "$out/frame-root.png" -format '%[pixel:p{300,50}]' info:)
  case "$pixel" in
    *"10,36,106"*) ;;
    *) echo "x11-check: the X screen does not show kezframe (found $pixel)"; exit 1 ;;
  esac
fi

# The browser on X11: its window at (40, 40) shows the page.
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" sh -c \
  "'$browse' --size 640x480 --quit-after 4 --screenshot '$out/browse-x11.png' '$page' >/dev/null &
   pid=\$!; $poll '$out/browse-root.png' 20 colour 40 40 200 120 51,102,153; wait \$pid"
[ -s "$out/browse-x11.png" ] || { echo "x11-check: no screenshot of the browser on X11"; exit 1; }
if [ -s "$out/browse-root.png" ]; then
  shows_logo "$out/browse-root.png" 40 || { echo "x11-check: the X screen does not show the page"; exit 1; }
fi
# Kez on the sample installation: headless it paints its main window and ends by itself.
(
  # Kez works in its installation folder: its screenshot paths are absolute.
  out="$PWD/$out"
  . "$out/sample/env.sh"
  # A scripted run (a vehicle, then the repair procedures) ends the same way on both displays,
  # though on X11 the start-up tip waits for a user: the vehicle's engine shows in the status
  # bar's last pane.
  shows_vehicle() {
    command -v convert >/dev/null || return 0
    [[ "$(convert "$1" -crop 150x12+815+711 +repage -format %c histogram:info:-)" == *"(0,0,0)"* ]]
  }
  script="--vehicle 1068 --commands 32700,340"
  build/bin/kez --headless $script --screenshot "$out/kez-script-headless.png"
  shows_vehicle "$out/kez-script-headless.png" ||
    { echo "x11-check: Kez's scripted run shows no vehicle headless"; exit 1; }
  xvfb-run -a -s "-screen 0 1024x768x24 -noreset" build/bin/kez --quit-after 8 $script \
    --screenshot "$out/kez-script-x11.png"
  shows_vehicle "$out/kez-script-x11.png" ||
    { echo "x11-check: Kez's scripted run shows no vehicle on X11"; exit 1; }
  # Without a tip file no tip opens over the main window at start-up: the check is about the
  # main window taking the activation back from the splash window.
  rm -f "$out/sample/brimolt.tip"
  build/bin/kez --headless --screenshot "$out/kez-headless.png"
  [ -s "$out/kez-headless.png" ] || { echo "x11-check: no headless screenshot of Kez"; exit 1; }
  xvfb-run -a -s "-screen 0 1024x768x24 -noreset" sh -c \
    "build/bin/kez --quit-after 4 --screenshot '$out/kez-x11.png' & pid=\$!;
     $poll '$out/kez-root.png' 30 pixel 300 30 10,36,106; wait \$pid"
  [ -s "$out/kez-x11.png" ] || { echo "x11-check: no screenshot of Kez on X11"; exit 1; }
  if command -v convert >/dev/null; then
    # The window as it closed, long after start-up: its caption is still the active one.
    pixel=$(convert "$out/kez-x11.png" -format '%[pixel:p{300,8}]' info:)
    case "$pixel" in
      *"10,36,106"*) ;;
      *) echo "x11-check: Kez's main window is not active after start-up (found $pixel)"; exit 1 ;;
    esac
  fi
  if [ -s "$out/kez-root.png" ] && command -v convert >/dev/null; then
    # The main window stands one menu-bar height from the corner: its caption is on the screen,
    # active once start-up is over.
    pixel=$(convert "$out/kez-root.png" -format '%[pixel:p{300,30}]' info:)
    case "$pixel" in
      *"10,36,106"*) ;;
      *) echo "x11-check: the X screen does not show Kez (found $pixel)"; exit 1 ;;
    esac
  fi
)
scripts/x11-typing.sh
scripts/vehicle-dialogs-check.sh
scripts/fennix-box-check.sh
scripts/brishop-check.sh
scripts/shopclient-check.sh
echo "x11-check: the demo window and a page showed headless and on X11, the robot typed through X events, every character typed arrived, kezframe both ways, Kez both ways ($out)"
