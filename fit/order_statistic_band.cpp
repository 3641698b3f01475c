// SPDX-License-Identifier: MIT
/* order_statistic_band.cpp
 *
 * Pointwise bands of the order statistics of n uniforms, for probability
 * and quantile plots: the i-th smallest of n independent uniforms follows
 * Beta(i, n + 1 - i), and the band of rank i at a confidence level is that
 * law's quantiles at (1 - level) / 2 and (1 + level) / 2.
 *
 * Method:
 *   For integer a, b with a + b = n + 1 the lower tail of Beta(a, b) is
 *     I_x(a, b) = C(n, a) x^a (1 - x)^b  CF,
 *   CF the continued fraction 1 / (1 + d1 / (1 + d2 / ...)) with
 *     d(2m)     =  m (b - m) x / ((a + 2m - 1) (a + 2m)),
 *     d(2m + 1) = -(a + m) (a + b + m) x / ((a + 2m) (a + 2m + 1)),
 *   evaluated from the top down by Lentz's recurrence, where it converges
 *   fast (x below the mean, about); above it the upper tail is the lower
 *   tail of Beta(b, a) at 1 - x.  A tail that is a sum of at most 32
 *   binomial probabilities (the upper one P(Binomial(n, x) < a), the lower
 *   one P(Binomial(n, x) >= a)) is summed instead: near the extreme ranks'
 *   far ends the fraction's partial denominators nearly cancel.  The factor C(n, a) x^a (1 - x)^(n - a) is
 *   a binomial probability, formed without cancellation as
 *     exp(s(n) - s(a) - s(n - a) - d(a, n x) - d(n - a, n (1 - x)))
 *       / sqrt(2 pi a (n - a) / n),
 *   s(k) = ln k! - (k + 1/2) ln k + k - ln sqrt(2 pi) (a table to 15, the
 *   Stirling series beyond), d(k, m) = k ln(k / m) + m - k (a series in
 *   (k - m) / (k + m) where k and m are close).  Both x and 1 - x are
 *   carried, so neither side rounds the other.
 *   Each end is found as a point below 1/2: the lower end of Beta(a, b) is
 *   x with I_x(a, b) = t, t = (1 - level) / 2, or, where I_{1/2}(a, b) < t,
 *   1 - y with y the point where Beta(b, a)'s upper tail is t; the upper
 *   end likewise (the side from the normal approximation where n >= 200
 *   puts it more than 0.1 from 1/2, else from the tail at 1/2).  Newton's iteration on the tail, with the Beta density
 *   n C(n - 1, a - 1) x^(a - 1) (1 - x)^(b - 1) as the derivative, starts
 *   from the normal approximation and keeps a bracket, halving it where a
 *   step leaves it.  The exceedance form of rank i is the band of rank
 *   n + 1 - i, ends as computed (no 1 - p).
 *
 * Special cases:
 *   n = 0                       -> KVT_FIT_OK, nothing written
 *   lo or hi NULL with n > 0    -> KVT_FIT_NULL_POINTER
 *   level NaN or not in (0, 1)  -> KVT_FIT_BAD_LEVEL, every end NaN
 *   n = 1                       -> (t, 1 - t)
 *   level below 2^-53           -> both ends the median (in order)
 *   rank 1, rank n              -> the closed forms 1 - (1 - t)^(1/n) and
 *                                  t^(1/n) come out of the same iteration
 *
 * Accuracy (tests/test_order_statistic_band.cpp, against 40-digit mpmath
 * quantiles of the Beta law, n from 1 to 10^5, levels 0.5 to 0.999):
 *   every end within 1e-13 relative.  Worst measured: 2.6e-14.
 * Cost (bench/fit_bench, band): some 4 to 8 us per rank from n = 100 to
 * 10^5; near the middle ranks the fraction takes about sqrt(n) terms, at the
 * extreme ones the sums up to 32.
 */
#include "../cdf/ieee_guard.h"
#include "kvt_fit.h"

#include <cmath>
#include <cstddef>

namespace {

constexpr double kNaN = __builtin_nan("");
constexpr double kLn2Pi = 1.8378770664093454835606594728112353;
constexpr double kFewTerms = 32.0; // tails of up to this many binomial terms are summed

// s(k) = ln k! - (k + 1/2) ln k + k - ln sqrt(2 pi), k = 1 .. 15 (40-digit
// values rounded); the Stirling series past it.
constexpr double kStirlingError[] = {
    0.0810614667953272582197, 0.0413406959554092940938, 0.0276779256849983391488,
    0.0207906721037650931115, 0.0166446911898211921632, 0.0138761288230707479987,
    0.0118967099458917700951, 0.0104112652619720964975, 0.00925546218271273291773,
    0.00833056343336287125647, 0.00757367548795184079497, 0.00694284010720952986566,
    0.00640899418800420706844, 0.00595137011275884773562, 0.00555473355196280137104,
};

double stirling_error(double k)
{
    if (k <= 15.0)
        return kStirlingError[static_cast<int>(k) - 1];
    const double r = 1.0 / (k * k);
    return (1.0 / 12 - r * (1.0 / 360 - r * (1.0 / 1260 - r * (1.0 / 1680 - r / 1188)))) / k;
}

// k ln(k / m) + m - k >= 0, k > 0, m > 0.
double deviance(double k, double m)
{
    if (std::fabs(k - m) < 0.1 * (k + m)) {
        const double v = (k - m) / (k + m), v2 = v * v;
        double s = (k - m) * v, term = 2.0 * k * v;
        for (int j = 1; j < 1000; ++j) {
            term *= v2;
            const double next = s + term / (2 * j + 1);
            if (next == s)
                break;
            s = next;
        }
        return s;
    }
    return k * std::log(k / m) + m - k;
}

// C(n, k) p^k q^(n - k), q = 1 - p carried apart, 0 <= k <= n.
double binomial_probability(double k, double n, double p, double q)
{
    // q^n and p^n from the smaller of p and q, the one given exactly
    if (k == 0.0)
        return q < p ? std::pow(q, n) : std::exp(n * std::log1p(-p));
    if (k == n)
        return p < q ? std::pow(p, n) : std::exp(n * std::log1p(-q));
    const double lc = stirling_error(n) - stirling_error(k) - stirling_error(n - k) -
                      deviance(k, n * p) - deviance(n - k, n * q);
    // ln(2 pi k (n - k) / n) from the integers (log1p(-k / n) would round k / n)
    return std::exp(lc - 0.5 * (kLn2Pi + std::log(k) + std::log(n - k) - std::log(n)));
}

// I_x(a, b) / (C(n, a) x^a (1 - x)^b), n = a + b - 1, by Lentz's recurrence.
double continued_fraction(double a, double b, double x)
{
    constexpr double tiny = 1e-300;
    auto step = [](double term, double& c, double& d) {
        d = 1.0 + term * d;
        d = std::fabs(d) < tiny ? 1.0 / tiny : 1.0 / d;
        c = 1.0 + term / c;
        if (std::fabs(c) < tiny)
            c = tiny;
        return c * d;
    };
    double c = 1.0, d = 1.0 / (1.0 - (a + b) * x / (a + 1.0)), f = d;
    for (int m = 1; m < 100000; ++m) {
        const double mm = m;
        f *= step(mm * (b - mm) * x / ((a + 2 * mm - 1) * (a + 2 * mm)), c, d);
        const double delta = step(-(a + mm) * (a + b + mm) * x / ((a + 2 * mm) * (a + 2 * mm + 1)), c, d);
        f *= delta;
        if (std::fabs(delta - 1.0) < 2e-16)
            break;
    }
    return f;
}

// Lower tail of Beta(a, b) at x (y = 1 - x) with upper = false, else the
// upper tail; a, b positive integers.
double beta_tail(double a, double b, double x, double y, bool upper)
{
    const double n = a + b - 1;
    if (x <= 0.0)
        return upper ? 1.0 : 0.0;
    if (y <= 0.0)
        return upper ? 0.0 : 1.0;
    // a tail of few binomial terms is their sum: the upper tail of Beta(a, b)
    // is P(Binomial(n, x) < a), the lower one P(Binomial(n, x) >= a); every
    // term positive, so the extreme ranks' far ends keep their precision
    // (the fraction there sums terms of both signs near x = 1)
    if (upper ? a <= kFewTerms : b <= kFewTerms) {
        double sum = 0.0;
        for (double k = upper ? 0.0 : a, last = upper ? a - 1 : n; k <= last; ++k)
            sum += binomial_probability(k, n, x, y);
        return sum;
    }
    // the side where the fraction converges fast gives its tail directly
    const bool direct = x * (a + b + 2) < a + 1;
    const double t = direct ? binomial_probability(a, n, x, y) * y * continued_fraction(a, b, x)
                            : binomial_probability(b, n, y, x) * x * continued_fraction(b, a, y);
    // t is the lower tail if direct, else the upper one
    return direct == upper ? 1.0 - t : t;
}

// The Beta(a, b) density at x, y = 1 - x.
double beta_density(double a, double b, double x, double y)
{
    const double n = a + b - 1;
    return n * binomial_probability(a - 1, n - 1, x, y);
}

// z in (0, 1/2] where the tail of Beta(a, b) (upper or lower) is t, given
// that the tail at 1/2 lies on the far side of t.
double solve(double a, double b, double t, bool upper, double start)
{
    double lo = 0.0, hi = 0.5;
    double z = start > 0.0 && start < 0.5 ? start : 0.25;
    for (int it = 0; it < 400; ++it) {
        const double f = beta_tail(a, b, z, 1.0 - z, upper) - t;
        if (f == 0.0)
            return z;
        // the lower tail rises with z, the upper one falls
        if ((f > 0.0) != upper)
            hi = z;
        else
            lo = z;
        const double slope = beta_density(a, b, z, 1.0 - z) * (upper ? -1.0 : 1.0);
        double next = slope != 0.0 ? z - f / slope : kNaN;
        // a Newton step of 1e-12 z leaves an error of order n (1e-12 z)^2
        if (std::fabs(next - z) <= 1e-12 * z)
            return next < lo ? lo : next > hi ? hi : next;
        if (!(next > lo && next < hi))
            next = lo > 0.0 ? 0.5 * (lo + hi) : 0.5 * hi;
        if (hi - lo <= 2e-16 * hi)
            return next;
        z = next;
    }
    return z;
}

// The normal approximation of Beta(a, b)'s quantile, as Newton's start,
// and its complement; u the standard normal quantile.
void normal_start(double a, double b, double u, double* x, double* y)
{
    const double s = a + b;
    const double sd = std::sqrt(a * b / (s * s * (s + 1)));
    *x = a / s + u * sd;
    *y = b / s - u * sd;
}

// The ends of Beta(a, b) at the tails t below and t above.
void beta_band(double a, double b, double t, double u, double* lo, double* hi)
{
    double sx, sy;
    // lower end: I_x(a, b) = t; the side of 1/2 from the tail there, or
    // from the start where it is far from 1/2 (n >= 200: a standard
    // deviation below 0.036, so the start is within 0.1 of the end)
    const bool small = a + b < 201.0;
    normal_start(a, b, -u, &sx, &sy);
    if (small || (sx >= 0.4 && sx <= 0.6) ? beta_tail(a, b, 0.5, 0.5, false) >= t : sx < 0.5)
        *lo = solve(a, b, t, false, sx);
    else
        *lo = 1.0 - solve(b, a, t, true, sy);
    // upper end: 1 - I_x(a, b) = t
    normal_start(a, b, u, &sx, &sy);
    if (small || (sx >= 0.4 && sx <= 0.6) ? beta_tail(a, b, 0.5, 0.5, true) <= t : sx < 0.5)
        *hi = solve(a, b, t, true, sx);
    else
        *hi = 1.0 - solve(b, a, t, false, sy);
    // a level below 2^-53 leaves the tails at 1/2 each: the two ends are the
    // median, found apart, which may fall an ulp out of order
    if (*lo > *hi) {
        const double m = *lo;
        *lo = *hi;
        *hi = m;
    }
}

// A rough standard normal quantile of 1 - t (for the start only).
double normal_upper_quantile(double t)
{
    const double w = std::sqrt(-2.0 * std::log(t));
    return w - (2.515517 + w * (0.802853 + w * 0.010328)) /
                   (1.0 + w * (1.432788 + w * (0.189269 + w * 0.001308)));
}

} // namespace

KVT_API int kvt_fit_order_statistic_band(std::size_t n, double level, int exceedance, double* lo,
                                         double* hi) KVT_NOEXCEPT
{
    if (n == 0)
        return KVT_FIT_OK;
    if (lo == nullptr || hi == nullptr) {
        if (lo != nullptr)
            for (std::size_t i = 0; i < n; ++i)
                lo[i] = kNaN;
        if (hi != nullptr)
            for (std::size_t i = 0; i < n; ++i)
                hi[i] = kNaN;
        return KVT_FIT_NULL_POINTER;
    }
    if (!(level > 0.0 && level < 1.0)) {
        for (std::size_t i = 0; i < n; ++i)
            lo[i] = hi[i] = kNaN;
        return KVT_FIT_BAD_LEVEL;
    }
    const double t = (1.0 - level) / 2.0;
    const double u = normal_upper_quantile(t);
    const double nd = static_cast<double>(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double rank = static_cast<double>(exceedance ? n - i : i + 1);
        beta_band(rank, nd + 1.0 - rank, t, u, &lo[i], &hi[i]);
    }
    return KVT_FIT_OK;
}
