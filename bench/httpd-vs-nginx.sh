#!/usr/bin/env bash
# Side-by-side speed of the shop server's HTTP server (kezhttpd) and nginx (one worker, no
# keep-alive) serving the same 4 KB and 256 KB files, measured with wrk in the same run, each
# server pinned to one core. Prints requests/s of both and their ratio.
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
head -c 4096 /dev/urandom | base64 -w 100 | head -c 4096 >"$html/bench4k.txt"
head -c 262144 /dev/urandom | base64 -w 100 | head -c 262144 >"$html/bench256k.txt"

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
pids+=($!)

nginx_port=$(free_port)
mkdir -p "$work/nginx"
cat >"$work/nginx/nginx.conf" <<EOF
worker_processes 1;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  keepalive_timeout 0;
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
pids+=($!)

for port in "$kez_port" "$nginx_port"; do
  for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$port/html/bench4k.txt" && break
    sleep 0.1
  done
done

rate() {  # url -> requests per second
  "${client_cpu[@]}" wrk -t2 -c"$connections" -d"${seconds}s" -H "Connection: close" "$1" |
    awk '/Requests\/sec/ { print $2 }'
}

printf "%-10s %14s %14s %8s\n" file kezhttpd nginx ratio
for file in bench4k.txt bench256k.txt; do
  kez=$(rate "http://127.0.0.1:$kez_port/html/$file")
  ngx=$(rate "http://127.0.0.1:$nginx_port/html/$file")
  ratio=$(awk -v a="$kez" -v b="$ngx" 'BEGIN { printf "%.2f", b > 0 ? a / b : 0 }')
  printf "%-10s %14s %14s %8s\n" "${file%.txt}" "$kez" "$ngx" "$ratio"
done
