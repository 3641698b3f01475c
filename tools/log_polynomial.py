#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Prints the coefficients of the vector log's polynomial (cdf/vector_math.h).

The log of m = 1 + f in [sqrt(2)/2, sqrt(2)) is 2 atanh(s) for s = f / (2 + f),
|s| <= (sqrt(2) - 1) / (sqrt(2) + 1) < 0.1716, and 2 atanh(s) = 2 s + s R(s^2)
with R(z) = z P(z), P(z) = 2/3 + 2 z/5 + 2 z^2/7 + ...  P is fitted here by a
polynomial of degree 7 in z over [0, 0.02944] (z = s^2), by least squares in
the relative error at 32 Chebyshev nodes (close to the best uniform fit), in
200-bit arithmetic (mpmath); the coefficients are rounded to doubles.  Then
the script checks the error of s R(s^2) with the rounded coefficients,
evaluated exactly, against the log over 4000 points: below 2^-60.6 of ln(m),
most of it the rounding of the first coefficient, 2/3 (the rounding of the
evaluation in doubles comes on top, within the measured ulps of the log).

    /usr/bin/python3 tools/log_polynomial.py
    /usr/bin/python3 tools/log_polynomial.py --check cdf/vector_math.h

With --check it compares the coefficients with those of log_tail in the
file instead of printing them, and fails if they differ (exit status 77,
which the test suite reads as skipped, without mpmath).
"""

import re
import sys

try:
    import mpmath
except ImportError:
    print("log_polynomial.py: mpmath is not installed")
    sys.exit(77)

DEGREE = 7
Z_MAX = mpmath.mpf("0.02944")  # s^2 at |s| = 0.17158, above (sqrt(2) - 1)^2 / (sqrt(2) + 1)^2


def series(z):
    """P(z) = (2 atanh(s) - 2 s) / s^3 for s = sqrt(z)."""
    if z == 0:
        return mpmath.mpf(2) / 3
    s = mpmath.sqrt(z)
    return (2 * mpmath.atanh(s) - 2 * s) / (s * z)


def main():
    mpmath.mp.prec = 200
    assert (mpmath.sqrt(2) - 1) ** 2 / (mpmath.sqrt(2) + 1) ** 2 < Z_MAX
    count = 4 * (DEGREE + 1)
    nodes = [Z_MAX * (1 - mpmath.cos(mpmath.pi * (k + mpmath.mpf(0.5)) / count)) / 2 for k in range(count)]
    a = mpmath.matrix(count, DEGREE + 1)
    y = mpmath.matrix(count, 1)
    for i, z in enumerate(nodes):
        p = series(z)
        for j in range(DEGREE + 1):
            a[i, j] = z**j / p
        y[i] = 1
    c = mpmath.lu_solve(a.T * a, a.T * y)
    coefficients = [float(c[j]) for j in range(DEGREE + 1)]

    worst = mpmath.mpf(0)
    for k in range(1, 4001):
        z = Z_MAX * k / 4000
        s = mpmath.sqrt(z)
        fitted = s * z * sum(mpmath.mpf(coefficients[j]) * z**j for j in range(DEGREE + 1))
        worst = max(worst, abs(fitted - s * z * series(z)) / (2 * mpmath.atanh(s)))
    assert worst < mpmath.mpf(2) ** -60.6, float(mpmath.log(worst, 2))
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        source = open(sys.argv[2]).read()
        body = source[source.index("vd log_tail(vd z)"):]
        body = body[:body.index("\n}\n")]
        found = sorted(float.fromhex(h) for h in re.findall(r"splat\((0x[0-9a-fp.+-]+)\)", body))
        if found != sorted(coefficients):
            sys.exit(f"log_tail in {sys.argv[2]} has {[v.hex() for v in found]}, "
                     f"the fit gives {[v.hex() for v in coefficients]}")
        print(f"log_tail in {sys.argv[2]}: the {len(found)} coefficients of the fit")
        return
    for j, v in enumerate(coefficients):
        print(f"c{j} = {v.hex()}")
    print(f"error of s R(s^2), relative to ln(m): 2^{float(mpmath.log(worst, 2)):.2f}")


if __name__ == "__main__":
    main()
