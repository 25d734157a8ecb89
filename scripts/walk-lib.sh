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

# app_box MAIN-WINDOW: whether a box captioned with the program's title ("Brimolt", as its main
# window MAIN-WINDOW is) shows, such as the question whether to save the estimate.
app_box() {
  xdotool search --onlyvisible --name '^Brimolt$' 2>/dev/null | grep -qvx "$1"
}

# main_window: the X window of Kez's main window, waiting up to 40 seconds for it.
main_window() {
  timeout 40 xdotool search --sync --onlyvisible --name '^Brimolt$' 2>/dev/null | head -1
}
