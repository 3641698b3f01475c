# SPDX-License-Identifier: MIT
"""The checks of arguments that kvt's functions share."""
import numpy as np


def real_array(value, what):
    """value as a float64 array (a masked array keeps its mask), or TypeError
    where numpy's ufuncs would refuse it: complex numbers, strings, objects
    and other types that do not cast safely to float64."""
    array = np.asanyarray(value)
    if not np.can_cast(array.dtype, np.float64, casting="safe"):
        raise TypeError(f"{what} must be real numbers, not {array.dtype}")
    return array.astype(np.float64, copy=False)


def unmasked_real_array(value, what):
    """real_array(value, what), which must not be a masked array."""
    value = real_array(value, what)
    if np.ma.isMaskedArray(value):
        raise TypeError(f"{what} must not be a masked array: give the values wanted")
    return value
