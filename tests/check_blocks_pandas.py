#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""kvt_blocks_maxima against pandas, where their rules coincide.

   check_blocks_pandas.py LIBKVT RECORD.csv

The record (a date column and a value column, empty where missing) is read
by pandas and cut by its own resampling: calendar years ('YS'), water years
from October ('AS-OCT', labelled by the year they start in, one less than
the library's label, the year they end in) and the winters DJF (quarters
from December, 'QS-DEC', likewise).  For each block, the maximum, the time
of its first occurrence (idxmax), the number of values present, the days
in the block, and whether it is kept at coverage 0.8 (present >= 0.8 days,
in whole numbers), must be those of the library, called through ctypes.
Skips (exit status 0 with a line for the test's skip rule) without pandas.
"""
import ctypes
import sys

try:
    import numpy as np
    import pandas as pd
except ImportError as e:
    print("kvt test skipped: %s (Debian: python3-pandas)" % e)
    sys.exit(0)


class Rule(ctypes.Structure):
    _fields_ = [("kind", ctypes.c_int), ("first_month", ctypes.c_int), ("months", ctypes.c_int),
                ("bounds", ctypes.POINTER(ctypes.c_double)), ("n_bounds", ctypes.c_size_t),
                ("step", ctypes.c_double), ("min_coverage", ctypes.c_double)]


class Block(ctypes.Structure):
    _fields_ = [("label", ctypes.c_longlong), ("start", ctypes.c_double), ("end", ctypes.c_double),
                ("expected", ctypes.c_double), ("present", ctypes.c_size_t),
                ("coverage", ctypes.c_double), ("kept", ctypes.c_int), ("max", ctypes.c_double),
                ("time", ctypes.c_double), ("index", ctypes.c_size_t)]


class Blocks(ctypes.Structure):
    _fields_ = [("n_blocks", ctypes.c_size_t), ("blocks", ctypes.POINTER(Block)),
                ("n_kept", ctypes.c_size_t), ("maxima", ctypes.POINTER(ctypes.c_double)),
                ("step", ctypes.c_double), ("step_inferred", ctypes.c_int),
                ("min_coverage", ctypes.c_double), ("index", ctypes.c_size_t)]


def main():
    lib = ctypes.CDLL(sys.argv[1])
    lib.kvt_blocks_rule_parse.argtypes = [ctypes.c_char_p, ctypes.POINTER(Rule)]
    lib.kvt_blocks_maxima.argtypes = [ctypes.POINTER(ctypes.c_double), ctypes.POINTER(ctypes.c_double),
                                      ctypes.c_size_t, ctypes.POINTER(Rule), ctypes.POINTER(Blocks)]
    lib.kvt_blocks_free.argtypes = [ctypes.POINTER(Blocks)]
    frame = pd.read_csv(sys.argv[2], parse_dates=[0])
    series = pd.Series(frame.iloc[:, 1].to_numpy(float), index=pd.DatetimeIndex(frame.iloc[:, 0]))
    epoch = pd.Timestamp("1970-01-01")
    failures = 0
    for order in ("sorted", "reversed"):
        s = series if order == "sorted" else series.iloc[::-1]
        t = np.ascontiguousarray((s.index - epoch) / pd.Timedelta(days=1), dtype=float)
        x = np.ascontiguousarray(s.to_numpy(), dtype=float)
        for rule_text, freq, shift, months in (("year", "YS", 0, None), ("water-year:10", "AS-OCT", 1, None),
                                               ("season:DJF", "QS-DEC", 1, 12)):
            rule = Rule()
            assert lib.kvt_blocks_rule_parse(rule_text.encode(), ctypes.byref(rule)) == 0
            out = Blocks()
            p = ctypes.POINTER(ctypes.c_double)
            status = lib.kvt_blocks_maxima(t.ctypes.data_as(p), x.ctypes.data_as(p), len(t),
                                           ctypes.byref(rule), ctypes.byref(out))
            assert status == 0, status
            got = [out.blocks[i] for i in range(out.n_blocks)]
            r = series.resample(freq)
            maxima, firsts, counts = r.max(), r.apply(lambda v: v.idxmax() if v.notna().any() else pd.NaT), r.count()
            want = []
            for start in maxima.index:
                if months is not None and start.month != months:
                    continue
                end = start + pd.tseries.frequencies.to_offset(freq)
                days = (end - start).days
                want.append((start.year + shift, (start - epoch).days, (end - epoch).days, int(counts[start]),
                             maxima[start], firsts[start], 10 * int(counts[start]) >= 8 * days))
            if len(want) != len(got):
                print("%s %s: %d blocks, pandas %d" % (order, rule_text, len(got), len(want)))
                failures += 1
                continue
            kept = []
            for g, (label, start, end, count, mx, first, keep) in zip(got, want):
                first_days = np.nan if pd.isna(first) else (first - epoch) / pd.Timedelta(days=1)
                same = (g.label == label and g.start == start and g.end == end and g.present == count and
                        g.expected == end - start and bool(g.kept) == keep and
                        (g.max == mx or (np.isnan(g.max) and np.isnan(mx))) and
                        (g.time == first_days or (np.isnan(g.time) and np.isnan(first_days))))
                if not same:
                    print("%s %s block %d: got (%d, %g, %g, %d, %g, %g, %d), pandas %r" % (
                        order, rule_text, label, g.label, g.start, g.end, g.present, g.max, g.time, g.kept,
                        (label, start, end, count, mx, first_days, keep)))
                    failures += 1
                if keep:
                    kept.append(mx)
            if [out.maxima[i] for i in range(out.n_kept)] != kept:
                print("%s %s: the maxima kept differ" % (order, rule_text))
                failures += 1
            lib.kvt_blocks_free(ctypes.byref(out))
    print("%d failures" % failures)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
