#!/usr/bin/env bash
# The vehicle dialogs on the sample installation: the new-vehicle dialog headless and on an X
# server (its caption on the screen), and the disc wait dialog both ways, which must end by itself
# with the answer 1 once kezdrive puts the disc into the drive from another shell. Run by
# scripts/x11-check.sh; the X server part is skipped without xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
dialogs=$PWD/build/bin/kezcardialogs
drive=$PWD/build/bin/kezdrive
out=$PWD/build/vehicle-dialogs-check
rm -rf "$out"
mkdir -p "$out"
build/bin/kezsample "$out/sample" >/dev/null
. "$out/sample/env.sh"
disc="$out/sample/discs/BRIMP2611"

"$dialogs" --headless --screenshot "$out/newcar-headless.png" newcar >/dev/null
[ -s "$out/newcar-headless.png" ] || { echo "vehicle-dialogs-check: no headless screenshot"; exit 1; }

# offer_disc PID: puts the disc into D: and takes it out again every few seconds while the wait
# dialog PID runs (it looks each second): only a disc that arrives after the dialog opened counts,
# however slowly the dialog starts. The disc is left in.
offer_disc() {
  while kill -0 "$1" 2>/dev/null; do
    sleep 1.5
    "$drive" insert D "$disc" BRIMP2611
    sleep 1.5
    if kill -0 "$1" 2>/dev/null; then "$drive" eject D; fi
  done
}
export dialogs drive disc out

# The disc wait dialog waits on the emptied drive D: until another shell puts the disc in.
"$drive" eject D
timeout 60 "$dialogs" --headless --quit-after 20 disc D BRIMP2611 >"$out/disc-headless.txt" &
pid=$!
offer_disc "$pid"
wait "$pid" || true
answer=$(cat "$out/disc-headless.txt")
[ "$answer" = "answer 1" ] ||
  { echo "vehicle-dialogs-check: the disc did not close the headless wait dialog: $answer"; exit 1; }

if ! command -v xvfb-run >/dev/null; then
  echo "vehicle-dialogs-check: xvfb-run not found, the X11 part is skipped"
  exit 0
fi
"$drive" eject D
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash -c "$(declare -f offer_disc)"'
  "$dialogs" --quit-after 3 --screenshot "$out/newcar-x11.png" newcar >/dev/null & pid=$!
  sleep 1.5; if command -v import >/dev/null; then import -window root "$out/newcar-root.png"; fi
  wait $pid
  timeout 60 "$dialogs" --quit-after 20 disc D BRIMP2611 >"$out/disc-x11.txt" & pid=$!
  offer_disc $pid
  wait $pid' || true
[ -s "$out/newcar-x11.png" ] || { echo "vehicle-dialogs-check: no screenshot on X11"; exit 1; }
[ "$(cat "$out/disc-x11.txt")" = "answer 1" ] ||
  { echo "vehicle-dialogs-check: the disc did not close the wait dialog on X11"; exit 1; }
if [ -s "$out/newcar-root.png" ] && command -v convert >/dev/null; then
  # The dialog stands in the middle of the screen: its caption crosses the middle column.
  colours=$(convert "$out/newcar-root.png" -crop 1x768+512+0 +repage -format %c histogram:info:-)
  [[ "$colours" == *"(10,36,106)"* ]] ||
    { echo "vehicle-dialogs-check: the X screen does not show the new-vehicle dialog"; exit 1; }
fi
echo "vehicle-dialogs-check: the new-vehicle dialog headless and on X11, the wait dialog closed by a disc put in from another shell both ways ($out)"
