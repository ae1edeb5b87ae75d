#!/usr/bin/env bash
# Builds the benchmarks natively in Release, runs them and prints their figures: the real-time
# factor of every case (seconds of sound rendered per second of work on one core) and the heap
# that one instance takes.
#
# Usage: tools/bench.sh [BUILD_DIR] [BENCHMARK_NAME_REGEX]
#   BUILD_DIR defaults to build/bench; the regex (Google Benchmark's --benchmark_filter) to all.
#   QUIRN_BENCH_MIN_TIME sets the minimum seconds per case (default 1); QUIRN_BENCH_CPU pins the
#   runs to that core (taskset).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/bench}
filter=${2:-.}
min_time=${QUIRN_BENCH_MIN_TIME:-1}

mkdir -p "$out"
cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=Release -DQUIRN_BENCHMARKS=ON > "$out/configure.log" 2>&1 \
  || { cat "$out/configure.log"; exit 1; }

targets=()
for source in "$root"/benchmarks/*.cpp; do
  targets+=("bench_$(basename "$source" .cpp)")
done
cmake --build "$out" --target "${targets[@]}" -j "$(nproc)"

cpu=$(grep -m1 'model name' /proc/cpuinfo 2>/dev/null | sed 's/.*: //' || true)
echo "Machine: ${cpu:-unknown CPU}, $(nproc) cores, $(uname -sr)"
echo

# The benchmarks are single-threaded; pinning them to an idle core keeps the figures steady.
pin=()
if [ -n "${QUIRN_BENCH_CPU:-}" ] && command -v taskset > /dev/null 2>&1; then
  pin=(taskset -c "$QUIRN_BENCH_CPU")
fi

status=0
for target in "${targets[@]}"; do
  json="$out/$target.json"
  if ! "${pin[@]}" "$out/$target" --benchmark_filter="$filter" --benchmark_min_time="$min_time" \
       --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json > /dev/null; then
    echo "$target: FAILED"
    status=1
    continue
  fi
  python3 - "$target" "$json" <<'EOF'
import json, sys

target, path = sys.argv[1], sys.argv[2]
with open(path) as f:
    results = json.load(f).get("benchmarks", [])

print(target)
for r in results:
    name = r.get("name", "?")
    label = r.get("label", "")
    if "realtime" in r:
        print(f"  {name:<40} {r['realtime']:10.1f} x real time   {label}")
    if "peak_bytes" in r:
        line = f"  {name:<40} {r['peak_bytes'] / 1048576.0:10.1f} MiB peak heap per instance"
        if "first_instance_peak_bytes" in r:
            line += f" (first instance {r['first_instance_peak_bytes'] / 1048576.0:.1f} MiB)"
        print(line + f"   {label}")
    if "median_ms" in r:
        print(f"  {name:<40} median {r['median_ms']:.3f} ms, worst {r['worst_ms']:.3f} ms per call   {label}")
    if "realtime" not in r and "peak_bytes" not in r and "median_ms" not in r:
        print(f"  {name:<40} {r.get('cpu_time', 0):10.1f} {r.get('time_unit', '')} CPU per iteration")
print()
EOF
done
exit $status
