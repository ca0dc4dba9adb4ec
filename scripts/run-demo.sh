#!/usr/bin/env bash
# Builds what is missing (Linux build) and runs the demo host for about twenty seconds.
# Extra arguments go to velohost (see velohost --help).
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v cmake >/dev/null || ! command -v ninja >/dev/null || ! dpkg -s libgtest-dev >/dev/null 2>&1; then
  bash scripts/install-deps.sh
fi
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target velohost veloshell veloapi >/dev/null
exec build/native/bin/velohost --seconds 20 "$@"
