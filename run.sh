#!/usr/bin/env bash
# Installs what is missing, builds Corvane and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
exec "${CORVANE_BUILD_DIR:-$root/build}/src/corvane" "$@"
