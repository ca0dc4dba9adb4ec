#!/usr/bin/env bash
# The soak outside CI: the quote API stand-in pushes as fast as it can into a pumping host
# for ten minutes (or the seconds given), with a connection flap every three seconds.
# Passes when resident memory grows by less than 1% from the first fifth of the run to its
# end and the store ends on the last pushed values. CI runs the same for thirty seconds.
# Usage: scripts/soak.sh [seconds]   (default 600)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
bash scripts/install-deps.sh
cmake --preset native >/dev/null
cmake --build --preset native -j "${VS_JOBS:-$(nproc)}" --target test_hardening >/dev/null
cd build/native/bin/hardening-soak
VS_SOAK_SECONDS=$seconds ./test_hardening --gtest_brief=1 --gtest_filter='SoakTest.*'
