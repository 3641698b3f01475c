# SPDX-License-Identifier: MIT
"""Fits of the type-1 Gumbel distribution: one sample (kvt.fit) and one per
series along an axis of an array (kvt.fit_axis), through the library's
fitting module.  Every number is the library's."""
import collections
import dataclasses

import numpy as np

from . import _fit
from ._distribution import Gumbel

_METHODS = {"mle": _fit.METHOD_MLE, "lmom": _fit.METHOD_LMOM}
_METHOD_NAMES = {v: k for k, v in _METHODS.items()}
_INTERVALS = {"both": _fit.INTERVAL_BOTH, "delta": _fit.INTERVAL_DELTA,
              "profile": _fit.INTERVAL_PROFILE, "none": 0}
_NAN_POLICIES = ("propagate", "omit", "raise")

# Status codes that name an entry of the sample (kvt_fit.h).
_BAD_VALUE, _BAD_WEIGHT = 3, 4
# Status codes of return levels asked for badly (kvt_fit.h).
_BAD_PROBABILITY, _BAD_LEVEL = 6, 7


def _choice(value, choices, what):
    if value not in choices:
        raise ValueError(f"{what} must be one of {', '.join(map(repr, choices))}, not {value!r}")
    return choices[value] if isinstance(choices, dict) else value


def _check(status, index=None):
    """ValueError with the library's message for a status other than OK."""
    if status != _fit.OK:
        message = _fit.message(status)
        if status in (_BAD_VALUE, _BAD_WEIGHT) and index is not None:
            message += f" (index {index})"
        raise ValueError(message)


def _probabilities(T, q):
    if (T is None) == (q is None):
        raise TypeError("give either T (return periods) or q (exceedance probabilities)")
    if q is None:
        T = np.asarray(T, dtype=float)
        with np.errstate(divide="ignore"):
            q = 1.0 / T
    return np.asarray(q, dtype=float)


@dataclasses.dataclass(frozen=True)
class ReturnLevel:
    """Return levels of a fit: arrays shaped like the probabilities asked for.

    q        exceedance probability per block (1 / T)
    x        the level exceeded with probability q
    se       delta-method standard error of x
    level    confidence level of the intervals
    delta    x -+ z se, shape q.shape + (2,) (NaN if not asked for)
    profile  profile-likelihood interval, likewise (NaN for an L-moment fit)
    """
    q: np.ndarray
    x: np.ndarray
    se: np.ndarray
    level: float
    delta: np.ndarray
    profile: np.ndarray

    @property
    def T(self):
        """Return period, 1 / q."""
        return 1.0 / self.q


class Fit:
    """A fitted type-1 Gumbel law (the result of kvt.fit).

    method      "mle" or "lmom"
    n           number of values (weight-0 ones included); weight, their total
    loc, scale  the estimates mu and beta; a = 1 / beta and ln_b = mu / beta
                are the native form's
    loglik      log-likelihood of the sample at the estimate
    cov         covariance of (loc, scale), 2 x 2; se_loc and se_scale
    distribution  kvt.Gumbel(loc, scale)
    """

    def __init__(self, fields, x, w):
        self._state = fields["state"]
        self._x, self._w = x, w
        self.method = _METHOD_NAMES[fields["method"]]
        self.n = fields["n"]
        self.weight = fields["weight"]
        self.loc, self.scale = fields["mu"], fields["beta"]
        self.a, self.ln_b = fields["a"], fields["ln_b"]
        self.loglik = fields["loglik"]
        self.cov = np.array(fields["cov"])
        self.se_loc, self.se_scale = fields["se_mu"], fields["se_beta"]

    def __repr__(self):
        return (f"kvt.Fit(method={self.method!r}, n={self.n}, loc={self.loc!r}, scale={self.scale!r}, "
                f"loglik={self.loglik!r})")

    @property
    def distribution(self):
        return Gumbel(self.loc, self.scale)

    def return_level(self, T=None, *, q=None, level=_fit.DEFAULT_LEVEL, intervals="both"):
        """Return levels for return periods T (or exceedance probabilities q).

        level is the confidence level of the intervals, in (0, 1);
        intervals is "both", "delta", "profile" or "none".  The profile
        interval exists for maximum-likelihood fits.  Raises ValueError with
        the library's message for a q outside (0, 1) or a bad level.
        """
        q = _probabilities(T, q)
        bits = _choice(intervals, _INTERVALS, "intervals")
        results = []
        for qi in q.reshape(-1):
            r = _fit.return_level(self._state, self._x, self._w, float(qi), float(level), bits)
            _check(r["status"])
            results.append(r)
        shape = q.shape

        def field(name, width=None):
            values = np.array([r[name] for r in results], dtype=float)
            return values.reshape(shape + ((width,) if width else ()))
        return ReturnLevel(q=q, x=field("x"), se=field("se"), level=float(level),
                           delta=field("delta", 2), profile=field("profile", 2))


def fit(data, method="mle", weights=None):
    """Fit the type-1 Gumbel distribution to a sample of block maxima.

    data     the values (finite), any sequence or 1-D array
    method   "mle" (maximum likelihood) or "lmom" (L-moments)
    weights  frequency weights (finite, >= 0), or None for all 1

    Returns a kvt.Fit.  Raises ValueError with the library's message for
    bad data: fewer than two values, a NaN or infinite value (its index is
    given), a bad weight, or all values equal.
    """
    code = _choice(method, _METHODS, "method")
    x = np.ascontiguousarray(data, dtype=float)
    if x.ndim != 1:
        raise ValueError(f"data must be one-dimensional, not of shape {x.shape}; see kvt.fit_axis")
    w = None if weights is None else np.ascontiguousarray(weights, dtype=float)
    fields = _fit.fit(x, w, code)
    _check(fields["status"], fields["index"])
    return Fit(fields, x, w)


AxisFit = collections.namedtuple(
    "AxisFit", "loc scale loglik var_loc cov_loc_scale var_scale n status return_level se "
               "delta_lo delta_hi profile_lo profile_hi")
AxisFit.__doc__ = """The fits of kvt.fit_axis, one per series: the outputs of
kvt.fit_axis_ufunc in order.

loc, scale, loglik, the covariance entries var_loc, cov_loc_scale and
var_scale, n (values fitted) and status have the shape of the series grid;
return_level, se and the interval ends delta_lo, delta_hi, profile_lo and
profile_hi add a last axis of the k return periods asked for.  A series
that the library refuses has NaN in every number and its status code
(kvt.fit_status_message gives the message); status 0 is success."""


def fit_axis(data, axis=-1, method="mle", nan_policy="propagate", T=(), level=_fit.DEFAULT_LEVEL,
             intervals="delta"):
    """One fit per series along an axis of an n-dimensional array.

    data        array whose axis `axis` holds the series (years); a numpy
                array or anything numpy's protocols take (a dask array stays
                lazy, its core axis in one chunk)
    method      "mle" or "lmom"
    nan_policy  what a NaN (a missing year) does: "propagate" (that series'
                fit is NaN, its status says why), "omit" (the other values
                are fitted) or "raise" (ValueError; on a dask array this
                computes the test at once)
    T           return periods of the levels to give for every series
    level, intervals  as for Fit.return_level; "delta" by default, since a
                profile interval costs some tens of passes over each series

    The work is the generalised ufunc kvt.fit_axis_ufunc, one library fit
    per series, with the GIL released.  It works unchanged under
    xarray.apply_ufunc(..., dask="parallelized").  Returns an AxisFit.
    """
    code = _choice(method, _METHODS, "method")
    _choice(nan_policy, _NAN_POLICIES, "nan_policy")
    bits = _choice(intervals, _INTERVALS, "intervals")
    if not hasattr(data, "__array_ufunc__"):
        data = np.asarray(data, dtype=float)
    data = np.moveaxis(data, axis, -1)
    if nan_policy == "raise" and bool(np.isnan(data).any()):
        where = ""
        if isinstance(data, np.ndarray):
            # the first NaN, as an index of the array given
            index = [int(i) for i in np.argwhere(np.isnan(data))[0]]
            index.insert(axis % data.ndim, index.pop())
            where = f" at index {tuple(index)}"
        raise ValueError(f"the data contain NaN{where} (nan_policy='raise')")
    q = _probabilities(T, None).reshape(-1)
    # A bad probability or level would fail every series alike: refused here
    # with the library's message, as kvt.Fit.return_level refuses it.
    if q.size and not bool(((q > 0) & (q < 1)).all()):
        raise ValueError(_fit.message(_BAD_PROBABILITY))
    if q.size and bits and not 0 < level < 1:
        raise ValueError(_fit.message(_BAD_LEVEL))
    out = _fit.fit_axis(data, q, float(level), np.intc(code), np.intc(bits),
                        np.intc(nan_policy == "omit"))
    return AxisFit(*out)


fit_axis_ufunc = _fit.fit_axis


def fit_status_message(status):
    """The library's message for a fit status code."""
    return _fit.message(int(status))
