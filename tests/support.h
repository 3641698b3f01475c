// Comparison helpers for the quantile tests.
#ifndef KVT_TESTS_SUPPORT_H
#define KVT_TESTS_SUPPORT_H

#include "accuracy.h"
#include "same_double.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace kvt_test {

using Quantile = double (*)(double, double, double);

inline std::string hex(double x)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a (%.17g)", x, x);
    return buf;
}

// For EXPECT_PRED_FORMAT2(SameDouble, got, want).
inline testing::AssertionResult SameDouble(const char* got_expr, const char* want_expr, double got,
                                           double want)
{
    if (same_double(got, want)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << got_expr << " is " << hex(got) << ", want " << want_expr << " = " << hex(want);
}

inline testing::AssertionResult NearQuantile(const char* got_expr, const char* want_expr,
                                             const char*, double got, double want, double a)
{
    const double tol = quantile_tolerance(want, a, kBoundSplit);
    if (std::isfinite(got) && std::fabs(got - want) <= tol) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << got_expr << " is " << hex(got) << ", want " << want_expr
                                       << " = " << hex(want) << " within " << tol;
}

} // namespace kvt_test

#endif
