#!/usr/bin/env python3
"""The benchmark scripts' summaries and their generated input.

    report.py core BENCH.json
        the core micro-benchmarks (Google Benchmark's JSON output): ns per
        text of each case, the cost per character of the long texts, and the
        ratios to the C and C++ library baselines with their targets
    report.py soft X87.json SOFT.json
        the conversions on the software model of the extended format (the
        valutrix-bench-soft binary's JSON) beside the x87 unit's, each also
        divided by the C library pipeline of its own run, with the targets
    report.py batch-input FILE
        writes the batch benchmark's million lines of lire amounts
    report.py batch --ours-1m S --ours-100k S --mawk-1m S --rss-1m KB
                    --rss-100k KB --mawk-rss KB --lines-ours N --lines-mawk N
                    --differ N
        the batch converter against mawk: times, lines per second, peak
        memory and whether it stays flat, and the output's agreement
    report.py table --table S --line S --mlr S --rss KB --rss-small KB
                    --mlr-rss KB --records N --bytes N --records-out N
                    --mlr-records-out N --differ N
        the table mode against Miller and against the line mode on the
        amount column alone: times, ratios and peak memory with their targets
    report.py startup SUMMARY.json
        the window's start-up against the empty-window floor (the last line
        of startup_probe.py --json): ratios of time and memory, targets

run-bench.sh, batch.sh and startup.sh call it; each part also runs on its
own. Python 3 standard library only. A target that is missed is reported,
not an error: the exit status is non-zero only for unusable input.
"""

import argparse
import json
import random
import sys

SCALE_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}

# (label, our case, baseline case, highest ratio allowed)
CORE_TARGETS = [
    ("lire-to-euro text / C library (a)", "BM_LireTextToEuroText", "BM_CLibraryLireToEuro", 0.2),
    ("euro-to-lire text / C library (a)", "BM_EuroTextToLireText", "BM_CLibraryEuroToLire", 0.33),
    ("AmountToChars / to_chars 15 general", "BM_AmountToChars", "BM_ToChars15General", 0.5),
    ("AmountFromText / from_chars", "BM_AmountFromText", "BM_FromChars", 1.5),
]
# Not targets: the same conversions in other settings, for comparison.
CORE_EXTRAS = [
    ("euro-to-lire, conventions given / (a)", "BM_EuroTextToLireTextGivenConventions", "BM_CLibraryEuroToLire"),
    ("lire-to-euro, Italian texts / (a)", "BM_LireTextToEuroTextItalian", "BM_CLibraryLireToEuro"),
    ("euro-to-lire, Italian texts / (a)", "BM_EuroTextToLireTextItalian", "BM_CLibraryEuroToLire"),
    ("AmountToText (std::string) / to_chars 15", "BM_AmountToText", "BM_ToChars15General"),
    ("to_chars shortest / to_chars 15 general", "BM_ToCharsShortest", "BM_ToChars15General"),
]

# The regulation's conversions against the window's, through the same texts:
# (label, legal case, legacy case, highest ratio allowed).
LEGAL_TARGETS = [
    (f"legal / legacy, {way}{what}", f"BM_Legal{case}", f"BM_Legacy{case}", 1.0)
    for way, case0 in (("lire-to-euro", "LireToEuro"), ("euro-to-lire", "EuroToLire"))
    for what, case in (("", case0 + "/0"), (", comma", case0 + "/1"), (", 32767 chars", case0 + "Long"))
]

# Other currencies' legal conversions against the legacy lire ones, through
# the same texts: (label, case, legacy case, highest ratio allowed).
CURRENCY_TARGETS = [
    (f"{label}{what} / legacy {legacy}", f"BM_{case}/{arg}", f"BM_Legacy{base}/{arg}", 1.0)
    for label, case, legacy, base in (
        ("legal BGN-to-euro", "LegalBgnToEuro", "lire-to-euro", "LireToEuro"),
        ("legal euro-to-BGN", "LegalEuroToBgn", "euro-to-lire", "EuroToLire"),
        ("legal DEM-to-lire", "LegalDemToLire", "lire-to-euro", "LireToEuro"),
        ("ConvertAmount BGN-to-euro", "ConvertAmountBgnToEuro", "lire-to-euro", "LireToEuro"),
    )
    for what, arg in (("", 0), (", comma", 1))
]

# The software model against the x87 unit: (label, case, C library case,
# highest soft / x87 ratio, highest soft / C library ratio).
SOFT_TARGETS = [
    ("lire-to-euro text", "BM_LireTextToEuroText", "BM_CLibraryLireToEuro", 2.0, 0.4),
    ("euro-to-lire text", "BM_EuroTextToLireText", "BM_CLibraryEuroToLire", 2.0, 0.4),
]

STARTUP_TARGET = 1.2  # the window / the empty window, in time and in memory


def medians(path):
    """The run's context, and per case its median real time per iteration
    (ns) and its counters, in the order the source declares the cases."""
    with open(path) as f:
        data = json.load(f)
    median = {}
    counters = {}
    # Interleaved repetitions come out in random order.
    rows = sorted((b for b in data["benchmarks"] if b.get("aggregate_name") == "median"),
                  key=lambda b: (b.get("family_index", 0), b.get("per_family_instance_index", 0)))
    for b in rows:
        name = b["run_name"]
        median[name] = b["real_time"] * SCALE_NS[b["time_unit"]]
        counters[name] = b
    return data, median, counters


def judged(ratio, limit):
    return "PASS" if ratio <= limit else "MISS"


def core(path):
    data, median, counters = medians(path)

    ctx = data.get("context", {})
    for key, what in (("lire_to_euro_clib_agrees", "lire to euro"),
                      ("euro_to_lire_clib_agrees", "euro to lire")):
        if key in ctx:
            print(f"  C library pipeline gives the core's text, {what}: {ctx[key]} texts")
    print()

    def per_text(name):
        return median[name] / counters[name]["texts"]

    print(f"  {'case (median of repetitions)':44} {'ns/text':>10}")
    for name in median:
        if "texts" in counters[name]:
            print(f"  {name:44} {per_text(name):10.1f}")
    print()

    # Linear cost: each further character costs the same, so the increments
    # between successive lengths give one slope (ns per added character).
    print(f"  {'long text':44} {'ns':>10} {'ns/char':>8} {'slope':>8}")
    families = {}
    for name in median:
        if "chars" in counters[name]:
            chars = counters[name]["chars"]
            family = families.setdefault(name.split("/")[0], [])
            slope = ""
            if family:
                c0, t0 = family[-1]
                slope = f"{(median[name] - t0) / (chars - c0):8.3f}"
            family.append((chars, median[name]))
            print(f"  {name:44} {median[name]:10.0f} {median[name] / chars:8.3f} {slope:>8}")
    for family, points in families.items():
        if len(points) < 3:
            continue
        (c0, t0), (c1, t1), (cn, tn) = points[0], points[1], points[-1]
        first, last = (t1 - t0) / (c1 - c0), (tn - points[-2][1]) / (cn - points[-2][0])
        print(f"  {family}: slope at the longest lengths / at the shortest {last / first:.2f} (1.00: linear)")
    print()

    print(f"  {'ratio':44} {'value':>7} {'target':>8}")
    for label, ours, theirs, limit in CORE_TARGETS:
        if ours not in median or theirs not in median:
            print(f"  {label:44} {'-':>7} {'<= ' + str(limit):>8}  (not run)")
            continue
        ratio = round(per_text(ours) / per_text(theirs), 3)  # judged as printed
        verdict = "PASS" if ratio <= limit else "MISS"
        print(f"  {label:44} {ratio:7.3f} {'<= ' + str(limit):>8}  {verdict}")
    for label, ours, theirs in CORE_EXTRAS:
        if ours in median and theirs in median:
            print(f"  {label:44} {per_text(ours) / per_text(theirs):7.3f}   (for comparison)")
    for label, legal, legacy, limit in LEGAL_TARGETS + CURRENCY_TARGETS:
        if legal in median and legacy in median:
            ratio = round(median[legal] / median[legacy], 3)
            print(f"  {label:44} {ratio:7.3f} {'<= ' + str(limit):>8}  {judged(ratio, limit)}")


def soft(x87_path, soft_path):
    _, x87, x87_counters = medians(x87_path)
    soft_data, sw, sw_counters = medians(soft_path)
    backend = soft_data.get("context", {}).get("extended_backend", "?")
    print(f"  the second binary computes with the {backend} back-end")
    print(f"  {'ns/text':44} {'x87':>8} {'soft':>8}")
    for label, case, clib, _, _ in SOFT_TARGETS:
        for name in (case, clib):
            if name in x87 and name in sw:
                print(f"  {name:44} {x87[name] / x87_counters[name]['texts']:8.1f} "
                      f"{sw[name] / sw_counters[name]['texts']:8.1f}")
    print()
    print(f"  {'ratio':44} {'value':>7} {'target':>8}")
    for label, case, clib, limit_x87, limit_clib in SOFT_TARGETS:
        if not all(n in m for n in (case, clib) for m in (x87, sw)):
            print(f"  {label:44} {'-':>7}  (not run)")
            continue
        # The two binaries run one after the other; dividing each by the C
        # library pipeline of its own run (the same code in both) takes out
        # a change of the machine's speed between them.
        to_clib = round(sw[case] / sw[clib], 3)
        to_x87 = round(to_clib / (x87[case] / x87[clib]), 3)
        raw = sw[case] / x87[case]
        print(f"  {'soft / x87, ' + label:44} {to_x87:7.3f} {'<= ' + str(limit_x87):>8}  "
              f"{judged(to_x87, limit_x87)}  (unnormalised {raw:.3f})")
        print(f"  {'soft / C library, ' + label:44} {to_clib:7.3f} {'<= ' + str(limit_clib):>8}  "
              f"{judged(to_clib, limit_clib)}")


def batch_input(path, count=1_000_000):
    """Three lines in four whole lire of 1 to 12 digits, one in four with one
    or two decimals; the same bytes on every run."""
    rng = random.Random(20020228)
    lines = []
    for i in range(count):
        digits = rng.randint(1, 12)
        t = str(rng.randint(10 ** (digits - 1), 10 ** digits - 1))
        if i % 4 == 3:
            t += "." + "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 2)))
        lines.append(t)
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def batch(a):
    ours, mawk, ours100k = a.ours_1m, a.mawk_1m, a.ours_100k
    print(f"  valutrix-convert --to-euro, 1M lines   {ours:8.3f} s  ({1e6 / ours / 1e6:5.2f} M lines/s)  peak RSS {a.rss_1m:8.0f} kB")
    print(f"  valutrix-convert --to-euro, 100k lines {ours100k:8.3f} s                       peak RSS {a.rss_100k:8.0f} kB")
    print(f"  mawk printf %.2f, 1M lines             {mawk:8.3f} s  ({1e6 / mawk / 1e6:5.2f} M lines/s)  peak RSS {a.mawk_rss:8.0f} kB")
    print(f"  time converter / mawk: {ours / mawk:.3f}")
    grow = a.rss_1m / a.rss_100k
    print(f"  peak RSS 1M / 100k lines: {grow:.3f} ({'flat' if grow <= 1.05 else 'GROWS'})")
    print(f"  output lines: converter {a.lines_ours}, mawk {a.lines_mawk}; values that differ: {a.differ}")


# The table mode's targets: at most this share of Miller's time and of the
# line mode's, and a peak resident memory at most this many kB.
TABLE_MLR_RATIO = 0.1
TABLE_LINE_RATIO = 3.0
TABLE_PEAK_KB = 8 * 1024
# The same table read as leva (--from BGN, the legal result) / as lire.
TABLE_BGN_RATIO = 1.2


def table(a):
    mb = a.bytes / 1e6
    print(f"  input: {a.records} records, 5 columns, {mb:.1f} MB")
    print(f"  valutrix-convert --csv                 {a.table:8.3f} s  ({mb / a.table:6.1f} MB/s)  peak RSS {a.rss:8.0f} kB")
    print(f"  valutrix-convert, amount column alone  {a.line:8.3f} s")
    print(f"  mlr put ... roundm ... fmtnum          {a.mlr:8.3f} s  ({mb / a.mlr:6.1f} MB/s)  peak RSS {a.mlr_rss:8.0f} kB")
    print(f"  table / Miller:    {a.table / a.mlr:.3f}  {judged(a.table / a.mlr, TABLE_MLR_RATIO)}")
    print(f"  table / line mode: {a.table / a.line:.3f}  {judged(a.table / a.line, TABLE_LINE_RATIO)}")
    print(f"  peak RSS {a.rss:.0f} kB (a tenth of the file: {a.rss_small:.0f} kB): "
          f"{'at most' if max(a.rss, a.rss_small) <= TABLE_PEAK_KB else 'OVER'} {TABLE_PEAK_KB} kB")
    print(f"  output records: ours {a.records_out}, Miller {a.mlr_records_out}; euro values that differ: {a.differ}")
    if a.bgn is not None:
        print(f"  valutrix-convert --csv --from BGN      {a.bgn:8.3f} s  peak RSS {a.bgn_rss:8.0f} kB")
        print(f"  --from BGN / lire table mode: {a.bgn / a.table:.3f}  {judged(a.bgn / a.table, TABLE_BGN_RATIO)}")


def startup(path):
    with open(path) as f:
        s = json.load(f)
    floor, ours = s["floor"], s["valutrix"]
    print()
    print(f"  {'ratio to the floor':36} {'value':>7} {'target':>8}")
    for label, key in (("time to map the window", "ms"), ("peak resident memory (VmHWM)", "hwm_kb")):
        r = round(ours[key] / floor[key], 3)  # judged as printed
        print(f"  {label:36} {r:7.3f} {'<= ' + str(STARTUP_TARGET):>8}  {'PASS' if r <= STARTUP_TARGET else 'MISS'}")
    print(f"  {'CPU time until mapped':36} {ours['cpu_ms'] / floor['cpu_ms']:7.3f}            (for comparison)")


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter,
                                 epilog=__doc__.split("\n", 2)[2])
    sub = ap.add_subparsers(dest="part", required=True)
    sub.add_parser("core").add_argument("json")
    sp = sub.add_parser("soft")
    sp.add_argument("x87_json")
    sp.add_argument("soft_json")
    sub.add_parser("batch-input").add_argument("file")
    b = sub.add_parser("batch")
    for name, kind in (("ours-1m", float), ("ours-100k", float), ("mawk-1m", float),
                       ("rss-1m", float), ("rss-100k", float), ("mawk-rss", float),
                       ("lines-ours", int), ("lines-mawk", int), ("differ", int)):
        b.add_argument("--" + name, type=kind, required=True)
    t = sub.add_parser("table")
    for name in ("table", "line", "mlr", "rss", "rss-small", "mlr-rss"):
        t.add_argument("--" + name, type=float, required=True)
    for name in ("bgn", "bgn-rss"):  # the same file read as leva: --from BGN
        t.add_argument("--" + name, type=float)
    for name in ("records", "bytes", "records-out", "mlr-records-out", "differ"):
        t.add_argument("--" + name, type=int, required=True)
    sub.add_parser("startup").add_argument("json")
    a = ap.parse_args(argv)

    if a.part == "core":
        core(a.json)
    elif a.part == "soft":
        soft(a.x87_json, a.soft_json)
    elif a.part == "batch-input":
        batch_input(a.file)
    elif a.part == "table":
        table(a)
    elif a.part == "batch":
        batch(a)
    else:
        startup(a.json)


if __name__ == "__main__":
    main(sys.argv[1:])
