#!/usr/bin/env bash
# The walk through Kez (scripts/kez-walk.sh, its X11 steps included) on a build with the address
# and undefined-behaviour sanitizers. A sanitizer's report (a bad read or write, undefined
# behaviour, a leak at exit) ends the program that makes it with a failing exit code, so the
# walk stops at that step and names it; a report found in any log of the walk afterwards (from a
# program whose ending no step checks) fails the run as well.
# Usage: scripts/kez-walk-sanitized.sh BUILD   (a sanitizer build holding kez, kezest, kezsample
# and kezonline; scripts/fuzz-smoke.sh runs it over its own)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$PWD/${1:?usage: scripts/kez-walk-sanitized.sh BUILD}"
out="$build/kez-walk"
log="$build/kez-walk.log"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:fast_unwind_on_malloc=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
report='ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:'

status=0
KEZ_BIN_DIR="$build/bin" scripts/kez-walk.sh "$out" >"$log" 2>&1 || status=$?
mapfile -t reported < <(grep -rlE "$report" "$log" "$out" --include='*.log' 2>/dev/null || true)
if [ $status -eq 0 ] && [ ${#reported[@]} -eq 0 ]; then
  echo "kez-walk-sanitized: every step ran clean ($(grep -c '^[0-9]' "$log") steps; $out)"
  exit 0
fi
echo "kez-walk-sanitized: FAILED; see $log"
grep '^kez-walk' "$log" | tail -n 3 || true
for file in "${reported[@]}"; do
  echo "--- $file"
  grep -m 1 -A 40 -E "$report" "$file"
done
exit 1
