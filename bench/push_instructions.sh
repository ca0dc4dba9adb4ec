#!/usr/bin/env bash
# Prints the instructions one cached simple-quote push costs (DealSIMPLEQUOTE and what it
# calls, one subscribed code in output mode 1), counted by callgrind: two runs of the push
# benchmark that differ only in the number of pushes, so the set-up and warm-up cancel out.
# Usage: bench/push_instructions.sh [path/to/bench_push]   (a Release build is the one to compare)
set -euo pipefail
cd "$(dirname "$0")/.."
bench=${1:-build/native/bin/bench_push}
[ -x "$bench" ] || { echo "no benchmark executable at $bench" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
count() {  # instructions spent inside DealSIMPLEQUOTE for a run of $1 timed pushes
  valgrind --tool=callgrind --callgrind-out-file="$out/$1.out" --collect-atstart=no \
    --toggle-collect='vs::DealSIMPLEQUOTE*' "$bench" \
    --benchmark_filter="^BM_DealSIMPLEQUOTE_Mode1/1/iterations:$1\$" >/dev/null 2>"$out/$1.log"
  sed -n 's/^summary: \([0-9]*\).*/\1/p' "$out/$1.out"
}
small=$(count 1000)
large=$(count 101000)
echo "instructions per cached push: $(( (large - small) / 100000 ))  ($large - $small over 100000 pushes)"
