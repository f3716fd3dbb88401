#!/usr/bin/env bash
# Runs every fuzz target once over its seed corpus in a build with clang's
# source-based coverage, and prints per target how much of the code it
# compiles in was reached: enough to see that each target gets past the
# first header of its input. A target without seeds fuzzes FUZZ_COV_RUNS
# inputs from nothing instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${FUZZ_COV_BUILD:-$root/build-fuzz/coverage}
runs=${FUZZ_COV_RUNS:-20000}
source "$root/fuzz/tools/targets.sh"

flags="-fprofile-instr-generate -fcoverage-mapping"
fuzz_configure "$root" "$build" -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate -DCMAKE_SHARED_LINKER_FLAGS=-fprofile-instr-generate
mapfile -t targets < <(fuzz_targets "$root")
names=()
for t in "${targets[@]}"; do names+=("${t%% *}"); done
cmake --build "$build" --target "${names[@]}" -j "$(nproc)"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvane-fuzzcov-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
for t in "${targets[@]}"; do
  name=${t%% *}
  dir=${t#* }
  bin=$build/bin/$name
  seeds=()
  [ -d "$dir/corpus" ] && mapfile -t seeds < <(find "$dir/corpus" -type f | sort)
  export LLVM_PROFILE_FILE=$scratch/$name.profraw
  if [ "${#seeds[@]}" -gt 0 ]; then
    how="${#seeds[@]} seeds"
    "$bin" "${seeds[@]}" >"$scratch/$name.log" 2>&1 || { echo "$name: a seed fails"; exit 1; }
  else
    how="no seeds, $runs fuzzed inputs"
    mkdir -p "$scratch/$name.corpus"
    "$bin" -runs="$runs" -seed=1 "$scratch/$name.corpus" >"$scratch/$name.log" 2>&1 ||
      { echo "$name: fails"; exit 1; }
  fi
  llvm-profdata merge -sparse "$scratch/$name.profraw" -o "$scratch/$name.profdata"
  echo "== $name ($how)"
  # The project's own files only: no system headers, tests or the target itself.
  llvm-cov report "$bin" -instr-profile="$scratch/$name.profdata" \
    -ignore-filename-regex='^/usr/|/tests/|/fuzz/' |
    awk -v root="$root/" 'NF < 13 || !($1 ~ /\// || $1 == "TOTAL") { next }
      { f = $1; sub(root, "", f); printf "   %-52s lines %7s  branches %7s\n", f, $10, $13 }'
done
