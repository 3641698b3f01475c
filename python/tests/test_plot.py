# SPDX-License-Identifier: MIT
"""The plots, rendered with the Agg backend: their content (the curve, the
band, the points) checked against the library's numbers or independent ones
(SciPy's Beta quantiles for the order statistics' bands), not their pixels;
and what a reader needs of the picture: labels, legends, readable ticks."""
import re
from fractions import Fraction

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


RULES = {"weibull": Fraction(0), "gringorten": Fraction(11, 25), "cunnane": Fraction(2, 5),
         "hazen": Fraction(1, 2), "blom": Fraction(3, 8)}


def exact_positions(n, rule):
    """(i - alpha) / (n + 1 - 2 alpha), i = 1 .. n, rounded once."""
    alpha = RULES[rule]
    return np.array([float((i - alpha) / (n + 1 - 2 * alpha)) for i in range(1, n + 1)])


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
    q = exact_positions(DATA.size, "gringorten")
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
        np.testing.assert_array_equal(points(ax)[:, 0], kvt.Qinv(exact_positions(DATA.size, "weibull"), 1.0, 1.0))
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
    q = exact_positions(DATA.size, "hazen")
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


def test_weighted_fit_plots_its_repeats(axes):
    # A weighted fit's points are those of the sample with each value
    # repeated w times (equal values drawn once each), weight 0 not drawn.
    w = np.arange(DATA.size) % 3
    kvt.plot.return_level_plot(kvt.fit(DATA, weights=w), ax=axes, interval="delta", plotting_position="blom")
    repeated = np.repeat(DATA, w)
    q = kvt.plotting_positions(repeated, rule="blom")
    want = np.unique(np.c_[kvt.Qinv(q, 1.0, 1.0), repeated], axis=0)
    np.testing.assert_array_equal(np.unique(points(axes), axis=0), want)
    assert len(points(axes)) == (w > 0).sum()


@pytest.mark.parametrize("rule", list(RULES))
@pytest.mark.parametrize("exceedance", [True, False])
def test_plotting_positions_against_fractions(rule, exceedance):
    # Decimal weights (not sums of powers of two), ties and weight 0: the
    # header's formula in exact rationals of the doubles given.
    rng = np.random.default_rng(3)
    x = np.round(rng.normal(size=30), 1)
    w = np.round(rng.uniform(0.0, 3.0, size=30), 2)
    w[[4, 9]] = 0.0
    got = kvt.plotting_positions(x, w, rule, exceedance)
    alpha, fw = RULES[rule], [Fraction(v) for v in w]
    total = sum(fw)
    for i in range(x.size):
        if w[i] == 0:
            assert np.isnan(got[i])
            continue
        group = sum(fw[j] for j in range(x.size) if x[j] == x[i])
        other = sum(fw[j] for j in range(x.size) if (x[j] > x[i] if exceedance else x[j] < x[i]))
        want = (other + (group + 1) / 2 - alpha) / (total + 1 - 2 * alpha)
        assert abs(Fraction(got[i]) - want) <= 4 * np.spacing(float(want)), i
        assert 0 < got[i] < 1


def test_plotting_positions_errors():
    with pytest.raises(ValueError, match=kvt.fit_status_message(kvt.FitStatus.BAD_VALUE) + r" \(index 1\)"):
        kvt.plotting_positions([1.0, np.nan])
    with pytest.raises(ValueError, match=kvt.fit_status_message(kvt.FitStatus.BAD_WEIGHT)):
        kvt.plotting_positions([1.0, 2.0], [1.0, -1.0])
    with pytest.raises(ValueError, match="rule must be one of"):
        kvt.plotting_positions([1.0, 2.0], rule="california")
    assert kvt.plotting_positions([7.0], rule="weibull").tolist() == [0.5]
    assert kvt.plotting_positions([]).size == 0
    # masked entries take no part, and get NaN
    got = kvt.plotting_positions(np.ma.masked_array([3.0, 1.0, 2.0], mask=[0, 1, 0]), rule="weibull")
    assert np.isnan(got[1]) and got[0] == 1 / 3 and got[2] == 2 / 3


# The bands of the order statistics, and the four diagnostic panels.

scipy_stats = pytest.importorskip("scipy.stats")


def band_of(ax, label):
    """The vertices of the filled band labelled label, the lower edge's and
    the upper edge's as two sets of (x, y)."""
    (band,) = [c for c in ax.collections if c.get_label() == label]
    return {(float(a), float(b)) for a, b in band.get_paths()[0].vertices}


@pytest.mark.parametrize("n", [1, 7, 40, 300])
@pytest.mark.parametrize("level", [0.5, 0.95, 0.999])
def test_order_statistic_band_against_scipy(n, level):
    # Beta(i, n + 1 - i) quantiles, and those of the exceedance 1 - U,
    # Beta(n + 1 - i, i), each end computed as it is.
    i = np.arange(1, n + 1)
    t = (1 - level) / 2
    lo, hi = kvt.plot.order_statistic_band(n, level)
    np.testing.assert_allclose(lo, scipy_stats.beta.ppf(t, i, n + 1 - i), rtol=1e-12)
    np.testing.assert_allclose(hi, scipy_stats.beta.isf(t, i, n + 1 - i), rtol=1e-12)
    lo, hi = kvt.plot.order_statistic_band(n, level, exceedance=True)
    np.testing.assert_allclose(lo, scipy_stats.beta.ppf(t, n + 1 - i, i), rtol=1e-12)
    np.testing.assert_allclose(hi, scipy_stats.beta.isf(t, n + 1 - i, i), rtol=1e-12)


def test_order_statistic_band_errors():
    message = kvt.fit_status_message(kvt.FitStatus.BAD_LEVEL)
    for level in (0.0, 1.0, 1.5, np.nan):
        with pytest.raises(ValueError, match=re.escape(message)):
            kvt.plot.order_statistic_band(5, level)
    with pytest.raises(ValueError, match="n must not be negative"):
        kvt.plot.order_statistic_band(-1)
    assert [a.size for a in kvt.plot.order_statistic_band(0)] == [0, 0]


BAND = "90% pointwise band (order statistics)"


def test_pp_plot(axes):
    f = kvt.fit(DATA)
    kvt.plot.pp_plot(f, ax=axes, level=0.9, plotting_position="weibull")
    axes.figure.canvas.draw()
    n = DATA.size
    p = exact_positions(n, "weibull")
    np.testing.assert_allclose(points(axes), np.c_[p, f.distribution.cdf(np.sort(DATA))], rtol=1e-15)
    # the band: at rank i's position, the 5% and 95% points of Beta(i, n + 1 - i)
    i = np.arange(1, n + 1)
    lo, hi = scipy_stats.beta.ppf(0.05, i, n + 1 - i), scipy_stats.beta.isf(0.05, i, n + 1 - i)
    polygon = np.array(sorted(band_of(axes, BAND)))
    for x, a, b in zip(p, lo, hi):
        at = polygon[polygon[:, 0] == x][:, 1]
        np.testing.assert_allclose([at.min(), at.max()], [a, b], rtol=1e-12)
        assert at.min() < x < at.max()  # the line y = x runs inside the band
    assert axes.get_xlabel() == "empirical probability (Weibull position)"
    assert axes.get_ylabel() == "fitted probability P(x)"
    assert [t.get_text() for t in axes.get_legend().get_texts()] == [BAND, "data (Weibull)", "y = x"]


def test_qq_plot_band(axes):
    # At the fitted quantile of rank i's position, the fitted quantiles of
    # the ends of its exceedance probability's band, Beta(n + 1 - i, i).
    f = kvt.fit(DATA, "lmom")
    kvt.plot.qq_plot(f, ax=axes, level=0.9, units="m3/s")
    n = DATA.size
    i = np.arange(1, n + 1)
    x = f.distribution.isf(exact_positions(n, "gringorten")[::-1])
    lower = f.distribution.isf(scipy_stats.beta.isf(0.05, n + 1 - i, i))
    upper = f.distribution.isf(scipy_stats.beta.ppf(0.05, n + 1 - i, i))
    polygon = np.array(sorted(band_of(axes, BAND)))
    for xi, a, b in zip(x, lower, upper):
        at = polygon[np.isclose(polygon[:, 0], xi, rtol=1e-15, atol=0)][:, 1]
        np.testing.assert_allclose([at.min(), at.max()], [a, b], rtol=1e-12)
        assert at.min() < xi < at.max()
    assert (axes.get_xlabel(), axes.get_ylabel()) == ("fitted quantile (m3/s)", "data (m3/s)")
    assert [t.get_text() for t in axes.get_legend().get_texts()] == [BAND, "data (Gringorten)", "y = x"]


def test_weighted_band_counts_the_repeats(axes):
    # A weight-2 sample of 40 values is a sample of 80: its band has 80 ranks.
    f = kvt.fit(DATA, weights=np.full(DATA.size, 2.0))
    kvt.plot.pp_plot(f, ax=axes, level=0.9)
    lo, _ = kvt.plot.order_statistic_band(80, 0.9)
    assert set(lo.tolist()) <= {b for _, b in band_of(axes, BAND)}
    assert len(points(axes)) == DATA.size


def test_density_plot(axes):
    w = np.arange(DATA.size) % 3
    f = kvt.fit(DATA, weights=w)
    kvt.plot.density_plot(f, ax=axes, units="m3/s")
    bars = axes.patches
    area = sum(b.get_width() * b.get_height() for b in bars)
    assert abs(area - 1.0) < 1e-12  # a density of the weighted sample
    (curve,) = axes.lines
    np.testing.assert_array_equal(curve.get_ydata(), f.distribution.pdf(curve.get_xdata()))
    assert (axes.get_xlabel(), axes.get_ylabel()) == ("value (m3/s)", "density (per m3/s)")
    assert [t.get_text() for t in axes.get_legend().get_texts()] == ["data (histogram)", "fitted density"]


def non_overlapping_tick_labels(ax, renderer):
    for ticks in (ax.get_xticklabels(), ax.get_yticklabels()):
        labels = [t for t in ticks if t.get_text() and ax.get_window_extent().expanded(1.2, 1.2)
                  .overlaps(t.get_window_extent(renderer))]
        assert len(labels) >= 3, [t.get_text() for t in ticks]
        boxes = [t.get_window_extent(renderer) for t in labels]
        for k, a in enumerate(boxes):
            for b in boxes[k + 1:]:
                assert not a.overlaps(b), [t.get_text() for t in labels]


@pytest.mark.parametrize("method", ["mle", "lmom"])
def test_diagnostic_plots(method, tmp_path):
    # The figure as a reader sees it: four panels with labelled axes,
    # readable ticks, a title and a legend saying what the band is, and the
    # same words in the SVG drawn from it.
    f = kvt.fit(DATA, method)
    figure = kvt.plot.diagnostic_plots(f, level=0.9, units="m3/s")
    try:
        axes = figure.axes
        assert len(axes) == 4
        interval = "profile" if method == "mle" else "delta"
        titles = ["Probability plot, 90% pointwise band", "Quantile plot, 90% pointwise band",
                  f"Return levels, 90% {interval} interval", "Density and histogram"]
        assert [ax.get_title() for ax in axes] == titles
        bands = [BAND, BAND, f"90% {interval} interval", None]
        figure.canvas.draw()
        renderer = figure.canvas.get_renderer()
        for ax, band in zip(axes, bands):
            assert ax.get_xlabel() and ax.get_ylabel()
            non_overlapping_tick_labels(ax, renderer)
            legend = [t.get_text() for t in ax.get_legend().get_texts()]
            filled = [c.get_label() for c in ax.collections if c.get_label() == band]
            if band is None:
                assert legend == ["data (histogram)", "fitted density"]
            else:
                assert band in legend and filled == [band]
        assert axes[2].get_ylabel() == "return level (m3/s)"
        with matplotlib.rc_context({"svg.fonttype": "none"}):
            figure.savefig(tmp_path / "d.svg")
        svg = (tmp_path / "d.svg").read_text()
        for text in titles + [BAND, "fitted density", "data (histogram)", "fitted quantile (m3/s)"]:
            assert text in svg, text
    finally:
        plt.close(figure)


def test_band_of_a_huge_weight_is_refused(axes):
    f = kvt.fit(DATA, weights=np.full(DATA.size, 1e5))
    with pytest.raises(ValueError, match="level=None"):
        kvt.plot.pp_plot(f, ax=axes)
    kvt.plot.pp_plot(f, ax=axes, level=None)
    assert [c.get_label() for c in axes.collections] == ["data (Gringorten)"]
