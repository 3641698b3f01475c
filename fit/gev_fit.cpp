// SPDX-License-Identifier: MIT
/* gev_fit.cpp
 *
 * Fitting the generalized extreme-value law
 *   P(x) = exp(-exp(-y)),  y = log1p(xi z) / xi,  z = (x - mu) / sigma,
 * to a weighted sample: maximum likelihood over xi > -1, L-moments, return
 * levels, intervals, and the likelihood-ratio test of xi = 0.
 *
 * Method:
 *   1. Reference frame.  As for the Gumbel fit, values are used as
 *      u = (x - x_min) / s, s = 2^k with (x_max - x_min) / s in [1, 2), so
 *      u lies in [0, 2) (entries of weight 0 are checked and skipped).
 *   2. One observation.  With 1 + xi z = exp(xi y) the log-density is
 *        l = -ln sigma - (1 + xi) y - exp(-y),
 *      exact through xi = 0 because y comes from gev_core.h (log1p(t) / t
 *      summed without cancellation).  Its derivatives are those of y:
 *      with r = 1 / (1 + xi z),
 *        y_mu = -r / sigma, y_sigma = -z r / sigma, y_xi = z^2 g(t),
 *        y_mu,mu = -xi r^2 / sigma^2, y_mu,sigma = r^2 / sigma^2,
 *        y_sigma,sigma = z r (1 + r) / sigma^2, y_mu,xi = z r^2 / sigma,
 *        y_sigma,xi = z^2 r^2 / sigma, y_xi,xi = z^3 g'(t),
 *      g(t) = (t / (1 + t) - log1p(t)) / t^2 (gev_core.h) and
 *      g'(t) = -1 / (t (1 + t)^2) - 2 (t / (1 + t) - log1p(t)) / t^3, whose
 *      terms cancel near t = 0: there g' = sum_(k>=1) (-1)^(k+1) k (k+1) /
 *      (k + 2) t^(k-1) is summed (|t| < 1/8, 24 terms, to 2^-60).
 *   3. Profile in xi.  For fixed xi put the end point at -s / xi (in the
 *      frame, s > 0; for xi < 0, s > -xi u_max).  Given the end point the
 *      scale has a closed form (the score in it is linear in
 *      sigma^(-1/xi)); with y_i the reduced values of location 0 and scale
 *      s and L = -ln(sum w e^(-y) / W) the maximum over it is
 *        sigma = s e^(xi L),  mu = s L expm1(xi L) / (xi L),
 *        l(s) = -W ln s - (1 + xi) sum w y + W L - W,
 *      which at xi = 0 is the Gumbel fit's profile in beta.  The search in
 *      s (in ln s, or ln(s + xi u_max) for xi < 0, so that an end point
 *      next to the sample maximum keeps its digits) walks from the
 *      moment scale with growing steps to a bracket, then Brent's
 *      parabolic and golden steps.  The profile of xi is evaluated on a grid
 *      from -0.95 to 3 (extended down to -1 + 2^-20 and up to 64 while it
 *      still rises at an end); the best grid point and its neighbours
 *      bracket the maximum, refined the same way.  The grid is what keeps
 *      a poor start from deciding the result; what could still mislead it
 *      is a second mode of the profile narrower than the grid spacing
 *      (0.2), or a second maximum of the search in s (never seen, not
 *      ruled out by a proof).
 *   4. Polish.  Newton steps on (mu, sigma, xi) with the analytic Hessian,
 *      each halved until the likelihood does not fall, from the profile's
 *      maximum (accurate to some 1e-8), until the step is below 1e-15 of
 *      the parameters; cov = (-H)^-1 by Cholesky.
 *   5. L-moments.  The unbiased b0, b1, b2 of the sorted pairs, the weight
 *      below a value a and its own w entering b1 as w a + w (w - 1) / 2 and b2
 *      as the sum of k (k - 1) over its positions, without cancellation;
 *      xi from the tau3 equation by bisection and secant steps on
 *      (-60, 1), Gamma(1 - xi) - 1 from the series of ln Gamma near xi = 0.
 *   6. Return levels x_q = mu + sigma y_G expm1(xi y_G) / (xi y_G),
 *      y_G = kvt_cdf_gumbel1_Qinv(q, 1, 1); the profile of a level x fixes
 *      sigma = (x - mu) / y_q(xi) and maximises over mu (below the largest
 *      mu the support allows, M, in ln(M - mu): mu = x - sigma y_q would
 *      cancel for far levels; for y_q <= 0 over sigma above the scale at
 *      which a value leaves the support) inside a maximisation over xi,
 *      both searches as in 3; each end solves D(x) = z^2 by bisection
 *      (geometric while the bracket is wide) and secant steps on a bracket
 *      grown from the delta end, only for q >= 1e-6: for smaller q these
 *      nested searches were seen to fail.  The xi interval solves the same
 *      with the profile of 3.
 *
 * Special cases: all-equal data (KVT_FIT_ALL_EQUAL) and two distinct values
 * (KVT_FIT_FEW_DISTINCT) have no maximum; a profile that rises all the way
 * to xi = -1 + 2^-20 (the sample piled up at its maximum) gives
 * KVT_FIT_END_AT_MAXIMUM.
 *
 * Accuracy: against 50-digit mpmath references (tests/gev_fit_reference.h)
 * on the Ocmulgee series and simulated samples with xi from -0.4 to 0.5,
 * |xi| <= 1e-3 among them, shifted and scaled.  Worst measured (bounds
 * tested in brackets): mu, sigma 2.2e-16 (|mu| + sigma) [1e-12], xi 2.2e-16
 * [1e-12], x_q 1.1e-15 [1e-12], log-likelihood 1.3e-16 (|l| + W) [1e-13],
 * covariance 1.4e-14 of sqrt(cov_ii cov_jj) [1e-12], profile ends 8.9e-15
 * (|end| + sigma) [1e-11], xi's 4.8e-15 [1e-11], L-moments 3.9e-15 [1e-13].
 */
#include "kvt_gev_fit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <utility>

#include "../cdf/gev_core.h"
#include "../cdf/ieee_guard.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kXiLow = -1.0 + 0x1p-20; /* the lowest shape searched */
constexpr double kXiHigh = 64.0;
constexpr double kProfileQMin = 1e-6; /* the smallest q of a profile interval */

/* Neumaier's compensated sum. */
struct Sum {
    double s = 0.0, c = 0.0;
    void add(double v) {
        const double t = s + v;
        if (std::fabs(s) >= std::fabs(v)) {
            c += (s - t) + v;
        } else {
            c += (v - t) + s;
        }
        s = t;
    }
    double value() const { return s + c; }
};

struct Frame {
    const double* x = nullptr;
    const double* w = nullptr;
    size_t n = 0;
    double W = 0.0;
    double ref = 0.0;
    double scale = 1.0;
    double umax = 0.0;
    double xmin = 0.0, xmax = 0.0;
    double weight(size_t i) const { return w != nullptr ? w[i] : 1.0; }
    double u(size_t i) const { return (x[i] - ref) / scale; }
};

/* Checks the sample and sets up the frame. */
int make_frame(const double* x, const double* w, size_t n, size_t* index, Frame* f)
{
    if (n < 2) {
        return KVT_FIT_TOO_FEW;
    }
    if (x == nullptr) {
        return KVT_FIT_NULL_POINTER;
    }
    Sum W;
    double lo = HUGE_VAL, hi = -HUGE_VAL, v1 = kNaN, v2 = kNaN, wlo = HUGE_VAL, whi = 0.0;
    bool three = false;
    for (size_t i = 0; i < n; ++i) {
        if (!std::isfinite(x[i])) {
            *index = i;
            return KVT_FIT_BAD_VALUE;
        }
        const double wi = w != nullptr ? w[i] : 1.0;
        if (!std::isfinite(wi) || wi < 0.0) {
            *index = i;
            return KVT_FIT_BAD_WEIGHT;
        }
        if (wi == 0.0) {
            continue;
        }
        W.add(wi);
        wlo = std::min(wlo, wi);
        whi = std::max(whi, wi);
        lo = std::min(lo, x[i]);
        hi = std::max(hi, x[i]);
        if (!three) {
            if (std::isnan(v1)) {
                v1 = x[i];
            } else if (x[i] != v1 && std::isnan(v2)) {
                v2 = x[i];
            } else if (x[i] != v1 && x[i] != v2) {
                three = true;
            }
        }
    }
    f->W = W.value();
    if (!(f->W >= 2.0)) {
        return KVT_FIT_SMALL_WEIGHT;
    }
    if (!std::isfinite(f->W)) {
        return KVT_FIT_OUT_OF_RANGE;
    }
    if (lo == hi) {
        return KVT_FIT_ALL_EQUAL;
    }
    if (!three) {
        return KVT_FIT_FEW_DISTINCT;
    }
    const double range = hi - lo;
    /* weights 2^600 apart, or a spread near the ends of the doubles: the
     * searches in the frame would not resolve the scale */
    if (!std::isfinite(range) || range < DBL_MIN * 0x1p60 || wlo < 0x1p-600 * whi) {
        return KVT_FIT_OUT_OF_RANGE;
    }
    int e = 0;
    (void)std::frexp(range, &e);
    f->x = x;
    f->w = w;
    f->n = n;
    f->ref = lo;
    f->scale = std::ldexp(1.0, e - 1);
    f->umax = range / f->scale;
    f->xmin = lo;
    f->xmax = hi;
    return KVT_FIT_OK;
}

/* expm1(a) / a, 1 at a = 0. */
double expm1_ratio(double a)
{
    return std::fabs(a) < 0x1p-60 ? 1.0 : std::expm1(a) / a;
}

/* g'(t) for the second derivative of y in xi (module comment, 2); op = 1 + t. */
double g_prime(double t, double op)
{
    if (std::fabs(t) < 0.125) {
        double s = 0.0;
        for (int k = 24; k >= 1; --k) {
            const double c = static_cast<double>(k) * (k + 1) / (k + 2);
            s = (k % 2 == 1 ? c : -c) + t * s;
        }
        return s;
    }
    const double lg = t < -0.5 ? std::log(op) : std::log1p(t);
    const double N = t / op - lg;
    return -1.0 / (t * op * op) - 2.0 * N / (t * t * t);
}

/* Log-likelihood in the frame at (mu, s, xi); with order >= 1 the gradient,
 * with order 2 the Hessian.  -inf outside the support. */
struct Eval {
    double l = 0.0;
    double g[3] = {0, 0, 0};
    double h[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
};

bool evaluate(const Frame& f, double mu, double s, double xi, int order, Eval* out)
{
    Sum l, g[3], h[6];
    const double ls = std::log(s);
    for (size_t i = 0; i < f.n; ++i) {
        const double wi = f.weight(i);
        if (wi == 0.0) {
            continue;
        }
        const double z = (f.u(i) - mu) / s;
        const double op = kvt_detail::gev_one_plus(z, xi);
        if (!(op > 0.0)) {
            out->l = -HUGE_VAL;
            return false;
        }
        const double y = kvt_detail::gev_reduced(z, xi);
        const double ey = std::exp(-y);
        l.add(wi * (-ls - (1.0 + xi) * y - ey));
        if (order < 1) {
            continue;
        }
        const double r = 1.0 / op;
        const double t = xi * z;
        const double ya[3] = {-r / s, -z * r / s, kvt_detail::gev_reduced_dxi(z, xi)};
        const double A = ey - 1.0 - xi;
        g[0].add(wi * A * ya[0]);
        g[1].add(wi * (A * ya[1] - 1.0 / s));
        g[2].add(wi * (A * ya[2] - y));
        if (order < 2) {
            continue;
        }
        const double r2 = r * r;
        const double yab[6] = {-xi * r2 / (s * s),          /* mu mu */
                               r2 / (s * s),                /* mu sigma */
                               z * r2 / s,                  /* mu xi */
                               z * r * (1.0 + r) / (s * s), /* sigma sigma */
                               z * z * r2 / s,              /* sigma xi */
                               z * z * z * g_prime(t, op)}; /* xi xi */
        const int ia[6] = {0, 0, 0, 1, 1, 2}, ib[6] = {0, 1, 2, 1, 2, 2};
        for (int k = 0; k < 6; ++k) {
            double v = -ey * ya[ia[k]] * ya[ib[k]] + A * yab[k];
            if (ib[k] == 2) {
                v -= ya[ia[k]];
            }
            if (ia[k] == 2) {
                v -= ya[ib[k]];
            }
            if (k == 3) {
                v += 1.0 / (s * s);
            }
            h[k].add(wi * v);
        }
    }
    out->l = l.value();
    for (int k = 0; k < 3; ++k) {
        out->g[k] = g[k].value();
    }
    const int ia[6] = {0, 0, 0, 1, 1, 2}, ib[6] = {0, 1, 2, 1, 2, 2};
    for (int k = 0; k < 6; ++k) {
        out->h[ia[k]][ib[k]] = out->h[ib[k]][ia[k]] = h[k].value();
    }
    return std::isfinite(out->l);
}

double loglik_frame(const Frame& f, double mu, double s, double xi)
{
    Eval e;
    evaluate(f, mu, s, xi, 0, &e);
    return e.l;
}

/* Brent's maximisation on the bracket (a, c) around b, f(b) >= f(a), f(c). */
template <class F>
double brent_max(F&& fn, double a, double b, double c, double fb, double tol, double* v)
{
    const double gold = 0.3819660112501051;
    double lo = std::min(a, c), hi = std::max(a, c);
    double x = b, w = b, vv = b, fx = fb, fw = fb, fv = fb;
    double d = 0.0, e = 0.0;
    for (int it = 0; it < 200; ++it) {
        const double m = 0.5 * (lo + hi);
        const double t1 = tol * (1.0 + std::fabs(x)), t2 = 2.0 * t1;
        if (std::fabs(x - m) <= t2 - 0.5 * (hi - lo)) {
            break;
        }
        bool golden = true;
        if (std::fabs(e) > t1) {
            const double r = (x - w) * (fv - fx);
            double q = (x - vv) * (fw - fx);
            double p = (x - vv) * q - (x - w) * r;
            q = 2.0 * (q - r);
            if (q > 0.0) {
                p = -p;
            }
            q = std::fabs(q);
            const double etemp = e;
            e = d;
            if (std::isfinite(p) && std::fabs(p) < std::fabs(0.5 * q * etemp) &&
                p > q * (lo - x) && p < q * (hi - x)) {
                d = p / q;
                const double u = x + d;
                if (u - lo < t2 || hi - u < t2) {
                    d = x < m ? t1 : -t1;
                }
                golden = false;
            }
        }
        if (golden) {
            e = (x >= m ? lo : hi) - x;
            d = gold * e;
        }
        const double u = std::fabs(d) >= t1 ? x + d : x + (d > 0 ? t1 : -t1);
        const double fu = fn(u);
        if (fu >= fx) {
            if (u >= x) {
                lo = x;
            } else {
                hi = x;
            }
            vv = w;
            fv = fw;
            w = x;
            fw = fx;
            x = u;
            fx = fu;
        } else {
            if (u < x) {
                lo = u;
            } else {
                hi = u;
            }
            if (fu >= fw || w == x) {
                vv = w;
                fv = fw;
                w = u;
                fw = fu;
            } else if (fu >= fv || vv == x || vv == w) {
                vv = u;
                fv = fu;
            }
        }
    }
    *v = x;
    return fx;
}

/* Maximises F on [lo, hi] from v0 with first step h: walks uphill with
 * growing steps to a bracket, then brent_max.  A maximum at an end of the
 * range is returned as that end.  Returns the value at *v. */
template <class F>
double maximise(F&& fn, double v0, double h, double lo, double hi, double tol, double* v)
{
    double a = std::min(std::max(v0, lo), hi), fa = fn(a);
    for (int k = 0; k < 100 && !(fa > -HUGE_VAL); ++k) {
        a = 0.5 * (a + hi); /* an infeasible start: towards the upper end */
        fa = fn(a);
    }
    if (!(fa > -HUGE_VAL)) {
        *v = a;
        return fa;
    }
    double b = std::min(a + h, hi), fb = fn(b);
    if (!(fb > fa)) {
        const double c = std::max(a - h, lo), fc = fn(c);
        if (!(fc > fa)) {
            return brent_max(fn, c, a, b, fa, tol, v);
        }
        b = c;
        fb = fc;
        h = -h;
    }
    double step = 2.0 * h;
    for (int k = 0; k < 400; ++k) {
        const double c = std::min(std::max(b + step, lo), hi);
        if (c == b) {
            *v = b;
            return fb;
        }
        const double fc = fn(c);
        if (!(fc > fb)) {
            return brent_max(fn, a, b, c, fb, tol, v);
        }
        a = b;
        fa = fb;
        b = c;
        fb = fc;
        step *= 1.6;
    }
    *v = b;
    return fb;
}

} // namespace

namespace {

/* The profile of xi (module comment, 3): the maximum over the end point,
 * searched in v = ln s (xi >= 0) or ln(s + xi u_max) (xi < 0). */
struct Profile {
    const Frame& f;
    double v_start; /* warm start of the search in v */
    double s0;      /* the moment scale, the first start */

    /* The value at (xi, v), with the (mu, sigma) it stands for. */
    double at(double xi, double v, double* mu, double* sigma) const
    {
        const double d = std::exp(v);
        const double s = xi >= 0.0 ? d : d + (-xi) * f.umax;
        Sum sy, se;
        for (size_t i = 0; i < f.n; ++i) {
            const double wi = f.weight(i);
            if (wi == 0.0) {
                continue;
            }
            const double u = f.u(i);
            const double z = u / s;
            double y = 0.0;
            if (xi < 0.0 && xi * z < -0.5) {
                y = std::log((d + (-xi) * (f.umax - u)) / s) / xi;
            } else {
                y = kvt_detail::gev_reduced(z, xi);
            }
            sy.add(wi * y);
            se.add(wi * std::exp(-y));
        }
        const double L = -std::log(se.value() / f.W);
        if (mu != nullptr) {
            *sigma = s * std::exp(xi * L);
            *mu = s * L * expm1_ratio(xi * L);
        }
        return -f.W * std::log(s) - (1.0 + xi) * sy.value() + f.W * L - f.W;
    }

    double value(double xi, double* mu = nullptr, double* sigma = nullptr, double* vbest = nullptr)
    {
        double v = 0.0;
        const double start = std::isfinite(v_start) ? v_start : std::log(s0);
        const double p = maximise([&](double vv) { return at(xi, vv, nullptr, nullptr); }, start,
                                  0.5, -700.0, 700.0, 1e-10, &v);
        v_start = v;
        if (mu != nullptr) {
            (void)at(xi, v, mu, sigma);
        }
        if (vbest != nullptr) {
            *vbest = v;
        }
        return p;
    }
};

double moment_scale(const Frame& f)
{
    Sum m, m2;
    for (size_t i = 0; i < f.n; ++i) {
        const double wi = f.weight(i);
        if (wi != 0.0) {
            m.add(wi * f.u(i));
        }
    }
    const double mean = m.value() / f.W;
    for (size_t i = 0; i < f.n; ++i) {
        const double wi = f.weight(i);
        if (wi != 0.0) {
            const double d = f.u(i) - mean;
            m2.add(wi * d * d);
        }
    }
    return std::max(std::sqrt(6.0 * m2.value() / f.W) / 3.141592653589793, 1e-3);
}

bool cholesky_inverse(const double a[3][3], double inv[3][3])
{
    double L[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j <= i; ++j) {
            double s = a[i][j];
            for (int k = 0; k < j; ++k) {
                s -= L[i][k] * L[j][k];
            }
            if (i == j) {
                if (!(s > 0.0)) {
                    return false;
                }
                L[i][i] = std::sqrt(s);
            } else {
                L[i][j] = s / L[j][j];
            }
        }
    }
    for (int c = 0; c < 3; ++c) {
        double y[3];
        for (int i = 0; i < 3; ++i) {
            double s = i == c ? 1.0 : 0.0;
            for (int k = 0; k < i; ++k) {
                s -= L[i][k] * y[k];
            }
            y[i] = s / L[i][i];
        }
        for (int i = 2; i >= 0; --i) {
            double s = y[i];
            for (int k = i + 1; k < 3; ++k) {
                s -= L[k][i] * inv[k][c];
            }
            inv[i][c] = s / L[i][i];
        }
    }
    return true;
}

void clear_fit(kvt_fit_gev* fit)
{
    fit->method = KVT_FIT_METHOD_NONE;
    fit->weight = fit->mu = fit->sigma = fit->xi = fit->loglik = kNaN;
    for (auto& row : fit->cov) {
        for (double& c : row) {
            c = kNaN;
        }
    }
    fit->se_mu = fit->se_sigma = fit->se_xi = kNaN;
    fit->sample_min = fit->sample_max = kNaN;
}

/* Stores frame estimates (mu, s, xi) in original units. */
void store(const Frame& f, double mu, double s, double xi, kvt_fit_gev* fit)
{
    fit->n = f.n;
    fit->weight = f.W;
    fit->mu = f.ref + f.scale * mu;
    fit->sigma = f.scale * s;
    fit->xi = xi;
    fit->loglik = loglik_frame(f, mu, s, xi) - f.W * std::log(f.scale);
    fit->sample_min = f.xmin;
    fit->sample_max = f.xmax;
}

int fit_mle(const double* x, const double* w, size_t n, kvt_fit_gev* fit)
{
    Frame f;
    const int st = make_frame(x, w, n, &fit->index, &f);
    if (st != KVT_FIT_OK) {
        return st;
    }
    Profile prof{f, kNaN, moment_scale(f)};
    /* the grid, with room for its extensions at both ends */
    static const double grid0[] = {-0.95, -0.8, -0.6, -0.4, -0.2, 0.0, 0.2,
                                   0.4,   0.6,  0.8,  1.0,  1.5,  2.0, 3.0};
    constexpr int n0 = static_cast<int>(sizeof grid0 / sizeof grid0[0]);
    constexpr int room = 24, zero = 5;
    double xs[room + n0 + room], ps[room + n0 + room], vs[room + n0 + room];
    int first = room, last = room + n0 - 1;
    for (int k = 0; k < n0; ++k) {
        xs[room + k] = grid0[k];
    }
    /* from xi = 0 outwards, each search starting where its neighbour ended */
    for (int k = room + zero; k <= last; ++k) {
        ps[k] = prof.value(xs[k], nullptr, nullptr, &vs[k]);
    }
    prof.v_start = kNaN;
    for (int k = room + zero - 1; k >= first; --k) {
        ps[k] = prof.value(xs[k], nullptr, nullptr, &vs[k]);
    }
    int best = first;
    for (int k = first; k <= last; ++k) {
        if (ps[k] > ps[best]) {
            best = k;
        }
    }
    /* extend an end where the profile still rises */
    while (best == first) {
        if (xs[first] == kXiLow || first == 0) {
            return KVT_FIT_END_AT_MAXIMUM;
        }
        const double nx = std::max(-1.0 + 0.5 * (xs[first] + 1.0), kXiLow);
        prof.v_start = vs[first];
        --first;
        xs[first] = nx;
        ps[first] = prof.value(nx, nullptr, nullptr, &vs[first]);
        best = ps[first] > ps[first + 1] ? first : first + 1;
    }
    while (best == last) {
        if (xs[last] == kXiHigh || last == room + n0 + room - 1) {
            return KVT_FIT_NO_CONVERGENCE;
        }
        const double nx = std::min(xs[last] * 1.5, kXiHigh);
        prof.v_start = vs[last];
        ++last;
        xs[last] = nx;
        ps[last] = prof.value(nx, nullptr, nullptr, &vs[last]);
        if (ps[last] > ps[best]) {
            best = last;
        }
    }
    prof.v_start = vs[best];
    double xi = 0.0;
    (void)brent_max([&](double t) { return prof.value(t); }, xs[best - 1], xs[best], xs[best + 1],
                    ps[best], 1e-9, &xi);
    double mu = 0.0, s = 0.0;
    (void)prof.value(xi, &mu, &s);

    /* Newton polish */
    auto decrement = [](const Eval& ev) {
        double J[3][3], C[3][3];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                J[i][j] = -ev.h[i][j];
            }
        }
        if (!cholesky_inverse(J, C)) {
            return HUGE_VAL;
        }
        double v = 0.0;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                v += ev.g[i] * C[i][j] * ev.g[j];
            }
        }
        return v;
    };
    Eval e;
    evaluate(f, mu, s, xi, 2, &e);
    for (int it = 0; it < 40; ++it) {
        double J[3][3], C[3][3];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                J[i][j] = -e.h[i][j];
            }
        }
        if (!cholesky_inverse(J, C)) {
            break;
        }
        double d[3];
        for (int i = 0; i < 3; ++i) {
            d[i] = C[i][0] * e.g[0] + C[i][1] * e.g[1] + C[i][2] * e.g[2];
        }
        double lam = 1.0;
        bool moved = false;
        Eval en;
        for (int k = 0; k < 40; ++k, lam *= 0.5) {
            const double m2 = mu + lam * d[0], s2 = s + lam * d[1], x2 = xi + lam * d[2];
            if (!(s2 > 0.0) || !(x2 > -1.0)) {
                continue;
            }
            /* near the maximum the likelihood's change is below its rounding:
             * there the Newton decrement g C g decides */
            if (evaluate(f, m2, s2, x2, 2, &en) &&
                (en.l > e.l ||
                 (en.l >= e.l - 0x1p-50 * (std::fabs(e.l) + f.W) && decrement(en) < decrement(e)))) {
                mu = m2;
                s = s2;
                xi = x2;
                e = en;
                moved = true;
                break;
            }
        }
        if (!moved || (std::fabs(lam * d[0]) <= 1e-15 * (std::fabs(mu) + s) &&
                       std::fabs(lam * d[1]) <= 1e-15 * s &&
                       std::fabs(lam * d[2]) <= 1e-15 * (1.0 + std::fabs(xi)))) {
            break;
        }
    }
    /* a scale below 2^-600 of the spread: the bulk of the sample lies far
     * inside the frame (a far value of small weight), beyond its resolution */
    if (!std::isfinite(mu) || !(s > 0x1p-600) || !std::isfinite(f.scale * s) ||
        !(f.scale * s > 0.0)) {
        return KVT_FIT_OUT_OF_RANGE;
    }
    store(f, mu, s, xi, fit);
    if (!std::isfinite(fit->mu) || !std::isfinite(fit->loglik)) {
        return KVT_FIT_OUT_OF_RANGE; /* the location beyond the doubles (a spread near them) */
    }
    double J[3][3], C[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            J[i][j] = -e.h[i][j];
        }
    }
    if (cholesky_inverse(J, C)) {
        const double sc[3] = {f.scale, f.scale, 1.0};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                fit->cov[i][j] = C[i][j] * sc[i] * sc[j];
            }
        }
        /* from the frame's, finite also where sigma^2 leaves the doubles */
        fit->se_mu = std::sqrt(C[0][0]) * f.scale;
        fit->se_sigma = std::sqrt(C[1][1]) * f.scale;
        fit->se_xi = std::sqrt(C[2][2]);
    }
    fit->method = KVT_FIT_METHOD_MLE;
    return KVT_FIT_OK;
}

/* (Gamma(1 - x) - 1) / x and Gamma(1 - x), without cancellation near 0. */
void gamma_terms(double x, double* ratio, double* gamma)
{
    if (std::fabs(x) < 0.05) {
        static const double zeta[] = {1.6449340668482264365, 1.2020569031595942854,
                                      1.0823232337111381915, 1.0369277551433699263,
                                      1.0173430619844491397, 1.0083492773819228268,
                                      1.0040773561979443394, 1.0020083928260822144,
                                      1.0009945751278180853, 1.0004941886041194646,
                                      1.0002460865533080483, 1.0001227133475784891,
                                      1.0000612481350587048, 1.0000305882363070205};
        /* ln Gamma(1 - x) / x = gamma + sum_(k>=2) zeta(k) x^(k-1) / k */
        double s = 0.0;
        for (int k = 15; k >= 2; --k) {
            s = zeta[k - 2] / k + x * s;
        }
        const double lgx = 0.57721566490153286061 + x * s;
        const double lg = x * lgx;
        *ratio = expm1_ratio(lg) * lgx;
        *gamma = std::exp(lg);
        return;
    }
    *gamma = std::tgamma(1.0 - x);
    *ratio = (*gamma - 1.0) / x;
}

/* tau3 of the GEV with shape xi: 2 (1 - 3^xi) / (1 - 2^xi) - 3. */
double gev_tau3(double xi)
{
    const double l2 = 0.69314718055994530942, l3 = 1.0986122886681096914;
    const double a = xi * l3, b = xi * l2;
    return 2.0 * (l3 / l2) * (expm1_ratio(a) / expm1_ratio(b)) - 3.0;
}

int fit_lmom(const double* x, const double* w, size_t n, kvt_fit_gev* fit)
{
    Frame f;
    const int st = make_frame(x, w, n, &fit->index, &f);
    if (st != KVT_FIT_OK) {
        return st;
    }
    if (!(f.W > 2.0)) {
        return KVT_FIT_SMALL_WEIGHT;
    }
    struct Pair {
        double u, w;
    };
    Pair* v = static_cast<Pair*>(std::malloc(n * sizeof(Pair)));
    if (v == nullptr) {
        return KVT_FIT_NO_MEMORY;
    }
    size_t m = 0;
    for (size_t i = 0; i < n; ++i) {
        const double wi = f.weight(i);
        if (wi != 0.0) {
            v[m++] = Pair{f.u(i), wi};
        }
    }
    std::sort(v, v + m, [](const Pair& a, const Pair& b) { return a.u < b.u; });
    Sum b0, b1, b2;
    double a = 0.0; /* weight below, summed exactly enough for counts */
    Sum below;
    for (size_t i = 0; i < m; ++i) {
        const double u = v[i].u, wi = v[i].w;
        a = below.value();
        b0.add(wi * u);
        b1.add((wi * a + 0.5 * wi * (wi - 1.0)) * u);
        b2.add(wi * (3.0 * a * a + 3.0 * a * wi + wi * wi - 6.0 * a - 3.0 * wi + 2.0) / 3.0 * u);
        below.add(wi);
    }
    std::free(v);
    const double W = f.W;
    const double B0 = b0.value() / W, B1 = b1.value() / (W * (W - 1.0)),
                 B2 = b2.value() / (W * (W - 1.0) * (W - 2.0));
    const double l1 = B0, l2 = 2.0 * B1 - B0, l3 = 6.0 * B2 - 6.0 * B1 + B0;
    if (!(l2 > 0.0)) {
        return KVT_FIT_OUT_OF_RANGE;
    }
    const double t3 = l3 / l2;
    double lo = -60.0, hi = 1.0;
    if (!(t3 > gev_tau3(lo)) || !(t3 < 1.0)) {
        return KVT_FIT_OUT_OF_RANGE;
    }
    /* bisection with secant steps on tau3(xi) - t3, increasing in xi */
    double flo = gev_tau3(lo) - t3, fhi = 1.0 - t3;
    double xi = 0.0;
    for (int it = 0; it < 2000; ++it) {
        double m = lo - flo * (hi - lo) / (fhi - flo);
        if (it % 2 == 1 || !(m > lo && m < hi)) {
            m = 0.5 * (lo + hi);
        }
        if (m <= lo || m >= hi) {
            break;
        }
        const double fm = gev_tau3(m) - t3;
        if (fm == 0.0) {
            lo = hi = m;
            break;
        }
        if (fm < 0.0) {
            lo = m;
            flo = fm;
        } else {
            hi = m;
            fhi = fm;
        }
    }
    xi = std::fabs(flo) <= std::fabs(fhi) ? lo : hi;
    double ratio = 0.0, gam = 0.0;
    gamma_terms(xi, &ratio, &gam);
    const double s = l2 / (0.69314718055994530942 * expm1_ratio(xi * 0.69314718055994530942) * gam);
    const double mu = l1 - s * ratio;
    if (!std::isfinite(mu) || !(s > 0.0) || !std::isfinite(f.scale * s)) {
        return KVT_FIT_OUT_OF_RANGE;
    }
    store(f, mu, s, xi, fit);
    if (!std::isfinite(fit->mu) || !std::isfinite(fit->loglik)) {
        return KVT_FIT_OUT_OF_RANGE; /* the location beyond the doubles (a spread near them) */
    }
    fit->method = KVT_FIT_METHOD_LMOM;
    return KVT_FIT_OK;
}

} // namespace

namespace {

/* The root of D between a (D < 0) and b (D > 0): secant steps alternating
 * with bisection, to |b - a| <= tol. */
template <class F>
double solve_between(F&& D, double a, double fa, double b, double fb, double tol)
{
    for (int it = 0; it < 400 && std::fabs(b - a) > tol; ++it) {
        double m = a - fa * (b - a) / (fb - fa);
        const double lo = std::min(a, b), hi = std::max(a, b);
        if (lo > 0.0 && hi > 8.0 * lo) {
            m = std::sqrt(lo) * std::sqrt(hi); /* a wide bracket: geometric bisection */
        } else if (it % 2 == 1 || !(m > lo && m < hi)) {
            m = 0.5 * (a + b);
        }
        if (m == a || m == b) {
            break;
        }
        const double fm = D(m);
        if (fm < 0.0) {
            a = m;
            fa = fm;
        } else {
            b = m;
            fb = fm;
        }
    }
    return std::fabs(fa) <= std::fabs(fb) ? a : b;
}

/* The normal quantile of (1 + level) / 2: Halley steps on erfc. */
double normal_z(double level)
{
    const double p = 0.5 * (1.0 - level); /* upper tail */
    double z = std::sqrt(-2.0 * std::log(p));
    z -= (2.515517 + z * (0.802853 + z * 0.010328)) /
         (1.0 + z * (1.432788 + z * (0.189269 + z * 0.001308)));
    for (int k = 0; k < 8; ++k) {
        const double f = 0.5 * std::erfc(z / std::sqrt(2.0)) - p;
        const double phi = std::exp(-0.5 * z * z) / std::sqrt(2.0 * 3.141592653589793);
        const double step = f / phi; /* Newton: f' = -phi */
        const double h = step / (1.0 + 0.5 * z * step);
        z += h;
        if (std::fabs(h) < 1e-17 * z) {
            break;
        }
    }
    return z;
}

void clear_level(kvt_fit_return_level* out)
{
    out->q = out->x = out->se = out->level = kNaN;
    out->delta[0] = out->delta[1] = out->profile[0] = out->profile[1] = kNaN;
    out->intervals = 0;
}

void clear_parameter(kvt_fit_parameter_interval* out)
{
    out->parameter = KVT_FIT_PARAMETER_XI;
    out->estimate = out->se = out->level = kNaN;
    out->delta[0] = out->delta[1] = out->profile[0] = out->profile[1] = kNaN;
    out->intervals = 0;
}

/* The frame of the fit's sample, checked against the fit. */
int fit_frame(const kvt_fit_gev* fit, const double* x, const double* w, size_t n, Frame* f)
{
    size_t index = 0;
    const int st = make_frame(x, w, n, &index, f);
    if (st != KVT_FIT_OK) {
        return st == KVT_FIT_NULL_POINTER ? st : KVT_FIT_DATA_MISMATCH;
    }
    if (n != fit->n || f->W != fit->weight || f->xmin != fit->sample_min ||
        f->xmax != fit->sample_max) {
        return KVT_FIT_DATA_MISMATCH;
    }
    return KVT_FIT_OK;
}

bool fit_ok(const kvt_fit_gev* fit)
{
    return fit != nullptr &&
           (fit->method == KVT_FIT_METHOD_MLE || fit->method == KVT_FIT_METHOD_LMOM) &&
           std::isfinite(fit->mu) && fit->sigma > 0.0 && std::isfinite(fit->sigma) &&
           (fit->method == KVT_FIT_METHOD_LMOM || fit->xi > -1.0) && std::isfinite(fit->xi);
}

/* y_q(xi) = y_G expm1(xi y_G) / (xi y_G) and its derivative in xi,
 * y_G^2 h(xi y_G), h(a) = (a e^a - e^a + 1) / a^2 = sum a^k (k+1) / (k+2)!. */
void level_terms(double yG, double xi, double* y, double* dy)
{
    const double a = xi * yG;
    *y = yG * expm1_ratio(a);
    double h = 0.0;
    if (std::fabs(a) < 0.5) {
        double fact = 2.0, s = 0.0, p = 1.0;
        for (int k = 0; k < 22; ++k) {
            s += p * (k + 1) / fact;
            p *= a;
            fact *= (k + 3);
        }
        h = s;
    } else {
        h = (a * std::exp(a) - std::expm1(a)) / (a * a);
    }
    *dy = yG * yG * h;
}

} // namespace

extern "C" {

KVT_API int kvt_fit_gev_loglik(double mu, double sigma, double xi, const double* x,
                               const double* w, size_t n, double* loglik) noexcept
{
    if (loglik == nullptr) {
        return KVT_FIT_NULL_POINTER;
    }
    *loglik = kNaN;
    if (n < 1) {
        return KVT_FIT_TOO_FEW;
    }
    if (x == nullptr) {
        return KVT_FIT_NULL_POINTER;
    }
    if (!std::isfinite(mu) || !std::isfinite(xi) || !(sigma > 0.0) || !std::isfinite(sigma)) {
        return KVT_FIT_BAD_PARAMETER;
    }
    Sum l;
    bool outside = false;
    const double ls = std::log(sigma);
    for (size_t i = 0; i < n; ++i) {
        if (!std::isfinite(x[i])) {
            return KVT_FIT_BAD_VALUE;
        }
        const double wi = w != nullptr ? w[i] : 1.0;
        if (!std::isfinite(wi) || wi < 0.0) {
            return KVT_FIT_BAD_WEIGHT;
        }
        if (wi == 0.0 || outside) {
            continue;
        }
        const double z = (x[i] - mu) / sigma;
        if (!(kvt_detail::gev_one_plus(z, xi) > 0.0)) {
            outside = true;
            continue;
        }
        const double y = kvt_detail::gev_reduced(z, xi);
        l.add(wi * (-ls - (1.0 + xi) * y - std::exp(-y)));
    }
    *loglik = outside ? -HUGE_VAL : l.value();
    return KVT_FIT_OK;
}

KVT_API int kvt_fit_gev_mle(const double* x, const double* w, size_t n, kvt_fit_gev* fit) noexcept
{
    if (fit == nullptr) {
        return KVT_FIT_NULL_POINTER;
    }
    clear_fit(fit);
    fit->n = n;
    fit->index = 0;
    const int st = fit_mle(x, w, n, fit);
    if (st != KVT_FIT_OK) {
        const size_t index = fit->index;
        clear_fit(fit);
        fit->index = index;
    }
    return st;
}

KVT_API int kvt_fit_gev_lmom(const double* x, const double* w, size_t n, kvt_fit_gev* fit) noexcept
{
    if (fit == nullptr) {
        return KVT_FIT_NULL_POINTER;
    }
    clear_fit(fit);
    fit->n = n;
    fit->index = 0;
    const int st = fit_lmom(x, w, n, fit);
    if (st != KVT_FIT_OK) {
        const size_t index = fit->index;
        clear_fit(fit);
        fit->index = index;
    }
    return st;
}

KVT_API int kvt_fit_gev_return_level(const kvt_fit_gev* fit, const double* x, const double* w,
                                     size_t n, double q, double level, unsigned intervals,
                                     kvt_fit_return_level* out) noexcept
{
    if (out == nullptr) {
        return KVT_FIT_NULL_POINTER;
    }
    clear_level(out);
    if (fit == nullptr) {
        return KVT_FIT_NULL_POINTER;
    }
    if (!fit_ok(fit)) {
        return KVT_FIT_BAD_FIT;
    }
    if (!(q > 0.0 && q < 1.0)) {
        return KVT_FIT_BAD_PROBABILITY;
    }
    const bool mle = fit->method == KVT_FIT_METHOD_MLE;
    intervals = mle ? intervals & KVT_FIT_INTERVAL_BOTH : 0u;
    if (q < kProfileQMin) {
        intervals &= ~KVT_FIT_INTERVAL_PROFILE; /* beyond what the nested searches are tested for */
    }
    if (intervals != 0 && !(level > 0.0 && level < 1.0)) {
        return KVT_FIT_BAD_LEVEL;
    }
    const double yG = kvt_cdf_gumbel1_Qinv(q, 1.0, 1.0);
    double y = 0.0, dy = 0.0;
    level_terms(yG, fit->xi, &y, &dy);
    const double xq = fit->mu + fit->sigma * y;
    if (!std::isfinite(xq)) {
        return KVT_FIT_OUT_OF_RANGE;
    }
    double se = kNaN;
    if (mle) {
        const double g[3] = {1.0, y, fit->sigma * dy};
        double v = 0.0;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                v += g[i] * fit->cov[i][j] * g[j];
            }
        }
        se = std::sqrt(v);
    }
    const double z = intervals != 0 ? normal_z(level) : kNaN;
    double prof[2] = {kNaN, kNaN};
    if ((intervals & KVT_FIT_INTERVAL_PROFILE) != 0) {
        Frame f;
        const int st = fit_frame(fit, x, w, n, &f);
        if (st != KVT_FIT_OK) {
            return st;
        }
        const double mu_f = (fit->mu - f.ref) / f.scale, s_f = fit->sigma / f.scale;
        const double top = loglik_frame(f, mu_f, s_f, fit->xi);
        const double xq_f = (xq - f.ref) / f.scale;
        double xi_start = fit->xi;
        /* the profile of the level t (frame units) */
        auto P = [&](double t) {
            auto over_sigma = [&](double xi) {
                double yy = 0.0, d = 0.0;
                level_terms(yG, xi, &yy, &d);
                const double lam = std::exp(-xi * yG);
                const double lo =
                    std::max(0.0, xi > 0.0 ? xi * t * lam : -xi * (f.umax - t) * lam);
                double v = 0.0;
                if (yy > 0.0) {
                    /* a level above the location: search in mu (exact) below the
                     * largest mu the support allows, M, as v = ln(M - mu), with
                     * sigma = (t - mu) / y_q; mu = t - sigma y_q would cancel for
                     * far levels */
                    /* lam = 1 / (1 + xi y_q) */
                    const double M =
                        xi > 0.0 ? t * lam : std::min(t, (t + xi * yy * f.umax) * lam);
                    const double start = M > mu_f ? M - mu_f : 1e-3 * s_f;
                    return maximise(
                        [&](double vv) {
                            const double mu = M - std::exp(vv);
                            return loglik_frame(f, mu, (t - mu) / yy, xi);
                        },
                        std::log(start), 0.3, -700.0, 700.0, 1e-10, &v);
                }
                const double s0 = s_f;
                const double p = maximise(
                    [&](double vv) {
                        const double s = lo + std::exp(vv);
                        return loglik_frame(f, t - s * yy, s, xi);
                    },
                    std::log(std::max(s0 - lo, 1e-3 * s0)), 0.3, -700.0, 700.0, 1e-10, &v);
                return p;
            };
            double xi = 0.0;
            const double p = maximise(over_sigma, xi_start, 0.05, kXiLow, kXiHigh, 1e-10, &xi);
            xi_start = xi;
            return p;
        };
        const double z2 = z * z;
        auto D = [&](double t) { return 2.0 * (top - P(t)) - z2; };
        const double width = std::isfinite(se) && se > 0.0 ? z * se / f.scale : s_f;
        for (int side = 0; side < 2; ++side) {
            const double sign = side == 0 ? -1.0 : 1.0;
            double a = xq_f, fa = -z2, step = width, b = xq_f + sign * step, fb = D(b);
            int k = 0;
            while (!(fb > 0.0) && k++ < 200) {
                a = b;
                fa = fb;
                step *= k < 16 ? 2.0 : 64.0; /* far levels (tiny q, heavy tails) */
                b = xq_f + sign * step;
                if (!std::isfinite(f.ref + f.scale * b)) {
                    return KVT_FIT_OUT_OF_RANGE;
                }
                fb = D(b);
            }
            if (!(fb > 0.0)) {
                return KVT_FIT_NO_CONVERGENCE;
            }
            xi_start = fit->xi;
            const double r = solve_between(D, a, fa, b, fb, 1e-14 * (std::fabs(xq_f) + s_f));
            prof[side] = f.ref + f.scale * r;
            if (!std::isfinite(prof[side])) {
                return KVT_FIT_OUT_OF_RANGE;
            }
        }
    }
    out->q = q;
    out->x = xq;
    out->se = se;
    if (intervals != 0) {
        out->level = level;
    }
    if ((intervals & KVT_FIT_INTERVAL_DELTA) != 0) {
        out->delta[0] = xq - z * se;
        out->delta[1] = xq + z * se;
    }
    out->profile[0] = prof[0];
    out->profile[1] = prof[1];
    out->intervals = intervals;
    return KVT_FIT_OK;
}

KVT_API int kvt_fit_gev_xi_interval(const kvt_fit_gev* fit, const double* x, const double* w,
                                    size_t n, double level, unsigned intervals,
                                    kvt_fit_parameter_interval* out) noexcept
{
    if (out == nullptr) {
        return KVT_FIT_NULL_POINTER;
    }
    clear_parameter(out);
    if (fit == nullptr) {
        return KVT_FIT_NULL_POINTER;
    }
    if (!fit_ok(fit) || fit->method != KVT_FIT_METHOD_MLE) {
        return KVT_FIT_BAD_FIT;
    }
    intervals &= KVT_FIT_INTERVAL_BOTH;
    if (intervals != 0 && !(level > 0.0 && level < 1.0)) {
        return KVT_FIT_BAD_LEVEL;
    }
    const double z = intervals != 0 ? normal_z(level) : kNaN;
    double prof[2] = {kNaN, kNaN};
    if ((intervals & KVT_FIT_INTERVAL_PROFILE) != 0) {
        Frame f;
        const int st = fit_frame(fit, x, w, n, &f);
        if (st != KVT_FIT_OK) {
            return st;
        }
        const double mu_f = (fit->mu - f.ref) / f.scale, s_f = fit->sigma / f.scale;
        const double top = loglik_frame(f, mu_f, s_f, fit->xi);
        Profile prof_xi{f, kNaN, s_f};
        const double z2 = z * z;
        auto D = [&](double t) { return 2.0 * (top - prof_xi.value(t)) - z2; };
        const double width = std::isfinite(fit->se_xi) && fit->se_xi > 0.0 ? z * fit->se_xi : 0.1;
        for (int side = 0; side < 2; ++side) {
            prof_xi.v_start = kNaN;
            const double sign = side == 0 ? -1.0 : 1.0;
            const double edge = side == 0 ? kXiLow : kXiHigh;
            double a = fit->xi, fa = -z2, step = width;
            double b = std::min(std::max(fit->xi + sign * step, kXiLow), kXiHigh), fb = D(b);
            while (!(fb > 0.0) && b != edge) {
                a = b;
                fa = fb;
                step *= 2.0;
                b = std::min(std::max(fit->xi + sign * step, kXiLow), kXiHigh);
                fb = D(b);
            }
            if (!(fb > 0.0)) {
                if (side == 0) {
                    prof[0] = -1.0;
                    continue;
                }
                return KVT_FIT_OUT_OF_RANGE;
            }
            prof[side] = solve_between(D, a, fa, b, fb, 1e-14 * (1.0 + std::fabs(fit->xi)));
        }
    }
    out->estimate = fit->xi;
    out->se = fit->se_xi;
    if (intervals != 0) {
        out->level = level;
    }
    if ((intervals & KVT_FIT_INTERVAL_DELTA) != 0) {
        out->delta[0] = fit->xi - z * fit->se_xi;
        out->delta[1] = fit->xi + z * fit->se_xi;
    }
    out->profile[0] = prof[0];
    out->profile[1] = prof[1];
    out->intervals = intervals;
    return KVT_FIT_OK;
}

KVT_API int kvt_fit_gev_gumbel_test(const kvt_fit_gev* fit, const double* x, const double* w,
                                    size_t n, kvt_fit_gev_test* out) noexcept
{
    if (out == nullptr) {
        return KVT_FIT_NULL_POINTER;
    }
    out->loglik_gumbel = out->loglik_gev = out->deviance = out->p_value = kNaN;
    out->aic_gumbel = out->aic_gev = kNaN;
    if (fit == nullptr) {
        return KVT_FIT_NULL_POINTER;
    }
    if (!fit_ok(fit) || fit->method != KVT_FIT_METHOD_MLE) {
        return KVT_FIT_BAD_FIT;
    }
    Frame f;
    const int st = fit_frame(fit, x, w, n, &f);
    if (st != KVT_FIT_OK) {
        return st;
    }
    kvt_fit_gumbel1 g;
    const int sg = kvt_fit_gumbel1_mle(x, w, n, &g);
    if (sg != KVT_FIT_OK) {
        return sg;
    }
    const double D = std::max(0.0, 2.0 * (fit->loglik - g.loglik));
    out->loglik_gumbel = g.loglik;
    out->loglik_gev = fit->loglik;
    out->deviance = D;
    out->p_value = std::erfc(std::sqrt(0.5 * D));
    out->aic_gumbel = 4.0 - 2.0 * g.loglik;
    out->aic_gev = 6.0 - 2.0 * fit->loglik;
    return KVT_FIT_OK;
}

} // extern "C"
