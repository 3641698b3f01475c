// SPDX-License-Identifier: MIT
/* gumbel1_fit.cpp
 *
 * Fitting the type-1 Gumbel law P(x) = exp(-exp(-(x - mu) / beta)) to a
 * weighted sample (w_i >= 0, W = sum w_i): maximum likelihood, L-moments,
 * return levels with delta-method and profile-likelihood intervals.
 *
 * Method:
 *   1. Reference frame.  One pass checks the sample and finds the smallest
 *      and largest value of positive weight, x_min and x_max.  Every value
 *      is then used as u = (x - x_min) / s, s = 2^k the power of two with
 *      (x_max - x_min) / s in [1, 2): u lies in [0, 2), data far from 0 lose
 *      nothing, exp(-u / b) cannot overflow, and scaling the data by a power
 *      of two changes k alone, so mu and beta scale exactly.  All sums are
 *      accumulated in blocks and the block sums added with TwoSum.
 *   2. Maximum likelihood.  With weights e_i = exp(-u_i / b), the tilted
 *      mean m(b) = sum w e u / sum w e and variance V(b), the scale solves
 *        h(b) = ubar - m(b) - b = 0,     h'(b) = -1 - V(b) / b^2 < 0,
 *      so h falls strictly from h(0+) = ubar > 0 to h(ubar) = -m(ubar) < 0:
 *      the root is unique and bracketed by (0, ubar].  Halley steps from the
 *      moment estimate b0 = sqrt(6 var) / pi, each inside the bracket (else
 *      bisection, also when the bracket shrinks too slowly), stop when
 *      |h| < 2^-46 b (then |b - root| <= |h|, as h' <= -1) or the step is
 *      below 2^-45 b where V kept its digits; one pass of exp per step gives h, h' and h''
 *      from the sums of w e d^j, j = 0..3, with d = u - (ubar - b) (centred
 *      where the tilted mean is at the root, so that nothing cancels).
 *      Then mu = -b ln(sum w e / W), moved to first order with the last
 *      step.  The observed information at the estimate is
 *        J = W / beta^2 [[1, G], [G, 1 + V' + G^2]],  V' = V / b^2,
 *        G = (ubar - mu - b) / b,
 *      so cov = J^-1 = beta^2 / (W (1 + V')) [[1 + V' + G^2, -G], [-G, 1]];
 *      the log-likelihood is -W (ln beta + (ubar - mu) / b + 1).
 *   3. L-moments.  The positive-weight pairs, scaled by 2^-k only (a far
 *      value of small weight must not cost the others their digits), are
 *      sorted by a radix sort on their bit patterns (sort.h; the copy and
 *      its buffer twice the input); l2 = sum_(i<j) w_i w_j (x_j - x_i) / (W (W - 1)) (the
 *      unbiased 2 b1 - b0 for unit weights), summed as gap * (weight below)
 *      * (weight above) over the gaps between neighbouring distinct values,
 *      all terms non-negative, beta = l2 / ln 2,
 *      mu = ubar - gamma beta, cov = beta^2 / W * C with the Gumbel law's
 *      asymptotic L-moment covariance C.
 *   4. Return levels.  y = kvt_cdf_gumbel1_Qinv(q, 1, 1), x = mu + beta y
 *      (in the reference frame); se^2 = (1, y) cov (1, y)^T, for maximum
 *      likelihood as beta^2 (1 + V' + (G - y)^2) / (W (1 + V')), a sum of
 *      positive terms.  z = the normal quantile of (1 + level) / 2, by a
 *      rational start and Halley steps on erfc.
 *   5. Profile likelihood.  In the natural parameters (a, c) = (1 / beta,
 *      mu / beta) the log-likelihood is concave, and the levels x form the
 *      lines c = x a - y.  The deviance from the estimate along a line is,
 *      exactly (the score equations remove every first-order term),
 *        D = W phi(da / a^) + sum w E^_i psi(delta_i),
 *        delta_i = a^ (x - x^) + da (x - u_i),   E^_i = exp(-(u_i - mu^) / b^),
 *      phi(r) = r - log1p(r), psi(t) = expm1(t) - t: a sum of non-negative
 *      terms, so a deviance of order 1 keeps its digits at any n.  For each
 *      x the convex D is minimised over a by safeguarded Newton; the ends
 *      solve min D = z^2 / 2 by safeguarded Newton in x, whose derivative is
 *      a sum w E^ expm1(delta) (envelope theorem), from the delta ends.
 *      Both searches keep brackets that grow by bounded factors and are
 *      bisected (geometrically while wide) where a step leaves them or
 *      stalls, so that q down to the smallest double (y = 744.4), where a
 *      level a few scales off moves every delta by hundreds, converges.
 *      Every delta_i of a point is a - r d_i with d_i = s_i - G: where all
 *      |delta_i| <= 1, D and its derivatives come from series in a and r
 *      over the moments sum w E^ d^j, j <= 16, of one pass (line_moments.h),
 *      each point checked against a bound on the series' truncation and
 *      rounding (2^-46 of the deviance); any other point is a pass over the
 *      data.  So a level's two ends cost three passes (the sample's check,
 *      its mean, the moments) wherever the series holds at every point;
 *      the profile of the scale (delta_i = -r d_i) uses the same moments.
 *
 * Special cases:
 *   n < 2                              -> KVT_FIT_TOO_FEW
 *   W < 2 (weights count observations) -> KVT_FIT_SMALL_WEIGHT
 *   W beyond 2^500 (finite weights)    -> every weight in units of 2^wexp;
 *                                         cov and se scaled (weight +inf
 *                                         where W passes DBL_MAX)
 *   NaN or infinite x[i]               -> KVT_FIT_BAD_VALUE, index i (first)
 *   w[i] < 0, NaN or infinite          -> KVT_FIT_BAD_WEIGHT, index i (first)
 *   all positive-weight values equal   -> KVT_FIT_ALL_EQUAL
 *   beta below DBL_MIN or above DBL_MAX,
 *   mu not finite, or a covariance
 *   that the frame cannot hold, or a
 *   maximum-likelihood sum S0 below
 *   2^-960 times the largest weight    -> KVT_FIT_OUT_OF_RANGE (spreads near
 *                                         the ends of the range of doubles,
 *                                         weights some 2^960 apart)
 *   q or level outside (0, 1)          -> KVT_FIT_BAD_PROBABILITY / _LEVEL
 *   a profile search that exhausts its
 *   steps (a guard, never reached)     -> KVT_FIT_NO_CONVERGENCE, no number
 *   delta interval below 2^-50 of the
 *   level's scale                      -> profile interval = delta interval
 *   x_max - x_min above DBL_MAX        -> the frame is formed from halves
 *   the log-likelihood can be -inf: below -DBL_MAX for an L-moment fit with
 *   a value thousands of scales below mu, or for weights near DBL_MAX; the
 *   covariance is +inf where beta^2 passes DBL_MAX (0 or subnormal where it
 *   falls below the doubles); nothing else is infinite.
 *
 * The exponentials e_i and E^_i of every pass over the data come 64 at a
 * time from the library's vector exp on its AVX2 + FMA path
 * (cdf/vector_math.h, within 0.6 ulp in round-to-nearest), where the
 * processor has it; elsewhere, and in the other rounding modes, from
 * std::exp, which is then the faster (the portable vector exp measured at
 * about twice its cost).
 *
 * Accuracy (against MPFR references, tests/test_fit.cpp):
 *   mu, beta, x within 1e-14 (|value| + beta); loglik within
 *   1e-14 (|loglik| + W); covariance and se within 2e-13 relative; interval
 *   ends within 2e-13 (|end| + beta), for every q down to the smallest
 *   positive double.  Worst measured: 8.6e-14 (|end| + beta) for a profile
 *   end (two values, q = 2^-1074); the rest in docs/fit.md.
 */
#include "normal_quantile.h"
#include "../cdf/ieee_guard.h"
#include "../cdf/array_paths.h"
#include "kvt_cdf.h"
#include "kvt_fit.h"
#include "line_moments.h"
#include "sort.h"

#include <algorithm>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

namespace {

constexpr double kNaN = __builtin_nan("");
constexpr double kPi = 3.141592653589793238462643383279502884;
constexpr double kLn2 = 0.6931471805599453094172321214581765681;
constexpr double kEulerGamma = 0.5772156649015328606065120900824024310;

// Asymptotic covariance of the L-moment estimates of (mu, beta) for the
// Gumbel law, in units of beta^2 / W: [[A, B], [B, D]]; the return level's
// variance factor is D (y + B / D)^2 + (A - B^2 / D), a sum of positive terms.
// From n var l1 = pi^2 / 6, n cov(l1, l2) = ln^2 2 and n var l2 = 4 var h(S),
// h(s) = E1(s) + ln(s) / 2, S standard exponential, at 40 digits by
// tools/lmom_covariance.py (docs/fit.md).
constexpr double kLmomA = 1.1128251530813386671;
constexpr double kLmomB = 0.22870741577652132899;
constexpr double kLmomD = 0.80462086014705213314;
constexpr double kLmomBoverD = 0.28424246387885453075;
constexpr double kLmomSchur = 1.0478167937136546384;

// ---------------------------------------------------------------------------
// Compensated accumulation: block sums in plain arithmetic, added with
// TwoSum into a (sum, correction) pair.

struct Compensated {
    double sum = 0.0;
    double err = 0.0;
    void add(double v) {
        const double t = sum + v;
        const double bp = t - sum;
        err += (sum - (t - bp)) + (v - bp);
        sum = t;
    }
    // An infinite sum stays what it is (its correction is then NaN).
    double value() const { return std::isfinite(sum) ? sum + err : sum; }
};

constexpr std::size_t kBlock = 64;

// The sample in its reference frame: u_i = (x_i - origin) * 2^-k.
struct Frame {
    const double* x;
    const double* w;
    std::size_t n;
    double origin;   // x_min
    int k;           // scale exponent
    double inv;      // inv * inv2 = 2^-k (two factors: 2^-k alone overflows
    double inv2;     // for k < -1023); 0 when halves are used
    bool halves;     // x_max - x_min overflows: u = x * 2^-k - origin * 2^-k
    double origin_scaled;
    double weight;   // W, in units of 2^wexp
    double wmax;     // the largest weight (1 without weights), likewise
    double wscale;   // 2^-wexp: the factor of every weight
    int wexp;        // 0, or the even exponent that keeps a sum of weights beyond
                     // DBL_MAX finite (the estimates do not depend on it)
    double ubar;

    double u(std::size_t i) const { return from_x(x[i]); }
    double from_x(double v) const {
        return halves ? std::ldexp(v, -k) - origin_scaled : (v - origin) * inv * inv2;
    }
    double to_x(double v) const { return origin + std::ldexp(v, k); }
    double to_scale(double v) const { return std::ldexp(v, k); }
};

// Sums over the sample of K terms: term(u, out[K]) gives the terms of one
// value of weight 1; they are multiplied by the weight.  Entries of weight 0
// are skipped.
template <int K, class Term>
void accumulate(const Frame& f, Term term, double result[K]) {
    Compensated total[K];
    std::size_t i = 0;
    while (i < f.n) {
        double block[K] = {};
        const std::size_t end = std::min(f.n, i + kBlock);
        if (f.w == nullptr) {
            for (; i < end; ++i) {
                double t[K];
                term(f.u(i), t);
                for (int j = 0; j < K; ++j) {
                    block[j] += t[j];
                }
            }
        } else {
            for (; i < end; ++i) {
                if (f.w[i] == 0.0) {
                    continue;
                }
                const double wi = f.w[i] * f.wscale;
                double t[K];
                term(f.u(i), t);
                for (int j = 0; j < K; ++j) {
                    block[j] += wi * t[j];
                }
            }
        }
        for (int j = 0; j < K; ++j) {
            total[j].add(block[j]);
        }
    }
    for (int j = 0; j < K; ++j) {
        result[j] = total[j].value();
    }
}

// The same with the exponentials of a pass computed a block at a time by
// the library's vector exp on the AVX2 path (within 0.6 ulp,
// cdf/vector_math.h): arg(u) is the exponent, term(u, exp(arg(u)), out[K])
// the terms.  Without that path, and outside round-to-nearest, for which
// the vector exp is made, std::exp is used.
template <int K, class Arg, class Term>
void accumulate_exp(const Frame& f, Arg arg, Term term, double result[K]) {
    const kvt_detail::Path path = kvt_detail::best_path();
    const bool vector = path == kvt_detail::Path::avx2 && std::fegetround() == FE_TONEAREST;
    Compensated total[K];
    for (std::size_t i = 0; i < f.n; i += kBlock) {
        const std::size_t count = std::min(f.n - i, kBlock);
        double u[kBlock], e[kBlock];
        for (std::size_t j = 0; j < count; ++j) {
            u[j] = f.u(i + j);
            e[j] = arg(u[j]);
        }
        if (vector) {
            kvt_detail::elementary(path, kvt_detail::Elementary::exp, e, e, count);
        } else {
            for (std::size_t j = 0; j < count; ++j) {
                e[j] = std::exp(e[j]);
            }
        }
        double block[K] = {};
        for (std::size_t j = 0; j < count; ++j) {
            const double wi = f.w == nullptr ? 1.0 : f.w[i + j] * f.wscale;
            if (f.w != nullptr && f.w[i + j] == 0.0) {
                continue;
            }
            double t[K];
            term(u[j], e[j], t);
            for (int k = 0; k < K; ++k) {
                block[k] += f.w == nullptr ? t[k] : wi * t[k];
            }
        }
        for (int k = 0; k < K; ++k) {
            total[k].add(block[k]);
        }
    }
    for (int k = 0; k < K; ++k) {
        result[k] = total[k].value();
    }
}

void clear(kvt_fit_gumbel1* fit) {
    fit->method = KVT_FIT_METHOD_NONE;
    fit->n = 0;
    fit->weight = kNaN;
    fit->mu = fit->beta = fit->a = fit->ln_b = fit->loglik = kNaN;
    fit->cov[0][0] = fit->cov[0][1] = fit->cov[1][0] = fit->cov[1][1] = kNaN;
    fit->se_mu = fit->se_beta = kNaN;
    fit->index = 0;
    fit->state.origin = fit->state.mu_u = fit->state.beta_u = kNaN;
    fit->state.v = fit->state.g = fit->state.mean_u = fit->state.weight_u = kNaN;
    fit->state.scale_exp = fit->state.weight_exp = 0;
}

// Step 1: checks the sample and sets up the frame.  On failure returns the
// status and the offending index in *index.
int make_frame(const double* x, const double* w, std::size_t n, Frame* f, std::size_t* index) {
    *index = 0;
    if (n < 2) {
        return KVT_FIT_TOO_FEW;
    }
    double lo = INFINITY;
    double hi = -INFINITY;
    double wmax = w == nullptr ? 1.0 : 0.0;
    Compensated weight;
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(x[i])) {
            *index = i;
            return KVT_FIT_BAD_VALUE;
        }
        if (w != nullptr) {
            if (!(w[i] >= 0.0) || !std::isfinite(w[i])) {
                *index = i;
                return KVT_FIT_BAD_WEIGHT;
            }
            if (w[i] == 0.0) {
                continue;
            }
            weight.add(w[i]);
            wmax = std::max(wmax, w[i]);
        }
        lo = std::min(lo, x[i]);
        hi = std::max(hi, x[i]);
    }
    double total = w == nullptr ? static_cast<double>(n) : weight.value();
    int wexp = 0;
    if (!(total <= 0x1p500)) {
        // Weights whose sum passes 2^500 (DBL_MAX too): all of them are
        // counted in units of 2^wexp, wexp even (so that the standard errors
        // scale by an exact power of two), the largest weight then in [1, 4),
        // so that W (1 + V), W (W - 1) and the L-moments' products of weights
        // stay finite.  Weights below 2^-550 of the largest underflow to
        // what is left of them: they are below the sums' resolution.
        wexp = std::ilogb(wmax) & ~1;
        Compensated scaled;
        for (std::size_t i = 0; i < n; ++i) {
            scaled.add(std::ldexp(w[i], -wexp));
        }
        total = scaled.value();
    }
    if (!(total >= 2.0) && wexp == 0) {
        return w == nullptr ? KVT_FIT_TOO_FEW : KVT_FIT_SMALL_WEIGHT;
    }
    if (!(hi > lo)) {
        return KVT_FIT_ALL_EQUAL;
    }
    f->x = x;
    f->w = w;
    f->n = n;
    f->origin = lo;
    f->weight = total;
    f->wexp = wexp;
    f->wscale = std::ldexp(1.0, -wexp);
    f->wmax = std::ldexp(wmax, -wexp);
    const double range = hi - lo;
    f->halves = !std::isfinite(range);
    int e = 0;
    std::frexp(f->halves ? hi / 2 - lo / 2 : range, &e); // range / 2^e in [1/2, 1)
    f->k = f->halves ? e : e - 1;
    f->inv = f->halves ? 0.0 : std::ldexp(1.0, -f->k / 2);
    f->inv2 = std::ldexp(1.0, -f->k - (-f->k / 2));
    f->origin_scaled = std::ldexp(lo, -f->k);
    double s[1];
    accumulate<1>(*f, [](double u, double* t) { t[0] = u; }, s);
    f->ubar = s[0] / total;
    return KVT_FIT_OK;
}

// What a fit keeps for its return levels (kvt_fit_gumbel1_state): the frame
// (origin, the exponents k and wexp, the scaled weight total W and the mean
// ubar, which also identify the sample again) and the estimates in it (mu_u,
// b_u; for maximum likelihood V' and G), under the names the interval code
// uses.  The structure's state is written in store() and read in load() only.
struct State {
    double origin;
    int k, wexp;
    double mu_u, b_u, v, g, ubar, weight;

    static void store(const Frame& f, double mu_u, double b_u, double v, double g,
                      kvt_fit_gumbel1* fit) {
        kvt_fit_gumbel1_state& s = fit->state;
        s.origin = f.origin;
        s.scale_exp = f.k;
        s.weight_exp = f.wexp;
        s.mu_u = mu_u;
        s.beta_u = b_u;
        s.v = v;
        s.g = g;
        s.mean_u = f.ubar;
        s.weight_u = f.weight;
    }
    // false for exponents no fit gives (a structure of releases 1.2 and 1.3,
    // which packed k + 4096 wexp into one double, unless both were 0).
    static bool load(const kvt_fit_gumbel1& fit, State* out) {
        const kvt_fit_gumbel1_state& s = fit.state;
        if (!(s.scale_exp >= -1100 && s.scale_exp <= 1100 && s.weight_exp >= 0 &&
              s.weight_exp <= 1100 && s.weight_exp % 2 == 0)) {
            return false;
        }
        *out = State{s.origin, s.scale_exp, s.weight_exp, s.mu_u, s.beta_u,
                     s.v, s.g, s.mean_u, s.weight_u};
        return true;
    }
};

// Fills in the estimates; KVT_FIT_OUT_OF_RANGE where beta is not a normal
// double or mu is not finite (a spread near the ends of the range of
// doubles), with every number NaN again.
int finish(const Frame& f, int method, double mu_u, double b_u, kvt_fit_gumbel1* fit,
           double v = kNaN, double g = kNaN) {
    const double mu = f.to_x(mu_u);
    const double beta = f.to_scale(b_u);
    // (Never NaN for a finite sample: a guard, not a case.)
    const bool cov_ok = !std::isnan(fit->cov[0][0]) && !std::isnan(fit->cov[0][1]) &&
                        !std::isnan(fit->cov[1][1]) &&
                        std::isfinite(fit->se_mu) && std::isfinite(fit->se_beta);
    if (!(beta >= DBL_MIN && beta <= DBL_MAX) || !std::isfinite(mu) || !cov_ok) {
        clear(fit);
        return KVT_FIT_OUT_OF_RANGE;
    }
    fit->method = method;
    fit->n = f.n;
    fit->weight = std::ldexp(f.weight, f.wexp);
    fit->mu = f.to_x(mu_u);
    fit->beta = f.to_scale(b_u);
    fit->a = 1.0 / fit->beta;
    fit->ln_b = fit->mu / fit->beta;
    State::store(f, mu_u, b_u, v, g, fit);
    return KVT_FIT_OK;
}

// The tilted sums at scale b: S0 = sum w e and Sj = sum w e d^j with
// d = (u - (ubar - b)) / b, e = exp(-u / b), u >= 0; the moments of d are
// those of u in units of b, so nothing underflows for a small b.
struct Tilted {
    double s0, m1, v, k3; // S0 and the central moments of d about its tilted mean
};

Tilted tilted(const Frame& f, double b) {
    const double centre = f.ubar - b;
    const double inv_b = 1.0 / b;
    double s[4];
    accumulate_exp<4>(f, [b](double u) { return -u / b; },
                      [centre, inv_b](double u, double e, double* t) {
                      const double d = (u - centre) * inv_b;
                      const double ed = e * d;
                      t[0] = e;
                      t[1] = ed;
                      t[2] = ed * d;
                      t[3] = ed * d * d;
                  },
                  s);
    Tilted r;
    r.s0 = s[0];
    r.m1 = s[1] / s[0];
    const double m2 = s[2] / s[0];
    const double m3 = s[3] / s[0];
    r.v = m2 - r.m1 * r.m1;
    r.k3 = m3 - 3.0 * r.m1 * m2 + 2.0 * r.m1 * r.m1 * r.m1;
    return r;
}

// Step 2: the maximum-likelihood scale and location in the frame.
struct Mle {
    double b, mu, v; // v = V / b^2
    double s0;       // sum w exp(-u / b) at the last evaluation
    int status;      // KVT_FIT_OK, or _OUT_OF_RANGE / _NO_CONVERGENCE with NaN
};

Mle solve_mle(const Frame& f, double start) {
    double lo = 0.0;     // h > 0 below the root (h(0+) = ubar)
    double hi = f.ubar;  // h(ubar) < 0
    // Until h has been evaluated there, hi itself is a candidate: where all
    // values but a few lie at the minimum the root is within an ulp of ubar
    // (h(ubar) = -m(ubar), a tilted mean of some exp(-(x - x_min) / beta)),
    // and a bracket open at hi could only approach it by bisection.
    bool hi_seen = false;
    auto inside = [&](double v) { return v > lo && (v < hi || (v == hi && !hi_seen)); };
    double b = start;
    if (!(b > lo && b < hi)) {
        b = 0.5 * hi;
    }
    double width_before = hi - lo;
    for (int iter = 0;; ++iter) {
        const Tilted t = tilted(f, b);
        // Away from the root the tilted mean can sit far from the centre and
        // V = m2 - m1^2 lose its digits; V >= 0 keeps h' <= -1, and a step
        // is trusted for stopping only where V kept most of them.
        // (V and K3 in units of b: h' = -1 - V, h'' = (2 V - K3) / b.)
        const double h = -t.m1 * b;
        const double v = std::max(t.v, 0.0);
        const bool v_reliable = t.m1 * t.m1 <= 0x1p10 * v;
        const double hp = -1.0 - v;
        const double hpp = (2.0 * v - t.k3) / b;
        if (h > 0.0) {
            lo = b;
        } else if (h < 0.0) {
            hi = b;
            hi_seen = true;
        }
        const double denom = 2.0 * hp * hp - h * hpp;
        double step = denom > 0.0 ? -2.0 * h * hp / denom : -h / hp;
        const double mu = -b * std::log(t.s0 / f.weight);
        // |b - root| <= |h| since h' <= -1.  A small Halley step alone does
        // not say the root is near: far from it (weights far apart, V and K3
        // in the thousands) its correction term can swamp it; the Newton
        // step must be small too.
        const bool near_root = std::fabs(h) <= 0x1p-46 * b ||
                               (v_reliable && std::fabs(step) <= 0x1p-45 * b &&
                                std::fabs(h / hp) <= 0x1p-45 * b);
        if (hi < 0x1p-1020) {
            // The root below 2^-1020 of the spread, where the bracket can no
            // longer shrink to 2^-50 of it among the subnormals: weights
            // some 2^1000 apart (a far value of tiny weight).
            return Mle{kNaN, kNaN, kNaN, kNaN, KVT_FIT_OUT_OF_RANGE};
        }
        if (iter > 2000) {
            // A guard: the bisections every fourth step shrink the bracket
            // below 2^-50 b long before.
            return Mle{kNaN, kNaN, kNaN, kNaN, KVT_FIT_NO_CONVERGENCE};
        }
        if (h == 0.0 || near_root || hi - lo <= 0x1p-50 * b) {
            // First-order move of mu with the last step: dmu/db = (mu - m) / b.
            // A step past an end of the bracket stops at that end (the root
            // lies between b and it); none below lo = 0.
            const double next = b + step;
            if (h == 0.0 || !(next > lo)) {
                step = 0.0;
            } else if (!inside(next)) {
                step = hi - b;
            }
            const double m = f.ubar - b + t.m1 * b;
            return Mle{b + step, mu + step * (mu - m) / b, v, t.s0, KVT_FIT_OK};
        }
        double next = b + step;
        if (!inside(next)) {
            next = 0.5 * (lo + hi);
        }
        if (iter % 4 == 3) {
            // Halley steps that shrink the bracket too slowly give way to bisection.
            if (hi - lo > 0.5 * width_before) {
                next = 0.5 * (lo + hi);
            }
            width_before = hi - lo;
        }
        b = next;
    }
}

using kvt_fit_detail::normal_upper_quantile;

// phi(r) = r - log1p(r) and psi(t) = expm1(t) - t without cancellation.
double phi_of(double r) {
    if (std::fabs(r) < 0.01) {
        // r^2/2 - r^3/3 + r^4/4 - ...
        double term = r * r;
        double sum = 0.0;
        for (int j = 2; j < 12; ++j) {
            sum += (j % 2 == 0 ? term : -term) / j;
            term *= r;
        }
        return sum;
    }
    return r - std::log1p(r);
}

double psi_of(double t) {
    if (std::fabs(t) < 0.5) {
        // t^2/2! + t^3/3! + ...
        double term = t * t / 2.0;
        double sum = 0.0;
        for (int j = 3; j < 22; ++j) {
            sum += term;
            term *= t / j;
        }
        return sum;
    }
    return std::expm1(t) - t;
}

// Step 5: the profile deviance of a level on the line c = x a - y, minimised
// over a, in the estimate's own units: the level as xi = (x - x^) / b^, the
// scale as rho = a / a^ and the values as s_i = (u_i - mu^) / b^, so that
// nothing depends on the size of b^ in the frame (a far value of tiny
// weight can hold it 2^-900 below the spread).  On the line
//   delta_i = xi + (rho - 1) (y + xi - s_i),
//   D = W phi(rho - 1) + sum w e^-s_i psi(delta_i),
//   dD/drho = W (rho - 1) / rho + sum w e^-s_i expm1(delta_i) (y + xi - s_i),
//   d2D/drho2 = W / rho^2 + sum w e^-s_i e^delta_i (y + xi - s_i)^2,
// and at fixed rho dD/dxi = rho sum w e^-s_i expm1(delta_i).
//
// Where delta > 1 the products e^-s e^delta come as one exponential,
// exp(delta - s) = exp(rho (y + xi - s) - y), so that e^-s underflowing to 0
// while e^delta overflows gives the product, not 0 * inf; a product beyond
// DBL_MAX is +inf, and the deviance then truly exceeds any target.  A value
// whose e^-s is 0 contributes that product alone (its delta may be
// infinite).  e^-s itself is finite: the profile is refused where a value
// lies more than 700 scales below mu^.
struct LineTerms {
    double xi, rho, y;
    // arg = -s, e = exp(-s); t = the three terms of one value of weight 1.
    void operator()(double arg, double e, double* t) const {
        const double slope = y + xi + arg;
        if (e == 0.0) {
            const double ee = std::exp(rho * slope - y);
            t[0] = ee;
            t[1] = ee == 0.0 ? 0.0 : ee * slope;
            t[2] = ee == 0.0 ? 0.0 : ee * slope * slope;
            return;
        }
        const double delta = xi + (rho - 1.0) * slope;
        if (delta > 1.0) {
            const double ee = std::exp(rho * slope - y);
            t[0] = ee - e * (1.0 + delta);
            t[1] = slope == 0.0 ? 0.0 : (ee - e) * slope;
            t[2] = slope == 0.0 ? 0.0 : ee * slope * slope;
        } else {
            const double em1 = std::expm1(delta);
            t[0] = e * psi_of(delta);
            t[1] = e * em1 * slope;
            t[2] = e * (em1 + 1.0) * slope * slope;
        }
    }
};

// The moments of the sample that a level's profile deviance needs
// (line_moments.h), in one pass: omega = w exp(-s), s = (u - mu^) a^, and
// d = s - g, the values about their tilted mean.
kvt_fit_detail::LineMoments line_moments(const Frame& f, double a_hat, double mu_hat, double g) {
    using kvt_fit_detail::LineMoments;
    constexpr int kCount = LineMoments::kCount;
    const kvt_detail::Path path = kvt_detail::best_path();
    const bool vector = path == kvt_detail::Path::avx2 && std::fegetround() == FE_TONEAREST;
    Compensated total[kCount], total_abs[kCount];
    double d_min = INFINITY;
    double d_max = -INFINITY;
    for (std::size_t i = 0; i < f.n; i += kBlock) {
        const std::size_t count = std::min(f.n - i, kBlock);
        double arg[kBlock], e[kBlock];
        for (std::size_t j = 0; j < count; ++j) {
            arg[j] = -(f.u(i + j) - mu_hat) * a_hat;
        }
        if (vector) {
            kvt_detail::elementary(path, kvt_detail::Elementary::exp, arg, e, count);
        } else {
            for (std::size_t j = 0; j < count; ++j) {
                e[j] = std::exp(arg[j]);
            }
        }
        double block[kCount] = {};
        double block_abs[kCount] = {};
        for (std::size_t j = 0; j < count; ++j) {
            if (f.w != nullptr && f.w[i + j] == 0.0) {
                continue;
            }
            const double d = -arg[j] - g;
            d_min = std::min(d_min, d);
            d_max = std::max(d_max, d);
            double p = f.w == nullptr ? e[j] : f.w[i + j] * f.wscale * e[j];
            for (int k = 0; k < kCount; ++k) {
                block[k] += p;
                block_abs[k] += std::fabs(p);
                p *= d;
            }
        }
        for (int k = 0; k < kCount; ++k) {
            total[k].add(block[k]);
            total_abs[k].add(block_abs[k]);
        }
    }
    LineMoments m;
    m.usable = std::isfinite(d_min) && std::isfinite(d_max);
    for (int k = 0; k < kCount; ++k) {
        m.m[k] = total[k].value();
        m.abs[k] = total_abs[k].value();
        m.usable = m.usable && std::isfinite(m.m[k]) && std::isfinite(m.abs[k]);
    }
    m.d_min = d_min;
    m.d_max = d_max;
    return m;
}

struct Profile {
    const Frame& f;
    double a_hat, mu_hat, y, weight;
    // The sample's moments about the tilted mean g (null: every sum is a
    // pass over the data), and the deviance the ends seek.
    const kvt_fit_detail::LineMoments* moments;
    double g, target;

    // The sums from the moments where their series holds (line_moments.h).
    template <int K>
    bool sums_from_moments(double xi, double rho, double* s) const {
        const double r = rho - 1.0;
        const double slope = y + xi - g; // y + xi - s_i = slope - d_i
        kvt_fit_detail::LineMoments::Sums t;
        if (!moments->sums(xi + r * slope, r, weight * phi_of(r), target, &t)) {
            return false;
        }
        if (K == 3) {
            s[0] = t.psi;
            s[1] = slope * t.em1 - t.em1_d;
            s[2] = std::max(slope * slope * t.e - 2.0 * slope * t.e_d + t.e_d2, 0.0);
        } else {
            s[0] = t.em1;
        }
        return true;
    }

    // The sums over the sample of LineTerms (K = 3) or of the dD/dxi terms
    // (K = 1) at (xi, rho).
    template <int K>
    void sums(double xi, double rho, double* s) const {
        if (moments != nullptr && sums_from_moments<K>(xi, rho, s)) {
            return;
        }
        const double ah = a_hat;
        const double mh = mu_hat;
        const LineTerms terms{xi, rho, y};
        accumulate_exp<K>(f, [ah, mh](double u) { return -(u - mh) * ah; },
                          [ah, mh, &terms](double u, double e, double* t) {
                              const double arg = -(u - mh) * ah;
                              if (K == 3) {
                                  terms(arg, e, t);
                              } else {
                                  const double slope = terms.y + terms.xi + arg;
                                  const double delta = terms.xi + (terms.rho - 1.0) * slope;
                                  t[0] = e == 0.0 || delta > 1.0
                                             ? std::exp(terms.rho * slope - terms.y) - e
                                             : e * std::expm1(delta);
                              }
                          },
                          s);
    }

    // The minimum over rho of the convex D on the line of level xi, starting
    // from *rho; its value in *d, its derivative in xi in *dxi, the
    // minimiser left in *rho.  A safeguarded Newton iteration on dD/drho in
    // a bracket that grows by factors of 4 until it holds the minimum and is
    // halved (geometrically while its ends are more than a factor 4 apart)
    // whenever a step leaves it or three steps have not halved it.  False
    // if the iteration fails (a guard: never seen).
    bool deviance(double xi, double* rho_io, double* d, double* dxi) const {
        double lo = 0.0;       // rho with dD/drho < 0 (rho -> 0: -inf)
        double hi = INFINITY;  // rho with dD/drho > 0
        double rho = *rho_io;
        if (!(rho > 0.0 && rho < INFINITY)) {
            rho = 1.0;
        }
        double good = rho;     // the last rho where D and its slope were numbers
        double width_before = INFINITY;
        for (int iter = 0; iter < 400; ++iter) {
            double s[3];
            sums<3>(xi, rho, s);
            const double value = weight * phi_of(rho - 1.0) + s[0];
            const double first = weight * (rho - 1.0) / rho + s[1];
            const double second = weight / (rho * rho) + s[2];
            if (std::isnan(first) || std::isnan(value)) {
                // Terms of both signs beyond DBL_MAX: far from the minimum;
                // back towards the last usable point.
                if (rho == good) {
                    return false;
                }
                rho = 0.5 * (rho + good);
                continue;
            }
            good = rho;
            if (first > 0.0) {
                hi = rho;
            } else if (first < 0.0) {
                lo = rho;
            }
            // No step from an infinite slope or curvature (-inf / inf would
            // read as a step of 0): the bracket decides.
            const double step =
                std::isfinite(first) && std::isfinite(second) ? -first / second : kNaN;
            if (first == 0.0 || std::fabs(step) <= 0x1p-42 * rho || hi - lo <= 0x1p-50 * rho) {
                if (std::fabs(step) <= 0x1p-30 * rho) {
                    *rho_io = rho;
                    *d = std::max(value + 0.5 * first * step, 0.0);
                } else {
                    // Stopped by the bracket: its middle.
                    *rho_io = 0.5 * (lo + hi);
                    sums<3>(xi, *rho_io, s);
                    *d = weight * phi_of(*rho_io - 1.0) + s[0];
                }
                double s1[1];
                sums<1>(xi, *rho_io, s1);
                *dxi = *rho_io * s1[0];
                return std::isfinite(*d) && !std::isnan(*dxi);
            }
            double next = rho + step;
            if (!std::isfinite(hi)) {
                // Growing: at most a factor 4 a step.
                if (!(next > lo) || !(next <= 4.0 * rho)) {
                    next = 4.0 * rho;
                }
            } else if (!(next > lo && next < hi) ||
                       (iter % 3 == 2 && hi - lo > 0.5 * width_before)) {
                next = lo == 0.0            ? 0.25 * hi
                       : hi > 4.0 * lo      ? std::sqrt(lo) * std::sqrt(hi)
                                            : 0.5 * (lo + hi);
            }
            if (iter % 3 == 2) {
                width_before = hi - lo;
            }
            rho = next;
        }
        return false;
    }

    // The end of the interval on the side `sign` (+1 or -1): the xi where
    // min D = target, from the starting xi `start`; NaN if the search fails
    // (a guard: never seen).  In t = sign xi >= 0, min D rises from 0 at
    // t = 0: a bracket [inner, outer] grown by doubling t from the start
    // until D passes the target, Newton steps inside it, bisection where a
    // step leaves it or three steps have not halved it.  `scale` is
    // (|x^| + b^) / b^, the level's scale in units of b^.
    double end(double sign, double start, double target, double scale) const {
        double inner = 0.0; // t with D < target
        double outer = HUGE_VAL;
        double t = sign * start;
        if (!(t > 0.0)) {
            t = 1.0;
        }
        // The minimiser of the last level, carried to the next one along the
        // laws of location mu^ (the scale that puts the level at xi is
        // (y + xi) / y b^): far out in the tail, where a shift of the level
        // by a few scales moves every delta by hundreds, this keeps them of
        // the order of one.
        double rho_last = 1.0;
        double xi_last = 0.0;
        double width_before = HUGE_VAL;
        for (int iter = 0; iter < 300; ++iter) {
            const double xi = sign * t;
            double rho = rho_last;
            if (y > 0.0 && y + xi > 0.0 && y + xi_last > 0.0) {
                rho = rho_last * ((y + xi_last) / (y + xi));
            }
            double d = 0.0;
            double dxi = 0.0;
            if (!deviance(xi, &rho, &d, &dxi)) {
                return kNaN;
            }
            rho_last = rho;
            xi_last = xi;
            const double f_t = d - target;
            const double slope = sign * dxi;
            if (f_t < 0.0) {
                inner = std::max(inner, t);
            } else if (f_t > 0.0) {
                outer = std::min(outer, t);
            }
            const double step =
                slope > 0.0 && std::isfinite(slope) && std::isfinite(f_t) ? -f_t / slope : kNaN;
            const double tol = scale + std::fabs(xi);
            if (f_t == 0.0 || std::fabs(step) <= 0x1p-44 * tol || outer - inner <= 0x1p-52 * tol) {
                return sign * (std::fabs(step) < outer - inner ? t + step : t);
            }
            double next = t + step;
            if (!std::isfinite(outer)) {
                if (!(next > t && next <= 4.0 * t)) {
                    next = 2.0 * t;
                }
            } else if (!(next > inner && next < outer) ||
                       (iter % 3 == 2 && outer - inner > 0.5 * width_before)) {
                next = 0.5 * (inner + outer);
            }
            if (iter % 3 == 2) {
                width_before = outer - inner;
            }
            t = next;
        }
        return kNaN;
    }
};

// The profile deviance of the scale, mu at its best for each scale: with
// rho = a / a^ = b^ / b, r = rho - 1 and the values standardised about the
// tilted mean, d_i = s_i - G (s_i = (u_i - mu^) / b^; the weights
// w e^-s_i / W average d to 0 by the score equations),
//   Dp(rho) = W phi(r) + W log1p(A),   A = sum w e^-s_i psi(-r d_i) / W,
//   dDp/drho = W r / rho + S1 / (1 + A),  S1 = sum w e^-s_i (-d_i) expm1(-r d_i),
// non-negative terms again; Dp is convex in rho (the profile of a concave
// function along c).  Where -r d > 1 the products e^-s e^(-r d) come as one
// exponential, exp(rho (-s) + r G), as for the levels.
struct ScaleProfile {
    const Frame& f;
    double a_hat, mu_hat, g, weight;
    // The sample's moments about g (null: every point a pass), and the
    // deviance the ends seek.
    const kvt_fit_detail::LineMoments* moments;
    double target;

    bool deviance(double rho, double* d, double* slope) const {
        kvt_fit_detail::LineMoments::Sums t;
        if (moments != nullptr &&
            moments->sums(0.0, rho - 1.0, weight * phi_of(rho - 1.0), target, &t)) {
            // delta_i = -r d_i: A = sum w e^-s psi(delta) / W, S1 = -sum w
            // e^-s expm1(delta) d.
            const double A = t.psi / weight;
            *d = weight * phi_of(rho - 1.0) + weight * std::log1p(A);
            *slope = weight * (rho - 1.0) / rho - t.em1_d / (1.0 + A);
            return !std::isnan(*d);
        }
        const double ah = a_hat;
        const double mh = mu_hat;
        const double gg = g;
        const double r = rho - 1.0;
        double s[2];
        accumulate_exp<2>(f, [ah, mh](double u) { return -(u - mh) * ah; },
                          [ah, mh, gg, r, rho](double u, double e, double* t) {
                              const double arg = -(u - mh) * ah;
                              const double dev = -arg - gg;
                              const double tt = -r * dev;
                              if (e == 0.0) {
                                  // The product alone (dev and tt may be infinite).
                                  const double ee = std::exp(rho * arg + r * gg);
                                  t[0] = ee;
                                  t[1] = ee == 0.0 ? 0.0 : -ee * dev;
                              } else if (tt > 1.0) {
                                  const double ee = std::exp(rho * arg + r * gg);
                                  t[0] = ee - e * (1.0 + tt);
                                  t[1] = -(ee - e) * dev;
                              } else {
                                  t[0] = e * psi_of(tt);
                                  t[1] = -e * std::expm1(tt) * dev;
                              }
                          },
                          s);
        const double A = s[0] / weight;
        *d = weight * phi_of(r) + weight * std::log1p(A);
        // (NaN where A is infinite: no Newton step then, the bracket decides.)
        *slope = weight * r / rho + s[1] / (1.0 + A);
        return !std::isnan(*d);
    }

    // The rho on the side `sign` (+1: rho > 1, the scale's lower end) where
    // Dp = target, from `start`; NaN if the search fails (a guard).  A
    // bracket grown by factors of 2 away from 1, Newton steps inside it,
    // bisection where a step leaves it or three steps have not halved it.
    double end(double sign, double start, double target) const {
        double inner = 1.0; // Dp < target
        double outer = sign > 0.0 ? HUGE_VAL : 0.0;
        double rho = start;
        if (!(sign > 0.0 ? rho > 1.0 : rho > 0.0 && rho < 1.0)) {
            rho = sign > 0.0 ? 2.0 : 0.5;
        }
        double width_before = HUGE_VAL;
        for (int iter = 0; iter < 300; ++iter) {
            double d = 0.0;
            double slope = 0.0;
            if (!deviance(rho, &d, &slope)) {
                return kNaN;
            }
            const double f_r = d - target;
            if (f_r < 0.0) {
                inner = rho;
            } else if (f_r > 0.0) {
                outer = rho;
            }
            const double step = std::isfinite(f_r) && std::isfinite(slope) && slope * sign > 0.0
                                    ? -f_r / slope
                                    : kNaN;
            const double width = std::fabs(outer - inner);
            if (f_r == 0.0 || std::fabs(step) <= 0x1p-44 * rho || width <= 0x1p-52 * rho) {
                return std::fabs(step) < width ? rho + step : rho;
            }
            double next = rho + step;
            const bool bounded = sign > 0.0 ? std::isfinite(outer) : outer > 0.0;
            const bool inside = sign > 0.0 ? next > inner && next < outer
                                           : next < inner && next > outer;
            if (!bounded && !(inside && (sign > 0.0 ? next <= 4.0 * rho : next >= 0.25 * rho))) {
                next = sign > 0.0 ? 2.0 * rho : 0.5 * rho;
            } else if (bounded && (!inside || (iter % 3 == 2 && width > 0.5 * width_before))) {
                next = 0.5 * (inner + outer);
            }
            if (iter % 3 == 2) {
                width_before = width;
            }
            rho = next;
        }
        return kNaN;
    }
};

// The frame that the two interval functions share, for their results
// kvt_fit_return_level and kvt_fit_parameter_interval (the same interval
// fields).  Every number is NaN until the whole result stands.
template <class Out>
void clear_intervals(Out* out) {
    out->level = kNaN;
    out->delta[0] = out->delta[1] = out->profile[0] = out->profile[1] = kNaN;
    out->intervals = 0;
}

// The checks after the function's own argument: the intervals that apply
// to the fit (no profile for L-moments) in *intervals, the level, the sample.
int interval_request(const kvt_fit_gumbel1& fit, const double* x, double level,
                     unsigned* intervals) {
    *intervals &= KVT_FIT_INTERVAL_BOTH;
    if (fit.method != KVT_FIT_METHOD_MLE) {
        *intervals &= ~KVT_FIT_INTERVAL_PROFILE;
    }
    if (*intervals != 0 && !(level > 0.0 && level < 1.0)) {
        return KVT_FIT_BAD_LEVEL;
    }
    if ((*intervals & KVT_FIT_INTERVAL_PROFILE) && x == nullptr) {
        return KVT_FIT_NULL_POINTER;
    }
    return KVT_FIT_OK;
}

bool successful(const kvt_fit_gumbel1& fit) {
    return fit.method == KVT_FIT_METHOD_MLE || fit.method == KVT_FIT_METHOD_LMOM;
}

// Stores the intervals, or KVT_FIT_OUT_OF_RANGE where an end is beyond the
// doubles (out then untouched).
template <class Out>
int store_intervals(double level, unsigned intervals, const double delta[2],
                    const double profile[2], Out* out) {
    for (double end : {delta[0], delta[1], profile[0], profile[1]}) {
        if (std::isinf(end)) {
            return KVT_FIT_OUT_OF_RANGE;
        }
    }
    out->level = intervals != 0 ? level : kNaN;
    out->delta[0] = delta[0];
    out->delta[1] = delta[1];
    out->profile[0] = profile[0];
    out->profile[1] = profile[1];
    out->intervals = intervals;
    return KVT_FIT_OK;
}

// The sample given again for a profile interval, checked against the fit's.
int profile_frame(const kvt_fit_gumbel1& fit, const State& st, const double* x, const double* w,
                  std::size_t n, Frame* f) {
    std::size_t index = 0;
    const int status = make_frame(x, w, n, f, &index);
    if (status != KVT_FIT_OK || f->n != fit.n || f->weight != st.weight || f->wexp != st.wexp ||
        f->origin != st.origin || f->k != st.k || f->ubar != st.ubar) {
        return KVT_FIT_DATA_MISMATCH;
    }
    return KVT_FIT_OK;
}

// The profile interval of the level x_u = mu^ + b^ y (frame units), of
// delta half-width z se_u, into ends[2] in the data's units.
int level_profile(const kvt_fit_gumbel1& fit, const State& st, const double* x, const double* w,
                  std::size_t n, double y, double x_u, double se_u, double z, double ends[2]) {
    // An interval narrower than 2^-50 of the level's scale: the profile's
    // ends lie within a few of its half-widths of x, so within a few 2^-50
    // (|x| + beta) of the delta ends, well inside the bound; the deviance
    // at that distance is below the resolution of its own terms (weights
    // beyond DBL_MAX, a sample far from 0).
    Frame f;
    const int status = profile_frame(fit, st, x, w, n, &f);
    if (status != KVT_FIT_OK) {
        return status;
    }
    if (z * se_u < 0x1p-50 * (std::fabs(x_u) + st.b_u)) {
        ends[0] = st.origin + std::ldexp(x_u - z * se_u, st.k);
        ends[1] = st.origin + std::ldexp(x_u + z * se_u, st.k);
        return KVT_FIT_OK;
    }
    // The smallest value (u = 0) more than 700 scales below mu^, which the
    // maximum-likelihood equations allow only for a weight below e^-700 of
    // the total: its exp((mu^ - u) / b^) leaves the doubles.
    if (st.mu_u / st.b_u > 700.0) {
        return KVT_FIT_OUT_OF_RANGE;
    }
    // The deviance in units of 2^wexp, as the weights; the ends in units of
    // b^ from x^.
    const double target = std::ldexp(0.5 * z * z, -st.wexp);
    const kvt_fit_detail::LineMoments moments = line_moments(f, 1.0 / st.b_u, st.mu_u, st.g);
    const Profile p{f, 1.0 / st.b_u, st.mu_u, y, f.weight, &moments, st.g, target};
    const double half = z * (se_u / st.b_u);
    const double scale = std::fabs(x_u) / st.b_u + 1.0;
    const double lo = p.end(-1.0, -half, target, scale);
    const double hi = p.end(1.0, half, target, scale);
    if (std::isnan(lo) || std::isnan(hi)) {
        return KVT_FIT_NO_CONVERGENCE;
    }
    ends[0] = st.origin + std::ldexp(x_u + st.b_u * lo, st.k);
    ends[1] = st.origin + std::ldexp(x_u + st.b_u * hi, st.k);
    return KVT_FIT_OK;
}

// The profile interval of the scale, of delta half-width z se_u (frame
// units), into ends[2] in the data's units.
int scale_profile(const kvt_fit_gumbel1& fit, const State& st, const double* x, const double* w,
                  std::size_t n, double se_u, double z, double ends[2]) {
    Frame f;
    const int status = profile_frame(fit, st, x, w, n, &f);
    if (status != KVT_FIT_OK) {
        return status;
    }
    if (z * se_u < 0x1p-50 * st.b_u) {
        ends[0] = std::ldexp(st.b_u - z * se_u, st.k);
        ends[1] = std::ldexp(st.b_u + z * se_u, st.k);
        return KVT_FIT_OK;
    }
    if (st.mu_u / st.b_u > 700.0) {
        return KVT_FIT_OUT_OF_RANGE;
    }
    const double target = std::ldexp(0.5 * z * z, -st.wexp);
    const kvt_fit_detail::LineMoments moments = line_moments(f, 1.0 / st.b_u, st.mu_u, st.g);
    const ScaleProfile p{f, 1.0 / st.b_u, st.mu_u, st.g, f.weight, &moments, target};
    const double r = z * (se_u / st.b_u);
    // beta = b^ / rho: the lower end at rho > 1.
    const double rho_lo = p.end(1.0, r < 0.5 ? 1.0 / (1.0 - r) : 2.0, target);
    const double rho_hi = p.end(-1.0, 1.0 / (1.0 + r), target);
    if (std::isnan(rho_lo) || std::isnan(rho_hi)) {
        return KVT_FIT_NO_CONVERGENCE;
    }
    ends[0] = std::ldexp(st.b_u / rho_lo, st.k);
    ends[1] = std::ldexp(st.b_u / rho_hi, st.k);
    return KVT_FIT_OK;
}

// A value (as its order_key, sort.h) and its weight, for the sort of a
// weighted L-moment fit; a value alone is its std::uint64_t order_key.
struct WeightedValue {
    std::uint64_t key;
    double w;
};
std::uint64_t key_of(std::uint64_t k) { return k; }
double value_of(std::uint64_t k) { return kvt_fit_detail::from_order_key(k); }
double weight_of(std::uint64_t) { return 1.0; }
std::uint64_t key_of(const WeightedValue& v) { return v.key; }
double value_of(const WeightedValue& v) { return kvt_fit_detail::from_order_key(v.key); }
double weight_of(const WeightedValue& v) { return v.w; }

// The L-moment sums of the positive-weight values of g (scaled by 2^-k
// alone), sorted: sums[0] = W (W - 1) l2 = sum_(i<j) w_i w_j (x_j - x_i),
// summed over the gaps between neighbouring distinct values as gap *
// (weight below) * (weight above) (non-negative terms, each gap from its
// two neighbours), sums[1] = sum w x; *nearest the value nearest the mean.
// T: std::uint64_t (no weights, each 1) or WeightedValue.  False where memory for
// the sort is lacking.
template <class T>
bool lmom_sums(const Frame& g, std::size_t n, double sums[2], double* nearest) {
    // The array and the sort's buffer, in one block.
    if (n > SIZE_MAX / (2 * sizeof(T))) {
        return false;
    }
    T* values = static_cast<T*>(std::malloc(2 * n * sizeof(T)));
    if (values == nullptr) {
        return false;
    }
    T* buffer = values + n;
    std::size_t m = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if constexpr (std::is_same<T, std::uint64_t>::value) {
            values[m++] = kvt_fit_detail::order_key(g.u(i));
        } else if (g.w[i] != 0.0) {
            values[m++] = WeightedValue{kvt_fit_detail::order_key(g.u(i)), g.w[i] * g.wscale};
        }
    }
    const T* s = kvt_fit_detail::radix_sort(values, buffer, m,
                                            [](const T& v) { return key_of(v); });
    if (s == nullptr) {
        std::free(values);
        return false;
    }
    // The weight above each value's group, into the array the sort left
    // free; without weights the counts themselves (the compensated sums of
    // ones are those integers exactly).
    constexpr bool unit = std::is_same<T, std::uint64_t>::value;
    double* above_of = reinterpret_cast<double*>(s == values ? buffer : values);
    Compensated above;
    for (std::size_t j = m; !unit && j-- > 0;) {
        above_of[j] = above.value();
        if (j > 0 && value_of(s[j - 1]) == value_of(s[j])) {
            continue; // the weight above a group counts from its last entry
        }
        for (std::size_t e = j; e < m && value_of(s[e]) == value_of(s[j]); ++e) {
            above.add(weight_of(s[e]));
        }
    }
    Compensated l2, below, total;
    double here = m > 0 ? value_of(s[0]) : 0.0;
    for (std::size_t j = 0; j < m; ++j) {
        const double next = j + 1 < m ? value_of(s[j + 1]) : here;
        if (!unit) {
            below.add(weight_of(s[j]));
        }
        total.add(weight_of(s[j]) * here);
        if (j + 1 < m && next != here) {
            const double gap = next - here;
            l2.add(unit ? gap * static_cast<double>(j + 1) * static_cast<double>(m - 1 - j)
                        : gap * below.value() * above_of[j]);
        }
        here = next;
    }
    // The origin of the frame for the location: the value nearest the mean.
    const double mean = total.value() / g.weight;
    const T* near = std::lower_bound(s, s + m, mean,
                                     [](const T& p, double v) { return value_of(p) < v; });
    if (near == s + m || (near != s && mean - value_of(near[-1]) < value_of(*near) - mean)) {
        --near;
    }
    *nearest = value_of(*near);
    sums[0] = l2.value();
    sums[1] = total.value();
    std::free(values);
    return true;
}

} // namespace

extern "C" {

KVT_API const char* kvt_fit_status_message(int status) noexcept {
    switch (status) {
    case KVT_FIT_OK:
        return "success";
    case KVT_FIT_NULL_POINTER:
        return "a required pointer is null";
    case KVT_FIT_TOO_FEW:
        return "the sample has fewer than two observations";
    case KVT_FIT_BAD_VALUE:
        return "a value is NaN or infinite";
    case KVT_FIT_BAD_WEIGHT:
        return "a weight is negative, NaN or infinite";
    case KVT_FIT_ALL_EQUAL:
        return "all values are equal: the scale would be 0";
    case KVT_FIT_BAD_PROBABILITY:
        return "the exceedance probability is not in (0, 1)";
    case KVT_FIT_BAD_LEVEL:
        return "the confidence level is not in (0, 1)";
    case KVT_FIT_NO_MEMORY:
        return "out of memory";
    case KVT_FIT_DATA_MISMATCH:
        return "the sample is not the one the fit was made from";
    case KVT_FIT_BAD_FIT:
        return "the fit structure holds no successful fit";
    case KVT_FIT_OUT_OF_RANGE:
        return "the estimates are beyond the range of doubles";
    case KVT_FIT_SMALL_WEIGHT:
        return "the weights sum to less than 2: a weight counts observations (frequency "
               "weights), so relative weights must be scaled to the sample size";
    case KVT_FIT_NO_CONVERGENCE:
        return "the search for an interval end did not converge";
    case KVT_FIT_BAD_PARAMETER:
        return "the parameter is not one that the function takes (KVT_FIT_PARAMETER_MU or "
               "_BETA; _XI for a GEV fit, _LEVEL for an exact interval)";
    case KVT_FIT_BAD_RULE:
        return "the plotting-position rule is not one of KVT_FIT_PLOT_";
    case KVT_FIT_WEIGHTED:
        return "the method needs an unweighted sample";
    case KVT_FIT_FEW_DISTINCT:
        return "the sample has fewer than three distinct values: the GEV shape is not "
               "determined";
    case KVT_FIT_END_AT_MAXIMUM:
        return "the GEV likelihood rises without a maximum as the shape tends to -1, the "
               "upper end point closing on the sample maximum";
    case KVT_FIT_BAD_BLOCKS:
        return "the number of blocks is not finite or below 1";
    case KVT_FIT_COLLINEAR:
        return "the covariates are linearly dependent, with the constant among them";
    case KVT_FIT_CONSTANT_COVARIATE:
        return "a covariate takes one value only: it repeats the constant";
    case KVT_FIT_UNBOUNDED:
        return "the likelihood grows without bound as a scale tends to 0: the covariates "
               "fit the values, or some of them, exactly";
    default:
        return "unknown status";
    }
}

namespace {

// The checks and the frame that both fits begin with; fit is cleared.
int start_fit(const double* x, const double* w, std::size_t n, kvt_fit_gumbel1* fit, Frame* f) {
    if (fit == nullptr) {
        return KVT_FIT_NULL_POINTER;
    }
    clear(fit);
    if (n < 2) {
        return KVT_FIT_TOO_FEW; // also for x == NULL: an empty sample
    }
    if (x == nullptr) {
        return KVT_FIT_NULL_POINTER;
    }
    return make_frame(x, w, n, f, &fit->index);
}

} // namespace

KVT_API int kvt_fit_gumbel1_mle(const double* x, const double* w, std::size_t n,
                                kvt_fit_gumbel1* fit) noexcept {
    Frame f;
    const int status = start_fit(x, w, n, fit, &f);
    if (status != KVT_FIT_OK) {
        return status;
    }
    // Moment estimate as the starting point.
    const double ubar = f.ubar;
    double s[1];
    accumulate<1>(f, [ubar](double u, double* t) { t[0] = (u - ubar) * (u - ubar); }, s);
    const double start = std::sqrt(6.0 * s[0] / f.weight) / kPi;
    const Mle m = solve_mle(f, start);
    if (m.status != KVT_FIT_OK) {
        return m.status;
    }
    // S0 >= w(x_min), and S0 >= wmax only without weights.  Where it falls
    // far below the largest weight, the terms that make it are exp(-u / b)
    // or products w e near or below the subnormals, and mu = -b ln(S0 / W)
    // and the tilted moments have lost their digits: weights some 2^960
    // apart, a far value of tiny weight holding beta far below the spread.
    if (!(m.s0 >= 0x1p-960 * f.wmax)) {
        return KVT_FIT_OUT_OF_RANGE;
    }
    const double d = f.ubar - m.mu;
    const double g = (d - m.b) / m.b;
    const double beta = f.to_scale(m.b);
    // W = f.weight 2^wexp: the covariance scales by 2^-wexp, the standard
    // errors by 2^(-wexp / 2) (wexp is even), the log-likelihood by 2^wexp.
    const double k = std::ldexp(beta * beta / (f.weight * (1.0 + m.v)), -f.wexp);
    fit->cov[0][0] = k * ((1.0 + m.v) + g * g);
    // G = 0 gives 0 also where beta^2 overflows (k = +inf).
    fit->cov[0][1] = fit->cov[1][0] = g == 0.0 ? 0.0 : -k * g;
    fit->cov[1][1] = k;
    // The standard errors from the scale itself, finite where beta^2 overflows.
    const double r = std::ldexp(1.0 / std::sqrt(f.weight * (1.0 + m.v)), -f.wexp / 2);
    fit->se_mu = beta * (r * std::sqrt((1.0 + m.v) + g * g));
    fit->se_beta = beta * r;
    fit->loglik = std::ldexp(-f.weight * (std::log(beta) + d / m.b + 1.0), f.wexp);
    return finish(f, KVT_FIT_METHOD_MLE, m.mu, m.b, fit, m.v, g);
}

KVT_API int kvt_fit_gumbel1_lmom(const double* x, const double* w, std::size_t n,
                                 kvt_fit_gumbel1* fit) noexcept {
    Frame f;
    const int status = start_fit(x, w, n, fit, &f);
    if (status != KVT_FIT_OK) {
        return status;
    }
    // The L-moments work on the values scaled by 2^-k alone (exact), not
    // relative to x_min: a far value of small weight must not cost the
    // others their digits.  The location is then taken relative to the
    // value nearest the mean.
    Frame g = f;
    g.origin = 0.0;
    g.origin_scaled = 0.0;
    // The positive-weight values (with their weights) sorted, in an array
    // and a buffer of the same size: twice the input at most.
    double nearest = 0.0;
    double sums[2];
    const bool sorted = w == nullptr ? lmom_sums<std::uint64_t>(g, n, sums, &nearest)
                                     : lmom_sums<WeightedValue>(g, n, sums, &nearest);
    if (!sorted) {
        return KVT_FIT_NO_MEMORY;
    }
    g.origin_scaled = nearest;
    g.origin = std::ldexp(nearest, g.k);
    double offsets[1];
    accumulate<1>(g, [](double u, double* t) { t[0] = u; }, offsets);
    g.ubar = offsets[0] / f.weight;
    // W (W - 1) in units of 2^(2 wexp).
    const double b =
        sums[0] / (f.weight * (f.weight - std::ldexp(1.0, -f.wexp))) / kLn2;
    const double mu = g.ubar - kEulerGamma * b;
    const double beta = g.to_scale(b);
    const double k = std::ldexp(beta * beta / f.weight, -f.wexp);
    fit->cov[0][0] = k * kLmomA;
    fit->cov[0][1] = fit->cov[1][0] = k * kLmomB;
    fit->cov[1][1] = k * kLmomD;
    fit->se_mu = std::ldexp(beta * std::sqrt(kLmomA / f.weight), -f.wexp / 2);
    fit->se_beta = std::ldexp(beta * std::sqrt(kLmomD / f.weight), -f.wexp / 2);
    const int done = finish(g, KVT_FIT_METHOD_LMOM, mu, b, fit);
    if (done != KVT_FIT_OK) {
        return done;
    }
    // The log-likelihood of the estimates as reported: mu rounded to a double
    // moves every z_i by up to half an ulp of mu over beta, and away from the
    // maximum that moves the log-likelihood to first order.  (The
    // maximum-likelihood formula above is exact to second order there.)
    const double mu_r = g.from_x(fit->mu);
    const double b_r = b; // beta = b 2^k exactly (a normal double)
    double s[1];
    accumulate_exp<1>(g, [mu_r, b_r](double u) { return -(u - mu_r) / b_r; },
                      [](double, double e, double* t) { t[0] = e; }, s);
    // Each term -z - e^-z is at most -1; where their sum of e^-z overflows
    // the log-likelihood is below -DBL_MAX.
    fit->loglik = std::isfinite(s[0]) ? std::ldexp(-f.weight * (std::log(fit->beta) +
                                                                (g.ubar - mu_r) / b_r) -
                                                       s[0],
                                                   f.wexp)
                                      : -INFINITY;
    return KVT_FIT_OK;
}

KVT_API int kvt_fit_gumbel1_return_level(const kvt_fit_gumbel1* fit, const double* x,
                                         const double* w, std::size_t n, double q, double level,
                                         unsigned intervals,
                                         kvt_fit_return_level* out) noexcept {
    if (out == nullptr) {
        return KVT_FIT_NULL_POINTER;
    }
    // A failure leaves no number.
    auto fail = [out](int status) {
        out->q = out->x = out->se = kNaN;
        clear_intervals(out);
        return status;
    };
    fail(KVT_FIT_OK);
    if (fit == nullptr) {
        return KVT_FIT_NULL_POINTER;
    }
    State st;
    if (!successful(*fit) || !State::load(*fit, &st)) {
        return KVT_FIT_BAD_FIT;
    }
    if (!(q > 0.0 && q < 1.0)) {
        return KVT_FIT_BAD_PROBABILITY;
    }
    const int request = interval_request(*fit, x, level, &intervals);
    if (request != KVT_FIT_OK) {
        return request;
    }
    const double y = kvt_cdf_gumbel1_Qinv(q, 1.0, 1.0);
    const double x_u = st.mu_u + st.b_u * y;
    const double x_q = st.origin + std::ldexp(x_u, st.k);
    double factor = 0.0; // se^2 / (beta^2 / W)
    if (fit->method == KVT_FIT_METHOD_MLE) {
        factor = ((1.0 + st.v) + (st.g - y) * (st.g - y)) / (1.0 + st.v);
    } else {
        const double r = y + kLmomBoverD;
        factor = kLmomD * r * r + kLmomSchur;
    }
    // W = weight 2^wexp, wexp even.
    const double se_u = std::ldexp(st.b_u * std::sqrt(factor / st.weight), -st.wexp / 2);
    const double se = std::ldexp(se_u, st.k);
    if (!std::isfinite(x_q) || !std::isfinite(se)) {
        return fail(KVT_FIT_OUT_OF_RANGE);
    }
    double delta[2] = {kNaN, kNaN};
    double profile[2] = {kNaN, kNaN};
    const double z = intervals != 0 ? normal_upper_quantile(0.5 * (1.0 - level)) : kNaN;
    if (intervals & KVT_FIT_INTERVAL_DELTA) {
        delta[0] = st.origin + std::ldexp(x_u - z * se_u, st.k);
        delta[1] = st.origin + std::ldexp(x_u + z * se_u, st.k);
    }
    if (intervals & KVT_FIT_INTERVAL_PROFILE) {
        const int status = level_profile(*fit, st, x, w, n, y, x_u, se_u, z, profile);
        if (status != KVT_FIT_OK) {
            return fail(status);
        }
    }
    if (store_intervals(level, intervals, delta, profile, out) != KVT_FIT_OK) {
        return fail(KVT_FIT_OUT_OF_RANGE);
    }
    out->q = q;
    out->x = x_q;
    out->se = se;
    return KVT_FIT_OK;
}

KVT_API int kvt_fit_gumbel1_parameter_interval(const kvt_fit_gumbel1* fit, const double* x,
                                               const double* w, std::size_t n, int parameter,
                                               double level, unsigned intervals,
                                               kvt_fit_parameter_interval* out) noexcept {
    if (out == nullptr) {
        return KVT_FIT_NULL_POINTER;
    }
    // A failure leaves no number.
    auto fail = [out, parameter](int status) {
        out->parameter = parameter;
        out->estimate = out->se = kNaN;
        clear_intervals(out);
        return status;
    };
    fail(KVT_FIT_OK);
    if (fit == nullptr) {
        return KVT_FIT_NULL_POINTER;
    }
    State st;
    if (!successful(*fit) || !State::load(*fit, &st)) {
        return KVT_FIT_BAD_FIT;
    }
    if (parameter != KVT_FIT_PARAMETER_MU && parameter != KVT_FIT_PARAMETER_BETA) {
        return KVT_FIT_BAD_PARAMETER;
    }
    const int request = interval_request(*fit, x, level, &intervals);
    if (request != KVT_FIT_OK) {
        return request;
    }
    const bool mu = parameter == KVT_FIT_PARAMETER_MU;
    const double estimate = mu ? fit->mu : fit->beta;
    const double se = mu ? fit->se_mu : fit->se_beta;
    double delta[2] = {kNaN, kNaN};
    double profile[2] = {kNaN, kNaN};
    const double z = intervals != 0 ? normal_upper_quantile(0.5 * (1.0 - level)) : kNaN;
    if (intervals & KVT_FIT_INTERVAL_DELTA) {
        delta[0] = estimate - z * se;
        delta[1] = estimate + z * se;
    }
    if (intervals & KVT_FIT_INTERVAL_PROFILE) {
        // The standard errors in the frame, as the fit formed them.
        const double r = std::ldexp(1.0 / std::sqrt(st.weight * (1.0 + st.v)), -st.wexp / 2);
        const double se_u = mu ? st.b_u * (r * std::sqrt((1.0 + st.v) + st.g * st.g))
                               : st.b_u * r;
        // The location is the level of y = 0 (q = 1 - 1/e).
        const int status = mu ? level_profile(*fit, st, x, w, n, 0.0, st.mu_u, se_u, z, profile)
                              : scale_profile(*fit, st, x, w, n, se_u, z, profile);
        if (status != KVT_FIT_OK) {
            return fail(status);
        }
    }
    if (store_intervals(level, intervals, delta, profile, out) != KVT_FIT_OK) {
        return fail(KVT_FIT_OUT_OF_RANGE);
    }
    out->estimate = estimate;
    out->se = se;
    return KVT_FIT_OK;
}

} // extern "C"
