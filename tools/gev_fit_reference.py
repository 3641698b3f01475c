#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Writes tests/gev_fit_reference.h: samples and 50-digit references of the
GEV maximum-likelihood fit, computed here with mpmath and nothing of kvt.

    /usr/bin/python3 tools/gev_fit_reference.py > tests/gev_fit_reference.h

The maximum is found from SciPy's genextreme fit (an independent peer) by
Newton's method on the score at 50 digits; the profile of xi on a grid
confirms it is the global one.  Interval ends solve the Lagrange conditions
of the constrained maximum (grad l = lambda grad x_q, l = l^ - z^2 / 2)."""
import sys

import mpmath as mp
import numpy as np
from scipy.optimize import minimize
from scipy.stats import genextreme

mp.mp.dps = 50
Z95 = mp.sqrt(2) * mp.erfinv(mp.mpf('0.95'))


def loglik(x, mu, s, xi):
    total = mp.mpf(0)
    for v in x:
        z = (mp.mpf(v) - mu) / s
        if xi == 0:
            total += -mp.log(s) - z - mp.exp(-z)
            continue
        t = xi * z
        if t <= -1:
            return -mp.inf
        L = mp.log1p(t)  # not log(1 + t): xi down to 1e-300
        total += -mp.log(s) - (1 + 1 / xi) * L - mp.exp(-L / xi)
    return total


def grad(x, th):
    mu, s, xi = th
    return [mp.diff(lambda m: loglik(x, m, s, xi), mu),
            mp.diff(lambda t: loglik(x, mu, t, xi), s),
            mp.diff(lambda t: loglik(x, mu, s, t), xi)]


def hessian(x, th):
    f = lambda a, b, c: loglik(x, a, b, c)
    H = mp.matrix(3, 3)
    for i in range(3):
        for j in range(3):
            order = [0, 0, 0]
            order[i] += 1
            order[j] += 1
            H[i, j] = mp.diff(f, th, tuple(order))
    return H


def newton(x, th):
    th = [mp.mpf(t) for t in th]
    for _ in range(60):
        g = mp.matrix(grad(x, th))
        H = hessian(x, th)
        d = mp.lu_solve(H, -g)
        lam = mp.mpf(1)
        l0 = loglik(x, *th)
        while True:
            cand = [th[k] + lam * d[k] for k in range(3)]
            if cand[1] > 0 and loglik(x, *cand) >= l0 - mp.mpf(10) ** -40:
                break
            lam /= 2
        th = cand
        if max(abs(d[k]) for k in range(3)) < mp.mpf(10) ** -35:
            break
    return th


def level_y(q, xi):
    yg = -mp.log(-mp.log1p(-q))
    return yg if xi == 0 else mp.expm1(xi * yg) / xi


def fgrad_hess(f, th):
    g = [mp.diff(f, th, tuple(1 if k == i else 0 for k in range(3))) for i in range(3)]
    H = mp.matrix(3, 3)
    for i in range(3):
        for j in range(3):
            order = [0, 0, 0]
            order[i] += 1
            order[j] += 1
            H[i, j] = mp.diff(f, th, tuple(order))
    return g, H


def profile_end(x, th, top, cov, f, sign, mult=1):
    """The maximum of l subject to l = top - z^2 / 2 ... found as the
    stationary point of l - lambda (f - c) with l = top - z^2 / 2: Newton's
    method on grad l = lambda grad f, l = target, from the quadratic
    approximation's end.  Returns the parameters there."""
    g, _ = fgrad_hess(f, th)
    g = mp.matrix(g)
    cg = cov * g
    se = mp.sqrt((g.T * cg)[0])
    t = mp.mpf(mult)
    while loglik(x, *[th[k] + t * sign * Z95 * cg[k] / se for k in range(3)]) == -mp.inf:
        t /= 2
    p = [th[k] + t * sign * Z95 * cg[k] / se for k in range(3)]
    lam = -sign * Z95 / se
    target = top - Z95 ** 2 / 2
    for _ in range(80):
        gl = grad(x, p)
        Hl = hessian(x, p)
        gf, Hf = fgrad_hess(f, p)
        F = mp.matrix([gl[k] - lam * gf[k] for k in range(3)] + [loglik(x, *p) - target])
        J = mp.matrix(4, 4)
        for i in range(3):
            for j in range(3):
                J[i, j] = Hl[i, j] - lam * Hf[i, j]
            J[i, 3] = -gf[i]
            J[3, i] = gl[i]
        d = mp.lu_solve(J, -F)
        t = mp.mpf(1)
        while p[1] + t * d[1] <= 0 or loglik(x, *[p[k] + t * d[k] for k in range(3)]) == -mp.inf:
            t /= 2
        p = [p[k] + t * d[k] for k in range(3)]
        lam += t * d[3]
        if t == 1 and max(abs(d[k]) for k in range(4)) < mp.mpf(10) ** -30:
            break
    else:
        sys.exit('an interval end did not converge')
    return p


def fit_sample(name, x, qs):
    x = [float(v) for v in x]
    a = np.array(x)
    m = float(np.mean(a))
    r = float(np.max(np.abs(a - m)))
    sd = r * float(np.std((a - m) / r))  # without underflow for tiny spreads
    # SciPy's fits from several shapes and with the shape held on a grid: the
    # best of them starts Newton's method, and no grid point may end above
    # the maximum it finds (the global one, to the grid's resolution)
    u = (a - m) / sd
    fits = [genextreme.fit(u, c0) for c0 in (-0.6, -0.3, 0.0, 0.3, 0.6)]
    grid = [(-float(xi),) + tuple(genextreme.fit(u, f0=-float(xi))[1:])
            for xi in np.linspace(-0.95, 2.0, 60)]
    # and Nelder-Mead polishing of each, SciPy's fit alone may stop at a corner
    def nll(p):
        v = genextreme.logpdf(u, p[0], p[1], p[2]).sum() if p[2] > 0 else -np.inf
        return -v if np.isfinite(v) else 1e300
    polished = []
    starts = [(-xi0, float(np.median(u)) - 0.37 * sd0, sd0)
              for xi0 in (-0.4, -0.2, 0.0, 0.2, 0.4, 0.6, 0.8) for sd0 in (0.3, 0.78)]
    for p in fits + grid + starts:
        r = minimize(nll, p, method='Nelder-Mead',
                     options=dict(xatol=1e-10, fatol=1e-12, maxiter=4000))
        polished.append(tuple(r.x))
    c, loc, scale = max(fits + grid + polished, key=lambda p: -nll(p))
    th = newton(x, [mp.mpf(m) + mp.mpf(sd) * mp.mpf(loc), mp.mpf(sd) * mp.mpf(scale), -c])
    top = loglik(x, *th)
    for c2, l2, s2 in grid:
        if loglik(x, m + sd * mp.mpf(l2), sd * mp.mpf(s2), mp.mpf(-c2)) > top + mp.mpf(10) ** -20:
            sys.exit(f"{name}: the profile at {-c2} lies above the maximum")
    H = hessian(x, th)
    cov = (-H) ** -1
    if min(mp.eig(-H)[0], key=lambda v: mp.re(v)).real <= 0:
        sys.exit(f"{name}: not a maximum at {th} {top} {mp.eig(-H)[0]}")
    levels = []
    for q in qs:
        q = mp.mpf(q)
        xq = th[0] + th[1] * level_y(q, th[2])
        ends = []
        for sign in (-1, 1):
            # the end on its own side of x_q: Newton's method may reach the
            # other one from a start too close to x_q, so start farther out
            for mult in (1, 2, 4, 8, 0.5):
                try:
                    p = profile_end(x, th, top, cov,
                                    lambda a, b, c, q=q: a + b * level_y(q, c), sign, mult)
                except ZeroDivisionError:
                    continue
                end = p[0] + p[1] * level_y(q, p[2])
                if sign * (end - xq) > 0:
                    break
            else:
                sys.exit(f"{name}: no profile end above x_q")
            ends.append(end)
        levels.append((q, xq, ends))
    xi_ends = []
    for sign in (-1, 1):
        p = profile_end(x, th, top, cov, lambda a, b, c: c, sign)
        if sign * (p[2] - th[2]) <= 0:
            sys.exit(f"{name}: the xi interval end on the wrong side")
        xi_ends.append(p[2])
    # where SciPy's fit from its own default start ends (a local search)
    c0, l0, s0 = genextreme.fit(u)
    naive = loglik(x, m + sd * mp.mpf(l0), sd * mp.mpf(s0), mp.mpf(-c0))
    return dict(name=name, x=x, th=th, top=top, cov=cov, levels=levels, xi_ends=xi_ends,
                gumbel=gumbel_top(x), naive=naive, lmom=lmoments(x))


def gumbel_top(x):
    """The Gumbel law's maximum log-likelihood (its scale equation by findroot)."""
    xs = [mp.mpf(v) for v in x]
    n = len(xs)
    mean = sum(xs) / n
    sd = mp.sqrt(sum((v - mean) ** 2 for v in xs) / n)

    def h(b):
        e = [mp.exp(-(v - xs[0]) / b) for v in xs]
        return mean - sum(v * t for v, t in zip(xs, e)) / sum(e) - b

    b = mp.findroot(h, sd * mp.sqrt(6) / mp.pi)
    mu = xs[0] - b * mp.log(sum(mp.exp(-(v - xs[0]) / b) for v in xs) / n)
    return loglik(x, mu, b, mp.mpf(0))


def lmoments(x):
    """Hosking's estimates from the unbiased sample L-moments, the tau3
    equation solved by findroot at 50 digits."""
    xs = sorted(mp.mpf(v) for v in x)
    n = len(xs)
    b0 = sum(xs) / n
    b1 = sum(mp.mpf(j) / (n - 1) * xs[j] for j in range(n)) / n
    b2 = sum(mp.mpf(j * (j - 1)) / ((n - 1) * (n - 2)) * xs[j] for j in range(n)) / n
    l1, l2, l3 = b0, 2 * b1 - b0, 6 * b2 - 6 * b1 + b0
    t3 = l3 / l2
    f = lambda xi: 2 * (1 - mp.power(3, xi)) / (1 - mp.power(2, xi)) - 3 - t3
    xi = mp.findroot(f, (mp.mpf(-0.99), mp.mpf(0.99)), solver='anderson')
    sigma = l2 * xi / ((mp.power(2, xi) - 1) * mp.gamma(1 - xi))
    mu = l1 - sigma * (mp.gamma(1 - xi) - 1) / xi
    return mu, sigma, xi


def near_gumbel(target, n, seed):
    """A sample whose estimate of xi is near target (|target| <= 1e-3):
    Gumbel quantiles of a random uniform sample, mapped through the GEV
    quantile of a shape chosen so that the estimate lands near target."""
    rng = np.random.default_rng(seed)
    u = np.sort(rng.uniform(size=n))
    y = -np.log(-np.log(u))
    k = 0.0
    for _ in range(6):
        x = y if k == 0 else np.expm1(k * y) / k
        c, _, _ = genextreme.fit(x)
        k += target - (-c)
    x = np.expm1(k * y) / k
    return [float(v) for v in x]


def sim(xi, n, seed, loc=0.0, scale=1.0):
    rng = np.random.default_rng(seed)
    v = genextreme.rvs(-xi, loc=0.0, scale=1.0, size=n, random_state=rng)
    return [float(loc + scale * t) for t in v]


def main():
    import csv
    import os
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, '..', 'examples', 'data', 'ocmulgee.csv')) as fh:
        rows = list(csv.DictReader(fh))
    samples = [
        ('hawkinsville', [float(r['hawkinsville']) for r in rows]),
        ('macon', [float(r['macon']) for r in rows]),
        ('xi_-0.4', sim(-0.4, 50, 11)),
        ('xi_-0.2', sim(-0.2, 60, 12)),
        ('xi_0.1', sim(0.1, 60, 13)),
        ('xi_0.3', sim(0.3, 50, 14)),
        ('xi_0.5', sim(0.5, 50, 15)),
        ('near_0_plus', near_gumbel(4e-4, 60, 16)),
        ('near_0_minus', near_gumbel(-7e-4, 60, 17)),
        ('shifted', sim(0.2, 40, 18, loc=1.0e6, scale=0.001)),
    ]
    out = sys.stdout
    out.write('// SPDX-License-Identifier: MIT\n')
    out.write('// Generated by tools/gev_fit_reference.py (mpmath, 50 digits): do not edit.\n')
    out.write('#ifndef KVT_TESTS_GEV_FIT_REFERENCE_H\n#define KVT_TESTS_GEV_FIT_REFERENCE_H\n\n')
    out.write('#include <vector>\n\nnamespace gev_reference {\n\n')
    out.write('struct Level {\n    double q, x, lower, upper;\n};\n\n')
    out.write('struct Case {\n    const char* name;\n    std::vector<double> x;\n'
              '    double mu, sigma, xi, loglik;\n    double cov[3][3];\n'
              '    std::vector<Level> levels;\n    double xi_lower, xi_upper;\n'
              '    double loglik_gumbel, p_value, loglik_naive;\n'
              '    double lmom_mu, lmom_sigma, lmom_xi;\n};\n\n')
    out.write('inline const std::vector<Case>& cases()\n{\n    static const std::vector<Case> c = {\n')
    for name, x in samples:
        r = fit_sample(name, x, ['0.01', '1e-6'])
        e = lambda v: mp.nstr(v, 20, min_fixed=1, max_fixed=0)
        out.write(f'        {{"{name}",\n         {{')
        out.write(', '.join(repr(v) for v in r['x']))
        out.write('},\n')
        th = r['th']
        out.write(f'         {e(th[0])}, {e(th[1])}, {e(th[2])}, {e(r["top"])},\n')
        cov = r['cov']
        out.write('         {' + ', '.join('{' + ', '.join(e(cov[i, j]) for j in range(3)) + '}'
                                          for i in range(3)) + '},\n')
        out.write('         {' + ', '.join(f'{{{e(q)}, {e(xq)}, {e(a)}, {e(b)}}}'
                                          for q, xq, (a, b) in r['levels']) + '},\n')
        out.write(f'         {e(r["xi_ends"][0])}, {e(r["xi_ends"][1])},\n')
        D = 2 * (r['top'] - r['gumbel'])
        out.write(f'         {e(r["gumbel"])}, {e(mp.erfc(mp.sqrt(D / 2)))}, {e(r["naive"])},\n')
        lm = r['lmom']
        out.write(f'         {e(lm[0])}, {e(lm[1])}, {e(lm[2])}}},\n')
        sys.stderr.write(f'{name}: xi {mp.nstr(th[2], 8)}\n')
    out.write('    };\n    return c;\n}\n\n')
    # the log-likelihood of the first sample near xi = 0, where its terms
    # would cancel without care
    x = samples[0][1]
    out.write('struct LoglikPoint {\n    double mu, sigma, xi, loglik;\n};\n\n')
    out.write('inline const std::vector<LoglikPoint>& loglik_points()\n{\n'
              '    static const std::vector<LoglikPoint> p = {\n')
    for xi in ('1e-3', '-1e-3', '3e-6', '-2e-9', '1e-12', '-1e-15', '1e-300', '0', '-0.9', '0.7'):
        mu, sg = mp.mpf(24), mp.mpf(15) if not xi.startswith('-0.9') else mp.mpf(80)
        v = loglik(x, mu, sg, mp.mpf(xi))
        out.write(f'        {{24.0, {float(sg)!r}, {xi}, {mp.nstr(v, 20, min_fixed=1, max_fixed=0)}}},\n')
    out.write('    };\n    return p;\n}\n\n} // namespace gev_reference\n\n#endif\n')


if __name__ == '__main__':
    main()
