#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need.
# Only what is missing is installed; run as root (or through sudo).
set -euo pipefail
pkgs=(
  build-essential cmake ninja-build ccache pkg-config python3 git
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev
  qt6-connectivity-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  libqcustomplot-dev libpugixml-dev libudev-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth locales
  clang libclang-rt-14-dev
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests run the program where the C library's decimal separator is a comma
# (de_DE) or its grouping differs (hu_HU), beside en_US: generate the locales
# that are missing.
want_locales=(de_DE.UTF-8 hu_HU.UTF-8 en_US.UTF-8)
gen=()
for l in "${want_locales[@]}"; do
  norm=$(echo "$l" | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
  locale -a 2>/dev/null | tr 'A-Z' 'a-z' | grep -qx "$norm" || gen+=("$l")
done
if [ ${#gen[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  for l in "${gen[@]}"; do
    $SUDO localedef -i "${l%%.*}" -c -f UTF-8 -A /usr/share/locale/locale.alias "$l"
  done
fi
