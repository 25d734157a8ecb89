#!/usr/bin/env bash
# Kez's start-up, headless, on the sample installation: the wall time of whole runs of
# `kez --headless` (start-up, the main window painted, the first idle moment, exit), without the
# splash window, whose first tick alone would take 4 s. Prints the best and the median of the
# runs in milliseconds; an upper bound of the time to the first painted frame.
# Usage: bench/kez-startup.sh [build-dir] (default: build); KEZ_BENCH_RUNS sets the runs (20).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
runs="${KEZ_BENCH_RUNS:-20}"
for program in kezsample kez; do
  [ -x "$build/bin/$program" ] || { echo "kez-startup: build $program first" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bin/kezsample" "$work/install" >/dev/null
# shellcheck disable=SC1091
. "$work/install/env.sh"
sed -i 's/^NotSplash=.*/NotSplash=1/' "$work/install/kez.ini"
"$build/bin/kez" --headless  # a first run fills the caches
times=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  "$build/bin/kez" --headless
  end=$(date +%s%N)
  times+=($(( (end - start) / 1000000 )))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "kez-startup: $runs runs, best ${sorted[0]} ms, median ${sorted[$(( runs / 2 ))]} ms"
