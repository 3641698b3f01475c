# SPDX-License-Identifier: MIT
"""Inputs shared by the tests: edge values and a random sample per function."""
import numpy as np

TINY = 5e-324
DBL_MIN = 2.2250738585072014e-308
DBL_MAX = 1.7976931348623157e308

# Edge values of any argument: signed zeros, 1 and its neighbours, the
# smallest subnormal, DBL_MIN, values just outside [0, 1], infinities, NaN.
EDGES = np.array([0.0, -0.0, 1.0, np.nextafter(1.0, 0.0), np.nextafter(1.0, 2.0), TINY, DBL_MIN,
                  -TINY, 1.5, 0.5, -1.0, 2.0, 700.0, -750.0, DBL_MAX, -DBL_MAX, np.inf, -np.inf, np.nan])

# The distribution functions take a level, the quantiles a probability or
# its logarithm.
LEVEL_FUNCTIONS = ["P", "Q", "lnP", "lnQ", "pdf", "lnpdf", "hazard"]
PROBABILITY_FUNCTIONS = ["Pinv", "Qinv"]
LOG_PROBABILITY_FUNCTIONS = ["lnPinv", "lnQinv"]
FUNCTIONS = LEVEL_FUNCTIONS + PROBABILITY_FUNCTIONS + LOG_PROBABILITY_FUNCTIONS


def sample(name, n, seed=1):
    """n arguments (first, a, b) of the function name: mostly ordinary values,
    with tails, far-out products and edge values mixed in."""
    rng = np.random.default_rng(seed)
    if name in PROBABILITY_FUNCTIONS:
        first = np.concatenate([rng.random(n - n // 4), 10.0 ** -rng.uniform(0, 320, n // 4)])
    elif name in LOG_PROBABILITY_FUNCTIONS:
        first = -np.concatenate([rng.exponential(1.0, n - n // 4), 10.0 ** rng.uniform(-20, 4, n // 4)])
    else:
        first = np.concatenate([rng.normal(0.0, 3.0, n - n // 4), rng.uniform(-800, 800, n // 4)])
    # Half ordinary parameters (the vector path of the array functions), half
    # from the whole range.
    h = n // 2
    a = np.concatenate([10.0 ** rng.uniform(-1, 1, h), 10.0 ** rng.uniform(-3, 3, n - h)])
    b = np.concatenate([10.0 ** rng.uniform(-2, 2, h), 10.0 ** rng.uniform(-300, 300, n - h)])
    perm = rng.permutation(n)
    first, a, b = first[perm], a[perm], b[perm]
    k = min(n, EDGES.size)
    first[:k], a[-k:], b[n // 2:n // 2 + k] = EDGES[:k], EDGES[:k], EDGES[:k]
    return first, a, b
