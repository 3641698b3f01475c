# SPDX-License-Identifier: MIT
"""The type-1 Gumbel distribution in location/scale form.

Every function goes through the library in the shifted form: a level x of
Gumbel(loc, scale) is x - loc of the distribution with a = 1 / scale and
b = 1, and a quantile is loc plus the quantile of that one.  b = exp(loc /
scale) is never formed, so any finite loc works, loc / scale > 709.78 (where
b overflows) included.
"""
import math

import numpy as np

from . import _ufuncs

# Moments of the standard distribution (loc 0, scale 1).
_EULER_GAMMA = 0.57721566490153286061
_STD_OF_STANDARD = math.pi / math.sqrt(6.0)
# The location/scale loop of each distribution-side ufunc.
_SHIFTED = {getattr(_ufuncs, name): getattr(_ufuncs, f"_{name}_shifted")
            for name in ("P", "Q", "lnP", "lnQ", "pdf", "lnpdf", "hazard")}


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
    scipy.stats.gumbel_r(loc, scale).  loc and scale may be arrays; they
    broadcast with the arguments of each method.

    As in scipy, the parameters are valid where scale > 0; where scale is
    0, negative or NaN, or loc is NaN, every method gives NaN, without a
    warning, and rvs raises ValueError.  An infinite loc or scale is valid and gives what
    the formulas give (cdf = exp(-1) for scale = +inf), as in scipy.  The results are those of the library's functions in the
    native form with a = 1 / scale and b = 1, at x - loc, so they are exact
    to the library's bounds for the shifted level; for 1 / scale to be an
    ordinary double, scale must lie within about 2^-1022 and 2^1022.
    """

    def __init__(self, loc=0.0, scale=1.0):
        self.loc = np.asarray(loc, dtype=float)
        self.scale = np.asarray(scale, dtype=float)
        self._valid = (self.scale > 0) & ~np.isnan(self.loc)
        # Placeholders where the parameters are invalid, so that no
        # spurious floating-point warning comes from them; NaN goes there
        # at the end.
        self._loc = np.where(self._valid, self.loc, 0.0)
        self._a = 1.0 / np.where(self._valid, self.scale, 1.0)

    def __repr__(self):
        return f"kvt.Gumbel(loc={self.loc!r}, scale={self.scale!r})"

    def _finish(self, result):
        if self._valid.all():
            return result[()] if isinstance(result, np.ndarray) else result
        result = np.where(self._valid, result, np.nan)
        return result[()]

    # -- distribution side: the library at x - loc -------------------------
    def _at_level(self, ufunc, x):
        # F(x - loc, a, 1) in one pass: the private ufunc forms x - loc in
        # its loop, as numpy.subtract would, so no temporary array is made.
        return self._finish(_SHIFTED[ufunc](x, self._loc, self._a))

    def cdf(self, x):
        """P(X <= x), kvt.P at x - loc."""
        return self._at_level(_ufuncs.P, x)

    def sf(self, x):
        """P(X > x), kvt.Q at x - loc: never 1 - cdf."""
        return self._at_level(_ufuncs.Q, x)

    def logcdf(self, x):
        """ln P(X <= x), kvt.lnP at x - loc."""
        return self._at_level(_ufuncs.lnP, x)

    def logsf(self, x):
        """ln P(X > x), kvt.lnQ at x - loc: finite far past where sf underflows."""
        return self._at_level(_ufuncs.lnQ, x)

    def pdf(self, x):
        """The density, kvt.pdf at x - loc (its factor a is 1 / scale)."""
        return self._at_level(_ufuncs.pdf, x)

    def logpdf(self, x):
        """ln of the density, kvt.lnpdf at x - loc."""
        return self._at_level(_ufuncs.lnpdf, x)

    def hazard(self, x):
        """The hazard rate pdf / sf, kvt.hazard at x - loc; tends to 1 / scale."""
        return self._at_level(_ufuncs.hazard, x)

    # -- quantiles: loc plus the library's quantile -------------------------
    def _quantile(self, ufunc, p):
        standard = ufunc(p, self._a, 1.0)
        out = standard if isinstance(standard, np.ndarray) and standard.shape == np.broadcast_shapes(
            standard.shape, self._loc.shape) else None
        return self._finish(np.add(self._loc, standard, out=out))

    def ppf(self, p):
        """The x with cdf(x) = p (kvt.Pinv); -inf at 0, +inf at 1."""
        return self._quantile(_ufuncs.Pinv, p)

    def isf(self, q):
        """The x with sf(x) = q (kvt.Qinv); the T-year return level is isf(1 / T)."""
        return self._quantile(_ufuncs.Qinv, q)

    def ppf_from_log(self, logp):
        """The x with logcdf(x) = logp (kvt.lnPinv), for logp in [-inf, 0]."""
        return self._quantile(_ufuncs.lnPinv, logp)

    def isf_from_log(self, logq):
        """The x with logsf(x) = logq (kvt.lnQinv), for logq in [-inf, 0]: the
        T-year level is isf_from_log(-log(T)) for any T, 10^400 included."""
        return self._quantile(_ufuncs.lnQinv, logq)

    def median(self):
        """The median, ppf(0.5)."""
        return self.ppf(0.5)

    # -- moments ------------------------------------------------------------
    def mean(self):
        """loc + gamma scale, gamma being Euler's constant."""
        return self._finish(self._loc + _EULER_GAMMA * np.where(self._valid, self.scale, 1.0))

    def std(self):
        """pi scale / sqrt(6)."""
        return self._finish(_STD_OF_STANDARD * np.where(self._valid, self.scale, 1.0))

    def var(self):
        """pi^2 scale^2 / 6."""
        return self._finish(np.square(_STD_OF_STANDARD * np.where(self._valid, self.scale, 1.0)))

    # -- random variates ----------------------------------------------------
    def rvs(self, size=None, random_state=None):
        """Random variates by inversion: isf of uniforms on the open interval (0, 1).

        The uniforms are numpy's doubles in [0, 1) with 0 drawn again, so a
        variate is never infinite.  size as in numpy (the shape of loc and
        scale when None); random_state an int, None, a numpy Generator or a
        RandomState.
        """
        if not self._valid.all():
            raise ValueError("Domain error in arguments: scale must be > 0")
        rng = _generator(random_state)
        if size is None:
            size = np.broadcast(self.loc, self.scale).shape
        u = np.asarray(rng.random(size))
        zero = u == 0.0
        while zero.any():
            u[zero] = rng.random(int(zero.sum()))
            zero = u == 0.0
        return self.isf(u)
