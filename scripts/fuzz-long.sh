#!/usr/bin/env bash
# The fuzz targets for longer than CI gives them (default ten minutes each), then the new
# inputs that add coverage merged into the seed corpora of fuzz/corpus (commit them when
# they are worth keeping).
# Usage: scripts/fuzz-long.sh [seconds per target] [target...]
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
bash scripts/fuzz.sh "$seconds" "$@"
rc=$?
for work in build/fuzz/work/*/; do
  t=$(basename "$work")
  [ -x "build/fuzz/bin/${t}_fuzz" ] || continue
  mkdir -p "fuzz/corpus/$t"
  ASAN_OPTIONS=detect_leaks=0 "build/fuzz/bin/${t}_fuzz" -merge=1 "fuzz/corpus/$t" "$work" >/dev/null 2>&1
done
exit $rc
