#!/usr/bin/env bash
# The aftermarket parts in Kez on an X server (Xvfb), clicked through as a user clicks them:
# Kez starts with vehicle 1068 and the aftermarket parts (32700,348), which show the catalog's
# part categories as links at once; the pointer then clicks the first link three times through
# X events (xdotool), category, group and part type, and the part type's part list shows with
# its Add boxes; a click on the first ticks it (the part goes on the estimate with its quantity
# entry). Go > Worksheet shows the estimate; Ctrl+P there prints it (one copy): the PDF's line
# of the part holds the catalog's 42.50 marked up by the sample's 25 % (53.13) and the part's
# description. Alt+G, E then opens the Go menu's Estimating (the worksheet's yellow boxes go).
# File > Exit ends Kez, the estimate not saved. Screenshots of the screen at each stage in the
# output folder (1-categories.png .. 9-save.png). Fails, naming the stage, when a click or key
# leads nowhere, the part list is not shown, the printed line is wrong or Kez does not end with
# exit code 0.
# Skipped with a message where xvfb-run, xdotool, ImageMagick or pdftotext is missing.
# Usage: scripts/kez-aftermarket-x11.sh OUTPUT-FOLDER   (a sample installation's env.sh sourced)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$1

if [ -z "${KEZ_AFTERMARKET_X11_INSIDE:-}" ]; then
  for tool in xvfb-run xdotool import convert pdftotext; do
    command -v "$tool" >/dev/null || { echo "kez-aftermarket-x11: $tool not found, skipped"; exit 0; }
  done
  mkdir -p "$out"
  exec timeout -k 5 240 xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
    env KEZ_AFTERMARKET_X11_INSIDE=1 "$0" "$out"
fi

stage=start
fail() {
  echo "kez-aftermarket-x11: $stage: $*" >&2
  kill "$kez_pid" 2>/dev/null || true
  exit 1
}

# The page area: below the menu, tool and title bars, above the status bar.
area="1000x560+10+150"
# Links are drawn in the "Jump" colour.
link="0,0,206"

. scripts/walk-lib.sh

# The first pixel of the link colour in the page area of a screenshot, as "X Y" on the screen.
first_link() {
  convert "$1" -crop "$area" +repage txt:- |
    awk -v want="($link" '
      index($2, want) == 1 {
        split($1, at, /[,:]/)
        print at[1] + 10, at[2] + 150
        exit
      }'
}

"${KEZ_BIN_DIR:-build/bin}/kez" --quit-after 100 --vehicle 1068 --commands 32700,348 >"$out/kez.log" 2>&1 &
kez_pid=$!

stage=categories
scripts/x11-poll.sh "$out/1-categories.png" 40 colour 10 150 1000 560 "$link" ||
  fail "no part categories as links within 40 seconds"
main=$(main_window) || fail "no main window captioned Brimolt"
close_start_tip 40
settled_shot "$out/1-categories.png"

previous="$out/1-categories.png"
n=1
for stage in groups part-types part-list; do
  n=$((n + 1))
  kill -0 "$kez_pid" 2>/dev/null || fail "Kez ended (see $out/kez.log)"
  read -r x y < <(first_link "$previous") || fail "no link to click"
  xdotool mousemove --sync "$x" "$((y + 3))" click 1
  sleep 1
  settled_shot "$out/$n-$stage.png"
  [ "$(compare -metric AE "$previous" "$out/$n-$stage.png" null: 2>&1 || true)" != 0 ] ||
    fail "the click at ($x, $y) changed nothing"
  previous="$out/$n-$stage.png"
done

# The part list has no links left.
colours=$(convert "$out/4-part-list.png" -crop "$area" +repage -format %c histogram:info:-)
[[ "$colours" != *"($link)"* ]] || fail "still a list of links, not a part list"

# The first part's Add box: the first row of the page with eight shadow-coloured pixels in a row
# (its sunken top edge). Ticking it puts the part on the estimate and shows its quantity entry.
stage=add
read -r x y < <(convert "$out/4-part-list.png" -crop "$area" +repage txt:- |
  awk -v want="(128,128,128" '
    index($2, want) == 1 {
      split($1, at, /[,:]/)
      if (at[2] == row && at[1] == last + 1) run++; else { run = 1; start = at[1] }
      row = at[2]; last = at[1]
      if (run == 8) { print start + 10 + 6, row + 150 + 6; exit }
    }') || fail "no Add boxes on the part list"
xdotool mousemove --sync "$x" "$y" click 1
sleep 1
settled_shot "$out/5-added.png"
[ "$(compare -metric AE "$out/4-part-list.png" "$out/5-added.png" null: 2>&1 || true)" != 0 ] ||
  fail "the click on the Add box at ($x, $y) changed nothing"

stage=worksheet
xdotool key --delay 150 alt+g w
sleep 1
settled_shot "$out/6-worksheet.png"
# The worksheet's boxes have yellow title bands.
[[ "$(convert "$out/6-worksheet.png" -format %c histogram:info:-)" == *"(255,255,112)"* ]] ||
  fail "Go > Worksheet did not show the worksheet"

stage=print
spool=$(dirname "$KEZ_REGISTRY")/spool
before=$(find "$spool" -name '*.pdf' 2>/dev/null | wc -l)
xdotool key ctrl+p
find_window 10 '^Print Estimate$' >/dev/null ||
  fail "Ctrl+P on the worksheet asked for no copies"
settled_shot "$out/7-copies.png"
xdotool key Return
for _ in $(seq 50); do
  [ "$(find "$spool" -name '*.pdf' 2>/dev/null | wc -l)" -gt "$before" ] && break
  sleep 0.2
done
printed=$(ls -t "$spool"/*.pdf 2>/dev/null | head -1)
[ -n "$printed" ] && [ "$(find "$spool" -name '*.pdf' | wc -l)" -gt "$before" ] ||
  fail "nothing printed"
pdftotext -layout "$printed" "$out/7-printed.txt"
grep -Eq "Northside Brakes +BP-1001 +1 +53\.13 +53\.13" "$out/7-printed.txt" ||
  fail "the part's line is not printed with its description at 53.13 (see $out/7-printed.txt)"
# The catalog's tech note stays in the catalog: the line takes the part's values alone.
! grep -q "Ceramic, with hardware" "$out/7-printed.txt" ||
  fail "the catalog's tech note is printed under the part (see $out/7-printed.txt)"

stage=go-menu
xdotool key --delay 300 alt+g e
sleep 1
settled_shot "$out/8-estimating.png"
[[ "$(convert "$out/8-estimating.png" -format %c histogram:info:-)" != *"(255,255,112)"* ]] ||
  fail "Alt+G, E on the worksheet did not open Estimating"

stage=exit
# File > Exit (Alt+F, X). The estimate
# holds the part: the question whether to save it is answered No, the offer of a printout of the
# information visited with Escape.
xdotool key --delay 150 alt+f x
for _ in $(seq 75); do
  kill -0 "$kez_pid" 2>/dev/null || break
  if app_box "$main"; then
    [ -s "$out/9-save.png" ] || settled_shot "$out/9-save.png"
    xdotool key n
  elif shows '^Print Information Accessed$'; then
    xdotool key Escape
  fi
  sleep 0.2
done
status=0
wait "$kez_pid" || status=$?
[ "$status" -eq 0 ] || fail "Kez ended with exit code $status (see $out/kez.log)"
echo "kez-aftermarket-x11: categories, group and part type clicked to the part list on X11, a part added, the worksheet printed with Ctrl+P at the marked-up price, Alt+G E ($out)"
