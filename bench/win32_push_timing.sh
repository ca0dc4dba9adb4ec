#!/usr/bin/env bash
# Times the Windows build's push path under Wine (bench/standalone/win32_push_timing.cpp): ns per
# push at 10,000 codes and at one, the ratio to the 10,000-record copy floor measured in the
# same process, and the local-time reads per push. Builds the program in the win32 preset
# when it is missing. VS_CPU=N pins the run to one core.
# Usage: bench/win32_push_timing.sh [pushes per repetition]   (default 200000)
set -euo pipefail
cd "$(dirname "$0")/.."
source cmake/wine-env.sh
exe=build/win32/bin/win32_push_timing.exe
if [ ! -f "$exe" ]; then
  cmake --preset win32 >/dev/null
  cmake --build --preset win32 -j "${VS_JOBS:-4}" --target win32_push_timing >/dev/null
fi
vs_wine_prefix_ready
pin=()
[ -z "${VS_CPU:-}" ] || pin=(taskset -c "$VS_CPU")
cd build/win32/bin
"${pin[@]}" wine win32_push_timing.exe "$@"
