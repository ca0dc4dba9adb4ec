#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang and runs each one for a bounded time on
# a copy of its seed corpus (fuzz/corpus/<target>). Prints one line per target and a
# closing "N passed, M failed" line; exits non-zero when a target failed.
# Usage: scripts/fuzz.sh [seconds per target] [target...]   (default 7 s, every target)
# Inputs that break a rule land in build/fuzz/artifacts/<target>/; replay one with
#   build/fuzz/bin/<target>_fuzz <file>
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-7}
shift || true
jobs=${VS_JOBS:-$(nproc)}
log=build/fuzz.build.log
mkdir -p build
if ! { CC=clang CXX=clang++ cmake -S fuzz -B build/fuzz -G Ninja >"$log" 2>&1 &&
       cmake --build build/fuzz -j "$jobs" >>"$log" 2>&1; }; then
  grep -E 'error|Error' "$log" | head -n 40; tail -n 20 "$log"
  echo "0 passed, 1 failed (the fuzz build)"; exit 1
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/*_fuzz.cpp; do n=$(basename "$f" .cpp); targets+=("${n%_fuzz}"); done
fi
passed=0; failed=0
for t in "${targets[@]}"; do
  work=build/fuzz/work/$t; art=build/fuzz/artifacts/$t/
  rm -rf "$work"; mkdir -p "$work" "$art"
  [ -d "fuzz/corpus/$t" ] && cp -r "fuzz/corpus/$t/." "$work/"
  out=build/fuzz/$t.log
  # The target's own folder is its working folder: the operations target writes its ini
  # files and loads the quote API stand-in beside itself.
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} timeout $((seconds * 3 + 60)) \
    "build/fuzz/bin/${t}_fuzz" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$art" "$work" >"$out" 2>&1
  rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out" | tail -n 1)
  if [ $rc -eq 0 ]; then
    passed=$((passed + 1)); echo "fuzz $t: passed, ${runs:-0} executions in ${seconds} s"
  else
    failed=$((failed + 1)); echo "fuzz $t: FAILED (exit $rc, ${runs:-0} executions); log $out, inputs in $art"
    grep -E 'broken rule|ERROR: |SUMMARY' "$out" | head -n 5
  fi
done
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
