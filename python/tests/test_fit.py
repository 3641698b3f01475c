# SPDX-License-Identifier: MIT
"""kvt.fit and kvt.fit_axis: the library's fitting module bit for bit, its
errors as ValueError with its messages, the axis fit in every layout and
NaN policy, on dask arrays, under xarray.apply_ufunc and on a
dask.distributed cluster of worker processes."""
import copyreg
import ctypes
import pickle
import re
import struct
import warnings

import mpmath
import numpy as np
import pytest

import kvt
from conftest import assert_same_bits

SERIES = kvt.Gumbel(1200.0, 350.0).rvs(67, random_state=4)


def _c_fit_structure():
    """kvt_fit_gumbel1 for ctypes: the public fields, then the state's
    (kvt_fit_gumbel1_state), to the size of the package's own build."""
    public = [("method", ctypes.c_int), ("n", ctypes.c_size_t), ("weight", ctypes.c_double),
              ("mu", ctypes.c_double), ("beta", ctypes.c_double), ("a", ctypes.c_double),
              ("ln_b", ctypes.c_double), ("loglik", ctypes.c_double), ("cov", ctypes.c_double * 4),
              ("se_mu", ctypes.c_double), ("se_beta", ctypes.c_double), ("index", ctypes.c_size_t)]
    state = [("origin", ctypes.c_double), ("scale_exp", ctypes.c_int), ("weight_exp", ctypes.c_int)] + [
        (name, ctypes.c_double) for name in ("mu_u", "beta_u", "v", "g", "mean_u", "weight_u")]
    return type("CFit", (ctypes.Structure,), {"_fields_": public + state})


CFit = _c_fit_structure()
assert ctypes.sizeof(CFit) == kvt._fit.STRUCT_SIZE


class CReturnLevel(ctypes.Structure):
    _fields_ = [("q", ctypes.c_double), ("x", ctypes.c_double), ("se", ctypes.c_double),
                ("level", ctypes.c_double), ("delta", ctypes.c_double * 2),
                ("profile", ctypes.c_double * 2), ("intervals", ctypes.c_uint)]


@pytest.fixture(scope="module")
def cfit(clib):
    """The C fitting functions through ctypes."""
    lib = ctypes.CDLL(clib.path)
    lib.kvt_fit_status_message.restype = ctypes.c_char_p
    pointer = ctypes.POINTER(ctypes.c_double)

    def fit(method, x, w=None):
        x = np.ascontiguousarray(x, dtype=float)
        out = CFit()
        w = None if w is None else np.ascontiguousarray(w, dtype=float)
        wp = None if w is None else w.ctypes.data_as(pointer)
        status = getattr(lib, f"kvt_fit_gumbel1_{method}")(x.ctypes.data_as(pointer), wp,
                                                            ctypes.c_size_t(x.size), ctypes.byref(out))
        return status, out

    def return_level(f, x, q, level=0.95, intervals=kvt._fit.INTERVAL_BOTH):
        x = np.ascontiguousarray(x, dtype=float)
        out = CReturnLevel()
        status = lib.kvt_fit_gumbel1_return_level(ctypes.byref(f), x.ctypes.data_as(pointer), None,
                                                  ctypes.c_size_t(x.size), ctypes.c_double(q),
                                                  ctypes.c_double(level), ctypes.c_uint(intervals),
                                                  ctypes.byref(out))
        return status, out

    def message(status):
        return lib.kvt_fit_status_message(status).decode()

    return fit, return_level, message


@pytest.mark.parametrize("method", ["mle", "lmom"])
def test_fit_is_the_library_bit_for_bit(cfit, method):
    c_fit, c_return_level, _ = cfit
    status, want = c_fit(method, SERIES)
    assert status == kvt.FitStatus.OK
    got = kvt.fit(SERIES, method)
    assert (got.loc, got.scale, got.a, got.ln_b, got.loglik) == (want.mu, want.beta, want.a, want.ln_b,
                                                                  want.loglik)
    assert (got.n, got.weight, got.se_loc, got.se_scale) == (want.n, want.weight, want.se_mu, want.se_beta)
    assert_same_bits(got.cov.reshape(-1), np.array(want.cov[:]))
    for level in (0.5, 0.95, 0.999):
        r = got.return_level([2, 10, 100, 1000, 1e6], level=level)
        for i, q in enumerate(r.q):
            status, w = c_return_level(want, SERIES, q, level)
            assert status == kvt.FitStatus.OK
            assert_same_bits(np.r_[r.x[i], r.se[i], r.delta[i], r.profile[i]],
                             np.r_[w.x, w.se, w.delta[:], w.profile[:]])
    # An L-moment fit has no profile interval.
    assert np.isnan(got.return_level(100).profile).all() == (method == "lmom")


def test_weights_reach_the_library(cfit):
    c_fit, _, _ = cfit
    w = np.arange(SERIES.size) % 3
    status, want = c_fit("mle", SERIES, w)
    got = kvt.fit(SERIES, weights=w)
    assert (got.loc, got.scale, got.weight) == (want.mu, want.beta, want.weight)
    with pytest.raises(ValueError, match="length"):
        kvt.fit(SERIES, weights=w[:-1])


def _levels(f):
    r = f.return_level([2, 100, 1e4])
    return np.r_[r.x, r.se, r.delta.ravel(), r.profile.ravel()]


class _OldPickle:
    """What pickling a kvt.Fit of kvt 1.3 produced: its attributes, the state
    as the raw bytes of the C structure."""

    def __init__(self, attributes):
        self.attributes = attributes

    def __reduce__(self):
        return copyreg._reconstructor, (kvt.Fit, object, None), self.attributes


@pytest.mark.parametrize("method", ["mle", "lmom"])
def test_pickle_keeps_the_state(cfit, method):
    c_fit, _, _ = cfit
    w = 1.0 + np.arange(SERIES.size) % 3
    f = kvt.fit(SERIES, method, w)
    form = f.__getstate__()
    # the documented form: named numbers, no bytes
    assert (form["format"], form["version"], form["method"]) == ("kvt.Fit", 1, method)
    assert set(form["state"]) == {"origin", "scale_exp", "weight_exp", "mu_u", "beta_u", "v", "g",
                                  "mean_u", "weight_u"}
    assert not any(isinstance(v, bytes) for v in list(form.values()) + list(form["state"].values()))
    _, want = c_fit(method, SERIES, w)
    assert form["state"]["scale_exp"] == want.scale_exp and form["state"]["mu_u"] == want.mu_u
    g = pickle.loads(pickle.dumps(f))
    assert (g.method, g.loc, g.scale, g.loglik) == (f.method, f.loc, f.scale, f.loglik)
    assert_same_bits(_levels(g), _levels(f))
    if method == "mle":
        # the state is what the library reads: altered, the sample is no longer the fit's
        form["state"]["mean_u"] *= 1.5
        g.__setstate__(form)
        with pytest.raises(ValueError, match=kvt.fit_status_message(kvt.FitStatus.DATA_MISMATCH)):
            g.return_level(100, intervals="profile")
    for broken, match in ((dict(form, version=99), "version 99"), ({**form, "state": {}}, "not a pickled"),
                          ({"something": 1}, "not a pickled")):
        with pytest.raises(ValueError, match=match):
            kvt.Fit.__new__(kvt.Fit).__setstate__(broken)


def test_pickle_of_kvt_1_3_still_loads(cfit):
    c_fit, _, _ = cfit
    f = kvt.fit(SERIES)
    _, c = c_fit("mle", SERIES)
    assert c.scale_exp != 0  # the packing matters
    raw = bytearray(bytes(c))
    struct.pack_into("d", raw, CFit.scale_exp.offset, c.scale_exp + 4096.0 * c.weight_exp)
    attributes = {"_state": bytes(raw), "_x": f._x, "_w": None, "method": "mle", "n": f.n, "loc": f.loc}
    g = pickle.loads(pickle.dumps(_OldPickle(attributes)))
    assert (g.loc, g.scale, g.se_loc, g.n) == (f.loc, f.scale, f.se_loc, f.n)
    assert_same_bits(_levels(g), _levels(f))
    short = pickle.dumps(_OldPickle(dict(attributes, _state=bytes(raw[:-8]))))
    with pytest.raises(ValueError, match="another kind of machine"):
        pickle.loads(short)


BAD_DATA = [
    ([1.0], None, kvt.FitStatus.TOO_FEW),
    ([1.0, 2.0, np.nan, 4.0], None, kvt.FitStatus.BAD_VALUE),
    ([1.0, np.inf, 3.0], None, kvt.FitStatus.BAD_VALUE),
    ([5.0, 5.0, 5.0], None, kvt.FitStatus.ALL_EQUAL),
    ([1.0, 2.0, 3.0], [1.0, -1.0, 1.0], kvt.FitStatus.BAD_WEIGHT),
]


@pytest.mark.parametrize("data, weights, status", BAD_DATA)
@pytest.mark.parametrize("method", ["mle", "lmom"])
def test_bad_data_raise_the_library_message(cfit, data, weights, status, method):
    c_fit, _, message = cfit
    c_status, c_out = c_fit(method, data, weights)
    assert c_status == status
    want = message(status)
    with pytest.raises(ValueError) as error:
        kvt.fit(data, method, weights)
    assert str(error.value).startswith(want)
    if status in (kvt.FitStatus.BAD_VALUE, kvt.FitStatus.BAD_WEIGHT):
        assert f"(index {c_out.index})" in str(error.value)


def test_bad_arguments():
    f = kvt.fit(SERIES)
    for q in (0.0, 1.0, -0.1, np.nan):
        with pytest.raises(ValueError, match="probability|q"):
            f.return_level(q=q)
    with pytest.raises(ValueError):
        f.return_level(100, level=1.0)
    with pytest.raises(ValueError, match="method"):
        kvt.fit(SERIES, "moments")
    with pytest.raises(ValueError, match="one-dimensional"):
        kvt.fit(SERIES.reshape(-1, 1))
    with pytest.raises(TypeError):
        f.return_level()


# -- masked arrays, real input only, the library's messages ------------------

# A dozen annual maxima (m), made up for these tests, and a 1000 typed by
# mistake among them, masked; weights for them.
MAXIMA = np.array([3.91, 4.12, 3.78, 4.35, 3.96, 4.02, 3.84, 4.48, 4.07, 3.89, 4.21, 3.99])
WITH_TYPO = np.ma.masked_array(np.insert(MAXIMA, 5, 1000.0), mask=np.arange(13) == 5)
WEIGHTS = np.array([1.0, 2.0, 1.0, 0.0, 3.0, 1.0, 1.0, 2.0, 1.0, 1.0, 2.0, 1.0])


def same_fit(got, want):
    assert (got.method, got.n, got.weight) == (want.method, want.n, want.weight)
    assert_same_bits(np.r_[got.loc, got.scale, got.loglik, got.cov.reshape(-1)],
                     np.r_[want.loc, want.scale, want.loglik, want.cov.reshape(-1)])
    got_r, want_r = got.return_level([10, 100]), want.return_level([10, 100])
    assert_same_bits(np.r_[got_r.x, got_r.se, got_r.delta.reshape(-1), got_r.profile.reshape(-1)],
                     np.r_[want_r.x, want_r.se, want_r.delta.reshape(-1), want_r.profile.reshape(-1)])


@pytest.mark.parametrize("method", ["mle", "lmom"])
def test_masked_entries_take_no_part_in_a_fit(method):
    want = kvt.fit(MAXIMA, method)
    same_fit(kvt.fit(WITH_TYPO, method), want)
    assert want.scale < 0.5 < kvt.fit(WITH_TYPO.data, method).scale  # the typo, fitted, shows
    # With weights: a masked value takes its weight out with it, and a
    # masked weight its value.
    want = kvt.fit(MAXIMA, method, WEIGHTS)
    same_fit(kvt.fit(WITH_TYPO, method, np.insert(WEIGHTS, 5, 1.0)), want)
    masked_weights = np.ma.masked_array(np.insert(WEIGHTS, 5, 1.0), mask=WITH_TYPO.mask)
    same_fit(kvt.fit(WITH_TYPO.data, method, masked_weights), want)
    with pytest.raises(ValueError, match="length"):
        kvt.fit(WITH_TYPO, method, WEIGHTS)


def test_a_bad_entry_is_named_by_its_index_in_the_data_given():
    data = WITH_TYPO.copy()
    data[8] = np.nan
    with pytest.raises(ValueError, match=r"NaN or infinite \(index 8\)"):
        kvt.fit(data)
    weights = np.ma.masked_array(np.insert(WEIGHTS, 5, 1.0), mask=WITH_TYPO.mask)
    weights[9] = -1.0
    with pytest.raises(ValueError, match=r"weight is negative.*\(index 9\)"):
        kvt.fit(WITH_TYPO, weights=weights)
    # Everything masked: no values left.
    with pytest.raises(ValueError, match=kvt.fit_status_message(kvt.FitStatus.TOO_FEW)):
        kvt.fit(np.ma.masked_all(5))


NOT_REAL = [np.array([1.0, 2.0, 3.0]) + 1j, ["3.9", "4.1", "4.0"], np.array([b"1", b"2", b"3"]),
            np.array([1.0, 2.0, 3.0], dtype=object)]


@pytest.mark.parametrize("value", NOT_REAL, ids=lambda v: str(np.asarray(v).dtype))
def test_complex_and_string_input_is_refused(value):
    with pytest.raises(TypeError, match="data must be real numbers"):
        kvt.fit(value)
    with pytest.raises(TypeError, match="weights must be real numbers"):
        kvt.fit([3.9, 4.1, 4.0], weights=value)
    with pytest.raises(TypeError, match="data must be real numbers"):
        kvt.fit_axis(np.asarray(value)[None, :])
    with pytest.raises(TypeError, match="data must be real numbers"):
        kvt.fit_axis([np.asarray(value)])  # a list, which numpy converts
    f = kvt.fit(MAXIMA)
    with pytest.raises(TypeError, match="T must be real numbers"):
        f.return_level(value)
    with pytest.raises(TypeError, match="q must be real numbers"):
        f.return_level(q=value)
    with pytest.raises(TypeError, match="T must be real numbers"):
        kvt.fit_axis(MAXIMA, T=value)
    with pytest.raises(TypeError, match="level must be real numbers"):
        f.return_level(100, level=np.asarray(value)[:1])
    # the generalised ufunc itself refuses them too
    with pytest.raises(TypeError):
        kvt.fit_axis_ufunc(np.asarray(value), [0.01], 0.95, kvt._fit.METHOD_MLE, kvt._fit.INTERVAL_DELTA, 0)


def test_masked_return_periods_are_refused():
    f = kvt.fit(MAXIMA)
    periods = np.ma.masked_array([10.0, 100.0], mask=[False, True])
    with pytest.raises(TypeError, match="T must not be a masked array"):
        f.return_level(periods)
    with pytest.raises(TypeError, match="q must not be a masked array"):
        f.return_level(q=1 / periods)
    with pytest.raises(TypeError, match="T must not be a masked array"):
        kvt.fit_axis(MAXIMA, T=periods)


def test_every_status_has_the_library_message(cfit, monkeypatch):
    _, _, message = cfit
    for status in range(-1, 16):
        assert kvt.fit_status_message(status) == message(status)
        assert kvt.fit_status_message(np.int32(status)) == message(status)
    # A status that the package does not know, from a fit or a return level,
    # is raised with the library's message for it.
    library = kvt._fitting._fit

    class Unknown:
        """The fitting module, with every status replaced by 99."""

        def __getattr__(self, name):
            return getattr(library, name)

        def fit(self, *args):
            return dict(library.fit(*args), status=99)

        def return_level(self, *args):
            return dict(library.return_level(*args), status=99)

    f = kvt.fit(MAXIMA)
    monkeypatch.setattr(kvt._fitting, "_fit", Unknown())
    for call in (lambda: kvt.fit(MAXIMA), lambda: f.return_level(100)):
        with pytest.raises(ValueError) as error:
            call()
        assert str(error.value) == message(99)


# -- the axis fit ------------------------------------------------------------

GRID = kvt.Gumbel(1200.0, 350.0).rvs((6, 5, 40), random_state=9)
PERIODS = [10.0, 100.0]


def per_series(grid, method="mle", omit=False, intervals="delta"):
    """The axis fit's outputs built from kvt.fit, series by series."""
    cells = grid.shape[:-1]
    want = {name: np.full(cells + shape, np.nan) for name, shape in
            [("loc", ()), ("scale", ()), ("loglik", ()), ("cov", (3,)), ("x", (len(PERIODS),)),
             ("delta", (len(PERIODS), 2)), ("se", (2,))]}
    for index in np.ndindex(cells):
        series = grid[index]
        if omit:
            series = series[~np.isnan(series)]
        try:
            f = kvt.fit(series, method)
        except ValueError:
            continue
        r = f.return_level(PERIODS, intervals=intervals)
        values = {"loc": f.loc, "scale": f.scale, "loglik": f.loglik,
                  "cov": (f.cov[0, 0], f.cov[0, 1], f.cov[1, 1]), "x": r.x, "delta": r.delta,
                  "se": (f.se_loc, f.se_scale)}
        for name, v in values.items():
            want[name][index] = v
    return want


@pytest.mark.parametrize("method", ["mle", "lmom"])
def test_axis_fit_is_one_fit_per_series_in_every_layout(method):
    want = per_series(GRID, method)
    layouts = {
        "last axis": (GRID, -1),
        "first axis": (np.moveaxis(GRID, -1, 0).copy(), 0),
        "middle axis, Fortran order": (np.asfortranarray(np.moveaxis(GRID, -1, 1)), 1),
        "strided": (np.repeat(GRID, 2, axis=-1)[..., ::2], -1),
    }
    for name, (data, axis) in layouts.items():
        got = kvt.fit_axis(data, axis=axis, method=method, T=PERIODS)
        assert (got.status == kvt.FitStatus.OK).all(), name
        for field in ("loc", "scale", "loglik"):
            assert_same_bits(getattr(got, field), want[field])
        assert_same_bits(np.stack([got.var_loc, got.cov_loc_scale, got.var_scale], axis=-1), want["cov"])
        assert_same_bits(np.stack([got.se_loc, got.se_scale], axis=-1), want["se"])
        assert_same_bits(got.return_level, want["x"])
        assert_same_bits(np.stack([got.delta_lo, got.delta_hi], axis=-1), want["delta"])
        assert np.isnan(got.profile_lo).all()  # not asked for
        assert (got.n == GRID.shape[-1]).all()


def test_axis_fit_profile_intervals_at_a_level():
    grid = GRID[:2, :3]
    got = kvt.fit_axis(grid, T=PERIODS, level=0.8, intervals="both")
    for index in np.ndindex(grid.shape[:-1]):
        r = kvt.fit(grid[index]).return_level(PERIODS, level=0.8)
        assert_same_bits(np.stack([got.profile_lo[index], got.profile_hi[index]], axis=-1), r.profile)
        assert_same_bits(np.stack([got.delta_lo[index], got.delta_hi[index]], axis=-1), r.delta)


def test_axis_fit_nan_policies():
    grid = GRID.copy()
    grid[0, 0, 3] = np.nan
    grid[1, 2, :] = np.nan
    grid[2, 3, :-1] = np.nan
    # omit: the missing years left out; a series with fewer than 2 values
    # left gets NaN and its status.
    got = kvt.fit_axis(grid, T=PERIODS, nan_policy="omit")
    want = per_series(grid, omit=True)
    assert_same_bits(got.loc, want["loc"])
    assert_same_bits(got.return_level, want["x"])
    assert got.n[0, 0] == grid.shape[-1] - 1 and got.n[1, 2] == 0
    assert got.status[1, 2] == got.status[2, 3] == kvt.FitStatus.TOO_FEW and got.status[0, 1] == kvt.FitStatus.OK
    assert kvt.fit_status_message(got.status[1, 2]) == kvt.fit_status_message(kvt.FitStatus.TOO_FEW)
    # propagate: a series with a NaN has a NaN fit; the others are untouched.
    got = kvt.fit_axis(grid, T=PERIODS)
    assert np.isnan(got.loc[0, 0]) and np.isnan(got.return_level[1, 2]).all() and got.status[0, 0] == kvt.FitStatus.BAD_VALUE
    assert got.loc[0, 1] == want["loc"][0, 1]
    # raise
    # raise: the first NaN named by its index in the array given
    with pytest.raises(ValueError, match=r"NaN at index \(0, 0, 3\)"):
        kvt.fit_axis(grid, nan_policy="raise")
    with pytest.raises(ValueError, match=r"NaN at index \(3, 0, 0\)"):
        kvt.fit_axis(np.moveaxis(grid, -1, 0), axis=0, nan_policy="raise")
    assert (kvt.fit_axis(GRID, nan_policy="raise").status == kvt.FitStatus.OK).all()
    with pytest.raises(ValueError, match="nan_policy"):
        kvt.fit_axis(grid, nan_policy="drop")


def test_axis_fit_of_a_masked_array():
    # Masked cells take no part, as if absent; an unmasked NaN follows the
    # NaN policy, a masked one takes no part either.
    grid = np.ma.masked_array(GRID.copy(), mask=np.zeros(GRID.shape, bool))
    grid[0, 0, 5] = 1e6
    grid[0, 0, 5] = np.ma.masked
    grid.mask[1, 1, ::3] = True
    grid.data[1, 1, 3] = np.nan  # under the mask
    grid[2, 2, 7] = np.nan
    grid.mask[3, 3, 1:] = True  # one value left
    for nan_policy in ("omit", "propagate"):
        got = kvt.fit_axis(grid, T=PERIODS, nan_policy=nan_policy)
        for index in np.ndindex(GRID.shape[:-1]):
            series = grid[index].compressed()
            if nan_policy == "omit":
                series = series[~np.isnan(series)]
            assert got.n[index] == series.size
            try:
                f = kvt.fit(series)
            except ValueError as error:
                assert str(error).startswith(kvt.fit_status_message(got.status[index]))
                assert np.isnan(got.loc[index])
                continue
            assert got.status[index] == kvt.FitStatus.OK
            assert_same_bits(np.r_[got.loc[index], got.scale[index], got.return_level[index]],
                             np.r_[f.loc, f.scale, f.return_level(PERIODS).x])
        assert got.status[3, 3] == kvt.FitStatus.TOO_FEW and (got.status[2, 2] == kvt.FitStatus.BAD_VALUE) == (nan_policy == "propagate")
    # The series along another axis.
    moved = kvt.fit_axis(np.moveaxis(grid, -1, 0), axis=0, T=PERIODS)
    assert isinstance(np.moveaxis(grid, -1, 0), np.ma.MaskedArray)
    assert_same_bits(moved.return_level, got.return_level)
    with pytest.raises(ValueError, match=r"NaN at index \(2, 2, 7\)"):
        kvt.fit_axis(grid, nan_policy="raise")
    grid[2, 2, 7] = np.ma.masked
    assert kvt.fit_axis(grid, nan_policy="raise").status[1, 1] == kvt.FitStatus.OK


def test_axis_fit_bad_periods_and_level_raise_the_library_message():
    # Such a request would fail every series alike: refused at once, with
    # the message kvt.Fit.return_level gives, and T = 0 warns of nothing.
    f = kvt.fit(GRID[0, 0])
    for T, level in ((0.0, 0.95), (0.5, 0.95), (np.nan, 0.95), (100.0, 1.0), (100.0, np.nan)):
        with pytest.raises(ValueError) as want:
            f.return_level(T, level=level)
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            with pytest.raises(ValueError) as got:
                kvt.fit_axis(GRID, T=[100.0, T], level=level)
        assert str(got.value) == str(want.value)


def test_axis_fit_is_a_generalised_ufunc():
    assert isinstance(kvt.fit_axis_ufunc, np.ufunc)
    assert kvt.fit_axis_ufunc.signature == "(n),(k),(),(),(),()->(),(),(),(),(),(),(),(),(k),(k),(k),(k),(k),(k),(),()"
    assert kvt.fit_axis_ufunc.nout == len(kvt.AxisFit._fields)


def test_axis_fit_on_dask_and_xarray():
    da = pytest.importorskip("dask.array")
    xr = pytest.importorskip("xarray")
    want = per_series(GRID)
    loc, x100 = want["loc"], want["x"]
    lazy = da.from_array(np.moveaxis(GRID, -1, 0), chunks=(-1, 2, 3))
    # On a dask array the fit stays lazy, and the chunks change nothing.
    got = kvt.fit_axis(lazy, axis=0, T=PERIODS, nan_policy="omit")
    assert isinstance(got.loc, da.Array) and isinstance(got.return_level, da.Array)
    assert_same_bits(got.loc.compute(), loc)
    assert_same_bits(got.return_level.compute(scheduler="threads"), x100)
    # xarray.apply_ufunc with dask="parallelized": the 100-year level per cell.
    field = xr.DataArray(GRID, dims=("lat", "lon", "year")).chunk({"lat": 2, "lon": 2})
    level = xr.apply_ufunc(lambda x: kvt.fit_axis(x, T=[100.0]).return_level[..., 0], field,
                           input_core_dims=[["year"]], dask="parallelized", output_dtypes=[float])
    assert level.chunks is not None
    assert_same_bits(level.compute().values, x100[..., 1])


def field_of(grid, chunks=None):
    xr = pytest.importorskip("xarray")
    field = xr.DataArray(grid, dims=("lat", "lon", "year"),
                         coords={"lat": 40.0 + np.arange(grid.shape[0]), "lon": 5.0 * np.arange(grid.shape[1]),
                                 "year": 1980 + np.arange(grid.shape[2])}, attrs={"units": "m3/s"})
    return field if chunks is None else field.chunk(chunks)


def test_axis_fit_of_a_data_array_is_a_labelled_dataset():
    field = field_of(GRID).transpose("lat", "year", "lon")  # the series in the middle
    want = per_series(GRID)
    for how in ({"dim": "year"}, {"axis": "year"}, {"axis": 1}):
        got = kvt.fit_axis(field, T=PERIODS, **how)
        assert got.mu.dims == ("lat", "lon") and got.return_level.dims == ("lat", "lon", "return_period")
        np.testing.assert_array_equal(got.lat, field.lat)
        np.testing.assert_array_equal(got.lon, field.lon)
        np.testing.assert_array_equal(got.return_period, PERIODS)
        assert_same_bits(got.mu, want["loc"])
        assert_same_bits(got.beta, want["scale"])
        assert_same_bits(np.stack([got.se_mu, got.se_beta], axis=-1), want["se"])
        assert_same_bits(np.stack([got.var_mu, got.cov_mu_beta, got.var_beta], axis=-1), want["cov"])
        assert_same_bits(got.return_level, want["x"])
        assert_same_bits(np.stack([got.delta_lower, got.delta_upper], axis=-1), want["delta"])
        assert "profile_lower" not in got  # not asked for
        assert (got.status == kvt.FitStatus.OK).all() and (got.n == GRID.shape[-1]).all()
    # Both intervals at a level; without T, no return levels.
    got = kvt.fit_axis(field.isel(lat=[0], lon=[1, 2]), dim="year", T=[50.0], level=0.8, intervals="both")
    for j, lon in enumerate((1, 2)):
        r = kvt.fit(GRID[0, lon]).return_level(50.0, level=0.8)
        assert_same_bits(got.profile_lower[0, j, 0], r.profile[0])
        assert_same_bits(got.profile_upper[0, j, 0], r.profile[1])
        assert_same_bits(got.delta_upper[0, j, 0], r.delta[1])
    got = kvt.fit_axis(field, dim="year", method="lmom")
    assert "return_level" not in got and "return_period" not in got.dims
    assert_same_bits(got.mu, per_series(GRID, "lmom")["loc"])
    assert got.attrs["method"] == "lmom"
    # The wrong names and arguments
    with pytest.raises(ValueError, match="'time' is not a dimension"):
        kvt.fit_axis(field, dim="time")
    with pytest.raises(TypeError, match="for an array give axis"):
        kvt.fit_axis(GRID, dim="year")
    with pytest.raises(TypeError, match="axis must be an integer"):
        kvt.fit_axis(GRID, axis="year")


def test_axis_fit_min_valid():
    grid = GRID.copy()
    grid[0, 0, :15] = np.nan  # 25 valid values
    grid[1, 2, :10] = np.nan  # 30
    grid[2, 3, 0] = np.nan    # 39
    # A cell with fewer valid values than min_valid has NaN in every number
    # and the status of too few values; the others are fitted as without it.
    want = per_series(grid, omit=True)
    for min_valid, few in ((30, [(0, 0)]), (31, [(0, 0), (1, 2)]), (0, []), (2, [])):
        got = kvt.fit_axis(grid, T=PERIODS, nan_policy="omit", min_valid=min_valid)
        short = np.zeros(grid.shape[:-1], bool)
        for index in few:
            short[index] = True
        for name in kvt.AxisFit._fields:
            value = getattr(got, name)
            if name not in ("n", "status"):
                assert np.isnan(value[short]).all(), name
        assert (got.status[short] == kvt.FitStatus.TOO_FEW).all() and (got.status[~short] == kvt.FitStatus.OK).all()
        assert_same_bits(got.loc[~short], want["loc"][~short])
        assert_same_bits(got.return_level[~short], want["x"][~short])
    # propagate: the count of valid values is the same, the NaN stay NaN
    got = kvt.fit_axis(grid, T=PERIODS, min_valid=30)
    assert got.status[0, 0] == kvt.FitStatus.TOO_FEW and got.status[1, 2] == kvt.FitStatus.BAD_VALUE and got.loc[0, 1] == want["loc"][0, 1]
    # masked cells are not valid values either
    masked = np.ma.masked_array(GRID, mask=np.isnan(grid))
    got = kvt.fit_axis(masked, T=PERIODS, min_valid=30)
    assert got.status[0, 0] == kvt.FitStatus.TOO_FEW and got.status[1, 2] == kvt.FitStatus.OK
    assert_same_bits(got.loc[1, 2], want["loc"][1, 2])
    # on a DataArray likewise
    got = kvt.fit_axis(field_of(grid), dim="year", nan_policy="omit", min_valid=31)
    short = np.zeros(grid.shape[:-1], bool)
    short[0, 0] = short[1, 2] = True
    assert_same_bits(got.mu, np.where(short, np.nan, want["loc"]))
    assert got.status[1, 2] == kvt.FitStatus.TOO_FEW and got.attrs["min_valid"] == 31
    for bad, error in ((-1, ValueError), (2.5, TypeError), (True, TypeError)):
        with pytest.raises(error, match="min_valid"):
            kvt.fit_axis(grid, min_valid=bad)


def test_axis_fit_of_a_dask_backed_data_array_stays_lazy():
    pytest.importorskip("dask.array")
    grid = GRID.copy()
    grid[3, 1, :20] = np.nan
    # The series' dimension in four chunks: put in one for the fit.
    field = field_of(grid, chunks={"lat": 2, "lon": 3, "year": 10})
    reads = []

    def read(block):
        if block.size:
            reads.append(block.shape)
        return block

    field = field.copy(data=field.data.map_blocks(read, dtype=float, meta=np.array((), float)))
    got = kvt.fit_axis(field, dim="year", T=PERIODS, nan_policy="omit", min_valid=25)
    assert got.mu.chunks is not None and got.return_level.chunks is not None
    assert reads == []  # nothing computed
    want = per_series(grid, omit=True)
    computed = got.compute()
    assert reads
    assert_same_bits(computed.mu, np.where(computed.status == kvt.FitStatus.TOO_FEW, np.nan, want["loc"]))
    assert computed.status[3, 1] == kvt.FitStatus.TOO_FEW and np.isnan(computed.return_level[3, 1]).all()
    assert_same_bits(computed.return_level[0], want["x"][0])


# Debian's tornado warns of its own deprecated call when the cluster starts.
@pytest.mark.filterwarnings("ignore::DeprecationWarning")
def test_axis_fit_on_a_distributed_cluster():
    distributed = pytest.importorskip("distributed")
    da = pytest.importorskip("dask.array")
    x100 = per_series(GRID)["x"]
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, distributed.Client(cluster) as client:
        lazy = da.from_array(GRID, chunks=(3, 5, -1))
        levels = lazy.map_blocks(lambda x: kvt.fit_axis(x, T=PERIODS).return_level, dtype=float,
                                 chunks=(3, 5, len(PERIODS)))
        got = client.compute(levels).result()
        # The work ran in the worker processes.
        assert len(client.scheduler_info()["workers"]) == 2
    assert_same_bits(got, x100)


def test_gridded_example():
    pytest.importorskip("dask.array")
    import pathlib
    import sys
    sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "examples"))
    from return_levels_grid import synthetic_field, return_level_100
    field = synthetic_field(cells=12, years=30, chunk=5)
    assert field.chunks[0] == (5, 5, 2)
    got = return_level_100(field).compute(scheduler="threads")
    data = field.compute()
    for index in [(0, 0), (4, 7), (11, 11)]:
        series = data[index][~np.isnan(data[index])]
        assert got[index] == kvt.fit(series).return_level(100).x


# -- kvt.gumbel.fit, scipy's form, with a parameter held fixed -------------------

FIXED_SAMPLES = {
    "ordinary": kvt.Gumbel(1200.0, 350.0).rvs(40, random_state=5),
    "two values": np.array([3.0, 7.5]),
    "all equal": np.full(5, 2.0),
    "huge": kvt.Gumbel(1e300, 1e299).rvs(25, random_state=2),
    "tiny": kvt.Gumbel(0.0, 1e-300).rvs(25, random_state=3),
}


def exact_scale_with_loc(x, loc, near):
    """The root of the scale's likelihood equation at mu = loc, in mpmath:
    n beta = sum z (1 - exp(-z / beta)), z = x - loc."""
    with mpmath.workdps(50):
        z = [mpmath.mpf(v) - mpmath.mpf(loc) for v in x]

        unit = mpmath.mpf(near)

        def g(r):  # in units of near, so that findroot's tolerance is relative
            beta = r * unit
            return r - mpmath.fsum(v * (1 - mpmath.exp(-v / beta)) for v in z) / (len(z) * unit)
        return unit * mpmath.findroot(g, (mpmath.mpf(0.999), mpmath.mpf(1.001)), solver="anderson")


def exact_loc_with_scale(x, scale):
    with mpmath.workdps(50):
        s = mpmath.mpf(scale)
        return -s * mpmath.log(mpmath.fsum(mpmath.exp(-mpmath.mpf(v) / s) for v in x) / len(x))


@pytest.mark.parametrize("name", sorted(FIXED_SAMPLES))
def test_fit_with_a_parameter_fixed_against_mpmath(name):
    x = FIXED_SAMPLES[name]
    f = kvt.fit(x) if name != "all equal" else None
    center, spread = (f.loc, f.scale) if f else (2.0, 1.0)
    # floc to the left of the data, inside and to the right of it
    for loc in (center - 10 * spread, center - spread, center + 0.5 * spread, center + 3 * spread):
        got_loc, scale = kvt.gumbel.fit(x, floc=loc)
        assert got_loc == loc
        want = exact_scale_with_loc(x, loc, scale)
        assert abs(scale - want) <= 1e-13 * want, (loc, scale, float(want))
    for scale in (spread / 4, spread, 5 * spread):
        loc, got_scale = kvt.gumbel.fit(x, fscale=scale)
        assert got_scale == scale
        want = exact_loc_with_scale(x, scale)
        assert abs(loc - want) <= 1e-14 * (abs(want) + scale), (scale, loc, float(want))


# scipy's own fit with floc overflows in exp on the way
@pytest.mark.filterwarnings("ignore:overflow encountered in exp:RuntimeWarning")
def test_fit_as_scipy():
    stats = pytest.importorskip("scipy.stats")
    x = FIXED_SAMPLES["ordinary"]
    np.testing.assert_allclose(kvt.gumbel.fit(x), stats.gumbel_r.fit(x), rtol=1e-9)
    for fixed in ({"floc": 1000.0}, {"floc": 2500.0}, {"fscale": 300.0}, {"fscale": 1000.0}):
        np.testing.assert_allclose(kvt.gumbel.fit(x, **fixed), stats.gumbel_r.fit(x, **fixed), rtol=1e-12)
    # the guesses of scipy's signature are taken, and the results are kvt.fit's
    f = kvt.fit(x, "lmom")
    assert kvt.gumbel.fit(x, 1000.0, 300.0, method="lmom") == (f.loc, f.scale)
    assert kvt.gumbel.fit(x, loc=1.0, method="MLE") == (kvt.fit(x).loc, kvt.fit(x).scale)
    # masked entries take no part
    masked = np.ma.masked_array(np.r_[x, 1e9], mask=np.r_[np.zeros(x.size, bool), True])
    assert kvt.gumbel.fit(masked, floc=1000.0) == kvt.gumbel.fit(x, floc=1000.0)


def test_fit_with_a_parameter_fixed_refuses():
    x = FIXED_SAMPLES["ordinary"]
    with pytest.raises(ValueError, match="All parameters fixed"):
        kvt.gumbel.fit(x, floc=1.0, fscale=2.0)
    with pytest.raises(ValueError, match="maximum-likelihood fit only"):
        kvt.gumbel.fit(x, floc=1.0, method="lmom")
    for fixed in ({"floc": np.nan}, {"floc": np.inf}, {"fscale": 0.0}, {"fscale": -1.0}, {"fscale": np.inf}):
        with pytest.raises(ValueError, match="must be finite"):
            kvt.gumbel.fit(x, **fixed)
    bad = np.r_[x[:5], np.nan, x[5:]]
    for fixed in ({"floc": 1000.0}, {"fscale": 300.0}):
        with pytest.raises(ValueError) as error:
            kvt.gumbel.fit(bad, **fixed)
        assert str(error.value) == kvt.fit_status_message(3) + " (index 5)"
        with pytest.raises(ValueError, match=kvt.fit_status_message(kvt.FitStatus.TOO_FEW)):
            kvt.gumbel.fit([1.0], **fixed)
    # every value at the fixed loc: the likelihood has no maximum
    with pytest.raises(ValueError, match=kvt.fit_status_message(5)):
        kvt.gumbel.fit(np.full(4, 3.0), floc=3.0)
    with pytest.raises(TypeError, match="guesses"):
        kvt.gumbel.fit(x, 1.0, 2.0, 3.0)


class CGof(ctypes.Structure):
    _fields_ = [("statistic", ctypes.c_double * 4), ("p_value", ctypes.c_double * 4),
                ("p_value_error", ctypes.c_double * 4), ("replicates", ctypes.c_size_t)]


@pytest.mark.parametrize("method", ["mle", "lmom"])
def test_gof_is_the_library_bit_for_bit(cfit, clib, method):
    c_fit, _, _ = cfit
    lib = ctypes.CDLL(clib.path)
    status, want_fit = c_fit(method, SERIES)
    x = np.ascontiguousarray(SERIES)
    want = CGof()
    assert lib.kvt_fit_gumbel1_gof(ctypes.byref(want_fit), x.ctypes.data_as(ctypes.POINTER(ctypes.c_double)),
                                   ctypes.c_size_t(x.size), ctypes.c_size_t(300), ctypes.c_ulonglong(7),
                                   ctypes.byref(want)) == kvt.FitStatus.OK
    got = kvt.fit(SERIES, method).gof(replicates=300, seed=7)
    tests = [got.anderson_darling, got.cramer_von_mises, got.kolmogorov_smirnov, got.ppcc]
    assert_same_bits(np.array([[t.statistic, t.p_value, t.p_value_error] for t in tests]).T.reshape(-1),
                     np.r_[want.statistic[:], want.p_value[:], want.p_value_error[:]])
    assert got.replicates == 300
    # the same after a pickle: the kept fit, not a new one
    again = pickle.loads(pickle.dumps(kvt.fit(SERIES, method))).gof(replicates=300, seed=7)
    assert again == got


def test_gof_refuses_weights_and_bad_replicates():
    with pytest.raises(ValueError, match="unweighted"):
        kvt.fit(SERIES, weights=np.full(SERIES.size, 2.0)).gof(replicates=10)
    with pytest.raises(ValueError, match="replicates"):
        kvt.fit(SERIES).gof(replicates=0)
    # a law far from the Gumbel: uniform values are rejected by every test
    u = np.random.default_rng(1).uniform(size=300)
    g = kvt.fit(u).gof(replicates=200)
    assert max(g.anderson_darling.p_value, g.ppcc.p_value) == 1 / 201


class CExceedance(ctypes.Structure):
    _fields_ = [(name, ctypes.c_double) for name in
                ("x", "blocks", "y", "ln_q", "period", "ln_risk", "risk", "level", "se_y")] + [
        (name, ctypes.c_double * 2) for name in
        ("delta_ln_q", "exact_ln_q", "delta_ln_risk", "exact_ln_risk")] + [("intervals", ctypes.c_uint)]


@pytest.fixture(scope="module")
def cexact(clib):
    """The C exact intervals, exceedance and design probability through ctypes."""
    lib = ctypes.CDLL(clib.path)
    pointer = ctypes.POINTER(ctypes.c_double)
    lib.kvt_fit_design_probability.restype = ctypes.c_double
    lib.kvt_fit_design_probability.argtypes = [ctypes.c_double, ctypes.c_double]

    def interval(f, x, parameter, q, level):
        x = np.ascontiguousarray(x, dtype=float)
        ends = (ctypes.c_double * 2)()
        status = lib.kvt_fit_gumbel1_exact_interval(ctypes.byref(f), x.ctypes.data_as(pointer), None,
                                                    ctypes.c_size_t(x.size), ctypes.c_int(parameter),
                                                    ctypes.c_double(q), ctypes.c_double(level), ends)
        return status, np.array(ends[:])

    def exceedance(f, x, level_x, blocks, level, bits):
        x = np.ascontiguousarray(x, dtype=float)
        out = CExceedance()
        status = lib.kvt_fit_gumbel1_exceedance(ctypes.byref(f), x.ctypes.data_as(pointer), None,
                                                ctypes.c_size_t(x.size), ctypes.c_double(level_x),
                                                ctypes.c_double(blocks), ctypes.c_double(level),
                                                ctypes.c_uint(bits), ctypes.byref(out))
        return status, out

    return interval, exceedance, lib.kvt_fit_design_probability


SHORT = SERIES[:12]


@pytest.mark.parametrize("method", ["mle", "lmom"])
def test_exact_intervals_are_the_library_bit_for_bit(cfit, cexact, method):
    c_fit, _, _ = cfit
    c_interval, _, _ = cexact
    _, want = c_fit(method, SHORT)
    got = kvt.fit(SHORT, method)
    every = got.return_level([2, 100, 1e4], level=0.9, intervals="all")
    both = got.return_level([2, 100, 1e4], level=0.9)
    assert_same_bits(np.r_[every.x, every.delta.ravel(), every.profile.ravel()],
                     np.r_[both.x, both.delta.ravel(), both.profile.ravel()])
    assert np.isnan(both.exact).all()
    only = got.return_level([2, 100, 1e4], level=0.9, intervals="exact")
    assert np.isnan(only.delta).all() and np.isnan(only.profile).all()
    levels = got.exact_interval("level", T=[[2, 100, 1e4]], level=0.9)
    assert levels.shape == (1, 3, 2)
    for i, q in enumerate(every.q):
        status, ends = c_interval(want, SHORT, kvt._fit.PARAMETER_LEVEL, q, 0.9)
        assert status == kvt.FitStatus.OK
        assert_same_bits(np.r_[every.exact[i], only.exact[i], levels[0, i]], np.r_[ends, ends, ends])
        assert ends[0] < every.x[i] < ends[1]
    for name, code in (("loc", kvt._fit.PARAMETER_MU), ("scale", kvt._fit.PARAMETER_BETA)):
        status, ends = c_interval(want, SHORT, code, np.nan, 0.8)
        assert status == kvt.FitStatus.OK
        assert_same_bits(got.exact_interval(name, level=0.8), ends)
    with pytest.raises(ValueError, match="parameter"):
        got.exact_interval("shape")
    with pytest.raises(TypeError):
        got.exact_interval("loc", T=10)


@pytest.mark.parametrize("blocks", [1, 50])
def test_return_period_and_risk_are_the_library(cfit, cexact, blocks):
    c_fit, _, _ = cfit
    _, c_exceedance, _ = cexact
    _, want = c_fit("mle", SHORT)
    got = kvt.fit(SHORT)
    levels = np.array([got.loc - got.scale, got.loc + 3 * got.scale, 1e5])
    r = got.return_period(levels, blocks=blocks, level=0.9)
    for i, x in enumerate(levels):
        status, w = c_exceedance(want, SHORT, x, blocks, 0.9, kvt._fit.INTERVAL_DELTA | kvt._fit.INTERVAL_EXACT)
        assert status == kvt.FitStatus.OK
        assert_same_bits(np.r_[r.ln_q[i], r.T[i], r.risk[i], r.q[i]],
                         np.r_[w.ln_q, w.period, w.risk, np.exp(w.ln_q)])
        assert_same_bits(np.r_[r.T_delta[i], r.T_exact[i]],
                         np.exp(-np.r_[w.delta_ln_q[1], w.delta_ln_q[0], w.exact_ln_q[1], w.exact_ln_q[0]]))
        assert_same_bits(np.r_[r.risk_delta[i], r.risk_exact[i]],
                         np.exp(np.r_[w.delta_ln_risk[:], w.exact_ln_risk[:]]))
        assert r.T_exact[i, 0] < r.T[i] < r.T_exact[i, 1]
    # the T-block level is exceeded once in T blocks (within the rounding of both)
    back = got.return_period(got.return_level([10, 1000]).x, intervals="none")
    np.testing.assert_allclose(back.T, [10, 1000], rtol=1e-12)
    assert np.isnan(back.T_delta).all() and np.isnan(back.risk_exact).all()


def test_design_level_is_the_library(cexact):
    _, _, c_design = cexact
    got = kvt.fit(SHORT)
    d = got.design_level([0.1, 0.5], 50, level=0.9)
    q = np.array([c_design(0.1, 50.0), c_design(0.5, 50.0)])
    assert_same_bits(d.q, q)
    want = got.return_level(q=q, level=0.9, intervals="all")
    assert_same_bits(np.r_[d.return_level.x, d.return_level.exact.ravel(), d.return_level.profile.ravel()],
                     np.r_[want.x, want.exact.ravel(), want.profile.ravel()])
    # one block at risk 1/T is the T-block return level
    assert got.design_level(0.01, 1, intervals="none").return_level.x == got.return_level(100).x
    with pytest.raises(ValueError, match=re.escape(kvt.fit_status_message(kvt.FitStatus.BAD_BLOCKS))):
        got.design_level(0.1, 0.5)
    with pytest.raises(ValueError, match=re.escape(kvt.fit_status_message(kvt.FitStatus.BAD_PROBABILITY))):
        got.design_level(1.0, 10)


def test_exact_intervals_of_a_weighted_fit_are_refused():
    f = kvt.fit(SHORT, weights=np.ones(SHORT.size))
    message = kvt.fit_status_message(kvt.FitStatus.WEIGHTED)
    for call in (lambda: f.return_level(10, intervals="exact"), lambda: f.exact_interval("scale"),
                 lambda: f.return_period([f.loc], intervals="exact")):
        with pytest.raises(ValueError) as e:
            call()
        assert str(e.value) == message
    # the delta interval needs no sample and stays
    assert np.isfinite(f.return_period([f.loc], intervals="delta").T_delta).all()
