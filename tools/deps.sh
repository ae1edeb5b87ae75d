#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine, when it is missing. Ardour,
# which only the test in a real host needs, is tried on its own: where it cannot be installed,
# that test skips and says so.
set -euo pipefail
packages=(cmake make g++ googletest libgtest-dev libgmock-dev libbenchmark-dev
          g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
          wine wine64 xvfb fonts-liberation juce-modules-source-data sox libsox-fmt-all clang libclang-rt-14-dev
          clang-format)
optional_packages=(ardour)

missing_of() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd=sudo
updated=0
install() {
  if [ $updated -eq 0 ]; then $sudo_cmd apt-get update -qq; updated=1; fi
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "$@"
}

mapfile -t missing < <(missing_of "${packages[@]}")
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  install "${missing[@]}"
fi

mapfile -t missing < <(missing_of "${optional_packages[@]}")
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  install "${missing[@]}" || echo "could not install ${missing[*]}; the test in Ardour will be skipped"
fi
