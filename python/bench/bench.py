# SPDX-License-Identifier: MIT
"""Benchmark of the Python package, side by side in one run.

    /usr/bin/python3 python/bench/bench.py --build build/release [--cpu 3]

with the package installed in the running Python (see docs/python.md).
Reports medians over interleaved repetitions, per element, and their ratios:
  - each ufunc against C over the library (c_loop.c, compiled here against
    the static library of the build tree) on 10^6 elements: the array
    function that the ufunc calls, and a loop over the scalar function;
  - kvt.Gumbel against scipy.stats.gumbel_r, and against the raw ufunc;
  - the axis fit of 10^5 series of 50 values on one core, against
    scipy.stats.gumbel_r.fit in a loop (a sample of the loop, scaled);
  - the gridded example (examples/return_levels_grid.py, on a larger grid)
    with dask threads, against one thread.
"""
import argparse
import ctypes
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

import kvt

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "examples"))

HERE = pathlib.Path(__file__).resolve().parent
FUNCTIONS = ["P", "Q", "Pinv", "Qinv", "lnP", "lnQ", "pdf", "lnpdf", "hazard", "lnPinv", "lnQinv"]


def c_loop(build):
    """The C loop, compiled against the library of the build tree."""
    top = HERE.parent.parent
    out = pathlib.Path(tempfile.mkdtemp()) / "libbench_loop.so"
    subprocess.run(["cc", "-O2", "-fPIC", "-shared", f"-I{top / 'include'}",
                    f"-I{pathlib.Path(build) / 'include'}", str(HERE / "c_loop.c"),
                    str(pathlib.Path(build) / "libkvt.a"), "-lm", "-o", str(out)], check=True)
    lib = ctypes.CDLL(str(out))
    for f in (lib.bench_array, lib.bench_loop):
        f.restype = None
        f.argtypes = [ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t,
                      ctypes.c_double, ctypes.c_double]
    lib.bench_has_array.restype = ctypes.c_int
    lib.bench_has_array.argtypes = [ctypes.c_int]
    return lib


def measure(variants, repetitions):
    """Median seconds per call of each variant, the variants interleaved in
    an order that rotates with each repetition: the call after a variant
    that frees much memory (scipy's temporaries) pays the page faults of its
    next allocation, and rotating shares that cost out evenly."""
    times = {name: [] for name in variants}
    names = list(variants)
    for f in variants.values():
        f()
    for repetition in range(repetitions):
        k = repetition % len(names)
        for name in names[k:] + names[:k]:
            t = time.perf_counter()
            variants[name]()
            times[name].append(time.perf_counter() - t)
    return {name: statistics.median(t) for name, t in times.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default="build/release", help="the library's build tree")
    parser.add_argument("--cpu", type=int, default=None,
                        help="pin the single-thread parts to this CPU (the grid runs on all)")
    parser.add_argument("--n", type=int, default=10**6)
    parser.add_argument("--repetitions", type=int, default=21)
    parser.add_argument("--series", type=int, default=10**5, help="series in the axis-fit benchmark")
    parser.add_argument("--threads", default=None,
                        help="dask thread counts for the grid, e.g. 1,2,4,8 (default: powers of 2 and all cores)")
    args = parser.parse_args()
    all_cpus = os.sched_getaffinity(0)
    if args.cpu is not None:
        os.sched_setaffinity(0, {args.cpu})
    n = args.n
    lib = c_loop(args.build)
    rng = np.random.default_rng(1)
    loc, scale = 1200.0, 350.0
    a, b = 1.0 / scale, float(np.exp(loc / scale))
    p = rng.uniform(0.01, 0.99, n)
    levels = kvt.Gumbel(loc, scale).ppf(p)
    inputs = {name: levels for name in FUNCTIONS}
    inputs.update(Pinv=p, Qinv=p, lnPinv=np.log(p), lnQinv=np.log(p))
    out = np.empty(n)
    print(f"# n = {n}, {args.repetitions} repetitions, median ns per element;"
          f" Python {sys.version.split()[0]}, numpy {np.__version__}")

    print("\n## ufunc against C over the library (scalar a, b): the array function, the scalar loop")
    print("| function | C array function | C scalar loop | ufunc, out= | ufunc | ufunc out= / C array |"
          " ufunc / C array | ufunc strided / C array |")
    print("|---|---|---|---|---|---|---|---|")
    for which, name in enumerate(FUNCTIONS):
        x, f = inputs[name], getattr(kvt, name)
        strided = np.repeat(x, 2)[::2]
        c = lib.bench_array if lib.bench_has_array(which) else lib.bench_loop
        t = measure({
            "c": lambda: c(which, x.ctypes.data, out.ctypes.data, n, a, b),
            "loop": lambda: lib.bench_loop(which, x.ctypes.data, out.ctypes.data, n, a, b),
            "ufunc_out": lambda: f(x, a, b, out=out),
            "ufunc": lambda: f(x, a, b),
            "strided": lambda: f(strided, a, b, out=out),
        }, args.repetitions)
        ns = {k: v / n * 1e9 for k, v in t.items()}
        print(f"| {name} | {ns['c']:.2f} | {ns['loop']:.2f} | {ns['ufunc_out']:.2f} | {ns['ufunc']:.2f} |"
              f" {t['ufunc_out'] / t['c']:.3f} | {t['ufunc'] / t['c']:.3f} | {t['strided'] / t['c']:.3f} |")

    from scipy.stats import gumbel_r
    g, s = kvt.Gumbel(loc, scale), gumbel_r(loc, scale)
    # The raw ufunc: the same job in the native form, one call.
    raw = {"cdf": lambda: kvt.P(levels, a, b), "sf": lambda: kvt.Q(levels, a, b),
           "logsf": lambda: kvt.lnQ(levels, a, b),
           "ppf": lambda: kvt.Pinv(p, a, b), "isf": lambda: kvt.Qinv(p, a, b)}
    print("\n## kvt.Gumbel against scipy.stats.gumbel_r (frozen) and against the raw ufunc"
          " (native form, same data)")
    print("| method | scipy | kvt.Gumbel | raw ufunc | scipy / Gumbel | Gumbel / raw |")
    print("|---|---|---|---|---|---|")
    for method, arg in (("cdf", levels), ("sf", levels), ("logsf", levels), ("ppf", p), ("isf", p)):
        t = measure({
            "scipy": lambda: getattr(s, method)(arg),
            "kvt": lambda: getattr(g, method)(arg),
            "raw": raw[method],
        }, args.repetitions)
        ns = {k: v / n * 1e9 for k, v in t.items()}
        print(f"| {method} | {ns['scipy']:.2f} | {ns['kvt']:.2f} | {ns['raw']:.2f} |"
              f" {t['scipy'] / t['kvt']:.2f} | {t['kvt'] / t['raw']:.3f} |")

    axis_fit(args, gumbel_r)
    os.sched_setaffinity(0, all_cpus)
    grid_scaling(args)


def axis_fit(args, gumbel_r):
    """kvt.fit_axis over many short series against scipy's fit in a loop."""
    rng = np.random.default_rng(3)
    data = kvt.Gumbel(1200.0, 350.0).rvs((args.series, 50), random_state=rng)
    times = measure({"kvt": lambda: kvt.fit_axis(data)}, 5)
    sample = 200
    start = time.perf_counter()
    for series in data[:sample]:
        gumbel_r.fit(series)
    scipy_seconds = (time.perf_counter() - start) / sample * args.series
    with_level = measure({"kvt": lambda: kvt.fit_axis(data, T=[100.0])}, 5)["kvt"]
    print(f"\n## axis fit, {args.series} series of 50 values, one thread")
    print("| | seconds | per series |")
    print("|---|---|---|")
    print(f"| kvt.fit_axis (maximum likelihood) | {times['kvt']:.3f} | {times['kvt'] / args.series * 1e6:.2f} us |")
    print(f"| kvt.fit_axis with the 100-year level and its delta interval | {with_level:.3f} |"
          f" {with_level / args.series * 1e6:.2f} us |")
    print(f"| scipy.stats.gumbel_r.fit in a loop ({sample} timed, scaled) | {scipy_seconds:.1f} |"
          f" {scipy_seconds / args.series * 1e6:.0f} us |")
    print(f"| ratio scipy / kvt | {scipy_seconds / times['kvt']:.0f} | |")


def grid_scaling(args):
    """The gridded example with dask threads: speed-up against one thread."""
    import dask
    from return_levels_grid import synthetic_field, return_level_100

    cores = len(os.sched_getaffinity(0))
    if args.threads:
        counts = [int(c) for c in args.threads.split(",")]
    else:
        counts = sorted({c for c in (1, 2, 4, 8, 16, 32) if c <= cores} | {cores})
    field = synthetic_field(cells=400, chunk=50).persist(scheduler="threads")
    levels = return_level_100(field)
    print(f"\n## gridded example, 400 x 400 cells x 60 years in 64 chunks, dask threads ({cores} cores)")
    print("| threads | seconds | speed-up | per core |")
    print("|---|---|---|---|")
    base = None
    for count in counts:
        t = measure({"grid": lambda: levels.compute(scheduler="threads", num_workers=count)}, 5)["grid"]
        base = base or t
        print(f"| {count} | {t:.3f} | {base / t:.2f} | {base / t / count:.2f} |")


if __name__ == "__main__":
    main()