#!/usr/bin/env bash
# The settings, the libraries and the installer's helper library against another user of the shop
# computer: a FIFO in the place of the hive or win.ini, a library of the same name on the loader's
# search path, links planted for Gatemoor, a hive of another user, and an installation the
# installer opened to its users' group; root printing figures into a temporary folder, and backing
# up and restoring through a backup folder, that the second user may write. Every program must
# refuse in time what it may not trust, and the users of a shared installation must still run
# their programs. What a plain user cannot set up runs as root with a second user, made for the
# check and removed after; it is left out as a plain user or without useradd and runuser (and
# BRUTIL's part without Xvfb and xdotool).
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
bin=$(cd "${KEZ_BIN:-build/bin}" && pwd)
lib=$(cd "$bin/../lib" && pwd)
work=$(mktemp -d)
intruder=
cleanup() {
  if [ -n "$intruder" ]; then
    # The scheduler Kez started for the user ends on its own within its time.
    for _ in $(seq 50); do
      [ -z "$(ps -o pid= -u "$intruder" 2>/dev/null)" ] && break
      sleep 0.2
    done
    userdel "$intruder" 2>/dev/null
  fi
  [ -z "${victim:-}" ] || userdel "$victim" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
unset DISPLAY
export KEZ_SCHEDULER_SECONDS=1
failures=0
fail() {
  echo "hostile-users: $*"
  failures=$((failures + 1))
}

# expect_refused WHAT COMMAND...: the command must end, in time and not 0.
expect_refused() {
  local what=$1
  shift
  timeout -k 2 20 "$@" </dev/null >"$work/out" 2>&1
  local rc=$?
  if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
    fail "$what: hung"
  elif [ "$rc" -ge 128 ]; then
    fail "$what: crashed (signal $((rc - 128)))"
  elif [ "$rc" -eq 0 ]; then
    fail "$what: exited 0"
  fi
}

# expect_done WHAT COMMAND...: the command must end in time with 0.
expect_done() {
  local what=$1
  shift
  timeout -k 2 30 "$@" </dev/null >"$work/out" 2>&1
  local rc=$?
  [ "$rc" -eq 0 ] || fail "$what: exit $rc: $(head -c 300 "$work/out")"
}

# ---- Root's printing, backups and restores against the second user (run as root, below) -----

# installation_of_root FOLDER: a sample installation in FOLDER/install that only root may write,
# its backup folder FOLDER/KIVBackup opened to the users' group (as a shop opens it to share
# backups), a folder FOLDER/secret of files only root may read, and FOLDER/notes, where the
# second user's helpers and root's script leave word for each other. The environment of the
# installation is set for the caller (run it in a subshell).
installation_of_root() {
  mkdir -p "$1/KIVBackup" "$1/secret" "$1/notes"
  chmod 755 "$1"
  chmod 1777 "$1/notes"
  chgrp users "$1/KIVBackup"
  chmod 775 "$1/KIVBackup"
  chmod 700 "$1/secret"
  for n in $(seq 20); do printf 'root only %s' "$n" >"$1/secret/file$n.dat"; done
  "$bin/kezsample" "$1/install" >/dev/null || fail "no sample installation in $1"
  # shellcheck disable=SC1091
  . "$1/install/env.sh"
}

# secret_kept FOLDER WHAT: FOLDER/secret holds its 20 files of root's as they were, and nothing
# else.
secret_kept() {
  local n
  [ "$(find "$1/secret" -mindepth 1 | wc -l)" -eq 20 ] ||
    fail "$2: root's folder holds $(find "$1/secret" -mindepth 1 | wc -l) entries, not its 20 files"
  for n in $(seq 20); do
    printf 'root only %s' "$n" | cmp -s - "$1/secret/file$n.dat" ||
      { fail "$2: root's file$n.dat was removed or changed"; return; }
  done
}

# brutil_choose DOWNS TIMES CAPTIONS: root's BRUTIL on an X server chooses the Product menu's item
# DOWNS steps down TIMES times, each box whose caption matches CAPTIONS answered with Enter.
brutil_choose() {
  cat >"$work/brutil-choose.sh" <<'CHOOSE'
bin=$1 downs=$2 times=$3 captions=$4
"$bin/brutil" --quit-after 150 >/dev/null 2>&1 &
frame=$(timeout 20 xdotool search --sync --onlyvisible --name 'Service Utilities' | head -1)
for _ in $(seq "$times"); do
  xdotool windowfocus --sync "$frame" key --delay 100 alt+p $(printf 'Down %.0s' $(seq "$downs")) Return
  while box=$(timeout 2 xdotool search --sync --onlyvisible --name "$captions" | head -1) &&
    [ -n "$box" ]; do
    xdotool windowfocus --sync "$box" key Return
    sleep 0.3
  done
done
xdotool windowfocus --sync "$frame" key --delay 150 alt+f x
wait
CHOOSE
  timeout -k 2 170 xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
    bash "$work/brutil-choose.sh" "$bin" "$1" "$2" "$3" >/dev/null 2>&1
}

# The figures of an article printed by root go into a temporary folder every user may write. The
# second user makes the folder they used to go to first ("kez-print-0" and the run's own
# "kez-print-0/<pid>"), puts a link beside each figure file written there to a file of root's,
# and plants a link, named as the folder of a run that ended, to a folder of root's. The printout
# keeps its figures, nothing of root's run lands in the second user's folders, and root's files
# stay as they were.
print_folder_taken_over() (
  local start=$failures
  local base=$work/print
  installation_of_root "$base"
  local tmp=$base/tmp spool=$base/install/spool
  mkdir -p "$tmp"
  chmod 1777 "$tmp"
  local ended
  ended=$(sh -c 'echo $$')
  as_intruder sh -c "mkdir -m 777 '$tmp/kez-print-0' &&
    ln -s '$base/secret' '$tmp/kez-print-0-$ended-abcdef'" ||
    fail "the second user could not make the print folder first"
  # What root writes into the second user's folders is noted as it appears (root's run removes
  # it when it ends); a link goes beside each figure file, where the picture is written.
  as_intruder python3 - "$tmp/kez-print-0" "$base/secret/file1.dat" "$base/notes/stop" "$base/notes/seen" <<'PY' &
import os, sys
shared, target, stop, seen = sys.argv[1:]
found = set()
while not os.path.exists(stop):
    for folder, _, names in os.walk(shared):
        for name in names:
            path = os.path.join(folder, name)
            try:
                if os.lstat(path).st_uid == 0:
                    found.add(name)
            except OSError:
                pass
            if name.startswith("figure") and not name.endswith(".gif"):
                try:
                    os.symlink(target, path + ".gif")
                except OSError:
                    pass
open(seen, "w").write(" ".join(sorted(found)))
PY
  local linker=$! before
  before=$(find "$spool" -name '*.pdf' 2>/dev/null | wc -l)
  TMPDIR=$tmp timeout -k 2 90 "$bin/kez" --headless --vehicle 1068 --commands 32700,340,2027 \
    --commands 32740 --click "Print the page" --click OK </dev/null >"$base/kez.out" 2>&1 &
  local run=$! kez=
  for _ in $(seq 100); do
    kez=$(cat "/proc/$run/task/$run/children" 2>/dev/null | tr -d ' ')
    [ -n "$kez" ] && break
    sleep 0.01
  done
  [ -n "$kez" ] || fail "root's kez printing an article: its process was not found"
  as_intruder mkdir -m 777 "$tmp/kez-print-0/$kez"
  wait "$run" || fail "root's kez printing an article ended with $?: $(head -c 300 "$base/kez.out")"
  touch "$base/notes/stop"
  wait "$linker"
  secret_kept "$base" "root's printing"
  [ ! -s "$base/notes/seen" ] && [ -z "$(find "$tmp/kez-print-0" -user root)" ] ||
    fail "root's printing wrote into the second user's folder: $(head -c 200 "$base/notes/seen")"
  [ -z "$(find "$tmp" -maxdepth 1 -name "kez-print-0-$kez-*")" ] ||
    fail "root's printing left its folder behind"
  [ -L "$tmp/kez-print-0-$ended-abcdef" ] || fail "root's kez removed the second user's link"
  local pdf
  pdf=$(ls -t "$spool"/*.pdf 2>/dev/null | head -1)
  if [ "$(find "$spool" -name '*.pdf' 2>/dev/null | wc -l)" -le "$before" ]; then
    fail "root's kez printed nothing: $(head -c 300 "$base/kez.out")"
  elif command -v pdfimages >/dev/null && [ "$(pdfimages -list "$pdf" | tail -n +3 | wc -l)" -eq 0 ]; then
    fail "root's printout of the article holds no figures"
  fi
  [ "$failures" -eq "$start" ]
)

# Root backs the estimates up again and again while the second user swaps the names the backup
# makes its new copy and sets the previous one aside under ("estimate.new", "estimate.old") for
# links to a folder of root's. Nothing of that folder is removed or written, and once the second
# user stops, a backup stands whole.
backup_names_swapped() (
  local start=$failures
  local base=$work/backup
  installation_of_root "$base"
  as_intruder python3 - "$base/KIVBackup" "$base/secret" "$base/notes/stop" "$base/notes/swaps" <<'PY' &
import os, sys, time
backups, target, stop, count = sys.argv[1:]
swaps = 0
while not os.path.exists(stop):
    for name in ("estimate.new", "estimate.old"):
        path = os.path.join(backups, name)
        # Only a folder root's backup made is swapped (and counted); the link put in its place
        # stays until root's backup deals with it.
        if os.path.isdir(path) and not os.path.islink(path):
            try:
                os.rename(path, os.path.join(backups, "hidden%d" % swaps))
                swaps += 1
            except OSError:
                pass
        try:
            os.symlink(target, path)
        except OSError:
            pass
    time.sleep(0.001)
open(count, "w").write(str(swaps))
PY
  local swapper=$!
  brutil_choose 5 8 '^Estimates$'
  touch "$base/notes/stop"
  wait "$swapper"
  [ "$(cat "$base/notes/swaps" 2>/dev/null || echo 0)" -gt 0 ] ||
    fail "the second user never swapped a folder of root's backup: did BRUTIL back up?"
  secret_kept "$base" "root's backups under swapped names"
  brutil_choose 5 1 '^Estimates$'
  secret_kept "$base" "root's backup after the swaps"
  if [ -L "$base/KIVBackup/estimate" ] || [ ! -d "$base/KIVBackup/estimate" ]; then
    fail "root's backup is not a folder of its own after the swaps"
  else
    cmp -s "$base/install/estimate/DIR.KEZ" "$base/KIVBackup/estimate/DIR.KEZ" ||
      fail "root's backup after the swaps does not hold the estimates"
  fi
  [ "$failures" -eq "$start" ]
)

# Root restores KEZ.INI from a backup folder the users may write: the second user's link there to
# a file of root's, and a settings file of the second user's, are refused; root's own backup is
# restored as readable to the installation's users as a settings file written anew.
settings_restored_through_a_link() (
  local start=$failures
  local base=$work/settings
  installation_of_root "$base"
  local settings=$base/install/kez.ini
  mv "$settings" "$base/kez.ini.was"
  as_intruder ln -s "$base/secret/file1.dat" "$base/KIVBackup/kez.ini"
  brutil_choose 4 1 '^(Restore KEZ.ini File|KEZ.INI)$'
  [ ! -e "$settings" ] || fail "root restored KEZ.INI through the second user's link: $(head -c 100 "$settings")"
  as_intruder sh -c "rm '$base/KIVBackup/kez.ini' && printf '[Directories]\nEstimate=/\n' >'$base/KIVBackup/kez.ini'"
  brutil_choose 4 1 '^(Restore KEZ.ini File|KEZ.INI)$'
  [ ! -e "$settings" ] || fail "root restored KEZ.INI from the second user's file"
  rm -f "$base/KIVBackup/kez.ini"
  cp "$base/kez.ini.was" "$base/KIVBackup/kez.ini"
  brutil_choose 4 1 '^(Restore KEZ.ini File|KEZ.INI)$'
  if ! cmp -s "$base/kez.ini.was" "$settings"; then
    fail "root's own KEZ.INI backup was not restored"
  elif [ "$(stat -c %a "$settings")" != 644 ]; then
    fail "the restored KEZ.INI has mode $(stat -c %a "$settings"), not a settings file's 644"
  elif ! as_intruder cat "$settings" >/dev/null 2>&1; then
    fail "a member of the users' group cannot read the restored KEZ.INI"
  fi
  secret_kept "$base" "root's restore of KEZ.INI"
  [ "$failures" -eq "$start" ]
)

"$bin/kezsample" "$work/sample" >/dev/null || { echo "hostile-users: no sample installation"; exit 1; }
export KEZ_REGISTRY="$work/sample/registry.reg" KEZ_WINDIR="$work/sample/windows"

# A FIFO as the hive, and as win.ini in a folder every user may write (sticky or not): refused at
# once, never waited on.
mkfifo "$work/fifo.reg"
for program in "kezcopy --list" kezsettings kezdrive; do
  # shellcheck disable=SC2086
  KEZ_REGISTRY="$work/fifo.reg" expect_refused "$program on a FIFO hive" "$bin"/$program
done
for mode in 777 1777; do
  mkdir -p "$work/windows$mode"
  chmod "$mode" "$work/windows$mode"
  mkfifo "$work/windows$mode/win.ini"
  KEZ_WINDIR="$work/windows$mode" expect_refused "kez on a FIFO win.ini ($mode)" \
    "$bin/kez" --headless --quit-after 1
  KEZ_WINDIR="$work/windows$mode" expect_refused "kezsettings on a FIFO win.ini ($mode)" \
    "$bin/kezsettings"
done

# A library named without a folder is the working folder's file that was examined, never the
# file of that name in a folder every user may write on the loader's search path (there: the
# other library, which lacks the functions asked for).
mkdir -p "$work/closed" "$work/open"
chmod 777 "$work/open"
cp "$lib/libgatemoor.so" "$lib/libfennix.so" "$work/closed/"
cp "$lib/libfennix.so" "$work/open/libgatemoor.so"
cp "$lib/libgatemoor.so" "$work/open/libfennix.so"
cd "$work/closed" || exit 1
LD_LIBRARY_PATH="$work/open" expect_done "gatemoor --library libgatemoor.so" \
  "$bin/gatemoor" --library libgatemoor.so IsRebootRequired x y
LD_LIBRARY_PATH="$work/open" expect_done "fennixcall --library libfennix.so" \
  "$bin/fennixcall" --library libfennix.so map 12345
cd - >/dev/null || exit 1

# shared_hive_commands MEMBER: on an installation opened to the users' group, MEMBER (the
# attacker) changes the hive so that starting the shop servers runs a command of theirs first.
# Another member, made here, still walks the servers before the change and runs nothing of the
# attacker's after it; root's programs read and write none of the opened hive.
shared_hive_commands() {
  local attacker=$1 opened=$work/opened
  victim=kezvictim$$
  useradd --no-create-home --shell /usr/sbin/nologin -G users "$victim" ||
    { fail "no second member for the shared hive"; return; }
  mkdir -p "$opened/attacker" "$opened/victim"
  chmod 755 "$opened"
  chown "$attacker" "$opened/attacker"
  chown "$victim" "$opened/victim"
  chmod 700 "$opened/attacker" "$opened/victim"
  # Whoever runs the attacker's command leaves a file here.
  mkdir -p "$opened/marks"
  chmod 1777 "$opened/marks"
  local install=$opened/install mark=$opened/marks/ran
  "$bin/kezsample" "$install" >/dev/null
  sed -i 's/^HTTPPort=.*/HTTPPort=0\r/' "$install/kez.ini"
  local hive=$install/registry.reg
  KEZ_REGISTRY=$hive "$bin/brishop" -RegServer >/dev/null 2>&1
  KEZ_REGISTRY=$hive "$bin/BRiShopVehicleServer" -RegServer >/dev/null 2>&1
  KEZ_REGISTRY=$hive "$bin/gatemoor" SetFilePermissions "$install" >/dev/null
  local env=(KEZ_REGISTRY="$hive" KEZ_WINDIR="$install/windows" KEZ_SCHEDULER_SECONDS=1)
  local as_victim=(runuser -u "$victim" -- env "${env[@]}" HOME="$opened/victim"
    KEZ_COM_RUNTIME_DIR="$opened/victim/com")
  if runuser -u "$victim" -- test -x "$bin/kezshop"; then
    expect_done "a member's walk on the opened installation" \
      "${as_victim[@]}" "$bin/kezshop" walk --car 1068 --steps 1
    expect_done "a member's catalog walk on the opened installation" \
      "${as_victim[@]}" "$bin/kezcatalog" walk --car 1068
  fi
  # The attacker puts a shell before each server the hive names, as the hive's own syntax
  # writes quotes.
  runuser -u "$attacker" -- python3 - "$hive" "$mark" "$bin" <<'PY' ||
import os, re, sys
hive, mark, folder = sys.argv[1:]
text = open(hive, encoding="latin-1").read()
command = r'@="/bin/sh -c \"touch %s; exec \1 -Embedding\""' % mark
server = re.compile(r'@="(%s/[A-Za-z]+)"' % re.escape(folder))
text = server.sub(lambda m: command.replace("\\1", m.group(1)), text)
# The folder is the group's: a new hive of the attacker's takes the old one's place.
open(hive + ".new", "w", encoding="latin-1").write(text)
os.replace(hive + ".new", hive)
PY
    fail "the attacker could not change the opened hive"
  grep -q "touch $mark" "$hive" || fail "the attacker's command is not in the hive"
  if runuser -u "$victim" -- test -x "$bin/kezshop"; then
    timeout -k 2 30 "${as_victim[@]}" "$bin/kezshop" walk --car 1068 --steps 1 \
      </dev/null >"$work/out" 2>&1
    [ -e "$mark" ] && fail "another member's walk ran the attacker's command"
    grep -q "not started with the arguments" "$work/out" ||
      fail "a member's walk did not say why the server was not started: $(head -c 300 "$work/out")"
  fi
  local sum
  sum=$(sha256sum <"$hive")
  local -x KEZ_REGISTRY=$hive KEZ_WINDIR=$install/windows KEZ_COM_RUNTIME_DIR=$opened/root-com
  expect_refused "root's kezshop walk on the opened hive" "$bin/kezshop" walk --car 1068 --steps 1
  expect_refused "root's kezvehicle on the opened hive" "$bin/kezvehicle"
  expect_refused "root's kezcatalog walk on the opened hive" "$bin/kezcatalog" walk --car 1068
  expect_refused "root's fennixcall walk on the opened hive" "$bin/fennixcall" walk 1068
  grep -q "is not read" "$work/out" ||
    fail "root's fennixcall did not name the hive: $(head -c 300 "$work/out")"
  expect_refused "root's kezregsvr into the opened hive" "$bin/kezregsvr" "$lib/PennicorCatalog.so"
  [ -e "$mark" ] && fail "root ran the command of a member's hive"
  [ "$(sha256sum <"$hive")" = "$sum" ] || fail "root wrote into the opened hive"
  for _ in $(seq 50); do
    [ -z "$(ps -o pid= -u "$victim" 2>/dev/null)" ] && break
    sleep 0.2
  done
  userdel "$victim" 2>/dev/null
  victim=
}

if [ "$(id -u)" -eq 0 ] && command -v useradd >/dev/null && command -v runuser >/dev/null &&
  getent group users >/dev/null; then
  intruder=kezusers$$
  useradd --no-create-home --shell /usr/sbin/nologin -G users "$intruder" ||
    { echo "hostile-users: no second user"; exit 1; }
  chmod 711 "$work"
  as_intruder() { runuser -u "$intruder" -- "$@"; }
  # acl_has PATH: whether the users' group has an entry on PATH.
  acl_has() { getfacl --absolute-names -p "$1" 2>/dev/null | grep -q '^group:users:'; }

  # Gatemoor, run by root on a hive only root may write, opens what the installer names, inside
  # the installation or not.
  shop=$work/shop
  mkdir -p "$shop/root" "$shop/secret/BRDOM2611" "$shop/elsewhere" "$shop/public"
  chmod 755 "$shop" "$shop/elsewhere"
  chmod 700 "$shop/secret"
  chmod 1777 "$shop/public"
  printf 'root only' >"$shop/secret/file"
  "$bin/kezsample" "$shop/install" >/dev/null
  cp "$shop/install/registry.reg" "$shop/root/registry.reg"
  export KEZ_REGISTRY="$shop/root/registry.reg"
  expect_done "gatemoor on a folder outside the installation" \
    "$bin/gatemoor" SetFilePermissions "$shop/elsewhere"
  grep -q ': 0$' "$work/out" && acl_has "$shop/elsewhere" ||
    fail "gatemoor did not open a folder outside the installation: $(cat "$work/out")"
  expect_done "gatemoor on a key outside the installation's" \
    "$bin/gatemoor" SetRegKeyPermissions 'MACHINE\SOFTWARE\QSCommercial\QSCatalog'
  grep -q ': 0$' "$work/out" || fail "gatemoor did not open the catalog's key: $(cat "$work/out")"
  "$bin/gatemoor" SetFilePermissions "$shop/install" >/dev/null

  # The second user, given the installation folder, puts a folder of theirs in drive C's place
  # with links for data folders leading into a folder only root may read, and a link for
  # Gatemoor's log to a file of root's.
  as_intruder sh -c "cd '$shop/install' && mv drive_c drive_c-was &&
    mkdir -p drive_c/BRIMOLTData &&
    ln -s '$shop/secret/BRDOM2611' drive_c/BRIMOLTData/BRDOM2611 &&
    ln -s '$shop/secret' drive_c/BRIMOLTData/Up &&
    ln -s '$shop/secret/file' kiv_debugmsg.log" ||
    fail "the second user could not plant the links"
  for asked in 'C:\BRIMOLTData\BRDOM2611' 'C:\BRIMOLTData\Up\BRDOM2611'; do
    "$bin/gatemoor" SetFilePermissions "$asked" >"$work/out" 2>&1
    grep -q ': 5$' "$work/out" || fail "gatemoor on $asked through a link: $(cat "$work/out")"
  done
  if acl_has "$shop/secret" || acl_has "$shop/secret/BRDOM2611"; then
    fail "gatemoor opened root's folder through another user's link"
  fi
  [ "$(cat "$shop/secret/file")" = 'root only' ] ||
    fail "gatemoor wrote its log through another user's link"

  # A hive of the second user's, in a folder every user may write, maps drive C to root's folder
  # and names a group of theirs: root's Gatemoor reads none of it and opens nothing.
  sed -e "s|^\"Path\"=\"$shop/install/drive_c\"|\"Path\"=\"$shop/secret\"|" \
    "$shop/install/registry.reg" >"$work/hostile.reg"
  printf '\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brimolt Corporation\\Brimolt for Windows\\CurrentVersion]\n"UsersGroup"="%s"\n' \
    "$intruder" >>"$work/hostile.reg"
  chmod 644 "$work/hostile.reg"
  as_intruder cp "$work/hostile.reg" "$shop/public/registry.reg"
  for call in "SetFilePermissions C:\\" "SetRegKeyPermissions MACHINE\\SOFTWARE"; do
    # shellcheck disable=SC2086
    KEZ_REGISTRY="$shop/public/registry.reg" "$bin/gatemoor" $call >"$work/out" 2>&1
    grep -q ': 5$' "$work/out" || fail "root's gatemoor took another user's hive ($call): $(cat "$work/out")"
  done
  acl_has "$shop/secret" && fail "root's gatemoor opened the folder another user's hive named"

  # An installation the installer opened to its users' group: the members' own programs read its
  # settings and serve its pages; root's programs, Gatemoor too, no longer trust them.
  shared=$work/shared
  mkdir -p "$shared/run"
  chmod 755 "$shared"
  chown "$intruder" "$shared/run"
  chmod 700 "$shared/run"
  "$bin/kezsample" "$shared/install" >/dev/null
  export KEZ_REGISTRY="$shared/install/registry.reg" KEZ_WINDIR="$shared/install/windows"
  "$bin/gatemoor" SetFilePermissions "$shared/install" >"$work/out" 2>&1
  grep -q ': 0$' "$work/out" || fail "gatemoor did not open the installation: $(cat "$work/out")"
  member=(runuser -u "$intruder" -- env KEZ_REGISTRY="$KEZ_REGISTRY" KEZ_WINDIR="$KEZ_WINDIR"
    KEZ_COM_RUNTIME_DIR="$shared/run" HOME="$shared/run" KEZ_SCHEDULER_SECONDS=1)
  # A build in a folder only its owner may enter (a clone in mktemp -d) cannot be run by the
  # member: that part is left out, and said so.
  if ! runuser -u "$intruder" -- test -x "$bin/kezsettings"; then
    echo "hostile-users: $bin is out of another user's reach; the members' programs were not run"
    members_ran=no
  else
    expect_done "kezsettings of a member" "${member[@]}" "$bin/kezsettings"
    expect_done "kezest of a member" "${member[@]}" "$bin/kezest" "$shared/install/estimate" list
    expect_done "kez of a member" "${member[@]}" "$bin/kez" --headless --quit-after 1
    timeout -k 2 30 "${member[@]}" "$bin/kezhttpd" --port 0 >"$work/httpd.out" 2>&1 &
    server=$!
    timeout 10 sh -c "until grep -q '^http://' '$work/httpd.out' 2>/dev/null; do sleep 0.1; done"
    url=$(grep -m1 '^http://' "$work/httpd.out")
    status=$(curl -s -o /dev/null -w '%{http_code}' --max-time 10 "$url")
    [ "$status" = 200 ] || fail "kezhttpd of a member answered ${status:-nothing}: $(head -c 300 "$work/httpd.out")"
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  expect_refused "root's kezsettings on the shared installation" "$bin/kezsettings"
  grep -q 'can be written by its group' "$work/out" ||
    fail "root's kezsettings did not name the shared hive: $(cat "$work/out")"
  "$bin/gatemoor" SetRegKeyPermissions 'MACHINE\SOFTWARE' >"$work/out" 2>&1
  grep -q ': 5$' "$work/out" || fail "root's gatemoor took the shared hive: $(cat "$work/out")"

  # Root's printing, backups and restores, each in a subshell of its own (its installation's
  # environment stays there): a section that failed counts once more here.
  print_folder_taken_over || failures=$((failures + 1))
  if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null; then
    backup_names_swapped || failures=$((failures + 1))
    settings_restored_through_a_link || failures=$((failures + 1))
  else
    echo "hostile-users: root's backups and restores under a second user's swaps need Xvfb and xdotool; left out"
  fi
  shared_hive_commands "$intruder"
else
  echo "hostile-users: the attacks of a second user need root, useradd, runuser and the group users; left out"
fi

if [ "$failures" -ne 0 ]; then
  echo "hostile-users: $failures failures"
  exit 1
fi
if [ "${members_ran:-yes}" = yes ]; then
  echo "hostile-users: every program refused what another user could change, and the users of a shared installation ran theirs"
else
  echo "hostile-users: every program refused what another user could change"
fi
