#!/usr/bin/env bash
# Kez's start-up, headless, on the sample installation: the wall time of whole runs of
# `kez --headless` (start-up, the main window painted, the first idle moment, exit), without the
# splash window, whose first tick alone would take 4 s. Prints the best and the median of the
# runs of each batch in milliseconds (an upper bound of the time to the first painted frame) and
# whether each median is under the aim of 300 ms; with strace at hand, also the threads a run
# starts.
# Usage: bench/kez-startup.sh [build-dir] (default: build); KEZ_BENCH_RUNS sets the runs of a
# batch (20), KEZ_BENCH_BATCHES the batches (3).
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
batches="${KEZ_BENCH_BATCHES:-3}"
for batch in $(seq "$batches"); do
  times=()
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    "$build/bin/kez" --headless
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000000 )))
  done
  sorted=($(printf '%s\n' "${times[@]}" | sort -n))
  median=${sorted[$(( runs / 2 ))]}
  verdict=$([ "$median" -lt 300 ] && echo "under" || echo "NOT under")
  echo "kez-startup: batch $batch, $runs runs, best ${sorted[0]} ms, median $median ms ($verdict 300 ms)"
done
if command -v strace >/dev/null; then
  strace -f -qq -o "$work/clones" -e trace=clone,clone3 -e signal=none "$build/bin/kez" --headless
  threads=$(grep -c 'CLONE_THREAD' "$work/clones" || true)
  echo "kez-startup: a run starts $threads threads"
fi
