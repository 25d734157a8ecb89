#!/usr/bin/env bash
# Side-by-side speed of the shop server's HTTP server (kezhttpd) and nginx (one process, no
# keep-alive, sendfile as Debian configures it) serving the same 4 KB and 256 KB files, measured
# with wrk in the same run, each server pinned to core 0 and wrk on others. Prints requests/s of
# both and the processor time each spends per request, with kezhttpd's share of nginx's figure
# (each the mean of three runs, the servers taking turns).
# Usage: bench/httpd-vs-nginx.sh [build-dir] [seconds per run] [connections]
# wrk and nginx are Debian packages; they are installed when missing (the run is skipped with a
# message when that is not possible).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
seconds="${2:-10}"
connections="${3:-32}"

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
for program in kezsample kezhttpd; do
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
html="$work/install/html"
for size in 4096 262144; do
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

kez_port=$(free_port)
KEZ_REGISTRY="$work/install/registry.reg" KEZ_WINDIR="$work/install/windows" \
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
  types { text/plain txt; }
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

for port in "$kez_port" "$nginx_port"; do
  for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$port/html/bench4k.txt" && break
    sleep 0.1
  done
done

# The server's processor time (user and system) in clock ticks.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# url pid -> "requests/s requests ticks" of one wrk run against the server.
run() {
  local before after out
  before=$(ticks "$2")
  out=$("${client_cpu[@]}" wrk -t2 -c"$connections" -d"${seconds}s" -H "Connection: close" "$1")
  after=$(ticks "$2")
  awk -v t=$((after - before)) '/requests in/ { n = $1 } /Requests\/sec/ { r = $2 }
    END { print r, n, t }' <<<"$out"
}

# Besides requests/s, which the load of a shared machine moves, each server's processor time per
# request is measured: a core's worth of it is the rate the server reaches on a core of its own.
rounds=3
hz=$(getconf CLK_TCK)
printf "%-10s %12s %12s %7s %14s %14s %7s\n" file "kezhttpd/s" "nginx/s" ratio \
  "kezhttpd us/req" "nginx us/req" ratio
for file in bench4k.txt bench256k.txt; do
  totals=(0 0 0 0 0 0)
  for _ in $(seq "$rounds"); do
    read -r kr kn kt <<<"$(run "http://127.0.0.1:$kez_port/html/$file" "$kez_pid")"
    read -r nr nn nt <<<"$(run "http://127.0.0.1:$nginx_port/html/$file" "$nginx_pid")"
    totals=($(awk -v a="${totals[*]}" -v b="$kr $kn $kt $nr $nn $nt" \
      'BEGIN { split(a, x); split(b, y); for (i = 1; i <= 6; ++i) printf "%s ", x[i] + y[i] }'))
  done
  awk -v f="${file%.txt}" -v n="$rounds" -v hz="$hz" -v t="${totals[*]}" 'BEGIN {
    split(t, v)
    kcpu = v[2] ? v[3] * 1e6 / hz / v[2] : 0
    ncpu = v[5] ? v[6] * 1e6 / hz / v[5] : 0
    printf "%-10s %12.0f %12.0f %7.2f %14.1f %14.1f %7.2f\n", f, v[1] / n, v[4] / n,
      (v[4] ? v[1] / v[4] : 0), kcpu, ncpu, (kcpu ? ncpu / kcpu : 0)
  }'
done
