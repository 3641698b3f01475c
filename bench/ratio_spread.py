#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Ratios of per-call costs with their spread over repetitions.

    bench/ratio_spread.py RESULTS.json

reads the JSON output of gumbel1_bench run with repetitions
(--benchmark_repetitions=N --benchmark_out=RESULTS.json
--benchmark_out_format=json; --benchmark_enable_random_interleaving=true
spreads each benchmark's repetitions over the run) and prints, for each
function, region and mode, kvt's median cost per call and the ratio of kvt to
each other variant: the ratio of the medians, then in brackets the smallest
and the largest ratio of the two over the repetitions, repetition i of kvt
against repetition i of the other.
"""
import collections
import json
import statistics
import sys

VARIANTS = ["local", "inline", "boost", "boost_nopromote", "floor", "formula"]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1]) as f:
        results = json.load(f)
    ns = collections.defaultdict(dict)  # name -> repetition -> ns per call
    for b in results["benchmarks"]:
        if b.get("run_type") != "iteration" or "items_per_second" not in b:
            continue
        ns[b["run_name"]][b.get("repetition_index", 0)] = 1e9 / b["items_per_second"]
    cases = sorted({name.rsplit("/", 1)[0] for name in ns if name.endswith("/kvt")},
                   key=lambda c: (c.split("/")[0] != "throughput", c))
    print(f"{'mode/fn/region':<30} {'kvt ns':>7}  " + "  ".join(f"{v:>20}" for v in VARIANTS))
    for case in cases:
        kvt = ns[case + "/kvt"]
        cells = []
        for v in VARIANTS:
            other = ns.get(f"{case}/{v}")
            if not other:
                cells.append(f"{'-':>20}")
                continue
            reps = sorted(set(kvt) & set(other))
            per_rep = [kvt[i] / other[i] for i in reps]
            median = statistics.median(kvt.values()) / statistics.median(other.values())
            cells.append(f"{median:6.2f} [{min(per_rep):.2f}, {max(per_rep):.2f}]".rjust(20))
        print(f"{case:<30} {statistics.median(kvt.values()):7.2f}  " + "  ".join(cells))
    n = max(len(r) for r in ns.values())
    print(f"\n{n} repetitions; [smallest, largest] ratio of repetition i to repetition i.")


if __name__ == "__main__":
    main()
