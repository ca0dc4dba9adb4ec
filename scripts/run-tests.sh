#!/usr/bin/env bash
# Builds and runs every test lane: native, address+undefined sanitizers, thread
# sanitizer, and the Windows i686 build under Wine. Exits non-zero when any lane fails.
# The fuzz lane builds the libFuzzer targets with clang and runs each for a few seconds
# (scripts/fuzz.sh; scripts/fuzz-long.sh runs them longer).
# Usage: scripts/run-tests.sh [lane...]   (default: native asan tsan win32 fuzz)
set -uo pipefail
cd "$(dirname "$0")/.."
# Installs what a fresh machine lacks (does nothing when everything is there).
bash scripts/install-deps.sh || { echo "installing the tools failed"; exit 1; }
lanes=("$@")
[ ${#lanes[@]} -gt 0 ] || lanes=(native asan tsan win32 fuzz)
jobs=${VS_JOBS:-$(nproc)}
source cmake/wine-env.sh
failed=()
for lane in "${lanes[@]}"; do
  echo "=== lane $lane"
  if [ "$lane" = fuzz ]; then
    VS_JOBS=$jobs bash scripts/fuzz.sh || failed+=("$lane")
    continue
  fi
  mkdir -p build
  log="build/$lane.build.log"
  if ! cmake --preset "$lane" >"$log" 2>&1; then
    cat "$log"; failed+=("$lane"); continue
  fi
  if ! cmake --build --preset "$lane" -j "$jobs" >>"$log" 2>&1; then
    grep -E 'error|Error' "$log" | head -n 40; tail -n 20 "$log"; failed+=("$lane"); continue
  fi
  if [ "$lane" = win32 ]; then vs_wine_prefix_ready; fi
  if ! ctest --preset "$lane" -j "$jobs"; then failed+=("$lane"); fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED lanes: ${failed[*]}"
  exit 1
fi
echo "all lanes passed: ${lanes[*]}"
