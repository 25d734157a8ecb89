#!/usr/bin/env bash
# Runs the commands README.md shows a reader, as written, the way the README says to: ./run.sh
# without a display (it writes sample-install/ and must leave Kez's picture in build/kez.png),
# then, in a scratch folder holding links to build/ and sample-install/ with the sample's
# env.sh sourced, each ```sh block as one script and the command of each row of the programs'
# table (the integrators' client examples among the blocks, compiled outside the tree against the
# build's pkg-config packages). Windowed programs and servers that are still running after their
# time are taken as started; anything else must end with 0. Each command runs in a process group
# of its own that is ended afterwards, with a COM runtime folder of this check's own.
# Fails naming the command and showing its output.
# Usage: scripts/readme-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "readme-check: $*" >&2
  exit 1
}

unset DISPLAY
export KEZ_COM_RUNTIME_DIR="$scratch/com"
mkdir -m 700 "$KEZ_COM_RUNTIME_DIR"

# run SECONDS MAY-STAY LABEL COMMAND...: the command in a process group of its own, ended after
# it; MAY-STAY 1 takes a command still running at its time as started.
run() {
  local seconds=$1 may_stay=$2 label=$3 status=0
  shift 3
  timeout -k 5 "$seconds" "$@" >"$scratch/out" 2>&1 </dev/null &
  local group=$!
  wait "$group" || status=$?
  kill -- "-$group" 2>/dev/null || true
  if [ "$status" -eq 0 ] || { [ "$may_stay" = 1 ] && [ "$status" -eq 124 ]; }; then
    return 0
  fi
  sed 's/^/  | /' "$scratch/out" | tail -20 >&2
  fail "$label ended with $status"
}

# A picture of an earlier run must not pass for this one's.
rm -f build/kez.png
run 600 0 "./run.sh" ./run.sh
[ -s build/kez.png ] || fail "./run.sh left no picture of Kez in build/kez.png"

ln -s "$top/build" "$scratch/build"
ln -s "$top/sample-install" "$scratch/sample-install"
# The integrators' C and C++ examples are compiled here, outside the tree, with nothing but what
# the build's pkg-config files name.
cd "$scratch"
. sample-install/env.sh

# The ```sh blocks, one script each.
awk -v dir="$scratch" '
  /^```sh$/ { n++; file = dir "/block-" n ".sh"; print "set -e" > file; inside = 1; next }
  /^```$/ { if (inside) close(file); inside = 0; next }
  inside { print > file }
' "$top/README.md"
blocks=0
for block in "$scratch"/block-*.sh; do
  [ -f "$block" ] || continue
  blocks=$((blocks + 1))
  run 120 0 "the block starting \"$(sed -n 2p "$block")\"" bash "$block"
done
[ "$blocks" -gt 0 ] || fail "no \`\`\`sh blocks in README.md"

# The programs' table: a third cell that is one command in backticks.
rows=0
while IFS= read -r command; do
  rows=$((rows + 1))
  case $command in
    build/bin/kez\ * | '(cd sample-install && ../build/bin/brutil)' | sample-install/knobset2 | \
      build/bin/halvard | \
      build/bin/brishopclient | build/bin/kezhttpd\ *)
      run 10 1 "\"$command\"" bash -c "$command" ;;
    *)
      run 120 0 "\"$command\"" bash -c "$command" ;;
  esac
done < <(awk -F'|' '
  /^## The programs/ { table = 1; next }
  /^## / { table = 0 }
  table && NF > 4 && $4 ~ /^ `[^`]+` $/ {
    command = $4
    gsub(/^ `|` $/, "", command)
    print command
  }' "$top/README.md")
[ "$rows" -gt 0 ] || fail "no commands in the programs' table of README.md"

echo "readme-check: ./run.sh, $blocks command blocks and $rows commands of the programs' table ran as written"
