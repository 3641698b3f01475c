# SPDX-License-Identifier: MIT
"""The 100-year return level of every cell of a gridded field, with dask.

A synthetic field of annual maxima, 200 x 200 cells x 60 years, in chunks
of 50 x 50 cells; one maximum-likelihood fit per cell (kvt.fit_axis, lazy
on the dask array), the 100-year level of each, written as a picture.

    python3 return_levels_grid.py [--output levels.png] [--workers N]
                                  [--scheduler tcp://host:8786]

Without --scheduler the work runs on dask's threads in this process (the
fits release the GIL).  With the address of a dask.distributed scheduler
it runs on that cluster, unchanged; see docs/python.md.
"""
import argparse
import time

import numpy as np
import dask.array as da

import kvt

YEARS, CELLS, CHUNK = 60, 200, 50


def synthetic_field(cells=CELLS, years=YEARS, chunk=CHUNK, seed=2026):
    """Annual maxima with a location and scale that vary smoothly over the
    grid, as a dask array (lat, lon, year) chunked over the cells."""
    lat, lon = np.meshgrid(np.linspace(0, 1, cells), np.linspace(0, 1, cells), indexing="ij")
    loc = 800.0 + 600.0 * np.sin(3 * lat) * np.cos(2 * lon)
    scale = 200.0 + 150.0 * lat * lon
    rng = np.random.default_rng(seed)
    maxima = kvt.Gumbel(loc[..., None], scale[..., None]).rvs((cells, cells, years), random_state=rng)
    maxima[rng.random(maxima.shape) < 0.02] = np.nan  # some missing years
    return da.from_array(maxima, chunks=(chunk, chunk, -1))


def return_level_100(field):
    """The lazy 100-year return level of every cell."""
    return kvt.fit_axis(field, T=[100.0], nan_policy="omit").return_level[..., 0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--output", default="return_levels_100y.png")
    parser.add_argument("--workers", type=int, default=None, help="dask threads (default: all cores)")
    parser.add_argument("--scheduler", default=None, help="address of a dask.distributed scheduler")
    args = parser.parse_args()

    field = synthetic_field()
    levels = return_level_100(field)
    start = time.perf_counter()
    if args.scheduler:
        from distributed import Client
        with Client(args.scheduler) as client:
            result = client.compute(levels).result()
    else:
        result = levels.compute(scheduler="threads", num_workers=args.workers)
    seconds = time.perf_counter() - start
    print(f"{CELLS} x {CELLS} cells x {YEARS} years: 100-year levels from "
          f"{np.nanmin(result):.1f} to {np.nanmax(result):.1f} in {seconds:.2f} s")

    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    figure, ax = plt.subplots(figsize=(6, 5))
    image = ax.imshow(result, origin="lower", extent=(0, 1, 0, 1), cmap="viridis")
    figure.colorbar(image, ax=ax, label="100-year return level")
    ax.set_xlabel("longitude")
    ax.set_ylabel("latitude")
    ax.set_title("100-year return level, maximum likelihood per cell")
    figure.savefig(args.output, dpi=100)
    print(f"wrote {args.output}")


if __name__ == "__main__":
    main()
