#!/usr/bin/env bash
# Builds every fuzz target with clang and runs each for FUZZ_SECONDS (20)
# from a scratch copy of its seed corpus, so runs never change the tree;
# with the area's dictionary when it has one. Fails on any crash, leak,
# time-out or broken rule; the input that did it is kept under the scratch
# folder and named on the way out.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-20}
parallel=${FUZZ_PARALLEL:-2}
source "$root/fuzz/tools/targets.sh"

# A build named by FUZZ_BUILD is already configured with the fuzz targets
# (make fuzz-smoke names its clang sanitizer build); the default one is made
# here.
[ -n "${FUZZ_BUILD:-}" ] || fuzz_configure "$root" "$build"
mapfile -t targets < <(fuzz_targets "$root")
names=()
for t in "${targets[@]}"; do names+=("${t%% *}"); done
cmake --build "$build" --target "${names[@]}" -j "${FUZZ_BUILD_JOBS:-$(nproc)}"

# Undefined behaviour fails a run like a crash, except the known open faults.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=$root/fuzz/tools/known_faults.supp
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvane-fuzz-XXXXXX")
echo "fuzz-smoke: ${#names[@]} targets, ${seconds}s each, scratch $scratch"

run_one() {
  local name=$1 dir=$2 work=$scratch/$1
  mkdir -p "$work/corpus" "$work/crash"
  [ -d "$dir/corpus" ] && cp -r "$dir/corpus/." "$work/corpus/"
  local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
              -artifact_prefix="$work/crash/")
  local dict
  for dict in "$dir"/*.dict; do [ -f "$dict" ] && args+=(-dict="$dict"); done
  if "$build/bin/$name" "${args[@]}" "$work/corpus" >"$work/log" 2>&1; then
    echo "  ok    $name ($(grep -m1 -oE 'stat::number_of_executed_units: [0-9]+' "$work/log" | grep -oE '[0-9]+$') runs)"
  else
    echo "  FAIL  $name: see $work/log and $work/crash/"
    grep -m5 -E 'ERROR|SUMMARY|deadly signal' "$work/log" | sed 's/^/        /'
    return 1
  fi
}

failed=0
running=0
for t in "${targets[@]}"; do
  run_one ${t} &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
if [ "$failed" -ne 0 ]; then
  echo "fuzz-smoke: a target failed"
  exit 1
fi
rm -rf "$scratch"
echo "fuzz-smoke: all targets ran clean"
