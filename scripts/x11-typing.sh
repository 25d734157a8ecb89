#!/usr/bin/env bash
# Typed characters arrive as typed: kezdemo's typing window (an edit, a multi-line edit, a combo
# box's edit and a grid cell) takes every printable ASCII character and a few Latin-1 ones, typed
# by the robot headless and through the X server's test extension, and by xdotool as a user types
# them on an X display (Xvfb): Shift with the digits and punctuation, and the Latin-1 characters
# on keys of their own (small letters: xdotool types a capital of a key of its own without Shift,
# which gives the small letter); then Ctrl+A, Ctrl+C, Ctrl+X and Ctrl+V copy, cut and paste in
# the two edits.
# Usage: scripts/x11-typing.sh [output folder]   (default: build/x11-typing)
# The X11 parts are skipped with a message where xvfb-run or xdotool is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
demo=$PWD/build/bin/kezdemo

fail() {
  echo "x11-typing: $*" >&2
  exit 1
}

# On the X display: the window's targets from the demo's first line, each clicked and typed into
# (Enter ends the grid's cell), then Alt+F4 closes the window and the demo says what each holds.
if [ "${1:-}" = "--inside" ]; then
  out=$2
  text="$(LC_ALL=C awk 'BEGIN { for (i = 32; i < 127; i++) printf "%c", i }')éüßñ£°¿"
  "$demo" --typing --quit-after 120 >"$out/user.txt" &
  pid=$!
  for _ in $(seq 100); do
    grep -q '^kezdemo: typing targets' "$out/user.txt" 2>/dev/null && break
    sleep 0.2
  done
  read -ra targets < <(sed -n 's/^kezdemo: typing targets //p' "$out/user.txt")
  [ "${#targets[@]}" -eq 4 ] || { kill "$pid"; fail "the typing window did not show"; }
  sleep 0.5
  for target in "${targets[@]}"; do
    xdotool mousemove --sync "${target%,*}" "${target#*,}" click 1
    sleep 0.3
    xdotool type --delay 15 "$text"
  done
  xdotool key Return
  sleep 0.3
  # Copy, cut and paste on the keyboard: the multi-line edit's text selected, copied and pasted
  # at its end (nothing was copied before); then the edit's text cut and pasted twice (End in
  # between: a cut that left the text would give it three times).
  for target in "${targets[1]}" "${targets[0]}"; do
    xdotool mousemove --sync "${target%,*}" "${target#*,}" click 1
    sleep 0.3
    if [ "$target" = "${targets[1]}" ]; then
      xdotool key --delay 50 ctrl+a ctrl+c End ctrl+v
    else
      xdotool key --delay 50 ctrl+a ctrl+x End ctrl+v ctrl+v
    fi
    sleep 0.3
  done
  xdotool key alt+F4
  wait "$pid" || fail "kezdemo failed: $(cat "$out/user.txt")"
  for name in "edit" "multi-line edit" "combo box" "grid cell"; do
    expected=$text
    case $name in *edit) expected=$text$text ;; esac
    grep -qxF "$name: $expected" "$out/user.txt" ||
      fail "what xdotool typed, copied, cut and pasted is not what the $name holds: $(grep "^$name: " "$out/user.txt")"
  done
  exit 0
fi

out=${1:-$PWD/build/x11-typing}
rm -rf "$out"
mkdir -p "$out"
"$demo" --headless --typing --robot >"$out/headless.txt" ||
  fail "the robot's keys did not arrive headless: $(cat "$out/headless.txt")"
if ! command -v xvfb-run >/dev/null; then
  echo "x11-typing: xvfb-run not found, the X11 part is skipped"
  exit 0
fi
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$demo" --typing --robot --quit-after 60 \
  >"$out/robot.txt" || fail "the robot's X events did not arrive: $(cat "$out/robot.txt")"
grep -q 'each holds them (through X events)' "$out/robot.txt" ||
  fail "the robot did not type through X events: $(cat "$out/robot.txt")"
if ! command -v xdotool >/dev/null; then
  echo "x11-typing: xdotool not found, typing as a user is skipped"
  exit 0
fi
timeout -k 5 180 xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$0" --inside "$out"
echo "x11-typing: every printable ASCII character and 7 Latin-1 ones arrived as typed in an edit, a multi-line edit, a combo box and a grid cell: headless, through the robot's X events and typed by xdotool, which also copied, cut and pasted in the edits ($out)"
