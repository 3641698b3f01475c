#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The maximum-likelihood fit against SciPy's gumbel_r.fit, on the same data, in one run.

    /usr/bin/python3 bench/fit_vs_scipy.py BUILD_DIR [--large]   (a build with the bench preset)

Needs Debian's python3-scipy and python3-pandas.  Writes standard Gumbel samples
(mu = 10, beta = 3, fixed seed) of n = 100, 10^4 and 10^6 to a scratch
directory, then measures, medians of repeated runs:
  - fit_bench (Google Benchmark) on those files: one pass of exp, kvt's
    maximum-likelihood fit (estimates, log-likelihood, covariance);
  - scipy.stats.gumbel_r.fit on the same arrays (point estimate only);
  - the whole job as a user meets it at n = 10^6: the kvt-fit process reading
    the CSV file and printing the fit with --intervals none, against
    pandas.read_csv of the same file plus gumbel_r.fit inside an already
    running interpreter (its start-up and imports not counted);
  - the kvt-fit report at n = 10^6 (and 10^7 with --large): the default
    (delta and profile intervals at T = 2, 10, 100, 1000), --intervals delta
    and --intervals none, and their ratios;
  - fit_bench's L-moment fit against the maximum-likelihood fit, and one
    profile return level in passes of exp, at n = 10^4 and 10^6 (and 10^7,
    10^8 with --large, on the benchmark's own samples: 2.4 GB of memory).
Prints the times and the ratios.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np
import pandas
import scipy
import scipy.stats

SIZES = (100, 10_000, 1_000_000)


def median_time(f, repeats):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        f()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    if len(sys.argv) not in (2, 3) or (len(sys.argv) == 3 and sys.argv[2] != "--large"):
        sys.exit(__doc__)
    build = sys.argv[1]
    large = len(sys.argv) == 3
    bench = os.path.join(build, "bench", "fit_bench")
    program = os.path.join(build, "kvt-fit", "kvt-fit")
    rng = np.random.default_rng(20261231)
    with tempfile.TemporaryDirectory() as work:
        data = {}
        for n in SIZES:
            x = rng.gumbel(10.0, 3.0, n)
            x.astype("<f8").tofile(os.path.join(work, f"x_{n}.f64"))
            data[n] = x
        csv = os.path.join(work, "x.csv")
        with open(csv, "w") as f:
            f.write("x\n")
            f.write("\n".join(repr(float(v)) for v in data[SIZES[-1]]))
            f.write("\n")
        csvs = {SIZES[-1]: csv}
        if large:
            csvs[10_000_000] = os.path.join(work, "x7.csv")
            with open(csvs[10_000_000], "w") as f:
                f.write("x\n")
                f.write("\n".join(repr(float(v)) for v in rng.gumbel(10.0, 3.0, 10_000_000)))
                f.write("\n")

        out = subprocess.run([bench, "--benchmark_filter=exp_pass|mle", "--benchmark_repetitions=5",
                              "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
                             env=dict(os.environ, KVT_FIT_BENCH_DATA=work), check=True,
                             capture_output=True, text=True).stdout
        kvt = {}
        for b in json.loads(out)["benchmarks"]:
            if b.get("aggregate_name") == "median":
                name, n = b["run_name"].split("/")
                scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
                kvt[(name, int(n))] = b["real_time"] * scale

        print(f"SciPy {scipy.__version__}, NumPy {np.__version__}, pandas {pandas.__version__}")
        print(f"{'n':>9} {'exp pass':>11} {'kvt mle':>11} {'passes':>7} {'scipy fit':>11} "
              f"{'scipy/kvt':>9}")
        for n in SIZES:
            reps = {100: 200, 10_000: 30, 1_000_000: 5}[n]
            sp = median_time(lambda: scipy.stats.gumbel_r.fit(data[n]), reps)
            e, m = kvt[("exp_pass", n)], kvt[("mle", n)]
            print(f"{n:>9} {e * 1e6:>9.1f}us {m * 1e6:>9.1f}us {m / e:>7.2f} {sp * 1e6:>9.1f}us "
                  f"{sp / m:>9.1f}")

        def cli():
            subprocess.run([program, "--column", "x", "--intervals", "none", csv], check=True,
                           stdout=subprocess.DEVNULL)

        def pandas_job():
            frame = pandas.read_csv(csv)
            scipy.stats.gumbel_r.fit(frame["x"].to_numpy())

        c = median_time(cli, 5)
        p = median_time(pandas_job, 5)
        print(f"n = {SIZES[-1]} from CSV: kvt-fit process {c * 1e3:.1f} ms, "
              f"pandas.read_csv + gumbel_r.fit {p * 1e3:.1f} ms, ratio {p / c:.1f}")

        # The report against the bare fit, the three runs interleaved.
        for n, path in csvs.items():
            times = {"both": [], "delta": [], "none": []}
            for _ in range(5 if n <= 1_000_000 else 3):
                for which in times:
                    start = time.perf_counter()
                    subprocess.run([program, "--column", "x", "--intervals", which, path],
                                   check=True, stdout=subprocess.DEVNULL)
                    times[which].append(time.perf_counter() - start)
            t = {k: statistics.median(v) for k, v in times.items()}
            print(f"n = {n} kvt-fit report: default {t['both'] * 1e3:.1f} ms, --intervals delta "
                  f"{t['delta'] * 1e3:.1f} ms, none {t['none'] * 1e3:.1f} ms; default / none "
                  f"{t['both'] / t['none']:.2f}, delta / none {t['delta'] / t['none']:.2f}")

        sizes = "10000|1000000" + ("|10000000|100000000" if large else "")
        env = dict(os.environ)
        if large:
            env["KVT_FIT_BENCH_LARGE"] = "1"
        out = subprocess.run([bench, f"--benchmark_filter=^(exp_pass|mle|lmom|profile)/({sizes})$",
                              "--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true",
                              "--benchmark_enable_random_interleaving=true",
                              "--benchmark_format=json"],
                             env=env, check=True, capture_output=True, text=True).stdout
        fb = {}
        for b in json.loads(out)["benchmarks"]:
            if b.get("aggregate_name") == "median":
                name, n = b["run_name"].split("/")
                scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
                fb[(name, int(n))] = b["real_time"] * scale
        print(f"{'n':>10} {'mle':>10} {'lmom':>10} {'lmom/mle':>8} {'profile':>10} {'passes':>7}")
        for n in sorted({k[1] for k in fb}):
            m, lm, pr, e = fb[("mle", n)], fb[("lmom", n)], fb[("profile", n)], fb[("exp_pass", n)]
            print(f"{n:>10} {m * 1e3:>8.2f}ms {lm * 1e3:>8.2f}ms {lm / m:>8.2f} "
                  f"{pr * 1e3:>8.2f}ms {pr / e:>7.2f}")


if __name__ == "__main__":
    main()
