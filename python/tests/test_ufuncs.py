# SPDX-License-Identifier: MIT
"""The ufuncs: the library's array functions bit for bit in every layout;
numpy's ufunc
behaviour (broadcasting, out=, where=, dtypes), floating-point warnings
through numpy.errstate, and agreement with scipy where scipy is accurate."""
import warnings

import numpy as np
import pytest

import kvt
from conftest import assert_same_bits
from inputs import FUNCTIONS, sample

N = 4000


@pytest.fixture(params=FUNCTIONS)
def name(request):
    return request.param


def test_real_ufuncs_with_docstrings(name):
    f = getattr(kvt, name)
    assert isinstance(f, np.ufunc)
    assert (f.nin, f.nout) == (3, 1)
    assert "dd" in "".join(f.types) and f.types == ["ddd->d"]
    assert f"kvt_cdf_gumbel1_{name}" in f.__doc__


# Each layout: a function of the three argument arrays giving the arguments
# to pass and the (a, b, first) elements they stand for.
LAYOUTS = {
    "contiguous": lambda x, a, b: ((x, a, b), (x, a, b)),
    "strided": lambda x, a, b: ((x[::3], a[::3], b[::3]), (x[::3], a[::3], b[::3])),
    "reversed": lambda x, a, b: ((x[::-1], a[::-1], b[::-1]), (x[::-1], a[::-1], b[::-1])),
    "scalar parameters": lambda x, a, b: ((x, a[7], b[7]), (x, a[7], b[7])),
    "scalar level": lambda x, a, b: ((x[5], a, b), (x[5], a, b)),
    "2-D, Fortran order": lambda x, a, b: (
        tuple(np.asfortranarray(v.reshape(40, -1)) for v in (x, a, b)),
        tuple(v.reshape(40, -1) for v in (x, a, b))),
    "broadcast outer": lambda x, a, b: ((x[:50, None], a[None, :60], b[None, :60]),
                                       (x[:50, None], a[None, :60], b[None, :60])),
    "unaligned": lambda x, a, b: ((_unaligned(x), a, b), (x, a, b)),
}


def _unaligned(v):
    """A copy of v whose data sits at an odd address."""
    raw = np.empty(v.size * 8 + 1, dtype=np.uint8)
    out = np.ndarray(v.shape, dtype=np.float64, buffer=raw, offset=1)
    out[...] = v
    assert not out.flags.aligned
    return out


@pytest.mark.parametrize("layout", LAYOUTS)
def test_bit_for_bit_in_every_layout(clib, name, layout):
    x, a, b = sample(name, N)
    given, meant = LAYOUTS[layout](x, a, b)
    with np.errstate(all="ignore"):
        got = getattr(kvt, name)(*given)
    assert_same_bits(got, clib.apply(name, *meant))


def test_out_and_where(clib, name):
    x, a, b = sample(name, N)
    f = getattr(kvt, name)
    want = clib.apply(name, x, a, b)
    with np.errstate(all="ignore"):
        # out= a strided view of a larger array
        big = np.full(2 * N, -7.0)
        f(x, a, b, out=big[::2])
        assert_same_bits(big[::2], want)
        assert (big[1::2] == -7.0).all()
        # the same with scalar parameters, contiguous input
        big[:] = -7.0
        f(x, a[3], b[3], out=big[::2])
        assert_same_bits(big[::2], clib.apply(name, x, a[3], b[3]))
        assert (big[1::2] == -7.0).all()
        # where= leaves the other elements as they were
        mask = np.arange(N) % 3 == 0
        out = np.full(N, 42.0)
        f(x, a, b, out=out, where=mask)
    assert_same_bits(out[mask], want[mask])
    assert (out[~mask] == 42.0).all()


def test_dtypes_cast_to_float64(clib, name):
    x, a, b = sample(name, 200)
    f = getattr(kvt, name)
    with np.errstate(all="ignore"):
        for dtype in (np.float32, np.float16, np.int32, np.int64, np.uint8):
            xs = np.abs(x).astype(dtype) if dtype in (np.uint8,) else x.astype(dtype)
            got = f(xs, a.astype(np.float32), b)
            assert got.dtype == np.float64
            assert_same_bits(got, clib.apply(name, xs.astype(float), a.astype(np.float32).astype(float), b))
        assert f(True, 1, 2).dtype == np.float64
    # Complex numbers, strings and objects have no safe cast to float64.
    for value in (np.ones(3, dtype=np.complex128), 1j, "0.5", np.array(["0.5"]), np.array([0.5], dtype=object)):
        for args in ((value, 1.0, 1.0), (0.5, value, 1.0), (0.5, 1.0, value)):
            with pytest.raises(TypeError):
                f(*args)
    with pytest.raises(TypeError):
        # long double cannot be cast to double safely: say so, do not round
        f(np.ones(3, dtype=np.longdouble), 1.0, 1.0)


def test_masked_arrays_give_masked_results(name):
    x, a, b = sample(name, 40)
    f = getattr(kvt, name)
    mask = np.arange(40) % 3 == 0
    with np.errstate(all="ignore"):
        got = f(np.ma.masked_array(x, mask=mask), a, b)
        assert isinstance(got, np.ma.MaskedArray) and (got.mask == mask).all()
        assert_same_bits(got.compressed(), f(x[~mask], a[~mask], b[~mask]))


def test_python_scalars_give_numpy_scalars(name):
    r = getattr(kvt, name)(-0.25 if name in ("lnPinv", "lnQinv") else 0.25, 2.0, 3.0)
    assert isinstance(r, np.float64)


# numpy.errstate is per thread and does not reach dask's workers.
@pytest.mark.filterwarnings("ignore::RuntimeWarning")
def test_dask_stays_lazy_and_chunking_changes_nothing(clib, name):
    da = pytest.importorskip("dask.array")
    x, a, b = sample(name, N)
    want = clib.apply(name, x, a, b)
    for chunks in (N, 1000, 333):
        dx, dA, dB = (da.from_array(v, chunks=chunks) for v in (x, a, b))
        lazy = getattr(kvt, name)(dx, dA, dB)
        assert isinstance(lazy, da.Array)
        assert_same_bits(lazy.compute(scheduler="threads"), want)


# -- floating-point errors through numpy's machinery ------------------------

# Invalid arguments: the library gives NaN and raises invalid.
INVALID = {
    "P": (0.5, 1.0, -2.0),
    "Q": (0.5, 1.0, -2.0),
    "Pinv": (-0.5, 1.0, 1.0),
    "Qinv": (1.5, 1.0, 1.0),
    "lnP": (0.5, 1.0, -2.0),
    "lnQ": (0.5, 1.0, -2.0),
    "pdf": (0.5, -1.0, 1.0),
    "lnpdf": (0.5, -1.0, 1.0),
    "hazard": (0.5, -1.0, 1.0),
    "lnPinv": (0.5, 1.0, 1.0),
    "lnQinv": (0.5, 1.0, 1.0),
}


def test_invalid_input_warns_as_numpy_log(name):
    f = getattr(kvt, name)
    args = INVALID[name]
    with pytest.warns(RuntimeWarning, match=f"invalid value encountered in {name}"):
        assert np.isnan(f(*args))
    with np.errstate(invalid="raise"), pytest.raises(FloatingPointError, match="invalid value"):
        f(*args)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with np.errstate(invalid="ignore"):
            assert np.isnan(f(*args))
        # A NaN argument is not an invalid operation: quiet, as numpy.log(nan).
        assert np.isnan(f(np.nan, 1.0, 1.0))


def test_ordinary_results_raise_nothing(name):
    if name in ("Pinv", "Qinv"):
        first = np.linspace(0.001, 0.999, 999)
    elif name in ("lnPinv", "lnQinv"):
        first = -np.geomspace(1e-3, 700.0, 999)
    else:
        first = np.linspace(-3.0, 30.0, 999)
    f = getattr(kvt, name)
    with np.errstate(all="raise"):
        f(first, 1.0 / 350.0, np.exp(1200.0 / 350.0))
        f(first, 2.0, 0.5)
        f(first[::-1], np.linspace(0.1, 1.0, 999), 1.0)
        # The exact end points of the quantiles raise no flag either.
        if name in ("Pinv", "Qinv"):
            assert np.isinf(f(np.array([0.0, 1.0]), 1.0, 1.0)).all()
        if name in ("lnPinv", "lnQinv"):
            assert np.isinf(f(np.array([-np.inf, 0.0]), 1.0, 1.0)).all()


# -- scipy, where it is accurate ---------------------------------------------

ULP = 2.0 ** -53


def test_against_scipy_where_scipy_is_accurate():
    stats = pytest.importorskip("scipy.stats")
    # The standard distribution, for which scipy forms (x - loc) / scale
    # exactly, over levels where its closed forms are accurate.  The
    # tolerance is the sum of both errors: kvt's bound, 3 (1 + kappa) ulps
    # for P and Q, c 2^-53 (|x| + 1/a) for the quantiles, and as much again
    # for scipy's same closed forms.
    g = stats.gumbel_r()
    x = np.linspace(-1.5, 30.0, 2001)
    w = np.exp(-x)
    kappa_p = w * (np.abs(x) + 2)
    kappa_q = w / np.expm1(w) * (np.abs(x) + 2)
    np.testing.assert_array_less(np.abs(kvt.P(x, 1.0, 1.0) - g.cdf(x)), 6 * (1 + kappa_p) * ULP * g.cdf(x))
    np.testing.assert_array_less(np.abs(kvt.Q(x, 1.0, 1.0) - g.sf(x)), 6 * (1 + kappa_q) * ULP * g.sf(x))
    p = np.linspace(0.001, 0.999, 999)
    for f, scipy_f in ((kvt.Pinv, g.ppf), (kvt.Qinv, g.isf)):
        want = scipy_f(p)
        np.testing.assert_array_less(np.abs(f(p, 1.0, 1.0) - want), 6 * ULP * (np.abs(want) + 1))
    # Far in the upper tail: Q(40) = e^-40 (1 - e^-40 / 2 ...) and
    # Qinv(1e-300) = 300 ln 10 to double precision.
    assert kvt.Q(40.0, 1.0, 1.0) == pytest.approx(np.exp(-40.0), rel=4 * ULP)
    assert kvt.Qinv(1e-300, 1.0, 1.0) == pytest.approx(690.7755278982137, rel=2 * ULP)


def test_version_is_the_library_version(clib):
    import importlib.metadata
    import os
    assert kvt.__version__ == importlib.metadata.version("kvt")
    # libkvt.so.1 of the same build links to libkvt.so.<its version>
    assert os.path.realpath(clib.path).endswith(".so." + kvt.__version__)
