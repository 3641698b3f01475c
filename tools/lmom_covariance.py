#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Asymptotic covariance of the Gumbel L-moment estimates, at 40 digits.

    /usr/bin/python3 tools/lmom_covariance.py      (needs python3-mpmath)

For the standard Gumbel law X = -ln S, S standard exponential.  The sample
L-moments are U-statistics: l1 the mean, l2 with kernel |x1 - x2| / 2, whose
projection is h(x) = E|x - X| / 2 = E1(e^-x) + (gamma - x) / 2.  Hence
n var l1 = pi^2 / 6, n cov(l1, l2) = 2 cov(X, h(X)), n var l2 = 4 var h(X).
With beta = l2 / ln 2 and mu = l1 - gamma beta the delta method gives the
covariance of (mu, beta) in units of beta^2 / n, printed as the constants of
fit/gumbel1_fit.cpp.
"""
import mpmath as mp

mp.mp.dps = 40


def expect(f):
    return mp.quad(lambda s: f(s) * mp.exp(-s), [0, 1e-30, 1e-10, 1e-3, 1, 10, 50, mp.inf])


def main():
    x = lambda s: -mp.log(s)
    h = lambda s: mp.e1(s) + (mp.euler - x(s)) / 2
    ex, eh = expect(x), expect(h)
    v11 = expect(lambda s: (x(s) - ex) ** 2)
    v12 = 2 * expect(lambda s: (x(s) - ex) * (h(s) - eh))
    v22 = 4 * expect(lambda s: (h(s) - eh) ** 2)
    g, ln2 = mp.euler, mp.log(2)
    d = v22 / ln2 ** 2
    b = v12 / ln2 - g * v22 / ln2 ** 2
    a = v11 - 2 * g * v12 / ln2 + g ** 2 * v22 / ln2 ** 2
    print("n var l1      ", mp.nstr(v11, 25), "(pi^2/6 =", mp.nstr(mp.pi ** 2 / 6, 25), ")")
    print("n cov(l1, l2) ", mp.nstr(v12, 25), "(ln^2 2 =", mp.nstr(ln2 ** 2, 25), ")")
    print("n var l2      ", mp.nstr(v22, 25))
    for name, v in (("A", a), ("B", b), ("D", d), ("BoverD", b / d), ("Schur", a - b * b / d)):
        print("kLmom%-7s = %s" % (name, mp.nstr(v, 20)))


if __name__ == "__main__":
    main()
