#!/usr/bin/env bash
# Runs the benchmarks of the peer comparison, the language monitor's job path
# and whole cards to the device model, and writes docs/PERFORMANCE.md: one
# table with the machine it ran on. Usage: scripts/bench-report.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
export ORVANE_BUILD_DIR=$build
results=$(mktemp -d "${TMPDIR:-/tmp}/orvane-bench-XXXXXX")
trap 'rm -rf "$results"' EXIT

run() {
  local name=$1
  shift
  echo "bench-report: $name"
  if ! "$build/bench/$name" --benchmark_out="$results/$name.json" --benchmark_out_format=json \
      "$@" >"$results/$name.log" 2>&1; then
    echo "bench-report: $name failed"
    tail -20 "$results/$name.log"
    exit 1
  fi
}

repeat=(--benchmark_repetitions=3 --benchmark_report_aggregates_only=true)
run bench_peers "${repeat[@]}"
run bench_langmon "${repeat[@]}"
run bench_cards

compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
export BENCH_CPU=${cpu:-unknown}
export BENCH_CORES=$(nproc)
export BENCH_COMPILER="$("$compiler" --version | head -1) ($build_type)"
export BENCH_COMMIT=$(git -C "$root" rev-parse --short HEAD)
export BENCH_DATE=$(date -u '+%Y-%m-%d %H:%M UTC')
python3 "$root/scripts/bench_table.py" "$results" >"$root/docs/PERFORMANCE.md"
echo "bench-report: wrote docs/PERFORMANCE.md"
