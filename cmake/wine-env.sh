# The Wine settings of every runner of the Windows build, sourced by cmake/wine-run.sh and
# the scripts: one prefix of the checkout's own (build/wineprefix, unless WINEPREFIX or
# VS_WINEPREFIX names another), no debug output, no Mono or Gecko prompts.
vs_checkout=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
: "${WINEPREFIX:=${VS_WINEPREFIX:-$vs_checkout/build/wineprefix}}"
export WINEPREFIX WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

# Creates the prefix on first use. Run it once before tests run in parallel, so that they
# do not all boot it at the same time.
vs_wine_prefix_ready() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
  fi
}
