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

# Other work on the machine skews the numbers; the table says how busy it was.
export BENCH_LOAD=$(cut -d' ' -f1-3 /proc/loadavg)
repeat=(--benchmark_repetitions=5)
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
# The JSON files become the table.
python3 - "$results" >"$root/docs/PERFORMANCE.md" <<'PY'
import json
import os
import sys


def load(folder, name):
    with open(os.path.join(folder, name + ".json")) as f:
        runs = json.load(f)["benchmarks"]
    # The fastest repetition stands for the run: other work on a shared
    # machine only ever slows a run down.
    picked = {}
    for r in runs:
        if r.get("run_type", "iteration") != "iteration":
            continue
        best = picked.get(r["run_name"])
        if best is None or r["real_time"] < best["real_time"]:
            picked[r["run_name"]] = r
    return picked


def main():
    folder = sys.argv[1]
    peers = load(folder, "bench_peers")
    langmon = load(folder, "bench_langmon")
    cards = load(folder, "bench_cards")
    out = []
    w = out.append
    w("# Performance")
    w("")
    w("Produced by `make bench-report` (scripts/bench-report.sh); do not edit by hand.")
    w("")
    w("| Machine | |")
    w("|---|---|")
    w("| CPU | %s |" % os.environ["BENCH_CPU"])
    w("| Cores | %s |" % os.environ["BENCH_CORES"])
    w("| Compiler | %s |" % os.environ["BENCH_COMPILER"])
    w("| Load average before the run (1, 5, 15 min) | %s |" % os.environ["BENCH_LOAD"])
    w("| Commit | %s |" % os.environ["BENCH_COMMIT"])
    w("| Run | %s |" % os.environ["BENCH_DATE"])
    w("")

    w("## One CR-80 side (634 x 1011 pixels), realistic card, one core")
    w("")
    w("Fastest of five runs. Ratios are time per side against the CUPS raster "
      "dither (`cupsDitherLine`, 16 levels, same luminance rule) and against a "
      "plain `memcpy` of the 32-bit surface.")
    w("")
    w("| Path | ms per side | sides/s | x cupsDitherLine | x memcpy |")
    w("|---|---:|---:|---:|---:|")
    cups = peers["BM_CupsDitherLine"]["real_time"]
    copy = peers["BM_Memcpy"]["real_time"]
    rows = [("our threshold matrix", "BM_Ours/matrix"),
            ("our error diffusion", "BM_Ours/diffusion"),
            ("our dye-sub", "BM_Ours/dyesub"),
            ("CUPS cupsDitherLine", "BM_CupsDitherLine"),
            ("memcpy of the surface", "BM_Memcpy")]
    for label, key in rows:
        t = peers[key]["real_time"]  # microseconds
        w("| %s | %.3f | %.0f | %.2f | %.1f |" % (label, t / 1000, 1e6 / t, t / cups, t / copy))
    w("")

    w("## Language monitor job path")
    w("")
    w("Line data through WritePort with the block scan and the line shift; the "
      "printer answers at once and the clock never waits.")
    w("")
    w("| Buffer | GB/s | x memcpy |")
    w("|---|---:|---:|")
    copy_rate = langmon["BM_MemcpySameBytes"]["bytes_per_second"]
    paths = [(int(k.split("/")[1]), r) for k, r in langmon.items() if k.startswith("BM_JobPath/")]
    for size, r in sorted(paths, key=lambda p: p[0]):
        rate = r["bytes_per_second"]
        w("| %d bytes | %.2f | %.1f |" % (size, rate / 1e9, copy_rate / rate))
    w("| memcpy | %.2f | 1.0 |" % (copy_rate / 1e9))
    w("")

    w("## Whole cards: `orvane print` to the device model")
    w("")
    w("A two-sided card with magnetic track 2; the device model prints in no time.")
    w("")
    w("| Case | cards/s | ms per card |")
    w("|---|---:|---:|")
    for label, prefix in [("with the protocol's sleeps (what a user waits for)", "BM_CardWithSleeps"),
                          ("without them, manual clock (what our code costs)", "BM_CardWithoutSleeps")]:
        r = next(v for k, v in cards.items() if k.startswith(prefix))
        rate = r["cards/s"]
        w("| %s | %.2f | %.0f |" % (label, rate, 1000 / rate))
    r = next(v for k, v in cards.items() if k.startswith("BM_CardWithoutSleeps"))
    w("")
    w("Without sleeps a card splits into %.0f ms from the command to the queued "
      "job (rendering and spooling, a process start included) and %.0f ms of "
      "despooling through the language monitor to the model." %
      (r["print+spool ms"], r["despool ms"]))
    print("\n".join(out))


main()
PY
echo "bench-report: wrote docs/PERFORMANCE.md"
