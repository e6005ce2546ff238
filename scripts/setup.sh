#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Corvane need.
# Idempotent: when everything is present it only asks dpkg and returns.
#   scripts/setup.sh --list   prints the packages it installs, one a line
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-5compat-dev
  qt6-httpserver-dev qt6-websockets-dev libqt6sql6-sqlite qt6-webengine-dev
  libgtest-dev libgmock-dev
  libc6-dev
  bind9-dnsutils dnsmasq-base
  fonts-dejavu-core
  xvfb xauth openbox
  openssl libssl-dev libnss3-tools
  clang libclang-rt-14-dev
  poppler-utils
)

if [ "${1:-}" = --list ]; then
  printf '%s\n' "${packages[@]}" postfix
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# Postfix: the end-to-end test and the verification benchmark run private
# instances of it (their own folders, one loopback address each). The
# system's own instance must never start: it would listen on port 25 of every
# address and take it from the tests' own servers.
postfix_missing=0
if ! dpkg-query -W -f='${Status}' postfix 2>/dev/null | grep -q "install ok installed"; then
  postfix_missing=1
fi

if [ ${#missing[@]} -eq 0 ] && [ "$postfix_missing" -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi

export DEBIAN_FRONTEND=noninteractive
install_packages() {
  if ! $SUDO apt-get install -y --no-install-recommends "$@"; then
    $SUDO apt-get update
    $SUDO apt-get install -y --no-install-recommends "$@"
  fi
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  install_packages "${missing[@]}"
fi

if [ "$postfix_missing" -eq 1 ]; then
  echo "Installing: postfix (no system configuration, never started)"
  # "No configuration": the package writes no main.cf, so nothing could
  # start the system's instance; and policy-rc.d keeps the package's scripts
  # from starting services while it installs.
  echo "postfix postfix/main_mailer_type select No configuration" | $SUDO debconf-set-selections
  policy=/usr/sbin/policy-rc.d
  made_policy=0
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\n# Installing packages for Corvane'"'"'s tests: start no service.\nexit 101\n' | $SUDO tee "$policy" > /dev/null
    $SUDO chmod 755 "$policy"
    made_policy=1
  fi
  status=0
  install_packages postfix || status=$?
  if [ "$made_policy" -eq 1 ]; then
    $SUDO rm -f "$policy"
  fi
  # Should the machine's own policy have started a system instance all the
  # same, it is stopped: nothing of it may stay listening.
  if [ -f /etc/postfix/main.cf ] && $SUDO /usr/sbin/postfix status > /dev/null 2>&1; then
    $SUDO /usr/sbin/postfix stop || true
  fi
  exit "$status"
fi
