#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need.
# Only what is missing is installed; run as root (or through sudo).
# Another package install running on the machine holds apt's locks: each apt
# step waits for them up to TARVO_APT_LOCK_WAIT seconds (default 300). A step
# that still fails says which one and why before the script ends.
set -euo pipefail
pkgs=(
  build-essential cmake ninja-build ccache pkg-config python3 git
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev
  qt6-connectivity-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  libqcustomplot-dev libpugixml-dev libudev-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth locales fonts-dejavu-core
  clang libclang-rt-14-dev
)
lock_wait=${TARVO_APT_LOCK_WAIT:-300}

fail() {
  echo "install-deps.sh: $*" >&2
  exit 1
}

# Runs one apt step. apt-get waits for the dpkg lock itself (its own
# DPkg::Lock::Timeout); the package lists' lock that `apt-get update` takes is
# not covered by it, so a step refused for a lock is tried again each second
# until the wait is used up.
apt_step() {
  local step=$1 code=0 err left
  shift
  err=$(mktemp)
  local deadline=$((SECONDS + lock_wait))
  while :; do
    left=$((deadline - SECONDS))
    [ "$left" -gt 0 ] || left=0
    code=0
    "$@" -o DPkg::Lock::Timeout="$left" 2>"$err" || code=$?
    cat "$err" >&2
    [ "$code" -ne 0 ] || { rm -f "$err"; return 0; }
    if ! grep -q "Could not get lock" "$err" || [ "$SECONDS" -ge "$deadline" ]; then
      break
    fi
    sleep 1
  done
  local why
  why=$(sed -n 's/^E: //p' "$err" | head -n 3 | paste -sd ' ' -)
  rm -f "$err"
  if [[ $why == *"Could not get lock"* ]]; then
    fail "$step failed (apt-get ended with code $code): another package install held apt's lock for more" \
         "than $lock_wait s ($why). Run this again once it has finished."
  fi
  fail "$step failed (apt-get ended with code $code)${why:+: $why}"
}

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  if [ -n "$SUDO" ] && ! command -v sudo >/dev/null; then
    fail "installing ${missing[*]} needs root, and sudo is not there: run this as root"
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt_step "reading the package lists (apt-get update)" $SUDO apt-get update -qq
  apt_step "installing ${missing[*]} (apt-get install)" \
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
for l in "${gen[@]}"; do
  $SUDO localedef -i "${l%%.*}" -c -f UTF-8 -A /usr/share/locale/locale.alias "$l" \
    || fail "generating the locale $l failed (localedef ended with code $?)"
done
