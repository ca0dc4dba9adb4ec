#!/usr/bin/env bash
# The long form of the stalled-host test: the host reads nothing for thirty seconds (CI runs
# four) while the stand-in pushes at its top rate, then pumps again. Runs the Linux build and
# the Windows build under Wine; prints each lane's figures (pushes, resident memory growth,
# refused posts, backlog, drain time).
# Usage: scripts/stalled-host.sh [seconds]   (default 30; builds what is missing)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
jobs=${VS_JOBS:-4}
export VS_STALL_SECONDS=$seconds
source cmake/wine-env.sh
filter='--gtest_filter=*StopsPumping*'
for lane in native win32; do
  cmake --preset "$lane" >/dev/null && cmake --build --preset "$lane" -j "$jobs" --target test_integration >/dev/null
done
echo "=== native"
(cd build/native/bin/integration && ./test_integration "$filter")
echo "=== win32 (Wine)"
vs_wine_prefix_ready
(cd build/win32/bin/integration && wine test_integration.exe "$filter")
