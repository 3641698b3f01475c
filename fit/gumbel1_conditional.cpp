// SPDX-License-Identifier: MIT
/* gumbel1_conditional.cpp
 *
 * Exact conditional intervals for the type-1 Gumbel law
 * P(x) = exp(-exp(-(x - mu) / beta)) fitted to an unweighted sample, the
 * exceedance probability of a level (per block, within a design life of L
 * blocks) and its return period.
 *
 * Method:
 *   1. Conditional laws.  For location-scale equivariant estimates
 *      (mu^, beta^) the configuration a_i = (x_i - mu^) / beta^ is
 *      ancillary, and the density of (mu^, beta^) given a is
 *      proportional to beta^^(n-2) prod (1/beta) g((x_i - mu) / beta),
 *      g(z) = exp(-z - e^-z).  In t = beta^ / beta and s = (mu^ - mu) / beta,
 *      (x_i - mu) / beta = a_i t + s and the Jacobian is beta^2, so
 *        f(t, s | a) ~ t^(n-2) exp(-t sum a_i - n s - e^-s S(t)),
 *        S(t) = sum exp(-a_i t).
 *      For fixed t, u = e^-s is gamma distributed with shape n and rate
 *      S(t); integrating it out leaves h(t) ~ t^(n-2) e^(-t sum a) S(t)^-n.
 *      With b_i = a_i - a_min >= 0, B = sum b_i, R(t) = sum e^(-b_i t) in
 *      [1, n]: S = e^(-a_min t) R and ln h = (n-2) ln t - t B - n ln R,
 *      nothing cancelling.  The level x_q = mu + beta y satisfies
 *      (x_q - mu^) / beta^ = (y - s) / t, so
 *        P((x_q - mu^) / beta^ <= w | a) = E[P_n(S(T) e^(w T - y))],
 *      P_n the regularised lower incomplete gamma function; mu is the level
 *      of y = 0 and beta^ / beta = T.  For a given level x with
 *      xi = (x - mu^) / beta^, y = (x - mu) / beta is found from the same
 *      law: its confidence set is the y for which the observed xi lies
 *      in the central part of the law of (y - s) / T.
 *   2. Quadrature.  In v = ln t the log of the integrand h(t) t,
 *      L(v) = (n-1) v - t B - n ln R(t), is strictly concave
 *      (L'' = -t (B - n m) - n t^2 var < 0 with m and var the mean and
 *      variance of b under the weights e^(-b t)), falling from slope n - 1
 *      on the left to minus infinity on the right.  Its mode is found by a
 *      bracketed Newton search; panels go out from it, each no wider than
 *      the curvature's sigma and 3 / |L'|, and halved until L changes by at
 *      most 3 across it and |L'| at its far end times its width is at most
 *      4, until L is 42 below the mode (e^-42 of the peak); each carries an
 *      8-point Gauss-Legendre rule (2 sigma wide panels cost 4e-12 of the
 *      total).  The law of T up to v0 adds the panels below v0 and a fresh
 *      rule from the panel's start.  The levels' laws multiply h by
 *      P_n(X(v)), which rises from 0 to 1 over a change of ln X of a few
 *      1 / sqrt(n) (and, above n, at the rate X - n of ln Q_n): where a
 *      panel's ln X (from its nodes and ends, widened by the largest step
 *      between them) meets the zone where P_n is neither 0 nor 1 to e^-46
 *      and (change of ln X) * rate + (change of L) exceeds 3, the panel
 *      is halved until its parts stay below, each part with its own rule;
 *      L and ln R at the parts' points are kept in a table (8192 entries)
 *      for the search's next evaluations, which ask for the same parts.
 *   3. Incomplete gamma.  For X < n, P_n = X^n e^-X / n! sum X^k / (n+1)..(n+k);
 *      otherwise Q_n = X^(n-1) e^-X / (n-1)! sum (n-1)..(n-j) / X^j (at most
 *      n terms): positive terms only; the prefactor's logarithm as
 *      -m phi(X/m - 1) - (ln m! - m ln m + m), phi(d) = d - log1p(d), with
 *      Stirling's series for m >= 20, so that it keeps its digits at any n.
 *   4. Ends.  The conditional distribution functions are monotone; each
 *      end is found by a Newton step inside a bracket (expanded from the
 *      delta interval's end by doubling steps), bisection where the step
 *      leaves it or the bracket shrinks slowly; at most 400 evaluations
 *      (KVT_FIT_NO_CONVERGENCE then, never reached in the tests).
 *   5. Exceedance.  ln Q(x) = kvt_cdf_gumbel1_lnQ(y, 1, 1) and the design
 *      life's ln(1 - P(x)^L) = lnQ(y - ln L), both decreasing in y: the
 *      delta interval is y -+ z se_y, se_y^2 = (1, y) cov (1, y)^T / beta^2,
 *      carried through them; the exact one the y interval of step 1.
 *
 * Special cases:
 *   weights given                          -> KVT_FIT_WEIGHTED
 *   the fit not made from (x, n)           -> KVT_FIT_DATA_MISMATCH
 *   (x_i - mu^) / beta^ not finite         -> KVT_FIT_OUT_OF_RANGE
 *   an end or y beyond the doubles         -> KVT_FIT_OUT_OF_RANGE
 *   more than 2048 panels a side, or a
 *   search past 400 steps                  -> KVT_FIT_NO_CONVERGENCE (guards)
 *
 * Accuracy (against long-double evaluations of the same integrals by a
 * 16-point rule on uniform panels and bisection, and the closed form of
 * two values, tests/test_exact.cpp): ends within 1e-11 (|end| + beta) on
 * the shipped series and samples of 2 to 50 values, levels 0.5 to 0.999,
 * q down to 1e-6.  Worst measured: 7.5e-14 (|end| + beta) for the ends,
 * 4.3e-14 (|y| + 1) for the exceedance's y interval.
 */
#include "../cdf/ieee_guard.h"
#include "kvt_cdf.h"
#include "kvt_fit.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kNaN = __builtin_nan("");
constexpr double kPi = 3.141592653589793238462643383279502884;

// 8-point Gauss-Legendre rule on [-1, 1]: nodes +-x_k, weights w_k.
constexpr double kGlX[4] = {0.1834346424956498049394761, 0.5255324099163289858177390,
                            0.7966664774136267395915539, 0.9602898564975362316835609};
constexpr double kGlW[4] = {0.3626837833783619829651504, 0.3137066458778872873379622,
                            0.2223810344533744705443560, 0.1012285362903762591525314};
constexpr int kRule = 8;
constexpr int kMaxPanels = 4096;
constexpr int kMaxSteps = 400;
constexpr double kDrop = 42.0; // the tails' cut, in L below the mode

double phi_of(double d) {
    if (std::fabs(d) < 0.01) {
        double term = d * d;
        double sum = 0.0;
        for (int j = 2; j < 12; ++j) {
            sum += (j % 2 == 0 ? term : -term) / j;
            term *= d;
        }
        return sum;
    }
    return d - std::log1p(d);
}

// ln m! - (m ln m - m), m >= 1.
double stirling_rest(double m) {
    if (m < 20.0) {
        double f = 1.0;
        for (int k = 2; k <= static_cast<int>(m); ++k) {
            f *= k;
        }
        return std::log(f) - (m * std::log(m) - m);
    }
    const double r = 1.0 / m;
    const double r2 = r * r;
    return 0.5 * std::log(2.0 * kPi * m) +
           r * (1.0 / 12 - r2 * (1.0 / 360 - r2 * (1.0 / 1260 - r2 * (1.0 / 1680))));
}

// ln(X^m e^-X / m!) for X = e^lx, m >= 1.
double ln_gamma_density(double m, double lx, double rest) {
    const double d = std::expm1(lx - std::log(m));
    if (std::isinf(d)) {
        return -INFINITY;
    }
    return -m * phi_of(d) - rest;
}

// The shape of the incomplete gamma functions: n and its two Stirling rests.
struct Shape {
    double n;
    double rest_n;   // of n
    double rest_n1;  // of n - 1
    double zone_lo, zone_hi; // ln X beyond: P_n within e^-46 sqrt(n) of 0 or 1
};

// P_n(X) for X = e^lx; *dens = X^n e^-X / (n-1)!, the derivative by ln X.
double lower_gamma(const Shape& sh, double lx, double* dens) {
    const double n = sh.n;
    if (!(lx >= sh.zone_lo && lx <= sh.zone_hi)) {
        *dens = 0.0;
        return lx < sh.zone_lo ? 0.0 : 1.0;
    }
    const double ld = ln_gamma_density(n - 1.0, lx, sh.rest_n1) + lx; // X^n e^-X / (n-1)!
    *dens = std::exp(ld);
    const double x = std::exp(lx);
    if (x < n) {
        // X^n e^-X / n! = dens / n.
        double term = 1.0;
        double sum = 1.0;
        for (double k = 1.0;; k += 1.0) {
            term *= x / (n + k);
            sum += term;
            if (term < 0x1p-60 * sum) {
                break;
            }
        }
        return *dens / n * sum;
    }
    // Q = X^(n-1) e^-X / (n-1)! sum_j (n-1)...(n-j) / X^j = dens / X sum.
    double term = 1.0;
    double sum = 1.0;
    for (double j = 1.0; j < n; j += 1.0) {
        term *= (n - j) / x;
        sum += term;
        if (term < 0x1p-60 * sum) {
            break;
        }
    }
    return 1.0 - *dens / x * sum;
}

// The sample's configuration.
struct Config {
    const double* x;
    std::size_t n;
    double xmin, beta;  // b_i = (x_i - xmin) / beta
    double amin;        // (xmin - mu^) / beta^
    double bsum;        // B
};

struct Sums {
    double ln_r;  // ln R(t)
    double mean;  // mean of b under e^(-b t)
    double var;   // its variance
};

Sums sums(const Config& c, double t) {
    double r = 0.0, m1 = 0.0, m2 = 0.0;
    for (std::size_t i = 0; i < c.n; ++i) {
        const double b = (c.x[i] - c.xmin) / c.beta;
        const double e = std::exp(-b * t);
        r += e;
        m1 += e * b;
        m2 += e * b * b;
    }
    const double mean = m1 / r;
    return {std::log(r), mean, std::fmax(m2 / r - mean * mean, 0.0)};
}

struct Point {
    double l;   // L(v)
    double d1;  // L'(v)
    double d2;  // L''(v)
    double ln_r;
};

Point point(const Config& c, double v) {
    const double t = std::exp(v);
    const double nn = static_cast<double>(c.n);
    const Sums s = sums(c, t);
    const double slope = c.bsum - nn * s.mean; // >= 0
    return {(nn - 1.0) * v - t * c.bsum - nn * s.ln_r, (nn - 1.0) - t * slope,
            -t * slope - nn * t * t * s.var, s.ln_r};
}

// A bracketed search for f(v) = 0 with f increasing, f(lo) < 0 < f(hi):
// Newton steps from `guess`, bisection where a step would leave the
// bracket or does not halve the one before, until a step or the bracket is
// below tol.  f(v, &df) returns the value and the derivative (0 where it
// is not known: bisection).  NaN after kMaxSteps evaluations.
template <class F>
double solve_increasing(F f, double lo, double hi, double guess, double tol) {
    double v = guess > lo && guess < hi ? guess : 0.5 * (lo + hi);
    double step = hi - lo, before = step;
    for (int i = 0; i < kMaxSteps; ++i) {
        double df = 0.0;
        const double fv = f(v, &df);
        if (fv == 0.0) {
            return v;
        }
        (fv < 0.0 ? lo : hi) = v;
        const double next = v - fv / df;
        before = step;
        if (!(df > 0.0) || !(next > lo && next < hi) || std::fabs(2.0 * fv) > std::fabs(before * df)) {
            step = 0.5 * (hi - lo);
            v = lo + step;
        } else {
            step = fv / df;
            v = next;
        }
        if (std::fabs(step) <= tol || hi - lo <= tol) {
            return v;
        }
    }
    return kNaN;
}

// The quadrature nodes of the law of T: t_j, ln R(t_j) and the weights
// (rule weight times h(t_j) t_j / h(mode) t_mode, summing to Z).
struct Grid {
    Config c;
    Shape shape;
    double mode, lmax;
    int panels;
    double* edge;    // panels + 1 panel boundaries in v, ascending
    double* cum;     // panels + 1 cumulative weights
    double* t;       // kRule nodes per panel
    double* ln_r;
    double* weight;
    double* edge_ln_r; // ln R at the boundaries
    double* edge_l;    // L there (monotone across each panel: the mode is a boundary)
    double total;
    double zone_lo, zone_hi; // as in shape
    // L and ln R at the points the levels' rules have asked for: the
    // searches ask for the same parts again and again (their halving
    // depends on the panels alone), so each is computed once.
    struct Memo {
        double v, l, ln_r;
    };
    static constexpr int kMemoBits = 13;
    Memo* memo;

    // Whether a rule over a stretch whose ln X lies in [lo, hi] integrates
    // h P_n to the doubles' resolution: ln P_n (ln Q_n) changes at a rate
    // of at most max(sqrt(n), n - X) (X - n) per unit of ln X, and an
    // 8-point rule over a stretch where the exponent changes by 3 is within
    // 1e-14 of an exponential's integral.
    // dl is the change of L across the stretch, which adds to the rule's
    // exponent.
    bool smooth(double lo, double hi, double dl) const {
        if (hi < zone_lo || lo > zone_hi) {
            return true;
        }
        const double n = shape.n;
        const double rate = std::fmax(std::fmax(std::sqrt(n), n - std::exp(std::fmax(lo, zone_lo))),
                                      std::exp(std::fmin(hi, zone_hi)) - n);
        return (hi - lo) * rate + dl <= 3.0;
    }
    void* block;

    void release() { std::free(block); }
};

// The panels on one side of the mode, appended to out[] (their boundaries
// beyond the mode, in order away from it).  Returns the count, or -1.
int march(const Config& c, double mode, double sigma, double lmax, double dir, double* out,
          int room) {
    double v = mode;
    Point p = point(c, v);
    int count = 0;
    while (p.l > lmax - kDrop) {
        if (count == room) {
            return -1;
        }
        // At most sigma wide (2 sigma cost 4e-12 of the total), and halved until L changes by at most 3
        // across the panel and its slope at the far end times the width is
        // at most 4 (the right tail's slope grows like e^v).
        double width =
            std::fmin(std::fmin(sigma, 3.0 / std::fmax(std::fabs(p.d1), 1e-300)), 4.0);
        Point next = point(c, v + dir * width);
        while (std::fabs(next.l - p.l) > 3.0 || std::fabs(next.d1) * width > 4.0) {
            width *= 0.5;
            next = point(c, v + dir * width);
        }
        v += dir * width;
        out[count++] = v;
        p = next;
    }
    return count;
}

int build_grid(const Config& c, Grid* g) {
    g->block = nullptr;
    g->c = c;
    const double nn = static_cast<double>(c.n);
    g->shape = {nn, stirling_rest(nn), stirling_rest(nn - 1.0), -INFINITY, INFINITY};
    // The mode: L' falls from n - 1 to -inf.
    double lo = -1.0, hi = 1.0;
    for (int i = 0; point(c, lo).d1 <= 0.0; ++i) {
        if (i > 60) {
            return KVT_FIT_NO_CONVERGENCE;
        }
        lo = 2.0 * lo - 1.0;
    }
    for (int i = 0; point(c, hi).d1 >= 0.0; ++i) {
        if (i > 60) {
            return KVT_FIT_NO_CONVERGENCE;
        }
        hi = 2.0 * hi + 1.0;
    }
    const double mode = solve_increasing(
        [&c](double v, double* df) {
            const Point p = point(c, v);
            *df = -p.d2;
            return -p.d1;
        },
        lo, hi, 0.0, 1e-12);
    if (std::isnan(mode)) {
        return KVT_FIT_NO_CONVERGENCE;
    }
    const Point top = point(c, mode);
    const double sigma = 1.0 / std::sqrt(-top.d2);
    g->mode = mode;
    g->lmax = top.l;
    // Boundaries: the right side's into the upper half, the left's into
    // the lower half of a scratch array, then put in order.
    double* scratch = static_cast<double*>(std::malloc(2 * kMaxPanels * sizeof(double)));
    if (scratch == nullptr) {
        return KVT_FIT_NO_MEMORY;
    }
    const int right = march(c, mode, sigma, top.l, 1.0, scratch + kMaxPanels, kMaxPanels / 2);
    const int left = march(c, mode, sigma, top.l, -1.0, scratch, kMaxPanels / 2);
    if (right < 0 || left < 0) {
        std::free(scratch);
        return KVT_FIT_NO_CONVERGENCE;
    }
    const int panels = left + right;
    const std::size_t nodes = static_cast<std::size_t>(panels) * kRule;
    g->block = std::malloc((4 * (panels + 1) + 3 * nodes) * sizeof(double) +
                           (std::size_t(1) << Grid::kMemoBits) * sizeof(Grid::Memo));
    if (g->block == nullptr) {
        std::free(scratch);
        return KVT_FIT_NO_MEMORY;
    }
    g->panels = panels;
    g->edge = static_cast<double*>(g->block);
    g->cum = g->edge + panels + 1;
    g->t = g->cum + panels + 1;
    g->ln_r = g->t + nodes;
    g->weight = g->ln_r + nodes;
    g->edge_ln_r = g->weight + nodes;
    g->edge_l = g->edge_ln_r + panels + 1;
    g->memo = reinterpret_cast<Grid::Memo*>(g->edge_l + panels + 1);
    for (std::size_t i = 0; i < (std::size_t(1) << Grid::kMemoBits); ++i) {
        g->memo[i].v = kNaN;
    }
    for (int i = 0; i < left; ++i) {
        g->edge[i] = scratch[left - 1 - i];
    }
    g->edge[left] = mode;
    for (int i = 0; i < right; ++i) {
        g->edge[left + 1 + i] = scratch[kMaxPanels + i];
    }
    std::free(scratch);
    for (int p = 0; p <= panels; ++p) {
        const Point q = point(c, g->edge[p]);
        g->edge_ln_r[p] = q.ln_r;
        g->edge_l[p] = q.l;
    }
    // The zone of ln X where the gamma density exceeds e^-46 of its peak
    // (at ln n): n (e^d - 1 - d) < 46 on both sides; beyond it X is some
    // sqrt(92 n) from n, so that P_n's sums are below sqrt(n), and P_n is
    // within e^-46 sqrt(n) of 0 below, of 1 above.
    double ends[2];
    for (int side = 0; side < 2; ++side) {
        const double sign = side == 0 ? -1.0 : 1.0;
        double a = 0.0, b = 1.0;
        while (nn * (std::expm1(sign * b) - sign * b) < 46.0) {
            b *= 2.0;
        }
        for (int i = 0; i < 100; ++i) {
            const double m = 0.5 * (a + b);
            (nn * (std::expm1(sign * m) - sign * m) < 46.0 ? a : b) = m;
        }
        ends[side] = b;
    }
    g->zone_lo = std::log(nn) - ends[0];
    g->zone_hi = std::log(nn) + ends[1];
    g->shape.zone_lo = g->zone_lo;
    g->shape.zone_hi = g->zone_hi;
    g->cum[0] = 0.0;
    for (int p = 0; p < panels; ++p) {
        const double a = g->edge[p], b = g->edge[p + 1];
        const double mid = 0.5 * (a + b), half = 0.5 * (b - a);
        double panel = 0.0;
        for (int k = 0; k < kRule; ++k) {
            const double xk = k < 4 ? -kGlX[3 - k] : kGlX[k - 4];
            const double wk = k < 4 ? kGlW[3 - k] : kGlW[k - 4];
            const double v = mid + half * xk;
            const Point q = point(c, v);
            const std::size_t j = static_cast<std::size_t>(p) * kRule + k;
            g->t[j] = std::exp(v);
            g->ln_r[j] = q.ln_r;
            g->weight[j] = half * wk * std::exp(q.l - top.l);
            panel += g->weight[j];
        }
        g->cum[p + 1] = g->cum[p] + panel;
    }
    g->total = g->cum[panels];
    return KVT_FIT_OK;
}

// P(T <= e^v0) * Z.
double t_law(const Grid& g, double v0) {
    if (v0 <= g.edge[0]) {
        return 0.0;
    }
    if (v0 >= g.edge[g.panels]) {
        return g.total;
    }
    int lo = 0, hi = g.panels; // edge[lo] <= v0 < edge[hi]
    while (hi - lo > 1) {
        const int m = (lo + hi) / 2;
        (g.edge[m] <= v0 ? lo : hi) = m;
    }
    const double a = g.edge[lo];
    const double mid = 0.5 * (a + v0), half = 0.5 * (v0 - a);
    double part = 0.0;
    for (int k = 0; k < kRule; ++k) {
        const double xk = k < 4 ? -kGlX[3 - k] : kGlX[k - 4];
        const double wk = k < 4 ? kGlW[3 - k] : kGlW[k - 4];
        part += half * wk * std::exp(point(g.c, mid + half * xk).l - g.lmax);
    }
    return g.cum[lo] + part;
}

// L and ln R at v, through the grid's memo (a few probes; computed and
// not kept where they are all taken).
Point memo_point(const Grid& g, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const std::size_t mask = (std::size_t(1) << Grid::kMemoBits) - 1;
    std::size_t slot = static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 40) & mask;
    for (int probe = 0; probe < 8; ++probe, slot = (slot + 1) & mask) {
        Grid::Memo& m = g.memo[slot];
        if (m.v == v) {
            return {m.l, 0.0, 0.0, m.ln_r};
        }
        if (std::isnan(m.v)) {
            const Point p = point(g.c, v);
            m = {v, p.l, p.ln_r};
            return p;
        }
    }
    return point(g.c, v);
}

// One Gauss-Legendre rule on [a, b] of h P_n(X), X = e^(ln R + (w - a_min) t - y),
// added to f, fw (the derivative by w) and fy (by y).
void level_rule(const Grid& g, double a, double b, double w, double y, double sums[3]) {
    const double mid = 0.5 * (a + b), half = 0.5 * (b - a);
    for (int k = 0; k < kRule; ++k) {
        const double xk = k < 4 ? -kGlX[3 - k] : kGlX[k - 4];
        const double wk = k < 4 ? kGlW[3 - k] : kGlW[k - 4];
        const double v = mid + half * xk;
        const Point q = memo_point(g, v);
        const double t = std::exp(v);
        const double weight = half * wk * std::exp(q.l - g.lmax);
        double dens = 0.0;
        sums[0] += weight * lower_gamma(g.shape, q.ln_r + (w - g.c.amin) * t - y, &dens);
        sums[1] += weight * dens * t;
        sums[2] -= weight * dens;
    }
}

// P((y - s) / T <= w) * Z, its derivative by w in *dw and by y in *dy
// (times Z).  P_n(X(v)) rises from 0 to 1 over a change of ln X of a few
// 1 / sqrt(n), which far levels (ln X changing by y or more across the law
// of T) squeeze into a small part of a panel: a panel whose ln X meets the
// zone where P_n is neither 0 nor 1 and changes by more than the
// resolution across it is halved until its parts change by less (ln X
// from the ends and the middle of each part), each part with its own rule.
double level_law(const Grid& g, double w, double y, double* dw, double* dy) {
    double sums[3] = {0.0, 0.0, 0.0};
    const double slope = w - g.c.amin;
    auto lnx = [&g, slope, y](double v, double ln_r) { return ln_r + slope * std::exp(v) - y; };
    for (int p = 0; p < g.panels; ++p) {
        const std::size_t j0 = static_cast<std::size_t>(p) * kRule;
        double lo = INFINITY, hi = -INFINITY, step = 0.0;
        double prev = lnx(g.edge[p], g.edge_ln_r[p]);
        for (int k = 0; k <= kRule; ++k) {
            const double cur = k < kRule ? g.ln_r[j0 + k] + slope * g.t[j0 + k] - y
                                         : lnx(g.edge[p + 1], g.edge_ln_r[p + 1]);
            lo = std::fmin(lo, cur);
            hi = std::fmax(hi, cur);
            step = std::fmax(step, std::fabs(cur - prev));
            prev = cur;
        }
        lo -= step;
        hi += step;
        if (hi < g.zone_lo) {
            continue; // P_n = 0
        }
        if (lo > g.zone_hi) {
            sums[0] += g.cum[p + 1] - g.cum[p]; // P_n = 1
            continue;
        }
        if (g.smooth(lo, hi, std::fabs(g.edge_l[p + 1] - g.edge_l[p]))) {
            for (int k = 0; k < kRule; ++k) {
                double dens = 0.0;
                const double lx = g.ln_r[j0 + k] + slope * g.t[j0 + k] - y;
                sums[0] += g.weight[j0 + k] * lower_gamma(g.shape, lx, &dens);
                sums[1] += g.weight[j0 + k] * dens * g.t[j0 + k];
                sums[2] -= g.weight[j0 + k] * dens;
            }
            continue;
        }
        // Halving, depth first, with the parts' ends and ln X on a stack.
        struct Part {
            double a, b, la, lb, ha, hb; // ends, ln X and L there
            int depth;
        };
        Part stack[64];
        int top = 0;
        stack[top++] = {g.edge[p],
                        g.edge[p + 1],
                        lnx(g.edge[p], g.edge_ln_r[p]),
                        lnx(g.edge[p + 1], g.edge_ln_r[p + 1]),
                        g.edge_l[p],
                        g.edge_l[p + 1],
                        0};
        while (top > 0) {
            const Part part = stack[--top];
            const double m = 0.5 * (part.a + part.b);
            const Point at = memo_point(g, m);
            const double lm = lnx(m, at.ln_r);
            const double plo = std::fmin(std::fmin(part.la, part.lb), lm);
            const double phi = std::fmax(std::fmax(part.la, part.lb), lm);
            const double spread = phi - plo;
            if (phi + spread < g.zone_lo) {
                continue;
            }
            if (g.smooth(plo - spread, phi + spread, std::fabs(part.hb - part.ha)) ||
                part.depth >= 60 || top + 2 > 64) {
                level_rule(g, part.a, part.b, w, y, sums);
                continue;
            }
            stack[top++] = {m, part.b, lm, part.lb, at.l, part.hb, part.depth + 1};
            stack[top++] = {part.a, m, part.la, lm, part.ha, at.l, part.depth + 1};
        }
    }
    *dw = sums[1];
    *dy = sums[2];
    return sums[0];
}

// f(v) increasing, bracketed from guess outwards by steps doubling from
// `step`, then solved.  NaN if the search fails.
template <class F>
double bracket_and_solve(F f, double guess, double step) {
    // The Newton step from the guess, if it stays near, starts the search.
    double d = 0.0;
    const double at = f(guess, &d);
    const double newton = d > 0.0 ? guess - at / d : kNaN;
    double lo = guess, hi = guess;
    double width = step;
    if (at < 0.0) {
        if (newton > guess && newton - guess < 0.5 * step) {
            width = 1.25 * (newton - guess) + 0x1p-40 * (std::fabs(guess) + 1.0);
        }
        for (int i = 0; (hi = lo + width, f(hi, &d) < 0.0); ++i) {
            if (i > 2000 || !std::isfinite(hi)) {
                return kNaN;
            }
            lo = hi;
            width *= 2.0;
        }
    } else {
        if (newton < guess && guess - newton < 0.5 * step) {
            width = 1.25 * (guess - newton) + 0x1p-40 * (std::fabs(guess) + 1.0);
        }
        for (int i = 0; (lo = hi - width, f(lo, &d) > 0.0); ++i) {
            if (i > 2000 || !std::isfinite(lo)) {
                return kNaN;
            }
            hi = lo;
            width *= 2.0;
        }
    }
    return solve_increasing(f, lo, hi, std::isnan(newton) ? 0.5 * (lo + hi) : newton,
                            0x1p-46 * (std::fabs(lo) + std::fabs(hi) + 1.0));
}

// The value w with level_law(w, y) = p Z, searched from guess with the
// typical spread `step`.
double level_quantile(const Grid& g, double y, double p, double guess, double step) {
    const double target = p * g.total;
    return bracket_and_solve(
        [&g, y, target](double w, double* df) {
            double dy = 0.0;
            return level_law(g, w, y, df, &dy) - target;
        },
        guess, step);
}

// The value y with level_law(xi, y) = p Z (the law decreases in y).
double level_inverse(const Grid& g, double xi, double p, double guess, double step) {
    const double target = p * g.total;
    return bracket_and_solve(
        [&g, xi, target](double y, double* df) {
            double dw = 0.0, dy = 0.0;
            const double v = target - level_law(g, xi, y, &dw, &dy);
            *df = -dy;
            return v;
        },
        guess, step);
}

// Normal quantile of the upper tail p in (0, 1/2].
double normal_upper_quantile(double p) {
    const double t = std::sqrt(-2.0 * std::log(p));
    double z = t - (2.515517 + t * (0.802853 + t * 0.010328)) /
                       (1.0 + t * (1.432788 + t * (0.189269 + t * 0.001308)));
    for (int i = 0; i < 3; ++i) {
        const double g = 0.5 * std::erfc(z / std::sqrt(2.0)) - p;
        const double phi = std::exp(-0.5 * z * z) / std::sqrt(2.0 * kPi);
        const double u = g / phi;
        z += u / (1.0 - 0.5 * z * u);
    }
    return z;
}

bool successful(const kvt_fit_gumbel1* fit) {
    return fit->method == KVT_FIT_METHOD_MLE || fit->method == KVT_FIT_METHOD_LMOM;
}

// The checks shared by the exact intervals, and the grid of the sample.
int prepare(const kvt_fit_gumbel1& fit, const double* x, const double* w, std::size_t n,
            Grid* g) {
    if (w != nullptr) {
        return KVT_FIT_WEIGHTED;
    }
    if (x == nullptr) {
        return KVT_FIT_NULL_POINTER;
    }
    kvt_fit_gumbel1 again;
    const int status = fit.method == KVT_FIT_METHOD_MLE ? kvt_fit_gumbel1_mle(x, nullptr, n, &again)
                                                        : kvt_fit_gumbel1_lmom(x, nullptr, n, &again);
    if (status != KVT_FIT_OK || again.n != fit.n || again.weight != fit.weight ||
        again.mu != fit.mu || again.beta != fit.beta) {
        return KVT_FIT_DATA_MISMATCH;
    }
    double xmin = x[0];
    for (std::size_t i = 1; i < n; ++i) {
        xmin = std::fmin(xmin, x[i]);
    }
    Config c{x, n, xmin, fit.beta, (xmin - fit.mu) / fit.beta, 0.0};
    double bsum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        bsum += (x[i] - xmin) / fit.beta;
    }
    c.bsum = bsum;
    if (!std::isfinite(c.amin) || !std::isfinite(bsum)) {
        return KVT_FIT_OUT_OF_RANGE;
    }
    return build_grid(c, g);
}

// The ends of beta's interval in units of beta^, from the quantiles of T.
int beta_ends(const Grid& g, double alpha, double ends[2]) {
    const double a = g.edge[0], b = g.edge[g.panels];
    const double tol = 1e-15;
    double v[2];
    const double p[2] = {alpha, 1.0 - alpha};
    for (int i = 0; i < 2; ++i) {
        const double target = p[i] * g.total;
        v[i] = solve_increasing(
            [&g, target](double v0, double* df) {
                const Point q = point(g.c, v0);
                *df = std::exp(q.l - g.lmax);
                return t_law(g, v0) - target;
            },
            a, b, g.mode, tol);
        if (std::isnan(v[i])) {
            return KVT_FIT_NO_CONVERGENCE;
        }
    }
    // T = beta^ / beta: beta in [beta^ / t_hi, beta^ / t_lo].
    ends[0] = std::exp(-v[1]);
    ends[1] = std::exp(-v[0]);
    return KVT_FIT_OK;
}

// The ends of the level of y (mu: y = 0) as (x - mu^) / beta^, searched from
// a rough large-sample spread of the pivot.
int level_ends(const Grid& g, double y, double alpha, double z, double ends[2]) {
    const double nn = static_cast<double>(g.c.n);
    const double spread = std::sqrt((1.1 + (y - 0.4) * (y - 0.4) * 0.6) / nn) + 0.1;
    const double lo = level_quantile(g, y, alpha, y - z * spread, spread);
    const double hi = level_quantile(g, y, 1.0 - alpha, y + z * spread, spread);
    if (std::isnan(lo) || std::isnan(hi)) {
        return KVT_FIT_NO_CONVERGENCE;
    }
    ends[0] = lo;
    ends[1] = hi;
    return KVT_FIT_OK;
}

int check_level(double level) {
    return level > 0.0 && level < 1.0 ? KVT_FIT_OK : KVT_FIT_BAD_LEVEL;
}

} // namespace

extern "C" {

KVT_API int kvt_fit_gumbel1_exact_interval(const kvt_fit_gumbel1* fit, const double* x,
                                           const double* w, std::size_t n, int parameter,
                                           double q, double level, double ends[2]) noexcept {
    if (ends == nullptr) {
        return KVT_FIT_NULL_POINTER;
    }
    ends[0] = ends[1] = kNaN;
    if (fit == nullptr) {
        return KVT_FIT_NULL_POINTER;
    }
    if (!successful(fit)) {
        return KVT_FIT_BAD_FIT;
    }
    if (w != nullptr) {
        return KVT_FIT_WEIGHTED;
    }
    if (parameter != KVT_FIT_PARAMETER_MU && parameter != KVT_FIT_PARAMETER_BETA &&
        parameter != KVT_FIT_PARAMETER_LEVEL) {
        return KVT_FIT_BAD_PARAMETER;
    }
    if (parameter == KVT_FIT_PARAMETER_LEVEL && !(q > 0.0 && q < 1.0)) {
        return KVT_FIT_BAD_PROBABILITY;
    }
    if (check_level(level) != KVT_FIT_OK) {
        return KVT_FIT_BAD_LEVEL;
    }
    Grid g;
    int status = prepare(*fit, x, w, n, &g);
    if (status != KVT_FIT_OK) {
        return status;
    }
    const double alpha = 0.5 * (1.0 - level);
    double e[2] = {kNaN, kNaN};
    if (parameter == KVT_FIT_PARAMETER_BETA) {
        status = beta_ends(g, alpha, e);
        e[0] *= fit->beta;
        e[1] *= fit->beta;
    } else {
        const double y = parameter == KVT_FIT_PARAMETER_MU ? 0.0 : kvt_cdf_gumbel1_Qinv(q, 1.0, 1.0);
        status = level_ends(g, y, alpha, normal_upper_quantile(alpha), e);
        e[0] = fit->mu + fit->beta * e[0];
        e[1] = fit->mu + fit->beta * e[1];
    }
    g.release();
    if (status != KVT_FIT_OK) {
        return status;
    }
    if (!std::isfinite(e[0]) || !std::isfinite(e[1])) {
        return KVT_FIT_OUT_OF_RANGE;
    }
    ends[0] = e[0];
    ends[1] = e[1];
    return KVT_FIT_OK;
}

KVT_API int kvt_fit_gumbel1_exceedance(const kvt_fit_gumbel1* fit, const double* x,
                                       const double* w, std::size_t n, double x_level,
                                       double blocks, double level, unsigned intervals,
                                       kvt_fit_exceedance* out) noexcept {
    if (out == nullptr) {
        return KVT_FIT_NULL_POINTER;
    }
    auto fail = [out](int status) {
        out->x = out->blocks = out->y = out->ln_q = out->period = kNaN;
        out->ln_risk = out->risk = out->level = out->se_y = kNaN;
        for (int i = 0; i < 2; ++i) {
            out->delta_ln_q[i] = out->exact_ln_q[i] = kNaN;
            out->delta_ln_risk[i] = out->exact_ln_risk[i] = kNaN;
        }
        out->intervals = 0;
        return status;
    };
    fail(KVT_FIT_OK);
    if (fit == nullptr) {
        return KVT_FIT_NULL_POINTER;
    }
    if (!successful(fit)) {
        return KVT_FIT_BAD_FIT;
    }
    if (!std::isfinite(x_level)) {
        return KVT_FIT_BAD_VALUE;
    }
    if (!(blocks >= 1.0) || !std::isfinite(blocks)) {
        return KVT_FIT_BAD_BLOCKS;
    }
    intervals &= KVT_FIT_INTERVAL_DELTA | KVT_FIT_INTERVAL_EXACT;
    if (intervals != 0 && check_level(level) != KVT_FIT_OK) {
        return KVT_FIT_BAD_LEVEL;
    }
    const double y = (x_level - fit->mu) / fit->beta;
    if (!std::isfinite(y)) {
        return fail(KVT_FIT_OUT_OF_RANGE);
    }
    const double shift = std::log(blocks);
    auto lnq = [](double v) { return kvt_cdf_gumbel1_lnQ(v, 1.0, 1.0); };
    // se_y^2 = s_mu^2 + 2 y rho s_mu s_beta + y^2 s_beta^2 (the standard
    // errors over beta), with everything over k = max(1, |y|) so that no
    // square overflows.
    const double s_mu = fit->se_mu / fit->beta;
    const double s_beta = fit->se_beta / fit->beta;
    const double rho = fit->cov[0][1] / fit->se_mu / fit->se_beta;
    const double k = std::fmax(1.0, std::fabs(y));
    const double m = s_mu / k, yk = y / k;
    const double var = m * m + yk * (2.0 * rho * m * s_beta + yk * s_beta * s_beta);
    const double se_y = k * std::sqrt(std::fmax(var, 0.0));
    if (!std::isfinite(se_y)) {
        return fail(KVT_FIT_OUT_OF_RANGE);
    }
    double dq[2] = {kNaN, kNaN}, dr[2] = {kNaN, kNaN};
    double eq[2] = {kNaN, kNaN}, er[2] = {kNaN, kNaN};
    const double alpha = 0.5 * (1.0 - level);
    const double z = intervals != 0 ? normal_upper_quantile(alpha) : kNaN;
    if (intervals & KVT_FIT_INTERVAL_DELTA) {
        const double ylo = y - z * se_y, yhi = y + z * se_y;
        dq[0] = lnq(yhi);
        dq[1] = lnq(ylo);
        dr[0] = lnq(yhi - shift);
        dr[1] = lnq(ylo - shift);
    }
    if (intervals & KVT_FIT_INTERVAL_EXACT) {
        Grid g;
        const int status = prepare(*fit, x, w, n, &g);
        if (status != KVT_FIT_OK) {
            return fail(status);
        }
        // y's confidence set: the law of (y - s) / T at xi between alpha
        // and 1 - alpha; the law decreases in y.
        const double xi = y;
        const double spread = se_y + 0.1;
        const double ylo = level_inverse(g, xi, 1.0 - alpha, y - z * spread, spread);
        const double yhi = level_inverse(g, xi, alpha, y + z * spread, spread);
        g.release();
        if (std::isnan(ylo) || std::isnan(yhi)) {
            return fail(KVT_FIT_NO_CONVERGENCE);
        }
        eq[0] = lnq(yhi);
        eq[1] = lnq(ylo);
        er[0] = lnq(yhi - shift);
        er[1] = lnq(ylo - shift);
    }
    out->x = x_level;
    out->blocks = blocks;
    out->y = y;
    out->ln_q = lnq(y);
    out->period = std::exp(-out->ln_q);
    out->ln_risk = lnq(y - shift);
    out->risk = std::exp(out->ln_risk);
    out->level = intervals != 0 ? level : kNaN;
    out->se_y = se_y;
    for (int i = 0; i < 2; ++i) {
        out->delta_ln_q[i] = dq[i];
        out->exact_ln_q[i] = eq[i];
        out->delta_ln_risk[i] = dr[i];
        out->exact_ln_risk[i] = er[i];
    }
    out->intervals = intervals;
    return KVT_FIT_OK;
}

KVT_API double kvt_fit_design_probability(double risk, double blocks) noexcept {
    if (!(risk > 0.0 && risk < 1.0) || !(blocks >= 1.0) || !std::isfinite(blocks)) {
        return kNaN;
    }
    return -std::expm1(std::log1p(-risk) / blocks);
}

} // extern "C"
