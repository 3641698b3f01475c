#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Writes tests/ns_fit_reference.h: 50-digit mpmath references for the
nonstationary Gumbel fit (fit/gumbel1_covariates.cpp).

    /usr/bin/python3 tools/ns_fit_reference.py > tests/ns_fit_reference.h
    /usr/bin/python3 tools/ns_fit_reference.py --csv > tests/data/trend_years.csv

(--csv: the trend sample as year,level lines, for the kvt-fit tests.)

The samples are simulated here with fixed seeds (no data are read):
  trend  a sea-level-like series of annual maxima for the years 1897..1989,
         location rising 2 mm a year, scale 0.12 m, values in millimetres'
         digits; fitted with the raw year in the location, and with the
         year in the log-scale too;
  sim    150 values with a location in two covariates (one far from 0, one
         in [0, 1]) and a log-scale in the second.
The maximum likelihood is found by Newton's method on the coefficients as
given (no centring), in 50-digit arithmetic, from least squares; the score
at the result is checked to vanish and the analytic Hessian is checked
against differences of the score.  The covariance is the inverse of the
observed information; the p-values are the regularized upper incomplete
gamma Q(df / 2, D / 2).
"""
import random
import sys

import mpmath as mp

mp.mp.dps = 50


def gumbel_sample(rng, mus, betas, digits=None):
    out = []
    for m, b in zip(mus, betas):
        u = rng.random()
        while u == 0.0:
            u = rng.random()
        v = m - b * mp.log(-mp.log(mp.mpf(u)))
        v = float(v)
        if digits is not None:
            v = round(v, digits)
        out.append(v)
    return out


def loglik_parts(theta, x, L, S, want_derivs):
    kl = len(L[0]) if L else 0
    np_ = len(theta)
    ll = mp.mpf(0)
    g = [mp.mpf(0)] * np_
    H = [[mp.mpf(0)] * np_ for _ in range(np_)]
    for i, xi in enumerate(x):
        rl = [mp.mpf(1)] + [mp.mpf(v) for v in L[i]]
        rs = [mp.mpf(1)] + [mp.mpf(v) for v in S[i]]
        mu = sum(theta[a] * rl[a] for a in range(len(rl)))
        eta = sum(theta[len(rl) + a] * rs[a] for a in range(len(rs)))
        r = mp.exp(-eta)
        t = (mp.mpf(xi) - mu) * r
        E = mp.exp(-t)
        ll += -eta - t - E
        if not want_derivs:
            continue
        row = rl + rs
        nl = len(rl)
        lm = (1 - E) * r
        le = t * (1 - E) - 1
        lmm = -E * r * r
        lme = (E - 1 - t * E) * r
        lee = -t * (1 - E) - t * t * E
        for a in range(np_):
            g[a] += (lm if a < nl else le) * row[a]
            for b in range(np_):
                if a < nl and b < nl:
                    h = lmm
                elif a >= nl and b >= nl:
                    h = lee
                else:
                    h = lme
                H[a][b] += h * row[a] * row[b]
    return ll, g, H


def positive_definite(B):
    """Whether the symmetric B has a Cholesky factor with positive pivots."""
    m = B.rows
    Lf = [[mp.mpf(0)] * m for _ in range(m)]
    for i in range(m):
        for j in range(i + 1):
            s = B[i, j] - sum(Lf[i][k] * Lf[j][k] for k in range(j))
            if i == j:
                if s <= 0:
                    return False
                Lf[i][i] = mp.sqrt(s)
            else:
                Lf[i][j] = s / Lf[j][j]
    return True


def fit(x, L, S):
    n = len(x)
    kl = len(L[0]) if L else 0
    ks = len(S[0]) if S else 0
    if not L:
        L = [[] for _ in range(n)]
    if not S:
        S = [[] for _ in range(n)]
    # start: least squares of x on the location's design, the scale from the
    # residuals, no scale trend
    X = mp.matrix([[1] + list(L[i]) for i in range(n)])
    y = mp.matrix([mp.mpf(v) for v in x])
    XtX = X.T * X
    c = mp.lu_solve(XtX, X.T * y)
    res = [y[i] - sum(c[a] * X[i, a] for a in range(kl + 1)) for i in range(n)]
    sd = mp.sqrt(sum(r * r for r in res) / n)
    beta = sd * mp.sqrt(6) / mp.pi
    theta = [c[a] for a in range(kl + 1)]
    theta[0] -= mp.euler * beta
    theta += [mp.log(beta)] + [mp.mpf(0)] * ks
    ll, g, H = loglik_parts(theta, x, L, S, True)
    for it in range(500):
        A = -mp.matrix(H)
        lam = mp.mpf(0)
        while True:
            B = A + lam * mp.eye(len(theta))
            if positive_definite(B):
                break
            else:
                lam = max(lam * 10, mp.mpf('1e-8') * max(abs(A[a, a]) for a in range(len(theta))))
        p = mp.lu_solve(B, mp.matrix(g))
        dec = sum(g[a] * p[a] for a in range(len(theta)))
        if dec < mp.mpf(10) ** -40:
            break
        step = mp.mpf(1)
        while True:
            trial = [theta[a] + step * p[a] for a in range(len(theta))]
            lt = loglik_parts(trial, x, L, S, False)[0]
            if lt >= ll:
                break
            step /= 2
        theta = trial
        ll, g, H = loglik_parts(theta, x, L, S, True)
    else:
        raise RuntimeError("no convergence")
    for _ in range(3):  # quadratic convergence: to the working precision
        p = mp.lu_solve(-mp.matrix(H), mp.matrix(g))
        theta = [theta[a] + p[a] for a in range(len(theta))]
        ll, g, H = loglik_parts(theta, x, L, S, True)
    assert max(abs(v) for v in g) < mp.mpf(10) ** -35, g
    # the Hessian against central differences of the score
    h = mp.mpf(10) ** -20
    for a in range(len(theta)):
        tp = list(theta)
        tm = list(theta)
        tp[a] += h
        tm[a] -= h
        gp = loglik_parts(tp, x, L, S, True)[1]
        gm = loglik_parts(tm, x, L, S, True)[1]
        for b in range(len(theta)):
            fd = (gp[b] - gm[b]) / (2 * h)
            assert abs(fd - H[b][a]) < mp.mpf(10) ** -15 * (1 + abs(H[b][a])), (a, b)
    cov = (-mp.matrix(H)) ** -1
    return theta, cov, ll


def return_level(theta, cov, kl, zl, zs, q):
    y = -mp.log(-mp.log(1 - mp.mpf(q)))
    rl = [mp.mpf(1)] + [mp.mpf(v) for v in zl]
    rs = [mp.mpf(1)] + [mp.mpf(v) for v in zs]
    mu = sum(theta[a] * rl[a] for a in range(len(rl)))
    eta = sum(theta[len(rl) + a] * rs[a] for a in range(len(rs)))
    b = mp.exp(eta)
    xq = mu + b * y
    grad = rl + [b * y * v for v in rs]
    var = sum(grad[a] * cov[a, c] * grad[c] for a in range(len(grad)) for c in range(len(grad)))
    return xq, mp.sqrt(var)


def nested_ref(ll_small, ll_large, df):
    d = 2 * (ll_large - ll_small)
    return d, mp.gammainc(mp.mpf(df) / 2, d / 2, mp.inf, regularized=True)


def c_double(v):
    return mp.nstr(mp.mpf(v), 20, min_fixed=-1, max_fixed=-1) if v != 0 else "0.0"


def fmt_list(vals):
    return "{" + ", ".join(c_double(v) for v in vals) + "}"


def emit_sample(name, x, L, S):
    print("static const double %s_x[] = {" % name)
    for i in range(0, len(x), 6):
        print("    " + ", ".join(repr(v) for v in x[i:i + 6]) + ",")
    print("};")
    if L and L[0]:
        print("static const double %s_zl[] = {" % name)
        for row in L:
            print("    " + ", ".join(repr(float(v)) for v in row) + ",")
        print("};")
    if S and S[0]:
        print("static const double %s_zs[] = {" % name)
        for row in S:
            print("    " + ", ".join(repr(float(v)) for v in row) + ",")
        print("};")


def emit_model(label, x, L, S, kl, ks, points, ll0):
    theta, cov, ll = fit(x, L if kl else None, S if ks else None)
    npar = len(theta)
    D = 2 * (ll - ll0)
    p = mp.gammainc(mp.mpf(npar - 2) / 2, D / 2, mp.inf, regularized=True)
    print("    {\"%s\", %d, %d," % (label, kl, ks))
    print("     %s," % fmt_list(theta))
    print("     {" + ",\n      ".join(fmt_list([cov[a, b] for b in range(npar)]) for a in range(npar)) + "},")
    print("     %s, %s, %s, %s," % (c_double(ll), c_double(ll0), c_double(D), c_double(p)))
    print("     {")
    for zl, zs, q in points:
        xq, se = return_level(theta, cov, kl, zl[:kl], zs[:ks], q)
        print("      {%s, %s, %s, %s, %s}," % (fmt_list(zl[:kl] or [0]), fmt_list(zs[:ks] or [0]),
                                              repr(q), c_double(xq), c_double(se)))
    print("     }},")
    return ll


def trend_sample():
    rng = random.Random(1897)
    years = list(range(1897, 1990))
    mus = [mp.mpf("1.38") + mp.mpf("0.002") * (yr - 1897) for yr in years]
    betas = [mp.mpf("0.12")] * len(years)
    return years, gumbel_sample(rng, mus, betas, digits=3)


def main():
    if sys.argv[1:] == ["--csv"]:
        years, x = trend_sample()
        print("year,level")
        for yr, v in zip(years, x):
            print("%d,%r" % (yr, v))
        return
    print("// SPDX-License-Identifier: MIT")
    print("// Written by tools/ns_fit_reference.py (mpmath, %d digits): do not edit." % mp.mp.dps)
    print("// Samples simulated there with fixed seeds; references: the maximum-likelihood")
    print("// coefficients (mu, c..., s, d...), the inverse observed information, the")
    print("// log-likelihoods, deviance against the stationary fit and its chi-square")
    print("// p-value, effective return levels and their delta-method standard errors.")
    print("#ifndef KVT_NS_FIT_REFERENCE_H")
    print("#define KVT_NS_FIT_REFERENCE_H")
    print("#include <cstddef>")
    print("")
    print("struct NsLevelRef { double zl[2]; double zs[1]; double q, x, se; };")
    print("struct NsModelRef {")
    print("    const char* name; size_t kl, ks;")
    print("    double coef[5]; double cov[5][5];")
    print("    double loglik, loglik_stationary, deviance, p_value;")
    print("    NsLevelRef levels[3];")
    print("};")
    print("")

    # the trend in years
    years, x = trend_sample()
    L = [[yr] for yr in years]
    emit_sample("trend", x, L, L)
    ll0 = fit(x, None, None)[2]
    print("static const NsModelRef trend_models[] = {")
    pts = [([1989.0], [1989.0], 0.01), ([1950.0], [1950.0], 0.5), ([2030.0], [2030.0], 0.001)]
    la = emit_model("trend location", x, L, L, 1, 0, pts, ll0)
    lb = emit_model("trend location and scale", x, L, L, 1, 1, pts, ll0)
    print("};")
    nested = [nested_ref(la, lb, 1)]
    print("")

    rng = random.Random(150)
    n = 150
    z1 = [round(50 + 10 * rng.gauss(0, 1), 2) for _ in range(n)]
    z2 = [round(rng.random(), 3) for _ in range(n)]
    mus = [mp.mpf(10) + mp.mpf("0.5") * a - 3 * b for a, b in zip(z1, z2)]
    betas = [mp.exp(mp.mpf("0.2") + mp.mpf("0.8") * b) for b in z2]
    x = gumbel_sample(rng, mus, betas)
    L = [[a, b] for a, b in zip(z1, z2)]
    S = [[b] for b in z2]
    emit_sample("sim", x, L, S)
    ll0 = fit(x, None, None)[2]
    print("static const NsModelRef sim_models[] = {")
    pts = [([50.0, 0.5], [0.5], 0.01), ([30.0, 0.0], [0.0], 0.5), ([70.0, 1.0], [1.0], 0.02)]
    la = emit_model("sim location", x, L, S, 2, 0, pts, ll0)
    lb = emit_model("sim location and scale", x, L, S, 2, 1, pts, ll0)
    print("};")
    nested.append(nested_ref(la, lb, 1))
    print("// The deviance test of each first model against the second (df 1).")
    print("struct NsNestedRef { double deviance, p; };")
    print("static const NsNestedRef nested_refs[] = {")
    for d, p in nested:
        print("    {%s, %s}," % (c_double(d), c_double(p)))
    print("};")
    print("")

    # chi-square upper tails
    print("struct Chi2Ref { int df; double d, p; };")
    print("static const Chi2Ref chi2_refs[] = {")
    for df in (1, 2, 3, 4, 5, 8, 13, 16):
        for d in ("0.015625", "3.84", "20.5", "250", "1400"):
            p = mp.gammainc(mp.mpf(df) / 2, mp.mpf(d) / 2, mp.inf, regularized=True)
            print("    {%d, %s, %s}," % (df, d, c_double(p)))
    print("};")
    print("")
    print("#endif")


if __name__ == "__main__":
    main()
