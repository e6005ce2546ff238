#!/usr/bin/env bash
# Configures and builds Corvane in ./build (or $CORVANE_BUILD_DIR) with ccache.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${CORVANE_BUILD_DIR:-$root/build}"

# ccache: hash paths relative to the source tree so that a fresh clone in
# another folder reuses the objects of earlier builds on this machine.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"

# The file API's query: configuring answers with the list of files it read,
# which scripts/check_packages.sh checks against the packages setup.sh installs.
mkdir -p "$build/.cmake/api/v1/query"
touch "$build/.cmake/api/v1/query/cmakeFiles-v1"

if [ ! -f "$build/CMakeCache.txt" ]; then
  # CORVANE_CMAKE_ARGS: more configuration, e.g. -DCORVANE_SANITIZE=address.
  # shellcheck disable=SC2086
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${CORVANE_BUILD_TYPE:-RelWithDebInfo}" \
    ${CORVANE_CMAKE_ARGS:-}
fi
# CORVANE_TARGETS: build only these targets (blank-separated), else all.
# shellcheck disable=SC2086
cmake --build "$build" -j"${CORVANE_JOBS:-$(nproc)}" ${CORVANE_TARGETS:+--target $CORVANE_TARGETS}
