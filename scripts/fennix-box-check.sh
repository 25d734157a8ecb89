#!/usr/bin/env bash
# The parts-data library's load box on an X server: fennixcall, run in a folder without
# "apaacar.map", loads the library, which cannot open the map and shows its box on the screen
# until the check has photographed it and ends the caller. Run by scripts/x11-check.sh; skipped
# without xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
call=$PWD/build/bin/fennixcall
poll=$PWD/scripts/x11-poll.sh
out=$PWD/build/fennix-box-check
rm -rf "$out"
mkdir -p "$out/no-map"

if ! command -v xvfb-run >/dev/null; then
  echo "fennix-box-check: xvfb-run not found, skipped"
  exit 0
fi
# The box stands in the middle of the screen with the active caption colour.
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" sh -c \
  "cd '$out/no-map' && '$call' map 12345 >'$out/call.txt' 2>&1 & pid=\$!;
   '$poll' '$out/box-root.png' 20 colour 312 234 400 300 10,36,106; found=\$?;
   kill \$pid; wait \$pid 2>/dev/null; exit \$found" ||
  { echo "fennix-box-check: the load box did not show on the X screen ($out)"; exit 1; }
echo "fennix-box-check: the load box showed on the X screen ($out/box-root.png)"
