"""Turns the benchmark JSON files of scripts/bench-report.sh into
docs/PERFORMANCE.md on stdout. Argument: the folder with the JSON files."""
import json
import os
import sys


def load(folder, name):
    with open(os.path.join(folder, name + ".json")) as f:
        runs = json.load(f)["benchmarks"]
    # With repetitions, the median stands for the run; otherwise the run.
    picked = {}
    for r in runs:
        if r.get("aggregate_name") in (None, "", "median"):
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
    w("| Commit | %s |" % os.environ["BENCH_COMMIT"])
    w("| Run | %s |" % os.environ["BENCH_DATE"])
    w("")

    w("## One CR-80 side (634 x 1011 pixels), realistic card, one core")
    w("")
    w("Medians of three runs. Ratios are time per side against the CUPS raster "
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
