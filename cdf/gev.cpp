// SPDX-License-Identifier: MIT
/* gev.cpp
 *
 * Distribution functions and quantiles of the generalized extreme-value
 * (GEV) distribution
 *
 *   P(x) = exp(-(1 + xi z)^(-1/xi)),   z = (x - mu) / sigma,
 *
 * for 1 + xi z > 0, with location mu, scale sigma > 0 and shape xi: xi > 0
 * has a heavy upper tail and the lower end point mu - sigma / xi, xi < 0 is
 * bounded above at mu - sigma / xi, and xi = 0 is the Gumbel law
 * exp(-exp(-z)).
 *
 * Method:
 *   1. The law is the standard Gumbel one of the reduced variable
 *      y = log1p(xi z) / xi (P = exp(-exp(-y))), taken from gev_core.h:
 *      y = z * (log1p(t) / t), t = xi z, for |t| <= 1/2, accurate for
 *      every such t and z itself for |t| < 2^-60 (tiny xi, 1e-300 included,
 *      where the product may be subnormal), so there is no switch to an
 *      approximation at small |xi| and nothing lost on the way to xi = 0;
 *      log1p(t) / xi above 1/2.
 *   2. Near the end point (t < -1/2) y = log(1 + xi z) / xi, and 1 + xi z
 *      comes from the arguments, not from the rounded z: x - mu = dh + dl
 *      exactly (two-sum), (fma(xi, dh, sigma) + xi dl) / sigma.  Its sign
 *      says whether x is inside the support; at or beyond the end point y
 *      is -inf (xi > 0) or +inf (xi < 0), and step 3 gives 0 or 1 exactly.
 *      A sigma below 2^-900 is scaled by 2^600 with x and mu first (exact),
 *      so that those terms are not subnormal.
 *   3. P, Q, lnP and lnQ are the standard Gumbel functions at y, a = b = 1
 *      (kvt_cdf_gumbel1_*(y, 1, 1)): Q is -expm1(-w), w = exp(-y), never
 *      1 - P, and lnQ is finite wherever its exact value is (-y where w
 *      underflows).
 *   4. The density is exp(E) / sigma, E = -(1 + xi) y - w with (1 + xi) y
 *      by one fused multiply-add; lnpdf = E - ln sigma.  The hazard is
 *      exp(-xi y) h / sigma, h = w / expm1(w) the standard Gumbel hazard.
 *      Where a factor leaves the range of normal doubles (subnormal sigma,
 *      far tails, large |xi y|) the exponent is reduced by powers of two
 *      (k ln 2 as a high and a low term) and the result scaled by 2^(k - e_sigma), so
 *      it rounds only where it is itself subnormal.  Exactly at the upper
 *      end point the density is its limit (0, 1 / sigma or +inf by xi).
 *   5. The quantiles: the standard Gumbel quantile y of the probability
 *      (kvt_cdf_gumbel1_Pinv(P, 1, 1) = -ln(-ln P), and Qinv, lnPinv and
 *      lnQinv alike, so a small Q and any log-probability keep their
 *      digits), then z = y (expm1(s) / s), s = xi y, which is y for
 *      |s| < 2^-60; for s > 709, where expm1 overflows, sigma z is
 *      +-exp(s + ln sigma - ln|xi|).  x = mu + sigma z by one fused
 *      multiply-add.  P, Q = 1 and 0 give the end points.
 *   6. x - mu that overflows is taken through ln|z| = ln|x/2 - mu/2| + ln 2
 *      - ln sigma, and so is a z that overflows on the division.
 *   7. xi = +-0 is the Gumbel law: every function returns the Gumbel
 *      location/scale function's result (kvt_cdf_gumbel1_F_ls(x, mu,
 *      sigma)) bit for bit, after the validity check (and, for Pinv and
 *      Qinv, the check of the probability: +-inf is NaN at every shape).
 *
 * Special cases: the tables in kvt_gev.h.  Invalid parameters (sigma <= 0,
 * sigma = +inf, mu or xi infinite) give NaN and raise invalid; a NaN
 * parameter, then a NaN first argument, give NaN and raise nothing.
 * Outside the support P, Q, lnP and lnQ are exactly 0, 1, -inf or -0, the
 * density 0, lnpdf -inf, the hazard 0 below and +inf above.
 *
 * Accuracy (round-to-nearest, exp, expm1, log, log1p within 1 ulp):
 *   with z, y and w = exp(-y) exact and lambda = |z| + |y| + 2 +
 *   2^-52 |z| / (1 + xi z) (the error of the computed y in units of
 *   2^-53: the roundings of z, of log1p or log and the quotient, and of the
 *   low part of x - mu near the end point), every distribution-side result
 *   is within 4 (1 + kappa) ulps,
 *     kappa_P = w lambda, kappa_Q = w / (e^w - 1) lambda,
 *     kappa_lnP = lambda, kappa_lnQ = w / ((e^w - 1) |lnQ|) lambda,
 *     kappa_pdf = (|1 + xi| + w) lambda, kappa_lnpdf = kappa_pdf / |lnpdf|,
 *     kappa_hazard = (|1 + xi| + w e^w / (e^w - 1)) lambda,
 *   lnpdf adding 4 * 2^-53 (|ln sigma| + |(1 + xi) y| + w) absolutely; the
 *   quantiles are within 6 * 2^-53 * (|mu| + sigma (|z| + (1 + |y|)
 *   (1 + xi z))), plus 2^-1075 where subnormal: the Gumbel quantile's
 *   absolute error in y moves z by e^(xi y) = 1 + xi z times it.
 *   Worst measured with glibc, 10^6 samples per regime and function
 *   (tools/accuracy_report --functions gev, docs/accuracy_report_gev.txt),
 *   as a fraction of the bound:
 *     distribution side  0.584 at pdf(-0x1.5400834554f75p+2,
 *                        -0x1.78bd2f6a3ad03p+2, 0x1.2dd15dc43ee9dp-2,
 *                        -0x1.06e67da71e47ep-1) (far tails): 84.9 ulps,
 *                        kappa 35.4; got 1.3927761909530676e-14, want
 *                        1.3927761909530542e-14
 *     near an end point  0.571 (pdf), P 0.298 at 1141 ulps, kappa 957
 *     tiny |xi|          0.276 (pdf)
 *     quantiles          3.39 units (0.565) at lnQinv(-0x1.a5d52ecf6d07cp+10,
 *                        -0x1.0fb805d91499cp+3, 0x1.1c12c83407fcfp+2,
 *                        -0x1.e980bebb28026p-9): got 1177.8460726339113,
 *                        want 1177.8460726339108; 0.80 of the bound for a
 *                        subnormal quantile (subnormal sigma)
 *
 * The functions keep no state, allocate nothing and may be called from any
 * number of threads at once.
 */

#include "ieee_guard.h"
#include "gev_core.h"
#include "kvt_cdf.h"
#include "kvt_gev.h"
#include "ln2.h"

#include <cfloat>
#include <climits>
#include <cmath>

namespace {

using kvt_detail::kLn2;
using kvt_detail::kLn2Hi;
using kvt_detail::kLn2Lo;

/* True, with *r the result, for a NaN parameter (NaN, quiet: nothing
 * raised), parameters outside the law's domain (NaN raising invalid) and
 * then a NaN first argument (quiet); the rule of the Gumbel location/scale
 * functions. */
inline bool invalid(double v, double mu, double sigma, double xi, double* r) noexcept
{
    if (std::isnan(mu) || std::isnan(sigma) || std::isnan(xi)) {
        *r = v + mu + sigma + xi; /* quiet: nothing raised */
        return true;
    }
    if (!(sigma > 0.0) || std::isinf(sigma) || std::isinf(mu) || std::isinf(xi)) {
        const double zero = 0.0 * sigma; /* 0, or NaN for sigma = inf */
        *r = (zero - zero) / (zero - zero); /* domain error: NaN, invalid */
        return true;
    }
    if (std::isnan(v)) {
        *r = v + mu; /* quiet */
        return true;
    }
    return false;
}

/* The reduced variable y of x, for valid parameters and a non-NaN x. */
double reduced(double x, double mu, double sigma, double xi) noexcept
{
    if (sigma < 0x1p-900 && std::isless(std::fabs(x), 0x1p100) && std::isless(std::fabs(mu), 0x1p100)) {
        /* a tiny sigma: the level, the location and the scale scaled alike
           by 2^600 (exact), so that the terms of 1 + xi z near the end
           point are not subnormal */
        x *= 0x1p600;
        mu *= 0x1p600;
        sigma *= 0x1p600;
    }
    double d = x - mu;
    if (std::isinf(d) && std::isfinite(x)) {
        /* x - mu overflowed: z through ln|z| = ln|x/2 - mu/2| + ln 2 - ln sigma */
        d = 0.5 * x - 0.5 * mu;
        const double z = (2.0 * d) / sigma; /* +-inf */
        const double t = xi * z;
        if (xi == 0.0 || t < 0.0) {
            return kvt_detail::gev_reduced(z, xi); /* +-inf: Gumbel, or beyond the end point */
        }
        const double lt = std::log(std::fabs(xi)) + ((std::log(std::fabs(d)) + kLn2) - std::log(sigma));
        return (lt + std::log1p(std::exp(-lt))) / xi;
    }
    const double z = d / sigma;
    if (std::isinf(z) && std::isfinite(x) && xi != 0.0 && xi * z > 0.0) {
        /* z overflowed on the division by a small sigma */
        const double lt = std::log(std::fabs(xi)) + (std::log(std::fabs(d)) - std::log(sigma));
        return (lt + std::log1p(std::exp(-lt))) / xi;
    }
    if (std::isinf(x)) {
        return kvt_detail::gev_reduced(z, xi);
    }
    return kvt_detail::gev_reduced_of_level(x, mu, sigma, xi, z);
}

// --- the density and the hazard ----------------------------------------------

/* exp(e) / sigma for finite sigma > 0, rounding only where the result is
 * itself subnormal: e = k ln 2 + r, sigma = ms 2^es, and the result is
 * (exp(r) / ms) 2^(k - es).  e = -inf gives 0. */
double exp_over_sigma(double e, double sigma) noexcept
{
    if (std::islessequal(std::fabs(e), 708.0) && sigma >= 0x1p-300 && sigma <= 0x1p300) {
        const double r = std::exp(e) / sigma;
        if (r >= DBL_MIN) {
            return r;
        }
    }
    if (e == -HUGE_VAL) {
        return 0.0;
    }
    if (e == HUGE_VAL) {
        return HUGE_VAL;
    }
    int es = 0;
    const double ms = std::frexp(sigma, &es);
    const double ec = std::fmin(std::fmax(e, -3000.0), 3000.0);
    const double k = std::round(ec / kLn2);
    const double r = (ec - k * kLn2Hi) - k * kLn2Lo;
    const int n = static_cast<int>(k) - es;
    const double m = std::exp(r) / ms; /* in [e^-0.35, 2 e^0.35] */
    if (n < -1100) {
        return std::ldexp(m, -1100);
    }
    return std::ldexp(m, n > 1100 ? 1100 : n);
}

/* Where x is at or beyond an end point (y infinite): the density's value
 * there.  Below the lower end point (xi > 0) and above the upper one it is
 * 0; at the upper end point itself (1 + xi z = 0, xi < 0) it is the limit
 * of (1 + xi z)^(-1/xi - 1) / sigma: 0 for xi > -1, 1 / sigma for xi = -1,
 * +inf for xi < -1. */
double density_at_end(double x, double mu, double sigma, double xi, double y) noexcept
{
    if (y < 0.0 || std::isinf(x)) {
        return 0.0;
    }
    const double s = kvt_detail::gev_one_plus((x - mu) / sigma, xi);
    if (s != 0.0) {
        return 0.0;
    }
    return xi > -1.0 ? 0.0 : (xi == -1.0 ? 1.0 / sigma : HUGE_VAL);
}

/* E = -(1 + xi) y - w, the logarithm of sigma times the density, for
 * finite y. */
inline double log_density_exponent(double y, double xi) noexcept
{
    const double w = std::exp(-y);
    return std::fma(-xi, y, -y) - w;
}

} // namespace

extern "C" double kvt_cdf_gev_P(double x, double mu, double sigma, double xi) noexcept
{
    double r = 0.0;
    if (invalid(x, mu, sigma, xi, &r)) {
        return r;
    }
    if (xi == 0.0) {
        return kvt_cdf_gumbel1_P_ls(x, mu, sigma); /* the Gumbel law */
    }
    return kvt_cdf_gumbel1_P(reduced(x, mu, sigma, xi), 1.0, 1.0);
}

extern "C" double kvt_cdf_gev_Q(double x, double mu, double sigma, double xi) noexcept
{
    double r = 0.0;
    if (invalid(x, mu, sigma, xi, &r)) {
        return r;
    }
    if (xi == 0.0) {
        return kvt_cdf_gumbel1_Q_ls(x, mu, sigma); /* the Gumbel law */
    }
    return kvt_cdf_gumbel1_Q(reduced(x, mu, sigma, xi), 1.0, 1.0);
}

extern "C" double kvt_cdf_gev_lnP(double x, double mu, double sigma, double xi) noexcept
{
    double r = 0.0;
    if (invalid(x, mu, sigma, xi, &r)) {
        return r;
    }
    if (xi == 0.0) {
        return kvt_cdf_gumbel1_lnP_ls(x, mu, sigma); /* the Gumbel law */
    }
    return kvt_cdf_gumbel1_lnP(reduced(x, mu, sigma, xi), 1.0, 1.0);
}

extern "C" double kvt_cdf_gev_lnQ(double x, double mu, double sigma, double xi) noexcept
{
    double r = 0.0;
    if (invalid(x, mu, sigma, xi, &r)) {
        return r;
    }
    if (xi == 0.0) {
        return kvt_cdf_gumbel1_lnQ_ls(x, mu, sigma); /* the Gumbel law */
    }
    return kvt_cdf_gumbel1_lnQ(reduced(x, mu, sigma, xi), 1.0, 1.0);
}

extern "C" double kvt_cdf_gev_pdf(double x, double mu, double sigma, double xi) noexcept
{
    double r = 0.0;
    if (invalid(x, mu, sigma, xi, &r)) {
        return r;
    }
    if (xi == 0.0) {
        return kvt_cdf_gumbel1_pdf_ls(x, mu, sigma); /* the Gumbel law */
    }
    const double y = reduced(x, mu, sigma, xi);
    if (std::isinf(y)) {
        return density_at_end(x, mu, sigma, xi, y);
    }
    return exp_over_sigma(log_density_exponent(y, xi), sigma);
}

extern "C" double kvt_cdf_gev_lnpdf(double x, double mu, double sigma, double xi) noexcept
{
    double r = 0.0;
    if (invalid(x, mu, sigma, xi, &r)) {
        return r;
    }
    if (xi == 0.0) {
        return kvt_cdf_gumbel1_lnpdf_ls(x, mu, sigma); /* the Gumbel law */
    }
    const double y = reduced(x, mu, sigma, xi);
    if (std::isinf(y)) {
        return std::log(density_at_end(x, mu, sigma, xi, y));
    }
    const double e = log_density_exponent(y, xi);
    return sigma == 1.0 ? e : e - std::log(sigma);
}

extern "C" double kvt_cdf_gev_hazard(double x, double mu, double sigma, double xi) noexcept
{
    double r = 0.0;
    if (invalid(x, mu, sigma, xi, &r)) {
        return r;
    }
    if (xi == 0.0) {
        return kvt_cdf_gumbel1_hazard_ls(x, mu, sigma); /* the Gumbel law */
    }
    const double y = reduced(x, mu, sigma, xi);
    if (std::isinf(y)) {
        /* below the lower end point 0; at and above the upper one the
           limit from inside, +inf */
        return y < 0.0 ? 0.0 : HUGE_VAL;
    }
    /* the standard Gumbel hazard w / expm1(w), in (0, 1], 1 where w = 0 */
    const double w = std::exp(-y);
    const double e = -xi * y;
    if (std::islessequal(w, 709.0)) {
        /* w / expm1(w) as the Gumbel's common path forms it, the Gumbel's
           own function for a w near 0 */
        const double h = w >= 0x1p-1000 ? w / std::expm1(w) : kvt_cdf_gumbel1_hazard(y, 1.0, 1.0);
        if (std::islessequal(std::fabs(e), 708.0) && sigma >= 0x1p-300 && sigma <= 0x1p300) {
            const double hr = (std::exp(e) * h) / sigma;
            if (hr >= DBL_MIN) {
                return hr;
            }
        }
        return exp_over_sigma(e + std::log(h), sigma);
    }
    /* expm1(w) overflows: ln of exp(-xi y) w e^-w, -(1 + xi) y - w */
    const double lr = std::fma(-xi, y, -y) - w;
    return exp_over_sigma(lr, sigma);
}

// --- quantiles ---------------------------------------------------------------

namespace {

/* x = mu + sigma z, z = expm1(xi y) / xi, for a finite standard Gumbel
 * quantile y and valid parameters. */
double level_of(double y, double mu, double sigma, double xi) noexcept
{
    const double s = xi * y;
    if (std::isless(std::fabs(s), 0x1p-60)) {
        return std::fma(sigma, y, mu); /* xi = 0 too */
    }
    if (s <= 709.0) {
        return std::fma(sigma, y * (std::expm1(s) / s), mu);
    }
    /* expm1 overflows: sigma z = +-exp(s + ln sigma - ln|xi|), by the sign of xi */
    return mu + std::copysign(std::exp(s + (std::log(sigma) - std::log(std::fabs(xi)))), xi);
}

/* The quantiles of the end-point probabilities: the upper end point
 * (P = 1) is mu - sigma / xi for xi < 0, +inf otherwise; the lower one
 * (P = 0) mu - sigma / xi for xi > 0, -inf otherwise. */
inline double upper_end(double mu, double sigma, double xi) noexcept
{
    return xi < 0.0 ? mu - sigma / xi : HUGE_VAL;
}

inline double lower_end(double mu, double sigma, double xi) noexcept
{
    return xi > 0.0 ? mu - sigma / xi : -HUGE_VAL;
}

/* The quantile from the standard Gumbel quantile y of the probability:
 * +inf and -inf, which the Gumbel gives exactly for the end-point
 * probabilities, are the end points. */
inline double quantile(double y, double mu, double sigma, double xi) noexcept
{
    if (y == HUGE_VAL) {
        return upper_end(mu, sigma, xi);
    }
    if (y == -HUGE_VAL) {
        return lower_end(mu, sigma, xi);
    }
    return level_of(y, mu, sigma, xi);
}

/* NaN, raising invalid, for a probability outside [0, 1] (+-inf too). */
inline bool outside_unit_interval(double p, double* r) noexcept
{
    if (std::isless(p, 0.0) || std::isgreater(p, 1.0)) {
        *r = (p - p) / (p - p);
        return true;
    }
    return false;
}

} // namespace

extern "C" double kvt_cdf_gev_Pinv(double P, double mu, double sigma, double xi) noexcept
{
    double r = 0.0;
    if (invalid(P, mu, sigma, xi, &r)) {
        return r;
    }
    if (outside_unit_interval(P, &r)) {
        return r; /* +-inf too, at every shape */
    }
    if (xi == 0.0) {
        return kvt_cdf_gumbel1_Pinv_ls(P, mu, sigma); /* the Gumbel law */
    }
    return quantile(kvt_cdf_gumbel1_Pinv(P, 1.0, 1.0), mu, sigma, xi);
}

extern "C" double kvt_cdf_gev_Qinv(double Q, double mu, double sigma, double xi) noexcept
{
    double r = 0.0;
    if (invalid(Q, mu, sigma, xi, &r)) {
        return r;
    }
    if (outside_unit_interval(Q, &r)) {
        return r; /* +-inf too, at every shape */
    }
    if (xi == 0.0) {
        return kvt_cdf_gumbel1_Qinv_ls(Q, mu, sigma); /* the Gumbel law */
    }
    return quantile(kvt_cdf_gumbel1_Qinv(Q, 1.0, 1.0), mu, sigma, xi);
}

extern "C" double kvt_cdf_gev_lnPinv(double lp, double mu, double sigma, double xi) noexcept
{
    double r = 0.0;
    if (invalid(lp, mu, sigma, xi, &r)) {
        return r;
    }
    if (xi == 0.0) {
        return kvt_cdf_gumbel1_lnPinv_ls(lp, mu, sigma); /* the Gumbel law */
    }
    return quantile(kvt_cdf_gumbel1_lnPinv(lp, 1.0, 1.0), mu, sigma, xi);
}

extern "C" double kvt_cdf_gev_lnQinv(double lq, double mu, double sigma, double xi) noexcept
{
    double r = 0.0;
    if (invalid(lq, mu, sigma, xi, &r)) {
        return r;
    }
    if (xi == 0.0) {
        return kvt_cdf_gumbel1_lnQinv_ls(lq, mu, sigma); /* the Gumbel law */
    }
    return quantile(kvt_cdf_gumbel1_lnQinv(lq, 1.0, 1.0), mu, sigma, xi);
}
