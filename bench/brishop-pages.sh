#!/usr/bin/env bash
# BRiShop serving a navigation page to 20 concurrent clients over HTTP, first the maker's
# flavour on the sample car, then the parent firm's on the sample catalog's vehicle: BRiShop
# started by hand and pinned to core 0, kezshop walk holding a server open, and 20 client
# threads (Python's urllib, on the other cores) fetching the page for the given time. Prints
# pages/s and the 50th and 99th percentile of the answer time for each; the aim is 300 pages/s
# on one core with the 99th percentile under 100 ms, for both flavours.
# Usage: bench/brishop-pages.sh [build-dir] [seconds] [clients]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
seconds="${2:-10}"
clients="${3:-20}"
for program in kezsample brishop BRiShopVehicleServer kezshop; do
  if [ ! -x "$build/bin/$program" ]; then
    echo "brishop-pages: $build/bin/$program missing; build first"
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kez-brishop-pages-XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$build/bin/kezsample" "$work/sample" >/dev/null
. "$work/sample/env.sh"
export KEZ_COM_RUNTIME_DIR="$work/com"
sed -i 's/^HTTPPort=.*/HTTPPort=0\r/' "$work/sample/kez.ini"
"$build/bin/brishop" -RegServer
"$build/bin/BRiShopVehicleServer" -RegServer

pin=()
command -v taskset >/dev/null && pin=(taskset -c 0)
env -u DISPLAY "${pin[@]}" "$build/bin/brishop" 2>/dev/null &
pids+=($!)
sleep 1
# measure LABEL WALK-ARGUMENT...: kezshop walk holding a server open, then the clients on the
# page of its current collection.
measure() {
  local label=$1
  shift
  "$build/bin/kezshop" "$@" --hold $((seconds + 30)) >"$work/walk-$label.txt" &
  pids+=($!)
  for _ in $(seq 50); do
    grep -q '^url: ' "$work/walk-$label.txt" 2>/dev/null && break
    sleep 0.2
  done
  local url
  url=$(sed -n 's/^url: //p' "$work/walk-$label.txt" | tail -n 1)
  [ -n "$url" ] || { echo "brishop-pages: kezshop walk ($label) printed no URL"; exit 1; }
  url=$(echo "$url" | sed -E 's#^http://[^:/]+#http://127.0.0.1#')
  python3 - "$label" "$url" "$seconds" "$clients" <<'PYTHON'
import sys, threading, time, urllib.request
label, url, seconds, clients = sys.argv[1], sys.argv[2], float(sys.argv[3]), int(sys.argv[4])
times, failures, lock = [], [0], threading.Lock()
end = time.monotonic() + seconds
def client():
    mine, failed = [], 0
    while time.monotonic() < end:
        start = time.monotonic()
        try:
            with urllib.request.urlopen(url, timeout=10) as answer:
                answer.read()
            mine.append(time.monotonic() - start)
        except Exception:
            failed += 1
    with lock:
        times.extend(mine)
        failures[0] += failed
threads = [threading.Thread(target=client) for _ in range(clients)]
for t in threads: t.start()
for t in threads: t.join()
times.sort()
def percentile(p):
    return times[min(len(times) - 1, int(len(times) * p))] * 1000 if times else float("nan")
print("brishop-pages: %s: %d clients, %.0f pages/s, p50 %.1f ms, p99 %.1f ms, %d failed"
      % (label, clients, len(times) / seconds, percentile(0.50), percentile(0.99), failures[0]))
PYTHON
}

# The maker's flavour on car 1068 is the reference; the parent firm's catalog vehicle beside it.
measure maker walk --car 1068
measure parent-firm --progid QSCommercial.rUvirPartsServer walk
