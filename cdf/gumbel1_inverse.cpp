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
 * The functions keep no state, allocate nothing, and leave errno and the
 * floating-point status flags exactly as the arithmetic leaves them.
 */

#include "ieee_guard.h"
#include "kvt_cdf.h"
#include "representation.h"

#include <cmath>

namespace {

/* One unsigned comparison of the representation of x with [lo, hi),
 * which raises no flag, not even for a signalling NaN (representation.h). */
using kvt_detail::magnitude_in;
using kvt_detail::representation_in;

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
