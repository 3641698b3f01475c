# SPDX-License-Identifier: MIT
"""Plots of a fit with matplotlib: the four diagnostic panels (probability,
quantile, return-level and density plots, kvt.plot.diagnostic_plots) and
each alone.  Each panel draws on the axes it is given, or on new ones, and
returns them.  The coordinates are the library's: the Gumbel scale of a
return period T is the standard quantile kvt.Qinv(1 / T, 1, 1), the fitted
curve and its band are Fit.return_level, the model quantiles and
probabilities Fit.distribution.

Plotting positions: the library's (kvt.plotting_positions): the i-th largest
of n values is drawn at the exceedance probability (i - alpha) /
(n + 1 - 2 alpha), alpha named by the rule; equal values share the mean of
their positions, and the fitted sample's weights count as repeats.

Bands: on the probability and quantile plots, pointwise bands of the order
statistics (order_statistic_band, the library's
kvt_fit_order_statistic_band): the i-th smallest of N uniforms follows
Beta(i, N + 1 - i), and its quantiles at (1 -+ level) / 2 bound the fitted
probability of the i-th smallest value; through the fitted quantile function
they bound the value itself.  N is the number of values drawn (for the
fitted sample of a weighted fit, its total weight rounded); beyond 10^6 the
panels raise ValueError (level=None draws no band).  On the
return-level plot, the delta or profile-likelihood interval of each return
level.  The density plot has none.
"""
import numpy as np

from . import _ufuncs
from ._arguments import real_array, unmasked_real_array
from . import _plot
from ._fitting import _check, _level
from ._fitting import plotting_positions as _positions

PLOTTING_POSITIONS = ("gringorten", "weibull", "hazen", "cunnane", "blom")
_LARGEST_BAND = 10**6  # order statistics in a band (some 7 us each)
_PERIOD_TICKS = (1.1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000)


def _rule(plotting_position):
    if plotting_position not in PLOTTING_POSITIONS:
        raise ValueError(f"plotting_position must be one of {', '.join(PLOTTING_POSITIONS)}, "
                         f"not {plotting_position!r}")
    return plotting_position


def plotting_positions(n, plotting_position="gringorten"):
    """Exceedance probabilities of the 1st, 2nd, ... largest of n distinct
    values (the library's, kvt.plotting_positions)."""
    return _positions(-np.arange(n, dtype=float), rule=_rule(plotting_position))


def gumbel_scale(T):
    """The Gumbel scale of return periods T: the standard quantile of 1 / T."""
    return _ufuncs.Qinv(1.0 / unmasked_real_array(T, "T"), 1.0, 1.0)


def _axes(ax):
    if ax is None:
        import matplotlib.pyplot as plt
        _, ax = plt.subplots()
    return ax


def _points(fit, data, plotting_position):
    """The values to draw, largest first, and their exceedance probabilities:
    the fitted sample with its weights (weight-0 entries left out), or data
    less its masked entries and the values that are not finite."""
    rule = _rule(plotting_position)
    weights = None
    if data is None:
        data, weights = fit._x, fit._w
    else:
        data = real_array(data, "data")
        data = data.compressed() if np.ma.isMaskedArray(data) else data
        data = data[np.isfinite(data)]
    q = _positions(data, weights, rule)
    keep = ~np.isnan(q)
    data, q = data[keep], q[keep]
    order = np.argsort(data, kind="stable")[::-1]
    return data[order], q[order]


def _with_units(label, units):
    return label if units is None else f"{label} ({units})"


def order_statistic_band(n, level=0.95, exceedance=False):
    """The library's pointwise band of the order statistics of n uniforms
    (kvt_fit_order_statistic_band): arrays lo, hi of n ends, the i-th pair
    the quantiles at (1 - level) / 2 and (1 + level) / 2 of Beta(i, n + 1 - i),
    the law of the i-th smallest (smallest first); with exceedance, of its
    exceedance probability 1 - U, Beta(n + 1 - i, i), each end computed as
    it is.  Raises ValueError for a level not in (0, 1)."""
    n = int(n)
    if n < 0:
        raise ValueError(f"n must not be negative, not {n}")
    status, lo, hi = _plot.order_statistic_band(n, _level(level), bool(exceedance))
    _check(status)
    return lo, hi


def _band_size(fit, data, values):
    """N of the module's docstring: the values drawn, or the total weight of
    a weighted fit's sample, rounded."""
    size = values.size
    if data is None and fit._w is not None:
        size = round(fit.weight) if np.isfinite(fit.weight) else np.inf
    if size > _LARGEST_BAND:
        raise ValueError(f"a band of more than {_LARGEST_BAND} order statistics would take seconds: "
                         "give level=None for no band")
    return int(size)


def _band_label(level):
    return f"{level:.0%} pointwise band (order statistics)"


def _period_ticks(ax, lo, hi):
    """The return periods of _PERIOD_TICKS in [lo, hi] whose labels fit side
    by side on the axes' width as it is now: the powers of ten first, then
    5, 50, ..., then 2, 20, ..., then 1.1, each kept where its label clears
    those of its kept neighbours."""
    ticks = [t for t in _PERIOD_TICKS if lo <= t <= hi]
    if len(ticks) < 2:
        return ticks
    import matplotlib.font_manager
    size = matplotlib.font_manager.FontProperties(
        size=matplotlib.rcParams["xtick.labelsize"]).get_size_in_points()
    pixels = size * ax.figure.dpi / 72.0
    lo_y, hi_y = gumbel_scale([lo, hi])
    per_pixel = (hi_y - lo_y) / max(ax.get_window_extent().width, 1.0)

    def clear(s, t):
        # half of each label's width (a digit is about 0.6 em wide), and an em between them
        room = (0.3 * (len(f"{s:g}") + len(f"{t:g}")) + 1.0) * pixels * per_pixel
        return abs(gumbel_scale(t) - gumbel_scale(s)) >= room

    def rank(t):
        digit = f"{t:g}"[0]
        return (0 if digit == "1" and t != 1.1 else 1 if digit == "5" else 2 if digit == "2" else 3, t)
    kept = []
    for t in sorted(ticks, key=rank):
        if all(clear(s, t) for s in kept):
            kept.append(t)
    return sorted(kept)


def return_level_plot(fit, data=None, ax=None, level=0.95, interval="auto", periods=None,
                      plotting_position="gringorten"):
    """Return levels against return period on the Gumbel scale.

    fit                a kvt.Fit
    data               the values to draw as points (default: the fitted sample)
    ax                 matplotlib axes to draw on (default: new ones)
    level, interval    the band: "profile" (maximum likelihood only),
                       "delta", or "auto" (profile for a maximum-likelihood
                       fit, delta for an L-moment one), at the confidence
                       level; None for no band
    periods            return periods of the curve (default 1.01 to 10^4,
                       and past the largest plotted point)
    plotting_position  "gringorten", "weibull", "hazen", "cunnane" or "blom"

    Draws the fitted curve (label "fit"), the band (a filled polygon) and
    the points, and labels the x axis in years, with as many of the
    periods 1.1, 2, 5, ..., 10000 as fit on the axes' width without their
    labels overlapping.  Raises ValueError for a profile band of an
    L-moment fit, which has no profile interval.  Returns the axes.
    """
    ax = _axes(ax)
    values, q_points = _points(fit, data, plotting_position)
    if periods is None:
        longest = max(1e4, 2.0 / q_points.min()) if values.size else 1e4
        periods = np.geomspace(1.01, longest, 200)
    periods = unmasked_real_array(periods, "periods")
    if interval == "auto":
        interval = "profile" if fit.method == "mle" else "delta"
    if interval not in ("profile", "delta", None):
        raise ValueError(f"interval must be 'auto', 'profile', 'delta' or None, not {interval!r}")
    if interval == "profile" and fit.method != "mle":
        raise ValueError("an L-moment fit has no profile interval: give interval='delta' (or 'auto')")
    intervals = "none" if interval is None else interval
    r = fit.return_level(periods, level=level, intervals=intervals)
    y = gumbel_scale(periods)
    ax.plot(y, r.x, color="C0", label="fit")
    if interval is not None:
        band = getattr(r, interval)
        ax.fill_between(y, band[:, 0], band[:, 1], color="C0", alpha=0.25,
                        label=f"{level:.0%} {interval} interval")
    ax.scatter(_ufuncs.Qinv(q_points, 1.0, 1.0), values, color="k", s=12, zorder=3,
               label=f"data ({plotting_position.capitalize()})")
    ticks = _period_ticks(ax, periods.min(), periods.max())
    ax.set_xticks(gumbel_scale(ticks))
    ax.set_xticklabels([f"{t:g}" for t in ticks])
    ax.set_xlabel("return period (Gumbel scale)")
    ax.set_ylabel("return level")
    ax.legend(loc="upper left")
    return ax


def qq_plot(fit, data=None, ax=None, plotting_position="gringorten", level=0.95, units=None):
    """Sorted data against the fitted law's quantiles at their plotting
    positions, with the line y = x and the pointwise band of the order
    statistics at the confidence level (None for none): at the fitted
    quantile of the i-th smallest of N's position, the fitted quantiles of
    that order statistic's band (exceedance form, precise in the upper
    tail), a filled polygon labelled "95% pointwise band (order
    statistics)".  units, if given, goes into both axis labels.  Returns
    the axes."""
    ax = _axes(ax)
    values, q = _points(fit, data, plotting_position)
    values, q = values[::-1], q[::-1]
    model = fit.distribution.isf(q)
    if level is not None:
        size = _band_size(fit, data, values)
        lo, hi = order_statistic_band(size, level, exceedance=True)
        ranks = plotting_positions(size, plotting_position)[::-1]
        ax.fill_between(fit.distribution.isf(ranks), fit.distribution.isf(hi),
                        fit.distribution.isf(lo), color="C0", alpha=0.25, label=_band_label(level))
    ax.scatter(model, values, color="k", s=12, zorder=3, label=f"data ({plotting_position.capitalize()})")
    ends = [min(model.min(), values.min()), max(model.max(), values.max())]
    ax.plot(ends, ends, color="C0", label="y = x")
    ax.set_xlabel(_with_units("fitted quantile", units))
    ax.set_ylabel(_with_units("data", units))
    ax.legend(loc="upper left")
    return ax


def pp_plot(fit, data=None, ax=None, level=0.95, plotting_position="gringorten"):
    """The fitted probability P(x) of each value against its plotting
    position (non-exceedance), with the line y = x and the pointwise band of
    the order statistics at the confidence level (None for none): at the
    position of the i-th smallest of N, the quantiles of Beta(i, N + 1 - i),
    a filled polygon labelled "95% pointwise band (order statistics)".
    Returns the axes."""
    ax = _axes(ax)
    values, q = _points(fit, data, plotting_position)
    values, p = values[::-1], 1.0 - q[::-1]
    if level is not None:
        size = _band_size(fit, data, values)
        lo, hi = order_statistic_band(size, level)
        ranks = plotting_positions(size, plotting_position)
        ax.fill_between(ranks, lo, hi, color="C0", alpha=0.25, label=_band_label(level))
    ax.scatter(p, fit.distribution.cdf(values), color="k", s=12, zorder=3,
               label=f"data ({plotting_position.capitalize()})")
    ax.plot([0.0, 1.0], [0.0, 1.0], color="C0", label="y = x")
    ax.set_xlim(0.0, 1.0)
    ax.set_ylim(0.0, 1.0)
    ax.set_xlabel(f"empirical probability ({plotting_position.capitalize()} position)")
    ax.set_ylabel("fitted probability P(x)")
    ax.legend(loc="lower right")
    return ax


def density_plot(fit, data=None, ax=None, bins="auto", units=None):
    """A histogram of the data as a density (the fitted sample with its
    weights by default; bins as numpy.histogram_bin_edges chooses them from
    the values), labelled "data (histogram)", and the fitted
    density, labelled "fitted density"; no band.  units, if given, goes into
    both axis labels (the density per unit).  Returns the axes."""
    ax = _axes(ax)
    weights = None
    if data is None:
        values, weights = fit._x, fit._w
    else:
        values = real_array(data, "data")
        values = values.compressed() if np.ma.isMaskedArray(values) else values
        values = values[np.isfinite(values)]
    # the bins chosen from the values alone (numpy's rules take no weights)
    edges = np.histogram_bin_edges(values, bins=bins)
    ax.hist(values, bins=edges, weights=weights, density=True, color="0.8", edgecolor="0.5",
            label="data (histogram)")
    lo, hi = ax.get_xlim()
    grid = np.linspace(lo, hi, 200)
    ax.plot(grid, fit.distribution.pdf(grid), color="C0", label="fitted density")
    ax.set_xlabel(_with_units("value", units))
    ax.set_ylabel("density" if units is None else f"density (per {units})")
    ax.legend(loc="upper right")
    return ax


def diagnostic_plots(fit, data=None, level=0.95, plotting_position="gringorten", units=None,
                     figure=None):
    """The four panels on one figure (a new one of 10 x 8 inches, or the
    figure given, cleared): probability plot, quantile plot, return-level
    plot and density plot, the first three with their bands at the
    confidence level (order statistics; the return level's profile interval
    for a maximum-likelihood fit, delta for an L-moment one), each panel's
    title saying what its band is.  Returns the figure."""
    if figure is None:
        import matplotlib.pyplot as plt
        figure = plt.figure(figsize=(10.0, 8.0))
    else:
        figure.clear()
    axes = figure.subplots(2, 2)
    pp_plot(fit, data, axes[0, 0], level, plotting_position)
    axes[0, 0].set_title(f"Probability plot, {level:.0%} pointwise band")
    qq_plot(fit, data, axes[0, 1], plotting_position, level, units)
    axes[0, 1].set_title(f"Quantile plot, {level:.0%} pointwise band")
    return_level_plot(fit, data, axes[1, 0], level, plotting_position=plotting_position)
    interval = "profile" if fit.method == "mle" else "delta"
    axes[1, 0].set_ylabel(_with_units("return level", units))
    axes[1, 0].set_title(f"Return levels, {level:.0%} {interval} interval")
    density_plot(fit, data, axes[1, 1], units=units)
    axes[1, 1].set_title("Density and histogram")
    figure.tight_layout()
    return figure
