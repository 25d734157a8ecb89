# Helpers of the walks through Kez, sourced by them (from the top folder of the tree).

# start_kezonline OUTPUT-FOLDER SETTINGS-FILE: starts kezonline on a free port in the background
# (its pid in online_pid, its address in online_base; it prints into OUTPUT-FOLDER/kezonline.out)
# and points the settings' online address at it. False when it does not start.
start_kezonline() {
  "${KEZ_BIN_DIR:-build/bin}/kezonline" --port 0 >"$1/kezonline.out" 2>&1 &
  online_pid=$!
  for _ in $(seq 100); do
    [ -s "$1/kezonline.out" ] && break
    sleep 0.1
  done
  online_base=$(head -1 "$1/kezonline.out")
  [[ "$online_base" == http://127.0.0.1:* ]] || return 1
  sed -i "s|^URL=.*|URL=$online_base|" "$2"
}

# settled_shot FILE: the X screen, once it has stopped changing (or after 10 seconds).
settled_shot() {
  local previous= now
  for _ in $(seq 20); do
    import -window root "$1"
    now=$(convert "$1" -format %# info:)
    [ "$now" = "$previous" ] && return 0
    previous=$now
    sleep 0.5
  done
}

# find_window SECONDS TITLE: the first visible window whose title matches, as soon as one shows
# within the seconds; fails when none did. (xdotool ends at once, with an X error, when a window
# closes while it looks through them, as the program's own do at start-up: it looks again.)
find_window() {
  local until=$((SECONDS + $1)) ids status
  while :; do
    status=0
    ids=$(timeout "$((until - SECONDS > 1 ? until - SECONDS : 1))" \
      xdotool search --sync --onlyvisible --name "$2" 2>/dev/null) || status=$?
    if [ "$status" -eq 0 ] && [ -n "$ids" ]; then
      echo "${ids%%$'\n'*}"
      return 0
    fi
    [ "$status" -ne 124 ] && [ "$SECONDS" -lt "$until" ] || return 1
    sleep 0.1
  done
}

# visible_windows TITLE: the visible windows whose title matches, an id a line (looking again
# after an X error, as find_window does).
visible_windows() {
  local found
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    found=$(xdotool search --onlyvisible --name "$1" 2>&1) || true
    [[ "$found" == *"X Error"* ]] || break
  done
  grep -x '[0-9][0-9]*' <<<"$found" || true
}

# shows TITLE: whether a visible window's title matches.
shows() { [ -n "$(visible_windows "$1")" ]; }

# app_box MAIN-WINDOW: whether a box captioned with the program's title ("Brimolt", as its main
# window MAIN-WINDOW is) shows, such as the question whether to save the estimate.
app_box() {
  visible_windows '^Brimolt$' | grep -qvx "$1"
}

# main_window: the X window of Kez's main window, waiting up to 40 seconds for it.
main_window() {
  find_window 40 '^Brimolt$'
}

# close_start_tip SECONDS: the sample installation's start-up tip, when it comes within the
# seconds (once the commands are done), waits over the main window for a user, who clicks its
# caption and presses Escape; up to 10 seconds for it to go.
close_start_tip() {
  local tip
  tip=$(find_window "$1" '^Tip of the Day$') || return 0
  xdotool mousemove --sync --window "$tip" 60 8 click 1
  sleep 0.5
  xdotool key Escape
  for _ in $(seq 50); do
    shows '^Tip of the Day$' || return 0
    sleep 0.2
  done
}
