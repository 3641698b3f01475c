# SPDX-License-Identifier: MIT
"""The GEV law and its fit: the library's bits through ctypes in every
layout, scipy's genextreme (c = -xi) where it is accurate, the statuses
of the fit, and the pickled form."""
import ctypes
import pickle
import re

import numpy as np
import pytest

import kvt
from conftest import assert_same_bits

FUNCTIONS = ("P", "Q", "lnP", "lnQ", "pdf", "lnpdf", "hazard", "Pinv", "Qinv", "lnPinv", "lnQinv")
QUANTILES = ("Pinv", "Qinv", "lnPinv", "lnQinv")


def _arguments(name, n, seed=5):
    """Levels (or probabilities, log-probabilities) and parameters that reach
    both sides of the end points, xi = +-0 and invalid parameters."""
    rng = np.random.default_rng(seed)
    mu = rng.normal(0, 3, n)
    sigma = np.exp(rng.normal(0, 1, n))
    xi = rng.choice([-1.5, -0.4, -1e-9, -0.0, 0.0, 1e-300, 0.2, 0.9, 3.0], n)
    if name in QUANTILES:
        first = rng.random(n)
        first[::17] = 0.0
        first[1::17] = 1.0
        if name.startswith("ln"):
            with np.errstate(divide="ignore"):
                first = np.log(first)
    else:
        first = mu + sigma * rng.normal(0, 4, n)
        with np.errstate(divide="ignore"):
            first[::19] = (mu - sigma / xi)[::19]  # at an end point
    sigma[::23] = -1.0
    xi[5::29] = np.nan
    return first, mu, sigma, xi


def _c_apply(clib, name, *args):
    lib = ctypes.CDLL(clib.path)
    args = [np.ascontiguousarray(v, dtype=float) for v in np.broadcast_arrays(*args)]
    out = np.empty(args[0].shape)
    f = getattr(lib, f"kvt_cdf_gev_{name}_array_ab")
    f.restype = None
    f(*(v.ctypes.data_as(ctypes.c_void_p) for v in args), out.ctypes.data_as(ctypes.c_void_p),
      ctypes.c_size_t(out.size))
    return out


@pytest.mark.parametrize("name", FUNCTIONS)
def test_ufuncs_are_the_librarys_bits_in_every_layout(clib, name):
    first, mu, sigma, xi = _arguments(name, 1200)
    f = getattr(kvt, f"gev_{name}")
    assert f.types == ["dddd->d"] and f"kvt_cdf_gev_{name}" in f.__doc__
    with np.errstate(all="ignore"):
        want = _c_apply(clib, name, first, mu, sigma, xi)
        assert_same_bits(f(first, mu, sigma, xi), want)
        assert_same_bits(f(first[::3], mu[::3], sigma[::3], xi[::3]), want[::3])
        assert_same_bits(f(first.reshape(40, 30).T, mu.reshape(40, 30).T, sigma.reshape(40, 30).T,
                           xi.reshape(40, 30).T), want.reshape(40, 30).T)
        # scalar parameters, contiguous and strided levels
        assert_same_bits(f(first, mu[7], sigma[7], xi[7]), _c_apply(clib, name, first, mu[7], sigma[7], xi[7]))
        assert_same_bits(f(first[::-2], 1.0, 2.0, -0.3), _c_apply(clib, name, first[::-2], 1.0, 2.0, -0.3))


METHODS = {"cdf": "P", "sf": "Q", "logcdf": "lnP", "logsf": "lnQ", "pdf": "pdf", "logpdf": "lnpdf",
           "hazard": "hazard", "ppf": "Pinv", "isf": "Qinv", "ppf_from_log": "lnPinv", "isf_from_log": "lnQinv"}


@pytest.mark.parametrize("method", METHODS)
def test_methods_are_the_ufuncs(clib, method):
    first, mu, sigma, xi = _arguments(METHODS[method], 300, seed=9)
    with np.errstate(all="ignore"):
        got = getattr(kvt.GEV(mu, sigma, xi), method)(first)
        assert_same_bits(got, _c_apply(clib, METHODS[method], first, mu, sigma, xi))


@pytest.mark.parametrize("xi", [-0.7, -0.1, 0.15, 0.6])
def test_as_scipy_genextreme_with_the_opposite_sign(xi):
    from scipy import stats
    d, ref = kvt.GEV(2.0, 1.5, xi), stats.genextreme(-xi, 2.0, 1.5)
    p = np.linspace(0.02, 0.98, 25)
    x = ref.ppf(p)
    np.testing.assert_allclose(d.cdf(x), ref.cdf(x), rtol=1e-12)
    np.testing.assert_allclose(d.pdf(x), ref.pdf(x), rtol=1e-11)
    np.testing.assert_allclose(d.isf(p), ref.isf(p), rtol=1e-12)
    np.testing.assert_allclose(d.support(), ref.support(), rtol=1e-15)


def test_end_points_invalid_parameters_and_rvs():
    d = kvt.GEV(1.0, 2.0, -0.5)  # upper end point 1 + 2 / 0.5 = 5
    assert d.support() == (-np.inf, 5.0)
    assert d.cdf(5.0) == 1.0 and d.sf(5.0) == 0.0 and d.median() == d.ppf(0.5)
    with pytest.warns(RuntimeWarning, match="invalid"):
        assert np.isnan(kvt.GEV(0.0, -1.0, 0.1).cdf(0.0))
    with pytest.raises(ValueError, match="Domain error"):
        kvt.GEV(0.0, [1.0, 0.0], 0.1).rvs(random_state=1)
    u = np.random.RandomState(3).random(5)
    assert_same_bits(kvt.GEV(1.0, 2.0, 0.3).rvs(5, random_state=3), kvt.GEV(1.0, 2.0, 0.3).isf(u))


# -- the fit ----------------------------------------------------------------

class FitGev(ctypes.Structure):
    _fields_ = [("method", ctypes.c_int), ("n", ctypes.c_size_t), ("weight", ctypes.c_double),
                ("mu", ctypes.c_double), ("sigma", ctypes.c_double), ("xi", ctypes.c_double),
                ("loglik", ctypes.c_double), ("cov", ctypes.c_double * 9), ("se_mu", ctypes.c_double),
                ("se_sigma", ctypes.c_double), ("se_xi", ctypes.c_double), ("index", ctypes.c_size_t),
                ("sample_min", ctypes.c_double), ("sample_max", ctypes.c_double)]


class Interval(ctypes.Structure):
    _fields_ = [("q", ctypes.c_double), ("x", ctypes.c_double), ("se", ctypes.c_double),
                ("level", ctypes.c_double), ("delta", ctypes.c_double * 2), ("profile", ctypes.c_double * 2),
                ("intervals", ctypes.c_uint)]


class ParameterInterval(ctypes.Structure):
    _fields_ = [("parameter", ctypes.c_int), ("estimate", ctypes.c_double), ("se", ctypes.c_double),
                ("level", ctypes.c_double), ("delta", ctypes.c_double * 2), ("profile", ctypes.c_double * 2),
                ("intervals", ctypes.c_uint)]


class GevTest(ctypes.Structure):
    _fields_ = [(name, ctypes.c_double) for name in
                ("loglik_gumbel", "loglik_gev", "deviance", "p_value", "aic_gumbel", "aic_gev")]


def _message(status):
    return re.escape(kvt.fit_status_message(kvt.FitStatus[status]))


def _ptr(v):
    return None if v is None else np.ascontiguousarray(v, dtype=float).ctypes.data_as(ctypes.c_void_p)


@pytest.fixture(scope="module")
def sample():
    return kvt.GEV(10.0, 3.0, 0.1).rvs(80, random_state=11)


@pytest.mark.parametrize("method,weighted", [("mle", False), ("lmom", False), ("mle", True)])
def test_fit_and_its_intervals_are_the_librarys(clib, sample, method, weighted):
    lib = ctypes.CDLL(clib.path)
    x = sample
    w = np.arange(len(x)) % 3 + 0.5 if weighted else None
    c = FitGev()
    status = getattr(lib, f"kvt_fit_gev_{method}")(_ptr(x), _ptr(w), ctypes.c_size_t(len(x)), ctypes.byref(c))
    assert status == 0
    f = kvt.fit(x, method=method, weights=w, model="gev")
    assert isinstance(f, kvt.GEVFit) and f.method == method and f.n == len(x)
    assert_same_bits([f.loc, f.scale, f.shape, f.loglik, f.se_loc, f.se_scale, f.se_shape, f.weight],
                     [c.mu, c.sigma, c.xi, c.loglik, c.se_mu, c.se_sigma, c.se_xi, c.weight])
    assert_same_bits(f.cov, np.array(c.cov[:]).reshape(3, 3))
    g = pickle.loads(pickle.dumps(f))  # the kept fit answers as the first
    for fit in (f, g):
        for q in (0.01, 1e-8):
            r = Interval()
            assert lib.kvt_fit_gev_return_level(ctypes.byref(c), _ptr(x), _ptr(w), ctypes.c_size_t(len(x)),
                                                ctypes.c_double(q), ctypes.c_double(0.9), 3,
                                                ctypes.byref(r)) == 0
            got = fit.return_level(q=q, level=0.9)
            assert_same_bits([got.x, got.se, *got.delta, *got.profile],
                             [r.x, r.se, *r.delta, *r.profile])
        if method == "lmom":
            with pytest.raises(ValueError, match=_message('BAD_FIT')):
                fit.shape_interval()
            with pytest.raises(ValueError, match=_message('BAD_FIT')):
                fit.gumbel_test()
            continue
        p = ParameterInterval()
        assert lib.kvt_fit_gev_xi_interval(ctypes.byref(c), _ptr(x), _ptr(w), ctypes.c_size_t(len(x)),
                                           ctypes.c_double(0.95), 3, ctypes.byref(p)) == 0
        s = fit.shape_interval()
        assert_same_bits([s.estimate, s.se, *s.delta, *s.profile], [p.estimate, p.se, *p.delta, *p.profile])
        t = GevTest()
        assert lib.kvt_fit_gev_gumbel_test(ctypes.byref(c), _ptr(x), _ptr(w), ctypes.c_size_t(len(x)),
                                           ctypes.byref(t)) == 0
        got = fit.gumbel_test()
        assert got.df == 1
        assert_same_bits([got.deviance, got.p_value, got.aic_gumbel, got.aic_gev, got.loglik_gumbel],
                         [t.deviance, t.p_value, t.aic_gumbel, t.aic_gev, t.loglik_gumbel])


def test_gumbel_test_against_the_gumbel_fit(sample):
    """The test's Gumbel side is kvt.fit's maximum; its p-value the
    chi-square(1) tail of its deviance (scipy)."""
    from scipy import stats
    t = kvt.fit(sample, model="gev").gumbel_test()
    assert t.loglik_gumbel == kvt.fit(sample).loglik
    assert t.deviance == pytest.approx(2 * (t.loglik_gev - t.loglik_gumbel), rel=1e-12)
    assert t.p_value == pytest.approx(stats.chi2.sf(t.deviance, 1), rel=1e-12)
    assert t.aic_gev == pytest.approx(6 - 2 * t.loglik_gev, rel=1e-14)


@pytest.mark.parametrize("x,w,status", [
    ([1.0, 2.0, 2.0, 1.0, 1.0], None, "FEW_DISTINCT"),
    ([1.0, 2.0, 3.0], [2.0, 2.0, 0.0], "FEW_DISTINCT"),
    ([0.2, 0.5, 0.8] + [1.0] * 10, None, "END_AT_MAXIMUM"),
    ([1.0, np.inf, 3.0, 4.0], None, "BAD_VALUE"),
])
def test_fit_statuses(x, w, status):
    with pytest.raises(ValueError, match=_message(status)):
        kvt.fit(x, weights=w, model="gev")


def test_bad_arguments(sample):
    f = kvt.fit(sample, model="gev")
    with pytest.raises(ValueError, match="model must be one of"):
        kvt.fit(sample, model="weibull")
    with pytest.raises(ValueError, match=_message('BAD_PROBABILITY')):
        f.return_level(q=1.5)
    with pytest.raises(ValueError, match=_message('BAD_LEVEL')):
        f.shape_interval(level=1.0)


def test_pickled_form(sample):
    f = kvt.fit(sample, model="gev")
    form = f.__getstate__()
    assert form["format"] == "kvt.GEVFit" and form["version"] == 1 and form["method"] == "mle"
    assert form["xi"] == f.shape and np.array(form["cov"]).shape == (3, 3)
    for broken, match in ((dict(form, version=2), "version 2"), ({k: v for k, v in form.items() if k != "xi"},
                                                                 "missing"), ({"format": "kvt.Fit"}, "not a")):
        with pytest.raises(ValueError, match=match):
            kvt.GEVFit.__new__(kvt.GEVFit).__setstate__(broken)
    # a fit kept with other data is refused by the library, not silently used
    other = dict(form, x=form["x"] + 1.0)
    g = kvt.GEVFit.__new__(kvt.GEVFit)
    g.__setstate__(other)
    with pytest.raises(ValueError, match=_message('DATA_MISMATCH')):
        g.return_level(100)
