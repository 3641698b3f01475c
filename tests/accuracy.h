// The accuracy the quantiles document, for tests and the fuzz target.
//
//   |x_computed - x| <= c * 2^-53 * (|x| + 1/|a|)   (+ 2^-1075 when x is subnormal)
//
// with c = kBoundCommon on the common path and c = kBoundSplit where the
// logarithm of an out-of-range quotient is split.  docs/accuracy.md derives
// both from the accuracy of the platform's log and log1p (taken as 1 ulp).
#ifndef KVT_TESTS_ACCURACY_H
#define KVT_TESTS_ACCURACY_H

#include <cmath>

namespace kvt_test {

inline constexpr double kBoundCommon = 3.0;
inline constexpr double kBoundSplit = 6.5;

// The absolute error allowed for a result near x with coefficient a and
// constant c.
inline double quantile_tolerance(double x, double a, double c = kBoundCommon)
{
    return c * 0x1p-53 * (std::fabs(x) + 1.0 / std::fabs(a)) + 0x1p-1074;
}

} // namespace kvt_test

#endif
