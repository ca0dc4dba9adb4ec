#!/usr/bin/env bash
# Runs a Windows test executable under Wine with a prefix of the build's own.
set -u
: "${WINEPREFIX:=${VS_WINEPREFIX:-$HOME/.wine-veloshell}}"
export WINEPREFIX WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1 || true
fi
exec wine "$@"
