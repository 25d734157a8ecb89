#!/usr/bin/env bash
# Kez's start-up, headless, on the sample installation: the wall time of whole runs of
# `kez --headless` (start-up, the main window painted, the first idle moment, exit), without the
# splash window, whose first tick alone would take 4 s. Prints the best and the median of the
# runs of each batch in milliseconds (an upper bound of the time to the first painted frame) and
# whether each median is under the aim of 300 ms; with strace at hand, also the threads a run
# starts.
# Usage: bench/kez-startup.sh [build-dir] [baseline-kez] (default: build); KEZ_BENCH_RUNS sets
# the runs of a batch (20), KEZ_BENCH_BATCHES the batches (3). With a baseline (another build's
# kez, in a folder laid out as bin/ beside that build's files), each batch runs the two programs
# in turn, so that both meet the same load, and prints the baseline's best and median too.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
baseline="${2:-}"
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
programs=("$build/bin/kez")
if [ -n "$baseline" ]; then
  "$baseline" --headless
  programs+=("$baseline")
fi
# The best and median of the times given, in ms.
summary() {
  local sorted
  sorted=($(printf '%s\n' "$@" | sort -n))
  echo "${sorted[0]} ${sorted[$(( $# / 2 ))]}"
}
for batch in $(seq "$batches"); do
  times=()
  baseline_times=()
  for _ in $(seq "$runs"); do
    for program in "${programs[@]}"; do
      start=$(date +%s%N)
      "$program" --headless
      end=$(date +%s%N)
      if [ "$program" = "$build/bin/kez" ]; then
        times+=($(( (end - start) / 1000000 )))
      else
        baseline_times+=($(( (end - start) / 1000000 )))
      fi
    done
  done
  read -r best median <<<"$(summary "${times[@]}")"
  verdict=$([ "$median" -lt 300 ] && echo "under" || echo "NOT under")
  line="kez-startup: batch $batch, $runs runs, best $best ms, median $median ms ($verdict 300 ms)"
  if [ -n "$baseline" ]; then
    read -r baseline_best baseline_median <<<"$(summary "${baseline_times[@]}")"
    line+="; baseline best $baseline_best ms, median $baseline_median ms"
  fi
  echo "$line"
done
if command -v strace >/dev/null; then
  strace -f -qq -o "$work/clones" -e trace=clone,clone3 -e signal=none "$build/bin/kez" --headless
  threads=$(grep -c 'CLONE_THREAD' "$work/clones" || true)
  echo "kez-startup: a run starts $threads threads"
fi
