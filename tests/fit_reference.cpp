// SPDX-License-Identifier: MIT
// MPFR references for the Gumbel fits; see fit_reference.h.

#include "fit_reference.h"

#include <mpfr.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <utility>

namespace kvt_oracle {
namespace {

// A value-semantic MPFR number at kFitBits, rounding to nearest.
class R {
  public:
    R() { mpfr_init2(v, kFitBits); mpfr_set_zero(v, 1); }
    R(double d) { mpfr_init2(v, kFitBits); mpfr_set_d(v, d, MPFR_RNDN); }
    R(const R& o) { mpfr_init2(v, kFitBits); mpfr_set(v, o.v, MPFR_RNDN); }
    R& operator=(const R& o) { mpfr_set(v, o.v, MPFR_RNDN); return *this; }
    ~R() { mpfr_clear(v); }
    double d() const { return mpfr_get_d(v, MPFR_RNDN); }
    mpfr_t v;
};

R operator+(const R& a, const R& b) { R r; mpfr_add(r.v, a.v, b.v, MPFR_RNDN); return r; }
R operator-(const R& a, const R& b) { R r; mpfr_sub(r.v, a.v, b.v, MPFR_RNDN); return r; }
R operator*(const R& a, const R& b) { R r; mpfr_mul(r.v, a.v, b.v, MPFR_RNDN); return r; }
R operator/(const R& a, const R& b) { R r; mpfr_div(r.v, a.v, b.v, MPFR_RNDN); return r; }
R operator-(const R& a) { R r; mpfr_neg(r.v, a.v, MPFR_RNDN); return r; }
R log(const R& a) { R r; mpfr_log(r.v, a.v, MPFR_RNDN); return r; }
R sqrt(const R& a) { R r; mpfr_sqrt(r.v, a.v, MPFR_RNDN); return r; }
bool small(const R& step, const R& scale) // |step| <= 2^-170 |scale|
{
    R t = scale * R(0x1p-170);
    return mpfr_cmpabs(step.v, t.v) <= 0;
}

struct Data {
    std::vector<double> x, w;
    R weight, origin;
    explicit Data(const FitSample& s) : x(s.x), w(s.w)
    {
        if (w.empty()) {
            w.assign(x.size(), 1.0);
        }
        double lo = INFINITY;
        for (std::size_t i = 0; i < x.size(); ++i) {
            mpfr_add_d(weight.v, weight.v, w[i], MPFR_RNDN);
            if (w[i] != 0) {
                lo = std::min(lo, x[i]);
            }
        }
        origin = R(lo);
    }
};

// Sums at (mu, beta) with z = (x - mu) / beta: A = sum w e^-z, Z = sum w z,
// B = sum w z e^-z, C = sum w z^2 e^-z, L = the log-likelihood.
struct Sums {
    R A, Z, B, C, L;
};

Sums sums(const Data& d, const R& mu, const R& beta)
{
    Sums s;
    mpfr_t z, e, t;
    mpfr_inits2(kFitBits, z, e, t, (mpfr_ptr)0);
    for (std::size_t i = 0; i < d.x.size(); ++i) {
        if (d.w[i] == 0) {
            continue;
        }
        mpfr_set_d(z, d.x[i], MPFR_RNDN);
        mpfr_sub(z, z, mu.v, MPFR_RNDN);
        mpfr_div(z, z, beta.v, MPFR_RNDN);
        mpfr_neg(e, z, MPFR_RNDN);
        mpfr_exp(e, e, MPFR_RNDN);
        mpfr_mul_d(t, e, d.w[i], MPFR_RNDN); // w e^-z
        mpfr_add(s.A.v, s.A.v, t, MPFR_RNDN);
        mpfr_sub(s.L.v, s.L.v, t, MPFR_RNDN);
        mpfr_mul(t, t, z, MPFR_RNDN); // w z e^-z
        mpfr_add(s.B.v, s.B.v, t, MPFR_RNDN);
        mpfr_mul(t, t, z, MPFR_RNDN);
        mpfr_add(s.C.v, s.C.v, t, MPFR_RNDN);
        mpfr_mul_d(t, z, d.w[i], MPFR_RNDN);
        mpfr_add(s.Z.v, s.Z.v, t, MPFR_RNDN);
        mpfr_sub(s.L.v, s.L.v, t, MPFR_RNDN);
    }
    mpfr_clears(z, e, t, (mpfr_ptr)0);
    s.L = s.L - d.weight * log(beta);
    return s;
}

// The observed information at (mu, beta) from the sums: -Hessian of l.
void information(const Data& d, const Sums& s, const R& beta, R info[3])
{
    const R b2 = beta * beta;
    info[0] = s.A / b2;                                         // mu mu
    info[1] = (d.weight - s.A + s.B) / b2;                      // mu beta
    info[2] = -(d.weight - R(2) * s.Z + R(2) * s.B - s.C) / b2; // beta beta
}

struct Mle {
    R mu, beta;
};

// mu(beta) = origin - beta ln(sum w e^(-(x - origin)/beta) / W), the
// likelihood equation in mu; the one in beta by Newton.
Mle solve_mle(const Data& d, double beta_start)
{
    Mle m;
    m.beta = R(beta_start);
    for (int iter = 0; iter < 60; ++iter) {
        const Sums s0 = sums(d, d.origin, m.beta);
        m.mu = d.origin - m.beta * log(s0.A / d.weight);
        const Sums s = sums(d, m.mu, m.beta);
        // Score in beta and its derivative along mu(beta):
        // g = (-W + Z - B) / beta; d/dbeta total = H_bb + H_mb dmu/dbeta,
        // dmu/dbeta = -H_mb / H_mm (mu stays on its own likelihood equation).
        R info[3];
        information(d, s, m.beta, info);
        const R g = (-d.weight + s.Z - s.B) / m.beta;
        const R slope = -(info[2] - info[1] * info[1] / info[0]);
        const R step = -g / slope;
        m.beta = m.beta + step;
        if (small(step, m.beta)) {
            break;
        }
    }
    const Sums s0 = sums(d, d.origin, m.beta);
    m.mu = d.origin - m.beta * log(s0.A / d.weight);
    return m;
}

FitRef finish(const Data& d, const R& mu, const R& beta, const R cov[3])
{
    FitRef f;
    f.mu = mu.d();
    f.beta = beta.d();
    f.loglik = sums(d, mu, beta).L.d();
    f.cov[0][0] = cov[0].d();
    f.cov[0][1] = f.cov[1][0] = cov[1].d();
    f.cov[1][1] = cov[2].d();
    f.se_mu = sqrt(cov[0]).d();
    f.se_beta = sqrt(cov[2]).d();
    return f;
}

void mle_covariance(const Data& d, const Mle& m, R cov[3])
{
    R info[3];
    information(d, sums(d, m.mu, m.beta), m.beta, info);
    const R det = info[0] * info[2] - info[1] * info[1];
    cov[0] = info[2] / det;
    cov[1] = -info[1] / det;
    cov[2] = info[0] / det;
}

R from_string(const char* s)
{
    R r;
    mpfr_set_str(r.v, s, 10, MPFR_RNDN);
    return r;
}

struct Lmom {
    R mu, beta;
};

Lmom solve_lmom(const Data& d)
{
    std::vector<std::pair<double, double>> v;
    for (std::size_t i = 0; i < d.x.size(); ++i) {
        if (d.w[i] != 0) {
            v.emplace_back(d.x[i], d.w[i]);
        }
    }
    std::sort(v.begin(), v.end());
    // W (W - 1) l2 = sum_(i<j) w_i w_j (x_j - x_i) = sum_j w_j (below_j - above_j) x_j.
    std::vector<R> above(v.size());
    R sum;
    for (std::size_t j = v.size(); j-- > 0;) {
        above[j] = sum;
        sum = sum + R(v[j].second);
    }
    R mean, l2, below;
    for (std::size_t j = 0; j < v.size(); ++j) {
        const R x = R(v[j].first) - d.origin;
        mean = mean + R(v[j].second) * x;
        l2 = l2 + R(v[j].second) * (below - above[j]) * x;
        below = below + R(v[j].second);
    }
    Lmom m;
    R ln2;
    mpfr_const_log2(ln2.v, MPFR_RNDN);
    R gamma;
    mpfr_const_euler(gamma.v, MPFR_RNDN);
    m.beta = l2 / (d.weight * (d.weight - R(1))) / ln2;
    m.mu = d.origin + mean / d.weight - gamma * m.beta;
    return m;
}

// The asymptotic L-moment covariance in units of beta^2 / W, from
// tools/lmom_covariance.py (40 digits).
void lmom_covariance(const Data& d, const R& beta, R cov[3])
{
    const R k = beta * beta / d.weight;
    cov[0] = k * from_string("1.112825153081338667070223312101539780947");
    cov[1] = k * from_string("0.2287074157765213289928363997383838525004");
    cov[2] = k * from_string("0.8046208601470521331388392674498611010639");
}

// z with erfc(z / sqrt 2) / 2 = (1 - level) / 2, by Newton from the double.
R normal_quantile(double level)
{
    const R tail = (R(1) - R(level)) / R(2);
    const R sqrt2 = sqrt(R(2));
    R pi;
    mpfr_const_pi(pi.v, MPFR_RNDN);
    // Q(z) - tail falls and is convex for z > 0, so Newton from 0 climbs
    // to the root without overshooting.
    R z(0.0);
    for (int iter = 0; iter < 200; ++iter) {
        R q = z / sqrt2;
        mpfr_erfc(q.v, q.v, MPFR_RNDN);
        q = q / R(2);
        R dens = -(z * z) / R(2);
        mpfr_exp(dens.v, dens.v, MPFR_RNDN);
        dens = dens / sqrt(R(2) * pi);
        const R step = (q - tail) / dens;
        z = z + step;
        if (small(step, R(1))) {
            break;
        }
    }
    return z;
}

// The profile log-likelihood of the level X: l maximised along the line
// c = X a - y of the natural parameters (a, c) = (1 / beta, mu / beta),
// where l(a) = W ln a + sum w t_i - sum w e^t_i, t_i = a (X - x_i) - y, is
// concave; by Newton from *a.  Its derivative in X is a (W - sum w e^t).
R profile(const Data& d, const R& X, const R& y, R* a, R* dX)
{
    mpfr_t t, e, dx, acc1, acc2, accE, accT;
    mpfr_inits2(kFitBits, t, e, dx, acc1, acc2, accE, accT, (mpfr_ptr)0);
    auto pass = [&](const R& at) {
        mpfr_set_zero(acc1, 1); // sum w (X - x) (1 - e^t)
        mpfr_set_zero(acc2, 1); // sum w (X - x)^2 e^t
        mpfr_set_zero(accE, 1); // sum w e^t
        mpfr_set_zero(accT, 1); // sum w t
        for (std::size_t i = 0; i < d.x.size(); ++i) {
            if (d.w[i] == 0) {
                continue;
            }
            mpfr_set_d(dx, d.x[i], MPFR_RNDN);
            mpfr_sub(dx, X.v, dx, MPFR_RNDN);
            mpfr_mul(t, at.v, dx, MPFR_RNDN);
            mpfr_sub(t, t, y.v, MPFR_RNDN);
            mpfr_exp(e, t, MPFR_RNDN);
            mpfr_mul_d(e, e, d.w[i], MPFR_RNDN);
            mpfr_add(accE, accE, e, MPFR_RNDN);
            mpfr_mul_d(t, t, d.w[i], MPFR_RNDN);
            mpfr_add(accT, accT, t, MPFR_RNDN);
            mpfr_mul_d(t, dx, d.w[i], MPFR_RNDN);
            mpfr_add(acc1, acc1, t, MPFR_RNDN);
            mpfr_mul(t, e, dx, MPFR_RNDN);
            mpfr_sub(acc1, acc1, t, MPFR_RNDN);
            mpfr_mul(t, t, dx, MPFR_RNDN);
            mpfr_add(acc2, acc2, t, MPFR_RNDN);
        }
    };
    // Newton's method inside a bracket [lo, hi] of the maximiser (hi
    // unknown at first: a grows by factors of 2 until the slope turns),
    // bisected (geometrically while its ends are far apart) where a step
    // leaves it: far in the tail a plain Newton step from below lands
    // where the exponentials are astronomical and the way back is slow.
    R lo(0.0), hi(0.0); // hi = 0: not yet found
    R width_before(INFINITY);
    bool converged = false;
    for (int iter = 0; iter < 5000 && !converged; ++iter) {
        pass(*a);
        R first, second;
        mpfr_set(first.v, acc1, MPFR_RNDN);
        mpfr_set(second.v, acc2, MPFR_RNDN);
        first = first + d.weight / *a;
        second = -(second + d.weight / (*a * *a));
        if (mpfr_sgn(first.v) > 0) {
            lo = *a;
        } else if (mpfr_sgn(first.v) < 0) {
            hi = *a;
        }
        const R step = -first / second;
        R next = *a + step;
        const bool bounded = mpfr_sgn(hi.v) > 0;
        // Every third step, a bracket that has not halved is bisected.
        bool slow = false;
        if (iter % 3 == 2) {
            const R width = hi - lo;
            slow = bounded && mpfr_cmp(width.v, (width_before / R(2)).v) > 0;
            width_before = bounded ? width : R(INFINITY);
        }
        if (slow ||
            !(mpfr_cmp(next.v, lo.v) > 0 && (!bounded || mpfr_cmp(next.v, hi.v) < 0))) {
            if (!bounded) {
                next = *a * R(2);
            } else if (mpfr_sgn(lo.v) > 0 && mpfr_cmp(hi.v, (lo * R(4)).v) > 0) {
                next = sqrt(lo * hi);
            } else {
                next = (lo + hi) / R(2);
            }
        }
        const R moved = next - *a;
        *a = next;
        converged = small(moved, *a);
    }
    if (!converged) {
        std::fprintf(stderr, "fit reference: the profile's inner search did not converge\n");
        std::abort();
    }
    pass(*a);
    R sum_e, sum_t;
    mpfr_set(sum_e.v, accE, MPFR_RNDN);
    mpfr_set(sum_t.v, accT, MPFR_RNDN);
    *dX = *a * (d.weight - sum_e);
    mpfr_clears(t, e, dx, acc1, acc2, accE, accT, (mpfr_ptr)0);
    return d.weight * log(*a) + sum_t - sum_e;
}

} // namespace

FitRef mle_reference(const FitSample& s, double beta_start)
{
    const Data d(s);
    const Mle m = solve_mle(d, beta_start);
    R cov[3];
    mle_covariance(d, m, cov);
    return finish(d, m.mu, m.beta, cov);
}

FitRef lmom_reference(const FitSample& s)
{
    const Data d(s);
    const Lmom m = solve_lmom(d);
    R cov[3];
    lmom_covariance(d, m.beta, cov);
    return finish(d, m.mu, m.beta, cov);
}

double loglik_reference(const FitSample& s, double mu, double beta)
{
    const Data d(s);
    return sums(d, R(mu), R(beta)).L.d();
}

namespace {

// The ends of the profile-likelihood interval of the level x = mu + beta y
// (delta standard error se) into ends[2].
void profile_ends(const Data& d, const R& mu, const R& beta, const R& x, const R& se, const R& y,
                  const R& z, double ends[2])
{
    LevelRef r;
    const R top = sums(d, mu, beta).L;
    const R target = top - z * z / R(2);
    // Each end in t = +-(X - x) >= 0, where lp falls from its maximum:
    // a bracket [inside, outside] grown from the reference's own delta
    // end, then Newton steps that stay inside it (else bisection), so
    // that the reference does not lean on the library's values.
    for (int side = 0; side < 2; ++side) {
        const R sign(side == 0 ? -1.0 : 1.0);
        R inside(0.0), outside;
        R t = z * se;
        R b = R(1) / beta;
        R X, dX, lp;
        for (int grow = 0;; ++grow) {
            X = x + sign * t;
            lp = profile(d, X, y, &b, &dX);
            if (mpfr_cmp(lp.v, target.v) < 0) {
                outside = t;
                break;
            }
            if (grow > 4000) {
                std::fprintf(stderr, "fit reference: no profile end within 2^4000 half-widths\n");
                std::abort();
            }
            inside = t;
            t = t * R(2);
        }
        bool found = false;
        for (int iter = 0; iter < 200 && !found; ++iter) {
            // F(t) = lp - target falls in t; dF/dt = sign dlp/dX.
            const R slope = sign * dX;
            R next = t - (lp - target) / slope;
            if (mpfr_cmp(next.v, inside.v) <= 0 || mpfr_cmp(next.v, outside.v) >= 0) {
                next = (inside + outside) / R(2);
            }
            const R moved = next - t;
            t = next;
            X = x + sign * t;
            lp = profile(d, X, y, &b, &dX);
            if (mpfr_cmp(lp.v, target.v) < 0) {
                outside = t;
            } else {
                inside = t;
            }
            found = small(moved, beta);
        }
        if (!found) {
            std::fprintf(stderr, "fit reference: a profile end's search did not converge\n");
            std::abort();
        }
        r.profile[side] = X.d();
    }
    ends[0] = r.profile[0];
    ends[1] = r.profile[1];
}

// The likelihood of the scale beta maximised over mu (in closed form:
// e^(mu / beta) = W / sum w e^(-x / beta)), from the smallest value.
R scale_profile(const Data& d, const R& beta)
{
    R S, T;
    mpfr_t e, t;
    mpfr_inits2(kFitBits, e, t, (mpfr_ptr)0);
    for (std::size_t i = 0; i < d.x.size(); ++i) {
        if (d.w[i] == 0) {
            continue;
        }
        mpfr_set_d(t, d.x[i], MPFR_RNDN);
        mpfr_sub(t, t, d.origin.v, MPFR_RNDN); // x - x_min
        mpfr_div(e, t, beta.v, MPFR_RNDN);
        mpfr_mul_d(t, e, d.w[i], MPFR_RNDN);
        mpfr_add(T.v, T.v, t, MPFR_RNDN); // sum w (x - x_min) / beta
        mpfr_neg(e, e, MPFR_RNDN);
        mpfr_exp(e, e, MPFR_RNDN);
        mpfr_mul_d(e, e, d.w[i], MPFR_RNDN);
        mpfr_add(S.v, S.v, e, MPFR_RNDN);
    }
    mpfr_clears(e, t, (mpfr_ptr)0);
    return -d.weight * log(beta) - T - d.weight * log(S / d.weight) - d.weight;
}

} // namespace

LevelRef level_reference(const FitSample& s, bool mle, const FitRef&, double beta_start, double q,
                         double level, const double profile_start[2])
{
    const Data d(s);
    R mu, beta, cov[3];
    if (mle) {
        const Mle m = solve_mle(d, beta_start);
        mle_covariance(d, m, cov);
        mu = m.mu;
        beta = m.beta;
    } else {
        const Lmom m = solve_lmom(d);
        lmom_covariance(d, m.beta, cov);
        mu = m.mu;
        beta = m.beta;
    }
    // y = -ln(-ln(1 - q))
    R y = -R(q);
    mpfr_log1p(y.v, y.v, MPFR_RNDN);
    y = -log(-y);
    const R x = mu + beta * y;
    const R se = sqrt(cov[0] + R(2) * y * cov[1] + y * y * cov[2]);
    const R z = normal_quantile(level);
    LevelRef r;
    r.x = x.d();
    r.se = se.d();
    r.delta[0] = (x - z * se).d();
    r.delta[1] = (x + z * se).d();
    r.profile[0] = r.profile[1] = NAN;
    if (mle && !std::isnan(profile_start[0])) {
        profile_ends(d, mu, beta, x, se, y, z, r.profile);
    }
    return r;
}

ParameterRef parameter_reference(const FitSample& s, bool beta_wanted, double beta_start,
                                 double level)
{
    const Data d(s);
    const Mle m = solve_mle(d, beta_start);
    R cov[3];
    mle_covariance(d, m, cov);
    const R z = normal_quantile(level);
    ParameterRef r;
    const R est = beta_wanted ? m.beta : m.mu;
    const R se = sqrt(beta_wanted ? cov[2] : cov[0]);
    r.estimate = est.d();
    r.se = se.d();
    r.delta[0] = (est - z * se).d();
    r.delta[1] = (est + z * se).d();
    if (!beta_wanted) {
        // The location is the level of y = 0.
        profile_ends(d, m.mu, m.beta, m.mu, se, R(0.0), z, r.profile);
        return r;
    }
    // Each end by bisection in ln beta between the estimate and a point
    // outside, found by doubling the distance.
    const R target = sums(d, m.mu, m.beta).L - z * z / R(2);
    for (int side = 0; side < 2; ++side) {
        const R factor(side == 0 ? 0.5 : 2.0);
        R inside = m.beta, outside = m.beta * factor;
        for (int grow = 0; grow < 60 && mpfr_cmp(scale_profile(d, outside).v, target.v) > 0; ++grow) {
            inside = outside;
            outside = outside * factor;
        }
        for (int iter = 0; iter < 400; ++iter) {
            const R mid = sqrt(inside * outside);
            if (mpfr_cmp(scale_profile(d, mid).v, target.v) > 0) {
                inside = mid;
            } else {
                outside = mid;
            }
            if (small(outside - inside, m.beta)) {
                break;
            }
        }
        r.profile[side] = ((inside + outside) / R(2)).d();
    }
    return r;
}

} // namespace kvt_oracle
