// SPDX-License-Identifier: MIT
/* gumbel1_covariates.cpp
 *
 * Maximum likelihood for the type-1 Gumbel law with a location linear in
 * covariates and a log-scale linear in covariates,
 *   mu_i = mu + sum c_j zl_ij,   ln beta_i = s + sum d_j zs_ij,
 * the deviance tests, effective return levels and residuals.
 *
 * Method:
 *   1. Frame.  The stationary fit (kvt_fit_gumbel1_mle) gives mu0, beta0;
 *      the values are used as u = (x - mu0) / beta0 and each covariate as
 *      (z - m) / sd, m and sd its weighted mean and standard deviation.  In
 *      that frame the stationary fit is the point where every coefficient
 *      is 0, the start, and the information matrix is near the identity
 *      times W whatever the covariates' units (raw years 1897..1989 as well
 *      as indices near 0).
 *   2. One observation, with t = (u - m_i) e^(-e_i), E = e^(-t), m_i and e_i
 *      the frame's location and log-scale:
 *        l = -e_i - t - E,
 *        l_m = (1 - E) e^(-e_i),        l_e = t (1 - E) - 1,
 *        l_mm = -E e^(-2 e_i),          l_me = (E - 1 - t E) e^(-e_i),
 *        l_ee = -t (1 - E) - t^2 E;
 *      the gradient and Hessian in the coefficients are the sums of these
 *      times the rows of the two designs (1, z~).  The log-likelihood is
 *      summed with compensation.
 *   3. Newton.  The step solves (-H + lambda I) p = g by Cholesky, lambda = 0
 *      where -H is positive definite, else grown from 1e-8 of its largest
 *      diagonal by tens until it is (gradient ascent in the limit); the
 *      step is halved until the likelihood does not fall.  Once the Newton
 *      decrement g.p is below 1e-18 a last full step is taken (quadratic
 *      convergence takes the error to rounding).  The likelihood is not
 *      concave in (mu, ln beta), but bounded above wherever a maximum
 *      exists and the shift keeps every step an ascent, so the iteration
 *      reaches a stationary point; from the stationary fit it has always
 *      been the maximum.
 *   4. Back to the covariates as given: coef = c0 + J theta with the
 *      triangular J of the frame; cov = J (-H)^-1 J^T, H at the maximum.
 *      Return levels and residuals are computed in the frame, so a raw
 *      year's large intercept costs no digits there.
 *   5. The chi-square upper tail of integer df at D: Q(df/2, D/2), which for
 *      even df is e^(-x) sum_(j < df/2) x^j / j! and for odd df
 *      erfc(sqrt(x)) + sum_(j < (df-1)/2) e^(-x) x^(j+1/2) / Gamma(j + 3/2),
 *      every term from the exponential of its logarithm (no underflow of
 *      e^(-x) alone, no cancellation: the terms are positive).
 *
 * Special cases: a covariate constant over the entries of positive weight
 * (KVT_FIT_CONSTANT_COVARIATE), a column whose 1 - R^2 on the ones before
 * it in the frame's weighted Gram matrix is below 1e-12 (KVT_FIT_COLLINEAR),
 * values that the location's design reproduces exactly (residual mean
 * square below 1e-24 in the frame) or a search in which some beta_i fell
 * below 1e-6 beta0 (KVT_FIT_UNBOUNDED), fewer entries of positive weight
 * than coefficients (KVT_FIT_TOO_FEW).
 *
 * Accuracy: against 50-digit mpmath references (tests/ns_fit_reference.h)
 * on a simulated sample with two covariates in the location and one in the
 * log-scale and on a trend in raw years 1897..1989, location-only and with
 * the scale trending too.  Worst measured, in units of the standard error
 * (tested bounds in brackets): coefficients 2.0e-15 [1e-12], return levels
 * 1.5e-14 [1e-12] and their standard errors 5.1e-16 [1e-12]; covariance
 * 5.9e-16 of sqrt(cov_ii cov_jj) [1e-12]; log-likelihood 2.4e-16
 * (|loglik| + W) [1e-14]; deviance 1.6e-15 relative [1e-13 (D + 1)];
 * p-values 1.6e-14 relative [1e-12], the chi-square tail alone within
 * 1e-13 relative for df 1..16 up to D = 1400.
 */
#include "../cdf/ieee_guard.h"

#include "kvt_nonstationary.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "normal_quantile.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr size_t K = KVT_FIT_NS_MAX_COVARIATES;
constexpr size_t P = KVT_FIT_NS_MAX_PARAMETERS;

/* Offsets into kvt_fit_ns::frame_. */
constexpr size_t kMu0 = 0, kBeta0 = 1, kMean = 4, kSd = 4 + 2 * K, kTheta = 4 + 4 * K,
                 kCov = kTheta + P;
static_assert(kCov + P * P == sizeof(((kvt_fit_ns*)nullptr)->frame_) / sizeof(double),
              "frame layout");

struct Sum {
    double s = 0.0, c = 0.0;
    void add(double v)
    {
        const double t = s + v;
        if (std::fabs(s) >= std::fabs(v)) {
            c += (s - t) + v;
        } else {
            c += (v - t) + s;
        }
        s = t;
    }
    double value() const
    {
        return s + c;
    }
};

/* The sample and its frame. */
struct Model {
    const double* x;
    const double* w;
    size_t n;
    const double* zl;
    size_t kl;
    const double* zs;
    size_t ks;
    size_t np;
    double mu0, beta0;
    double mean[2 * K], sd[2 * K]; /* location's in [0, kl), log-scale's from K */
    double weight(size_t i) const
    {
        return w != nullptr ? w[i] : 1.0;
    }
    double zlt(size_t i, size_t j) const
    {
        return (zl[i * kl + j] - mean[j]) / sd[j];
    }
    double zst(size_t i, size_t j) const
    {
        return (zs[i * ks + j] - mean[K + j]) / sd[K + j];
    }
};

/* Log-likelihood in the frame at theta; the gradient and negative Hessian
 * too where g is not NULL.  *eta_min is the smallest log-scale met. */
double evaluate(const Model& m, const double* th, double* g, double* A, double* eta_min)
{
    const size_t np = m.np, kl = m.kl, ks = m.ks;
    if (g != nullptr) {
        std::memset(g, 0, np * sizeof(double));
        std::memset(A, 0, np * np * sizeof(double));
    }
    Sum l;
    double emin = HUGE_VAL;
    double row[P];
    for (size_t i = 0; i < m.n; ++i) {
        const double wi = m.weight(i);
        if (wi == 0.0) {
            continue;
        }
        double mi = th[0], ei = th[1 + kl];
        row[0] = 1.0;
        for (size_t j = 0; j < kl; ++j) {
            row[1 + j] = m.zlt(i, j);
            mi += th[1 + j] * row[1 + j];
        }
        row[1 + kl] = 1.0;
        for (size_t j = 0; j < ks; ++j) {
            row[2 + kl + j] = m.zst(i, j);
            ei += th[2 + kl + j] * row[2 + kl + j];
        }
        emin = ei < emin ? ei : emin;
        const double u = (m.x[i] - m.mu0) / m.beta0;
        const double r = std::exp(-ei);
        const double t = (u - mi) * r;
        if (!(t > -700.0) || !std::isfinite(r)) {
            *eta_min = emin;
            return -HUGE_VAL;
        }
        const double E = std::exp(-t);
        l.add(wi * (-ei - t - E));
        if (g == nullptr) {
            continue;
        }
        const double lm = (1.0 - E) * r, le = t * (1.0 - E) - 1.0;
        const double lmm = -E * r * r, lme = (E - 1.0 - t * E) * r,
                     lee = -t * (1.0 - E) - t * t * E;
        for (size_t a = 0; a < np; ++a) {
            const bool al = a <= kl;
            g[a] += wi * (al ? lm : le) * row[a];
            for (size_t b = 0; b <= a; ++b) {
                const bool bl = b <= kl;
                const double h = al && bl ? lmm : (!al && !bl ? lee : lme);
                A[a * np + b] -= wi * h * row[a] * row[b];
            }
        }
    }
    if (g != nullptr) {
        for (size_t a = 0; a < np; ++a) {
            for (size_t b = a + 1; b < np; ++b) {
                A[a * np + b] = A[b * np + a];
            }
        }
    }
    *eta_min = emin;
    return l.value();
}

/* Cholesky factor of the np x np matrix A in L (lower); false if a pivot is
 * not above tol times the largest diagonal. */
bool cholesky(const double* A, size_t np, double* L, double tol)
{
    double dmax = 0.0;
    for (size_t i = 0; i < np; ++i) {
        dmax = std::fmax(dmax, std::fabs(A[i * np + i]));
    }
    for (size_t i = 0; i < np; ++i) {
        for (size_t j = 0; j <= i; ++j) {
            double s = A[i * np + j];
            for (size_t k = 0; k < j; ++k) {
                s -= L[i * np + k] * L[j * np + k];
            }
            if (i == j) {
                if (!(s > tol * dmax)) {
                    return false;
                }
                L[i * np + i] = std::sqrt(s);
            } else {
                L[i * np + j] = s / L[j * np + j];
            }
        }
        for (size_t j = i + 1; j < np; ++j) {
            L[i * np + j] = 0.0;
        }
    }
    return true;
}

/* Solves L L^T p = b. */
void solve(const double* L, size_t np, const double* b, double* p)
{
    double y[P];
    for (size_t i = 0; i < np; ++i) {
        double s = b[i];
        for (size_t k = 0; k < i; ++k) {
            s -= L[i * np + k] * y[k];
        }
        y[i] = s / L[i * np + i];
    }
    for (size_t i = np; i-- > 0;) {
        double s = y[i];
        for (size_t k = i + 1; k < np; ++k) {
            s -= L[k * np + i] * p[k];
        }
        p[i] = s / L[i * np + i];
    }
}

/* The weighted Gram matrix of one design (1, z~) in the frame, over W; a
 * column with 1 - R^2 below 1e-12 on those before it fails.  With u, also
 * the residual mean square of the least-squares fit of u on the design. */
bool design_ok(const Model& m, bool location, double W, double* rms)
{
    const size_t k = location ? m.kl : m.ks, d = k + 1;
    double G[(K + 1) * (K + 1)] = {0}, L[(K + 1) * (K + 1)], b[K + 1] = {0}, c[K + 1];
    double row[K + 1];
    for (size_t i = 0; i < m.n; ++i) {
        const double wi = m.weight(i);
        if (wi == 0.0) {
            continue;
        }
        row[0] = 1.0;
        for (size_t j = 0; j < k; ++j) {
            row[1 + j] = location ? m.zlt(i, j) : m.zst(i, j);
        }
        const double u = (m.x[i] - m.mu0) / m.beta0;
        for (size_t a = 0; a < d; ++a) {
            b[a] += wi * row[a] * u / W;
            for (size_t bb = 0; bb < d; ++bb) {
                G[a * d + bb] += wi * row[a] * row[bb] / W;
            }
        }
    }
    /* the columns have mean 0 and variance 1: the pivots are the 1 - R^2 */
    if (!cholesky(G, d, L, 1e-12)) {
        return false;
    }
    if (rms != nullptr) {
        /* the residuals themselves, not sum u^2 - c.b, which cancels */
        solve(L, d, b, c);
        Sum rr;
        for (size_t i = 0; i < m.n; ++i) {
            const double wi = m.weight(i);
            if (wi == 0.0) {
                continue;
            }
            double r = (m.x[i] - m.mu0) / m.beta0 - c[0];
            for (size_t j = 0; j < k; ++j) {
                r -= c[1 + j] * (location ? m.zlt(i, j) : m.zst(i, j));
            }
            rr.add(wi * r * r);
        }
        *rms = rr.value() / W;
    }
    return true;
}

/* P(chi-square(df) > d) for an integer df >= 1: the terms
 * e^(-x) x^a / Gamma(a + 1), x = d / 2, for a = 0, 1, .. below df / 2 (even
 * df) or a = 1/2, 3/2, .. below df / 2 after erfc(sqrt(x)) (odd df). */
double chi2_upper(int df, double d)
{
    if (std::isnan(d)) {
        return kNaN;
    }
    if (!(d > 0.0)) {
        return 1.0;
    }
    const double x = 0.5 * d, lx = std::log(x);
    double p = 0.0, a = 0.0, lg = 0.0; /* lg = ln Gamma(a + 1) */
    if (df % 2 == 1) {
        p = std::erfc(std::sqrt(x));
        a = 0.5;
        lg = -0.12078223763524522234; /* ln Gamma(3/2) = ln(sqrt(pi) / 2) */
    }
    while (a < 0.5 * df - 0.25) {
        p += std::exp(-x + a * lx - lg);
        a += 1.0;
        lg += std::log(a);
    }
    return p;
}

void clear(kvt_fit_ns* fit)
{
    fit->model = 0;
    fit->n = 0;
    fit->weight = kNaN;
    fit->kl = fit->ks = fit->npar = 0;
    for (size_t i = 0; i < P; ++i) {
        fit->coef[i] = fit->se[i] = kNaN;
        for (size_t j = 0; j < P; ++j) {
            fit->cov[i][j] = kNaN;
        }
    }
    fit->loglik = fit->aic = fit->loglik_stationary = fit->deviance = fit->p_value = kNaN;
    for (double& f : fit->frame_) {
        f = kNaN;
    }
}

bool fit_ok(const kvt_fit_ns* f)
{
    return f->model == KVT_FIT_NS_GUMBEL && f->kl <= K && f->ks <= K &&
           f->npar == 2 + f->kl + f->ks && f->frame_[kBeta0] > 0.0 &&
           std::isfinite(f->frame_[kBeta0]) && std::isfinite(f->frame_[kMu0]);
}

void clear_level(kvt_fit_return_level* out)
{
    out->q = out->x = out->se = out->level = kNaN;
    out->delta[0] = out->delta[1] = out->profile[0] = out->profile[1] = kNaN;
    out->intervals = 0;
}

} // namespace

extern "C" {

KVT_API int kvt_fit_gumbel1_ns_mle(const double* x, const double* w, size_t n, const double* zl,
                                   size_t kl, const double* zs, size_t ks,
                                   kvt_fit_ns* fit) KVT_NOEXCEPT
{
    if (fit == nullptr) {
        return KVT_FIT_NULL_POINTER;
    }
    clear(fit);
    fit->index = 0;
    if (kl > K || ks > K) {
        return KVT_FIT_BAD_PARAMETER;
    }
    if (n < 2) {
        return KVT_FIT_TOO_FEW;
    }
    if (x == nullptr || (kl > 0 && zl == nullptr) || (ks > 0 && zs == nullptr)) {
        return KVT_FIT_NULL_POINTER;
    }
    const size_t np = 2 + kl + ks;
    size_t positive = 0;
    for (size_t i = 0; i < n; ++i) {
        bool finite = std::isfinite(x[i]);
        for (size_t j = 0; j < kl; ++j) {
            finite = finite && std::isfinite(zl[i * kl + j]);
        }
        for (size_t j = 0; j < ks; ++j) {
            finite = finite && std::isfinite(zs[i * ks + j]);
        }
        if (!finite) {
            fit->index = i;
            return KVT_FIT_BAD_VALUE;
        }
        const double wi = w != nullptr ? w[i] : 1.0;
        if (!std::isfinite(wi) || wi < 0.0) {
            fit->index = i;
            return KVT_FIT_BAD_WEIGHT;
        }
        positive += wi > 0.0;
    }
    kvt_fit_gumbel1 st;
    const int s0 = kvt_fit_gumbel1_mle(x, w, n, &st);
    if (s0 != KVT_FIT_OK) {
        fit->index = st.index;
        return s0;
    }
    if (positive < np) {
        return KVT_FIT_TOO_FEW;
    }
    Model m{x, w, n, zl, kl, zs, ks, np, st.mu, st.beta, {}, {}};
    const double W = st.weight;
    /* each covariate's weighted mean and standard deviation */
    for (size_t c = 0; c < kl + ks; ++c) {
        const bool loc = c < kl;
        const size_t j = loc ? c : c - kl, k = loc ? kl : ks, slot = loc ? j : K + j;
        const double* z = loc ? zl : zs;
        Sum s;
        double first = kNaN;
        bool constant = true;
        for (size_t i = 0; i < n; ++i) {
            const double wi = m.weight(i);
            if (wi == 0.0) {
                continue;
            }
            const double v = z[i * k + j];
            if (std::isnan(first)) {
                first = v;
            }
            constant = constant && v == first;
            s.add(wi * v);
        }
        if (constant) {
            fit->index = c;
            return KVT_FIT_CONSTANT_COVARIATE;
        }
        const double mean = s.value() / W;
        Sum v;
        for (size_t i = 0; i < n; ++i) {
            const double wi = m.weight(i);
            if (wi != 0.0) {
                const double dz = z[i * k + j] - mean;
                v.add(wi * dz * dz);
            }
        }
        m.mean[slot] = mean;
        m.sd[slot] = std::sqrt(v.value() / W);
        if (!(m.sd[slot] > 0.0) || !std::isfinite(m.sd[slot])) {
            return KVT_FIT_OUT_OF_RANGE;
        }
    }
    double rms = 0.0;
    if (!design_ok(m, true, W, &rms) || !design_ok(m, false, W, nullptr)) {
        return KVT_FIT_COLLINEAR;
    }
    if (kl > 0 && rms < 1e-24) {
        return KVT_FIT_UNBOUNDED;
    }

    /* Newton from the stationary fit, theta = 0 */
    double th[P] = {0}, g[P], A[P * P], L[P * P], p[P], trial[P];
    double emin = 0.0;
    const double l0 = evaluate(m, th, nullptr, nullptr, &emin);
    double l = l0;
    const double eta_floor = std::log(1e-6);
    bool done = false;
    for (int it = 0; it < 500 && !done; ++it) {
        l = evaluate(m, th, g, A, &emin);
        double dmax = 0.0;
        for (size_t a = 0; a < np; ++a) {
            dmax = std::fmax(dmax, A[a * np + a]);
        }
        double lambda = 0.0;
        double B[P * P];
        for (;;) {
            std::memcpy(B, A, np * np * sizeof(double));
            for (size_t a = 0; a < np; ++a) {
                B[a * np + a] += lambda;
            }
            if (cholesky(B, np, L, 0.0)) {
                break;
            }
            lambda = lambda == 0.0 ? 1e-8 * dmax : 10.0 * lambda;
            if (!std::isfinite(lambda) || lambda > 1e30 * (dmax + 1.0)) {
                return KVT_FIT_NO_CONVERGENCE;
            }
        }
        solve(L, np, g, p);
        double dec = 0.0;
        for (size_t a = 0; a < np; ++a) {
            dec += g[a] * p[a];
        }
        if (!std::isfinite(dec)) {
            return KVT_FIT_NO_CONVERGENCE;
        }
        if (lambda == 0.0 && dec < 1e-18) {
            for (size_t a = 0; a < np; ++a) {
                trial[a] = th[a] + p[a];
            }
            const double lt = evaluate(m, trial, nullptr, nullptr, &emin);
            if (lt >= l - 1e-15 * (std::fabs(l) + W)) {
                std::memcpy(th, trial, np * sizeof(double));
                l = lt;
            }
            done = true;
            break;
        }
        double step = 1.0;
        bool accepted = false;
        for (int h = 0; h < 60; ++h, step *= 0.5) {
            for (size_t a = 0; a < np; ++a) {
                trial[a] = th[a] + step * p[a];
            }
            const double lt = evaluate(m, trial, nullptr, nullptr, &emin);
            if (lt >= l) {
                std::memcpy(th, trial, np * sizeof(double));
                l = lt;
                accepted = true;
                break;
            }
        }
        /* a shifted step along a direction of no curvature (the likelihood
         * rising linearly, as where a scale heads for 0): longer while it
         * still rises */
        for (double longer = 2.0 * step;
             accepted && lambda > 0.0 && step == 1.0 && longer <= 0x1p30 && emin >= eta_floor;
             longer *= 2.0) {
            for (size_t a = 0; a < np; ++a) {
                trial[a] = th[a] + (longer - longer / 2.0) * p[a];
            }
            const double lt = evaluate(m, trial, nullptr, nullptr, &emin);
            if (!(lt > l)) {
                break;
            }
            std::memcpy(th, trial, np * sizeof(double));
            l = lt;
        }
        if (!accepted) {
            /* no ascent at any step length: at the maximum to rounding */
            if (dec < 1e-12 * (1.0 + W)) {
                done = true;
                break;
            }
            return KVT_FIT_NO_CONVERGENCE;
        }
        if (emin < eta_floor) {
            return KVT_FIT_UNBOUNDED;
        }
    }
    if (!done) {
        return KVT_FIT_NO_CONVERGENCE;
    }
    /* the covariance in the frame at the maximum */
    (void)evaluate(m, th, g, A, &emin);
    if (emin < eta_floor) {
        return KVT_FIT_UNBOUNDED;
    }
    if (!cholesky(A, np, L, 0.0)) {
        return KVT_FIT_NO_CONVERGENCE;
    }
    double C[P * P];
    for (size_t b = 0; b < np; ++b) {
        double e[P] = {0}, col[P];
        e[b] = 1.0;
        solve(L, np, e, col);
        for (size_t a = 0; a < np; ++a) {
            C[a * np + b] = col[a];
        }
    }
    /* back to the covariates as given: coef = c0 + J theta */
    double J[P * P] = {0}, coef[P];
    const double b0 = m.beta0;
    J[0] = b0;
    coef[0] = m.mu0 + b0 * th[0];
    for (size_t j = 0; j < kl; ++j) {
        J[0 * np + 1 + j] = -b0 * m.mean[j] / m.sd[j];
        J[(1 + j) * np + 1 + j] = b0 / m.sd[j];
        coef[0] -= b0 * th[1 + j] * m.mean[j] / m.sd[j];
        coef[1 + j] = b0 * th[1 + j] / m.sd[j];
    }
    const size_t si = 1 + kl;
    J[si * np + si] = 1.0;
    coef[si] = std::log(b0) + th[si];
    for (size_t j = 0; j < ks; ++j) {
        const size_t c = si + 1 + j;
        J[si * np + c] = -m.mean[K + j] / m.sd[K + j];
        J[c * np + c] = 1.0 / m.sd[K + j];
        coef[si] -= th[c] * m.mean[K + j] / m.sd[K + j];
        coef[c] = th[c] / m.sd[K + j];
    }
    for (size_t a = 0; a < np; ++a) {
        if (!std::isfinite(coef[a])) {
            clear(fit);
            return KVT_FIT_OUT_OF_RANGE;
        }
        for (size_t b = 0; b < np; ++b) {
            double s = 0.0;
            for (size_t c = 0; c < np; ++c) {
                for (size_t d = 0; d < np; ++d) {
                    s += J[a * np + c] * C[c * np + d] * J[b * np + d];
                }
            }
            fit->cov[a][b] = s;
        }
    }
    for (size_t a = 0; a < np; ++a) {
        for (size_t b = 0; b < np; ++b) {
            if (!std::isfinite(fit->cov[a][b])) {
                clear(fit);
                return KVT_FIT_OUT_OF_RANGE; /* a spread near the end of the doubles */
            }
        }
    }
    for (size_t a = 0; a < np; ++a) {
        fit->coef[a] = coef[a];
        fit->se[a] = std::sqrt(fit->cov[a][a]);
    }
    fit->model = KVT_FIT_NS_GUMBEL;
    fit->n = n;
    fit->weight = W;
    fit->kl = kl;
    fit->ks = ks;
    fit->npar = np;
    fit->loglik = l - W * std::log(b0);
    fit->aic = 2.0 * (double)np - 2.0 * fit->loglik;
    fit->loglik_stationary = st.loglik;
    fit->deviance = np > 2 && l > l0 ? 2.0 * (l - l0) : 0.0;
    fit->p_value = np > 2 ? chi2_upper((int)(np - 2), fit->deviance) : kNaN;
    fit->frame_[kMu0] = m.mu0;
    fit->frame_[kBeta0] = m.beta0;
    fit->frame_[2] = fit->frame_[3] = 0.0;
    for (size_t i = 0; i < 2 * K; ++i) {
        fit->frame_[kMean + i] = m.mean[i];
        fit->frame_[kSd + i] = m.sd[i];
    }
    for (size_t a = 0; a < P; ++a) {
        fit->frame_[kTheta + a] = a < np ? th[a] : kNaN;
        for (size_t b = 0; b < P; ++b) {
            fit->frame_[kCov + a * P + b] = a < np && b < np ? C[a * np + b] : kNaN;
        }
    }
    return KVT_FIT_OK;
}

KVT_API int kvt_fit_ns_compare(const kvt_fit_ns* small, const kvt_fit_ns* large,
                               kvt_fit_ns_test* out) KVT_NOEXCEPT
{
    if (out == nullptr) {
        return KVT_FIT_NULL_POINTER;
    }
    out->deviance = out->p_value = out->aic_small = out->aic_large = kNaN;
    out->df = 0;
    if (small == nullptr || large == nullptr) {
        return KVT_FIT_NULL_POINTER;
    }
    if (!fit_ok(small) || !fit_ok(large) || small->kl > large->kl || small->ks > large->ks ||
        small->npar >= large->npar) {
        return KVT_FIT_BAD_FIT;
    }
    if (small->n != large->n || small->weight != large->weight) {
        return KVT_FIT_DATA_MISMATCH;
    }
    const double d = 2.0 * (large->loglik - small->loglik);
    out->deviance = d > 0.0 ? d : 0.0;
    out->df = (int)(large->npar - small->npar);
    out->p_value = chi2_upper(out->df, out->deviance);
    out->aic_small = small->aic;
    out->aic_large = large->aic;
    return KVT_FIT_OK;
}

KVT_API int kvt_fit_gumbel1_ns_return_level(const kvt_fit_ns* fit, const double* zl,
                                            const double* zs, double q, double level,
                                            unsigned intervals,
                                            kvt_fit_return_level* out) KVT_NOEXCEPT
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
    const size_t kl = fit->kl, ks = fit->ks, np = fit->npar;
    if ((kl > 0 && zl == nullptr) || (ks > 0 && zs == nullptr)) {
        return KVT_FIT_NULL_POINTER;
    }
    if (!(q > 0.0 && q < 1.0)) {
        return KVT_FIT_BAD_PROBABILITY;
    }
    const bool delta = (intervals & KVT_FIT_INTERVAL_DELTA) != 0;
    if (delta && !(level > 0.0 && level < 1.0)) {
        return KVT_FIT_BAD_LEVEL;
    }
    const double* f = fit->frame_;
    const double* th = f + kTheta;
    double gr[P];
    double mi = th[0], ei = th[1 + kl];
    gr[0] = 1.0;
    for (size_t j = 0; j < kl; ++j) {
        if (!std::isfinite(zl[j])) {
            return KVT_FIT_BAD_VALUE;
        }
        gr[1 + j] = (zl[j] - f[kMean + j]) / f[kSd + j];
        mi += th[1 + j] * gr[1 + j];
    }
    for (size_t j = 0; j < ks; ++j) {
        if (!std::isfinite(zs[j])) {
            return KVT_FIT_BAD_VALUE;
        }
        gr[2 + kl + j] = (zs[j] - f[kMean + K + j]) / f[kSd + K + j];
        ei += th[2 + kl + j] * gr[2 + kl + j];
    }
    const double y = kvt_cdf_gumbel1_Qinv(q, 1.0, 1.0);
    const double by = std::exp(ei) * y;
    gr[1 + kl] = by;
    for (size_t j = 0; j < ks; ++j) {
        gr[2 + kl + j] *= by;
    }
    const double b0 = f[kBeta0];
    double v = 0.0;
    for (size_t a = 0; a < np; ++a) {
        for (size_t b = 0; b < np; ++b) {
            v += gr[a] * f[kCov + a * P + b] * gr[b];
        }
    }
    const double xq = f[kMu0] + b0 * (mi + by);
    const double se = b0 * std::sqrt(v > 0.0 ? v : 0.0);
    if (!std::isfinite(xq) || !std::isfinite(se)) {
        return KVT_FIT_OUT_OF_RANGE;
    }
    out->q = q;
    out->x = xq;
    out->se = se;
    if (delta) {
        const double z = kvt_fit_detail::normal_upper_quantile(0.5 * (1.0 - level));
        out->level = level;
        out->delta[0] = xq - z * se;
        out->delta[1] = xq + z * se;
        out->intervals = KVT_FIT_INTERVAL_DELTA;
    }
    return KVT_FIT_OK;
}

KVT_API int kvt_fit_gumbel1_ns_residuals(const kvt_fit_ns* fit, const double* x, const double* zl,
                                         const double* zs, size_t n, double* r) KVT_NOEXCEPT
{
    if (fit == nullptr || (n > 0 && (x == nullptr || r == nullptr))) {
        return KVT_FIT_NULL_POINTER;
    }
    for (size_t i = 0; i < n; ++i) {
        r[i] = kNaN;
    }
    if (!fit_ok(fit)) {
        return KVT_FIT_BAD_FIT;
    }
    const size_t kl = fit->kl, ks = fit->ks;
    if (n > 0 && ((kl > 0 && zl == nullptr) || (ks > 0 && zs == nullptr))) {
        return KVT_FIT_NULL_POINTER;
    }
    const double* f = fit->frame_;
    const double* th = f + kTheta;
    for (size_t i = 0; i < n; ++i) {
        double mi = th[0], ei = th[1 + kl];
        bool finite = std::isfinite(x[i]);
        for (size_t j = 0; j < kl; ++j) {
            finite = finite && std::isfinite(zl[i * kl + j]);
            mi += th[1 + j] * (zl[i * kl + j] - f[kMean + j]) / f[kSd + j];
        }
        for (size_t j = 0; j < ks; ++j) {
            finite = finite && std::isfinite(zs[i * ks + j]);
            ei += th[2 + kl + j] * (zs[i * ks + j] - f[kMean + K + j]) / f[kSd + K + j];
        }
        if (!finite) {
            for (size_t k = 0; k < n; ++k) {
                r[k] = kNaN;
            }
            return KVT_FIT_BAD_VALUE;
        }
        r[i] = ((x[i] - f[kMu0]) / f[kBeta0] - mi) * std::exp(-ei);
    }
    return KVT_FIT_OK;
}

} // extern "C"
