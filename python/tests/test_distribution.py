# SPDX-License-Identifier: MIT
"""kvt.Gumbel(loc, scale): every method against mpmath at high precision for
scales from the smallest subnormal to DBL_MAX and locations out to 1.7e308,
with no floating-point warning where the result is an ordinary double; the
R package's arithmetic bit for bit; one rule for invalid parameters; real
input only; random variates by inversion."""
import warnings

import mpmath
import numpy as np
import pytest

import kvt
from conftest import assert_same_bits
from inputs import DBL_MAX, DBL_MIN, TINY

mpmath.mp.prec = 200
ULP = 2.0 ** -53
LN2 = float.fromhex("0x1.62e42fefa39efp-1")
# The largest scale whose 1 / scale overflows; its successor has one.
TINY_SCALE = 2.0 ** -1024

# (loc, scale): ordinary; loc / scale > 709.78 (b overflows) and < -708.39 (b
# underflows); subnormal scales from the smallest up to TINY_SCALE and its
# successor; huge scales, whose 1 / scale is subnormal beyond 2^1022, up to
# DBL_MAX; |loc| up to 1.7e308, where x - loc and loc + a quantile overflow on
# the way to a double.
PARAMETERS = [(1200.0, 350.0), (310.0, 0.3), (-310.0, 0.3), (1e6, 1e-3), (-2.5, 1e-300),
              (1e300, 1e290), (0.0, 1e300), (5e-324, 1.0),
              (0.0, TINY), (0.0, 1e-310), (5.0, 1e-310), (-1e-300, TINY_SCALE),
              (0.0, np.nextafter(TINY_SCALE, 1.0)), (1e-310, DBL_MIN),
              (1e308, 1.0), (-1.7e308, 1e300), (0.0, 1.5 * 2.0 ** 1022), (0.0, DBL_MAX), (-1e308, DBL_MAX),
              (1.7e308, DBL_MAX)]
# Levels z scales from loc, out to z = 1000 where sf and the density underflow
# and logsf is -1000 (x = loc + scale z, rounded: the reference takes the x).
Z = [-2.0, -0.5, 0.0, 0.5, 1.0, 3.0, 10.0, 40.0, 1000.0]
# (x, loc, scale) whose x - loc overflows: z = -+1.89 at DBL_MAX, 2e298 at 1e10.
OVERFLOWING_DIFFERENCES = [(-1.7e308, 1.7e308, DBL_MAX), (1.7e308, -1.7e308, DBL_MAX), (1e308, -1e308, 1e10)]
with np.errstate(over="ignore"):
    LEVEL_CASES = [(x, loc, scale) for loc, scale in PARAMETERS for x in loc + scale * np.array(Z)
                   if np.isfinite(x)] + OVERFLOWING_DIFFERENCES
PROBABILITIES = np.array([1e-300, 1e-17, 1e-8, 0.001, 0.01, 0.1, 0.3, 0.5, 0.7, 0.9, 0.99, 1 - 1e-12])
QUANTILE_CASES = ([(p, loc, scale, "ppf") for loc, scale in PARAMETERS for p in PROBABILITIES]
                  + [(p, loc, scale, "isf") for loc, scale in PARAMETERS for p in PROBABILITIES]
                  + [(lp, loc, scale, "ppf_from_log") for loc, scale in PARAMETERS for lp in np.log(PROBABILITIES)]
                  + [(lq, loc, scale, "isf_from_log") for loc, scale in PARAMETERS
                     for lq in np.r_[np.log(PROBABILITIES), -400 * np.log(10.0)]])
LEVEL_METHODS = ["cdf", "sf", "logcdf", "logsf", "pdf", "logpdf", "hazard"]


def relative_error_of_a(scale):
    """|a scale - 1| for the a that the library is given: 1 / scale, or for
    a scale up to TINY_SCALE 1 / (scale 2^64) against scale 2^64."""
    k = 2.0 ** 64 if scale <= TINY_SCALE else 1.0
    with np.errstate(all="ignore"):
        a = 1.0 / (np.float64(scale) * k)
    return abs(mpmath.mpf(a) * mpmath.mpf(scale) * k - 1)


def exact_level(method, x, loc, scale):
    """The method's exact value at the double x, and its derivative in z =
    (x - loc) / scale."""
    z = (mpmath.mpf(x) - mpmath.mpf(loc)) / mpmath.mpf(scale)
    a = 1 / mpmath.mpf(scale)
    w = mpmath.exp(-z)
    e = mpmath.exp(-w)
    if method == "cdf":
        return e, w * e
    if method == "sf":
        return -mpmath.expm1(-w), -w * e
    if method == "logcdf":
        return -w, w
    if method == "logsf":
        return mpmath.log(-mpmath.expm1(-w)), -w / mpmath.expm1(w)
    if method == "pdf":
        return a * w * e, a * w * e * (w - 1)
    if method == "logpdf":
        return mpmath.log(a) - z - w, w - 1
    if method == "hazard":
        d = mpmath.expm1(w)
        return a * w / d, -a * w * (d - w * mpmath.exp(w)) / d ** 2
    raise ValueError(method)


def exact_quantile(method, first, loc, scale):
    """The exact quantile of the double first, and the standard quantile t."""
    f = mpmath.mpf(first)
    if method == "ppf":
        t = -mpmath.log(-mpmath.log(f))
    elif method == "isf":
        t = -mpmath.log(-mpmath.log1p(-f))
    elif method == "ppf_from_log":
        t = -mpmath.log(-f)
    else:
        t = -mpmath.log(-mpmath.log1p(-mpmath.exp(f)))
    return mpmath.mpf(loc) + mpmath.mpf(scale) * t, t


def is_ordinary(value):
    return DBL_MIN <= abs(float(value)) <= DBL_MAX


def evaluate(g, method, *args, ordinary):
    """g.method(*args); where the result is an ordinary double, under
    errstate(all="raise"), so that a spurious flag fails the test."""
    try:
        with np.errstate(all="raise" if ordinary else "ignore"):
            return getattr(g, method)(*args)
    except FloatingPointError as error:
        raise AssertionError(f"{method}{args!r} of {g!r}: {error}") from None


def check(got, want, bound, what):
    """got within bound of want, or the infinity of its sign where want
    overflows."""
    if np.isinf(float(want)):
        assert got == float(want), (what, got, want)
    else:
        assert abs(mpmath.mpf(got) - want) <= bound, (what, got, float(want), float(bound))


@pytest.mark.parametrize("method", LEVEL_METHODS)
def test_distribution_side_against_mpmath(method):
    # The library's bound (kvt_cdf.h) for the level z, C (1 + kappa) ulps,
    # kappa = |d ln v / dz| (|z| + 2): C ulps of v plus C (|z| + 2) ulps of z
    # carried by the derivative; with the rounding of a = 1 / scale (up to
    # 2^-51 where it is subnormal) carried likewise, and by the density's
    # factor a; the logpdf's sum ln a - z - w rounded term by term; below
    # DBL_MIN the ulp 2^-1074, or 2^64 of them for a density at a scale up to
    # TINY_SCALE, which is a subnormal result of the library times 2^64.
    got_all = []
    for x, loc, scale in LEVEL_CASES:
        v, dv = exact_level(method, x, loc, scale)
        g = kvt.Gumbel(loc, scale)
        got = evaluate(g, method, x, ordinary=is_ordinary(v))
        got_all.append(got)
        z = abs((mpmath.mpf(x) - loc) / scale)
        da = relative_error_of_a(scale)
        bound = 5 * ULP * abs(v) + (5 * ULP * (z + 2) + da * z) * abs(dv) + 2.0 ** -1074
        if method in ("pdf", "hazard"):
            bound += da * abs(v) + (2.0 ** -1010 if scale <= TINY_SCALE else 0)
        if method == "logpdf":
            bound += da + 4 * ULP * (1 + abs(mpmath.log(scale)) + z + mpmath.exp(-z))
        check(got, v, bound, (method, x, loc, scale))
    # The parameters per element give the same bits as one location and scale.
    x, loc, scale = (np.array(c) for c in zip(*LEVEL_CASES))
    with np.errstate(all="ignore"):
        assert_same_bits(getattr(kvt.Gumbel(loc, scale), method)(x), np.array(got_all))


@pytest.mark.parametrize("method", ["ppf", "isf", "ppf_from_log", "isf_from_log"])
def test_quantiles_against_mpmath(method):
    # The library's bound c 2^-53 (|x| + 1 / a) in units of the scale (c = 6
    # for Pinv and Qinv, 9.5 for the log forms), one rounding more for loc +
    # the standard quantile, the rounding of a carried by t, and two ulps of
    # 2^-1074 for a subnormal standard quantile at a scale up to TINY_SCALE.
    cases = [c[:3] for c in QUANTILE_CASES if c[3] == method]
    c = 6 if method in ("ppf", "isf") else 10
    got_all = []
    for first, loc, scale in cases:
        v, t = exact_quantile(method, first, loc, scale)
        g = kvt.Gumbel(loc, scale)
        got = evaluate(g, method, first, ordinary=is_ordinary(v))
        got_all.append(got)
        bound = (c * ULP * (abs(v) + abs(loc) + scale * (abs(t) + 1)) + relative_error_of_a(scale) * scale * abs(t)
                 + 2.0 ** -1073)
        check(got, v, bound, (method, first, loc, scale))
    first, loc, scale = (np.array(c) for c in zip(*cases))
    with np.errstate(all="ignore"):
        assert_same_bits(getattr(kvt.Gumbel(loc, scale), method)(first), np.array(got_all))


def test_moments_and_median_against_mpmath():
    gamma, var1 = mpmath.euler, mpmath.pi ** 2 / 6
    for loc, scale in PARAMETERS:
        g = kvt.Gumbel(loc, scale)
        s = mpmath.mpf(scale)
        for method, want, bound in (("mean", loc + gamma * s, 2 * ULP * (abs(loc) + s)),
                                    ("std", mpmath.sqrt(var1) * s, 2 * ULP * mpmath.sqrt(var1) * s),
                                    ("var", var1 * s ** 2, 3 * ULP * var1 * s ** 2)):
            got = evaluate(g, method, ordinary=is_ordinary(want))
            check(got, want, bound + 2.0 ** -1074, (method, loc, scale))
        # the median loc - ln(ln 2) scale to an ulp, plus the constant's 2^-104 scale
        want = loc - mpmath.log(mpmath.log(2)) * s
        got = evaluate(g, "median", ordinary=is_ordinary(want))
        check(got, want, ULP * abs(want) + 2.0 ** -104 * s + 2.0 ** -1074, ("median", loc, scale))
        assert evaluate(g, "mode", ordinary=is_ordinary(loc)) == loc


def test_subnormal_scale_as_reported():
    # Gumbel(0, 1e-310) at x = 1e-310 (z = 1 exactly) and p = 0.5, where R's
    # pgumbel1 and qgumbel1 give 0.6922006275553464 and 3.6651292058165e-311;
    # the density, e^-1 e^-e^-1 / 1e-310 = 2.5e309, overflows.
    with np.errstate(all="raise"):
        g = kvt.Gumbel(0.0, 1e-310)
        assert g.cdf(1e-310) == float(mpmath.exp(-mpmath.exp(-1))) == 0.6922006275553464
    with np.errstate(all="ignore"):
        median = g.median()
    assert median == 3.6651292058165e-311
    assert abs(median - -mpmath.mpf(1e-310) * mpmath.log(mpmath.log(2))) <= 2.0 ** -1074
    with pytest.warns(RuntimeWarning, match="overflow encountered in pdf"):
        assert g.pdf(1e-310) == np.inf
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


# (loc, scale) for the moments of higher order and the entropy: ordinary,
# loc far from the spread, loc cancelling the mean (loc = -gamma scale), and
# scales whose entropy is near its zero at exp(-1 - gamma) = 0.2065494...
MOMENT_PARAMETERS = [(0.0, 1.0), (1200.0, 350.0), (-3.0, 0.25), (1e6, 1e-3), (-2.5, 1e-100), (0.0, 1e100),
                     (-0.5772156649015329, 1.0), (-57.72156649015329, 100.0), (5.0, 0.2065494010549923)]
ENTROPY_SCALES = [1.0, 350.0, 1e-300, TINY, 1e300, DBL_MAX, 0.1, 0.4, 0.2, 0.21, 0.10327470052749616,
                  0.41309880210998464, 0.2065494010549923, np.nextafter(0.2065494010549923, 1.0),
                  np.nextafter(0.2065494010549923, 0.0)]


def standard_raw_moment(n):
    """E[Z^n] of the standard law, (-1)^n Gamma^(n)(1): E[exp(t Z)] = Gamma(1 - t)."""
    return (-1) ** n * mpmath.diff(mpmath.gamma, 1, n)


def test_higher_moments_and_entropy_against_mpmath():
    zeta3, pi = mpmath.zeta(3), mpmath.pi
    skewness = 12 * mpmath.sqrt(6) * zeta3 / pi ** 3
    for loc, scale in PARAMETERS:
        g = kvt.Gumbel(loc, scale)
        with np.errstate(all="raise"):
            assert g.skewness() == float(skewness) and g.kurtosis() == 2.4, (loc, scale)
        with np.errstate(all="ignore"):
            assert g.stats("mvsk") == (g.mean(), g.var(), g.skewness(), g.kurtosis())
    for scale in ENTROPY_SCALES:
        want = mpmath.log(mpmath.mpf(scale)) + 1 + mpmath.euler
        with np.errstate(all="raise"):
            got = kvt.Gumbel(0.0, scale).entropy()
        assert abs(got - want) <= 4 * ULP * abs(want), (scale, got, float(want))  # two ulps
    with mpmath.workdps(60):
        standard = [standard_raw_moment(n) for n in range(13)]
    for loc, scale in MOMENT_PARAMETERS:
        g = kvt.Gumbel(loc, scale)
        # an ordinary moment warns of nothing, one beyond DBL_MAX (at scale
        # 1e100) of its overflow alone
        with np.errstate(all="raise", over="ignore"):
            got = g.moment(np.arange(13.0))
        for n in range(13):
            L, s = mpmath.mpf(loc), mpmath.mpf(scale)
            want = mpmath.fsum(mpmath.binomial(n, j) * L ** (n - j) * s ** j * standard[j] for j in range(n + 1))
            check(got[n], want, 2 * ULP * abs(want), (n, loc, scale))
        # mean() is loc + gamma scale rounded twice, moment(1) the nearer
        assert g.moment(1) == pytest.approx(g.mean(), rel=0, abs=2 * ULP * (abs(loc) + scale))
    assert kvt.Gumbel(0.0, 1.0).moment(0) == 1.0
    for order in (-1, 1.5, np.nan, [1, 2.5], 1025):
        with pytest.raises(ValueError, match="order must be"):
            kvt.Gumbel().moment(order)
    with pytest.raises(ValueError, match="moments must be"):
        kvt.Gumbel().stats("mvx")


def test_interval_support_and_expect():
    g = kvt.Gumbel(1200.0, 350.0)
    lo, hi = g.interval([0.0, 0.5, 0.95, 1.0])
    for c, a, b in zip([0.0, 0.5, 0.95, 1.0], lo, hi):
        tail = mpmath.mpf((1.0 - c) / 2.0)
        if c == 1.0:
            assert (a, b) == (-np.inf, np.inf)
            continue
        # P(X <= a) = tail = P(X > b)
        want_a = 1200 - 350 * mpmath.log(-mpmath.log(tail))
        want_b = 1200 - 350 * mpmath.log(-mpmath.log1p(-tail))
        assert abs(a - want_a) <= 4 * ULP * abs(want_a) and abs(b - want_b) <= 4 * ULP * abs(want_b), c
    assert np.isnan(g.interval([-0.1, 1.1, np.nan])).all()
    assert g.support() == (-np.inf, np.inf)
    support = kvt.Gumbel([0.0, np.nan], [1.0, 1.0]).support()
    assert support[0][0] == -np.inf and np.isnan(support[0][1]) and np.isnan(support[1][1])
    # expect: integrals of the library's density, against the moments and the cdf
    assert g.expect() == pytest.approx(g.mean(), rel=1e-12)
    assert g.expect(lambda x: x ** 3) == pytest.approx(g.moment(3), rel=1e-12)
    assert g.expect(lambda x: x * x, lb=1000.0, ub=2000.0) == pytest.approx(
        float(mpmath.quad(lambda x: x * x * mpmath.exp(-(x - 1200) / 350 - mpmath.exp(-(x - 1200) / 350)) / 350,
                          [1000, 1200, 2000])), rel=1e-12)
    p = g.cdf(2000.0) - g.cdf(1000.0)
    assert g.expect(lb=1000.0, ub=2000.0, conditional=True) == pytest.approx(
        g.expect(lb=1000.0, ub=2000.0) / p, rel=1e-14)
    assert g.expect(lambda x: 1.0, ub=1500.0) == pytest.approx(g.cdf(1500.0), rel=1e-12)
    assert np.isnan(kvt.Gumbel(0.0, -1.0).expect())
    with pytest.raises(ValueError, match="one loc and one scale"):
        kvt.Gumbel([0.0, 1.0], 1.0).expect()
    for bad in (kvt.Gumbel(np.nan, 1.0), kvt.Gumbel(0.0, 0.0)):
        with np.errstate(invalid="ignore"):
            assert np.isnan(bad.moment(2)) and np.isnan(bad.interval(0.5)).all()


# Every method name of kvt.Gumbel that scipy.stats.gumbel_r has, with its
# arguments after which loc and scale come in the unfrozen form.
SCIPY_METHODS = {"cdf": ([-1.0, 0.3, 2.0, 8.0],), "sf": ([-1.0, 0.3, 2.0, 8.0],),
                 "logcdf": ([-1.0, 0.3, 2.0, 8.0],), "logsf": ([-1.0, 0.3, 2.0, 8.0],),
                 "pdf": ([-1.0, 0.3, 2.0, 8.0],), "logpdf": ([-1.0, 0.3, 2.0, 8.0],),
                 "ppf": ([0.01, 0.5, 0.9, 0.999],), "isf": ([0.01, 0.5, 0.9, 0.999],), "moment": (3,), "interval": (0.9,),
                 "mean": (), "var": (), "std": (), "median": (), "entropy": (), "support": ()}


@pytest.mark.parametrize("method", sorted(SCIPY_METHODS))
def test_frozen_and_unfrozen_as_scipy(method):
    stats = pytest.importorskip("scipy.stats")
    args = SCIPY_METHODS[method]
    loc, scale = np.array([[-3.0], [0.5], [12.0]]), np.array([0.25, 1.0, 2.0, 7.0])
    if method == "moment":
        loc = loc[1:]  # scipy's own sum of powers loses digits where loc is far from 0
    want = getattr(stats.gumbel_r, method)(*args, loc=loc, scale=scale)
    for got in (getattr(kvt.gumbel, method)(*args, loc=loc, scale=scale),
                getattr(kvt.gumbel, method)(*args, loc, scale),
                getattr(kvt.gumbel(loc, scale), method)(*args)):
        np.testing.assert_allclose(np.broadcast_arrays(*got) if method in ("interval", "support") else got,
                                   np.broadcast_arrays(*want) if method in ("interval", "support") else want,
                                   rtol=1e-12 if method != "moment" else 1e-9,
                                   # scipy's logsf is 0 where it is below an ulp of 1 in magnitude
                                   atol=1e-15 if method == "logsf" else 0)
    assert np.shape(getattr(kvt.gumbel, method)(*args, loc=loc, scale=scale)) == np.shape(want)
    frozen = stats.gumbel_r(1.5, 2.0)
    np.testing.assert_allclose(getattr(kvt.Gumbel(1.5, 2.0), method)(*args), getattr(frozen, method)(*args),
                               rtol=1e-12)


def test_stats_expect_and_rvs_unfrozen_as_scipy():
    stats = pytest.importorskip("scipy.stats")
    loc, scale = np.array([-3.0, 0.5, 12.0]), 2.0
    for moments in ("m", "mv", "mvsk", "ks"):
        got = kvt.gumbel.stats(loc, scale, moments=moments)
        want = stats.gumbel_r.stats(loc, scale, moments=moments)
        np.testing.assert_allclose(got, want, rtol=1e-12)
    np.testing.assert_allclose(kvt.gumbel.stats(moments="mvsk"), stats.gumbel_r.stats(moments="mvsk"), rtol=1e-14)
    assert kvt.gumbel.expect(lambda x: x * x, loc=1.0, scale=2.0, lb=0.0) == pytest.approx(
        stats.gumbel_r.expect(lambda x: x * x, loc=1.0, scale=2.0, lb=0.0), rel=1e-10)
    assert kvt.gumbel.expect(loc=1.0, scale=2.0, lb=0.0, ub=3.0, conditional=True) == pytest.approx(
        stats.gumbel_r.expect(loc=1.0, scale=2.0, lb=0.0, ub=3.0, conditional=True), rel=1e-10)
    assert_same_bits(kvt.gumbel.rvs(1.0, 2.0, size=5, random_state=3),
                     kvt.Gumbel(1.0, 2.0).rvs(5, random_state=3))
    g = kvt.gumbel(1.0, 2.0)
    assert isinstance(g, kvt.Gumbel) and (g.loc, g.scale) == (1.0, 2.0)
    assert kvt.gumbel.logsf(800.0) == -800.0  # where scipy's underflows to -inf


def test_broadcasting_of_parameters():
    g = kvt.Gumbel(np.array([0.0, 10.0, 20.0])[:, None], np.array([1.0, 2.0]))
    q = np.array([0.5, 0.1, 0.01, 0.001])[:, None, None]
    got = g.isf(q)
    assert got.shape == (4, 3, 2)
    for i, loc in enumerate([0.0, 10.0, 20.0]):
        for j, scale in enumerate([1.0, 2.0]):
            assert (got[:, i, j, ] == kvt.Gumbel(loc, scale).isf(q[:, 0, 0])).all()
    assert g.mean().shape == (3, 2)


# Each method, the native function it evaluates and how loc and scale enter.
NATIVE = {"cdf": (kvt.P, "distribution"), "sf": (kvt.Q, "distribution"), "logcdf": (kvt.lnP, "distribution"),
          "logsf": (kvt.lnQ, "distribution"), "pdf": (kvt.pdf, "density"), "logpdf": (kvt.lnpdf, "log density"),
          "hazard": (kvt.hazard, "density"), "ppf": (kvt.Pinv, "quantile"), "isf": (kvt.Qinv, "quantile"),
          "ppf_from_log": (kvt.lnPinv, "quantile"), "isf_from_log": (kvt.lnQinv, "quantile")}


def r_package(method, first, loc, scale):
    """The location/scale arithmetic that the library states, which R's
    functions get from the library too, in numpy over the public ufuncs:
    F(x - loc, 1 / scale, 1) and loc + F(p, 1 / scale, 1); where 1 / scale
    overflows, z and the scale 2^64 times larger, a density 2^64 times the
    result, a log density plus 64 ln 2, a quantile loc plus 2^-64 times it;
    NaN for invalid parameters (here also an infinite loc or scale)."""
    ufunc, kind = NATIVE[method]
    first, loc, scale = np.broadcast_arrays(*(np.asarray(v, dtype=float) for v in (first, loc, scale)))
    with np.errstate(all="ignore"):
        a = 1.0 / scale
        tiny = ~(a <= DBL_MAX)
        a = np.where(tiny, 1.0 / np.ldexp(scale, 64), a)
        if kind == "quantile":
            y = ufunc(first, a, 1.0)
            result = loc + np.where(tiny, np.ldexp(y, -64), y)
        else:
            z = first - loc
            y = ufunc(np.where(tiny, np.ldexp(z, 64), z), a, 1.0)
            if kind == "density":
                y = np.where(tiny, np.ldexp(y, 64), y)
            elif kind == "log density":
                y = np.where(tiny, y + 64 * LN2, y)
            result = y
    valid = np.isfinite(loc) & (scale > 0) & np.isfinite(scale)
    return np.where(valid, result, np.nan)


@pytest.mark.parametrize("method", NATIVE)
def test_the_arithmetic_of_the_r_package(method):
    """The bits of r_package for contiguous, strided and broadcast arguments,
    one location and scale or one per element, subnormal and invalid
    parameters mixed in, special arguments; except where x - loc or the
    standard quantile overflows, which r_package takes as infinite."""
    quantile = NATIVE[method][1] == "quantile"
    if quantile:
        first = np.concatenate([np.linspace(0.0, 1.0, 1001), [0.5, np.nan, 1e-300, 1 - 1e-16, 5e-324]])
        if method.endswith("_from_log"):
            with np.errstate(divide="ignore"):
                first = np.log(first)
    else:
        first = np.concatenate([np.linspace(-3e3, 3e3, 1001), [np.inf, -np.inf, np.nan, 0.0, -0.0, 1e-310, 1e308]])
    n = first.size
    loc = np.linspace(-500.0, 900.0, n)
    scale = np.linspace(0.01, 400.0, n)
    mixed = scale.copy()
    mixed[::7] = TINY
    mixed[1::7] = 1e-310
    mixed[2::7] = TINY_SCALE
    mixed[3::7] = np.nextafter(TINY_SCALE, 1.0)
    mixed[4::11] = np.array([0.0, -1.0, np.nan, np.inf])[np.arange(mixed[4::11].size) % 4]
    mixed_loc = loc.copy()
    mixed_loc[5::13] = np.array([np.inf, -np.inf, np.nan])[np.arange(mixed_loc[5::13].size) % 3]
    cases = [(first, 1200.0, 350.0), (first[::2], loc[::2], 350.0), (first, loc, scale), (first, mixed_loc, mixed),
             (first[::-3], 7.0, mixed[::-3]), (first[:, None], loc[:5], mixed[:5]), (first[7], loc, mixed),
             (first, 0.0, 1e-310), (first, 5.0, TINY), (first, 1e-300, TINY_SCALE), (first, 0.0, 1e300)]
    if not quantile:
        # Either side of TINY_SCALE, out to densities below 2^-958, which
        # the rescaled form has only as a subnormal times 2^64.
        for s in (1e-310, TINY_SCALE, np.nextafter(TINY_SCALE, 1.0), 2.0 ** -1023):
            cases.append((s * np.array([-2.0, 0.0, 1.0, 40.0, 1000.0, 1400.0, 1450.0]), 0.0, s))
    for xs, ls, ss in cases:
        with np.errstate(all="ignore"):
            got = getattr(kvt.Gumbel(ls, ss), method)(xs)
        assert_same_bits(got, r_package(method, xs, ls, ss))


def test_where_the_r_package_overflows():
    # x - loc beyond DBL_MAX: r_package takes z = +inf (cdf 1); the true z is
    # 3.4e308 / DBL_MAX = 1.89.  Likewise loc + a quantile beyond DBL_MAX.
    x, loc, scale = 1.7e308, -1.7e308, DBL_MAX
    z = (mpmath.mpf(x) - loc) / scale
    with np.errstate(all="ignore"):
        assert r_package("cdf", x, loc, scale) == 1.0
        assert r_package("isf", 0.3, -1e308, DBL_MAX) == np.inf
    with np.errstate(all="raise"):
        got = kvt.Gumbel(loc, scale).cdf(x)
        assert abs(got - mpmath.exp(-mpmath.exp(-z))) <= 8 * ULP
        assert kvt.Gumbel(-1e308, DBL_MAX).isf(0.3) == pytest.approx(8.532965622100704e307, rel=8 * ULP)


# Every way a parameter can be invalid: scale 0, negative, infinite or NaN,
# loc infinite or NaN.
INVALID_PARAMETERS = [(0.0, 0.0), (0.0, -0.0), (0.0, -1.0), (0.0, -TINY), (0.0, np.nan), (0.0, np.inf),
                      (0.0, -np.inf), (np.inf, 1.0), (-np.inf, 1.0), (np.nan, 1.0), (np.nan, np.nan)]
ARGUMENTS = {"cdf": 0.5, "sf": 0.5, "logcdf": 0.5, "logsf": 0.5, "pdf": 0.5, "logpdf": 0.5, "hazard": 0.5,
             "ppf": 0.5, "isf": 0.5, "ppf_from_log": -0.5, "isf_from_log": -0.5}
ALL_METHODS = [(m, (a,)) for m, a in ARGUMENTS.items()] + [
    (m, ()) for m in ("mean", "var", "std", "median", "mode", "skewness", "kurtosis", "entropy")]


@pytest.mark.parametrize("loc, scale", INVALID_PARAMETERS)
def test_invalid_parameters_give_nan_and_the_invalid_warning(loc, scale):
    # The library's rule: NaN, raising invalid (numpy's warning) unless loc
    # or scale is a NaN, which raises nothing.
    g = kvt.Gumbel(loc, scale)
    warns = not (np.isnan(loc) or np.isnan(scale))
    for method, args in ALL_METHODS + [("moment", (3,))]:
        calls = [args]
        if args and method != "moment":  # also at special arguments, in an array of several
            calls.append((np.array([np.inf, -np.inf, 0.0, np.nan, args[0]]),))
        for call in calls:
            with np.errstate(all="raise", invalid="ignore"):
                assert np.isnan(getattr(g, method)(*call)).all(), method
            with np.errstate(all="raise"):
                if warns:
                    with pytest.raises(FloatingPointError, match="invalid value"):
                        getattr(g, method)(*call)
                else:
                    getattr(g, method)(*call)
    with pytest.raises(ValueError, match="Domain error"):
        g.rvs(3, random_state=1)
    # The valid part of an array of parameters is unaffected.
    mixed = kvt.Gumbel([loc, 1200.0], [scale, 350.0])
    for method, args in ALL_METHODS:
        with np.errstate(invalid="ignore"):
            got = getattr(mixed, method)(*args)
        assert np.isnan(got[0]) and got[1] == getattr(kvt.Gumbel(1200.0, 350.0), method)(*args), method


# -- real input only ----------------------------------------------------------

NOT_REAL = [1 + 2j, np.array([1.0, 2.0], dtype=complex), "1.5", np.array(["1", "2"]), [b"1"],
            np.array([1.0], dtype=object), np.array(["2020-01-01"], dtype="datetime64[D]")]


@pytest.mark.parametrize("value", NOT_REAL, ids=lambda v: type(v).__name__ + "-" + str(np.asarray(v).dtype))
def test_complex_and_string_input_is_refused(value):
    g = kvt.Gumbel(1200.0, 350.0)
    for method, args in ALL_METHODS:
        if args:
            with pytest.raises(TypeError):
                getattr(g, method)(value)
    with pytest.raises(TypeError, match="loc must be real numbers"):
        kvt.Gumbel(value, 1.0)
    with pytest.raises(TypeError, match="scale must be real numbers"):
        kvt.Gumbel(0.0, value)
    # as the ufuncs of the native form do
    with pytest.raises(TypeError):
        kvt.P(value, 1.0, 1.0)


def test_masked_arrays_keep_their_mask():
    g = kvt.Gumbel(1200.0, 350.0)
    x = np.ma.masked_array([1000.0, 1e9, 1500.0], mask=[False, True, False])
    for method, args in ALL_METHODS:
        if args:
            first = x if method in LEVEL_METHODS else np.ma.masked_array([0.1, 0.7, 0.9], mask=x.mask)
            if method.endswith("_from_log"):
                first = np.ma.masked_array(np.log(first.data), mask=x.mask)
            got = getattr(g, method)(first)
            assert isinstance(got, np.ma.MaskedArray) and (got.mask == x.mask).all(), method
            assert_same_bits(got.compressed(), getattr(g, method)(first.compressed()))
    masked_loc = kvt.Gumbel(np.ma.masked_array([1200.0, 0.0], mask=[False, True]), 350.0)
    assert masked_loc.isf(0.01).mask.tolist() == [False, True]
    assert masked_loc.mean().mask.tolist() == [False, True]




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


# -- the library's bits ---------------------------------------------------------

# Hard cases of the location/scale form: subnormal scales, |loc| near 1e300
# and beyond, loc / scale past 709.78 (b overflows), x - loc or loc plus the
# quantile beyond DBL_MAX (halves), 1 / scale subnormal, invalid parameters.
HARD_PARAMETERS = [(0.0, 1e-310), (0.0, TINY), (1e-320, TINY), (0.0, TINY_SCALE), (1e300, 1e284),
                   (-1e300, 1e298), (310.0, 0.3), (1e6, 1e-3), (-1.7e308, DBL_MAX), (1.7e308, DBL_MAX),
                   (-1e308, 1e308), (0.0, 1.5 * 2.0 ** 1022), (1200.0, 350.0), (0.0, 0.0), (np.inf, 1.0),
                   (np.nan, 1.0), (0.0, -1.0)]
HARD_LEVELS = [0.0, 1e-310, 3e-323, 1e300 + 1e285, -1e300, 310.5, 1e308, -1e308, 1.7e308, -1.7e308, 1500.0,
               np.inf, -np.inf, np.nan]
HARD_PROBABILITIES = [0.0, 1e-300, TINY, 0.01, 0.5, 0.99, 1.0, np.nan]
LS_NAMES = {"cdf": "P", "sf": "Q", "logcdf": "lnP", "logsf": "lnQ", "pdf": "pdf", "logpdf": "lnpdf",
            "hazard": "hazard", "ppf": "Pinv", "isf": "Qinv", "ppf_from_log": "lnPinv", "isf_from_log": "lnQinv"}
LS_MOMENTS = {"mean": "mean", "median": "median", "mode": "mode", "var": "variance", "std": "sd",
              "skewness": "skewness", "kurtosis": "kurtosis", "entropy": "entropy"}


@pytest.mark.parametrize("method", sorted(LS_NAMES))
def test_methods_are_the_librarys_bits(clib, method):
    if NATIVE[method][1] == "quantile":
        first = np.array(HARD_PROBABILITIES)
        if method.endswith("_from_log"):
            with np.errstate(divide="ignore"):
                first = np.log(first)
    else:
        first = np.array(HARD_LEVELS)
    loc, scale = (np.array(v)[:, None] for v in zip(*HARD_PARAMETERS))
    want = clib.apply(LS_NAMES[method] + "_ls", first, loc, scale)
    with np.errstate(all="ignore"):
        # one location and scale per call, per element, and strided
        for i, (l, s) in enumerate(HARD_PARAMETERS):
            assert_same_bits(getattr(kvt.Gumbel(l, s), method)(first), want[i])
        assert_same_bits(getattr(kvt.Gumbel(loc, scale), method)(first), want)
        assert_same_bits(getattr(kvt.Gumbel(loc[::-1], scale[::-1]), method)(first[::-1]), want[::-1, ::-1])


def test_moments_are_the_librarys_bits(clib):
    loc, scale = (np.array(v) for v in zip(*HARD_PARAMETERS))
    with np.errstate(all="ignore"):
        for method, name in LS_MOMENTS.items():
            assert_same_bits(getattr(kvt.Gumbel(loc, scale), method)(), clib.apply(name + "_ls", loc, scale))
        order = np.arange(6.0)[:, None]
        assert_same_bits(kvt.Gumbel(loc, scale).moment(order), clib.apply("moment_ls", order, loc, scale))
