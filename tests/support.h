// SPDX-License-Identifier: MIT
// Comparison helpers for the quantile tests.
#ifndef KVT_TESTS_SUPPORT_H
#define KVT_TESTS_SUPPORT_H

#include "accuracy.h"
#include "same_double.h"

#include <gtest/gtest.h>

#include <cfenv>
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

// f(p, a, b) called under the given rounding mode, which is then restored.
// The arguments pass through volatile so that the call happens at run time,
// between the mode changes.
inline double call_in_mode(int mode, Quantile f, double p, double a, double b)
{
    volatile double vp = p, va = a, vb = b;
    const int old = std::fegetround();
    std::fesetround(mode);
    volatile double r = f(vp, va, vb);
    std::fesetround(old);
    return r;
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

inline testing::AssertionResult near_quantile(const char* got_expr, const char* want_expr,
                                              double got, double want, double a, double c)
{
    const double tol = quantile_tolerance(want, a, c);
    if (std::isfinite(got) && std::fabs(got - want) <= tol) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << got_expr << " is " << hex(got) << ", want " << want_expr
                                       << " = " << hex(want) << " within " << tol;
}

// For EXPECT_PRED_FORMAT3(NearQuantile, got, want, a): within the documented
// bound of the common path, where -b / ln P is a normal double.
inline testing::AssertionResult NearQuantile(const char* got_expr, const char* want_expr,
                                             const char*, double got, double want, double a)
{
    return near_quantile(got_expr, want_expr, got, want, a, kBoundCommon);
}

// The same on the split path, where -b / ln P leaves the normal range.
inline testing::AssertionResult NearQuantileSplit(const char* got_expr, const char* want_expr,
                                                  const char*, double got, double want, double a)
{
    return near_quantile(got_expr, want_expr, got, want, a, kBoundSplit);
}

} // namespace kvt_test

#endif
