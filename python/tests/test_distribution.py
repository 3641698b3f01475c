# SPDX-License-Identifier: MIT
"""kvt.Gumbel(loc, scale): against mpmath at high precision, also where
loc / scale is far beyond what b = exp(loc / scale) can hold; scipy's
conventions for invalid parameters; random variates by inversion."""
import warnings

import mpmath
import numpy as np
import pytest

import kvt

mpmath.mp.prec = 200
ULP = 2.0 ** -53

# (loc, scale): ordinary, loc / scale > 709.78 (b overflows), < -708.39 (b
# underflows), tiny and huge scales, a location far from 0 in scale units.
PARAMETERS = [(1200.0, 350.0), (310.0, 0.3), (-310.0, 0.3), (1e6, 1e-3), (-2.5, 1e-300),
              (1e300, 1e290), (0.0, 1e300), (5e-324, 1.0)]
PROBABILITIES = np.array([1e-300, 1e-17, 1e-8, 0.001, 0.01, 0.1, 0.3, 0.5, 0.7, 0.9, 0.99, 1 - 1e-12])


def exact_ppf(p, loc, scale):
    return mpmath.mpf(loc) - mpmath.mpf(scale) * mpmath.log(-mpmath.log(mpmath.mpf(p)))


def exact_isf(q, loc, scale):
    return mpmath.mpf(loc) - mpmath.mpf(scale) * mpmath.log(-mpmath.log1p(-mpmath.mpf(q)))


@pytest.mark.parametrize("loc, scale", PARAMETERS)
def test_quantiles_at_any_loc_and_scale(loc, scale):
    # The shifted form's bound: (c + 2) 2^-53 (|x| + |loc| + scale), c = 3.
    g = kvt.Gumbel(loc, scale)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        got_ppf, got_isf = g.ppf(PROBABILITIES), g.isf(PROBABILITIES)
    for p, got_p, got_q in zip(PROBABILITIES, got_ppf, got_isf):
        for got, want in ((got_p, exact_ppf(p, loc, scale)), (got_q, exact_isf(p, loc, scale))):
            bound = 5 * ULP * (abs(float(want)) + abs(loc) + scale)
            assert abs(mpmath.mpf(got) - want) <= bound, (loc, scale, p, got, want)


@pytest.mark.parametrize("loc, scale", PARAMETERS)
def test_distribution_functions_at_any_loc_and_scale(loc, scale):
    # Levels from 2 scales below loc to 40 above it, where x - loc is exact;
    # the bound is the library's 3 (1 + kappa) ulps with kappa =
    # w (|z| + 2) for P and w / (e^w - 1) (|z| + 2) for Q, z = (x - loc) /
    # scale, and one rounding more for 1 / scale.
    g = kvt.Gumbel(loc, scale)
    x = loc + scale * np.array([-2.0, -0.5, 0.0, 0.5, 1.0, 3.0, 10.0, 40.0])
    got_cdf, got_sf = g.cdf(x), g.sf(x)
    for xi, c, s in zip(x, got_cdf, got_sf):
        z = (mpmath.mpf(xi) - loc) / mpmath.mpf(scale)
        w = mpmath.exp(-z)
        want_c, want_s = mpmath.exp(-w), -mpmath.expm1(-w)
        kappa_c = w * (abs(z) + 2)
        kappa_s = w / mpmath.expm1(w) * (abs(z) + 2)
        assert abs(c - want_c) <= 4 * (1 + kappa_c) * ULP * want_c, (loc, scale, xi)
        assert abs(s - want_s) <= 4 * (1 + kappa_s) * ULP * want_s, (loc, scale, xi)


@pytest.mark.parametrize("loc, scale", PARAMETERS)
def test_log_forms_density_and_hazard_at_any_loc_and_scale(loc, scale):
    # The library's bounds (kvt_cdf.h) for the shifted level z = (x - loc) /
    # scale, with one rounding more for 1 / scale; out to z = 1000, where sf
    # and the density underflow and logsf is -1000.
    g = kvt.Gumbel(loc, scale)
    x = loc + scale * np.array([-2.0, -0.5, 0.0, 0.5, 1.0, 3.0, 10.0, 40.0, 1000.0])
    got = {m: getattr(g, m)(x) for m in ("logcdf", "logsf", "pdf", "logpdf", "hazard")}
    for i, xi in enumerate(x):
        z = (mpmath.mpf(xi) - loc) / mpmath.mpf(scale)
        w = mpmath.exp(-z)
        zz = abs(z) + 2
        a = 1 / mpmath.mpf(scale)
        want = {"logcdf": -w, "logsf": mpmath.log(-mpmath.expm1(-w)), "pdf": a * w * mpmath.exp(-w),
                "logpdf": mpmath.log(a) - z - w, "hazard": a * w / mpmath.expm1(w)}
        kappa = {"logcdf": zz, "logsf": w / (mpmath.expm1(w) * abs(want["logsf"])) * zz,
                 "pdf": abs(1 - w) * zz, "logpdf": abs(1 - w) * zz / abs(want["logpdf"]),
                 "hazard": abs(1 - w * mpmath.exp(w) / mpmath.expm1(w)) * zz}
        for m, v in want.items():
            # relative to the result, or where it underflows, its ulp 2^-1074
            bound = 5 * (1 + kappa[m]) * ULP * abs(v) + 2.0 ** -1074
            if m == "logpdf":
                bound += 4 * ULP * (1 + abs(mpmath.log(a)) + abs(z) + w)
            assert abs(got[m][i] - v) <= bound, (m, loc, scale, xi, got[m][i], v)


def test_quantiles_from_log_probabilities():
    g = kvt.Gumbel(310.0, 0.3)
    p = PROBABILITIES
    assert (g.ppf_from_log(np.log(p)) == g.ppf(p)).all()
    # A return period of 10^400 years: lq = -921.03..., beyond any double q.
    lq = -400 * np.log(10.0)
    want = 310 - mpmath.mpf(0.3) * mpmath.log(-mpmath.log1p(-mpmath.exp(mpmath.mpf(lq))))
    assert abs(g.isf_from_log(lq) - want) <= 5 * ULP * (abs(want) + 310.3)
    assert g.isf_from_log(-np.inf) == np.inf and g.ppf_from_log(0.0) == np.inf


def test_where_scipy_loses_the_tail():
    stats = pytest.importorskip("scipy.stats")
    # scipy's logsf is -inf from x = 745 on; the exact value is -x to double
    # precision there.
    with np.errstate(all="ignore"):
        assert stats.gumbel_r.logsf(800.0) == -np.inf
    assert kvt.Gumbel().logsf(800.0) == -800.0
    assert kvt.Gumbel().hazard(1000.0) == 1.0


def test_is_the_library_at_the_shifted_level():
    loc, scale = 310.0, 0.3
    g = kvt.Gumbel(loc, scale)
    x = np.linspace(305.0, 330.0, 101)
    p = np.linspace(0.01, 0.99, 99)
    assert (g.cdf(x) == kvt.P(x - loc, 1 / scale, 1.0)).all()
    assert (g.sf(x) == kvt.Q(x - loc, 1 / scale, 1.0)).all()
    assert (g.ppf(p) == loc + kvt.Pinv(p, 1 / scale, 1.0)).all()
    assert (g.isf(p) == loc + kvt.Qinv(p, 1 / scale, 1.0)).all()
    # The native form with b = exp(loc / scale) has lost it: b is +inf.
    with np.errstate(over="ignore"):
        assert np.isinf(kvt.Qinv(0.01, 1 / scale, np.exp(loc / scale)))


def test_moments_and_median_as_scipy():
    stats = pytest.importorskip("scipy.stats")
    for loc, scale in [(1200.0, 350.0), (-3.0, 0.25)]:
        g, s = kvt.Gumbel(loc, scale), stats.gumbel_r(loc, scale)
        for method in ("mean", "var", "std", "median"):
            assert getattr(g, method)() == pytest.approx(getattr(s, method)(), rel=4 * ULP), method


def test_broadcasting_of_parameters():
    g = kvt.Gumbel(np.array([0.0, 10.0, 20.0])[:, None], np.array([1.0, 2.0]))
    q = np.array([0.5, 0.1, 0.01, 0.001])[:, None, None]
    got = g.isf(q)
    assert got.shape == (4, 3, 2)
    for i, loc in enumerate([0.0, 10.0, 20.0]):
        for j, scale in enumerate([1.0, 2.0]):
            assert (got[:, i, j, ] == kvt.Gumbel(loc, scale).isf(q[:, 0, 0])).all()
    assert g.mean().shape == (3, 2)


DISTRIBUTION_SIDE = [("cdf", kvt.P), ("sf", kvt.Q), ("logcdf", kvt.lnP), ("logsf", kvt.lnQ),
                     ("pdf", kvt.pdf), ("logpdf", kvt.lnpdf), ("hazard", kvt.hazard)]


@pytest.mark.parametrize("method, ufunc", DISTRIBUTION_SIDE)
def test_distribution_side_is_the_ufunc_at_the_shifted_level(method, ufunc):
    """The location/scale methods form x - loc inside their loop: the bits of
    ufunc(x - loc, 1 / scale, 1), for contiguous, strided and broadcast
    arguments, scalar and per-element parameters, and special levels."""
    x = np.concatenate([np.linspace(-3e3, 3e3, 1001), [np.inf, -np.inf, np.nan, 0.0, -0.0, 1e308]])
    loc = np.linspace(-500.0, 900.0, x.size)
    scale = np.linspace(0.01, 400.0, x.size)
    cases = [(x, 1200.0, 350.0), (x[::2], loc[::2], 350.0), (x, loc, scale),
             (x[::-3], 7.0, scale[::-3]), (x[:, None], loc[:5], scale[:5]), (2.5, loc, scale)]
    for xs, ls, ss in cases:
        with np.errstate(all="ignore"):
            got = getattr(kvt.Gumbel(ls, ss), method)(xs)
            want = ufunc(np.subtract(xs, ls), 1.0 / np.asarray(ss, dtype=float), 1.0)
        assert got.shape == want.shape
        assert np.array_equal(got.view(np.int64), want.view(np.int64))


METHODS = [("cdf", 0.5), ("sf", 0.5), ("ppf", 0.5), ("isf", 0.5), ("mean",), ("var",), ("std",), ("median",)]


def _same_as_scipy(g, s, quiet=True):
    with warnings.catch_warnings(), np.errstate(all="warn"):
        warnings.simplefilter("error" if quiet else "ignore")
        got = [getattr(g, m[0])(*m[1:]) for m in METHODS]
    with warnings.catch_warnings(), np.errstate(all="ignore"):
        warnings.simplefilter("ignore")
        want = [getattr(s, m[0])(*m[1:]) for m in METHODS]
    for m, got_m, want_m in zip(METHODS, got, want):
        assert got_m == pytest.approx(want_m, rel=4 * ULP, nan_ok=True), m[0]


@pytest.mark.parametrize("loc, scale", [(np.inf, 1.0), (-np.inf, 1.0), (0.0, np.inf)])
def test_infinite_parameters_as_scipy(loc, scale):
    # The values are scipy's; the library's IEEE operations on infinities may
    # raise their flags (1 / 0 for the quantiles at scale = +inf).
    stats = pytest.importorskip("scipy.stats")
    _same_as_scipy(kvt.Gumbel(loc, scale), stats.gumbel_r(loc, scale), quiet=False)


@pytest.mark.parametrize("loc, scale", [(0.0, 0.0), (0.0, -1.0), (0.0, np.nan), (0.0, -np.inf), (np.nan, 1.0)])
def test_invalid_parameters_as_scipy(loc, scale):
    stats = pytest.importorskip("scipy.stats")
    g = kvt.Gumbel(loc, scale)
    _same_as_scipy(g, stats.gumbel_r(loc, scale))
    assert all(np.isnan(getattr(g, m[0])(*m[1:])) for m in METHODS)
    with pytest.raises(ValueError):
        g.rvs(3, random_state=1)
    # The valid part of an array of parameters is unaffected.
    mixed = kvt.Gumbel([loc, 1200.0], [scale, 350.0])
    assert np.isnan(mixed.isf(0.01)[0])
    assert mixed.isf(0.01)[1] == kvt.Gumbel(1200.0, 350.0).isf(0.01)


class ZerosFirst:
    """A generator whose first draws are exact zeros."""

    def __init__(self):
        self.rng = np.random.default_rng(3)
        self.zeros = 2

    def random(self, size):
        u = self.rng.random(size)
        k = min(self.zeros, np.size(u))
        np.asarray(u).flat[:k] = 0.0
        self.zeros -= k
        return u


def test_rvs_by_inversion_of_open_uniforms(monkeypatch):
    g = kvt.Gumbel(1200.0, 350.0)
    u = np.random.default_rng(7).random(1000)
    assert (g.rvs((10, 100), random_state=np.random.default_rng(7)) == g.isf(u).reshape(10, 100)).all()
    # An int seeds a RandomState and None is numpy's global one, as in scipy.
    u = np.random.RandomState(7).random_sample(1000)
    assert (g.rvs(1000, random_state=7) == g.isf(u)).all()
    np.random.seed(7)
    assert (g.rvs(1000) == g.isf(u)).all()
    assert g.rvs(5, random_state=np.random.RandomState(2)).shape == (5,)
    assert np.isscalar(g.rvs(random_state=1)) or g.rvs(random_state=1).shape == ()
    # A uniform 0 would be +inf: it is drawn again.
    import kvt._distribution as distribution
    monkeypatch.setattr(distribution, "_generator", lambda state: ZerosFirst())
    x = g.rvs(8)
    assert np.isfinite(x).all()
    # The sample is the distribution's: its mean within 5 standard errors.
    big = g.rvs(200_000, random_state=11)
    assert abs(big.mean() - g.mean()) < 5 * g.std() / np.sqrt(big.size)
