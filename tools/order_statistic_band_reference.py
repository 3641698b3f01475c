#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The reference ends of tests/test_order_statistic_band.cpp.

    /usr/bin/python3 tools/order_statistic_band_reference.py

Prints, for each case (n, level, i), the quantiles at (1 - level) / 2 and
(1 + level) / 2 of Beta(i, n + 1 - i), the law of the i-th smallest of n
uniforms, and their complements (the ends of its exceedance probability),
found to 40 digits with mpmath: the root of the regularized incomplete beta
function (a binomial sum or a series of positive terms) minus the tail, bracketed by bisection
and polished by the secant (Anderson) solver; for the smallest and the
largest of n the closed forms 1 - (1 - p)^(1/n) and p^(1/n).  Needs Debian's python3-mpmath.
"""
import mpmath as mp

mp.mp.dps = 40

# (n, level, rank i): small and large n, the extreme ranks, the middle one,
# and levels from 0.5 to 0.999
CASES = [
    (1, 0.95, 1), (2, 0.95, 1), (2, 0.95, 2), (5, 0.9, 3), (5, 0.999, 1), (5, 0.5, 5),
    (40, 0.95, 1), (40, 0.95, 7), (40, 0.95, 20), (40, 0.95, 40), (1000, 0.95, 1),
    (1000, 0.99, 3), (1000, 0.8, 500), (1000, 0.95, 1000), (100000, 0.95, 1),
    (100000, 0.95, 100000), (100000, 0.95, 2), (100000, 0.95, 3), (100000, 0.95, 99998),
    (100000, 0.95, 99999), (100000, 0.95, 40), (100000, 0.95, 99961), (10000, 0.95, 5000),
    (10000, 0.999, 9990),
]


def lower_tail(a, b, x):
    """I_x(a, b) = x^a (1 - x)^b / (a B(a, b)) 2F1(a + b, 1; a + 1; x) (a
    series of positive terms), at x <= 1/2; above, 1 - I_(1 - x)(b, a).
    For a or b up to 50 the binomial sum P(Binomial(n, x) >= a), n = a + b - 1,
    of its few terms (or 1 less the sum of the others)."""
    n = a + b - 1
    term = lambda k: mp.binomial(n, k) * x**k * (1 - x)**(n - k)
    if b <= 50:
        return mp.fsum(term(k) for k in range(a, n + 1))
    if a <= 50:
        return 1 - mp.fsum(term(k) for k in range(a))
    if x > 0.5:
        return 1 - lower_tail(b, a, 1 - x)
    if x == 0:
        return mp.mpf(0)
    return (x**a * (1 - x)**b / (a * mp.beta(a, b))
            * mp.hyp2f1(a + b, 1, a + 1, x, maxterms=10**7))


def quantile(a, b, p):
    if a == 1:  # the smallest: 1 - (1 - x)^n = p
        return 1 - (1 - p) ** (mp.mpf(1) / b)
    if b == 1:  # the largest: x^n = p
        return p ** (mp.mpf(1) / a)
    f = lambda x: lower_tail(a, b, x) - p
    lo, hi = mp.mpf(0), mp.mpf(1)
    for _ in range(60):  # a bracket of 2^-60, then the polish
        mid = (lo + hi) / 2
        if f(mid) < 0:
            lo = mid
        else:
            hi = mid
    return mp.findroot(f, (lo, hi), solver="anderson")


def main():
    for n, level, i in CASES:
        t = (1 - mp.mpf(level)) / 2
        lo = quantile(i, n + 1 - i, t)
        hi = quantile(i, n + 1 - i, 1 - t)
        print(f"    {{{n}, {level}, {i}, {mp.nstr(lo, 20)}, {mp.nstr(hi, 20)}, "
              f"{mp.nstr(1 - hi, 20)}, {mp.nstr(1 - lo, 20)}}},")


if __name__ == "__main__":
    main()
