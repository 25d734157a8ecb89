#!/usr/bin/env bash
# Photographs the X screen (DISPLAY) into FILE until it shows what is asked, or the time runs out:
#   x11-poll.sh FILE SECONDS pixel X Y COLOUR...      the pixel at (X, Y) is one of the colours
#   x11-poll.sh FILE SECONDS colour X Y W H COLOUR    the colour is somewhere in the rectangle
# Colours are written "R,G,B". Ends with 0 as soon as the screen shows it, 1 when it never did
# (FILE then holds the last photograph), 2 when import or convert is missing.
# Each photograph is a client of its own: the scripts start their servers with -noreset, since a
# server whose last client leaves resets itself and drops the connections that come meanwhile,
# the program's own among them while it starts.
set -uo pipefail
file=$1 seconds=$2 mode=$3
shift 3
command -v import >/dev/null && command -v convert >/dev/null || exit 2
end=$((SECONDS + seconds))
while :; do
  if import -window root "$file" 2>/dev/null; then
    case "$mode" in
      pixel)
        found=$(convert "$file" -format "%[pixel:p{$1,$2}]" info: 2>/dev/null)
        for colour in "${@:3}"; do
          [[ "$found" == *"($colour)"* ]] && exit 0
        done
        ;;
      colour)
        found=$(convert "$file" -crop "$3x$4+$1+$2" +repage -format %c histogram:info:- 2>/dev/null)
        [[ "$found" == *"($5)"* ]] && exit 0
        ;;
    esac
  fi
  ((SECONDS < end)) || exit 1
  sleep 0.2
done
