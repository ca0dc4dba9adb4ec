#!/usr/bin/env bash
# Prints the instructions per cached simple-quote push spent in each named function and
# what it calls (callgrind, inclusive): two runs of the push benchmark that differ only in
# the number of pushes, so the set-up and warm-up cancel out.
# Usage: bench/part_instructions.sh [path/to/bench_push] [function text ...]
#   e.g. bench/part_instructions.sh build/native/bin/bench_push 'FoldedKeyIndex::Find(char' NowTimeInt HostCodeOf
set -euo pipefail
cd "$(dirname "$0")/.."
bench=${1:-build/native/bin/bench_push}
[ -x "$bench" ] || { echo "no benchmark executable at $bench" >&2; exit 1; }
shift || true
[ $# -gt 0 ] || set -- 'FoldedKeyIndex::Find(char' NowTimeInt HostCodeOf 'MarketIndex::ApiToHostCode'
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for n in 1000 101000; do
  valgrind --tool=callgrind --callgrind-out-file="$out/$n.out" --collect-atstart=no \
    --toggle-collect='vs::DealSIMPLEQUOTE*' "$bench" \
    --benchmark_filter="^BM_DealSIMPLEQUOTE_Mode1/1/iterations:$n\$" >/dev/null 2>"$out/$n.log"
  (cd "$out" && callgrind_annotate --inclusive=yes "$n.out" >"$n.txt" 2>/dev/null)
done
for name in "$@"; do
  # The first count of a function line that names it (a count of zero is printed as ".").
  first() { awk -v name="$name" 'index($0, name) && index($0, "[") && $1 ~ /^[0-9,]+$/ { gsub(",", "", $1); print $1; exit }' "$1"; }
  small=$(first "$out/1000.txt")
  large=$(first "$out/101000.txt")
  if [ -z "$large" ]; then
    echo "$name: no function of its own in this build (inlined into its callers)"
  else
    echo "$name: $(( (large - ${small:-0}) / 100000 )) instructions per cached push"
  fi
done
