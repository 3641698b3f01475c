# SPDX-License-Identifier: MIT
"""Shared fixtures: the C library itself, called through ctypes, as the
reference that the package must match bit for bit.

KVT_LIBRARY names the shared library built from the same tree (the ctest
driver sets it); without it the bit-for-bit tests are skipped.
"""
import ctypes
import os

import numpy as np
import pytest


@pytest.fixture(scope="session")
def clib():
    path = os.environ.get("KVT_LIBRARY")
    if not path:
        pytest.skip("KVT_LIBRARY (the path of libkvt.so) is not set")
    lib = ctypes.CDLL(path)

    class Library:
        path = os.environ["KVT_LIBRARY"]

        def apply(self, name, *args):
            """The library's array function over broadcast arguments, in one
            call on contiguous copies, or for a function without array forms
            the scalar function element by element: the reference of every
            layout."""
            args = [np.ascontiguousarray(v, dtype=float)
                    for v in np.broadcast_arrays(*[np.asarray(v, dtype=float) for v in args])]
            out = np.empty(args[0].shape)
            if not hasattr(lib, f"kvt_cdf_gumbel1_{name}_array_ab"):
                f = getattr(lib, f"kvt_cdf_gumbel1_{name}")
                f.restype = ctypes.c_double
                f.argtypes = [ctypes.c_double] * 3
                for index in np.ndindex(out.shape):
                    out[index] = f(*(float(v[index]) for v in args))
                return out
            f = getattr(lib, f"kvt_cdf_gumbel1_{name}_array_ab")
            f.restype = None
            f(*(v.ctypes.data_as(ctypes.c_void_p) for v in args), out.ctypes.data_as(ctypes.c_void_p),
              ctypes.c_size_t(out.size))
            return out

    return Library()


def same_bits(got, want):
    """True where the two arrays hold the same doubles, -0 told from +0 and
    every NaN equal to every NaN."""
    got = np.asarray(got, dtype=float)
    want = np.asarray(want, dtype=float)
    assert got.shape == want.shape
    both_nan = np.isnan(got) & np.isnan(want)
    return both_nan | (got.view(np.uint64) == want.view(np.uint64))


def assert_same_bits(got, want):
    ok = same_bits(got, want)
    if not ok.all():
        where = np.argwhere(~ok)[:5]
        lines = [f"  at {tuple(i)}: got {np.asarray(got)[tuple(i)]!r}, want {np.asarray(want)[tuple(i)]!r}"
                 for i in where]
        raise AssertionError(f"{(~ok).sum()} elements differ\n" + "\n".join(lines))
