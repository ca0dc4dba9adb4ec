#!/usr/bin/env bash
# The push figures of record as ratios to their floors, all from one run of the push
# benchmark pinned to one core: DealSIMPLEQUOTE over BM_CopyPushBytes and DealBIDOFF over
# BM_CopyBookBytes at the same number of codes (1 = cached, 10000, 100000), and each
# push at 100,000 codes over the same push at 10,000; last, each cached push over the floor
# at 10,000 codes, the lowest ratio there that the push's instructions allow. Medians of 5
# repetitions.
# Usage: bench/push_ratios.sh [path/to/bench_push] [core]   (default core 2)
set -euo pipefail
cd "$(dirname "$0")/.."
bench=${1:-build/native/bin/bench_push}
core=${2:-2}
[ -x "$bench" ] || { echo "no benchmark executable at $bench" >&2; exit 1; }
taskset -c "$core" "$bench" \
  --benchmark_filter='^BM_(DealSIMPLEQUOTE_Mode1|DealBIDOFF_Mode1)/[0-9]+$|^BM_Copy(Push|Book)Bytes(/[0-9]+)?$' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
awk -F, '
  $1 ~ /_median"?$/ {
    name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
    t[name] = $4  # cpu_time, ns
    printf "%-36s %10.1f ns\n", name, $4
  }
  END {
    print ""
    n = split("1 10000 100000", codes, " ")
    for (i = 1; i <= n; i++) {
      c = codes[i]; suffix = (c == 1) ? "" : "/" c
      q = "BM_DealSIMPLEQUOTE_Mode1/" c; b = "BM_DealBIDOFF_Mode1/" c
      if ((q in t) && (("BM_CopyPushBytes" suffix) in t))
        printf "DealSIMPLEQUOTE at %6d codes: %5.2fx its floor\n", c, t[q] / t["BM_CopyPushBytes" suffix]
      if ((b in t) && (("BM_CopyBookBytes" suffix) in t))
        printf "DealBIDOFF      at %6d codes: %5.2fx its floor\n", c, t[b] / t["BM_CopyBookBytes" suffix]
    }
    # A push at 10,000 codes takes at least as long as the same push cached, so this is the
    # lowest ratio at 10,000 codes that the instructions of the push allow, whatever its misses.
    printf "DealSIMPLEQUOTE cached over the floor at 10000: %5.2f\n", t["BM_DealSIMPLEQUOTE_Mode1/1"] / t["BM_CopyPushBytes/10000"]
    printf "DealBIDOFF      cached over the floor at 10000: %5.2f\n", t["BM_DealBIDOFF_Mode1/1"] / t["BM_CopyBookBytes/10000"]
    printf "DealSIMPLEQUOTE 100000 over 10000: %5.2f\n", t["BM_DealSIMPLEQUOTE_Mode1/100000"] / t["BM_DealSIMPLEQUOTE_Mode1/10000"]
    printf "DealBIDOFF      100000 over 10000: %5.2f\n", t["BM_DealBIDOFF_Mode1/100000"] / t["BM_DealBIDOFF_Mode1/10000"]
  }'
