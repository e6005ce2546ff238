#!/usr/bin/env bash
# Checks that a configured build read no file from outside the source tree
# that a fresh Debian machine would lack after scripts/setup.sh: every such
# file must belong to a package of setup.sh's list or to one those pull in
# (dependencies only, no recommendations). See cmake/CheckPackages.cmake.
#
#   scripts/check_packages.sh [build-dir]     (default: $CORVANE_BUILD_DIR or build/)
#
# CORVANE_CHECK_WITHOUT: packages (blank-separated) to leave out of the list,
# to see the check fail as it would had setup.sh forgotten them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-${CORVANE_BUILD_DIR:-$root/build}}"

if ! command -v dpkg-query > /dev/null || ! command -v apt-cache > /dev/null; then
  echo "package check: skipped (no dpkg or apt on this machine)"
  exit 0
fi

packages=()
while IFS= read -r p; do
  skip=0
  for w in ${CORVANE_CHECK_WITHOUT:-}; do
    [ "$p" = "$w" ] && skip=1
  done
  [ "$skip" -eq 0 ] && packages+=("$p")
done < <("$root/scripts/setup.sh" --list)

# A build folder configured before the query was placed has no answer yet:
# configuring it again writes one.
query="$build/.cmake/api/v1/query/cmakeFiles-v1"
if [ ! -f "$query" ] || ! compgen -G "$build/.cmake/api/v1/reply/index-*.json" > /dev/null; then
  mkdir -p "$(dirname "$query")"
  touch "$query"
  cmake "$build" > /dev/null
fi

list=$(IFS=';'; echo "${packages[*]}")
exec cmake -DBUILD_DIR="$build" -DPACKAGES="$list" -P "$root/cmake/CheckPackages.cmake"
