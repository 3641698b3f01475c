# SPDX-License-Identifier: MIT
"""The plots, rendered with the Agg backend: their content (the curve, the
band, the points) checked against the library's numbers, not their pixels."""
import numpy as np
import pytest

matplotlib = pytest.importorskip("matplotlib")
matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

import kvt  # noqa: E402
import kvt.plot  # noqa: E402

DATA = kvt.Gumbel(1200.0, 350.0).rvs(40, random_state=5)


@pytest.fixture
def axes():
    figure, ax = plt.subplots()
    yield ax
    plt.close(figure)


def band_polygon(ax):
    (band,) = [c for c in ax.collections if c.get_label().endswith("interval")]
    return band.get_paths()[0].vertices


def points(ax):
    (scatter,) = [c for c in ax.collections if c.get_label().startswith("data")]
    return scatter.get_offsets()


@pytest.mark.parametrize("interval", ["profile", "delta"])
def test_return_level_plot(axes, interval):
    f = kvt.fit(DATA)
    periods = np.geomspace(1.5, 500, 50)
    assert kvt.plot.return_level_plot(f, ax=axes, periods=periods, interval=interval, level=0.9) is axes
    axes.figure.canvas.draw()
    r = f.return_level(periods, level=0.9)
    y = kvt.Qinv(1 / periods, 1.0, 1.0)
    (curve,) = [line for line in axes.lines if line.get_label() == "fit"]
    np.testing.assert_array_equal(curve.get_xdata(), y)
    np.testing.assert_array_equal(curve.get_ydata(), r.x)
    # The band: the interval's ends over the same abscissae, lower then upper.
    band = getattr(r, interval)
    polygon = band_polygon(axes)
    for end in (0, 1):
        on_end = {(float(a), float(b)) for a, b in zip(y, band[:, end])}
        assert on_end <= {(float(a), float(b)) for a, b in polygon}
    assert axes.collections[0].get_label() == f"90% {interval} interval"
    # The points: the data at Gringorten's positions, the largest first.
    n = DATA.size
    q = (np.arange(1, n + 1) - 0.44) / (n + 0.12)
    np.testing.assert_array_equal(points(axes), np.c_[kvt.Qinv(q, 1.0, 1.0), np.sort(DATA)[::-1]])
    labels = [t.get_text() for t in axes.get_xticklabels()]
    assert labels == ["2", "5", "10", "20", "50", "100", "200", "500"]


def test_l_moment_fit_draws_its_delta_band():
    # An L-moment fit has no profile interval: by default its band is the
    # delta interval, and says so; a profile band is refused.
    f = kvt.fit(DATA, "lmom")
    figure, ax = plt.subplots()
    try:
        periods = np.geomspace(1.5, 500, 50)
        kvt.plot.return_level_plot(f, ax=ax, periods=periods)
        band = f.return_level(periods, intervals="delta").delta
        assert np.isfinite(band).all()
        assert ax.collections[0].get_label() == "95% delta interval"
        polygon = {(float(a), float(b)) for a, b in band_polygon(ax)}
        y = kvt.Qinv(1 / periods, 1.0, 1.0)
        for end in (0, 1):
            assert {(float(a), float(b)) for a, b in zip(y, band[:, end])} <= polygon
        with pytest.raises(ValueError, match="no profile interval"):
            kvt.plot.return_level_plot(f, ax=ax, interval="profile")
        with pytest.raises(ValueError, match="interval must be"):
            kvt.plot.return_level_plot(f, ax=ax, interval="wald")
    finally:
        plt.close(figure)


@pytest.mark.parametrize("size", [(6.4, 4.8), (3.0, 2.5), (12.0, 4.0)])
def test_period_labels_do_not_overlap(size):
    # The default periods reach 10^4, whose labels crowd on the Gumbel scale.
    figure, ax = plt.subplots(figsize=size)
    try:
        kvt.plot.return_level_plot(kvt.fit(DATA), ax=ax)
        figure.canvas.draw()
        renderer = figure.canvas.get_renderer()
        labels = [t for t in ax.get_xticklabels() if t.get_text()]
        boxes = sorted((t.get_window_extent(renderer) for t in labels), key=lambda b: b.x0)
        assert len(boxes) >= 3
        for left, right in zip(boxes, boxes[1:]):
            assert left.x1 < right.x0, [t.get_text() for t in labels]
        texts = [t.get_text() for t in labels]
        assert "10" in texts and "100" in texts
    finally:
        plt.close(figure)


def test_plotting_positions_and_new_axes():
    f = kvt.fit(DATA, "lmom")
    ax = kvt.plot.return_level_plot(f, interval="delta", plotting_position="weibull")
    try:
        n = DATA.size
        np.testing.assert_array_equal(points(ax)[:, 0], kvt.Qinv(np.arange(1, n + 1) / (n + 1), 1.0, 1.0))
        # The default periods reach past the largest point.
        (curve,) = ax.lines
        assert curve.get_xdata().max() > points(ax)[:, 0].max()
    finally:
        plt.close(ax.figure)
    with pytest.raises(ValueError, match="plotting_position"):
        kvt.plot.return_level_plot(f, plotting_position="california")


def test_qq_plot(axes):
    f = kvt.fit(DATA)
    kvt.plot.qq_plot(f, ax=axes, plotting_position="hazen")
    axes.figure.canvas.draw()
    n = DATA.size
    q = (np.arange(1, n + 1) - 0.5) / n
    want = np.c_[f.distribution.isf(q)[::-1], np.sort(DATA)]
    np.testing.assert_array_equal(points(axes), want)
    (diagonal,) = axes.lines
    np.testing.assert_array_equal(diagonal.get_xdata(), diagonal.get_ydata())


def test_masked_data_and_input_that_is_not_real(axes):
    # The masked entries of the data drawn are not drawn; complex numbers
    # and strings are refused, as by kvt.fit.
    f = kvt.fit(DATA)
    data = np.ma.masked_array(np.r_[DATA, 1e9], mask=np.r_[np.zeros(DATA.size, bool), True])
    kvt.plot.qq_plot(f, data=data, ax=axes)
    np.testing.assert_array_equal(points(axes)[:, 1], np.sort(DATA))
    for value in (DATA + 1j, DATA.astype(str)):
        with pytest.raises(TypeError, match="data must be real numbers"):
            kvt.plot.qq_plot(f, data=value, ax=axes)
    with pytest.raises(TypeError, match="periods must be real numbers"):
        kvt.plot.return_level_plot(f, ax=axes, periods=["10", "100"])
    with pytest.raises(TypeError, match="periods must not be a masked array"):
        kvt.plot.return_level_plot(f, ax=axes, periods=np.ma.masked_array([10.0, 100.0], mask=[0, 1]))
