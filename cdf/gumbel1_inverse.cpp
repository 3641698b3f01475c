// SPDX-License-Identifier: MIT
/* gumbel1_inverse.cpp
 *
 * Quantiles of the type-1 Gumbel (extreme-value type I) distribution
 *
 *   P(x) = exp(-b * exp(-a * x)),    Q(x) = 1 - P(x),
 *
 * where a is the exponent coefficient (1 / scale) and b the multiplier
 * (exp(location / scale)).  The law is proper for a > 0 and b > 0; nothing
 * here checks that.
 *
 * Method:
 *   1. A probability strictly inside (0, 1), the common case, goes straight
 *      to steps 2 to 4; there t = ln P is finite and negative.  The test is
 *      one unsigned comparison of the representation (positive, from the
 *      smallest subnormal up to the double below 1), which raises no flag.
 *      Everything else is sorted out behind it: the end point whose
 *      quantile is +inf (P == 1, Q == 0) first, then the one whose quantile
 *      is -inf (P == 0, Q == 1), by quiet equality comparisons (-0 equals 0,
 *      NaN equals nothing); the rest (NaN, P outside [0, 1], Q outside
 *      [0, 1]) takes steps 2 to 4 as well.
 *   2. t = ln P, as log(P) for the lower tail and as log1p(-Q) for the upper
 *      tail.  1 - Q is never formed: it loses the low digits of a small Q,
 *      and all of them below 2^-54 where it rounds to 1, while log1p(-Q)
 *      keeps full relative accuracy down to the smallest subnormal.
 *   3. Solving P = exp(-b * exp(-a * x)) gives x = ln(u) / a, u = -b / t,
 *      evaluated in exactly that order: one division, one logarithm, one
 *      division.  Rearrangements such as -ln(-t / b) / a or ln(u) * (1 / a)
 *      round differently and are not used.
 *   4. The quotient u can leave the range of normal doubles although the
 *      quantile is an ordinary number: Q near the smallest subnormal makes
 *      |t| tiny and u overflow; b near DBL_MAX overflows too; a tiny b
 *      makes u subnormal (digits lost) or zero.  When u is zero, subnormal,
 *      infinite or +-DBL_MAX (an overflow rounded toward zero, as under
 *      FE_DOWNWARD) while b is positive and finite and t is finite, the
 *      logarithm is split as ln(u) = ln(b) - ln(-t).  Both terms are then
 *      finite and |ln(b) - ln(-t)| > 708 with terms below 745 in magnitude,
 *      so the subtraction cannot cancel badly.  For t > 0 (P > 1, Q < 0)
 *      the split gives NaN through ln(-t), as ln of the negative u would,
 *      also where -b / t underflows to -0 and ln(u) would claim -inf.
 *      Every other u, including the zero from b = 0, the -0 from t = +inf
 *      and NaN, goes through log(u) unchanged.  The range test first asks
 *      whether u lies in [DBL_MIN, DBL_MAX), by one unsigned comparison of
 *      its representation; only a u that does not goes on to the
 *      classification and quiet comparisons.  None of them raises a flag.
 *
 * Special cases (Pinv | Qinv):
 *   P == 1          | Q == +-0          -> +inf, for any a and b, no flag
 *   P == +-0        | Q == 1            -> -inf, for any a and b, no flag
 *   P or Q NaN                          -> NaN (invalid only for a
 *                                          signalling NaN)
 *   P < 0           | Q > 1             -> NaN, invalid
 *   finite P > 1    | finite Q < 0      -> NaN for b > 0, invalid
 *   P == +inf       | Q == -inf         -> -inf for a > 0, finite b > 0
 *                                          (u = -0), divide-by-zero
 *   b == +-0, probability in (0, 1)     -> -inf for a > 0, +inf for a < 0,
 *                                          divide-by-zero
 *   b < 0, probability in (0, 1)        -> NaN, invalid (if -b / t underflows
 *                                          to -0: -inf for a > 0, +inf for
 *                                          a < 0, divide-by-zero)
 *   a == +-0                            -> +-inf or NaN by IEEE division
 *   a -> -a                             -> result negated exactly when
 *                                          rounding to nearest or toward
 *                                          zero; under FE_UPWARD/FE_DOWNWARD
 *                                          the neighbouring double (v / a
 *                                          rounds the other way)
 *
 * Accuracy:
 *   For a probability strictly inside (0, 1), a finite b > 0 and a != 0 whose
 *   exact quantile x is finite, the result is within c * 2^-53 * (|x| + 1/|a|)
 *   of x, plus 2^-1075 where |x| < 2^-1022, with c = 3, or c = 6.5 where -b /
 *   ln P leaves the normal range (|a x| > 708), in round-to-nearest and for a
 *   log and log1p within 0.99 ulp that return log1p(y) = y for |y| < 2^-1022.
 *   With correctly rounded logarithms c is about 2 and 4.11.  The errors of
 *   t and u reach the result only as an absolute error in ln(u), hence the
 *   1/|a| term: near x = 0 (u close to 1) the quantile is
 *   ill-conditioned and only the absolute bound of order 2^-53 / |a| holds.
 *   Worst measured with glibc 2.36 (10^7 samples per input regime), apart
 *   from the subnormal term:
 *     common path  2.145 units at Qinv(0x1.4b6b760ee777ep-1, 0x1.b540e2db9ea2p-2,
 *                  0x1.0acb5c51920ecp+0): got 3.6128301429486112e-05,
 *                  want 3.6128301428928384e-05
 *     split        2.363 units at Pinv(0x1.05c0c0a6252c7p-89, -0x1.67aef04185f4cp+2,
 *                  0x0.000173167f5bcp-1022): got 128.68870675736343,
 *                  want 128.68870675736341
 *   docs/accuracy.md derives the bound and has the table per regime.
 *
 * Quantiles from log-probabilities (lnPinv, lnQinv):
 *   lnPinv is steps 3 and 4 with t = lp, behind the same kind of range
 *   test (every negative finite lp), so lnPinv(log(P)) is Pinv(P) bit for
 *   bit.  lnQinv takes t = ln(1 - e^lq) as log(-expm1(lq)) for
 *   lq > -ln 2 and log1p(-exp(lq)) below, for lq in [-708, -2^-60]; for
 *   -2^-60 < lq < 0, t = log(-lq) (lq / 2 is below its last place, and
 *   expm1 of a subnormal lq would raise underflow); for lq < -708, where
 *   e^lq underflows, ln(-t) = lq to within a rounding and
 *   ln(u) = ln(mb) + ((eb ln2_hi - lq) + eb ln2_lo), b = mb 2^eb, whose
 *   middle subtraction is exact, so a quantile near 0 keeps its digits.
 *   End points: lnPinv(+-0) = +inf, lnPinv(-inf) = -inf, lnQinv(-inf) =
 *   +inf, lnQinv(+-0) = -inf; lp, lq > 0 give NaN, invalid.
 *   Accuracy: lnPinv within the bound of Pinv; lnQinv within c = 6 (9.5
 *   on the split), the bound of Qinv plus 2.89 units for the rounding of
 *   exp(lq) or expm1(lq); below lq = -708 four roundings of magnitude
 *   |ln u| and log(mb) keep c below 6 as well.  Worst measured with glibc
 *   2.36, 10^6 samples per regime (lp, lq = log(p) of five regimes above,
 *   lp, lq down to -2^-1074, and lq down to -DBL_MAX with b over all
 *   positive doubles; docs/accuracy_report_forms.txt), both in the last:
 *     lnPinv  2.363 units at lnPinv(-0x1.5220367278012p+652,
 *             -0x1.ff3fff814d28ep-3, 0x1.08a8c840fdefp-843) (split):
 *             got 4152.082251713985, want 4152.0822517139841
 *     lnQinv  3.611 units at lnQinv(-0x1.ff175fd147541p+14,
 *             0x1.cef58e58be2d2p+0, 0x1.5e13ec215022ap+94) (lq < -708):
 *             got 18123.583916080017, want 18123.583916080024
 *
 * The functions keep no state, allocate nothing, and leave errno and the
 * floating-point status flags exactly as the arithmetic leaves them.
 */

#include "ieee_guard.h"
#include "kvt_cdf.h"
#include "ln2.h"
#include "ranges.h"
#include "representation.h"

#include <cmath>

namespace {

/* One unsigned comparison of the representation of x with [lo, hi),
 * which raises no flag, not even for a signalling NaN (representation.h). */
using kvt_detail::magnitude_in;
using kvt_detail::representation_in;

/* ln 2, and in two parts, kLn2Hi + kLn2Lo (ln2.h). */
using kvt_detail::kLn2;
using kvt_detail::kLn2Hi;
using kvt_detail::kLn2Lo;

/* True for p in (0, 1): from the smallest subnormal (representation 1) up to
 * the double below 1.0 (representation 0x3ff0000000000000).  False for
 * either zero, 1, NaN and everything negative or above 1. */
inline bool inside_unit_interval(double p) noexcept
{
    return representation_in(p, 1, 0x3ff0000000000000);
}

/* The representations of [DBL_MIN, DBL_MAX): the normal doubles below the
 * largest one, which goes the careful way of step 4 too, since a quotient
 * that overflowed can round to it under directed rounding. */
constexpr std::uint64_t kOrdinaryLo = 0x0010000000000000, kOrdinaryHi = 0x7fefffffffffffff;

/* True for u in [DBL_MIN, DBL_MAX). */
inline bool ordinary_quotient(double u) noexcept
{
    return representation_in(u, kOrdinaryLo, kOrdinaryHi);
}

/* True when u = -b / t has left the normal range (zero, subnormal or
 * infinite, or +-DBL_MAX, which is what an overflow gives when rounding
 * toward zero or away from the overflow) although b is positive and finite
 * and t is finite: ln(u) is then taken as ln(b) - ln(-t).  Classification
 * and quiet comparison only. */
inline bool quotient_out_of_range(double u, double t, double b) noexcept
{
    const bool normal = magnitude_in(u, kOrdinaryLo, kOrdinaryHi);
    return !normal && std::isgreater(b, 0.0) && std::isfinite(b) && std::isfinite(t);
}

/* ln(u) for a u outside [DBL_MIN, DBL_MAX): rare, so kept out of
 * line, which leaves the common path free of its spills. */
[[gnu::noinline]] double log_of_unusual_quotient(double u, double t, double b) noexcept
{
    return quotient_out_of_range(u, t, b) ? std::log(b) - std::log(-t) : std::log(u);
}

/* Shared tail step of both quantiles: ln(-b / t) / a, for t = ln P. */
inline double quantile_from_log(double t, double a, double b) noexcept
{
    const double u = (-b) / t;
    const double v = ordinary_quotient(u) ? std::log(u) : log_of_unusual_quotient(u, t, b);
    return v / a;
}

/* True for a log-probability lp in (-inf, 0): every negative finite double,
 * from -0x1p-1074 to -DBL_MAX.  False for either zero, -inf, NaN and
 * everything positive. */
inline bool negative_finite(double lp) noexcept
{
    return representation_in(lp, 0x8000000000000001, 0xfff0000000000000);
}

/* True for lq in [-708, -2^-60] (ranges.h): exp(lq) and expm1(lq) are
 * normal there, so t = ln(1 - e^lq) is formed without underflow. */
inline bool ordinary_log_q(double lq) noexcept
{
    return kvt_detail::in_range(lq, kvt_detail::ranges::kLogQ);
}

/* t = ln(1 - e^lq) = ln P for lq in [-708, -2^-60]: log(-expm1(lq)) where
 * e^lq > 1/2, log1p(-exp(lq)) below, the switch that keeps the digits of
 * both. */
inline double log_p_of_log_q(double lq) noexcept
{
    return std::isgreater(lq, -kLn2) ? std::log(-std::expm1(lq)) : std::log1p(-std::exp(lq));
}

/* NaN, raising invalid, for a log-probability above 0 (+inf too). */
inline double above_zero(double lp) noexcept
{
    return (lp - lp) / (lp - lp);
}

/* The quantile of an lq below -708, where e^lq underflows: there
 * ln(-ln(1 - e^lq)) is lq to within a rounding (the next term, e^lq / 2,
 * is below 2^-1022), so ln(u) = ln(b) - ln(-t) = ln(b) - lq, without
 * forming e^lq.  For b positive and finite, ln(b) is taken as
 * ln(mb) + eb ln 2 (b = mb 2^eb, mb in [1/2, 1)) and the subtraction as
 * ln(mb) + ((eb ln2_hi - lq) + eb ln2_lo): eb ln2_hi is exact and so is
 * its difference with lq (both are multiples of the ulp of lq, and it
 * cannot exceed 2^53 of them without the two having the same sign), so
 * ln(b) and lq never cancel with the rounding of ln(b) in between, even
 * where the quantile is near 0. */
[[gnu::noinline]] double quantile_of_tiny_log_q(double lq, double a, double b) noexcept
{
    if (!(std::isgreater(b, 0.0) && std::isfinite(b))) {
        return (std::log(b) - lq) / a; /* NaN for b < 0, -inf for b = 0, +inf for b = inf */
    }
    int eb = 0;
    const double mb = std::frexp(b, &eb);
    const double v = std::log(mb) + ((eb * kLn2Hi - lq) + eb * kLn2Lo);
    return v / a;
}

} // namespace

extern "C" double kvt_cdf_gumbel1_Pinv(double P, double a, double b) noexcept
{
    if (inside_unit_interval(P)) {
        return quantile_from_log(std::log(P), a, b);
    }
    if (P == 1.0) {
        return HUGE_VAL; /* upper end point */
    }
    if (P == 0.0) {
        return -HUGE_VAL; /* lower end point */
    }
    return quantile_from_log(std::log(P), a, b);
}

extern "C" double kvt_cdf_gumbel1_Qinv(double Q, double a, double b) noexcept
{
    if (inside_unit_interval(Q)) {
        return quantile_from_log(std::log1p(-Q), a, b);
    }
    if (Q == 0.0) {
        return HUGE_VAL; /* upper end point */
    }
    if (Q == 1.0) {
        return -HUGE_VAL; /* lower end point */
    }
    return quantile_from_log(std::log1p(-Q), a, b);
}

extern "C" double kvt_cdf_gumbel1_lnPinv(double lp, double a, double b) noexcept
{
    if (negative_finite(lp)) {
        return quantile_from_log(lp, a, b);
    }
    if (lp == 0.0) {
        return HUGE_VAL; /* upper end point, P = 1 */
    }
    if (lp == -HUGE_VAL) {
        return -HUGE_VAL; /* lower end point, P = 0 */
    }
    return std::isgreater(lp, 0.0) ? above_zero(lp) : quantile_from_log(lp, a, b);
}

extern "C" double kvt_cdf_gumbel1_lnQinv(double lq, double a, double b) noexcept
{
    if (ordinary_log_q(lq)) {
        return quantile_from_log(log_p_of_log_q(lq), a, b);
    }
    if (lq == -HUGE_VAL) {
        return HUGE_VAL; /* upper end point, Q = 0 */
    }
    if (lq == 0.0) {
        return -HUGE_VAL; /* lower end point, Q = 1 */
    }
    if (negative_finite(lq)) {
        if (lq < kvt_detail::ranges::kLogQ.lo) {
            return quantile_of_tiny_log_q(lq, a, b);
        }
        /* -2^-60 < lq < 0: ln(-expm1(lq)) = ln(-lq) + lq / 2 + ..., and
           lq / 2 is below the last place of ln(-lq) */
        return quantile_from_log(std::log(-lq), a, b);
    }
    return std::isgreater(lq, 0.0) ? above_zero(lq) : quantile_from_log(lq, a, b);
}
