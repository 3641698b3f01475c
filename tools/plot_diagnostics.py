#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The diagnostic plots of docs/guide.md.

    python3 tools/plot_diagnostics.py [--column NAME] CSV OUTPUT.svg

Fits the type-1 Gumbel law to a column of annual maxima with the Python
package (kvt.fit) and draws kvt.plot.diagnostic_plots: the probability and
quantile plots with the 95% pointwise bands of the order statistics, the
return levels with the 95% profile-likelihood band, and the fitted density
over a histogram.  Needs the kvt Python package and matplotlib (Debian:
python3-matplotlib).  The SVG keeps its text as text (a test reads the
legends from it) and carries no date and no random identifiers, so the same
fit draws the same file.
"""
import argparse
import csv

import matplotlib

matplotlib.use("svg")
matplotlib.rcParams["svg.hashsalt"] = "kvt"
matplotlib.rcParams["svg.fonttype"] = "none"
import matplotlib.pyplot as plt  # noqa: E402

import kvt  # noqa: E402
import kvt.plot  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("csv")
    parser.add_argument("output")
    parser.add_argument("--column", default="macon")
    args = parser.parse_args()

    with open(args.csv, newline="") as f:
        values = [float(row[args.column]) for row in csv.DictReader(f)]
    fit = kvt.fit(values)
    figure = plt.figure(figsize=(10.0, 8.0))
    kvt.plot.diagnostic_plots(fit, units="1000 ft$^3$/s", figure=figure)
    figure.suptitle(f"Ocmulgee River at Macon, annual maxima ({args.column}): "
                    f"mu = {fit.loc:.2f}, beta = {fit.scale:.2f}")
    figure.tight_layout()
    figure.savefig(args.output, metadata={"Date": None})


if __name__ == "__main__":
    main()
