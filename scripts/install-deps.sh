#!/usr/bin/env bash
# Installs what the builds and test lanes need, from Debian's packages, when missing.
set -euo pipefail
# "install-deps.sh demo": only what scripts/run-demo.sh needs (CMake, Ninja, GCC).
if [ "${1:-}" = demo ]; then
  demo_need=()
  for tool in cmake ninja g++; do command -v "$tool" >/dev/null || demo_need+=("$tool"); done
  [ ${#demo_need[@]} -gt 0 ] || exit 0
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${demo_need[@]/#ninja/ninja-build}"
  exit 0
fi
need=()
for tool in cmake ninja g++ fpc clang++; do command -v "$tool" >/dev/null || need+=("$tool"); done
dpkg -s libgtest-dev >/dev/null 2>&1 || need+=(libgtest-dev)
dpkg -s libgmock-dev >/dev/null 2>&1 || need+=(libgmock-dev)
dpkg -s googletest >/dev/null 2>&1 || need+=(googletest)
dpkg -s libbenchmark-dev >/dev/null 2>&1 || need+=(libbenchmark-dev)
# libFuzzer and the sanitizer runtimes of clang (the fuzz lane).
dpkg -s libclang-rt-dev >/dev/null 2>&1 || need+=(libclang-rt-dev)
command -v i686-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-i686-posix)
command -v wine >/dev/null || need+=(wine)
dpkg -s wine32:i386 >/dev/null 2>&1 || need+=(wine32:i386)
if [ ${#need[@]} -eq 0 ]; then exit 0; fi
# Map tool names to packages.
pkgs=()
for n in "${need[@]}"; do
  case "$n" in
    ninja) pkgs+=(ninja-build) ;;
    g++) pkgs+=(g++) ;;
    clang++) pkgs+=(clang) ;;
    *) pkgs+=("$n") ;;
  esac
done
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
$SUDO dpkg --add-architecture i386
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${pkgs[@]}"
