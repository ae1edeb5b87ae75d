#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzzing build (cmake -DQUIRN_FUZZ=ON, with clang) for a given
# time, all at once (one core each), under AddressSanitizer and UndefinedBehaviorSanitizer, and
# prints how many inputs each one ran per second. Fails when any target
# crashes, leaks, reports or runs out of time or memory; the input that did it is kept under
# <build>/fuzz-artifacts/. New inputs go to <build>/fuzz-corpus/<target>/; the seeds in
# tests/fuzz/corpus/<target>/ are only read. To keep a finding as a seed, copy its file there.
#
#   tools/fuzz.sh [build folder] [seconds]     (defaults: $QUIRN_BUILD_DIR/fuzz or build/fuzz, 60)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${QUIRN_BUILD_DIR:-$root/build}/fuzz}
seconds=${2:-60}

shopt -s nullglob
targets=("$build"/tests/fuzz/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets in $build/tests/fuzz (configure with -DQUIRN_FUZZ=ON and build first)" >&2
  exit 1
fi

# A small quarantine keeps the memory of three targets with big blocks well below the limit.
export ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=64:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The longest input any target tries (each refuses longer ones).
max_len=8192

mkdir -p "$build/fuzz-corpus" "$build/fuzz-artifacts" "$build/fuzz-logs"
pids=()
names=()
for target in "${targets[@]}"; do
  name=$(basename "$target"); name=${name#fuzz_}
  mkdir -p "$build/fuzz-corpus/$name"
  seeds=()
  [ -d "$root/tests/fuzz/corpus/$name" ] && seeds=("$root/tests/fuzz/corpus/$name")
  "$target" -max_total_time="$seconds" -max_len=$max_len -timeout=30 \
    -rss_limit_mb=3072 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-artifacts/$name-" \
    "$build/fuzz-corpus/$name" "${seeds[@]}" > "$build/fuzz-logs/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done

status=0
for i in "${!pids[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -ao 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-logs/$name.log" | grep -o '[0-9]*$' || true)
    rate=$(grep -ao 'stat::average_exec_per_sec: *[0-9]*' "$build/fuzz-logs/$name.log" | grep -o '[0-9]*$' || true)
    echo "fuzz $name: no finding in ${seconds} s (${runs:-?} runs, ${rate:-?} inputs per second)"
  else
    status=1
    echo "fuzz $name: FAILED; log $build/fuzz-logs/$name.log, input in $build/fuzz-artifacts/"
    tail -n 60 "$build/fuzz-logs/$name.log"
  fi
done
exit $status
