#!/usr/bin/env bash
# Prints the instructions one cached push costs, for a simple quote (DealSIMPLEQUOTE and
# what it calls, its output mode 1 notification included) and for an order book
# (DealBIDOFF), one subscribed code, and for the quote API's whole push callback of a
# simple quote (DispatchQuotePush: the dispatch, both simple-quote steps and the minute
# line's), counted by callgrind: two runs of the push benchmark
# that differ only in the number of pushes, so the set-up and warm-up cancel out.
# Usage: bench/push_instructions.sh [path/to/bench_push]   (a Release build is the one to compare)
set -euo pipefail
cd "$(dirname "$0")/.."
bench=${1:-build/native/bin/bench_push}
[ -x "$bench" ] || { echo "no benchmark executable at $bench" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
count() {  # instructions spent inside function $2 in benchmark $1 for a run of $3 timed pushes
  valgrind --tool=callgrind --callgrind-out-file="$out/$1.$3.out" --collect-atstart=no \
    --toggle-collect="vs::$2*" "$bench" \
    --benchmark_filter="^BM_$1_Mode1/1/iterations:$3\$" >/dev/null 2>"$out/$1.$3.log"
  sed -n 's/^summary: \([0-9]*\).*/\1/p' "$out/$1.$3.out"
}
for run in DealSIMPLEQUOTE:DealSIMPLEQUOTE DealBIDOFF:DealBIDOFF PushCallback:DispatchQuotePush; do
  name=${run%%:*} function=${run#*:}
  small=$(count "$name" "$function" 1000)
  large=$(count "$name" "$function" 101000)
  echo "$name: instructions per cached push: $(( (large - small) / 100000 ))  ($large - $small over 100000 pushes)"
done
