# SPDX-License-Identifier: MIT
"""Block maxima of a raw record (kvt.block_maxima), through the library's
kvt_blocks_maxima: a pandas Series with a DatetimeIndex, or an xarray
DataArray with a time coordinate (one record per cell of a gridded field,
lazily under dask).  Every number is the library's; this module only turns
times into the library's day counts and back, and arranges the results."""
import dataclasses

import numpy as np

from . import _blocks

DEFAULT_COVERAGE = _blocks.DEFAULT_COVERAGE

_NS_PER_DAY = 86400 * 10**9


def _days(times):
    """Days since 1970-01-01 UTC of datetime64 times (time-zone aware ones
    as UTC), whole days and the fraction apart so that midnights are exact;
    NaT becomes NaN, which the library refuses with its index."""
    import pandas as pd

    index = pd.DatetimeIndex(times)
    if index.tz is not None:
        index = index.tz_convert("UTC").tz_localize(None)
    ns = index.asi8
    whole, rest = np.divmod(ns, _NS_PER_DAY)
    days = whole.astype(float) + rest.astype(float) / _NS_PER_DAY
    days[index.isna()] = np.nan
    return np.ascontiguousarray(days)


def _timestamps(days):
    import pandas as pd

    days = np.asarray(days, dtype=float)
    out = pd.to_datetime(np.where(np.isnan(days), 0, days) * _NS_PER_DAY, unit="ns")
    return out.where(~np.isnan(days))


def _call(t, x, block, min_coverage, step, bounds):
    if bounds is not None:
        block = "bounds"
        bounds = _days(bounds)
    try:
        return _blocks.maxima(t, x, block, float(min_coverage), 0.0 if step is None else float(step),
                              bounds)
    except ValueError as e:
        if len(e.args) == 2:
            raise ValueError(f"{e.args[0]} (index {e.args[1]})") from None
        raise


def _step_days(step):
    if step is None:
        return None
    try:
        import pandas as pd

        if isinstance(step, (str, pd.Timedelta, np.timedelta64)):
            return pd.Timedelta(step) / pd.Timedelta(days=1)
    except ImportError:
        pass
    return float(step)


@dataclasses.dataclass(frozen=True)
class BlockMaxima:
    """The blocks of a record.

    maxima        the kept blocks' maxima, a Series indexed by block label
                  (the year of the block's last month; for bounds, its index)
    blocks        every block from the one holding the first time to the one
                  holding the last: a DataFrame indexed by label with start,
                  end, expected (steps), present, coverage, kept, max, time
                  (of the first occurrence of the maximum)
    dropped       the blocks not kept, with their coverage
    step          the record's time step used, in days
    min_coverage  the least coverage of a kept block
    """
    maxima: object
    blocks: object
    dropped: object
    step: float
    min_coverage: float


def _series(series, block, min_coverage, step, bounds):
    import pandas as pd

    if not isinstance(series.index, pd.DatetimeIndex):
        raise TypeError("block_maxima needs a Series with a DatetimeIndex")
    t = _days(series.index)
    x = np.ascontiguousarray(series.to_numpy(dtype=float, na_value=np.nan)).reshape(1, -1)
    r = _call(t, x, block, min_coverage, step, bounds)
    label = pd.Index(r["label"], name="block")
    blocks = pd.DataFrame({
        "start": _timestamps(r["start"]), "end": _timestamps(r["end"]), "expected": r["expected"],
        "present": r["present"][0], "coverage": r["coverage"][0], "kept": r["kept"][0],
        "max": r["max"][0], "time": _timestamps(r["time"][0]),
    }, index=label)
    kept = blocks["kept"].to_numpy()
    return BlockMaxima(maxima=blocks["max"][kept].rename(series.name), blocks=blocks,
                       dropped=blocks.loc[~kept, ["coverage"]], step=r["step"],
                       min_coverage=r["min_coverage"])


def _data_array(da, block, min_coverage, step, bounds, dim):
    import xarray as xr

    if dim not in da.dims:
        raise ValueError(f"block_maxima: the DataArray has no dimension {dim!r}")
    t = _days(da[dim].values)
    # The blocks depend on the times alone: found once, without values.
    layout = _call(t, np.zeros((0, t.size)), block, min_coverage, step, bounds)
    nb = layout["label"].size

    def per_cell(x):
        shape = x.shape[:-1]
        r = _call(t, np.ascontiguousarray(x, dtype=float).reshape(-1, t.size), block, min_coverage, step,
                  bounds)
        m = np.where(r["kept"], r["max"], np.nan)
        return (m.reshape(shape + (nb,)), r["coverage"].reshape(shape + (nb,)),
                r["kept"].reshape(shape + (nb,)))

    m, coverage, kept = xr.apply_ufunc(
        per_cell, da, input_core_dims=[[dim]], output_core_dims=[["block"]] * 3,
        dask="parallelized", output_dtypes=[float, float, bool],
        dask_gufunc_kwargs={"output_sizes": {"block": nb}, "allow_rechunk": True})
    out = xr.Dataset({"max": m, "coverage": coverage, "kept": kept})
    out = out.assign_coords(block=layout["label"], block_start=("block", _timestamps(layout["start"])),
                            block_end=("block", _timestamps(layout["end"])))
    out.attrs.update(step=layout["step"], min_coverage=layout["min_coverage"], rule=str(block))
    return out


def block_maxima(data, block="year", min_coverage=DEFAULT_COVERAGE, step=None, bounds=None, dim="time"):
    """The maximum of each block of a raw record, blocks too incomplete dropped.

    data          a pandas Series with a DatetimeIndex, or an xarray DataArray
                  with the time coordinate `dim` (each other cell its own
                  record, lazily where the array is a dask array); NaN where
                  a value is missing; times naive (read as UTC) or aware.
    block         "year", "water-year:M" (twelve months from month M: 10 is
                  October to September), "season:DJF" (initials of consecutive
                  months) or "season:12,1,2"; ignored with bounds
    min_coverage  the least fraction of a block's expected time steps present
                  for it to be kept (default 0.8)
    step          the record's time step (days, or a pandas Timedelta or its
                  text, "1h"); by default the lower median of the differences
                  of consecutive times
    bounds        block boundaries (datetimes, increasing) instead of the
                  calendar: blocks [bounds[i], bounds[i + 1]), labelled i

    Calendar blocks are labelled by the year of their last month (the water
    year from October 2000 and the winter from December 2000 are both 2001).
    A maximum that occurs more than once is timed by its first occurrence.
    Duplicate times, NaT, or infinite values raise ValueError with the index
    at fault.

    For a Series: a BlockMaxima (maxima, blocks, dropped, step,
    min_coverage).  For a DataArray: a Dataset over the dimension "block"
    with max (NaN where dropped), coverage and kept, the coordinates block
    (labels), block_start and block_end, and attributes step and
    min_coverage; kvt.fit_axis(result["max"], dim="block", nan_policy="omit")
    fits each cell.
    """
    step = _step_days(step)
    try:
        import xarray as xr
    except ImportError:
        xr = None
    if xr is not None and isinstance(data, xr.DataArray):
        return _data_array(data, block, min_coverage, step, bounds, dim)
    try:
        import pandas as pd
    except ImportError:
        raise TypeError("block_maxima needs pandas (Debian: python3-pandas) or xarray") from None
    if isinstance(data, pd.Series):
        return _series(data, block, min_coverage, step, bounds)
    raise TypeError("block_maxima takes a pandas Series with a DatetimeIndex or an xarray DataArray")
