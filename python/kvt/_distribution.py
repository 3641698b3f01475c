# SPDX-License-Identifier: MIT
"""The type-1 Gumbel distribution in location/scale form.

Every method is a private ufunc of kvt._ufuncs over the C library's
location/scale functions (kvt_cdf_gumbel1_F_ls and the moments
kvt_cdf_gumbel1_M_ls), which hold the arithmetic and the validity rule: a
level x of Gumbel(loc, scale) is x - loc of the distribution with a = 1 /
scale and b = 1, a quantile is loc plus the quantile of that one.  b =
exp(loc / scale) is never formed, so any finite loc works, loc / scale >
709.78 (where b overflows) included.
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
    infinite or NaN, loc infinite or NaN) every method gives NaN, with
    numpy's "invalid value" warning (under numpy.errstate) unless loc or
    scale is itself a NaN, and rvs raises ValueError.  The results are those
    of the library's location/scale functions, bit for bit, so they are
    exact to the library's bounds for the shifted level; an ordinary result
    raises no floating-point warning, even under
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
        """The median loc - ln(ln 2) scale, to an ulp (ppf(0.5) has the
        quantiles' bound)."""
        return _ufuncs._ls_median(self.loc, self.scale)

    def mode(self):
        """The mode, loc."""
        return _ufuncs._ls_mode(self.loc, self.scale)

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

    def skewness(self):
        """12 sqrt(6) zeta(3) / pi^3, the same for every loc and scale."""
        return _ufuncs._ls_skewness(self.loc, self.scale)

    def kurtosis(self):
        """The excess kurtosis, 12 / 5."""
        return _ufuncs._ls_kurtosis(self.loc, self.scale)

    def stats(self, moments="mv"):
        """The moments named by the letters of moments, as scipy gives them:
        "m" mean, "v" variance, "s" skewness, "k" excess kurtosis; a tuple
        in that order whatever the order of the letters, or the one array
        for a single letter."""
        if not isinstance(moments, str) or not moments or set(moments) - set("mvsk"):
            raise ValueError(f"moments must be letters of 'mvsk', not {moments!r}")
        which = {"m": self.mean, "v": self.var, "s": self.skewness, "k": self.kurtosis}
        out = tuple(which[letter]() for letter in "mvsk" if letter in moments)
        return out[0] if len(out) == 1 else out

    def moment(self, order):
        """The raw moment E[X^order] for a whole order >= 0 (or an array of
        them), from the cumulants of X in double-double arithmetic in the
        library (kvt_cdf_gumbel1_moment_ls): within a few ulps.  Orders up
        to 1024."""
        order = real_array(order, "order")
        if np.ma.isMaskedArray(order) or not np.all((order >= 0) & (order == np.floor(order))):
            raise ValueError("order must be a whole number >= 0")
        if np.any(order > 1024):
            raise ValueError("order must be at most 1024")
        return _ufuncs._ls_moment(order, self.loc, self.scale)

    def entropy(self):
        """The differential entropy ln(scale) + 1 + gamma, in nats."""
        return _ufuncs._ls_entropy(self.loc, self.scale)

    def support(self):
        """The ends of the support, (-inf, inf); NaN for parameters that are
        no distribution."""
        valid = _ufuncs._ls_valid(self.loc, self.scale)
        return np.where(valid, -np.inf, np.nan)[()], np.where(valid, np.inf, np.nan)[()]

    def interval(self, confidence):
        """The central interval holding probability confidence: ppf and isf
        of (1 - confidence) / 2, so its upper end is as accurate as its
        lower one; NaN for a confidence outside [0, 1]."""
        confidence = real_array(confidence, "confidence")
        tail = np.where((confidence >= 0) & (confidence <= 1), (1.0 - confidence) / 2.0, np.nan)
        return self.ppf(tail), self.isf(tail)

    def expect(self, func=None, lb=None, ub=None, conditional=False, **quad_options):
        """E[func(X)] (E[X] for func None) over lb < X < ub, by numerical
        integration (scipy.integrate.quad, scipy's own approach) of func
        times the library's density, in the standard variable z = (x - loc)
        / scale and split at the mode; conditional divides by P(lb < X <
        ub).  For one loc and scale."""
        from scipy import integrate
        if np.ndim(self.loc) or np.ndim(self.scale):
            raise ValueError("expect takes one loc and one scale")
        loc, scale = float(self.loc), float(self.scale)
        if not _ufuncs._ls_valid(loc, scale):
            return np.nan
        if func is None:
            def func(x):
                return x
        lo = -np.inf if lb is None else (float(lb) - loc) / scale
        hi = np.inf if ub is None else (float(ub) - loc) / scale

        def integrand(z):
            return func(loc + scale * z) * float(_ufuncs.pdf(z, 1.0, 1.0))
        pieces = [(a, b) for a, b in ((lo, min(hi, 0.0)), (max(lo, 0.0), hi)) if a < b]
        total = sum(integrate.quad(integrand, a, b, **quad_options)[0] for a, b in pieces)
        if conditional:
            total /= float(self.sf(lb if lb is not None else -np.inf)) - float(
                self.sf(ub if ub is not None else np.inf))
        return total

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


class GumbelFamily:
    """The type-1 Gumbel distributions as scipy.stats.gumbel_r gives them
    unfrozen: kvt.gumbel.cdf(x, loc=0, scale=1) and every other method of
    kvt.Gumbel takes the parameters after its own arguments, and
    kvt.gumbel(loc, scale) is kvt.Gumbel(loc, scale).  They broadcast as
    the frozen methods do."""

    def __call__(self, loc=0.0, scale=1.0):
        return Gumbel(loc, scale)

    def __repr__(self):
        return "kvt.gumbel"


def _unfrozen(name):
    method = getattr(Gumbel, name)

    def at(self, first, loc=0.0, scale=1.0):
        return method(Gumbel(loc, scale), first)

    def moments_only(self, loc=0.0, scale=1.0):
        return method(Gumbel(loc, scale))
    takes_argument = name in ("cdf", "sf", "logcdf", "logsf", "pdf", "logpdf", "hazard", "ppf", "isf",
                              "ppf_from_log", "isf_from_log", "moment", "interval")
    function = at if takes_argument else moments_only
    function.__name__ = name
    function.__doc__ = f"kvt.Gumbel(loc, scale).{name}" + ("(...)" if takes_argument else "()") + \
        ": " + (method.__doc__ or "").split("\n")[0]
    return function


for _name in ("cdf", "sf", "logcdf", "logsf", "pdf", "logpdf", "hazard", "ppf", "isf", "ppf_from_log",
              "isf_from_log", "moment", "interval", "mean", "var", "std", "median", "mode", "entropy", "support",
              "skewness", "kurtosis"):
    setattr(GumbelFamily, _name, _unfrozen(_name))


def _stats(self, loc=0.0, scale=1.0, moments="mv"):
    """kvt.Gumbel(loc, scale).stats(moments)."""
    return Gumbel(loc, scale).stats(moments)


def _expect(self, func=None, loc=0.0, scale=1.0, lb=None, ub=None, conditional=False, **quad_options):
    """kvt.Gumbel(loc, scale).expect(func, lb, ub, conditional)."""
    return Gumbel(loc, scale).expect(func, lb, ub, conditional, **quad_options)


def _rvs(self, loc=0.0, scale=1.0, size=None, random_state=None):
    """kvt.Gumbel(loc, scale).rvs(size, random_state)."""
    return Gumbel(loc, scale).rvs(size, random_state)


def _fit(self, data, *guesses, floc=None, fscale=None, method="mle", **guess):
    """(loc, scale) fitted to data as scipy's gumbel_r.fit gives them.

    method "mle" (maximum likelihood; "MLE" too) or "lmom" (L-moments).
    floc or fscale hold that parameter fixed and fit the other by maximum
    likelihood: with floc, the scale's likelihood equation solved by a
    bracketed search that always converges; with fscale, loc in closed
    form (both C in the extension, fixed_fit.c).  Starting guesses (loc,
    scale, positional or by name) are taken and not needed.  The entries of
    a masked array that are masked take no part.  Raises ValueError with
    the library's message for bad data, and for both parameters fixed."""
    from ._fitting import fit_parameters
    if len(guesses) > 2 or set(guess) - {"loc", "scale"}:
        raise TypeError("fit takes data, at most the guesses loc and scale, floc, fscale and method")
    return fit_parameters(data, floc, fscale, method)


GumbelFamily.stats, GumbelFamily.expect, GumbelFamily.rvs, GumbelFamily.fit = _stats, _expect, _rvs, _fit
gumbel = GumbelFamily()
