# Shared by the rate service's wrk scripts: start a service binary on a free
# loopback port with the 169-currency seed, build the 64-symbol quote target
# Kelvix sends, serve the same bytes from nginx as a static file, run wrk and
# read its figures and the server's memory.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
SERVICE_PID=""

# start_service BINARY LOGFILE: sets SERVICE_PID and SERVICE_PORT.
start_service() {
  local binary=$1 log=$2 out
  out=$(mktemp)
  "$binary" --offline --listen 127.0.0.1:0 --data-dir "$(mktemp -d)" \
    --seed "$root/service/seeds/oxr-latest-2025-06-25.json" \
    --names "$root/service/seeds/oxr-currencies-2016-03.json" >"$out" 2>"$log" &
  SERVICE_PID=$!
  for _ in $(seq 50); do
    grep -q listening "$out" && break
    sleep 0.1
  done
  SERVICE_PORT=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$out")
  rm -f "$out"
  [ -n "$SERVICE_PORT" ] || { echo "service $binary did not start" >&2; return 1; }
}

stop_service() {
  [ -n "$SERVICE_PID" ] || return 0
  kill "$SERVICE_PID" 2>/dev/null || true
  wait "$SERVICE_PID" 2>/dev/null || true
}

# quote_target PORT: the first of Kelvix's quote requests for the page's
# currencies (64 symbols, in page order).
quote_target() {
  local symbols
  symbols=$(curl -s "http://127.0.0.1:$1/currency?u" | grep -o '<option value="[A-Z]*"' |
    sed 's/.*"\([A-Z]*\)"/USD\1=X/' | head -64 | paste -sd,)
  echo "/d/quotes.csv?s=$symbols&f=sl1d1t1ba&e=.csv"
}

# rss_kib PID: resident memory now and at its peak, in KiB.
rss_kib() { awk '/^VmRSS/ {r=$2} /^VmHWM/ {h=$2} END {print r, h}' "/proc/$1/status"; }

# run_wrk URL: prints "requests_per_s p50 p99" (latencies as wrk prints them).
run_wrk() {
  wrk -t1 -c8 -d"${WRK_SECONDS:-10}"s --latency "$1" |
    awk '/Requests\/sec/ {rps=$2} /^ +50%/ {p50=$2} /^ +99%/ {p99=$2} END {print rps, p50, p99}'
}

# start_static_nginx WORK TARGET BODY_FILE TYPE: nginx on a free loopback port
# serving BODY_FILE's bytes as TARGET's path (TYPE as its type), one access
# log line per request as the service writes; sets NGINX_PORT. Stopped by
# stop_static_nginx WORK.
start_static_nginx() {
  local work=$1 target=$2 body=$3 type=$4 path user_line=""
  path=${target%%\?*}
  mkdir -p "$work/www$(dirname "$path")" "$work/logs"
  cp "$body" "$work/www$path"
  NGINX_PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  [ "$(id -u)" -eq 0 ] && user_line="user root;"
  cat >"$work/nginx.conf" <<CONF
$user_line
worker_processes 1;
events { worker_connections 1024; }
http {
  access_log $work/logs/access.log;
  server {
    listen 127.0.0.1:$NGINX_PORT;
    root $work/www;
    location / { default_type $type; }
  }
}
CONF
  nginx -p "$work" -c "$work/nginx.conf" -g "daemon off; pid $work/nginx.pid; error_log stderr;" 2>"$work/nginx.err" &
  for _ in $(seq 50); do curl -sf "http://127.0.0.1:$NGINX_PORT$path" >/dev/null && break; sleep 0.1; done
  cmp -s <(curl -s "http://127.0.0.1:$NGINX_PORT$target") "$body" || { echo "nginx serves other bytes" >&2; return 1; }
}

stop_static_nginx() {
  [ -f "$1/nginx.pid" ] && kill "$(cat "$1/nginx.pid")" 2>/dev/null
  return 0
}

# print_wrk_pair NAME_A RPS_A P50 P99 RSS NAME_B RPS_B P50 P99: the two rows and A / B.
print_wrk_pair() {
  printf '%-22s %12s %10s %10s %12s\n' "" "requests/s" p50 p99 "RSS KiB"
  printf '%-22s %12s %10s %10s %12s\n' "$1" "$2" "$3" "$4" "$5"
  printf '%-22s %12s %10s %10s %12s\n' "$6" "$7" "$8" "$9" "-"
  awk -v a="$2" -v b="$7" -v n="$1" -v m="$6" 'BEGIN { printf "%s / %s: %.2fx\n", n, m, a / b }'
}
