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
 * Log forms, the density and the hazard (lnP, lnQ, pdf, lnpdf, hazard):
 *
 * Method:
 *   1. The same w step, classification and tail step; each function holds
 *      its own exponents of w.  lnP = -w keeps them all.  lnQ, pdf and
 *      hazard hold n >= -1020 so that w is never subnormal on the way
 *      (no underflow flag for a normal result), and n <= 1000 where the
 *      result no longer depends on w; lnpdf holds only below.
 *   2. ln w without w: on the slow path a w below 2^-1019 may be a held
 *      one, and there ln w = ln b - a x, with a x formed from the
 *      significands (no underflow); |ln w| > 706 and |ln b| <= 745, so
 *      the sum does not cancel badly.  On the common path w is normal and
 *      ln w = log(w).
 *   3. lnQ = log(-expm1(-w)) for w < ln 2, log1p(-exp(-w)) above: each
 *      form where it keeps its digits.  Below 2^-1019, lnQ = ln w - w/2 +
 *      ... is ln w to the last bit.
 *   4. pdf = a * (w * exp(-w)): w exp(-w) <= 1/e never overflows and is
 *      normal for w in [2^-1020.5, 708], so only the last product rounds
 *      a subnormal.  For w > 708 (exp(-w) subnormal) the density is
 *      (ma mw exp(r)) 2^(ea + ew + k) with a = ma 2^ea, w = mw 2^ew and
 *      -w = k ln 2 + r; for w < 2^-1019 it is a w = (ma mb exp(r))
 *      2^(ea + eb + k) with -a x = k ln 2 + r, exact in a and b however
 *      small or large they are.
 *   5. lnpdf = (log(a) + ln w) - w; where w or a x overflowed, -w or ln w
 *      alone (the other terms are below its last place).
 *   6. hazard = a * (w / expm1(w)) for w <= 709, never a quotient of the
 *      underflowed density and Q; w / expm1(w) is in (0, 1], so the
 *      product rounds once.  Above 709, Q is 1 to the last bit and the
 *      hazard is the density of step 4; at w = 0 it is its limit a.
 *
 * Special cases: the table in kvt_cdf.h.  lnP and lnQ follow P and Q
 * (the sign symmetry in a included); pdf, lnpdf and hazard give NaN and
 * raise invalid for a < 0, and 0 (lnpdf -inf) for a = +-0.
 *
 * Accuracy (round-to-nearest, exp, expm1, log, log1p within 1 ulp; w's
 * relative error u (|a x| + 3.4), u = 2^-53; docs/accuracy.md derives
 * each): lnP, lnQ within 3 (1 + kappa) ulps, pdf and hazard within
 * 4 (1 + kappa), lnpdf within 3 (1 + kappa) ulps plus
 * 3 u (|ln a| + |ln w|), with kappa_lnP = |a x| + 2,
 * kappa_lnQ = w / ((e^w - 1) |lnQ|) (|a x| + 2),
 * kappa_pdf = |1 - w| (|a x| + 2), kappa_lnpdf = kappa_pdf / |lnpdf|,
 * kappa_hazard = |1 - w e^w / (e^w - 1)| (|a x| + 2).
 *   Worst measured with glibc 2.36, 10^6 samples per regime (the five
 *   regimes of P and Q and the far tails, -ln w up to 10^5), as a
 *   fraction of the bound (docs/accuracy_report_forms.txt):
 *     lnP     0.319 at lnP(0x1.0098bdbd9c8dbp+5, 0x1.ff90fc88641d2p+2,
 *             0x1.d01948eaa6b7p-2): 248.3 ulps, kappa 258.4;
 *             got -2.0520503344761908e-112, want -2.052050334476248e-112
 *     lnQ     0.296 at lnQ(0x1.0114fb9dbf1c5p+10, -0x1.fff2cbfd4a4bp-2,
 *             0x1.d5b725c685b7ep-737): 21981 ulps, kappa 24730;
 *             got -1.5379232245860438e-21, want -1.5379232245819096e-21
 *     pdf     0.406 at pdf(0x1.6885c3c621994p-2, 0x1.4dfa6f6e4a328p+0,
 *             0x1.9f404078c52e2p+0): 1.72 ulps, kappa 0.061;
 *             got 0.47979256752740695, want 0.47979256752740684
 *     lnpdf   0.438 at lnpdf(-0x1.5dc54ebe49d09p-3, 0x1.5533ab5fae8e1p+1,
 *             0x1.4cf54e83a535fp-1): 47.7 ulps near the zero of lnpdf;
 *             got -0.019869869582276767, want -0.0198698695822766
 *     hazard  0.480 at hazard(-0x1.21f9f97fada36p+5, 0x1.f9f2d3b81f217p-4,
 *             0x1.775b93f3294bp-18): 1.92 ulps, kappa 0.0016;
 *             got 0.1234921968400876, want 0.12349219684008757
 *
 * The functions keep no state, allocate nothing and may be called from any
 * number of threads at once.
 */

#include "ieee_guard.h"
#include "kvt_cdf.h"
#include "ln2.h"
#include "ranges.h"
#include "representation.h"

#include <cfloat>
#include <climits>
#include <cmath>

namespace {

// ln 2, and ln 2 = kLn2Hi + kLn2Lo to about 2^-86 (ln2.h).
using kvt_detail::kLn2;
using kvt_detail::kLn2Hi;
using kvt_detail::kLn2Lo;

namespace ranges = kvt_detail::ranges;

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
// [2^-1020.5, 2^1020.5] in every rounding mode (ranges.h).  Each test is
// one unsigned comparison of the representation, which leaves out NaN,
// infinities, zeros and negative b and raises no flag.
inline bool common_inputs(double x, double a, double b) noexcept
{
    using kvt_detail::in_range;
    using kvt_detail::magnitude_in_range;
    return in_range(b, ranges::kCommonB) && magnitude_in_range(a, ranges::kCommonFactor) &&
           magnitude_in_range(x, ranges::kCommonFactor);
}

// -a * x for finite, non-zero a and x, without underflow on the way: 0
// where the product is below 2^-1020 (exp of it is 1, and beside ln b it is
// below the last place), +-saturated by its sign where it is at least 2^1023
// and saturated is finite, the product rounded in the current mode otherwise
// (+-inf, raising overflow, only where it exceeds the largest double).
inline double minus_product(double x, double a, double saturated = kSaturated) noexcept
{
    int ea = 0, ex = 0;
    const double ma = std::frexp(a, &ea);
    const double mx = std::frexp(x, &ex);
    const double m = (-ma) * mx; /* 1/4 <= |m| < 1 */
    const int s = ea + ex;
    if (s < -1020) {
        return 0.0; /* |a x| < 2^-1020, and exp(y) rounds to 1 */
    }
    if (s > 1024 && saturated < HUGE_VAL) {
        return m < 0.0 ? -saturated : saturated; /* |a x| >= 2^1023 */
    }
    return std::ldexp(m, s);
}

// s 2^n with n held to the tail's exponents; exact wherever s 2^n is normal.
inline double scale(double s, int n, Exponents range) noexcept
{
    return std::ldexp(s, n < range.lowest ? range.lowest : (n > range.highest ? range.highest : n));
}

// mb 2^eb * exp(y) for mb in [1/16, 1) and |y| <= 2 kSaturated, scaled by
// powers of two: k = round(y / ln 2), r = y - k ln 2, and the result is
// (mb * exp(r)) 2^(k + eb).
inline double scaled_exp(double y, double mb, int eb, Exponents range) noexcept
{
    const double k = std::round(y / kLn2);
    const double r = (y - k * kLn2Hi) - k * kLn2Lo;
    return scale(mb * std::exp(r), static_cast<int>(k) + eb, range);
}

// b * exp(y) for 0 < b < inf and |y| <= kSaturated, as w = mb 2^eb exp(y).
inline double scaled_exp(double y, double b, Exponents range) noexcept
{
    int eb = 0;
    const double mb = std::frexp(b, &eb);
    return scaled_exp(y, mb, eb, range);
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
    if (std::isgreaterequal(b, DBL_MIN) && std::isgreaterequal(std::fabs(a), ranges::kCommonFactor.lo) &&
        std::isgreaterequal(std::fabs(x), ranges::kCommonFactor.lo) && std::islessequal(std::fabs(y), ranges::kNormalExp)) {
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

// The common path of w: true, with *w = b * exp(-a * x), where the inputs
// passed the function's common test (common) and |a x| <= 638; false for
// everything else, which goes the slow way.
inline bool common_product(bool common, double x, double a, double b, double* w) noexcept
{
    if (common) {
        const double y = (-a) * x;
        if (std::islessequal(std::fabs(y), ranges::kCommonProduct)) {
            *w = b * std::exp(y);
            return true;
        }
    }
    return false;
}

// w = b * exp(-a * x) for lnP; range holds the exponents of w on which the
// function depends.  The common path is written out here rather than
// through common_product: with the flag and the out-parameter g++ moves it
// out of the fall-through, behind two taken jumps (docs/performance.md).
inline double scaled_product(double x, double a, double b, Exponents range) noexcept
{
    if (common_inputs(x, a, b)) {
        const double y = (-a) * x;
        if (std::islessequal(std::fabs(y), ranges::kCommonProduct)) {
            return b * std::exp(y);
        }
    }
    return scaled_product_slow(x, a, b, range);
}

// --- The log forms and the density -----------------------------------------

// The log forms need the exponents of w that P and Q hold away: lnP = -w
// keeps them all.  lnQ, the density and the hazard hold n >= -1020, so that
// w is never subnormal on the way (s 2^-1020 >= 2^-1022); a w below
// kHeldBelow may be such a held value, and there ln w is taken as
// ln b - a x instead of log(w).  Above, the density and the hazard hold
// n <= 1000, where every w gives them 0 (2^-1074 rounding up), and lnQ holds
// it for the same reason (-0, or -2^-1074 rounding down); lnpdf = ... - w
// keeps every exponent above.
constexpr Exponents kExponentsAll = {INT_MIN, INT_MAX};
constexpr Exponents kExponentsLogQ = {-1020, 1000};
constexpr Exponents kExponentsLogDensity = {-1020, INT_MAX};
using ranges::kHeldBelow;

// exp(-w) is normal for w <= kNormalExp, so w exp(-w) is normal for w in
// [2^-1020.5, kNormalExp]; expm1(w) is finite for w <= kFiniteExpm1.
using ranges::kFiniteExpm1;
using ranges::kNormalExp;

// ln Q from w, where w is the true w or a held one of the same result: the
// switch at w = ln 2 keeps the digits of both forms (-expm1(-w) <= 1/2 is
// exact to its last bit and its logarithm is at least ln 2 in magnitude;
// above it, exp(-w) <= 1/2 and log1p keeps the digits of ln(1 - e^-w)).
inline double log_q_of(double w) noexcept
{
    return std::isless(w, kLn2) ? std::log(-std::expm1(-w)) : std::log1p(-std::exp(-w));
}

// ln w for a w below kHeldBelow on the slow path (zero, or possibly held):
// ln b - a x, with the product formed without underflow.  It is far from
// cancelling: |ln w| > 706 and |ln b| <= 745.  w = 0 comes from b = 0 or an
// infinite product; its logarithm is -inf, raising divide-by-zero.  Where
// -a x overflows (to -inf, or to -DBL_MAX under a directed rounding) it is
// the result: ln b is far below its last place, and adding it would step
// off -DBL_MAX under FE_UPWARD.
double log_of_small_product(double w, double x, double a, double b) noexcept
{
    if (w == 0.0) {
        return std::log(w);
    }
    const double y = (a == 0.0 || x == 0.0) ? 0.0 : minus_product(x, a, HUGE_VAL);
    return std::isless(std::fabs(y), DBL_MAX) ? std::log(b) + y : y;
}

// True for the inputs of the density functions' common path: those of P and
// Q with a positive (its representation, not its magnitude, in range).
inline bool common_density_inputs(double x, double a, double b) noexcept
{
    using kvt_detail::in_range;
    using kvt_detail::magnitude_in_range;
    return in_range(b, ranges::kCommonB) && in_range(a, ranges::kCommonFactor) &&
           magnitude_in_range(x, ranges::kCommonFactor);
}

// The slow path of the density functions up to w: a NaN argument gives NaN
// (nothing raised for a quiet one), a < 0 (a = -inf too) gives NaN and
// raises invalid, as b < 0 does in the product; a = -0 acts as +0.  Then
// w is the slow product held to range.  Returns false with *r the result
// where one of the checks decides or w is NaN, true with *r = w otherwise.
inline bool density_product(double x, double& a, double b, Exponents range, double* r) noexcept
{
    if (std::isnan(x) || std::isnan(a) || std::isnan(b)) {
        *r = x + a + b;
        return false;
    }
    if (std::isless(a, 0.0)) {
        *r = (a - a) / (a - a); /* domain error: NaN, invalid */
        return false;
    }
    a = std::fabs(a);
    *r = scaled_product_slow(x, a, b, range);
    return !std::isnan(*r);
}

// a w exp(-w) for a >= 0 finite and w > kNormalExp, where exp(-w) is
// subnormal or zero: with a = ma 2^ea and w = mw 2^ew, (ma mw exp(-w))
// scaled by 2^(ea + ew).  Beyond 2 kSaturated the result is 0 whatever a.
double density_of_large_w(double a, double w) noexcept
{
    int ea = 0, ew = 0;
    const double ma = std::frexp(a, &ea);
    const double mw = std::frexp(w, &ew);
    return scaled_exp(-std::fmin(w, 2.0 * kSaturated), ma * mw, ea + ew, kExponentsAll);
}

[[gnu::noinline]] double pdf_slow(double x, double a, double b) noexcept
{
    double w = 0.0;
    if (!density_product(x, a, b, kExponentsLogQ, &w)) {
        return w;
    }
    if (w == 0.0 || std::isinf(w)) {
        return 0.0; /* the density's limit at both ends, for every a >= 0 */
    }
    if (w < kHeldBelow) {
        /* exp(-w) is 1: the density is a w = (ma mb exp(-a x)) 2^(ea + eb),
           exact in a and b however small w is; w > 0 here, so b, a and x
           are finite and a x is not saturated beyond what matters */
        int ea = 0, eb = 0;
        const double ma = std::frexp(a, &ea);
        const double mb = std::frexp(b, &eb);
        const double y = (a == 0.0 || x == 0.0) ? 0.0 : minus_product(x, a, 2.0 * kSaturated);
        return scaled_exp(std::fmax(y, -2.0 * kSaturated), ma * mb, ea + eb, kExponentsAll);
    }
    if (w <= kNormalExp) {
        return a * (w * std::exp(-w));
    }
    return density_of_large_w(a, w);
}

[[gnu::noinline]] double lnpdf_slow(double x, double a, double b) noexcept
{
    double w = 0.0;
    if (!density_product(x, a, b, kExponentsLogDensity, &w)) {
        return w;
    }
    if (std::isinf(a)) {
        return -HUGE_VAL; /* w is 0 or inf, and the density 0 */
    }
    if (!(w < DBL_MAX)) {
        return -w; /* w overflowed (to inf, or to DBL_MAX under a directed rounding) */
    }
    const double log_w = w < kHeldBelow ? log_of_small_product(w, x, a, b) : std::log(w);
    if (!std::isless(std::fabs(log_w), DBL_MAX)) {
        return log_w; /* a x overflowed */
    }
    return (std::log(a) + log_w) - w;
}

[[gnu::noinline]] double hazard_slow(double x, double a, double b) noexcept
{
    double w = 0.0;
    if (!density_product(x, a, b, kExponentsLogQ, &w)) {
        return w;
    }
    if (w == 0.0) {
        return a; /* the limit w / expm1(w) -> 1 */
    }
    if (w <= kFiniteExpm1) {
        return a * (w / std::expm1(w));
    }
    return std::isinf(w) ? 0.0 : density_of_large_w(a, w); /* Q is 1 to the last bit */
}

} // namespace

// P and Q take the common path of scaled_product written out, with each
// negation on it a subtraction from 0: a is not zero there and w, like
// expm1(-w), is normal, so 0 - a, 0 - w and 0 - expm1(-w) are the exact
// negations in every rounding mode, raising nothing.  A negation takes the
// sign mask, a constant that g++ loads before the call of exp and keeps on
// the stack across it; without one the common path keeps no stack frame
// and P calls its last exp as a tail call.  The slow path negates as ever
// (a NaN w keeps its sign there).
extern "C" double kvt_cdf_gumbel1_P(double x, double a, double b) noexcept
{
    if (common_inputs(x, a, b)) {
        const double y = (0.0 - a) * x;
        if (std::islessequal(std::fabs(y), ranges::kCommonProduct)) {
            return std::exp(0.0 - b * std::exp(y));
        }
    }
    return std::exp(-scaled_product_slow(x, a, b, kExponentsP));
}

extern "C" double kvt_cdf_gumbel1_Q(double x, double a, double b) noexcept
{
    if (common_inputs(x, a, b)) {
        const double y = (0.0 - a) * x;
        if (std::islessequal(std::fabs(y), ranges::kCommonProduct)) {
            return 0.0 - std::expm1(0.0 - b * std::exp(y));
        }
    }
    return -std::expm1(-scaled_product_slow(x, a, b, kExponentsQ));
}

extern "C" double kvt_cdf_gumbel1_lnP(double x, double a, double b) noexcept
{
    return -scaled_product(x, a, b, kExponentsAll);
}

extern "C" double kvt_cdf_gumbel1_lnQ(double x, double a, double b) noexcept
{
    double w = 0.0;
    if (common_product(common_inputs(x, a, b), x, a, b, &w)) {
        return log_q_of(w);
    }
    w = scaled_product_slow(x, a, b, kExponentsLogQ);
    /* a quiet comparison: a NaN w raises nothing */
    return std::isless(w, kHeldBelow) ? log_of_small_product(w, x, a, b) : log_q_of(w);
}

extern "C" double kvt_cdf_gumbel1_pdf(double x, double a, double b) noexcept
{
    double w = 0.0;
    if (common_product(common_density_inputs(x, a, b), x, a, b, &w) &&
        std::islessequal(w, kNormalExp)) {
        return a * (w * std::exp(-w));
    }
    return pdf_slow(x, a, b);
}

extern "C" double kvt_cdf_gumbel1_lnpdf(double x, double a, double b) noexcept
{
    double w = 0.0;
    if (common_product(common_density_inputs(x, a, b), x, a, b, &w)) {
        return (std::log(a) + std::log(w)) - w;
    }
    return lnpdf_slow(x, a, b);
}

extern "C" double kvt_cdf_gumbel1_hazard(double x, double a, double b) noexcept
{
    double w = 0.0;
    if (common_product(common_density_inputs(x, a, b), x, a, b, &w) &&
        std::islessequal(w, kFiniteExpm1)) {
        return a * (w / std::expm1(w));
    }
    return hazard_slow(x, a, b);
}
