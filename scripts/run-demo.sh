#!/usr/bin/env bash
# Builds what the demo needs (the module, the quote API stand-in, the demo host; no
# GoogleTest, no benchmark library) in build/demo and runs the demo host for about twenty
# seconds. Extra arguments go to velohost (see velohost --help).
set -euo pipefail
cd "$(dirname "$0")/.."
log=build/demo.build.log
step() { printf '%s\n' "$*"; }
fail() {
  printf 'failed; the last lines of %s:\n' "$log"
  tail -n 30 "$log"
  exit 1
}
if ! command -v cmake >/dev/null || ! command -v ninja >/dev/null || ! command -v g++ >/dev/null; then
  step "installing CMake, Ninja and GCC (scripts/install-deps.sh demo)"
  bash scripts/install-deps.sh demo
fi
mkdir -p build
: >"$log"
step "configuring build/demo (cmake --preset demo)"
cmake --preset demo >>"$log" 2>&1 || fail
jobs=${VS_JOBS:-$(nproc)}
step "building veloshell, the quote API stand-in and velohost ($jobs jobs; compiler output in $log)"
# A line per finished binary and every 20 compiled files; the compiler's output goes to the log.
cmake --build --preset demo -j "$jobs" 2>&1 | tee -a "$log" | awk '
  match($0, /^\[[0-9]+\/[0-9]+\]/) {
    step = substr($0, 2, RLENGTH - 2); split(step, n, "/")
    if ($0 ~ / Linking /) { printf "  [%s] linked build/demo/%s\n", step, $NF; fflush() }
    else if (n[1] > 0 && n[1] % 20 == 0) { printf "  [%s] compiling\n", step; fflush() }
  }' || fail
step "running build/demo/bin/velohost --seconds 20 $*"
exec build/demo/bin/velohost --seconds 20 "$@"
