# Shared by the rate service's wrk scripts: start a service binary on a free
# loopback port with the 169-currency seed, build the 64-symbol quote target
# Kelvix sends, run wrk and read its figures and the server's memory.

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
