#!/usr/bin/env bash
# Side-by-side speed of the shop's HTTP servers and nginx (one process, no keep-alive, sendfile
# as Debian configures it), measured with wrk in the same run, each server pinned to core 0 and
# wrk on others, the servers taking turns:
#   dynamic   BRiShop's page of a collection (kezshop walk holding the server open) at 1, 16
#             and 128 connections, beside nginx serving the same bytes from a file
#   10k, 1m   kezhttpd serving a 10 KB and a 1 MB file beside nginx serving the same files
# Prints requests/s of both with the share of nginx's rate (the aim for the dynamic page is 0.5
# or more at every connection count), the median and 99th percentile of the answer time, and the
# processor time each server spends per request (a core's worth of it is the rate the server
# reaches on a core of its own, which a loaded machine does not move); each the mean of the runs.
# Then the median time of a dynamic answer to one client process asking 200 times in a row (a
# new curl per request mostly measures curl's own start on a loaded machine), and each server's
# peak memory (resident set).
# Usage: bench/httpd-vs-nginx.sh [build-dir] [seconds per run] [connections for the files] [runs]
# wrk and nginx are Debian packages; they are installed when missing (the run is skipped with a
# message when that is not possible).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
seconds="${2:-5}"
connections="${3:-32}"
rounds="${4:-3}"

need=()
command -v wrk >/dev/null || need+=(wrk)
command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || need+=(nginx)
if ((${#need[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo -n"
  echo "httpd-vs-nginx: installing ${need[*]}"
  if ! { $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
           "${need[@]}" >/dev/null 2>&1; }; then
    echo "httpd-vs-nginx: skipped, ${need[*]} missing and cannot be installed"
    exit 0
  fi
fi
nginx=$(command -v nginx || echo /usr/sbin/nginx)
for program in kezsample kezhttpd brishop BRiShopVehicleServer kezshop; do
  if [ ! -x "$build/bin/$program" ]; then
    echo "httpd-vs-nginx: $build/bin/$program missing; build first"
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kez-bench-XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$build/bin/kezsample" "$work/install" >/dev/null
. "$work/install/env.sh"
export KEZ_COM_RUNTIME_DIR="$work/com"
sed -i 's/^HTTPPort=.*/HTTPPort=0\r/' "$work/install/kez.ini"
html="$work/install/html"
for size in 10240 1048576; do
  file="$html/bench$((size / 1024))k.txt"
  head -c "$((size * 3 / 4))" /dev/urandom | base64 -w 100 >"$file"
  truncate -s "$size" "$file"
done

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Cores: the servers share core 0 in turn, wrk runs on the others.
cores=$(nproc)
server_cpu=(taskset -c 0)
client_cpu=(taskset -c "1-$((cores > 4 ? 4 : cores - 1))")
command -v taskset >/dev/null && [ "$cores" -ge 2 ] || { server_cpu=(); client_cpu=(); }

wait_for() {
  for _ in $(seq 100); do
    curl -s -o /dev/null "$1" && return 0
    sleep 0.1
  done
  echo "httpd-vs-nginx: no answer from $1"
  exit 1
}

# BRiShop, and kezshop walk holding a server open for every dynamic run; its page is the URL.
"$build/bin/brishop" -RegServer
"$build/bin/BRiShopVehicleServer" -RegServer
env -u DISPLAY "${server_cpu[@]}" "$build/bin/brishop" 2>/dev/null &
brishop_pid=$!
pids+=($brishop_pid)
sleep 1
"$build/bin/kezshop" walk --car 1068 --hold $((rounds * 6 * (seconds + 1) + 60)) >"$work/walk.txt" &
pids+=($!)
for _ in $(seq 50); do
  grep -q '^url: ' "$work/walk.txt" 2>/dev/null && break
  sleep 0.2
done
dynamic=$(sed -n 's/^url: //p' "$work/walk.txt" | tail -n 1 | sed -E 's#^http://[^:/]+#http://127.0.0.1#')
[ -n "$dynamic" ] || { echo "httpd-vs-nginx: kezshop walk printed no URL"; exit 1; }
wait_for "$dynamic"
curl -s -o "$html/dynamic.html" "$dynamic"
[ -s "$html/dynamic.html" ] || { echo "httpd-vs-nginx: the dynamic page came back empty"; exit 1; }

kez_port=$(free_port)
"${server_cpu[@]}" "$build/bin/kezhttpd" --port "$kez_port" >"$work/kezhttpd.out" 2>&1 &
kez_pid=$!
pids+=($kez_pid)

nginx_port=$(free_port)
mkdir -p "$work/nginx"
cat >"$work/nginx/nginx.conf" <<EOF
worker_processes 1;
master_process off;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  keepalive_timeout 0;
  sendfile on;
  tcp_nopush on;
  types { text/plain txt; text/html html; }
  client_body_temp_path $work/nginx;
  proxy_temp_path $work/nginx;
  fastcgi_temp_path $work/nginx;
  uwsgi_temp_path $work/nginx;
  scgi_temp_path $work/nginx;
  server {
    listen 127.0.0.1:$nginx_port;
    location /html/ { root $work/install; }
  }
}
EOF
"${server_cpu[@]}" "$nginx" -c "$work/nginx/nginx.conf" -p "$work/nginx" &
nginx_pid=$!
pids+=($nginx_pid)
wait_for "http://127.0.0.1:$kez_port/html/bench10k.txt"
wait_for "http://127.0.0.1:$nginx_port/html/bench10k.txt"

# The server's processor time (user and system) in clock ticks.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# url pid connections -> "requests/s requests ticks p99-ms p50-ms" of one wrk run against the
# server.
run() {
  local before after out threads=$(($3 < 2 ? 1 : 2))
  before=$(ticks "$2")
  out=$("${client_cpu[@]}" wrk -t"$threads" -c"$3" -d"${seconds}s" --latency -H "Connection: close" "$1")
  after=$(ticks "$2")
  awk -v t=$((after - before)) '
    function ms(v) { return v ~ /us$/ ? v / 1000 : v ~ /ms$/ ? v + 0 : v ~ /m$/ ? v * 60000 : v * 1000 }
    /requests in/ { n = $1 } /Requests\/sec/ { r = $2 } $1 == "99%" { p = ms($2) }
    $1 == "50%" { m = ms($2) }
    END { print r, n, t, p, m }' <<<"$out"
}

hz=$(getconf CLK_TCK)
printf "%-12s %10s %10s %6s %9s %9s %9s %9s %9s %9s %6s\n" page "server/s" "nginx/s" ratio \
  "p50 ms" "nginx p50" "p99 ms" "nginx p99" "us/req" "nginx us" ratio
# label server-url server-pid nginx-url connections: one row, the mean of the runs.
row() {
  local totals=(0 0 0 0 0 0 0 0 0 0)
  for _ in $(seq "$rounds"); do
    read -r kr kn kt kp km <<<"$(run "$2" "$3" "$5")"
    read -r nr nn nt np nm <<<"$(run "$4" "$nginx_pid" "$5")"
    totals=($(awk -v a="${totals[*]}" -v b="$kr $kn $kt $kp $nr $nn $nt $np $km $nm" \
      'BEGIN { split(a, x); split(b, y); for (i = 1; i <= 10; ++i) printf "%s ", x[i] + y[i] }'))
  done
  awk -v f="$1" -v n="$rounds" -v hz="$hz" -v t="${totals[*]}" 'BEGIN {
    split(t, v)
    kcpu = v[2] ? v[3] * 1e6 / hz / v[2] : 0
    ncpu = v[6] ? v[7] * 1e6 / hz / v[6] : 0
    printf "%-12s %10.0f %10.0f %6.2f %9.2f %9.2f %9.1f %9.1f %9.1f %9.1f %6.2f\n", f, v[1] / n,
      v[5] / n, (v[5] ? v[1] / v[5] : 0), v[9] / n, v[10] / n, v[4] / n, v[8] / n, kcpu, ncpu,
      (kcpu ? ncpu / kcpu : 0)
  }'
}

for c in 1 16 128; do
  row "dynamic@$c" "$dynamic" "$brishop_pid" "http://127.0.0.1:$nginx_port/html/dynamic.html" "$c"
done
for file in bench10k.txt bench1024k.txt; do
  row "${file%.txt}@$connections" "http://127.0.0.1:$kez_port/html/$file" "$kez_pid" \
    "http://127.0.0.1:$nginx_port/html/$file" "$connections"
done

# url -> the median milliseconds of 200 answers to one curl asking for the URL again and again.
one_client() {
  local args=()
  for _ in $(seq 200); do args+=(-o /dev/null "$1"); done
  "${client_cpu[@]}" curl -s -w '%{time_total}\n' "${args[@]}" | sort -n |
    awk '{ v[NR] = $1 } END { printf "%.2f", v[int((NR + 1) / 2)] * 1000 }'
}
echo "one client, median answer: brishop $(one_client "$dynamic") ms," \
  "nginx $(one_client "http://127.0.0.1:$nginx_port/html/dynamic.html") ms"

peak() { awk '/^VmHWM:/ { printf "%.1f MB", $2 / 1024 }' "/proc/$1/status"; }
echo "peak memory: brishop $(peak "$brishop_pid"), kezhttpd $(peak "$kez_pid"), nginx $(peak "$nginx_pid")"
