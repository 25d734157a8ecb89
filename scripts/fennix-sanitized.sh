#!/usr/bin/env bash
# The parts-data library under the address and undefined-behaviour sanitizers, as a shop system
# calls it: fennixcall ends with handles open, then walks the sample vehicle from threads on
# handles of their own, on one handle, and on a handle closed while read (20 rounds each), then
# ends three times while twenty threads are calling.
# Usage: scripts/fennix-sanitized.sh BUILD   (a sanitizer build holding fennix, fennixcall and
# kezsample; scripts/fuzz-smoke.sh runs it over its own)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$PWD/${1:?usage: scripts/fennix-sanitized.sh BUILD}"
shop="$build/fennix-shop"
rm -rf "$shop"
"$build/bin/kezsample" "$shop" >/dev/null
export KEZ_REGISTRY="$shop/registry.reg" KEZ_WINDIR="$shop/windows"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
call=("$build/bin/fennixcall" --library "$build/lib/libfennix.so")
log="$build/fennix-sanitized.log"
cd "$shop"
status=0
for run in 1 2 3; do
  env -u DISPLAY "${call[@]}" leave 1068 >"$log" 2>&1 || { status=1; break; }
done
if [ $status -eq 0 ]; then
  env -u DISPLAY timeout 600 "${call[@]}" threads 1068 20 >"$log" 2>&1 || status=1
fi
if [ $status -eq 0 ]; then
  for run in 1 2 3; do
    env -u DISPLAY timeout 300 "${call[@]}" exit 1068 20 >"$log.exit" 2>&1 ||
      { status=1; mv "$log.exit" "$log"; break; }
  done
  rm -f "$log.exit"
fi
if [ $status -ne 0 ]; then
  echo "fennix-sanitized: FAILED; see $log"
  tail -n 40 "$log"
  exit 1
fi
echo "fennix-sanitized: handles at exit, under threads and with threads at exit ran clean ($(head -n 1 "$log"))"
