"""The pull reader's part of bench/run's table: its rows beside the event readers and
pugixml's tree, the gzip rows, and the reader's targets.

The kelp-reader, expat-events and libxml2-reader rows each read every event's kind,
name, value, row and column and every attribute's name and value of a document in
memory (reader_ops.h); pugixml is its parse+destroy. The gzread rows read a gzip file:
the reader through its streaming inflater, against gunzip into memory plus pugixml's
load, in the same run.
"""

import statistics

READERS = ["kelp-reader", "pugixml", "expat-events", "libxml2-reader"]
# The reader's gzip row is named after the inflater of the build: isal or zlib.
GZIP = ["kelp-reader-isal", "kelp-reader-zlib", "gunzip+pugixml"]
# The reader's targets: (what, numerator row, denominator row, at least).
TARGETS = [
    ("kelp-reader >= 1.0x pugixml's parse+destroy", ("parse+destroy", "kelp-reader"),
     ("parse+destroy", "pugixml"), 1.0),
    ("kelp-reader >= 4x expat-events", ("parse+destroy", "kelp-reader"),
     ("parse+destroy", "expat-events"), 4.0),
    ("gzip (ISA-L): kelp-reader >= 1.2x gunzip+pugixml", ("gzread", "kelp-reader-isal"),
     ("gzread", "gunzip+pugixml"), 1.2),
    ("gzip (zlib): kelp-reader >= 1.2x gunzip+pugixml", ("gzread", "kelp-reader-zlib"),
     ("gzread", "gunzip+pugixml"), 1.2),
]


def _fmt(v):
    if v is None:
        return "-"
    return "%.0f" % v if v >= 100 else "%.1f" % v if v >= 10 else "%.2f" % v


def _median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def lines(results, names):
    """Markdown lines for the reader rows of RESULTS over inputs NAMES; [] without them."""
    get = lambda op, lib, n: results.get((op, lib, n), {}).get("mbps")
    if not any(get("parse+destroy", lib, n) for lib in READERS[2:] + READERS[:1] for n in names):
        return []
    out = ["", "| reader | library | " + " | ".join(names) + " | median |",
           "|" + "---|" * (len(names) + 3)]

    def row(op, lib, ref=None):
        cells, vals, ratios = [], [], []
        for n in names:
            v = get(op, lib, n)
            r = v / get(op, ref, n) if ref and v and get(op, ref, n) else None
            vals.append(v)
            ratios.append(r)
            cells.append(_fmt(v) + (" (%.2fx)" % r if r is not None else ""))
        if all(v is None for v in vals):
            return
        med = _fmt(_median(vals))
        if _median(ratios) is not None:
            med += " (%.2fx)" % _median(ratios)
        out.append("| %s | %s | %s | %s |" % (op, lib, " | ".join(cells), med))

    for lib in READERS:
        row("parse+destroy", lib, "pugixml" if lib == "kelp-reader" else None)
    row("parse+destroy", "kelp-reader", "expat-events")
    for lib in GZIP:
        row("gzread", lib, "gunzip+pugixml" if lib.startswith("kelp") else None)
    out.append("")
    out.append("MB/s of the (inflated) input; (x) is kelp-reader over the row below it, or "
               "in the second kelp-reader row over expat-events.")
    out.append("")
    out.append("| reader target | freedesktop.org.xml | median over files | lowest |")
    out.append("|---|---|---|---|")
    for what, (op, lib), (rop, rlib), _ in TARGETS:
        ratios = {}
        for n in names:
            a, b = get(op, lib, n), get(rop, rlib, n)
            if a and b:
                ratios[n] = a / b
        if not ratios:
            continue  # a row this build lacks (the other inflater)
        show = lambda r: "%.2fx" % r if r is not None else "-"
        low = min(ratios.values())
        out.append("| %s | %s | %s | %s |" % (what, show(ratios.get("freedesktop.org.xml")),
                                           show(_median(ratios.values())), show(low)))
    return out
