#!/usr/bin/env bash
# update_bench.sh CROSS_BUILD_DIR SERVICE_BINARY [ROUNDS]
# Times a whole update of 169 currencies from the rate service on loopback
# (offline, fixed seed) against curl fetching the same four URLs, in the same
# run, both through the service as proxy. Prints medians and their ratio.
set -eu
build=$(cd "$1" && pwd) service=$2 rounds=${3:-15}
root=$(cd "$(dirname "$0")/../../.." && pwd)
work=$(mktemp -d)
pids=()
own_prefix=0
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  [ $own_prefix -eq 1 ] && "$root/tools/wine-fixture" cleanup "$build" >/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

ninja -C "$build" download_update_once wine_keeper >/dev/null
if [ ! -d "$build/wineprefix" ]; then
  "$root/tools/wine-fixture" setup "$build" "$build/wine_keeper.exe" >/dev/null
  own_prefix=1
fi

started=$("$root/tools/start-service" "$service" "$work" 127.0.0.1:0 --fixed-seed) || exit 1
pids+=("${started% *}")
port=${started#* }
proxy="http://127.0.0.1:$port"

# The four URLs of one update, as the program asks for them.
address=$(grep -m1 KELVIX_SERVICE_ADDRESS "$build/CMakeCache.txt" | sed 's/.*=//')
page="$address/currency?u"
codes=$(curl -s -x "$proxy" "$page" | sed -n 's/.*<option value="\([A-Z]*\)".*/\1/p')
urls=("$page")
group=()
for code in $codes; do
  group+=("USD$code=X")
  if [ ${#group[@]} -eq 64 ]; then urls+=("$address/d/quotes.csv?s=$(IFS=,; echo "${group[*]}")&f=sl1d1t1ba&e=.csv"); group=(); fi
done
[ ${#group[@]} -gt 0 ] && urls+=("$address/d/quotes.csv?s=$(IFS=,; echo "${group[*]}")&f=sl1d1t1ba&e=.csv")
echo "currencies: $(echo $codes | wc -w), requests: ${#urls[@]}"

now_ms() { date +%s%N | awk '{ printf "%.3f", $1 / 1000000 }'; }
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

. "$root/tools/wine-env" "$build"
export http_proxy="$proxy"
curl_args=()
for url in "${urls[@]}"; do curl_args+=(-o /dev/null "$url"); done

: >"$work/update.ms"; : >"$work/process.ms"; : >"$work/curl.ms"; : >"$work/transfer.ms"
for _ in $(seq "$rounds"); do
  start=$(now_ms)
  wine "$build/bench/ratedata/download_update_once.exe" 'C:\kelvix-bench' 1 >>"$work/update.ms" 2>>"$work/wine.log" </dev/null
  echo "$(now_ms) $start" | awk '{ print $1 - $2 }' >>"$work/process.ms"
  start=$(now_ms)
  curl -s -x "$proxy" -w '%{time_total}\n' "${curl_args[@]}" >"$work/times"
  echo "$(now_ms) $start" | awk '{ print $1 - $2 }' >>"$work/curl.ms"
  awk '{ s += $1 } END { print s * 1000 }' "$work/times" >>"$work/transfer.ms"
done
wine "$build/bench/ratedata/download_update_once.exe" 'C:\kelvix-bench' "$rounds" >"$work/inprocess.ms" 2>>"$work/wine.log" </dev/null

update=$(tail -n +2 "$work/inprocess.ms" | median)
process=$(median <"$work/process.ms")
curl_ms=$(median <"$work/curl.ms")
transfer=$(median <"$work/transfer.ms")
echo "update in process (median of $rounds): $update ms"
echo "update as a whole Wine process:       $process ms"
echo "curl, same four URLs, whole process:   $curl_ms ms"
echo "curl, its four transfers only:         $transfer ms"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "ratio update in process / curl process:   $(ratio "$update" "$curl_ms")"
echo "ratio update in process / curl transfers: $(ratio "$update" "$transfer")"
echo "ratio Wine process / curl process:        $(ratio "$process" "$curl_ms")"
