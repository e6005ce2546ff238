#!/usr/bin/env bash
# Installs what is missing, builds Corvane and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
# Everything configuring read must come from a package setup.sh installs.
"$root/scripts/check_packages.sh"
cd "${CORVANE_BUILD_DIR:-$root/build}"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j"$(nproc)" "$@"
