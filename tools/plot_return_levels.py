#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The return-level plot of docs/guide.md.

    python3 tools/plot_return_levels.py [--column NAME] CSV OUTPUT.svg

Fits the type-1 Gumbel law to a column of annual maxima with the Python
package (kvt.fit) and draws it with kvt.plot.return_level_plot: the fitted
return level against the return period on the Gumbel scale, the 95%
profile-likelihood band and the observed maxima at their plotting positions.
Needs the kvt Python package and matplotlib (Debian: python3-matplotlib).
The SVG carries no date and no random identifiers, so the same fit draws the
same file.
"""
import argparse
import csv

import matplotlib

matplotlib.use("svg")
matplotlib.rcParams["svg.hashsalt"] = "kvt"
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
    fig, ax = plt.subplots(figsize=(7.0, 4.5))
    kvt.plot.return_level_plot(fit, ax=ax, periods=[1.05 * 1.1**k for k in range(80)])
    ax.set_ylabel(f"annual maximum ({args.column}, 1000 ft$^3$/s)")
    ax.set_title(f"Return levels, Ocmulgee River at Macon: mu = {fit.loc:.2f}, beta = {fit.scale:.2f}")
    ax.grid(True, lw=0.4, alpha=0.5)
    fig.tight_layout()
    fig.savefig(args.output, metadata={"Date": None})


if __name__ == "__main__":
    main()
