# SPDX-License-Identifier: MIT
"""Plots of a fit with matplotlib: return levels on the Gumbel scale, and a
Q-Q plot.  Each draws on the axes it is given, or on new ones, and returns
them.  The coordinates are the library's: the Gumbel scale of a return
period T is the standard quantile kvt.Qinv(1 / T, 1, 1), the fitted curve
and its band are Fit.return_level, the model quantiles Fit.distribution.

Plotting positions: the library's (kvt.plotting_positions): the i-th largest
of n values is drawn at the exceedance probability (i - alpha) /
(n + 1 - 2 alpha), alpha named by the rule; equal values share the mean of
their positions, and the fitted sample's weights count as repeats.
"""
import numpy as np

from . import _ufuncs
from ._arguments import real_array, unmasked_real_array
from ._fitting import plotting_positions as _positions

PLOTTING_POSITIONS = ("gringorten", "weibull", "hazen", "cunnane", "blom")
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


def qq_plot(fit, data=None, ax=None, plotting_position="gringorten"):
    """Sorted data against the fitted law's quantiles at their plotting
    positions, with the line y = x.  Returns the axes."""
    ax = _axes(ax)
    values, q = _points(fit, data, plotting_position)
    values, q = values[::-1], q[::-1]
    model = fit.distribution.isf(q)
    ax.scatter(model, values, color="k", s=12, zorder=3, label=f"data ({plotting_position.capitalize()})")
    ends = [min(model.min(), values.min()), max(model.max(), values.max())]
    ax.plot(ends, ends, color="C0", label="y = x")
    ax.set_xlabel("fitted quantile")
    ax.set_ylabel("data")
    ax.legend(loc="upper left")
    return ax
