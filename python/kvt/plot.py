# SPDX-License-Identifier: MIT
"""Plots of a fit with matplotlib: return levels on the Gumbel scale, and a
Q-Q plot.  Each draws on the axes it is given, or on new ones, and returns
them.  The coordinates are the library's: the Gumbel scale of a return
period T is the standard quantile kvt.Qinv(1 / T, 1, 1), the fitted curve
and its band are Fit.return_level, the model quantiles Fit.distribution.

Plotting positions: the i-th largest of n values is drawn at the exceedance
probability (i - alpha) / (n + 1 - 2 alpha), alpha named by the position.
"""
import numpy as np

from . import _ufuncs
from ._arguments import real_array, unmasked_real_array

PLOTTING_POSITIONS = {"gringorten": 0.44, "weibull": 0.0, "hazen": 0.5, "cunnane": 0.4, "blom": 0.375}
_PERIOD_TICKS = (1.1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000)


def plotting_positions(n, plotting_position="gringorten"):
    """Exceedance probabilities of the 1st, 2nd, ... largest of n values."""
    if plotting_position not in PLOTTING_POSITIONS:
        raise ValueError(f"plotting_position must be one of {', '.join(PLOTTING_POSITIONS)}, "
                         f"not {plotting_position!r}")
    alpha = PLOTTING_POSITIONS[plotting_position]
    return (np.arange(1, n + 1) - alpha) / (n + 1 - 2 * alpha)


def gumbel_scale(T):
    """The Gumbel scale of return periods T: the standard quantile of 1 / T."""
    return _ufuncs.Qinv(1.0 / unmasked_real_array(T, "T"), 1.0, 1.0)


def _axes(ax):
    if ax is None:
        import matplotlib.pyplot as plt
        _, ax = plt.subplots()
    return ax


def _sample(fit, data):
    """The values to draw, largest first: the fitted sample, or data less its
    masked entries and the values that are not finite."""
    if data is None:
        data = fit._x
    else:
        data = real_array(data, "data")
        data = data.compressed() if np.ma.isMaskedArray(data) else data
    return np.sort(data[np.isfinite(data)])[::-1]


def return_level_plot(fit, data=None, ax=None, level=0.95, interval="profile", periods=None,
                      plotting_position="gringorten"):
    """Return levels against return period on the Gumbel scale.

    fit                a kvt.Fit
    data               the values to draw as points (default: the fitted sample)
    ax                 matplotlib axes to draw on (default: new ones)
    level, interval    the band: "profile" (maximum likelihood only) or
                       "delta", at the confidence level; None for no band
    periods            return periods of the curve (default 1.01 to 10^4,
                       and past the largest plotted point)
    plotting_position  "gringorten", "weibull", "hazen", "cunnane" or "blom"

    Draws the fitted curve (label "fit"), the band (a filled polygon) and
    the points, and labels the x axis in years.  Returns the axes.
    """
    ax = _axes(ax)
    values = _sample(fit, data)
    q_points = plotting_positions(values.size, plotting_position)
    if periods is None:
        longest = max(1e4, 2.0 / q_points.min()) if values.size else 1e4
        periods = np.geomspace(1.01, longest, 200)
    periods = unmasked_real_array(periods, "periods")
    intervals = {"profile": "profile", "delta": "delta", None: "none"}[interval]
    r = fit.return_level(periods, level=level, intervals=intervals)
    y = gumbel_scale(periods)
    ax.plot(y, r.x, color="C0", label="fit")
    if interval is not None:
        band = getattr(r, interval)
        ax.fill_between(y, band[:, 0], band[:, 1], color="C0", alpha=0.25,
                        label=f"{level:.0%} {interval} interval")
    ax.scatter(_ufuncs.Qinv(q_points, 1.0, 1.0), values, color="k", s=12, zorder=3,
               label=f"data ({plotting_position.capitalize()})")
    ticks = [t for t in _PERIOD_TICKS if periods.min() <= t <= periods.max()]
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
    values = _sample(fit, data)[::-1]
    q = plotting_positions(values.size, plotting_position)[::-1]
    model = fit.distribution.isf(q)
    ax.scatter(model, values, color="k", s=12, zorder=3, label=f"data ({plotting_position.capitalize()})")
    ends = [min(model.min(), values.min()), max(model.max(), values.max())]
    ax.plot(ends, ends, color="C0", label="y = x")
    ax.set_xlabel("fitted quantile")
    ax.set_ylabel("data")
    ax.legend(loc="upper left")
    return ax
