// SPDX-License-Identifier: MIT
/* gev_core.h - the reduced variable of the generalized extreme-value law,
 * shared by its distribution functions and its fit.
 *
 * With z = (x - mu) / sigma and t = xi z, the GEV distribution function is
 * the standard Gumbel one of
 *
 *   y = log1p(xi z) / xi = z * (log1p(t) / t),
 *
 * P = exp(-exp(-y)), and y -> z as xi -> 0.  The second form is accurate
 * for every t, tiny t included, as long as the product t = xi z is formed
 * without underflow: log1p(t) / t is 1 - t/2 + t^2/3 - ..., insensitive to
 * the rounding of t near 0, and 1 to the last bit for |t| < 2^-60 (where
 * the product may also be subnormal or zero), so there y = z exactly, with
 * no loss of digits in between and no switch to a Gumbel approximation.
 *
 * Near the end point of the support (t near -1) the digits of 1 + t count:
 * there 1 + xi z is formed by one fused multiply-add, whose sign is exact
 * (the exact product of two doubles has at most 106 significant bits, so
 * 1 + xi z is either 0 or at least 2^-106 in magnitude where it matters),
 * and y = log(1 + xi z) / xi.
 *
 * Everything here is inline, pure and raises only what its arithmetic
 * raises.  The interface is stable: the GEV fit relies on it.
 */
#ifndef KVT_CDF_GEV_CORE_H
#define KVT_CDF_GEV_CORE_H

#include <cfloat>
#include <cmath>

namespace kvt_detail {

/* 1 + xi z rounded once.  Its sign is that of the exact value: > 0 inside
 * the support, 0 exactly at its end point mu - sigma / xi, < 0 beyond. */
inline double gev_one_plus(double z, double xi) noexcept
{
    return std::fma(xi, z, 1.0);
}

/* log1p(t) / t for t > -1, with its limit 1 at t = 0 (returned for every
 * |t| < 2^-60, where the ratio is 1 to the last bit).  0 for t = +inf. */
inline double log1p_ratio(double t) noexcept
{
    if (std::isless(std::fabs(t), 0x1p-60)) {
        return 1.0;
    }
    return std::isinf(t) ? 0.0 : std::log1p(t) / t;
}

/* The reduced variable y = log1p(xi z) / xi for finite z and xi, with its
 * limit z at xi = 0 (either sign):
 *   - |xi z| < 2^-60 (the product tiny, subnormal or zero): y = z;
 *   - xi z < -1/2: y = log(1 + xi z) / xi, 1 + xi z by one fused
 *     multiply-add; at the end point (1 + xi z = 0) and beyond it, y is
 *     -inf for xi > 0 (below the lower end point) and +inf for xi < 0
 *     (above the upper one), the limits of y there;
 *   - xi z > 1/2: y = log1p(xi z) / xi, or (ln|xi| + ln|z|) / xi where
 *     the product overflowed;
 *   - otherwise (|xi z| <= 1/2) y = z * (log1p(t) / t).
 * The relative error of y is a few ulps, plus the condition of y on the
 * rounding of z, |z| / (|y| (1 + xi z)), near the end point. */
inline double gev_reduced(double z, double xi) noexcept
{
    const double t = xi * z;
    if (xi == 0.0 || std::isless(std::fabs(t), 0x1p-60)) {
        return z; /* the Gumbel, infinite z too; and z = +-0 */
    }
    if (t < -0.5) {
        const double s = gev_one_plus(z, xi);
        if (!(s > 0.0)) {
            return xi > 0.0 ? -HUGE_VAL : HUGE_VAL; /* at or beyond the end point */
        }
        return std::log(s) / xi;
    }
    if (t > 0.5) {
        /* log1p(t) / xi: the rounding of t reaches y divided by log1p(t);
           where the product overflowed, log1p(t) = ln|xi| + ln|z| */
        return (t < HUGE_VAL ? std::log1p(t) : std::log(std::fabs(xi)) + std::log(std::fabs(z))) / xi;
    }
    return z * (std::log1p(t) / t);
}

/* 1 + xi (x - mu) / sigma from the level itself, for finite x, mu and xi
 * and finite sigma > 0 where x - mu does not overflow, with a relative
 * error of a few ulps even where x is near the end point and z = (x - mu) /
 * sigma would carry its roundings into it: x - mu = dh + dl exactly (two
 * sums), sigma + xi dh by one fused multiply-add, plus xi dl, over sigma.
 * The sign is exact wherever 1 + xi z is above 2^-50 |xi z|. */
inline double gev_one_plus_exact(double x, double mu, double sigma, double xi) noexcept
{
    const double dh = x - mu;
    const double bv = dh - x; /* Knuth's two-sum of x and -mu */
    const double dl = (x - (dh - bv)) + (-mu - bv);
    return (std::fma(xi, dh, sigma) + xi * dl) / sigma;
}

/* The derivative of y with respect to xi at fixed z,
 *   dy/dxi = (z / (1 + xi z) - y) / xi = z^2 * g(t),
 *   g(t) = (t / (1 + t) - log1p(t)) / t^2 = -1/2 + 2t/3 - 3t^2/4 + ...,
 * for 1 + xi z > 0, without the cancellation of the first form near
 * xi = 0: g is summed from its series for |t| < 1/8 (to 2^-56), and from
 * the closed form above, where the two terms no longer cancel badly. */
inline double gev_reduced_dxi(double z, double xi) noexcept
{
    const double t = xi * z;
    double g = 0.0;
    if (std::isless(std::fabs(t), 0.125)) {
        /* g(t) = sum_{k>=0} (-1)^(k+1) (k+1) / (k+2) t^k */
        double term = 0.0;
        for (int k = 18; k >= 0; --k) {
            const double c = static_cast<double>(k + 1) / static_cast<double>(k + 2);
            term = (k % 2 == 0 ? -c : c) + t * term;
        }
        g = term;
    } else {
        g = (t / gev_one_plus(z, xi) - std::log1p(t)) / (t * t);
    }
    return (z * z) * g;
}

/* y for the level x itself: gev_reduced(z, xi) with z = (x - mu) / sigma,
 * except near the end point (xi z < -1/2), where y = log(1 + xi z) / xi
 * takes 1 + xi z from gev_one_plus_exact, so the rounding of z does not
 * reach it; at and beyond the end point y is -inf (xi > 0) or +inf
 * (xi < 0).  Same conditions as gev_one_plus_exact. */
inline double gev_reduced_of_level(double x, double mu, double sigma, double xi, double z) noexcept
{
    if (xi != 0.0 && xi * z < -0.5) {
        const double s = gev_one_plus_exact(x, mu, sigma, xi);
        if (!(s > 0.0)) {
            return xi > 0.0 ? -HUGE_VAL : HUGE_VAL;
        }
        return std::log(s) / xi;
    }
    return gev_reduced(z, xi);
}

} // namespace kvt_detail

#endif
