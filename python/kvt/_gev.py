# SPDX-License-Identifier: MIT
"""The generalized extreme-value (GEV) law and its fit.

Every number is the C library's: the methods of kvt.GEV are the ufuncs
kvt.gev_F over kvt_cdf_gev_F (which hold the arithmetic, the end points and
the validity rule), the fit and its intervals are kvt_fit_gev_*.  The shape
xi has the sign of Coles (2001) and R's evd: xi > 0 is a heavy upper tail.
scipy.stats.genextreme takes the opposite sign, c = -xi.
"""
import dataclasses

import numpy as np

from . import _fit, _gevlib as _gev
from ._gevlib import (gev_P, gev_Q, gev_lnP, gev_lnQ, gev_pdf, gev_lnpdf, gev_hazard, gev_Pinv,  # noqa: F401
                      gev_Qinv, gev_lnPinv, gev_lnQinv)
from ._arguments import real_array
from ._distribution import _generator


class GEV:
    """The generalized extreme-value law with location loc, scale > 0 and shape xi.

    P(X <= x) = exp(-(1 + xi (x - loc) / scale)^(-1/xi)) where 1 + xi (x -
    loc) / scale > 0, the Gumbel law at xi = 0; scipy's
    genextreme(-xi, loc, scale).  The parameters are real numbers or arrays
    of them that broadcast with the arguments of each method.  They are
    valid where loc and xi are finite and 0 < scale < inf; elsewhere every
    method gives NaN with numpy's "invalid value" warning (unless a
    parameter is a NaN), and rvs raises ValueError.  Every result is the
    library's (kvt_cdf_gev_*) bit for bit.  The library has no moments of
    the GEV, so there are none here.
    """

    def __init__(self, loc=0.0, scale=1.0, shape=0.0):
        self.loc = real_array(loc, "loc")
        self.scale = real_array(scale, "scale")
        self.shape = real_array(shape, "shape")

    def __repr__(self):
        return f"kvt.GEV(loc={self.loc!r}, scale={self.scale!r}, shape={self.shape!r})"

    def _at(self, ufunc, first):
        return ufunc(first, self.loc, self.scale, self.shape)

    def cdf(self, x):
        """P(X <= x) (kvt_cdf_gev_P): 0 at and below a lower end point."""
        return self._at(_gev.gev_P, x)

    def sf(self, x):
        """P(X > x) (kvt_cdf_gev_Q), never 1 - cdf."""
        return self._at(_gev.gev_Q, x)

    def logcdf(self, x):
        """ln P(X <= x) (kvt_cdf_gev_lnP)."""
        return self._at(_gev.gev_lnP, x)

    def logsf(self, x):
        """ln P(X > x) (kvt_cdf_gev_lnQ), finite far past where sf underflows."""
        return self._at(_gev.gev_lnQ, x)

    def pdf(self, x):
        """The density (kvt_cdf_gev_pdf)."""
        return self._at(_gev.gev_pdf, x)

    def logpdf(self, x):
        """ln of the density (kvt_cdf_gev_lnpdf)."""
        return self._at(_gev.gev_lnpdf, x)

    def hazard(self, x):
        """The hazard rate pdf / sf (kvt_cdf_gev_hazard)."""
        return self._at(_gev.gev_hazard, x)

    def ppf(self, p):
        """The x with cdf(x) = p (kvt_cdf_gev_Pinv); the end points at 0 and 1."""
        return self._at(_gev.gev_Pinv, p)

    def isf(self, q):
        """The x with sf(x) = q (kvt_cdf_gev_Qinv): the T-block return level is isf(1 / T)."""
        return self._at(_gev.gev_Qinv, q)

    def ppf_from_log(self, logp):
        """The x with logcdf(x) = logp (kvt_cdf_gev_lnPinv), logp in [-inf, 0]."""
        return self._at(_gev.gev_lnPinv, logp)

    def isf_from_log(self, logq):
        """The x with logsf(x) = logq (kvt_cdf_gev_lnQinv), logq in [-inf, 0]."""
        return self._at(_gev.gev_lnQinv, logq)

    def median(self):
        """ppf(0.5)."""
        return self.ppf(0.5)

    def support(self):
        """The ends of the support, ppf(0) and ppf(1): loc - scale / xi on the
        side the shape bounds, -inf or inf on the other; NaN for parameters
        that are no distribution."""
        return self.ppf(0.0), self.ppf(1.0)

    def interval(self, confidence):
        """The central interval holding probability confidence: ppf and isf
        of (1 - confidence) / 2; NaN for a confidence outside [0, 1]."""
        confidence = real_array(confidence, "confidence")
        tail = np.where((confidence >= 0) & (confidence <= 1), (1.0 - confidence) / 2.0, np.nan)
        return self.ppf(tail), self.isf(tail)

    def rvs(self, size=None, random_state=None):
        """Random variates by inversion: isf of uniforms on the open interval
        (0, 1) (numpy's doubles in [0, 1) with 0 drawn again).  size and
        random_state as for kvt.Gumbel.rvs."""
        with np.errstate(invalid="ignore"):
            valid = ~np.isnan(self.isf(0.5))
        if not np.all(valid):
            raise ValueError("Domain error in arguments: loc and shape must be finite and scale finite and > 0")
        rng = _generator(random_state)
        if size is None:
            size = np.broadcast(self.loc, self.scale, self.shape).shape
        u = np.asarray(rng.random(size))
        zero = u == 0.0
        while zero.any():
            u[zero] = rng.random(int(zero.sum()))
            zero = u == 0.0
        return self.isf(u)


@dataclasses.dataclass(frozen=True)
class ShapeInterval:
    """Intervals for the shape xi of a maximum-likelihood GEV fit
    (kvt_fit_gev_xi_interval): the estimate, its standard error, the
    confidence level, the Wald interval xi -+ z se and the profile-likelihood
    interval (an end that would pass -1 is -1); NaN where not asked for."""
    estimate: float
    se: float
    level: float
    delta: tuple
    profile: tuple


@dataclasses.dataclass(frozen=True)
class GumbelTest:
    """The likelihood-ratio test of the Gumbel law (xi = 0) against the GEV
    (kvt_fit_gev_gumbel_test): deviance 2 (loglik_gev - loglik_gumbel), its
    degrees of freedom (1), the chi-square p-value and the AIC of both."""
    deviance: float
    df: int
    p_value: float
    loglik_gumbel: float
    loglik_gev: float
    aic_gumbel: float
    aic_gev: float


# The form in which a kvt.GEVFit pickles (docs/python.md).
_PICKLE_FORMAT = "kvt.GEVFit"
_PICKLE_VERSION = 1
_FIT_NUMBERS = ("n", "weight", "mu", "sigma", "xi", "loglik", "cov", "se_mu", "se_sigma", "se_xi",
                "sample_min", "sample_max")


class GEVFit:
    """A fitted GEV law (the result of kvt.fit(data, model="gev")).

    method             "mle" or "lmom"
    n, weight          values fitted (weight-0 ones included) and their total
    loc, scale, shape  the estimates mu, sigma and xi
    loglik             log-likelihood at the estimate (-inf for an L-moment
                       fit whose support leaves out a value)
    cov                covariance of (loc, scale, shape), 3 x 3 (NaN for
                       L-moments); se_loc, se_scale, se_shape
    distribution       kvt.GEV(loc, scale, shape)
    """

    def __init__(self, fields, x, w):
        self._set(fields, x, w)

    def _set(self, fields, x, w):
        from ._fitting import _METHOD_NAMES
        self._fields = fields
        self._x, self._w = x, w
        self.method = _METHOD_NAMES[fields["method"]]
        self.n = fields["n"]
        self.weight = fields["weight"]
        self.loc, self.scale, self.shape = fields["mu"], fields["sigma"], fields["xi"]
        self.loglik = fields["loglik"]
        self.cov = np.array(fields["cov"])
        self.se_loc, self.se_scale, self.se_shape = fields["se_mu"], fields["se_sigma"], fields["se_xi"]

    def __getstate__(self):
        """The pickled form: a dict of named numbers (docs/python.md)."""
        f = self._fields
        return {"format": _PICKLE_FORMAT, "version": _PICKLE_VERSION, "method": self.method,
                **{name: f[name] for name in _FIT_NUMBERS}, "x": self._x, "w": self._w}

    def __setstate__(self, form):
        from ._fitting import _METHODS
        if not (isinstance(form, dict) and form.get("format") == _PICKLE_FORMAT):
            raise ValueError("not a pickled kvt.GEVFit")
        if form.get("version") != _PICKLE_VERSION:
            raise ValueError(f"this kvt.GEVFit was pickled in form version {form.get('version')!r}, "
                             f"which this kvt ({_PICKLE_VERSION}) does not know: fit the data again")
        try:
            fields = {name: form[name] for name in _FIT_NUMBERS}
            fields.update(method=_METHODS[form["method"]],
                          cov=tuple(tuple(float(v) for v in row) for row in form["cov"]))
            x, w = form["x"], form["w"]
        except (KeyError, TypeError) as e:
            raise ValueError(f"not a pickled kvt.GEVFit: {e!r} missing or malformed") from None
        self._set(fields, x, w)

    def __repr__(self):
        return (f"kvt.GEVFit(method={self.method!r}, n={self.n}, loc={self.loc!r}, scale={self.scale!r}, "
                f"shape={self.shape!r}, loglik={self.loglik!r})")

    @property
    def distribution(self):
        return GEV(self.loc, self.scale, self.shape)

    def return_level(self, T=None, *, q=None, level=_fit.DEFAULT_LEVEL, intervals="both"):
        """Return levels for return periods T (or exceedance probabilities q)
        with their delta and profile-likelihood intervals
        (kvt_fit_gev_return_level), as kvt.Fit.return_level.  The profile
        interval exists for maximum-likelihood fits and q >= 1e-6 (NaN
        below); an L-moment fit gives the level alone."""
        from ._fitting import ReturnLevel, _INTERVALS, _check, _choice, _level, _probabilities
        q = _probabilities(T, q)
        level = _level(level)
        bits = _choice(intervals, _INTERVALS, "intervals")
        results = []
        for qi in q.reshape(-1):
            r = _gev.return_level(self._fields, self._x, self._w, float(qi), level, bits)
            _check(r["status"])
            results.append(r)

        def field(name, width=None):
            values = np.array([r[name] for r in results], dtype=float)
            return values.reshape(q.shape + ((width,) if width else ()))
        return ReturnLevel(q=q, x=field("x"), se=field("se"), level=level,
                           delta=field("delta", 2), profile=field("profile", 2))

    def shape_interval(self, level=_fit.DEFAULT_LEVEL, intervals="both"):
        """Intervals for the shape (kvt_fit_gev_xi_interval), a ShapeInterval;
        ValueError with the library's message for an L-moment fit."""
        from ._fitting import _INTERVALS, _check, _choice, _level
        bits = _choice(intervals, _INTERVALS, "intervals")
        r = _gev.xi_interval(self._fields, self._x, self._w, _level(level), bits)
        _check(r["status"])
        return ShapeInterval(estimate=r["estimate"], se=r["se"], level=r["level"], delta=r["delta"],
                             profile=r["profile"])

    def gumbel_test(self):
        """The likelihood-ratio test of the Gumbel law against this fit
        (kvt_fit_gev_gumbel_test), a GumbelTest; ValueError with the
        library's message for an L-moment fit."""
        from ._fitting import _check
        r = _gev.gumbel_test(self._fields, self._x, self._w)
        _check(r["status"])
        return GumbelTest(deviance=r["deviance"], df=1, p_value=r["p_value"], loglik_gumbel=r["loglik_gumbel"],
                          loglik_gev=r["loglik_gev"], aic_gumbel=r["aic_gumbel"], aic_gev=r["aic_gev"])


def fit_gev(x, w, code):
    """The library's GEV fit of the prepared sample (kvt.fit's model="gev")."""
    return _gev.fit(x, w, code)
