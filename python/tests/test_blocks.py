# SPDX-License-Identifier: MIT
"""kvt.block_maxima against pandas' own resampling, where the rules agree:
calendar years ('YS'), water years from October ('AS-OCT', labelled by
their first year, one less than the library's label) and winters (quarters
from December, 'QS-DEC', likewise); and the same over the cells of a
gridded field, lazily under dask."""
import numpy as np
import pytest

import kvt

pd = pytest.importorskip("pandas")


def record(seed=3, start="1998-07-20", days=2400):
    """A daily record with gaps (two long ones), missing values and ties."""
    rng = np.random.default_rng(seed)
    index = pd.date_range(start, periods=days, freq="D")
    x = np.round(rng.gumbel(50, 10, days))  # whole numbers: ties
    x[rng.random(days) < 0.05] = np.nan
    keep = np.ones(days, bool)
    keep[300:420] = False
    keep[1500:1530] = False
    return pd.Series(x[keep], index=index[keep], name="flow")


def by_pandas(series, freq, shift, first_month=None, min_coverage=0.8):
    r = series.resample(freq)
    count, mx = r.count(), r.max()
    first = r.apply(lambda v: v.idxmax() if v.notna().any() else pd.NaT)
    rows = []
    for start in mx.index:
        if first_month is not None and start.month != first_month:
            continue
        end = start + pd.tseries.frequencies.to_offset(freq)
        days = (end - start).days
        rows.append((start.year + shift, start, end, int(count[start]), mx[start], first[start],
                     10 * int(count[start]) >= 10 * min_coverage * days))
    return pd.DataFrame(rows, columns=["label", "start", "end", "present", "max", "time", "kept"]).set_index("label")


@pytest.mark.parametrize("block, freq, shift, first_month", [
    ("year", "YS", 0, None), ("water-year:10", "AS-OCT", 1, None), ("season:DJF", "QS-DEC", 1, 12)])
def test_series_against_pandas(block, freq, shift, first_month):
    s = record()
    got = kvt.block_maxima(s, block)
    want = by_pandas(s, freq, shift, first_month)
    assert list(got.blocks.index) == list(want.index)
    for column in ("start", "end", "present", "kept"):
        assert list(got.blocks[column]) == list(want[column]), column
    np.testing.assert_array_equal(got.blocks["max"].to_numpy(), want["max"].to_numpy())
    assert list(got.blocks["time"].fillna(pd.Timestamp(0))) == list(want["time"].fillna(pd.Timestamp(0)))
    assert list(got.maxima.index) == list(want.index[want["kept"].to_numpy()])
    assert list(got.dropped.index) == list(want.index[~want["kept"].to_numpy()])
    assert got.step == 1.0 and got.maxima.name == "flow"
    # Unsorted input: the same blocks.
    again = kvt.block_maxima(s.sample(frac=1, random_state=1), block)
    pd.testing.assert_frame_equal(again.blocks, got.blocks)


def test_hourly_step_and_bounds():
    index = pd.date_range("2001-01-01", periods=24 * 3, freq="h", tz="Europe/Paris")
    s = pd.Series(np.arange(72.0), index=index).drop(index[30:35])
    got = kvt.block_maxima(s, bounds=pd.to_datetime(["2000-12-31T23:00", "2001-01-01T23:00",
                                                     "2001-01-02T23:00"]), min_coverage=0.8)
    # The aware times are UTC an hour earlier: the blocks start at midnight Paris.
    assert got.step == pytest.approx(1 / 24, rel=1e-9)
    assert list(got.blocks["present"]) == [24, 19]
    assert list(got.blocks["max"]) == [23.0, 47.0]
    assert list(got.blocks["kept"]) == [True, False]   # 19 / 24 < 0.8
    assert kvt.block_maxima(s, bounds=got.blocks["start"].tolist() + [got.blocks["end"].iloc[-1]],
                            min_coverage=19 / 24).blocks["kept"].all()


def test_errors_name_the_entry():
    s = record(days=30)
    with pytest.raises(ValueError, match=r"same time \(index 3\)"):
        kvt.block_maxima(pd.concat([s.iloc[:3], s.iloc[:1]]))
    with pytest.raises(ValueError, match="not a block rule"):
        kvt.block_maxima(s, "season:J")
    with pytest.raises(ValueError, match=r"infinite \(index 2\)"):
        kvt.block_maxima(s.where(np.arange(30) != 2, np.inf))
    with pytest.raises(TypeError):
        kvt.block_maxima(s.to_numpy())


def test_gridded_field_under_dask():
    xr = pytest.importorskip("xarray")
    pytest.importorskip("dask")
    cells = [record(seed) for seed in range(6)]
    # Each cell on the first cell's times (the union would add none: same days).
    times = cells[0].index
    values = np.stack([c.reindex(times).to_numpy() for c in cells]).reshape(2, 3, -1)
    da = xr.DataArray(np.moveaxis(values, -1, 0), dims=("time", "y", "x"),
                      coords={"time": times}).chunk({"x": 1, "time": -1})
    out = kvt.block_maxima(da, "water-year:10")
    assert out["max"].chunks is not None  # still lazy
    out = out.compute()
    for k, c in enumerate(cells):
        want = kvt.block_maxima(c.reindex(times), "water-year:10")
        cell = out.isel(y=k // 3, x=k % 3)
        assert list(out["block"].values) == list(want.blocks.index)
        np.testing.assert_array_equal(cell["max"].values, want.blocks["max"].where(want.blocks["kept"]).to_numpy())
        np.testing.assert_array_equal(cell["coverage"].values, want.blocks["coverage"].to_numpy())
