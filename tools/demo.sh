#!/usr/bin/env bash
# Builds everything, natively and for Windows.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${QUIRN_BUILD_DIR:-$root/build}
"$root/tools/deps.sh"
cmake -S "$root" -B "$out/native" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$out/native" -j "$(nproc)"
cmake -S "$root" -B "$out/windows" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" > /dev/null
cmake --build "$out/windows" -j "$(nproc)"
