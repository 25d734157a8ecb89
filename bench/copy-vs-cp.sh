#!/usr/bin/env bash
# Copies the sample installation's import disc, grown to 1 GB of files, with kezcopy and with
# `cp -r` of the same tree, in the same run, and prints the rates and their ratio. kezcopy flushes
# every file to the disk before it counts the disc as copied; for the same rule both are timed
# followed by `sync` (which also waits for whatever else the machine had left to write), and cp
# alone for reference.
# Usage: bench/copy-vs-cp.sh [build-dir] (default: build); KEZ_BENCH_DISC_BYTES sets the size,
# KEZ_BENCH_RUNS the number of runs of each (the best is taken).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
bytes="${KEZ_BENCH_DISC_BYTES:-1000000000}"
runs="${KEZ_BENCH_RUNS:-3}"
for program in kezsample kezcopy; do
  [ -x "$build/bin/$program" ] || { echo "copy-vs-cp: build $program first" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bin/kezsample" --import-disc-bytes "$bytes" "$work/install" >/dev/null
# shellcheck disable=SC1091
. "$work/install/env.sh"
disc="$work/install/discs/BRIMP2611"
copy="$work/install/drive_c/BRIMOLTData/BRIMP2611"
files=$(find "$disc" -type f | wc -l)
total=$(du -sb "$disc" | cut -f1)
cat "$disc"/*.* "$disc"/images/* >/dev/null  # both read the disc from the page cache

seconds() {  # seconds COMMAND...: the wall time of one run
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
best() { printf '%s\n' "$@" | sort -g | head -1; }
rate() { awk -v t="$total" -v s="$1" 'BEGIN { print t / s / 1000000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }

kez=() kezsync=() cp=() cpsync=()
for ((i = 0; i < runs; i++)); do
  rm -rf "$copy" "$work/cp"; sync
  kez+=("$(seconds "$build/bin/kezcopy" --to C: BRIMP2611)")
  diff -r "$disc" "$copy" >/dev/null || { echo "copy-vs-cp: the copy differs from the disc" >&2; exit 1; }
  rm -rf "$copy" "$work/cp"; sync
  kezsync+=("$(seconds sh -c "'$build/bin/kezcopy' --to C: BRIMP2611 && sync")")
  rm -rf "$copy" "$work/cp"; sync
  cp+=("$(seconds cp -r "$disc" "$work/cp")")
  rm -rf "$copy" "$work/cp"; sync
  cpsync+=("$(seconds sh -c "cp -r '$disc' '$work/cp' && sync")")
done

k=$(best "${kez[@]}") ks=$(best "${kezsync[@]}") c=$(best "${cp[@]}") s=$(best "${cpsync[@]}")
printf 'disc: %d files, %.1f MB; best of %d runs each\n' "$files" "$(ratio "$total" 1000000)" "$runs"
printf '  kezcopy (files flushed)  %7.3f s  %7.1f MB/s\n' "$k" "$(rate "$k")"
printf '  kezcopy && sync          %7.3f s  %7.1f MB/s\n' "$ks" "$(rate "$ks")"
printf '  cp -r                    %7.3f s  %7.1f MB/s\n' "$c" "$(rate "$c")"
printf '  cp -r && sync            %7.3f s  %7.1f MB/s\n' "$s" "$(rate "$s")"
printf '  time ratio, same sync rule (kezcopy && sync) / (cp -r && sync): %.2f\n' "$(ratio "$ks" "$s")"
printf '  time ratio kezcopy / cp -r && sync: %.2f   kezcopy / cp -r: %.2f\n' \
  "$(ratio "$k" "$s")" "$(ratio "$k" "$c")"
