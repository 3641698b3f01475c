# SPDX-License-Identifier: MIT
"""kvt: the type-1 Gumbel distribution of the kvt C library for numpy.

The distribution functions are numpy ufuncs in the library's native form
P(x) = exp(-b exp(-a x)), a = 1 / scale, b = exp(loc / scale):

    P(x, a, b), Q(x, a, b), Pinv(p, a, b), Qinv(q, a, b),
    lnP, lnQ, pdf, lnpdf, hazard (of x, a, b), lnPinv(lp, a, b), lnQinv(lq, a, b)

Each element is the library's result bit for bit.  kvt.Gumbel(loc, scale)
gives the same functions in location/scale form with scipy's names, and
kvt.gumbel the same family unfrozen, as scipy.stats.gumbel_r; kvt.fit and
kvt.fit_axis fit it to one series or to every series of an array (an
xarray.DataArray too), kvt.plotting_positions gives the library's plotting
positions, kvt.block_maxima finds the annual, water-year or seasonal maxima
of a raw record (a pandas Series, an xarray DataArray), and kvt.plot draws
return-level and Q-Q plots.  kvt.GEV(loc, scale, shape) is the
generalized extreme-value law (the ufuncs gev_P(x, loc, scale, xi) and so
on; scipy's genextreme takes c = -xi), and kvt.fit(data, model="gev") its fit.
"""
from ._ufuncs import P, Q, Pinv, Qinv, lnP, lnQ, pdf, lnpdf, hazard, lnPinv, lnQinv
from ._ufuncs import library_version as __version__
from ._distribution import Gumbel, GumbelFamily, gumbel
from ._fitting import (Fit, FitStatus, ReturnLevel, ReturnPeriod, DesignLevel, AxisFit, GoodnessOfFit, GofResult, fit, fit_axis,
                       fit_axis_ufunc, fit_status_message, plotting_positions)
from ._block_maxima import BlockMaxima, block_maxima
from ._gev import GEV, GEVFit, GumbelTest, ShapeInterval
from ._gev import (gev_P, gev_Q, gev_lnP, gev_lnQ, gev_pdf, gev_lnpdf, gev_hazard, gev_Pinv, gev_Qinv,
                   gev_lnPinv, gev_lnQinv)

__all__ = ["P", "Q", "Pinv", "Qinv", "lnP", "lnQ", "pdf", "lnpdf", "hazard", "lnPinv", "lnQinv",
           "Gumbel", "GumbelFamily", "gumbel", "Fit", "ReturnLevel", "ReturnPeriod", "DesignLevel", "AxisFit", "fit", "fit_axis", "fit_axis_ufunc",
           "fit_status_message", "FitStatus", "plotting_positions", "GoodnessOfFit", "GofResult", "BlockMaxima",
           "block_maxima", "GEV", "GEVFit", "GumbelTest", "ShapeInterval", "gev_P", "gev_Q", "gev_lnP",
           "gev_lnQ", "gev_pdf", "gev_lnpdf", "gev_hazard", "gev_Pinv", "gev_Qinv", "gev_lnPinv", "gev_lnQinv"]
