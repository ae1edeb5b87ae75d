#!/usr/bin/env bash
# Checks the sources' formatting (tools/format.sh --check), builds every configuration (native,
# native with sanitizers, Windows under wine, native with ThreadSanitizer, and the libFuzzer
# targets with clang) and runs all their tests, then runs each fuzzer for QUIRN_FUZZ_SECONDS (60
# by default). The native tests include the module in Ardour 7 (tests/ardour/run.sh), skipped
# where Ardour cannot be installed. Fails when the formatting differs, any configuration fails to
# build, any test fails or any fuzzer finds something.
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
configure_and_build tsan -DQUIRN_TSAN=ON -DQUIRN_BENCHMARKS=OFF
configure_and_build fuzz -DQUIRN_FUZZ=ON -DQUIRN_BENCHMARKS=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

status=0
"$root/tools/format.sh" --check || status=1
(cd "$out/native" && ctest --output-on-failure -j "$jobs") || status=1
(cd "$out/asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j "$jobs") || status=1
"$root/tools/with-wine.sh" "$out/windows" ctest --output-on-failure -j "$jobs" || status=1
(cd "$out/tsan" && ctest -L tsan --output-on-failure -j "$jobs") || status=1
(cd "$out/fuzz" && ctest -L fuzz --output-on-failure -j "$jobs") || status=1
"$root/tools/fuzz.sh" "$out/fuzz" "${QUIRN_FUZZ_SECONDS:-60}" || status=1

if [ $status -ne 0 ]; then echo "TESTS FAILED"; else echo "ALL TESTS PASSED"; fi
exit $status
