// SPDX-License-Identifier: MIT
/* ranges.h - every range of an argument or an intermediate value that
 * chooses a path in the distribution functions and the quantiles, scalar
 * and vector, each written once with the reason for its ends.
 *
 * The scalar functions (gumbel1.cpp, gumbel1_inverse.cpp), the vector
 * kernels (array_kernels.h) and the tests read the bounds from here, and a
 * test (tests/test_ranges_text.cpp) checks the figures that docs/vector.md
 * and include/kvt_cdf.h state against them.  A range is a closed interval
 * [lo, hi] of doubles on one side of zero; its test is one unsigned
 * comparison of the representation (representation.h), whose ends are
 * computed here at compile time, so the comparisons are against literal
 * constants as if written out by hand.
 */
#ifndef KVT_CDF_RANGES_H
#define KVT_CDF_RANGES_H

#include "representation.h"

#include <cfloat>
#include <cstdint>

namespace kvt_detail {

/* The representation of a normal double or a zero, at compile time: every
 * step (halving, doubling, subtracting 1 from a number in [1, 2), scaling
 * by 2^52) is exact, so no rounding mode can change it. */
constexpr std::uint64_t representation_of(double x) noexcept
{
    const std::uint64_t sign = x < 0.0 ? std::uint64_t{1} << 63 : 0;
    double m = x < 0.0 ? -x : x;
    if (m == 0.0) {
        return sign;
    }
    int e = 0;
    while (m >= 2.0) {
        m /= 2.0;
        ++e;
    }
    while (m < 1.0) {
        m *= 2.0;
        --e;
    }
    return sign | (static_cast<std::uint64_t>(e + 1023) << 52) |
           static_cast<std::uint64_t>((m - 1.0) * 0x1p52);
}

/* [lo, hi], both ends normal and of one sign (or +0 as lo), and its
 * representations [first, past): for negative doubles the representation
 * grows with the magnitude, so the end nearer zero comes first.  Made by
 * range() into a constexpr object, so that first and past are constants
 * (a constexpr function called at run time is not folded under
 * -frounding-math). */
struct Range {
    double lo, hi;
    std::uint64_t first, past;
};

constexpr Range range(double lo, double hi) noexcept
{
    return lo < 0.0 ? Range{lo, hi, representation_of(hi), representation_of(lo) + 1}
                    : Range{lo, hi, representation_of(lo), representation_of(hi) + 1};
}

/* True for x in r, NaN never (one integer comparison, no flag raised). */
inline bool in_range(double x, Range r) noexcept
{
    return representation_in(x, r.first, r.past);
}

/* True for |x| in r (r positive), NaN never. */
inline bool magnitude_in_range(double x, Range r) noexcept
{
    return magnitude_in(x, r.first, r.past);
}

namespace ranges {

// --- The distribution functions, the log forms, the density, the hazard ---

/* b on the common path of P, Q, lnP, lnQ, pdf, lnpdf and hazard, scalar
 * and vector.  With |a x| <= kCommonProduct, w = b exp(-a x) lies within
 * 2^100 e^638 < 2^1020.5 and its inverse in every rounding mode, so
 * nothing on the way to w underflows or overflows. */
constexpr Range kCommonB = range(0x1p-100, 0x1p100);

/* |a| and |x| on the same common path (a itself for the density, its log
 * and the hazard, where a < 0 is a domain error): the product a x is then a
 * normal double of magnitude below 2^1022, never subnormal. */
constexpr Range kCommonFactor = range(0x1p-511, 0x1p511);

/* The largest |a x| of the common path and of the vector steps (see
 * kCommonB). */
constexpr double kCommonProduct = 638.0;

/* exp(-w) is normal for w <= kNormalExp: the limit of w for the density's
 * common path, for P, lnQ and the density on the vector steps (w below
 * it), and for |a x| in the plain product of the slow path.  On the vector
 * steps of lnQinv, lq >= -kNormalExp (kLogQ below). */
constexpr double kNormalExp = 708.0;

/* expm1(w) is finite for w <= kFiniteExpm1: the limit of w for the
 * hazard's common path and its vector steps (w below it). */
constexpr double kFiniteExpm1 = 709.0;

/* On the slow path a w below this may be one held at 2^-1020 (so that it
 * is never subnormal); there ln w is formed as ln b - a x. */
constexpr double kHeldBelow = 0x1p-1019;

/* The direct vector steps keep |a x| and w at or above kDirectLeast, so
 * that their exps can leave out the test of tiny arguments; a lane below
 * it takes the guarded steps, which keep it. */
constexpr double kDirectLeast = 0x1p-60;
constexpr Range kDirectProduct = range(kDirectLeast, kCommonProduct);

/* ln(1 - e^z) on the vector steps: one form for z in [-kFarOneMinusExp, 0)
 * and the series -(E + E^2/2), E = e^z, below, where E < 2^-46. */
constexpr double kFarOneMinusExp = 32.0;

// --- The quantiles ---------------------------------------------------------

/* lq for which lnQinv forms t = ln(1 - e^lq) from e^lq (scalar and vector):
 * exp(lq) and expm1(lq) are normal there.  Above -2^-60 t is ln(-lq) to
 * the last bit; below -708 the quantile is taken from lq without e^lq. */
constexpr Range kLogQ = range(-kNormalExp, -0x1p-60);

/* The parameters of the quantiles' vector steps: b normal and finite, and
 * |a| in [2^-1000, 2^512) (written as its largest double), so that
 * log(u) / a neither overflows nor underflows for a normal u. */
constexpr Range kQuantileB = range(DBL_MIN, DBL_MAX);
constexpr Range kQuantileA = range(0x1p-1000, 0x1.fffffffffffffp511);

/* The probability of Pinv and Qinv on the vector steps, [DBL_MIN, 1):
 * t = log(P) or log1p(-Q) is then negative and normal. */
constexpr Range kQuantileProbability = range(DBL_MIN, 1.0 - 0x1p-53);

/* lp of lnPinv on the vector steps: negative and normal. */
constexpr Range kQuantileLogP = range(-DBL_MAX, -DBL_MIN);

/* On the vector steps the exponents of b and t may differ by at most this,
 * so that u = -b / t is normal and finite; beyond, the scalar function's
 * split. */
constexpr int kQuotientExponents = 1021;

static_assert(kCommonB.first == 0x39b0000000000000 && kCommonB.past == 0x4630000000000001,
              "2^-100 and 2^100");
static_assert(kCommonFactor.first == 0x2000000000000000 && kCommonFactor.past == 0x5fe0000000000001,
              "2^-511 and 2^511");
static_assert(kLogQ.first == 0xbc30000000000000 && kLogQ.past == 0xc086200000000001,
              "-2^-60 and -708");
static_assert(kQuantileA.first == 0x0170000000000000 && kQuantileA.past == 0x5ff0000000000000,
              "2^-1000 and 2^512");
static_assert(kQuantileB.first == 0x0010000000000000 && kQuantileB.past == 0x7ff0000000000000,
              "DBL_MIN and DBL_MAX");
static_assert(kQuantileLogP.first == 0x8010000000000000 && kQuantileLogP.past == 0xfff0000000000000,
              "-DBL_MIN and -DBL_MAX");
static_assert(kDirectProduct.first == 0x3c30000000000000 && kDirectProduct.past == 0x4083f00000000001,
              "2^-60 and 638");
static_assert(kQuantileProbability.past == 0x3ff0000000000000, "below 1");

} // namespace ranges
} // namespace kvt_detail

#endif
