#!/usr/bin/env bash
# Runs the benchmarks of the peer comparison, the language monitor's job path,
# whole cards to the device model and the way from the command to the card's
# last byte, and writes docs/PERFORMANCE.md: one table with the machine it
# ran on. Usage: scripts/bench-report.sh [BUILD_DIR]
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

# Other work on the machine skews the numbers; the report says how busy it
# was before and after each program. Repetitions are interleaved, so a busy
# spell falls on every figure alike rather than on one of them.
loads=$results/load.txt
load() { echo "$1 $(cut -d' ' -f1-3 /proc/loadavg)" >>"$loads"; }
repeat=(--benchmark_repetitions=7 --benchmark_enable_random_interleaving=true)
load "before"
run bench_to_file "${repeat[@]}"
load "after the card to a file"
run bench_peers "${repeat[@]}"
load "after the sides"
run bench_langmon "${repeat[@]}"
load "after the monitor's job path"
run bench_cards
load "after whole cards"
run bench_ipp_job "${repeat[@]}"
load "after the printer application's jobs"
run bench_last_byte
load "after the command to the last byte"
export BENCH_LOADS=$loads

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
import statistics
import sys


def load(folder, name):
    """Each benchmark's repetitions, by name."""
    with open(os.path.join(folder, name + ".json")) as f:
        runs = json.load(f)["benchmarks"]
    reps = {}
    for r in runs:
        if r.get("run_type", "iteration") == "iteration" and not r.get("error_occurred"):
            reps.setdefault(r["run_name"], []).append(r)
    return reps


def median(reps, key="real_time"):
    return statistics.median(r[key] for r in reps)


def fastest(reps, key="real_time"):
    return min(r[key] for r in reps)


def counter_median(reps, key):
    return statistics.median(r[key] for r in reps if key in r)


def targets(w, to_file, peers, last_byte, ipp_job):
    """The figures the work is held to, each beside its target."""
    def med(reps, key):
        return median(reps[key]) if reps.get(key) else None

    rows = []
    png = med(to_file, "BM_OrvaneToFile/png/real_time")
    rows.append(("`orvane print --to-file` of the badge PNG", "at most 10 ms",
                 png, "%.1f ms", png is not None and png <= 10))
    pdf, ppm = med(to_file, "BM_OrvaneToFile/pdf/real_time"), med(to_file, "BM_Pdftoppm/real_time")
    ratio = pdf / ppm if pdf and ppm else None
    rows.append(("the badge PDF against `pdftoppm -r 300`", "at most 0.5x",
                 ratio, "%.2fx", ratio is not None and ratio <= 0.5))
    peaks = [counter_median(r, "peak MB") for k, r in to_file.items()
             if k.startswith("BM_OrvaneToFile") and r and "peak MB" in r[0]]
    peak = max(peaks) if peaks else None
    rows.append(("peak memory of a card to a file", "under 25 MB",
                 peak, "%.1f MB", peak is not None and peak < 25))
    start, floor = med(to_file, "BM_StartOrvane/real_time"), med(to_file, "BM_StartTrue/real_time")
    own = start - floor if start is not None and floor is not None else None
    rows.append(("`orvane`'s own start (less `/bin/true`)", "under 3 ms",
                 own, "%.2f ms", own is not None and own < 3))
    diffusion = med(peers, "BM_Ours/diffusion/card:0")
    rate = 1e6 / diffusion if diffusion else None
    rows.append(("error diffusion, realistic card", "at least 800 sides/s",
                 rate, "%.0f sides/s", rate is not None and rate >= 800))
    read = med(peers, "BM_Read")
    for label, key in [("threshold matrix", "BM_Ours/matrix/card:1"), ("dye-sub", "BM_Ours/dyesub/card:1")]:
        t = med(peers, key)
        x = t / read if t and read else None
        rows.append(("%s, fully inked card, against a plain read" % label, "within 3x",
                     x, "%.1fx", x is not None and x <= 3))
    ipp, direct = med(ipp_job, "BM_IppPrintJob/real_time"), med(ipp_job, "BM_OrvanePrintToFile/real_time")
    x = ipp / direct if ipp and direct else None
    rows.append(("IPP Print-Job of the badge PDF against `orvane print --to-file` of it", "at most 2x",
                 x, "%.2fx", x is not None and x <= 2))
    beyond = last_byte_figure(last_byte, "beyond waits ms")
    rows.append(("`orvane print` to the card's last byte, less the printer's own waits",
                 "at most 50 ms", beyond, "%.0f ms", beyond is not None and beyond <= 50))
    w("## Targets")
    w("")
    w("Medians of this run; the load above says how busy the machine was.")
    w("")
    w("| Figure | target | this run | met |")
    w("|---|---|---:|---|")
    for label, target, value, fmt, met in rows:
        shown = fmt % value if value is not None else "not measured"
        w("| %s | %s | %s | %s |" % (label, target, shown, "yes" if met else "no"))
    w("")


def last_byte_figure(last_byte, key):
    reps = next((v for k, v in last_byte.items() if k.startswith("BM_CommandToLastByte")), None)
    return counter_median(reps, key) if reps and key in reps[0] else None


def command_to_last_byte(w, last_byte):
    """The way from the command to the printer, the printer's waits apart."""
    w("## From `orvane print` to the card's last byte")
    w("")
    w("The same card to the device model, which answers at once, each run with no "
      "despooler running before it; medians of the runs. The despooler writes down "
      "each sleep it takes: the language monitor's waits inside a port call are the "
      "printer's (the protocol asks for them), any other is ours. What is left when the "
      "printer's waits are taken away is what the package costs between the command "
      "and the printer.")
    w("")
    figures = [("command to the card's last byte at the model", "to last byte ms"),
               ("the printer's own waits in that time", "printer waits ms"),
               ("our own sleeps in that time", "our sleeps ms"),
               ("the rest: what the package costs (target at most 50 ms)", "beyond waits ms"),
               ("the rest, fastest run", "beyond waits fastest ms")]
    w("| Figure | ms |")
    w("|---|---:|")
    for label, key in figures:
        value = last_byte_figure(last_byte, key)
        w("| %s | %s |" % (label, "%.0f" % value if value is not None else "not measured"))
    w("")


def printer_application(w, ipp_job):
    """A job through the printer application beside the same job from the command."""
    w("## A job through the printer application")
    w("")
    w("The badge as a one-page PDF to one printer whose port is a file, one job at a "
      "time, each job one process start: `ipptool` sending Print-Job and waiting until "
      "the job has ended (it asks every 5 ms), against `orvane print --to-file` of the "
      "same PDF with the same ribbon and track, on the same printer. Both draw the page "
      "through the rendering driver into the spooler and give the same data stream.")
    w("")
    w("| Path | median ms per job | fastest ms | jobs/s (median) | x direct |")
    w("|---|---:|---:|---:|---:|")
    direct = ipp_job.get("BM_OrvanePrintToFile/real_time")
    for label, key in [("`orvane print --to-file`", "BM_OrvanePrintToFile/real_time"),
                       ("IPP Print-Job through `orvane-printer-app`", "BM_IppPrintJob/real_time")]:
        reps = ipp_job.get(key)
        if not reps:
            w("| %s | not measured | | | |" % label)
            continue
        ratio = "%.2f" % (median(reps) / median(direct)) if direct else ""
        w("| %s | %.1f | %.1f | %.1f | %s |" %
          (label, median(reps), fastest(reps), 1000 / median(reps), ratio))
    w("")


def main():
    folder = sys.argv[1]
    to_file = load(folder, "bench_to_file")
    peers = load(folder, "bench_peers")
    langmon = load(folder, "bench_langmon")
    cards = load(folder, "bench_cards")
    last_byte = load(folder, "bench_last_byte")
    ipp_job = load(folder, "bench_ipp_job")
    out = []
    w = out.append
    w("# Performance")
    w("")
    w("Produced by `make bench-report` (scripts/bench-report.sh); do not edit by hand.")
    w("Every figure stands beside its peer from the same run. Repetitions of the "
      "benchmarks in one program are interleaved in random order; the median is the "
      "figure to quote, the fastest shows what the code can do when nothing else runs.")
    w("")
    w("| Machine | |")
    w("|---|---|")
    w("| CPU | %s |" % os.environ["BENCH_CPU"])
    w("| Cores | %s |" % os.environ["BENCH_CORES"])
    w("| Compiler | %s |" % os.environ["BENCH_COMPILER"])
    w("| Commit | %s |" % os.environ["BENCH_COMMIT"])
    w("| Run | %s |" % os.environ["BENCH_DATE"])
    with open(os.environ["BENCH_LOADS"]) as f:
        for line in f:
            words = line.split()
            w("| Load average %s (1, 5, 15 min) | %s |" % (" ".join(words[:-3]), " ".join(words[-3:])))
    w("")

    targets(w, to_file, peers, last_byte, ipp_job)
    w("## A card to a file")
    w("")
    w("Whole processes, each with an empty state folder (so `orvane print --to-file` "
      "also makes its temporary printer). The PDF is the badge as a one-page PDF; "
      "`pdftoppm -r 300` only renders that page. Peak memory is the child's largest "
      "resident size, which counts the benchmark program that starts it (the kernel "
      "carries that over the exec): `/bin/true`'s row is that floor.")
    w("")
    w("| Command | median ms | fastest ms | CPU ms | peak MB | peer | x peer (median) |")
    w("|---|---:|---:|---:|---:|---|---:|")
    rows = [("`orvane print --to-file` badge PNG", "BM_OrvaneToFile/png/real_time",
             "libpng read of the PNG", "BM_LibpngRead/real_time"),
            ("`orvane print --to-file` badge PDF", "BM_OrvaneToFile/pdf/real_time",
             "`pdftoppm -r 300`", "BM_Pdftoppm/real_time"),
            ("`pdftoppm -r 300` of the PDF", "BM_Pdftoppm/real_time", None, None),
            ("libpng read of the PNG (in process)", "BM_LibpngRead/real_time", None, None),
            ("`orvane version` (start and exit)", "BM_StartOrvane/real_time",
             "`/bin/true`", "BM_StartTrue/real_time"),
            ("`/bin/true`", "BM_StartTrue/real_time", None, None)]
    for label, key, peer_label, peer_key in rows:
        reps = to_file.get(key)
        if not reps:
            w("| %s | not measured | | | | | |" % label)
            continue
        cpu = "%.1f" % counter_median(reps, "cpu ms") if "cpu ms" in reps[0] else ""
        peak = "%.1f" % counter_median(reps, "peak MB") if "peak MB" in reps[0] else ""
        ratio, peer = "", ""
        if peer_key and to_file.get(peer_key):
            ratio = "%.2f" % (median(reps) / median(to_file[peer_key]))
            peer = peer_label
        w("| %s | %.2f | %.2f | %s | %s | %s | %s |" %
          (label, median(reps), fastest(reps), cpu, peak, peer, ratio))
    if to_file.get("BM_StartOrvane/real_time") and to_file.get("BM_StartTrue/real_time"):
        own = median(to_file["BM_StartOrvane/real_time"]) - median(to_file["BM_StartTrue/real_time"])
        w("")
        w("`orvane`'s own start, its median less that of `/bin/true`: %.2f ms." % own)
    w("")

    w("## One CR-80 side (634 x 1011 pixels), one core")
    w("")
    w("Ratios are the median time per side against the CUPS raster dither "
      "(`cupsDitherLine`, 16 levels, same luminance rule) on the same card, and "
      "against a plain read of every word of the 32-bit surface. The realistic card "
      "is 81% white; the gradient card is inked everywhere.")
    w("")
    read = median(peers["BM_Read"])
    copy = median(peers["BM_Memcpy"])
    for card, arg in [("realistic card", 0), ("gradient card (fully inked)", 1)]:
        w("### %s" % card.capitalize())
        w("")
        w("| Path | median ms | fastest ms | sides/s (median) | x cupsDitherLine | x read |")
        w("|---|---:|---:|---:|---:|---:|")
        cups = median(peers["BM_CupsDitherLine/card:%d" % arg])
        for label, key in [("our threshold matrix", "BM_Ours/matrix/card:%d" % arg),
                           ("our error diffusion", "BM_Ours/diffusion/card:%d" % arg),
                           ("our dye-sub", "BM_Ours/dyesub/card:%d" % arg),
                           ("CUPS cupsDitherLine", "BM_CupsDitherLine/card:%d" % arg)]:
            t = median(peers[key])  # microseconds
            w("| %s | %.3f | %.3f | %.0f | %.2f | %.1f |" %
              (label, t / 1000, fastest(peers[key]) / 1000, 1e6 / t, t / cups, t / read))
        w("")
    w("| Bound | median ms | fastest ms |")
    w("|---|---:|---:|")
    w("| plain read of the surface | %.3f | %.3f |" % (read / 1000, fastest(peers["BM_Read"]) / 1000))
    w("| memcpy of the surface | %.3f | %.3f |" % (copy / 1000, fastest(peers["BM_Memcpy"]) / 1000))
    w("")

    w("## Language monitor job path")
    w("")
    w("Line data through WritePort with the block scan and the line shift; the "
      "printer answers at once and the clock never waits.")
    w("")
    w("| Buffer | GB/s (median) | GB/s (fastest) | x memcpy |")
    w("|---|---:|---:|---:|")
    copy_rate = counter_median(langmon["BM_MemcpySameBytes"], "bytes_per_second")
    paths = [(int(k.split("/")[1]), r) for k, r in langmon.items() if k.startswith("BM_JobPath/")]
    for size, reps in sorted(paths, key=lambda p: p[0]):
        rate = counter_median(reps, "bytes_per_second")
        best = max(r["bytes_per_second"] for r in reps)
        w("| %d bytes | %.2f | %.2f | %.1f |" % (size, rate / 1e9, best / 1e9, copy_rate / rate))
    w("| memcpy | %.2f | | 1.0 |" % (copy_rate / 1e9))
    w("")

    w("## Whole cards: `orvane print` to the device model")
    w("")
    w("A two-sided card with magnetic track 2; the device model prints in no time. "
      "One run each (the protocol's own waits make these seconds long). Four printers "
      "are four device models, each with its own despooler.")
    w("")
    w("| Case | cards/s | ms per card |")
    w("|---|---:|---:|")
    for label, prefix in [("with the protocol's sleeps (what a user waits for)", "BM_CardWithSleeps"),
                          ("without them, manual clock (what our code costs)", "BM_CardWithoutSleeps")]:
        reps = next(v for k, v in cards.items() if k.startswith(prefix))
        rate = counter_median(reps, "cards/s")
        w("| %s | %.2f | %.0f |" % (label, rate, 1000 / rate))
    one = next((v for k, v in cards.items() if k.startswith("BM_CardsOnPrinters/printers:1/")), None)
    four = next((v for k, v in cards.items() if k.startswith("BM_CardsOnPrinters/printers:4/")), None)
    if one and four:
        r1, r4 = counter_median(one, "cards/s"), counter_median(four, "cards/s")
        w("| one card to each of four printers at once, with the sleeps | %.2f (x%.2f one printer's %.2f) | %.0f |"
          % (r4, r4 / r1, r1, 1000 / r4))
    reps = next(v for k, v in cards.items() if k.startswith("BM_CardWithoutSleeps"))
    w("")
    w("Without sleeps a card splits into %.0f ms from the command to the queued "
      "job (rendering and spooling, a process start included) and %.0f ms of "
      "despooling through the language monitor to the model." %
      (counter_median(reps, "print+spool ms"), counter_median(reps, "despool ms")))
    w("")
    command_to_last_byte(w, last_byte)
    printer_application(w, ipp_job)
    print("\n".join(out))


main()
PY
echo "bench-report: wrote docs/PERFORMANCE.md"
