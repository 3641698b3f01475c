# SPDX-License-Identifier: MIT
"""The type-1 Gumbel distribution in location/scale form.

Every method is a private ufunc of kvt._ufuncs whose C (src/location_scale.c)
does the location/scale arithmetic over the library's native functions: a
level x of Gumbel(loc, scale) is x - loc of the distribution with a = 1 /
scale and b = 1, a quantile is loc plus the quantile of that one, and a
subnormal scale is rescaled by 2^64.  b = exp(loc / scale) is never formed,
so any finite loc works, loc / scale > 709.78 (where b overflows) included.
"""
import numpy as np

from . import _ufuncs
from ._arguments import real_array


def _generator(random_state):
    """A numpy Generator or RandomState from random_state, as scipy takes it:
    None for numpy's global RandomState (so numpy.random.seed applies), an
    int for a new RandomState seeded with it, or a Generator or RandomState
    itself."""
    if isinstance(random_state, (np.random.Generator, np.random.RandomState)):
        return random_state
    if random_state is None:
        return np.random.mtrand._rand
    return np.random.RandomState(random_state)


class Gumbel:
    """Type-1 Gumbel distribution (maximum form) with location and scale.

    P(X <= x) = exp(-exp(-(x - loc) / scale)), the distribution of
    scipy.stats.gumbel_r(loc, scale).  loc and scale are real numbers or
    arrays of them (TypeError otherwise, for complex numbers and strings
    too); they broadcast with the arguments of each method, and a masked
    array keeps its mask in the results.

    The parameters are valid where loc is finite and 0 < scale < inf, from
    the smallest subnormal scale to DBL_MAX; elsewhere (scale 0, negative,
    infinite or NaN, loc infinite or NaN) every method gives NaN, without a
    warning, and rvs raises ValueError.  The results are those of the
    library's functions in the native form with a = 1 / scale and b = 1, at
    x - loc, so they are exact to the library's bounds for the shifted
    level; an ordinary result raises no floating-point warning, even under
    numpy.errstate(all="raise").
    """

    def __init__(self, loc=0.0, scale=1.0):
        self.loc = real_array(loc, "loc")
        self.scale = real_array(scale, "scale")

    def __repr__(self):
        return f"kvt.Gumbel(loc={self.loc!r}, scale={self.scale!r})"

    def _at(self, ufunc, first):
        return ufunc(first, self.loc, self.scale)

    # -- distribution side: the library at x - loc -------------------------
    def cdf(self, x):
        """P(X <= x), kvt.P at x - loc."""
        return self._at(_ufuncs._ls_cdf, x)

    def sf(self, x):
        """P(X > x), kvt.Q at x - loc: never 1 - cdf."""
        return self._at(_ufuncs._ls_sf, x)

    def logcdf(self, x):
        """ln P(X <= x), kvt.lnP at x - loc."""
        return self._at(_ufuncs._ls_logcdf, x)

    def logsf(self, x):
        """ln P(X > x), kvt.lnQ at x - loc: finite far past where sf underflows."""
        return self._at(_ufuncs._ls_logsf, x)

    def pdf(self, x):
        """The density, kvt.pdf at x - loc (its factor a is 1 / scale)."""
        return self._at(_ufuncs._ls_pdf, x)

    def logpdf(self, x):
        """ln of the density, kvt.lnpdf at x - loc."""
        return self._at(_ufuncs._ls_logpdf, x)

    def hazard(self, x):
        """The hazard rate pdf / sf, kvt.hazard at x - loc; tends to 1 / scale."""
        return self._at(_ufuncs._ls_hazard, x)

    # -- quantiles: loc plus the library's quantile -------------------------
    def ppf(self, p):
        """The x with cdf(x) = p (kvt.Pinv); -inf at 0, +inf at 1."""
        return self._at(_ufuncs._ls_ppf, p)

    def isf(self, q):
        """The x with sf(x) = q (kvt.Qinv); the T-year return level is isf(1 / T)."""
        return self._at(_ufuncs._ls_isf, q)

    def ppf_from_log(self, logp):
        """The x with logcdf(x) = logp (kvt.lnPinv), for logp in [-inf, 0]."""
        return self._at(_ufuncs._ls_ppf_from_log, logp)

    def isf_from_log(self, logq):
        """The x with logsf(x) = logq (kvt.lnQinv), for logq in [-inf, 0]: the
        T-year level is isf_from_log(-log(T)) for any T, 10^400 included."""
        return self._at(_ufuncs._ls_isf_from_log, logq)

    def median(self):
        """The median, ppf(0.5)."""
        return self.ppf(0.5)

    # -- moments ------------------------------------------------------------
    def mean(self):
        """loc + gamma scale, gamma being Euler's constant."""
        return _ufuncs._ls_mean(self.loc, self.scale)

    def std(self):
        """pi scale / sqrt(6)."""
        return _ufuncs._ls_std(self.loc, self.scale)

    def var(self):
        """pi^2 scale^2 / 6."""
        return _ufuncs._ls_var(self.loc, self.scale)

    # -- random variates ----------------------------------------------------
    def rvs(self, size=None, random_state=None):
        """Random variates by inversion: isf of uniforms on the open interval (0, 1).

        The uniforms are numpy's doubles in [0, 1) with 0 drawn again, so a
        variate is never infinite.  size as in numpy (the shape of loc and
        scale when None); random_state an int, None, a numpy Generator or a
        RandomState.
        """
        if not np.all(_ufuncs._ls_valid(self.loc, self.scale)):
            raise ValueError("Domain error in arguments: loc must be finite and scale finite and > 0")
        rng = _generator(random_state)
        if size is None:
            size = np.broadcast(self.loc, self.scale).shape
        u = np.asarray(rng.random(size))
        zero = u == 0.0
        while zero.any():
            u[zero] = rng.random(int(zero.sum()))
            zero = u == 0.0
        return self.isf(u)
