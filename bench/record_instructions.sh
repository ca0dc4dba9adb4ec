#!/usr/bin/env bash
# Prints the instructions one cached simple-quote push costs through the dispatch with
# [Record] File off and on (the quote API thread's share: the writer thread is not
# counted), and their ratio, counted by callgrind: two runs per case that differ only in
# the number of pushes, so the set-up and warm-up cancel out.
# Usage: bench/record_instructions.sh [path/to/bench_record]
set -euo pipefail
cd "$(dirname "$0")/.."
bench=${1:-build/native/bin/bench_record}
[ -x "$bench" ] || { echo "no benchmark executable at $bench" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
count() {  # instructions inside DispatchQuotePush for $2 timed pushes, recording $1 (0 off, 1 on)
  valgrind --tool=callgrind --callgrind-out-file="$out/$1_$2.out" --collect-atstart=no \
    --toggle-collect='vs::DispatchQuotePush*' "$bench" \
    --benchmark_filter="^BM_RecordedPush/codes:1/on:$1/iterations:$2\$" >"$out/$1_$2.txt" 2>"$out/$1_$2.log"
  # A dropped record skips its encoding: such a count says nothing about a push's cost.
  grep -q 'dropped=0 ' "$out/$1_$2.txt" || { echo "records dropped in the run of $2 pushes:" >&2; cat "$out/$1_$2.txt" >&2; exit 1; }
  sed -n 's/^summary: \([0-9]*\).*/\1/p' "$out/$1_$2.out"
}
per_push() { echo $(( ($(count "$1" 101000) - $(count "$1" 1000)) / 100000 )); }
off=$(per_push 0)
on=$(per_push 1)
echo "instructions per cached push: off $off, on $on, ratio $(awk "BEGIN { printf \"%.3f\", $on / $off }")"
