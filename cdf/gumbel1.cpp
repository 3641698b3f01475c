// SPDX-License-Identifier: MIT
/* gumbel1.cpp
 *
 * Distribution functions of the type-1 Gumbel (extreme-value type I)
 * distribution
 *
 *   P(x) = exp(-b * exp(-a * x)),    Q(x) = 1 - P(x),
 *
 * where a is the exponent coefficient (1 / scale) and b the multiplier
 * (exp(location / scale)).  The law is proper for a > 0 and b > 0.
 *
 * Method:
 *   1. Both tails share one step, w = b * exp(-a * x), computed with its
 *      relative accuracy wherever w is representable.  Then P = exp(-w) and
 *      Q = -expm1(-w); 1 - P is never formed, so a tiny Q keeps all its
 *      digits down to the subnormals.  The two tails differ only in that
 *      last line and in the exponents of w they keep (step 4).
 *   2. Common path, after one classification: b in [2^-100, 2^100], |a| and
 *      |x| in [2^-511, 2^511] (so the product a * x is a normal double below
 *      2^1022), and |y| <= 638 for y = -a * x.  Then w = b * exp(y), one
 *      multiplication, one exp and one multiplication, stays within
 *      [2^-1020.5, 2^1020.5] in every rounding mode: nothing on the way
 *      underflows or overflows.  The input x = 0 takes the path below,
 *      which is exact there.
 *   3. Everything else, in this order:
 *      - a NaN argument gives NaN (x + a + b);
 *      - b < 0, -inf included, gives NaN, raising invalid; b = -0 acts as +0;
 *      - b = 0 or b = +inf: w = b while a * x is finite; otherwise w is
 *        b * exp(-a * x) with the exact product (0, inf or NaN);
 *      - an infinite a or x: the exact product, NaN for 0 * inf;
 *      - y = -a * x without underflow or overflow on the way: with
 *        a = ma 2^ea and x = mx 2^ex, y = (-ma * mx) 2^(ea + ex); 0 where
 *        the product is below 2^-1020 (exp(y) is then 1 to the last bit),
 *        and +-2000 by its sign where it is at least 2^1023;
 *      - the plain product: where b is normal, |a| and |x| are at least
 *        2^-511 and |y| <= 708, w = b * exp(y) as on the common path (exp(y)
 *        is normal), once the exponents of b and exp(y) show that w stays
 *        within the tail's exponents (step 4);
 *      - otherwise exp(y) is scaled by powers of two, which is exact:
 *        y is clamped to [-2000, 2000] (beyond +-1460 no tail depends on y,
 *        whatever b), k = round(y / ln 2), r = (y - k ln2_hi) - k ln2_lo
 *        (ln2_hi has its low 20 bits zero, so k ln2_hi and the first
 *        subtraction are exact for |k| < 2^20), and with b = mb 2^eb,
 *        w = (mb * exp(r)) 2^(k + eb).  The scaling rounds only where w is
 *        subnormal.  ln(b) is never taken: its rounding would cost up to
 *        745 ulps of w at a subnormal b.
 *   4. Each tail keeps the exponents n of w = s 2^n (s in [1/4, 2)) on
 *      which its result depends in some rounding mode, and holds n inside
 *      them: P keeps [-1000, 1000], Q keeps n <= 1000.  Below 2^-999 every
 *      w gives P = 1, or 1 - 2^-53 rounding down or toward zero; above
 *      2^998 every w gives P = 0 (2^-1074 rounding up) and Q = 1 (1 - 2^-53
 *      rounding up or toward zero), so the held w gives the same result in
 *      every mode as the exact one, without an underflow or overflow on the
 *      way to it.  A tiny Q is w itself and keeps every exponent.
 *   The product -a * x is formed as (-a) * x, the same exact value as
 *   a * (-x), so P(x, -a, b) and P(-x, a, b) are equal bit for bit in every
 *   rounding mode for non-NaN arguments, and so are the Q; only the sign of
 *   a NaN result may differ between them.  All tests are quiet comparisons,
 *   classifications and comparisons of the representation.
 *
 * Special cases (P | Q), for finite b > 0 unless stated:
 *   any NaN argument                 -> NaN | NaN   (nothing raised for quiet NaN)
 *   b < 0 (b = -inf too)             -> NaN | NaN   invalid
 *   a > 0: x = +inf                  -> 1   | +0
 *   a > 0: x = -inf                  -> +0  | 1
 *   a = +-0, finite x                -> exp(-b) | -expm1(-b)
 *   a = +-0, infinite x              -> NaN | NaN   invalid (0 * inf)
 *   a = +-inf, x = +-0               -> NaN | NaN   invalid
 *   a = +-inf, x != 0                -> by the sign of a * x: 1 | +0 where
 *                                       a * x > 0, +0 | 1 where a * x < 0
 *   b = +-0                          -> 1   | +0, NaN where -a * x = +inf
 *   b = +inf                         -> +0  | 1,  NaN where -a * x = -inf
 *   (x, -a, b) against (-x, a, b)    -> the same result, bit for bit (the
 *                                       sign of a NaN may differ)
 *   Apart from b < 0, a domain error (NaN, invalid), nothing is validated.
 *
 * Floating-point environment, in every rounding mode: a result that is
 * normal and strictly inside (0, 1) raises no flag but inexact and leaves
 * errno unchanged; the one exception is a result of DBL_MIN rounded up from
 * a tiny exact value, which raises underflow as IEEE 754 has every tiny
 * inexact result do.  A result of 0, 1 or a subnormal may raise underflow
 * and inexact, and the math library may set errno to ERANGE; it never raises
 * invalid, divide-by-zero or overflow.  A NaN result raises invalid exactly
 * when it is made from non-NaN arguments (b < 0, 0 * inf); a quiet NaN
 * argument raises nothing.  Results follow the rounding mode: every step
 * rounds in it.
 *
 * Accuracy:
 * <!-- cdf-bound -->
 * For finite x and a and a finite b > 0, P and Q are within 3 (1 + kappa)
 * ulps of the exact value for the arguments as given (the ulp of a
 * subnormal result being 2^-1074), where w is the exact b exp(-a x),
 * kappa_P = w (|a x| + 2) and kappa_Q = w / (e^w - 1) (|a x| + 2), in
 * round-to-nearest and for an exp and expm1 within 1 ulp.
 * <!-- /cdf-bound -->
 *   With u = 2^-53 and exp and expm1 within E ulps, the relative error of w
 *   is at most u (|a x| + 2E + 1) on the common path and the plain product
 *   and u (|a x| + 2E + 1.4) on the scaled one (plus 2^-1075 where w is
 *   subnormal).  P is then within E + w (|a x| + 2E + 1.4) ulps and Q within
 *   E + w / (e^w - 1) (|a x| + 2E + 1.4) ulps, inside 3 (1 + kappa) for
 *   E = 1.  docs/accuracy.md derives this.
 *   Worst measured with glibc 2.36, 10^7 samples per regime and tail, as a
 *   fraction of the bound 3 (1 + kappa):
 *     common path  0.326 at Q(0x1.02138e109292bp+11, 0x1.fe913eaa9e5e8p-3,
 *                  0x1.799ae2eadbe25p-3): 505.8 ulps, kappa 516.7;
 *                  got 5.3782347178822179e-225, want 5.3782347178825214e-225
 *     scaled       0.325 at Q(0x1.01f48bfd0e11ap+552, 0x1.02c8b575a3999p-543,
 *                  0x1.50c3520529cc3p-2): 510.8 ulps, kappa 523.5;
 *                  got 1.0551011124758714e-227, want 1.0551011124759312e-227
 *     kappa <= 1   1.310 ulps at P(0x1.bf06c5fdb04ebp-1, 0x1.320d1c5e49f59p+5,
 *                  0x1.061c76ecdf854p+43): got 0.97231033755857654,
 *                  want 0.97231033755857643
 *   A subnormal result is within 3 (1 + kappa) 2^-1074, not a flat
 *   3 * 2^-1074.  A subnormal P needs w > 708, so kappa_P > 1400 (worst
 *   measured 74185 * 2^-1074 at kappa 4.4e5).  A subnormal Q has kappa_Q =
 *   |a x| + 2 to first order, above 710 for b >= 1 (worst measured
 *   482 * 2^-1074 at kappa 1230), but small for b near or below DBL_MIN:
 *   Q(1, 1, 1e-310) is subnormal with kappa 3, and within 3 (1 + kappa)
 *   2^-1074 all the same.
 *
 * The functions keep no state, allocate nothing and may be called from any
 * number of threads at once.
 */

#include "ieee_guard.h"
#include "kvt_cdf.h"
#include "representation.h"

#include <cfloat>
#include <climits>
#include <cmath>

namespace {

// ln 2 = kLn2Hi + kLn2Lo to about 2^-86; kLn2Hi has 33 significant bits.
constexpr double kLn2Hi = 0x1.62e42fee00000p-1;
constexpr double kLn2Lo = 0x1.a39ef35793c76p-33;
constexpr double kLn2 = 0x1.62e42fefa39efp-1;

// |y| is clamped to this before the scaling: beyond +-1460 neither tail
// depends on y, whatever b.
constexpr double kSaturated = 2000.0;

// The exponents n of w = s 2^n, s in [1/4, 2), over which a tail still
// depends on n in some rounding mode.  Outside them w is replaced by
// s 2^lowest or s 2^highest, a normal double that gives the same result in
// every mode: exp(-w) is 1 (or 1 - 2^-53 rounding down or toward zero) for
// every w below 2^-999 and 0 (2^-1074 rounding up) for every w above 2^998;
// -expm1(-w) is 1 (or 1 - 2^-53) above 2^998.  A tiny Q is w itself, so Q
// keeps every exponent below.
struct Exponents {
    int lowest, highest;
};
constexpr Exponents kExponentsP = {-1000, 1000};
constexpr Exponents kExponentsQ = {INT_MIN, 1000};

// True for the inputs of the common path: a * x is a normal double below
// 2^1022 in magnitude, and with |y| <= 638 b * exp(y) stays within
// [2^-1020.5, 2^1020.5] in every rounding mode.  b in [2^-100, 2^100] and
// |a|, |x| in [2^-511, 2^511], each one unsigned comparison of the
// representation (0x39b0000000000000 is 2^-100, 0x4630000000000000 2^100,
// 0x2000000000000000 2^-511, 0x5fe0000000000000 2^511), which leaves out
// NaN, infinities, zeros and negative b and raises no flag.
inline bool common_inputs(double x, double a, double b) noexcept
{
    using kvt_detail::magnitude_in;
    using kvt_detail::representation_in;
    return representation_in(b, 0x39b0000000000000, 0x4630000000000001) &&
           magnitude_in(a, 0x2000000000000000, 0x5fe0000000000001) &&
           magnitude_in(x, 0x2000000000000000, 0x5fe0000000000001);
}

// -a * x for finite, non-zero a and x, without underflow or overflow on the
// way: 0 where the product is below 2^-1020 (exp of it is 1), +-kSaturated
// by its sign where it is above 2^1024, the product rounded in the current
// mode otherwise.
inline double minus_product(double x, double a) noexcept
{
    int ea = 0, ex = 0;
    const double ma = std::frexp(a, &ea);
    const double mx = std::frexp(x, &ex);
    const double m = (-ma) * mx; /* 1/4 <= |m| < 1 */
    const int s = ea + ex;
    if (s < -1020) {
        return 0.0; /* |a x| < 2^-1020, and exp(y) rounds to 1 */
    }
    if (s > 1024) {
        return m < 0.0 ? -kSaturated : kSaturated; /* |a x| >= 2^1023 */
    }
    return std::ldexp(m, s);
}

// s 2^n with n held to the tail's exponents; exact wherever s 2^n is normal.
inline double scale(double s, int n, Exponents range) noexcept
{
    return std::ldexp(s, n < range.lowest ? range.lowest : (n > range.highest ? range.highest : n));
}

// b * exp(y) for 0 < b < inf and |y| <= kSaturated, scaled by powers of
// two: k = round(y / ln 2), r = y - k ln 2, and with b = mb 2^eb,
// w = (mb * exp(r)) 2^(k + eb).
inline double scaled_exp(double y, double b, Exponents range) noexcept
{
    const double k = std::round(y / kLn2);
    const double r = (y - k * kLn2Hi) - k * kLn2Lo;
    int eb = 0;
    const double mb = std::frexp(b, &eb);
    return scale(mb * std::exp(r), static_cast<int>(k) + eb, range);
}

// The slow path of w = b * exp(-a * x): everything but the common inputs.
// Kept out of line, which leaves the common path free of its spills.
[[gnu::noinline]] double scaled_product_slow(double x, double a, double b, Exponents range) noexcept
{
    if (std::isnan(x) || std::isnan(a) || std::isnan(b)) {
        return x + a + b; /* NaN; quiet NaN raises nothing */
    }
    if (std::isless(b, 0.0)) {
        return (b - b) / (b - b); /* domain error: NaN, invalid */
    }
    b = std::fabs(b); /* b = -0 acts as +0 */
    const bool finite_product = std::isfinite(a) && std::isfinite(x);
    if (b == 0.0 || std::isinf(b)) {
        /* exp(-a x) is a positive real while a x is finite */
        return finite_product ? b : b * std::exp((-a) * x);
    }
    if (!finite_product) {
        const double y = (-a) * x; /* exact: +-inf, or NaN for 0 * inf */
        return std::isnan(y) ? y : b * std::exp(y);
    }
    const double y = (a == 0.0 || x == 0.0) ? 0.0 : minus_product(x, a);
    if (std::isgreaterequal(b, DBL_MIN) && std::isgreaterequal(std::fabs(a), 0x1p-511) &&
        std::isgreaterequal(std::fabs(x), 0x1p-511) && std::islessequal(std::fabs(y), 708.0)) {
        /* the plain b * exp(y) with exp(y) normal: its one rounding of the
           product wherever the tail depends on w */
        const double e = std::exp(y);
        int eb = 0, ee = 0;
        const double mb = std::frexp(b, &eb);
        const double me = std::frexp(e, &ee);
        const int n = eb + ee; /* b e in [2^(n-2), 2^n) */
        return n >= range.lowest && n <= range.highest ? b * e : scale(mb * me, n, range);
    }
    return scaled_exp(std::fmin(std::fmax(y, -kSaturated), kSaturated), b, range);
}

// w = b * exp(-a * x), shared by both tails; range holds the exponents of w
// on which the tail depends.
inline double scaled_product(double x, double a, double b, Exponents range) noexcept
{
    if (common_inputs(x, a, b)) {
        const double y = (-a) * x;
        if (std::islessequal(std::fabs(y), 638.0)) {
            return b * std::exp(y);
        }
    }
    return scaled_product_slow(x, a, b, range);
}

} // namespace

extern "C" double kvt_cdf_gumbel1_P(double x, double a, double b) noexcept
{
    return std::exp(-scaled_product(x, a, b, kExponentsP));
}

extern "C" double kvt_cdf_gumbel1_Q(double x, double a, double b) noexcept
{
    return -std::expm1(-scaled_product(x, a, b, kExponentsQ));
}
