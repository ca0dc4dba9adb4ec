#!/usr/bin/env bash
# Prints the instructions the quote API stand-in spends on one pushed snapshot (a step of the
# code and its data copied out, Market::Advance and what it calls), counted by callgrind over
# bench_end_to_end's provider-only rounds of 100 codes.
# Usage: bench/stand_in_instructions.sh [path/to/bench-e2e folder]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/native/bin/bench-e2e}
[ -x "$dir/bench_end_to_end" ] || { echo "no bench_end_to_end in $dir" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$dir" && valgrind --tool=callgrind --callgrind-out-file="$out/cg.out" --collect-atstart=no \
  --toggle-collect='vasim::Market::Advance*' ./bench_end_to_end \
  --benchmark_filter='^BM_ProviderOnlyNotifications/100/' >/dev/null 2>"$out/log")
# Instructions inside Advance, and how many snapshots it filled (calls of Market::Fill).
# callgrind names a function once in full ("cfn=(7) name") and afterwards by its number.
awk '
  /^summary:/ { total = $2 }
  /^cfn=/ {
    match($0, /^cfn=\([0-9]+\)/)
    key = substr($0, 5, RLENGTH - 4)
    if (length($0) > RLENGTH) name[key] = substr($0, RLENGTH + 2)
    fill = name[key] ~ /Market::Fill\(/
  }
  /^calls=/ { if (fill) { split($1, c, "="); calls += c[2] } }
  END {
    if (calls == 0) { print "no snapshot was filled" > "/dev/stderr"; exit 1 }
    printf "instructions per pushed snapshot: %d  (%d over %d snapshots)\n", total / calls, total, calls
  }
' "$out/cg.out"
