#!/usr/bin/env bash
# Installs what is missing, builds Corvane and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
# The web engine of the web windows refuses to run as root with its sandbox.
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
exec "${CORVANE_BUILD_DIR:-$root/build}/src/corvane" "$@"
