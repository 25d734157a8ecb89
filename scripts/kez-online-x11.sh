#!/usr/bin/env bash
# The online page and the partner page in Kez on an X server (Xvfb), used from the keyboard as
# a user uses them (xdotool), against kezonline on a free port:
#   1-online       vehicle 1068 chosen (32700) and the online page (349)
#   2-ticked       two items ticked (Tab to each box, Space) and the second one's quantity typed
#                  (3, then Tab): the estimate being edited holds both lines
#   3-printed      the page printed (Ctrl+P) on the sample's PDF printer: its title, the
#                  program's version and "Page 1 of" in the PDF's text
#   4-saved        File > Exit, the estimate saved under the name "Online walk": kezest shows its
#                  two lines, the second with quantity 3
#   5-partner      Kez again on the partner page (347)
#   6-calculator   its "Conversion calculator" link followed (Tab to it, Enter): the calculator
#                  opens; Escape closes it
#   7-partner-link its first partner's link followed: the address is handed to the desktop
#                  (KEZ_DESKTOP_LOG); where the desktop has no opener Kez says so
# Screenshots of the screen at each stage in the output folder. Fails, naming the stage, when a
# stage does not show what it says or Kez does not end with exit code 0.
# Skipped with a message where xvfb-run, xdotool, ImageMagick or pdftotext is missing.
# Usage: scripts/kez-online-x11.sh OUTPUT-FOLDER SAMPLE-FOLDER   (the sample's env.sh sourced)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$1
sample=$2

if [ -z "${KEZ_ONLINE_X11_INSIDE:-}" ]; then
  for tool in xvfb-run xdotool import convert pdftotext; do
    command -v "$tool" >/dev/null || { echo "kez-online-x11: $tool not found, skipped"; exit 0; }
  done
  mkdir -p "$out"
  exec timeout -k 5 240 xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
    env KEZ_ONLINE_X11_INSIDE=1 "$0" "$out" "$sample"
fi

stage=start
kez_pid=
online_pid=
fail() {
  echo "kez-online-x11: $stage: $*" >&2
  [ -z "$kez_pid" ] || kill "$kez_pid" 2>/dev/null || true
  exit 1
}
trap '[ -z "$online_pid" ] || kill "$online_pid" 2>/dev/null || true' EXIT

# The page area: below the menu, tool and title bars, above the status bar.
area_x=10 area_y=100 area_w=1000 area_h=610

. scripts/walk-lib.sh

# The first pixel of a colour ("R,G,B") in the page area of a screenshot, as "X Y" on the screen.
first_pixel() {
  convert "$1" -crop "${area_w}x${area_h}+${area_x}+${area_y}" +repage txt:- |
    awk -v want="($2" -v dx="$area_x" -v dy="$area_y" '
      index($2, want) == 1 { split($1, at, /[,:]/); print at[1] + dx, at[2] + dy; exit }'
}

keys() {
  kill -0 "$kez_pid" 2>/dev/null || fail "Kez ended (see $out/kez.log)"
  xdotool key --delay 150 "$@"
  sleep 0.5
}

# Waits for Kez to end by itself; fails on an exit code other than 0.
ended() {
  local status=0
  wait "$kez_pid" || status=$?
  kez_pid=
  [ "$status" -eq 0 ] || fail "Kez ended with exit code $status (see $out/$1)"
}

# kezonline on a free port; the sample's settings point the online page at it.
start_kezonline "$out" "$sample/kez.ini" || fail "kezonline did not start: $online_base"

"${KEZ_BIN_DIR:-build/bin}/kez" --quit-after 150 --vehicle 1068 --commands 32700,349 >"$out/kez.log" 2>&1 &
kez_pid=$!

# The service's heading is dark blue (#204080).
stage=online
scripts/x11-poll.sh "$out/1-online.png" 40 colour $area_x $area_y $area_w $area_h "32,64,128" ||
  fail "the online page of 1068 is not shown within 40 seconds"
main=$(main_window) || fail "no main window captioned Brimolt"
close_start_tip 5
settled_shot "$out/1-online.png"

# A click on the heading gives the page the keyboard; the first Tab reaches the first item's
# box. Space ticks it and shows its quantity, focused; Tab goes on to the second item's box.
stage=ticked
read -r x y < <(first_pixel "$out/1-online.png" "32,64,128") || fail "no heading to click"
xdotool mousemove --sync "$((x + 4))" "$((y + 4))" click 1
sleep 0.5
keys Tab space Tab space
xdotool type --delay 150 3
keys Tab
settled_shot "$out/2-ticked.png"
[ "$(compare -metric AE "$out/1-online.png" "$out/2-ticked.png" null: 2>&1 || true)" != 0 ] ||
  fail "ticking the items changed nothing on the page"

stage=printed
before=$(ls "$sample/spool" | wc -l)
keys ctrl+p
# A print dialog, where there is one, is answered with its default printer.
if find_window 3 '^Print$' >/dev/null; then
  keys Return
fi
for _ in $(seq 50); do
  [ "$(ls "$sample/spool" | wc -l)" -gt "$before" ] && break
  sleep 0.2
done
pdf=$(ls -t "$sample/spool"/*.pdf 2>/dev/null | head -1)
[ -n "$pdf" ] && [ "$(ls "$sample/spool" | wc -l)" -gt "$before" ] || fail "nothing printed"
sleep 0.5
pdftotext -layout "$pdf" "$out/3-printed.txt"
settled_shot "$out/3-printed.png"
grep -q "Brimolt Online - car 1068" "$out/3-printed.txt" || fail "the page's title is not printed"
# The footer: the program's name and version, then the page codes.
grep -Eq "Brimolt [0-9]+\.[0-9]+ .*Page 1 of 1" "$out/3-printed.txt" ||
  fail "no footer with the program's version and \"Page 1 of\""

# File > Exit (Alt+F, X): the estimate is saved (Yes)
# under a name typed into its name dialog; the offer of a printout of the information visited
# is closed with Escape.
stage=saved
keys alt+f x
for _ in $(seq 75); do
  kill -0 "$kez_pid" 2>/dev/null || break
  if app_box "$main"; then
    [ -s "$out/4-saved.png" ] || settled_shot "$out/4-saved.png"
    xdotool key y
  elif shows '^Save Estimate$'; then
    xdotool type --delay 50 "Online walk"
    xdotool key Return
  elif shows '^Print Information Accessed$'; then
    xdotool key Escape
  fi
  sleep 0.2
done
ended kez.log
file=$("${KEZ_BIN_DIR:-build/bin}/kezest" "$sample/estimate" list | awk '/Online walk/ { print $1; exit }')
[ -n "$file" ] || fail "no estimate saved as \"Online walk\""
"${KEZ_BIN_DIR:-build/bin}/kezest" "$sample/estimate" show "$file" >"$out/4-saved.txt"
# The two parts under their group "Brakes": the pads once, the rotor three times.
grep -Eq "^  Brakes +part +1 x " "$out/4-saved.txt" || fail "the first item's line is not in the estimate"
grep -Eq "^  Brakes +part +3 x " "$out/4-saved.txt" || fail "the second item's line is not in the estimate"

# The partner page: Tab to its fifth link ("Conversion calculator"), Enter.
stage=partner
KEZ_DESKTOP_LOG=$out/desktop.log "${KEZ_BIN_DIR:-build/bin}/kez" --quit-after 60 --commands 347 >"$out/kez-partner.log" 2>&1 &
kez_pid=$!
scripts/x11-poll.sh "$out/5-partner.png" 40 colour $area_x $area_y $area_w $area_h "51,102,153" ||
  fail "the partner page is not shown within 40 seconds"
close_start_tip 5
settled_shot "$out/5-partner.png"
read -r x y < <(first_pixel "$out/5-partner.png" "51,102,153") || fail "no logo to click"
xdotool mousemove --sync "$((x + 4))" "$((y + 4))" click 1
sleep 0.5

stage=calculator
keys Tab Tab Tab Tab Tab Return
calculator=$(find_window 15 '^Conversion Calculator$') ||
  fail "the calculator did not open"
sleep 1
settled_shot "$out/6-calculator.png"
xdotool windowfocus --sync "$calculator" key Escape
sleep 1
shows '^Conversion Calculator$' &&
  fail "Escape did not close the calculator"

# Back on the page (a click on the logo), the first Tab reaches the first partner's link.
stage=partner-link
xdotool mousemove --sync "$((x + 4))" "$((y + 4))" click 1
sleep 0.5
keys Tab Return
for _ in $(seq 25); do
  [ -s "$out/desktop.log" ] && break
  sleep 0.2
done
settled_shot "$out/7-partner-link.png"
grep -qx "url http://www.example.com/partners/brakes" "$out/desktop.log" 2>/dev/null ||
  fail "the partner's address was not handed to the desktop"
# Without a desktop opener here Kez tells, in a box over its main window, that the address
# could not be opened.
[ "$(visible_windows '^Brimolt$' | wc -l)" -lt 2 ] || keys Return
keys alt+f x
for _ in $(seq 50); do
  kill -0 "$kez_pid" 2>/dev/null || break
  shows '^Print Information Accessed$' && xdotool key Escape
  sleep 0.2
done
ended kez-partner.log
echo "kez-online-x11: two items ticked on the online page, printed and saved; the calculator and a partner link from the partner page ($out)"
