# SPDX-License-Identifier: MIT
"""Fits of the type-1 Gumbel distribution: one sample (kvt.fit) and one per
series along an axis of an array (kvt.fit_axis), through the library's
fitting module.  Every number is the library's."""
import collections
import dataclasses
import enum
import operator

import numpy as np

from . import _fit
from ._arguments import real_array, unmasked_real_array as _unmasked
from ._distribution import Gumbel

_METHODS = {"mle": _fit.METHOD_MLE, "lmom": _fit.METHOD_LMOM}
_METHOD_NAMES = {v: k for k, v in _METHODS.items()}
_INTERVALS = {"both": _fit.INTERVAL_BOTH, "delta": _fit.INTERVAL_DELTA,
              "profile": _fit.INTERVAL_PROFILE, "none": 0}
# Fit.return_level's choices, with the exact interval (kvt_fit_gumbel1_exact_interval)
_LEVEL_INTERVALS = {**_INTERVALS, "exact": _fit.INTERVAL_EXACT,
                    "all": _fit.INTERVAL_BOTH | _fit.INTERVAL_EXACT}
# Fit.return_period's: the delta and exact intervals of kvt_fit_gumbel1_exceedance
_PERIOD_INTERVALS = {"both": _fit.INTERVAL_DELTA | _fit.INTERVAL_EXACT, "delta": _fit.INTERVAL_DELTA,
                     "exact": _fit.INTERVAL_EXACT, "none": 0}
_PARAMETERS = {"loc": _fit.PARAMETER_MU, "scale": _fit.PARAMETER_BETA, "level": _fit.PARAMETER_LEVEL}
_NAN_POLICIES = ("propagate", "omit", "raise")

# Status codes that name an entry of the sample (kvt_fit.h); every message
# is the library's (kvt_fit_status_message), for codes unknown here too.
_ENTRY_STATUSES = (_fit.BAD_VALUE, _fit.BAD_WEIGHT)

FitStatus = enum.IntEnum("FitStatus", _fit.STATUSES, module=__name__)
FitStatus.__doc__ = """The library's status codes (kvt_fit.h's KVT_FIT_ names without the
prefix), with the numbers of the extension's build: AxisFit.status holds
them; kvt.fit_status_message gives each one's message."""

# The form in which a kvt.Fit pickles: "format" names it, "version" counts
# its changes (docs/python.md).
_PICKLE_FORMAT = "kvt.Fit"
_PICKLE_VERSION = 1
_FIT_NUMBERS = ("n", "weight", "mu", "beta", "a", "ln_b", "loglik", "cov", "se_mu", "se_beta")
_STATE_FIELDS = ("origin", "scale_exp", "weight_exp", "mu_u", "beta_u", "v", "g", "mean_u", "weight_u")


def _choice(value, choices, what):
    if value not in choices:
        raise ValueError(f"{what} must be one of {', '.join(map(repr, choices))}, not {value!r}")
    return choices[value] if isinstance(choices, dict) else value


def _check(status, index=None, where=None):
    """ValueError with the library's message for a status other than OK; for
    a bad entry its index, in the data given (where maps the indices of the
    sample fitted to those)."""
    if status != _fit.OK:
        message = _fit.message(status)
        if status in _ENTRY_STATUSES and index is not None:
            message += f" (index {index if where is None else where[index]})"
        raise ValueError(message)


def _probabilities(T, q):
    if (T is None) == (q is None):
        raise TypeError("give either T (return periods) or q (exceedance probabilities)")
    if q is None:
        T = _unmasked(T, "T")
        with np.errstate(divide="ignore"):
            q = 1.0 / T
    return np.asarray(_unmasked(q, "q"))


def _level(level):
    return float(_unmasked(level, "level"))


def _sample(data, weights):
    """The values and weights to fit, contiguous float64, and where they are
    in the data given (None for all of them): the entries masked in data or
    in weights take no part, as if absent."""
    x = real_array(data, "data")
    if x.ndim != 1:
        raise ValueError(f"data must be one-dimensional, not of shape {x.shape}; see kvt.fit_axis")
    w = None if weights is None else real_array(weights, "weights")
    if not np.ma.isMaskedArray(x) and not np.ma.isMaskedArray(w):
        return np.ascontiguousarray(x), None if w is None else np.ascontiguousarray(w), None
    keep = ~np.ma.getmaskarray(x)
    if w is not None:
        if w.shape != x.shape:
            raise ValueError("weights and data differ in length")
        keep &= ~np.ma.getmaskarray(w)
        w = np.ascontiguousarray(np.ma.getdata(w)[keep])
    return np.ascontiguousarray(np.ma.getdata(x)[keep]), w, np.flatnonzero(keep)


@dataclasses.dataclass(frozen=True)
class ReturnLevel:
    """Return levels of a fit: arrays shaped like the probabilities asked for.

    q        exceedance probability per block (1 / T)
    x        the level exceeded with probability q
    se       delta-method standard error of x
    level    confidence level of the intervals
    delta    x -+ z se, shape q.shape + (2,) (NaN if not asked for)
    profile  profile-likelihood interval, likewise (NaN for an L-moment fit)
    exact    exact conditional interval, likewise (NaN if not asked for; None
             in a kvt.GEVFit's)
    """
    q: np.ndarray
    x: np.ndarray
    se: np.ndarray
    level: float
    delta: np.ndarray
    profile: np.ndarray
    exact: np.ndarray = None

    @property
    def T(self):
        """Return period, 1 / q."""
        return 1.0 / self.q


@dataclasses.dataclass(frozen=True)
class GofResult:
    """One goodness-of-fit test: its statistic, its p-value for parameters
    estimated from the sample, and that p-value's Monte Carlo standard error."""
    statistic: float
    p_value: float
    p_value_error: float


@dataclasses.dataclass(frozen=True)
class GoodnessOfFit:
    """The library's goodness-of-fit tests of a fit (Fit.gof).

    anderson_darling, cramer_von_mises, kolmogorov_smirnov  EDF statistics
        A^2, W^2 and D of the fitted law's probabilities; large is poor
    ppcc  the probability-plot correlation coefficient r; small is poor
    replicates  the simulated samples behind the p-values
    """
    anderson_darling: GofResult
    cramer_von_mises: GofResult
    kolmogorov_smirnov: GofResult
    ppcc: GofResult
    replicates: int


@dataclasses.dataclass(frozen=True)
class ReturnPeriod:
    """How often levels are exceeded under a fit (Fit.return_period): arrays
    shaped like the levels x, intervals with a last axis of 2 (ascending; NaN
    where not asked for).

    q, ln_q        exceedance probability per block and its log (ln_q stays
                   finite far beyond the record, where q underflows)
    T              return period 1 / q in blocks; T_delta, T_exact its intervals
    blocks         the design life L in blocks
    risk           probability that x is exceeded at least once in L blocks;
                   risk_delta, risk_exact its intervals
    level          confidence level of the intervals
    """
    x: np.ndarray
    q: np.ndarray
    ln_q: np.ndarray
    T: np.ndarray
    T_delta: np.ndarray
    T_exact: np.ndarray
    blocks: float
    risk: np.ndarray
    risk_delta: np.ndarray
    risk_exact: np.ndarray
    level: float


@dataclasses.dataclass(frozen=True)
class DesignLevel:
    """Design levels (Fit.design_level): q is the per-block exceedance
    probability whose level is exceeded with probability risk within blocks
    blocks; return_level is that level's kvt.ReturnLevel."""
    risk: np.ndarray
    blocks: float
    q: np.ndarray
    return_level: ReturnLevel


_GOF_TESTS = ("anderson_darling", "cramer_von_mises", "kolmogorov_smirnov", "ppcc")


class Fit:
    """A fitted type-1 Gumbel law (the result of kvt.fit).

    method      "mle" or "lmom"
    n           number of values fitted (weight-0 ones included, masked ones
                not); weight, their total
    loc, scale  the estimates mu and beta; a = 1 / beta and ln_b = mu / beta
                are the native form's
    loglik      log-likelihood of the sample at the estimate
    cov         covariance of (loc, scale), 2 x 2; se_loc and se_scale
    distribution  kvt.Gumbel(loc, scale)
    """

    def __init__(self, fields, x, w):
        self._set(fields, x, w)

    def _set(self, fields, x, w):
        # the library's fields, state included, passed back for each interval
        self._fields = fields
        self._x, self._w = x, w
        self.method = _METHOD_NAMES[fields["method"]]
        self.n = fields["n"]
        self.weight = fields["weight"]
        self.loc, self.scale = fields["mu"], fields["beta"]
        self.a, self.ln_b = fields["a"], fields["ln_b"]
        self.loglik = fields["loglik"]
        self.cov = np.array(fields["cov"])
        self.se_loc, self.se_scale = fields["se_mu"], fields["se_beta"]

    def __getstate__(self):
        """The pickled form: a dict of named numbers (docs/python.md), never
        the bytes of the C structure."""
        f = self._fields
        return {"format": _PICKLE_FORMAT, "version": _PICKLE_VERSION, "method": self.method,
                **{name: f[name] for name in _FIT_NUMBERS},
                "state": {name: f["state"][name] for name in _STATE_FIELDS},
                "x": self._x, "w": self._w}

    def __setstate__(self, form):
        if isinstance(form, dict) and form.get("format") == _PICKLE_FORMAT:
            if form.get("version") != _PICKLE_VERSION:
                raise ValueError(f"this kvt.Fit was pickled in form version {form.get('version')!r}, "
                                 f"which this kvt ({_PICKLE_VERSION}) does not know: fit the data again")
            try:
                state = {name: form["state"][name] for name in _STATE_FIELDS}
                fields = {name: form[name] for name in _FIT_NUMBERS}
                fields.update(method=_METHODS[form["method"]], state=state,
                              cov=tuple(tuple(float(v) for v in row) for row in form["cov"]))
            except (KeyError, TypeError) as e:
                raise ValueError(f"not a pickled kvt.Fit: {e!r} missing or malformed") from None
            self._set(fields, form["x"], form["w"])
        elif isinstance(form, dict) and isinstance(form.get("_state"), bytes):
            # kvt 1.3 pickled the attributes, the state as the structure's bytes
            self._set(_fit.fields_from_raw(form["_state"]), form["_x"], form["_w"])
        else:
            raise ValueError("not a pickled kvt.Fit")

    def __repr__(self):
        return (f"kvt.Fit(method={self.method!r}, n={self.n}, loc={self.loc!r}, scale={self.scale!r}, "
                f"loglik={self.loglik!r})")

    @property
    def distribution(self):
        return Gumbel(self.loc, self.scale)

    def gof(self, replicates=None, seed=0):
        """Goodness-of-fit tests of this fit: Anderson-Darling, Cramer-von
        Mises, Kolmogorov-Smirnov and the probability-plot correlation, with
        p-values for parameters estimated from the sample, simulated at its n
        by the fit's method (replicates samples, the library's default
        10000 if None; the same seed gives the same p-values).  Raises
        ValueError for a weighted fit.
        """
        replicates = _fit.GOF_DEFAULT_REPLICATES if replicates is None else operator.index(replicates)
        if replicates < 1:
            raise ValueError(f"replicates must be at least 1, not {replicates}")
        r = _fit.gof(self._fields, self._x, replicates, operator.index(seed) & (2**64 - 1))
        _check(r["status"])
        tests = {name: GofResult(r["statistic"][i], r["p_value"][i], r["p_value_error"][i])
                 for i, name in enumerate(_GOF_TESTS)}
        return GoodnessOfFit(**tests, replicates=r["replicates"])

    def return_level(self, T=None, *, q=None, level=_fit.DEFAULT_LEVEL, intervals="both"):
        """Return levels for return periods T (or exceedance probabilities q).

        level is the confidence level of the intervals, in (0, 1);
        intervals is "both" (delta and profile), "delta", "profile",
        "exact", "all" (delta, profile and exact) or "none".  The profile
        interval exists for maximum-likelihood fits; the exact conditional
        interval (kvt_fit_gumbel1_exact_interval) for unweighted fits by
        either method.  Raises ValueError with the library's message for a
        q outside (0, 1), a bad level or an exact interval of a weighted
        fit, and TypeError for T, q or level that are not real numbers or
        that are a masked array.
        """
        q = _probabilities(T, q)
        level = _level(level)
        bits = _choice(intervals, _LEVEL_INTERVALS, "intervals")
        exact = bool(bits & _fit.INTERVAL_EXACT)
        bits &= _fit.INTERVAL_BOTH
        results = []
        for qi in q.reshape(-1):
            r = _fit.return_level(self._fields, self._x, self._w, float(qi), level, bits)
            _check(r["status"])
            if exact:
                status, low, high = _fit.exact_interval(self._fields, self._x, self._w,
                                                        _fit.PARAMETER_LEVEL, float(qi), level)
                _check(status)
                r["exact"] = (low, high)
            else:
                r["exact"] = (np.nan, np.nan)
            results.append(r)
        shape = q.shape

        def field(name, width=None):
            values = np.array([r[name] for r in results], dtype=float)
            return values.reshape(shape + ((width,) if width else ()))
        return ReturnLevel(q=q, x=field("x"), se=field("se"), level=level,
                           delta=field("delta", 2), profile=field("profile", 2), exact=field("exact", 2))

    def exact_interval(self, parameter="loc", T=None, q=None, level=_fit.DEFAULT_LEVEL):
        """The exact conditional interval (low, high) of loc, scale or, for
        parameter "level", the return level of T (or q), equal-tailed at
        confidence level `level`: an array of shape T's (or q's) + (2,) for a
        level, else of shape (2,) (kvt_fit_gumbel1_exact_interval).  Its
        coverage is `level` at every n.  Raises ValueError with the
        library's message for a weighted fit, a bad q or level.
        """
        code = _choice(parameter, _PARAMETERS, "parameter")
        level = _level(level)
        if code != _fit.PARAMETER_LEVEL:
            if T is not None or q is not None:
                raise TypeError("T and q are for parameter='level' only")
            qs = np.asarray(np.nan)
        else:
            qs = _probabilities(T, q)
        ends = []
        for qi in qs.reshape(-1):
            status, low, high = _fit.exact_interval(self._fields, self._x, self._w, code, float(qi), level)
            _check(status)
            ends.append((low, high))
        return np.array(ends, dtype=float).reshape(qs.shape + (2,))

    def return_period(self, x, blocks=1, level=_fit.DEFAULT_LEVEL, intervals="both"):
        """How often the levels x are exceeded: a kvt.ReturnPeriod of arrays
        shaped like x, with q, ln_q, the return period T and the risk of an
        exceedance within `blocks` blocks, each with its delta and exact
        intervals (intervals "both", "delta", "exact" or "none";
        kvt_fit_gumbel1_exceedance).  Raises ValueError with the library's
        message for a level that is not finite, blocks < 1, a bad level or
        an exact interval of a weighted fit.
        """
        xs = np.asarray(_unmasked(x, "x"), dtype=float)
        blocks = float(_unmasked(blocks, "blocks"))
        level = _level(level)
        bits = _choice(intervals, _PERIOD_INTERVALS, "intervals")
        results = []
        for xi in xs.reshape(-1):
            r = _fit.exceedance(self._fields, self._x, self._w, float(xi), blocks, level, bits)
            _check(r["status"])
            results.append(r)
        shape = xs.shape

        def field(name, width=None):
            values = np.array([r[name] for r in results], dtype=float)
            return values.reshape(shape + ((width,) if width else ()))
        ln_q = field("ln_q")
        with np.errstate(over="ignore"):
            # the period's interval from ln Q's, reversed (the period falls as ln Q rises)
            return ReturnPeriod(x=xs, q=np.exp(ln_q), ln_q=ln_q, T=field("period"),
                                T_delta=np.exp(-field("delta_ln_q", 2)[..., ::-1]),
                                T_exact=np.exp(-field("exact_ln_q", 2)[..., ::-1]),
                                blocks=blocks, risk=field("risk"),
                                risk_delta=np.exp(field("delta_ln_risk", 2)),
                                risk_exact=np.exp(field("exact_ln_risk", 2)), level=level)

    def design_level(self, risk, blocks, level=_fit.DEFAULT_LEVEL, intervals="all"):
        """The levels exceeded with probability risk (in (0, 1)) within
        `blocks` (>= 1) blocks: the per-block probability
        q = 1 - (1 - risk)^(1 / blocks) (kvt_fit_design_probability) and the
        return level of q with the intervals asked for (as for
        Fit.return_level; "all" by default), as a kvt.DesignLevel.  Raises
        ValueError for a risk outside (0, 1) or blocks < 1 or infinite.
        """
        risks = np.asarray(_unmasked(risk, "risk"), dtype=float)
        blocks = float(_unmasked(blocks, "blocks"))
        qs = np.array([_fit.design_probability(float(r), blocks) for r in risks.reshape(-1)],
                      dtype=float).reshape(risks.shape)
        if np.isnan(qs).any():
            if not 1 <= blocks < np.inf:
                raise ValueError(_fit.message(_fit.BAD_BLOCKS))
            raise ValueError(_fit.message(_fit.BAD_PROBABILITY))
        return DesignLevel(risk=risks, blocks=blocks, q=qs,
                           return_level=self.return_level(q=qs, level=level, intervals=intervals))

def fit(data, method="mle", weights=None, model="gumbel"):
    """Fit the type-1 Gumbel distribution (or the GEV) to a sample of block maxima.

    data     the values (finite, real), any sequence or 1-D array; the
             entries of a numpy masked array that are masked take no part
    method   "mle" (maximum likelihood) or "lmom" (L-moments)
    weights  frequency weights (finite, >= 0), or None for all 1; an entry
             masked here takes no part either
    model    "gumbel", or "gev" for the generalized extreme-value law
             (kvt_fit_gev_mle over xi > -1, or kvt_fit_gev_lmom)

    Returns a kvt.Fit, or a kvt.GEVFit for model "gev" (which refuses also
    fewer than three distinct values, and a sample piled up against its
    maximum, with the library's messages).  Raises ValueError with the library's message for
    bad data: fewer than two values, a NaN or infinite value (its index in
    data is given), a bad weight, or all values equal; TypeError for data
    or weights that are not real numbers (complex numbers, strings).
    """
    code = _choice(method, _METHODS, "method")
    gev = _choice(model, ("gumbel", "gev"), "model") == "gev"
    x, w, where = _sample(data, weights)
    if gev:
        from ._gev import GEVFit, fit_gev
        fields = fit_gev(x, w, code)
    else:
        fields = _fit.fit(x, w, code)
    _check(fields["status"], fields["index"], where)
    return GEVFit(fields, x, w) if gev else Fit(fields, x, w)


def fit_parameters(data, floc=None, fscale=None, method="mle"):
    """(loc, scale) of kvt.gumbel.fit: kvt.fit's estimates, or with floc or
    fscale the maximum-likelihood estimate of the other parameter."""
    method = method.lower() if isinstance(method, str) else method
    code = _choice(method, _METHODS, "method")
    x, _, where = _sample(data, None)
    if floc is None and fscale is None:
        f = fit(data, method)
        return f.loc, f.scale
    if floc is not None and fscale is not None:
        raise ValueError("All parameters fixed. There is nothing to optimize.")
    if code != _fit.METHOD_MLE:
        raise ValueError("a parameter can be fixed in a maximum-likelihood fit only (method='mle')")
    if floc is not None:
        value = float(_unmasked(floc, "floc"))
        if not np.isfinite(value):
            raise ValueError(f"floc must be finite, not {value}")
        status, scale, index = _fit.fit_fixed(x, value, 0)
        _check(status, index, where)
        return value, scale
    value = float(_unmasked(fscale, "fscale"))
    if not 0 < value < np.inf:
        raise ValueError(f"fscale must be finite and > 0, not {value}")
    status, loc, index = _fit.fit_fixed(x, value, 1)
    _check(status, index, where)
    return loc, value


AxisFit = collections.namedtuple(
    "AxisFit", "loc scale loglik var_loc cov_loc_scale var_scale n status return_level se "
               "delta_lo delta_hi profile_lo profile_hi se_loc se_scale")
AxisFit.__doc__ = """The fits of kvt.fit_axis, one per series: the outputs of
kvt.fit_axis_ufunc in order.

loc, scale, loglik, the covariance entries var_loc, cov_loc_scale and
var_scale, n (values fitted), status and the standard errors se_loc and
se_scale (the library's, finite also where a variance overflows) have the
shape of the series grid; return_level, se and the interval ends delta_lo,
delta_hi, profile_lo and profile_hi add a last axis of the k return periods
asked for.  A series that the library refuses has NaN in every number and
its status code (kvt.fit_status_message gives the message); status 0 is
success."""

# The fields of AxisFit that are numbers of a fit (NaN where a series has too
# few valid values), and the names of the Dataset's variables for them.
_AXIS_NUMBERS = ("loc", "scale", "loglik", "var_loc", "cov_loc_scale", "var_scale", "return_level", "se",
                 "delta_lo", "delta_hi", "profile_lo", "profile_hi", "se_loc", "se_scale")
_DATASET_NAMES = {"loc": "mu", "scale": "beta", "se_loc": "se_mu", "se_scale": "se_beta",
                  "var_loc": "var_mu", "cov_loc_scale": "cov_mu_beta", "var_scale": "var_beta",
                  "loglik": "loglik", "n": "n", "status": "status", "return_level": "return_level",
                  "se": "return_level_se", "delta_lo": "delta_lower", "delta_hi": "delta_upper",
                  "profile_lo": "profile_lower", "profile_hi": "profile_upper"}
_PER_PERIOD = ("return_level", "se", "delta_lo", "delta_hi", "profile_lo", "profile_hi")


def _is_data_array(data):
    return type(data).__name__ == "DataArray" and type(data).__module__.startswith("xarray")


def _min_valid(value):
    if value is None:
        return None
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, (int, np.integer)):
        raise TypeError(f"min_valid must be an integer, not {value!r}")
    if value < 0:
        raise ValueError(f"min_valid must be >= 0, not {value}")
    return int(value)


def fit_axis(data, axis=-1, method="mle", nan_policy="propagate", T=(), level=_fit.DEFAULT_LEVEL,
             intervals="delta", *, dim=None, min_valid=None):
    """One fit per series along an axis of an n-dimensional array.

    data        array of real numbers whose axis `axis` holds the series
                (years); a numpy array or anything numpy's protocols take (a
                dask array stays lazy, its core axis in one chunk); the
                masked cells of a numpy masked array take no part in their
                series' fit, whatever nan_policy says; or an
                xarray.DataArray, whose dimension `dim` holds the series
                (see below)
    method      "mle" or "lmom"
    nan_policy  what a NaN (a missing year) does: "propagate" (that series'
                fit is NaN, its status says why), "omit" (the other values
                are fitted) or "raise" (ValueError; on a dask array this
                computes the test at once)
    T           return periods of the levels to give for every series
    level, intervals  as for Fit.return_level; "delta" by default, since a
                profile interval costs some tens of passes over each series
    min_valid   None, or the number of valid values (neither NaN nor
                masked) below which a series gets NaN in every number and
                status kvt.fit_status_message names as too few values (2),
                whatever nan_policy says
    dim         for an xarray.DataArray: the name of the series' dimension
                (axis may name it too, or give its position)

    The work is the generalised ufunc kvt.fit_axis_ufunc, one library fit
    per series, with the GIL released.  It works unchanged under
    xarray.apply_ufunc(..., dask="parallelized").  Returns an AxisFit, or
    for a DataArray an xarray.Dataset: mu, beta, se_mu, se_beta, var_mu,
    cov_mu_beta, var_beta, loglik, n and status over the other dimensions,
    their coordinates kept, and where T is given return_level,
    return_level_se and the ends of the intervals asked for (delta_lower,
    delta_upper, profile_lower, profile_upper) along a dimension
    return_period whose coordinate is T.  A DataArray backed by dask stays
    lazy: its series' dimension is put in one chunk, and nothing is
    computed until the Dataset is.
    """
    if _is_data_array(data):
        return _fit_data_array(data, axis, dim, method, nan_policy, T, level, intervals, min_valid)
    if dim is not None:
        raise TypeError("dim names a dimension of an xarray.DataArray; for an array give axis")
    if not isinstance(axis, (int, np.integer)) or isinstance(axis, (bool, np.bool_)):
        raise TypeError(f"axis must be an integer for an array (a name needs an xarray.DataArray), "
                        f"not {axis!r}")
    code = _choice(method, _METHODS, "method")
    _choice(nan_policy, _NAN_POLICIES, "nan_policy")
    bits = _choice(intervals, _INTERVALS, "intervals")
    min_valid = _min_valid(min_valid)
    if not hasattr(data, "__array_ufunc__") or isinstance(data, np.ndarray):
        data = real_array(data, "data")
    mask = np.ma.getmaskarray(data) if np.ma.isMaskedArray(data) else None
    if mask is not None:
        data, mask = np.ma.getdata(data), np.moveaxis(mask, axis, -1)
    data = np.moveaxis(data, axis, -1)
    if nan_policy == "raise":
        nan = np.isnan(data) if mask is None else np.isnan(data) & ~mask
        if bool(nan.any()):
            where = ""
            if isinstance(data, np.ndarray):
                # the first NaN, as an index of the array given
                index = [int(i) for i in np.argwhere(nan)[0]]
                index.insert(axis % data.ndim, index.pop())
                where = f" at index {tuple(index)}"
            raise ValueError(f"the data contain NaN{where} (nan_policy='raise')")
    q = _probabilities(T, None).reshape(-1)
    level = _level(level)
    # A bad probability or level would fail every series alike: refused here
    # with the library's message, as kvt.Fit.return_level refuses it.
    if q.size and not bool(((q > 0) & (q < 1)).all()):
        raise ValueError(_fit.message(_fit.BAD_PROBABILITY))
    if q.size and bits and not 0 < level < 1:
        raise ValueError(_fit.message(_fit.BAD_LEVEL))
    rest = (q, level, np.intc(code), np.intc(bits), np.intc(nan_policy == "omit"))
    out = _fit.fit_axis(data, *rest) if mask is None else _fit.fit_axis_masked(data, mask, *rest)
    out = AxisFit(*out)
    if min_valid is None:
        return out
    valid = ~np.isnan(data) if mask is None else ~np.isnan(data) & ~mask
    few = np.sum(valid, axis=-1) < min_valid
    changed = {name: np.where(few[..., None] if name in _PER_PERIOD else few, np.nan, getattr(out, name))
               for name in _AXIS_NUMBERS}
    changed["status"] = np.where(few, np.intc(_fit.TOO_FEW), out.status)
    return out._replace(**changed)


def _fit_data_array(data, axis, dim, method, nan_policy, T, level, intervals, min_valid):
    """fit_axis of an xarray.DataArray along its dimension dim: the same
    fits, through xarray.apply_ufunc, as a labelled Dataset."""
    import xarray
    if dim is None:
        if isinstance(axis, str):
            dim = axis
        elif isinstance(axis, (int, np.integer)) and not isinstance(axis, (bool, np.bool_)):
            if not -data.ndim <= axis < data.ndim:
                raise ValueError(f"axis {axis} is out of range for a DataArray of dimensions {data.dims}")
            dim = data.dims[axis]
        else:
            raise TypeError(f"axis must be a dimension's name or position, not {axis!r}")
    elif axis not in (-1, dim):
        raise TypeError("give the series' dimension as dim or as axis, not both")
    if dim not in data.dims:
        raise ValueError(f"dim {dim!r} is not a dimension of the DataArray (its dimensions: {data.dims})")
    periods = np.asarray(_unmasked(T, "T")).reshape(-1)
    bits = _choice(intervals, _INTERVALS, "intervals")
    names = [n for n in _DATASET_NAMES if periods.size or n not in _PER_PERIOD]
    names = [n for n in names
             if not (n.startswith("delta") and not bits & _fit.INTERVAL_DELTA)
             and not (n.startswith("profile") and not bits & _fit.INTERVAL_PROFILE)]
    if data.chunks is not None:
        data = data.chunk({dim: -1})

    def fits(values):
        out = fit_axis(values, -1, method, nan_policy, periods, level, intervals, min_valid=min_valid)
        return tuple(getattr(out, n) for n in names)

    results = xarray.apply_ufunc(
        fits, data, input_core_dims=[[dim]],
        output_core_dims=[["return_period"] if n in _PER_PERIOD else [] for n in names],
        dask="allowed")
    dataset = xarray.Dataset({_DATASET_NAMES[n]: r for n, r in zip(names, results)})
    if periods.size:
        dataset = dataset.assign_coords(return_period=periods)
    dataset.attrs.update(method=method, nan_policy=nan_policy, level=_level(level), intervals=intervals)
    if min_valid is not None:
        dataset.attrs["min_valid"] = min_valid
    return dataset


fit_axis_ufunc = _fit.fit_axis


_RULES = {"weibull": _fit.PLOT_WEIBULL, "gringorten": _fit.PLOT_GRINGORTEN,
          "cunnane": _fit.PLOT_CUNNANE, "hazen": _fit.PLOT_HAZEN, "blom": _fit.PLOT_BLOM}


def plotting_positions(data, weights=None, rule="gringorten", exceedance=True):
    """The library's plotting positions of each value of data, in its order.

    rule        "weibull" i / (n + 1), "gringorten" (i - 0.44) / (n + 0.12),
                "cunnane" (i - 0.4) / (n + 0.2), "hazen" (i - 0.5) / n or
                "blom" (i - 0.375) / (n + 0.25), for the i-th largest of n
                (exceedance, the default) or the i-th smallest
    weights     frequency weights (finite, >= 0), or None for all 1: a value
                of weight G with weight A above it is placed at
                (A + (G + 1) / 2 - alpha) / (W + 1 - 2 alpha), the mean of the
                positions of its G repeats; equal values share the mean of
                theirs; weight 0 gives NaN (kvt_fit_plotting_positions)

    Returns a float64 array shaped like data.  Raises ValueError with the
    library's message (and the index) for a value that is NaN or infinite
    or a bad weight.
    """
    code = _choice(rule, _RULES, "rule")
    x, w, where = _sample(data, weights)
    status, p, index = _fit.plotting_positions(x, w, code, bool(exceedance))
    _check(status, index, where)
    if where is None:
        return p
    out = np.full(np.shape(data), np.nan)
    out[where] = p
    return out


def fit_status_message(status):
    """The library's message for a fit status code."""
    return _fit.message(int(status))
