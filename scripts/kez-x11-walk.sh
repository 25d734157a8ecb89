#!/usr/bin/env bash
# A walk through Kez on an X display (Xvfb, 1280 x 1024), driven by X events as a user drives it
# (xdotool): start-up, each menu of the menu bar from the keyboard, New Vehicle by keyboard,
# Home's features (by the Go menu and by clicks on Home's own buttons), Data Locations, the about
# box and the terms, Tip of the Day, Where Am I and its print, resizing, maximising, minimising
# and the restore by a second start, and File > Exit; then Kez again on vehicle 1068: the A to Z
# index with "br" typed and the "Vehicle" page it goes to, and the engine's bulletins by number;
# the online page (served by kezonline) with its image popup opened by a click on the page's
# first link and closed with Escape; the estimates' A to Z index with "susp" typed and the
# "Suspension" component page it goes to, with its diagram button; then figures and scrolling:
# a zoomed figure scrolled line by line and back, a note placed on it and opened, the contents
# scrolled by the mouse wheel and back, each compared with the picture before; the worksheet's
# keys: Ctrl+P in its grid asks for copies, Alt+G, E opens Estimating; last, the engine's
# specifications converted with a click on Auto-Convert and a unit of its menu; the worksheet's
# Escape and --quit-after, Knobset2's change seen by Kez, Enter on Halvard's introduction, the
# sample figure's note and the note dialog's keys, the followed-links window and Back after an
# A to Z jump, F1 without a desktop opener, and the main window's minimum size; a note's
# punctuation stored as typed, a note placed on the figure beside its article (by a click, and by
# Tab and Enter), the figure's caption wrapped whole at the window's minimum width, Help > Shop
# Operations found in the data folder, Back on Home staying there, the customer's name typed
# with its punctuation and saved as typed, and Knobset2 without its resources failing with a
# message; on the brakes' article a click on the plain text after a link, and the engine's
# specifications converted to the other unit of every type and printed.
# Every step keeps a screenshot of the screen (NN-step.png); the walk fails, naming the step, when
# Kez ends before File > Exit or with an exit code other than 0, stops answering (an awaited
# window does not come within the walk's time), or leaves its page area one flat colour.
# Skipped with a message where xvfb-run, xdotool or ImageMagick is missing.
# Usage: scripts/kez-x11-walk.sh [output folder]   (default: build/kez-x11-walk)
# KEZ_BIN_DIR names the folder of the programs walked (default: build/bin), as of another build.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-$PWD/build/kez-x11-walk}

if [ -z "${KEZ_X11_WALK_INSIDE:-}" ]; then
  for tool in xvfb-run xdotool import convert; do
    command -v "$tool" >/dev/null || { echo "kez-x11-walk: $tool not found, the walk is skipped"; exit 0; }
  done
  rm -rf "$out"
  mkdir -p "$out"
  exec timeout -k 5 900 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    env KEZ_X11_WALK_INSIDE=1 "$0" "$out"
fi

bin=${KEZ_BIN_DIR:-$PWD/build/bin}
kez=$bin/kez
. scripts/walk-lib.sh
# The walk's time (the timeout above) is the one bound of every wait: on a busy machine a window
# or a page may take long, and only a walk that cannot end in its time fails for it.
walk_deadline=$((SECONDS + 890))
time_left() { echo $((walk_deadline - SECONDS > 1 ? walk_deadline - SECONDS : 1)); }
"$bin/kezsample" "$out/sample" >/dev/null
. "$out/sample/env.sh"
# What Kez hands the desktop (help files, documents, addresses), a line each.
export KEZ_DESKTOP_LOG=$out/desktop.log
step=0
name=start
kez_pid=

fail() {
  echo "kez-x11-walk: step $step ($name): $*" >&2
  [ -z "$kez_pid" ] || kill "$kez_pid" 2>/dev/null || true
  exit 1
}

# Kez still runs; else the step fails with its exit code.
running() {
  kill -0 "$kez_pid" 2>/dev/null && return 0
  local status=0
  wait "$kez_pid" || status=$?
  kez_pid=
  fail "Kez ended (exit code $status, see $out/kez.log)"
}

# The first visible window whose title matches, within the walk's time; else Kez stopped
# answering.
await() {
  local id
  id=$(find_window "$(time_left)" "$1") || { running; fail "no window \"$1\" within the walk's time"; }
  running
  echo "$id"
}

# Until no visible window matches the title (within the walk's time).
gone() {
  while [ "$SECONDS" -lt "$walk_deadline" ]; do
    shows "$1" || return 0
    sleep 0.2
  done
  running
  fail "the window \"$1\" is still open"
}

# focused WINDOW: the keyboard goes to the window, and waits until it has it and keeps it (a
# window activated late, as the one clicked before the dialog opened, can take it back): the keys
# typed next reach the window.
focused() {
  local held=0
  while [ "$SECONDS" -lt "$walk_deadline" ]; do
    running
    if [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; then
      held=$((held + 1))
      [ "$held" -ge 3 ] && return 0
    else
      held=0
      xdotool windowfocus --sync "$1" 2>/dev/null || true
    fi
    sleep 0.2
  done
  fail "the window $1 never kept the keyboard"
}

# close_tip SECONDS: the start-up tip, when it shows within the seconds, waits over the main
# window: a click on its caption (the script's clicks took the focus), and once the tip holds the
# keyboard (a start-up step may activate the main window after the click), Escape closes it.
# tip_closed is 1 when a tip was closed, empty otherwise.
close_tip() {
  local tip
  tip_closed=
  tip=$(find_window "$1" '^Tip of the Day$') || return 0
  xdotool mousemove --sync --window "$tip" 60 8 click 1
  focused "$tip"
  keys Escape
  gone '^Tip of the Day$'
  tip_closed=1
}

keys() {
  running
  xdotool key --delay 120 "$@"
  sleep 0.4
}

# begin NAME: a new step.
begin() {
  step=$((step + 1))
  name=$1
}

# shot: the screen as the step left it, NN-name.png.
shot() {
  running
  sleep 0.3
  shot_file=$(printf '%s/%02d-%s.png' "$out" "$step" "$name")
  import -window root "$shot_file" || fail "no screenshot"
}

# The main window's place: X Y WIDTH HEIGHT.
geometry() {
  local X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$main")"
  echo "$X $Y $WIDTH $HEIGHT"
}

# The page area of the main window (below the bars and the page's heading, the left two thirds
# where a page's text starts) in the last screenshot must hold more than one colour.
not_flat() {
  local x y width height colours
  read -r x y width height < <(geometry)
  colours=$(convert "$shot_file" -crop "$((width * 2 / 3))x$((height * 7 / 10))+$((x + 10))+$((y + height / 5))" \
    +repage -format %k info:)
  [ "$colours" -gt 1 ] || fail "the page area is one flat colour ($shot_file)"
}

# The widest window of the program on the screen: its main window.
widest_window() {
  local id widest=0 found=
  for id in $(visible_windows 'Brimolt'); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    if [ "$WIDTH" -gt "$widest" ]; then
      widest=$WIDTH
      found=$id
    fi
  done
  echo "$found"
}

"$kez" >"$out/kez.log" 2>&1 &
kez_pid=$!

begin start
await '^Brimolt' >/dev/null
# The splash window goes; the main window is the widest window of the program on the screen.
sleep 2
main=$(widest_window)
[ -n "$main" ] || fail "no main window"
shot
# The sample installation has a tip file: the tip opens over the main window at start-up.
if shows '^Tip of the Day$'; then
  keys Escape
  gone '^Tip of the Day$'
fi
not_flat

# Each menu of the menu bar from the keyboard, each by a letter of its own.
for menu in "File:alt+f" "Vehicle:alt+v" "View:alt+i" "Go:alt+g" "Help:alt+h"; do
  begin "menu-${menu%%:*}"
  read -ra press <<<"${menu#*:}"
  keys "${press[@]}"
  shot
  keys Escape Escape
done

begin new-vehicle
keys F2
await '^New Vehicle$' >/dev/null
# The year, make, model and engine lists in turn, each its first entry, then OK.
keys Down Tab Down Tab Down Tab Down
shot
keys Return
gone '^New Vehicle$'
shot
not_flat

# A feature that drops the vehicle opens New Vehicle again instead.
kept_vehicle() {
  ! shows '^New Vehicle$' ||
    fail "the feature asks for a vehicle again"
}

begin descriptions
keys alt+g d
shot
kept_vehicle
not_flat
begin home
keys ctrl+h
shot
not_flat
begin estimating
keys alt+g e
shot
kept_vehicle
not_flat
keys ctrl+h

begin data-locations
keys alt+i d
await '^Data Locations$' >/dev/null
shot
keys Escape
gone '^Data Locations$'

begin about
keys alt+h a
await '^About Brimolt$' >/dev/null
shot
begin terms
keys alt+t
await '^Terms and Conditions$' >/dev/null
shot
keys Escape
gone '^Terms and Conditions$'
keys Escape
gone '^About Brimolt$'

# Help > Tip of the Day (Alt+H, D).
begin tip
keys alt+h d
await '^Tip of the Day$' >/dev/null
shot
keys Escape
gone '^Tip of the Day$'

begin where-am-i
keys alt+i w
await '^Where Am I\?$' >/dev/null
shot
begin where-am-i-print
keys alt+p
sleep 1
if shows '^Print$'; then
  keys Return
  gone '^Print$'
fi
shot
keys Escape
gone '^Where Am I\?$'

begin resize
# (The main window keeps at least 800 x 715 on a screen this wide.)
xdotool windowsize --sync "$main" 900 760 || true
sleep 0.5
shot
not_flat
read -r _ _ width height < <(geometry)
[ "$width" -eq 900 ] && [ "$height" -eq 760 ] || fail "the window is ${width} x ${height}, not 900 x 760"

# The caption's buttons, from the right: close, maximise (or restore), minimise; each 16 pixels
# wide with the frame's 4 and 2 pixels between them.
caption_button() {
  local x y width
  read -r x y width _ < <(geometry)
  xdotool mousemove --sync $((x + width - 32 - 16 * $1)) $((y + 13)) click 1
  sleep 0.8
}

begin maximise
caption_button 0
shot
not_flat
read -r _ _ width _ < <(geometry)
[ "$width" -ge 1200 ] || fail "the maximise button did not maximise the window (${width} wide)"
caption_button 0

# Minimised, the window leaves the screen; a second start of Kez brings it back.
begin minimise
caption_button 1
sleep 0.8
shot
visible_windows 'Brimolt' | grep -qx "$main" &&
  fail "the minimise button left the window on the screen"
begin restore
status=0
timeout 20 "$kez" >"$out/second-start.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the second start ended with exit code $status"
await '^Brimolt' >/dev/null
sleep 0.5
shot
visible_windows 'Brimolt' | grep -qx "$main" || fail "the window was not restored"
not_flat

# Home's own buttons, clicked where they are drawn: the picture buttons stand one below the
# other in a column 40 pixels into the page, on white. Down that column below the tool bar, the
# first ten white pixels in a row are the page's top; each run of other colours after it is a button.
home_button() {
  local x y width height column
  read -r x y width height < <(geometry)
  column=$((x + 56))
  shot
  mv "$shot_file" "${shot_file%.png}-before.png"
  shot_file=${shot_file%.png}-before.png
  convert "$shot_file" -crop "1x$((height - 100))+$column+$((y + 60))" +repage txt:- |
    awk -v n="$1" -v top=$((y + 60)) '
      NR == 1 { next }
      { split($1, at, "[,:]"); white = ($3 == "#FFFFFF") }
      white && ++whites >= 10 { page = 1 }
      white && inside { inside = 0; if (at[2] - first >= 20 && ++runs == n) found = top + int((first + at[2]) / 2) }
      white { next }
      { whites = 0 }
      page && !inside { inside = 1; first = at[2] }
      END { if (found) print found }'
}

# click_home_button N: once Home shows (Ctrl+H again while a page still settling let it pass),
# a click on its button N.
click_home_button() {
  local at tries=0
  at=$(home_button "$1")
  while [ -z "$at" ] && [ "$SECONDS" -lt "$walk_deadline" ]; do
    tries=$((tries + 1))
    [ $((tries % 5)) -eq 0 ] && keys ctrl+h
    sleep 0.4
    at=$(home_button "$1")
  done
  [ -n "$at" ] || fail "Home shows no button $1"
  xdotool mousemove --sync $(($(geometry | cut -d" " -f1) + 56)) "$at" click 1
  sleep 1
}

# Descriptions and repair procedures, and Estimates (the first and third buttons), open with the
# vehicle kept; Ctrl+H brings Home back each time.
for button in "home-button-descriptions:1" "home-button-estimates:3"; do
  # (The keyboard is the main window's, and the page a button opened has settled, before Ctrl+H.)
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  sleep 1
  keys ctrl+h
  begin "${button%%:*}"
  click_home_button "${button#*:}"
  home_shot=$(printf '%s/%02d-%s-before.png' "$out" "$step" "$name")
  shot
  kept_vehicle
  not_flat
  changed=$(compare -metric AE "$home_shot" "$shot_file" null: 2>&1 || true)
  [ "${changed%% *}" -gt 1000 ] 2>/dev/null || fail "the button left Home as it was ($shot_file)"
done
keys ctrl+h

# File > Exit. Leaving a vehicle whose information was looked at offers its printout: no copies.
begin exit
keys alt+f x
for _ in $(seq 50); do
  kill -0 "$kez_pid" 2>/dev/null || break
  if shows '^Print Information Accessed$'; then
    shot
    keys Escape
  fi
  sleep 0.2
done
kill -0 "$kez_pid" 2>/dev/null && { shot; fail "Kez did not end after File > Exit"; }
status=0
wait "$kez_pid" || status=$?
kez_pid=
[ "$status" -eq 0 ] || fail "Kez ended with exit code $status"
# open_index FEATURE LOG: Kez on vehicle 1068, the feature's command and the A to Z index
# (32927) opened; its output in LOG.
open_index() {
  "$kez" --vehicle 1068 --commands "32700,$1,32927" >"$out/$2" 2>&1 &
  kez_pid=$!
  await '^A to Z Index$' >/dev/null
}
# The list's first line chosen (Tab, Down) and Enter: the index closes on the line's page; the
# start-up tip, under which the commands ran, closes last; the screen is photographed.
go_to_first_line() {
  keys Tab Down Return
  gone '^A to Z Index$'
  if shows '^Tip of the Day$'; then
    keys Escape
    gone '^Tip of the Day$'
  fi
  main=$(widest_window)
  shot
  not_flat
}
# Kez again on vehicle 1068, whose repair information has an A to Z index: descriptions and
# repair, the index with "br" typed (its groups listed), then "vehicle i" typed and its line
# chosen: the index closes on the "Vehicle" component's page.
begin atoz
open_index 340 kez-atoz.log
xdotool type --delay 120 br
sleep 0.5
shot
begin atoz-vehicle
keys BackSpace BackSpace
xdotool type --delay 120 "vehicle i"
go_to_first_line
kill "$kez_pid"
wait "$kez_pid" 2>/dev/null || true

# The engine's bulletins (the first "Technical Service Bulletins" row) sorted by number (700),
# the main window photographed by Kez itself when it ends.
begin bulletins-sorted
shot_file=$(printf '%s/%02d-%s.png' "$out" "$step" "$name")
status=0
timeout 60 "$kez" --quit-after 10 --vehicle 1068 --commands 32700,340 \
  --click "Technical Service Bulletins" --commands 700 --screenshot "$shot_file" \
  >"$out/kez-bulletins.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "Kez ended with exit code $status (see $out/kez-bulletins.log)"
[ -s "$shot_file" ] || fail "no screenshot"
colours=$(convert "$shot_file" -format %c histogram:info:-)
# The bulletin numbers are links in the "Jump" colour.
[[ "${colours,,}" == *"#0000ce"* ]] || fail "the bulletin list is not shown ($shot_file)"

# --- Headings, Back after a link, the followed-links window, Knobset2 ---
# heading_mask NAME: the caption line of the main window's title strip in the last screenshot,
# its dark text only (black on white), as NAME.png in the output folder; its path.
heading_mask() {
  local x y width height
  read -r x y width height < <(geometry)
  convert "$shot_file" -crop "360x24+$((x + 8))+$((y + 76))" +repage -fuzz 30% -fill white \
    +opaque black -fill black -opaque black "$out/$1.png"
  echo "$out/$1.png"
}
# Whether two masks agree in their first WIDTH columns: the pixels that differ (the edges of
# the letters differ a little over another background) are fewer than a fifth of the first
# mask's text.
masks_agree() {
  local differ text
  convert "$1" -crop "$3x24+0+0" +repage "$out/agree-1.png"
  convert "$2" -crop "$3x24+0+0" +repage "$out/agree-2.png"
  differ=$(compare -metric AE "$out/agree-1.png" "$out/agree-2.png" null: 2>&1 || true)
  text=$(convert "$out/agree-1.png" -format '%[fx:int(w*h*(1-mean))]' info:)
  [ "$((${differ%% *} * 5))" -le "$text" ] 2>/dev/null
}
# Kez maximised on vehicle 1068's descriptions, the brakes' "Service & Repair" row clicked (the
# only one on the page): the heading names the component, "Brakes:  Service & Repair".
begin heading
sed -i 's/^state=normal/state=maximized/' "$out/sample/kez.ini"
"$kez" --vehicle 1068 --commands 32700,340 --click "Service & Repair" >"$out/kez-heading.log" 2>&1 &
kez_pid=$!
await '^Brimolt' >/dev/null
# The article is there once its figure's cyan parts (#40ffff) show in the screen's right half,
# beside the start-up tip, under which the click ran; the tip is closed then. (On a busy machine
# the page may come long after the window.)
shot_file=$out/heading-wait.png
scripts/x11-poll.sh "$shot_file" "$(time_left)" colour 640 100 640 900 "64,255,255" ||
  fail "the article's figure is not shown ($shot_file)"
close_tip 20
main=$(widest_window)
shot
not_flat
article_heading=$(heading_mask heading-article)
[ "$(convert "$article_heading" -format %k info:)" -gt 1 ] || fail "no heading ($shot_file)"
# The "See:" link (the first text in the link colour in the article's pane) clicked: the
# specifications it leads to are the brakes' too, so their heading starts as the article's
# ("Brakes:  S"); the followed-links window opens above the main window.
begin see-link
read -r x y width height < <(geometry)
read -r link_x link_y < <(convert "$shot_file" -crop "$((width / 2))x$((height / 2))+$((x + 10))+$((y + 110))" \
  +repage txt:- | awk -v dx="$((x + 10))" -v dy="$((y + 110))" '
    index($2, "(0,0,206)") == 1 { split($1, at, /[,:]/); print at[1] + dx, at[2] + dy; exit }') ||
  fail "no link in the article ($shot_file)"
xdotool mousemove --sync "$((link_x + 2))" "$((link_y + 2))" click 1
links=$(await '^Followed Links$')
sleep 0.7
shot
specification_heading=$(heading_mask heading-specification)
masks_agree "$article_heading" "$specification_heading" 64 ||
  fail "the specifications' heading names another component than the article's ($shot_file)"
masks_agree "$article_heading" "$specification_heading" 360 &&
  fail "the link left the article's heading ($shot_file)"
eval "$(xdotool getwindowgeometry --shell "$links")"
import -window "$links" "$out/links-window.png"
convert "$shot_file" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$out/links-on-screen.png"
differ=$(compare -metric AE "$out/links-window.png" "$out/links-on-screen.png" null: 2>&1 || true)
[ "${differ%% *}" -lt 50 ] 2>/dev/null || fail "the followed-links window is hidden ($shot_file)"
# Alt+Left: back to the article in the same feature (its heading again), and the followed-links
# window, whose one entry that was, closes.
begin back-after-link
xdotool windowfocus --sync "$main" 2>/dev/null || true
keys alt+Left
gone '^Followed Links$'
shot
masks_agree "$article_heading" "$(heading_mask heading-back)" 360 ||
  fail "Back did not bring the article back ($shot_file)"
kill "$kez_pid"
wait "$kez_pid" 2>/dev/null || true
kez_pid=
sed -i 's/^state=maximized/state=normal/' "$out/sample/kez.ini"

# Knobset2 in a folder of its own, beside a kez.ini with estimating, maintenance and parts and
# labor all on: its form shows both "Disable" boxes ticked whatever kez.ini holds (the form does
# not read it), and Exit leaves kez.ini as it was.
begin knobset2
mkdir -p "$out/knobset"
cp "$bin/knobset2" "$bin/knobset2.res" "$out/knobset/"
printf '[Options]\nNoEWS=0\nNoMaint=0\nNoPNL=0\n' >"$out/knobset/kez.ini"
cp "$out/knobset/kez.ini" "$out/knobset/kez.ini.before"
"$out/knobset/knobset2" >"$out/knobset2.log" 2>&1 &
kez_pid=$!
form=$(await '^Set Options$')
shot
eval "$(xdotool getwindowgeometry --shell "$form")"
# The boxes stand 20 and 38 of the form's 110 dialog units down the client area (below the
# caption), 20 of 196 across; a tick is black in the box's white.
for row in 38 56; do
  ticks=$(convert "$shot_file" -crop "14x14+$((X + 4 + 20 * (WIDTH - 8) / 196))+$((Y + 22 + row * (HEIGHT - 26) / 110))" \
    +repage -fuzz 20% -fill white +opaque black -format '%[fx:int(w*h*(1-mean)+0.5)]' info:)
  [ "$ticks" -gt 4 ] || fail "the box $row dialog units down is not ticked ($shot_file)"
done
keys alt+x
gone '^Set Options$'
wait "$kez_pid" 2>/dev/null || true
kez_pid=
cmp -s "$out/knobset/kez.ini" "$out/knobset/kez.ini.before" || fail "Exit changed kez.ini"

# The online page's popup: Kez on the online page of vehicle 1068, served by kezonline on a free
# port; a click on the page's first link ("Brake diagram") opens the image popup over the main
# window, and Escape closes it.
begin online-popup
trap 'kill "$online_pid" 2>/dev/null || true' EXIT
start_kezonline "$out" "$out/sample/kez.ini" || fail "kezonline did not start: $online_base"
"$kez" --vehicle 1068 --commands 32700,349 >"$out/kez-online.log" 2>&1 &
kez_pid=$!
await '^Brimolt' >/dev/null
sleep 2
main=$(widest_window)
read -r x y width height < <(geometry)
page="$((width - 20))x$((height - 150))+$((x + 10))+$((y + 80))"
# The service's heading is dark blue (#204080); the page's links are blue (#0000ff).
shot_file=$(printf '%s/%02d-%s-page.png' "$out" "$step" "$name")
scripts/x11-poll.sh "$shot_file" "$(time_left)" colour "$((x + 10))" "$((y + 80))" "$((width - 20))" \
  "$((height - 150))" "32,64,128" || fail "the online page is not shown ($shot_file)"
close_tip 20
[ -z "$tip_closed" ] || import -window root "$shot_file"
read -r link_x link_y < <(convert "$shot_file" -crop "$page" +repage txt:- |
  awk -v dx="$((x + 10))" -v dy="$((y + 80))" '
    index($2, "(0,0,255)") == 1 { split($1, at, /[,:]/); print at[1] + dx, at[2] + dy; exit }') ||
  fail "no link on the online page ($shot_file)"
xdotool mousemove --sync "$((link_x + 2))" "$((link_y + 2))" click 1
popup=$(await '^Brake diagram$')
shot
not_flat
xdotool windowfocus --sync "$popup" 2>/dev/null || true
keys Escape
gone '^Brake diagram$'
kill "$kez_pid"
wait "$kez_pid" 2>/dev/null || true
kez_pid=

# The estimate component page through the index: the estimates (342) and their index, "susp"
# typed and its line chosen: the index closes on the "Suspension" component page, its
# "Exploded Diagrams" button on the left.
begin atoz-estimate
open_index 342 kez-atoz-estimate.log
xdotool type --delay 120 susp
go_to_first_line
# A component page's title band is blue (#0067ce); the estimates' contents have none.
[[ "$(convert "$shot_file" -format %c histogram:info:-)" == *"#0067CE"* ]] ||
  fail "the component page is not shown ($shot_file)"
kill "$kez_pid"
wait "$kez_pid" 2>/dev/null || true
kez_pid=

# Figures and scrolling. A zoomed figure scrolled by its scroll bar's arrows, and the contents
# scrolled by the mouse wheel: the picture moves whole (its top changes too), and scrolling
# back shows exactly the picture before. Then a note placed on the figure and clicked: its
# dialog opens at once, not the warning that the figure changed since.
# Kez on vehicle 1068 with the start-up steps given. No tip opens at start-up (it would take
# the steps' clicks): kez.ini's [tip] says so while these steps run, and is put back after them.
figs_ini=$out/sample/kez.ini
cp "$figs_ini" "$out/kez.ini.before-figs"
awk -v version="$(sed -n 's/^KIVCurrentVersion=//p' "$figs_ini" | tr -d '\r')" '
  function settings() { printf "DoNotShowTipsAtStartup=1\r\nShowInstallTip=%s\r\n", version; done = 1 }
  /^\[/ { if (tip && !done) settings(); tip = tolower($0) ~ /^\[tip\]/ }
  tip && /^(DoNotShowTipsAtStartup|ShowInstallTip)=/ { next }
  { print }
  END { if (!done) { if (!tip) printf "[tip]\r\n"; settings() } }' \
  "$out/kez.ini.before-figs" >"$figs_ini"
# figs_kez COLOUR ARGS...: the page is there once the main window shows the colour ("R,G,B").
figs_kez() {
  local colour=$1 x y width height
  shift
  "$kez" --vehicle 1068 "$@" >"$out/kez-figs-$step.log" 2>&1 &
  kez_pid=$!
  await '^Brimolt' >/dev/null
  sleep 1
  main=$(widest_window)
  read -r x y width height < <(geometry)
  scripts/x11-poll.sh "$out/figs-poll.png" "$(time_left)" colour "$x" "$y" "$width" "$height" "$colour" ||
    { running; fail "the page did not come ($out/figs-poll.png)"; }
  sleep 1
}
# differing AREA FILE FILE: how many pixels of the area (WxH+X+Y) differ between two shots.
differing() {
  local count
  count=$(compare -metric AE "$2[$1]" "$3[$1]" null: 2>&1 || true)
  echo "${count%% *}"
}
# scrolled_back AREA BEFORE SCROLLED BACK: the scroll moved the whole area (its top half too)
# and scrolling back gave the first picture again (but for a scaled picture's rounding where a
# strip of it was painted anew: a pixel in 500).
scrolled_back() {
  local width height left top moved back
  IFS='x+' read -r width height left top <<<"$1"
  moved=$(differing "${width}x$((height / 2))+$left+$top" "$2" "$3")
  [ "${moved:-0}" -gt 200 ] 2>/dev/null || fail "the top of the picture did not move ($3)"
  back=$(differing "$1" "$2" "$4")
  [ "${back:-1}" -le $((width * height / 500)) ] 2>/dev/null ||
    fail "scrolled back, the picture is not as before: $back pixels differ ($4)"
}

begin figure-zoomed
# (A component's page has a blue title band.)
figs_kez 0,103,206 --commands 32700,340,32927 --click Brakes --click "Go To" \
  --click "Component Locations" --commands 32773,32773,32773,32773
read -r x y width height < <(geometry)
# Fig. 4 fitted in the second pane; two clicks zoom into its middle.
picture="$((width / 2 - 60))x$((height - 250))+$((x + width / 2 + 20))+$((y + 180))"
xdotool mousemove --sync $((x + width * 3 / 4)) $((y + height / 2))
sleep 0.5
xdotool click 1
sleep 0.8
xdotool click 1
sleep 0.8
shot
zoomed=$shot_file
begin figure-line-down
# The vertical scroll bar's arrows at the window's right edge, below the tool bar and above the
# horizontal bar and the status bar.
xdotool mousemove --sync $((x + width - 15)) $((y + height - 50)) click 1
shot
down=$shot_file
begin figure-line-up
xdotool mousemove --sync $((x + width - 15)) $((y + 170)) click 1
shot
scrolled_back "$picture" "$zoomed" "$down" "$shot_file"

begin note-placed
keys alt+i p
xdotool mousemove --sync $((x + width * 3 / 4)) $((y + height / 2)) click 1
note=$(await '^Annotation$')
focused "$note"
xdotool type --delay 60 "Check the bolts"
shot
# The text takes Enter itself: a click on OK (dialog units 71-121 across 240, 129-143
# down 150, below the caption).
eval "$(xdotool getwindowgeometry --shell "$note")"
xdotool mousemove --sync $((X + WIDTH * 96 / 240)) $((Y + 18 + (HEIGHT - 21) * 136 / 150)) click 1
gone '^Annotation$'
begin note-opened
xdotool mousemove --sync $((x + width * 3 / 4)) $((y + height / 2)) click 1
note=$(await '^Annotation$')
shot
eval "$(xdotool getwindowgeometry --shell "$note")"
# The note's dialog (its text and buttons) is twice as high as the changed-figure warning.
[ "$HEIGHT" -gt 180 ] || fail "the new note opens the warning that the figure changed ($shot_file)"
xdotool mousemove --sync $((X + WIDTH * 208 / 240)) $((Y + 18 + (HEIGHT - 21) * 136 / 150)) click 1
gone '^Annotation$'
kill "$kez_pid"
wait "$kez_pid" 2>/dev/null || true
kez_pid=

begin contents
# (The contents' rows are links.)
figs_kez 0,0,206 --commands 32700,340
read -r x y width height < <(geometry)
page="$((width - 60))x$((height - 200))+$((x + 10))+$((y + 140))"
xdotool mousemove --sync $((x + width * 3 / 4)) $((y + height / 2))
shot
contents=$shot_file
begin contents-wheel-down
xdotool click 5
shot
down=$shot_file
begin contents-wheel-up
xdotool click 4
shot
scrolled_back "$page" "$contents" "$down" "$shot_file"
kill "$kez_pid"
wait "$kez_pid" 2>/dev/null || true
kez_pid=
cp "$out/kez.ini.before-figs" "$figs_ini"

# The worksheet's keys: Kez on the worksheet of vehicle 1068 (345). Alt+G gives the grid the
# focus and opens the Go menu (Escape closes it); Ctrl+P in the grid asks for the copies of the
# estimate's printout (Escape); Alt+G, E opens Estimating, whose contents replace the
# worksheet's yellow boxes.
begin worksheet-print
"$kez" --vehicle 1068 --commands 32700,345 >"$out/kez-worksheet.log" 2>&1 &
kez_pid=$!
await '^Brimolt' >/dev/null
sleep 2
main=$(widest_window)
close_tip 20
keys alt+g Escape ctrl+p
await '^Print Estimate$' >/dev/null
shot
[[ "$(convert "$shot_file" -format %c histogram:info:-)" == *"#FFFF70"* ]] ||
  fail "the worksheet is not shown under the copies dialog ($shot_file)"
keys Escape
gone '^Print Estimate$'
begin worksheet-go-menu
keys alt+g e
sleep 1
shot
[[ "$(convert "$shot_file" -format %c histogram:info:-)" != *"#FFFF70"* ]] ||
  fail "Alt+G, E on the worksheet did not open Estimating ($shot_file)"
kill "$kez_pid"
wait "$kez_pid" 2>/dev/null || true
kez_pid=

# Auto-Convert, as a user converts the specifications: the engine's specifications (the first
# contents row "Specifications", clicked by the program's script), the start-up tip closed, a
# press on "Auto-Convert" over the title bar (the button shows pressed while the pointer holds
# it), and from its menu the first unit of the first type (Down, Right, Return: the torques in
# "ft. lbs."). The values stand in blue (#0000ff): the converted ones, longer, hold more of it
# than the values in the data's units.
blue_pixels() {
  convert "$1" -crop "$2" +repage -fx 'b > 0.6 && r < 0.5 && g < 0.5' -format '%[fx:round(mean*w*h)]' info:
}
begin auto-convert
"$kez" --vehicle 1068 --commands 32700,340 --click Specifications >"$out/kez-convert.log" 2>&1 &
kez_pid=$!
await '^Brimolt' >/dev/null
close_tip 20
main=$(widest_window)
read -r x y width height < <(geometry)
tables="$((width - 40))x$((height - 200))+$((x + 10))+$((y + 130))"
button="120x24+$((x + width - 140))+$((y + 88))"
shot
mv "$shot_file" "${shot_file%.png}-units.png"
units=${shot_file%.png}-units.png
xdotool mousemove --sync $((x + width - 80)) $((y + 100)) mousedown 1
sleep 0.5
shot
mv "$shot_file" "${shot_file%.png}-pressed.png"
convert "$units" -crop "$button" +repage "$out/button-up.png"
convert "${shot_file%.png}-pressed.png" -crop "$button" +repage "$out/button-pressed.png"
pressed=$(compare -metric AE "$out/button-up.png" "$out/button-pressed.png" null: 2>&1 || true)
[ "${pressed%% *}" -gt 200 ] 2>/dev/null || fail "Auto-Convert does not show pressed under the pointer"
xdotool mouseup 1
sleep 1
keys Down Right Return
sleep 1
shot
not_flat
[ "$(blue_pixels "$shot_file" "$tables")" -gt $(($(blue_pixels "$units" "$tables") + 100)) ] ||
  fail "the values are not converted ($shot_file)"
# The pressures converted: from the same menu the second type's second unit (Down, Down, Right,
# Down, Return: the pressures, "psi"). The oil pressure at 2000 rpm converts ("44.9618 psi",
# longer than "310 kPa"): the blue grows by its new letters.
begin pressures
torques=$shot_file
xdotool mousemove --sync $((x + width - 80)) $((y + 100)) mousedown 1
sleep 0.5
xdotool mouseup 1
sleep 1
keys Down Down Right Down Return
sleep 1
shot
[ "$(blue_pixels "$shot_file" "$tables")" -gt $(($(blue_pixels "$torques" "$tables") + 20)) ] ||
  fail "the pressures are not converted ($shot_file)"
kill "$kez_pid"
wait "$kez_pid" 2>/dev/null || true
kez_pid=

# --- The worksheet's Escape, --quit-after, Knobset2's change seen by Kez, Enter on Halvard's
# introduction, and on the brakes' article: the followed-links window's Close and Back after an
# A to Z jump, F1 without a desktop opener, the sample figure's note and the note dialog's keys,
# the main window's minimum size ---
# yellow SHOT: whether the worksheet's yellow boxes (#FFFF70) show in the screenshot.
yellow() { [[ "$(convert "$1" -format %c histogram:info:-)" == *"#FFFF70"* ]]; }
# ended SECONDS: Kez ends by itself within the seconds, with exit code 0.
ended() {
  for _ in $(seq $(($1 * 2))); do
    kill -0 "$kez_pid" 2>/dev/null || break
    sleep 0.5
  done
  kill -0 "$kez_pid" 2>/dev/null && { shot; fail "Kez did not end by itself within $1 seconds"; }
  local status=0
  wait "$kez_pid" || status=$?
  kez_pid=
  [ "$status" -eq 0 ] || fail "Kez ended with exit code $status"
}

# start_kez LOG ARGS...: Kez with the arguments, its main window up and the start-up tip closed.
start_kez() {
  local log=$1
  shift
  "$kez" "$@" >"$out/$log" 2>&1 &
  kez_pid=$!
  await '^Brimolt' >/dev/null
  sleep 2
  main=$(widest_window)
  close_tip 20
}

# Kez on the worksheet of vehicle 1068 after Estimating, ending after 12 seconds without input.
# A line typed into the grid's first row; Escape leaves the worksheet for Estimating (no grey
# page), and Go > Worksheet shows the line again.
begin worksheet-escape
start_kez kez-escape.log --vehicle 1068 --commands 32700,342,345 --quit-after 12
read -r x y width height < <(geometry)
shot
# The grid's first row lies just below the lowest yellow band (its column headings) 150 pixels in.
row_y=$(convert "$shot_file" -crop "1x$height+$((x + 150))+$y" +repage txt:- |
  awk -v top="$y" 'NR > 1 && index($3, "#FFFF70") { split($1, at, /[,:]/); last = at[2] }
    END { if (last) print top + last + 12 }')
[ -n "$row_y" ] || fail "the worksheet is not shown ($shot_file)"
xdotool mousemove --sync $((x + 150)) "$row_y" click 1
sleep 0.5
xdotool type --delay 60 "Check brakes"
keys Return
shot
row="400x14+$((x + 80))+$((row_y - 7))"
convert "$shot_file" -crop "$row" +repage "$out/escape-row.png"
[ "$(convert "$out/escape-row.png" -format %k info:)" -gt 1 ] || fail "no line typed ($shot_file)"
begin worksheet-escape-left
keys Escape
sleep 1
shot
not_flat
yellow "$shot_file" && fail "Escape did not leave the worksheet ($shot_file)"
begin worksheet-escape-back
keys alt+g w
sleep 1.5
shot
yellow "$shot_file" || fail "Go > Worksheet did not show the worksheet ($shot_file)"
convert "$shot_file" -crop "$row" +repage "$out/escape-row-back.png"
differ=$(compare -metric AE -fuzz 10% "$out/escape-row.png" "$out/escape-row-back.png" null: 2>&1 || true)
[ "${differ%% *}" -lt 40 ] 2>/dev/null || fail "the worksheet lost its line ($shot_file)"
# No more input: --quit-after ends Kez, the unsaved estimate saved as nobody is there to name it.
begin quit-after
ended 30

# Knobset2 in the sample installation, beside its kez.ini as ./run.sh puts it: OK saves (both
# boxes ticked), its message names the file; Kez then keeps the worksheet closed.
begin knobset2-saved
cp "$out/sample/kez.ini" "$out/kez.ini.before-knobset2"
cp "$bin/knobset2" "$bin/knobset2.res" "$out/sample/"
"$out/sample/knobset2" >"$out/knobset2-saved.log" 2>&1 &
kez_pid=$!
await '^Set Options$' >/dev/null
keys Return
await '^Knobset2$' >/dev/null
shot
keys Return alt+x
gone '^Set Options$'
wait "$kez_pid" 2>/dev/null || true
kez_pid=
grep -q '^NoEWS=1' "$out/sample/kez.ini" || fail "Knobset2 did not write the sample's kez.ini"
begin knobset2-seen-by-kez
start_kez kez-knobset2.log --vehicle 1068 --commands 32700,345
shot
not_flat
yellow "$shot_file" && fail "the worksheet opens though Knobset2 switched estimating off ($shot_file)"
kill "$kez_pid"
wait "$kez_pid" 2>/dev/null || true
kez_pid=
cp "$out/kez.ini.before-knobset2" "$out/sample/kez.ini"

# Halvard's introduction: Enter presses Next (Kez does not run, the disc list loads).
begin halvard-enter
"$bin/halvard" >"$out/halvard.log" 2>&1 &
kez_pid=$!
await '^Halvard - Introduction$' >/dev/null
shot
keys Return
await '^Halvard - Step 1 of 6' >/dev/null
shot
kill "$kez_pid"
wait "$kez_pid" 2>/dev/null || true
kez_pid=

# Kez on the brakes' "Service & Repair" article, its Fig. 1 (a page at 200 dots an inch) in the
# second pane with the sample's note on the caliper's guide pin (a dark green mark).
begin figure-note
start_kez kez-jump.log --vehicle 1068 --commands 32700,340 --click "Service & Repair"
read -r x y width height < <(geometry)
shot
not_flat
marks=$(convert "$shot_file" -crop "$((width / 2 - 20))x$((height - 220))+$((x + width / 2 + 10))+$((y + 180))" \
  +repage -fill white +opaque "#006400" -fill black -opaque "#006400" -format '%[fx:int(w*h*(1-mean)+0.5)]' info:)
[ "$marks" -gt 50 ] || fail "the figure shows no note ($shot_file)"
article_heading=$(heading_mask heading-before-jump)
# A note placed on the article (the active pane): Escape with the cursor in its text closes the
# dialog; Tab leaves the text for OK, Enter then stores it, its punctuation as typed.
begin note-keys
# (kezanno's first line ends "N notes"; each note's text stands on a line "   note: TEXT".)
notes() { "$bin/kezanno" "$out/sample/annotate/1068.ano" | awk 'NR == 1 { print $(NF - 1) }'; }
last_note() { "$bin/kezanno" "$out/sample/annotate/1068.ano" | sed -n 's/^   note: //p' | tail -1; }
before=$(notes)
for press in "Escape" "Tab Return"; do
  keys alt+i p
  xdotool mousemove --sync $((x + width / 4)) $((y + height * 2 / 3)) click 1
  note=$(await '^Annotation$')
  focused "$note"
  xdotool type --delay 60 "Check the hose: (front) 50% #2"
  read -ra keys_pressed <<<"$press"
  keys "${keys_pressed[@]}"
  gone '^Annotation$'
done
shot
after=$(notes)
[ "$after" = "$((before + 1))" ] || fail "the notes went from $before to $after"
[ "$(last_note)" = "Check the hose: (front) 50% #2" ] || fail "the note was stored as \"$(last_note)\""
# The note button while the figure stands beside the article: a click on the figure places the
# note there (an image note), not a zoom; so do Tab to the figure's pane (the pointer goes with
# it) and Enter, where the pointer stands on the figure.
# note_on_figure TEXT KEYS...: the note button, then the keys given (none: the click), the text
# typed into the note and stored; the new note is an image note with the text as typed.
note_on_figure() {
  local text=$1
  shift
  before=$(notes)
  keys alt+i p "$@"
  [ $# -gt 0 ] || xdotool mousemove --sync $((x + width * 3 / 4)) $((y + height / 2)) click 1
  note=$(await '^Annotation$')
  focused "$note"
  xdotool type --delay 60 "$text"
  shot
  keys Tab Return
  gone '^Annotation$'
  after=$(notes)
  [ "$after" = "$((before + 1))" ] || fail "the notes went from $before to $after"
  "$bin/kezanno" "$out/sample/annotate/1068.ano" | grep '^[0-9]*\. ' | tail -1 | grep -q 'image note' ||
    fail "the note was not placed on the figure"
  [ "$(last_note)" = "$text" ] || fail "the note was stored as \"$(last_note)\""
}
begin note-on-figure
note_on_figure "Guide pin: (upper) #1"
begin note-on-figure-keys
note_on_figure "Rotor: (inner) 2%" Tab Return
# The window made wide and then as narrow as it goes with the figure beside its article: the
# figure's caption stands over the figure's pane (the panes' halves at each size) and wraps
# there, nothing of it cut at the window's right edge. The window then takes its size again.
begin caption-wraps
read -r x y width height < <(geometry)
wide=$width
high=$height
xdotool windowsize "$main" 1240 900 || true
sleep 1
xdotool windowsize "$main" 800 715 || true
sleep 1
read -r x y width height < <(geometry)
shot
# The strip above the panes, from 20 pixels left of the middle to the window's frame: the
# pixels darker than 30% grey, and the box around them (WxH+LEFT+TOP).
strip="$((width / 2 + 17))x40+$((x + width / 2 - 20))+$((y + 80))"
[ "$(convert "$shot_file" -crop "$strip" +repage -threshold 30% -negate -format '%[fx:int(w*h*mean+0.5)]' info:)" -gt 50 ] ||
  fail "no caption over the figure's pane ($shot_file)"
box=$(convert "$shot_file" -crop "$strip" +repage -threshold 30% -format '%@' info:)
left=${box#*+}
[ "${left%%+*}" -lt 50 ] || fail "the caption starts $((${left%%+*} - 20)) pixels into the figure's pane ($shot_file)"
[ "$((${box%%x*} + ${left%%+*}))" -lt "$((width / 2 + 5))" ] ||
  fail "the caption is cut at the window's edge ($shot_file)"
xdotool windowsize "$main" "$wide" "$high" || true
sleep 1
# The A to Z index's "Vehicle Information": the followed-links window opens, and its Close
# (dialog units 163-213 across 220, 129-143 down 150, below the caption) closes it.
begin jump-links-close
keys alt+g z
await '^A to Z Index$' >/dev/null
xdotool type --delay 100 "vehicle i"
keys Tab Down Return
gone '^A to Z Index$'
links=$(await '^Followed Links$')
sleep 0.5
shot
eval "$(xdotool getwindowgeometry --shell "$links")"
xdotool mousemove --sync $((X + WIDTH * 188 / 220)) $((Y + 16 + (HEIGHT - 20) * 136 / 150)) click 1
gone '^Followed Links$'
# Alt+Left after the jump: the article it came from again.
begin back-after-jump
xdotool windowfocus --sync "$main" 2>/dev/null || true
keys alt+Left
sleep 1
shot
masks_agree "$article_heading" "$(heading_mask heading-after-jump)" 360 ||
  fail "Back after the jump did not return to the article ($shot_file)"
# F1 without the desktop's opener (none installed here): a box names the help file.
begin help-without-opener
if [ -e /usr/bin/xdg-open ]; then
  echo "kez-x11-walk: /usr/bin/xdg-open is installed: F1 shows the help, no box is awaited"
else
  keys F1
  await '^HTML Help$' >/dev/null
  shot
  keys Return
  gone '^HTML Help$'
fi
# Help > Shop Operations with the help file in the sample's data folder (a location listed
# without its closing separator): it is found there; without the desktop's opener a box names it.
begin help-beside-data
printf 'help' >"$out/sample/drive_c/BRIMOLTData/BRDOM2611/Shop_Operations.chm"
if [ -e /usr/bin/xdg-open ]; then
  echo "kez-x11-walk: /usr/bin/xdg-open is installed: Shop Operations shows the help, no box is awaited"
else
  keys alt+h h
  await '^HTML Help$' >/dev/null
  shot
  keys Return
  gone '^HTML Help$'
  grep -Eq '^help .*BRDOM2611[\\/]Shop_Operations\.chm(::.*)?$' "$out/desktop.log" ||
    fail "Help > Shop Operations did not look in the data folder: $(grep -s Shop_Operations "$out/desktop.log")"
fi
# Back on Home: Home is where Back ends; Alt+Left there, twice, leaves Home as it is rather than
# going forward to the page just left.
begin back-on-home
keys ctrl+h
sleep 1
shot
home_shot=$shot_file
for _ in 1 2; do
  keys alt+Left
  sleep 1
  shot
  changed=$(compare -metric AE "$home_shot" "$shot_file" null: 2>&1 || true)
  [ "${changed%% *}" -lt 500 ] 2>/dev/null || fail "Back on Home left Home ($shot_file)"
done
# The main window made lower than its minimum (715 pixels on this screen), twice: it keeps the
# minimum, its status bar in view.
begin minimum-size
for low in 600 500; do
  xdotool windowsize "$main" 900 "$low" || true
  sleep 1
  read -r x y width height < <(geometry)
  [ "$height" -ge 715 ] || fail "the window is $height pixels high, below its minimum"
done
shot
not_flat
[ "$(convert "$shot_file" -crop "$((width - 8))x16+$((x + 4))+$((y + height - 20))" +repage -format %k info:)" -gt 1 ] ||
  fail "the status bar is cut off ($shot_file)"
kill "$kez_pid"
wait "$kez_pid" 2>/dev/null || true
kez_pid=

# Punctuation typed on the worksheet's Customer tab is stored as typed: the customer's name and
# day phone typed with their parentheses, apostrophe, number sign and ampersand, the tab left for
# the estimate (Alt+R), the estimate saved when --quit-after ends Kez, and read back by kezest.
begin typed-punctuation
start_kez kez-customer.log --vehicle 1068 --commands 32700,345 --quit-after 12
keys alt+u
sleep 1
keys alt+n
xdotool type --delay 60 "John O'Neil (fleet #12) & Sons"
keys alt+d
xdotool type --delay 60 "(813) 555-0142"
shot
keys alt+r
ended 40
stored=
for file in "$out"/sample/estimate/[0-9]*.KEZ; do
  "$bin/kezest" "$out/sample/estimate" show "${file##*/}" >"$out/customer-estimate.txt" 2>&1 || continue
  if grep -qF "$(printf 'customer\tJohn O'"'"'Neil (fleet #12) & Sons,')" "$out/customer-estimate.txt" &&
    grep -qF "$(printf 'phone\tday (813) 555-0142,')" "$out/customer-estimate.txt"; then
    stored=$file
    break
  fi
done
[ -n "$stored" ] || fail "no saved estimate holds the customer as typed (see $out/customer-estimate.txt)"

# Knobset2 copied alone, without its resources: it says so on standard error and ends as a failure,
# with no window.
begin knobset2-alone
mkdir -p "$out/knobset-alone"
cp "$bin/knobset2" "$out/knobset-alone/"
status=0
timeout 20 "$out/knobset-alone/knobset2" >"$out/knobset2-alone.log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "Knobset2 without its resources ended with exit code 0"
grep -q '^knobset2: its resources cannot be loaded: .*knobset2.res is missing$' "$out/knobset2-alone.log" ||
  fail "Knobset2 without its resources did not say so: $(cat "$out/knobset2-alone.log")"

# --- Links end where their text ends; a converted page stands in one unit system ---
# Kez on the brakes' "Service & Repair" article. The link colour (#0000CE) stands on the lines of
# its two links only, removal step 2's "See:" link and installation step 1's "lining
# specifications": the plain steps after them show none. A click on installation step 2, the
# plain text on the line below the last link, does nothing (no followed-links window, the same
# heading); a click on the link itself follows it.
begin plain-text-after-link
start_kez kez-links.log --vehicle 1068 --commands 32700,340 --click "Service & Repair"
read -r x y width height < <(geometry)
# The runs of rows in the article's pane that hold the link colour in the last screenshot:
# "top bottom left" each.
link_runs() {
  convert "$shot_file" -crop "$((width / 2 - 20))x$((height - 200))+$((x + 10))+$((y + 110))" \
    +repage txt:- | awk -v dx="$((x + 10))" -v dy="$((y + 110))" '
      index($2, "(0,0,206)") == 1 { split($1, at, /[,:]/); print at[2] + dy, at[1] + dx }' |
    sort -n -k1,1 -k2,2 | awk '
      $1 > bottom + 2 { if (n) print top, bottom, left; top = $1; left = $2; n++ }
      { bottom = $1; if ($2 < left) left = $2 }
      END { if (n) print top, bottom, left }'
}
# The article shown (its links drawn): within 40 seconds.
for _ in $(seq 40); do
  shot
  runs=$(link_runs)
  [ -n "$runs" ] && break
  sleep 1
done
not_flat
article_heading=$(heading_mask heading-plain-text)
link_runs=$runs
runs=$(printf '%s\n' "$link_runs" | grep -c . || true)
[ "$runs" -ge 2 ] || fail "the article shows fewer than its two links ($shot_file)"
[ "$runs" -le 3 ] || fail "the link colour spreads over $runs lines, past the links' own ($shot_file)"
read -r link_top link_bottom link_left < <(printf '%s\n' "$link_runs" | tail -1)
xdotool mousemove --sync $((x + 120)) $((link_bottom + 9)) click 1
sleep 1.5
if shows '^Followed Links$'; then
  shot
  fail "a click on the plain text below the link followed a link ($shot_file)"
fi
shot
masks_agree "$article_heading" "$(heading_mask heading-plain-click)" 360 ||
  fail "a click on the plain text below the link left the article ($shot_file)"
begin link-text-followed
xdotool mousemove --sync $((link_left + 4)) $((link_top + 4)) click 1
await '^Followed Links$' >/dev/null
sleep 0.5
shot
kill "$kez_pid"
wait "$kez_pid" 2>/dev/null || true
kez_pid=

# Kez on the engine's specifications: each type of Auto-Convert's menu converted to its other
# unit (each sub-menu and item by its place: torque "ft. lbs.", pressure "psi", capacity "qts.",
# length "in.", temperature "°F"), then Ctrl+P: the printout, which applies the conversions
# chosen, holds the converted values and none in the data's own units (N.m, kPa, L, mm, °C).
begin converted-page-one-system
start_kez kez-units.log --vehicle 1068 --commands 32700,340 --click Specifications
read -r x y width height < <(geometry)
tables="$((width - 40))x$((height - 200))+$((x + 10))+$((y + 130))"
# The tables shown (their values in blue): within 40 seconds.
for _ in $(seq 40); do
  shot
  [ "$(blue_pixels "$shot_file" "$tables")" -gt 0 ] && break
  sleep 1
done
# convert_to TYPE ITEM: Auto-Convert clicked, then the sub-menu and its item, counted from 0.
convert_to() {
  local presses=() i
  for ((i = 0; i <= $1; i++)); do presses+=(Down); done
  presses+=(Right)
  for ((i = 0; i < $2; i++)); do presses+=(Down); done
  xdotool mousemove --sync $((x + width - 80)) $((y + 100)) click 1
  sleep 1
  keys "${presses[@]}" Return
  sleep 1
}
convert_to 0 0
convert_to 1 1
convert_to 2 1
convert_to 3 0
convert_to 4 1
shot
not_flat
xdotool windowfocus --sync "$main" 2>/dev/null || true
touch "$out/print-mark"
sleep 1
keys ctrl+p
# The print choices, when the page asks, take their default (this page) with Enter; the
# printout is the PDF file written after the mark.
printed=
for _ in $(seq 40); do
  if shows '^Print'; then
    keys Return
  fi
  printed=$(find "$out/sample/spool" -name '*.pdf' -newer "$out/print-mark" | head -1)
  [ -n "$printed" ] && break
  sleep 0.5
done
[ -n "$printed" ] || { shot; fail "Ctrl+P printed nothing ($shot_file)"; }
if command -v pdftotext >/dev/null; then
  sleep 1
  pdftotext -layout "$printed" "$out/converted-page.txt"
  for unit in "ft. lbs." "psi" "qts." "in." "°F"; do
    grep -qF "$unit" "$out/converted-page.txt" || fail "the printout shows no value in $unit ($out/converted-page.txt)"
  done
  metric=$(grep -E '[0-9] (N\.m|kPa|L|mm|°C)( |$)' "$out/converted-page.txt" || true)
  [ -z "$metric" ] || fail "the printout still shows values in the data's units: $metric"
else
  echo "kez-x11-walk: pdftotext not found, the printout's units are not read"
fi
kill "$kez_pid"
wait "$kez_pid" 2>/dev/null || true
kez_pid=

echo "kez-x11-walk: $step steps on X11, each with its screenshot in $out"
