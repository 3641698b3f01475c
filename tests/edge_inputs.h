// SPDX-License-Identifier: MIT
// Edge inputs shared by the unit tests and the fuzz target: every class of
// double that the quantiles or the distribution functions treat differently,
// for the probability or level and for the parameters alike.
#ifndef KVT_TESTS_EDGE_INPUTS_H
#define KVT_TESTS_EDGE_INPUTS_H

#include "../cdf/ranges.h"

#include <cfloat>
#include <limits>

namespace kvt_test {

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kTrueMin = std::numeric_limits<double>::denorm_min();

inline constexpr double kEdgeInputs[] = {
    0.0,
    -0.0,
    kTrueMin, // smallest subnormal
    -kTrueMin,
    0x1p-1060, // a subnormal well inside the range
    DBL_MIN,   // smallest normal
    -DBL_MIN,
    kvt_detail::ranges::kQuantileA.lo, // 2^-1000: below it, |a| sends the quantiles off the vector steps
    kvt_detail::ranges::kCommonFactor.lo, // 2^-511: below it, |a| or |x| sends P and Q off the common path
    kvt_detail::ranges::kCommonB.lo, // 2^-100: below it, b sends P to the hazard off the common path
    kvt_detail::ranges::kLogQ.hi, // -2^-60: lq above it: ln(1 - e^lq) is ln(-lq)
    0x1p-53,  // 1 - 2^-53 is the largest double below 1;
              // 1 - Q rounds to 1 from Q = 2^-54 down
    0.25,
    0.5,
    0x1.78b56362cef38p-2, // double nearest to e^-1
    1.0 - 0x1p-53,        // largest double below 1
    1.0,
    1.0 + 0x1p-52, // smallest double above 1
    -1.0,
    2.0,
    kvt_detail::ranges::kCommonProduct, // 638: |a x| above it: off the common path and the vector steps
    kvt_detail::ranges::kNormalExp, // |a x| above it: exp(-a x) may leave the normal range
    -kvt_detail::ranges::kNormalExp,
    kvt_detail::ranges::kFiniteExpm1, // w above it: the hazard off its common path
    745.0, // e^-745 is about the smallest subnormal
    -745.0,
    kvt_detail::ranges::kCommonB.hi, // 2^100: above it, b sends P to the hazard off the common path
    kvt_detail::ranges::kCommonFactor.hi, // 2^511: above it, |a| or |x| does
    1e300,
    DBL_MAX,
    -DBL_MAX,
    kInf,
    -kInf,
    kNaN,
    -kNaN,
};

} // namespace kvt_test

#endif
