#!/usr/bin/env bash
# Runs a Windows test executable under Wine, in the prefix that cmake/wine-env.sh names.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
vs_wine_prefix_ready
exec wine "$@"
