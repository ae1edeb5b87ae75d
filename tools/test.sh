#!/usr/bin/env bash
# Builds every configuration (native, native with sanitizers, Windows under wine) and runs
# all their tests. Fails when any configuration fails to build or any test fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${QUIRN_BUILD_DIR:-$root/build}
jobs=${QUIRN_JOBS:-$(nproc)}

"$root/tools/deps.sh"

configure_and_build() {  # name, extra cmake arguments...
  local name=$1; shift
  cmake -S "$root" -B "$out/$name" -DCMAKE_BUILD_TYPE=Release "$@" > "$out/$name.configure.log" 2>&1 \
    || { cat "$out/$name.configure.log"; return 1; }
  cmake --build "$out/$name" -j "$jobs"
}

mkdir -p "$out"
configure_and_build native
configure_and_build asan -DQUIRN_SANITIZE=ON -DQUIRN_BENCHMARKS=OFF
configure_and_build windows -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake"

status=0
(cd "$out/native" && ctest --output-on-failure -j "$jobs") || status=1
(cd "$out/asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j "$jobs") || status=1
"$root/tools/with-wine.sh" "$out/windows" ctest --output-on-failure -j "$jobs" || status=1

if [ $status -ne 0 ]; then echo "TESTS FAILED"; else echo "ALL TESTS PASSED"; fi
exit $status
