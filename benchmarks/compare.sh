#!/usr/bin/env bash
# Compares builds of the module with each other and with the peer instruments in one interleaved
# run pinned to one core: every repetition runs each build's bench_module (idle, the default patch
# with 1 and 16 notes, the heaviest patch) and then each peer's 16-note chord through the host of
# ../shared/bench (its lv2bench, built here into the output folder). Prints the median real-time
# factor of every case with its minimum and maximum.
#
# Usage: benchmarks/compare.sh [-c CPU] [-r REPETITIONS] [-t MIN_TIME] [-p PEERS_TSV] NAME=BUILD_DIR...
#   A BUILD_DIR is a Release build folder with bench_module built (tools/bench.sh makes one).
#   PEERS_TSV is a peer list of the benchmark host (its lv2bench.c must lie beside it); without
#   -p no peer runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cpu=2
repetitions=5
min_time=2
peers_tsv=none
while getopts "c:r:t:p:" option; do
  case $option in
    c) cpu=$OPTARG ;;
    r) repetitions=$OPTARG ;;
    t) min_time=$OPTARG ;;
    p) peers_tsv=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { echo "usage: $0 [-c CPU] [-r N] [-t MIN_TIME] [-p PEERS_TSV] NAME=BUILD_DIR..." >&2; exit 2; }

out=$(mktemp -d)
results=$out/results.tsv
: > "$results"

host=""
if [ "$peers_tsv" != none ]; then
  bench_dir=$(cd "$(dirname "$peers_tsv")" && pwd)
  host=$out/lv2bench
  cc -O2 -std=c11 "$bench_dir/lv2bench.c" $(pkg-config --cflags --libs lilv-0) -lm -ldl -lpthread -o "$host"
fi

run_module() {
  local name=$1 build=$2
  taskset -c "$cpu" "$build/bench_module" --benchmark_filter='^(idle|default_patch/(1|16)|heaviest)$' \
      --benchmark_min_time="$min_time" --benchmark_format=json 2> /dev/null \
    | python3 -c '
import json, sys
name = sys.argv[1]
for r in json.load(sys.stdin)["benchmarks"]:
    print("QUIRN %s, %s\t%.2f" % (name, r["name"], r["realtime"]))
' "$name" >> "$results"
}

run_peer() {
  local name=$1 environment=$2 arguments=$3 rtf
  local dssi_path=""
  if [[ $arguments == -D* ]]; then
    dssi_path=$(dirname "$(dpkg -L "$(echo "$arguments" | sed 's/^-D \([a-z0-9]*\)_dssi.*/\1/')" | grep 'dssi\.so$' | head -1)")
  fi
  # shellcheck disable=SC2086
  rtf=$(env ${environment/#-/} ${dssi_path:+DSSI_PATH=$dssi_path} taskset -c "$cpu" "$host" -n 16 $arguments 2> /dev/null \
    | tr ' ' '\n' | sed -n 's/^rtf=//p')
  [ -n "$rtf" ] && printf '%s, 16 notes\t%s\n' "$name" "$rtf" >> "$results"
}

for ((repetition = 1; repetition <= repetitions; ++repetition)); do
  echo "repetition $repetition of $repetitions" >&2
  for build in "$@"; do
    run_module "${build%%=*}" "${build#*=}"
  done
  if [ -n "$host" ]; then
    while IFS=$'\t' read -r name package environment arguments; do
      [[ -z $name || $name == \#* ]] && continue
      run_peer "$name" "$environment" "$arguments"
    done < "$peers_tsv"
  fi
done

python3 - "$results" <<'EOF'
import statistics, sys
from collections import OrderedDict

cases = OrderedDict()
for line in open(sys.argv[1]):
    name, value = line.rstrip("\n").split("\t")
    cases.setdefault(name, []).append(float(value))

print(f"{'case':<44} {'median':>10} {'min':>10} {'max':>10}  (times real time)")
for name, values in cases.items():
    print(f"{name:<44} {statistics.median(values):10.1f} {min(values):10.1f} {max(values):10.1f}")
EOF
echo "(raw results: $results)" >&2
