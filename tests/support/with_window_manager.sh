#!/usr/bin/env bash
# Runs a test program on the X server of $DISPLAY (xvfb-run's) with openbox
# framing its windows, as a user's desktop does:
#   with_window_manager.sh <openbox> <program> [arguments...]
# openbox keeps its files in a folder of its own, removed afterwards, and is
# ended when the program has ended; the program's status is the result.
set -euo pipefail
openbox="$1"
shift
home="$(mktemp -d)"
ready="$home/ready"
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
  "$openbox" --sm-disable --startup "touch $ready" &
wm=$!
trap 'kill "$wm" 2> /dev/null || true; wait "$wm" 2> /dev/null || true; rm -rf "$home"' EXIT
for _ in $(seq 100); do
  [ -e "$ready" ] && break
  kill -0 "$wm" 2> /dev/null || { echo "openbox did not start" >&2; exit 1; }
  sleep 0.1
done
[ -e "$ready" ] || { echo "openbox did not get ready" >&2; exit 1; }
"$@"
