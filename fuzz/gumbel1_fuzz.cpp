// SPDX-License-Identifier: MIT
// libFuzzer target for the type-1 Gumbel quantiles and distribution
// functions.
//
// Input: 24 bytes, the bit patterns of (p, a, b), used both as a
// probability for the quantiles and as a level x for P and Q.  Every call is
// checked against properties that must hold for any input, not against
// values.  Quantiles:
//   - the end points give their infinities whatever a and b are;
//   - NaN exactly where the documented rules produce it;
//   - monotone in p for positive a and b;
//   - the two tails agree where 1 - p is exact;
//   - negating a negates the result (exact in the default mode, round to
//     nearest, in which the fuzzer runs);
//   - a finite result for p in (0, 1) with positive, finite, normal b and
//     a >= 2^-1000 (below that the quantile itself can exceed DBL_MAX).
// P and Q:
//   - NaN exactly where the documented rules produce it, results in [0, 1],
//     Q never -0;
//   - P(x, -a, b) and P(-x, a, b) equal bit for bit, the same for Q;
//   - P nondecreasing and Q nonincreasing in x for a > 0, b > 0;
//   - |P + Q - 1| within a few ulps where neither is tiny;
//   - the round trip: Pinv(P(x)) and Qinv(Q(x)) come back to x within the
//     bounds of the two functions combined.
// Before fuzzing, every triple of the shared edge-input table and every line
// of the hard-input file is run through the same checks.

#include "accuracy.h"
#include "edge_inputs.h"
#include "hard_inputs.h"
#include "same_double.h"

#include <kvt_cdf.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Quantile = double (*)(double, double, double);
using kvt_test::same_double;

[[noreturn]] void fail(const char* property, bool upper, double p, double a, double b, double got)
{
    std::fprintf(stderr, "property '%s' fails: %s(%a, %a, %a) = %a\n", property,
                 upper ? "Qinv" : "Pinv", p, a, b, got);
    std::abort();
}

// The sign class of t: ln(p) for the lower tail, ln(1 - p) for the upper,
// for a p that is not an end point.
enum class Log { nan, negative, positive, plus_inf };

Log log_class(bool upper, double p)
{
    if (upper) { // t = log1p(-p)
        if (std::isnan(p) || p > 1.0) {
            return Log::nan;
        }
        if (p == -HUGE_VAL) {
            return Log::plus_inf;
        }
        return p > 0.0 ? Log::negative : Log::positive;
    }
    // t = log(p)
    if (std::isnan(p) || p < 0.0) {
        return Log::nan;
    }
    if (p == HUGE_VAL) {
        return Log::plus_inf;
    }
    return p < 1.0 ? Log::negative : Log::positive;
}

enum class Nan { yes, no, either };

// NaN rule for a probability that is not an end point and a finite, non-zero
// a: NaN exactly when ln(-b / t) is NaN.  The one input class left open is a
// negative b so tiny that -b / t underflows to -0, whose logarithm is -inf.
Nan nan_expected(bool upper, double p, double b)
{
    if (std::isnan(b)) {
        return Nan::yes;
    }
    switch (log_class(upper, p)) {
    case Log::nan:
        return Nan::yes;
    case Log::negative: // u = -b / t has the sign of b
        if (b < 0.0) {
            return b <= -0x1p-1000 ? Nan::yes : Nan::either;
        }
        return Nan::no;
    case Log::positive: // u has the sign of -b; a tiny quotient is split, and NaN too
        return b > 0.0 ? Nan::yes : Nan::no;
    case Log::plus_inf: // u = -b / inf: a signed zero, or NaN for infinite b
        return std::isinf(b) ? Nan::yes : Nan::no;
    }
    return Nan::either;
}

void check_tail(bool upper, double p, double a, double b)
{
    const Quantile f = upper ? kvt_cdf_gumbel1_Qinv : kvt_cdf_gumbel1_Pinv;
    const double x = f(p, a, b);
    const double plus_end = upper ? 0.0 : 1.0;
    const double minus_end = upper ? 1.0 : 0.0;

    if (p == plus_end || p == minus_end) {
        if (!same_double(x, p == plus_end ? HUGE_VAL : -HUGE_VAL)) {
            fail("end point", upper, p, a, b, x);
        }
        return;
    }

    if (!same_double(f(p, -a, b), -x)) {
        fail("sign symmetry in a", upper, p, a, b, x);
    }

    if (std::isnan(a) && !std::isnan(x)) {
        fail("NaN a gives NaN", upper, p, a, b, x);
    }
    if (std::isfinite(a) && a != 0.0) {
        const Nan want = nan_expected(upper, p, b);
        if (want != Nan::either && std::isnan(x) != (want == Nan::yes)) {
            fail("NaN exactly where the rules say", upper, p, a, b, x);
        }
    }

    const bool inside = p > 0.0 && p < 1.0;
    if (!inside || !(a > 0.0) || !(b > 0.0)) {
        return;
    }

    // Monotone: increasing in P for the lower tail, decreasing in Q for the
    // upper one, to the neighbouring double and to a point further on.
    for (double p2 : {std::nextafter(p, 1.0), p + (1.0 - p) / 2}) {
        if (p2 < 1.0 && p2 > p) {
            const double x2 = f(p2, a, b);
            if (upper ? x2 > x : x2 < x) {
                fail("monotone in p", upper, p2, a, b, x2);
            }
        }
    }

    if (std::isnormal(b) && std::isfinite(b) && a >= 0x1p-1000 && !std::isfinite(x)) {
        fail("finite inside (0, 1)", upper, p, a, b, x);
    }

    // Tails agree where the complement is exact (Sterbenz: always for
    // p >= 1/2; below that only when p has no bits under 2^-53).
    const double c = 1.0 - p;
    if (1.0 - c == p && a >= 0x1p-1000 && std::isfinite(b)) {
        const double y = upper ? kvt_cdf_gumbel1_Pinv(c, a, b) : kvt_cdf_gumbel1_Qinv(c, a, b);
        if (std::isfinite(x) && std::isfinite(y)) {
            if (std::fabs(x - y) > 2 * kvt_test::quantile_tolerance(x, a, kvt_test::kBoundSplit)) {
                fail("tails agree", upper, p, a, b, x);
            }
        } else if (!same_double(x, y)) {
            fail("tails agree", upper, p, a, b, x);
        }
    }
}

[[noreturn]] void fail_cdf(const char* property, bool upper, double x, double a, double b,
                           double got)
{
    std::fprintf(stderr, "property '%s' fails: %s(%a, %a, %a) = %a\n", property, upper ? "Q" : "P",
                 x, a, b, got);
    std::abort();
}

// The documented NaN rule: a NaN argument, b < 0, or a NaN in
// b * exp(-a x): 0 * inf in the product a x, b = 0 with -a x = +inf, or
// b = +inf with -a x = -inf.
bool cdf_nan_expected(double x, double a, double b)
{
    if (std::isnan(x) || std::isnan(a) || std::isnan(b) || b < 0.0) {
        return true;
    }
    const double y = (-a) * x; // only its class matters where a or x is infinite
    if (std::isinf(a) || std::isinf(x)) {
        if (std::isnan(y)) {
            return true;
        }
        return (b == 0.0 && y > 0.0) || (std::isinf(b) && y < 0.0);
    }
    return false;
}

void check_cdf_tail(bool upper, double x, double a, double b)
{
    const Quantile f = upper ? kvt_cdf_gumbel1_Q : kvt_cdf_gumbel1_P;
    const double r = f(x, a, b);
    if (std::isnan(r) != cdf_nan_expected(x, a, b)) {
        fail_cdf("NaN exactly where the rules say", upper, x, a, b, r);
    }
    if (!std::isnan(r) && !(r >= 0.0 && r <= 1.0)) {
        fail_cdf("inside [0, 1]", upper, x, a, b, r);
    }
    if (r == 0.0 && std::signbit(r)) {
        fail_cdf("never -0", upper, x, a, b, r);
    }
    if (!same_double(f(x, -a, b), f(-x, a, b))) {
        fail_cdf("sign symmetry in a and x", upper, x, a, b, r);
    }
    if (!(a > 0.0) || !(b > 0.0) || !std::isfinite(x) || !std::isfinite(b)) {
        return;
    }
    for (double x2 : {std::nextafter(x, HUGE_VAL), x + std::fabs(x) + 1.0}) {
        if (x2 > x) {
            const double r2 = f(x2, a, b);
            if (upper ? r2 > r : r2 < r) {
                fail_cdf("monotone in x", upper, x2, a, b, r2);
            }
        }
    }

    // The quantile of the result comes back to x, where both are ordinary
    // numbers.  A relative error d of the probability moves the quantile by
    // d / (a w) (lower tail) or d (e^w - 1) / (a w) (upper tail).
    const double ax = std::fabs(a * x);
    const double w = b * std::exp(-a * x);
    if (!std::isnormal(r) || !(r < 1.0) || !std::isnormal(w) || !std::isfinite(ax) ||
        !std::isnormal(a) || a < 0x1p-1000) {
        return;
    }
    const double ratio = w / std::expm1(w); // w / (e^w - 1)
    const double kappa = (upper ? ratio : w) * (ax + 2.0);
    const double d = kvt_test::cdf_bound_ulps(kappa) * 0x1p-52;
    const double moved = (upper ? d / ratio : d / w) / a;
    const double back = upper ? kvt_cdf_gumbel1_Qinv(r, a, b) : kvt_cdf_gumbel1_Pinv(r, a, b);
    const double tol = kvt_test::quantile_tolerance(x, a, kvt_test::kBoundSplit) + 1.01 * moved;
    if (std::isfinite(tol) && !(std::fabs(back - x) <= tol)) {
        fail_cdf("round trip through the quantile", upper, x, a, b, back);
    }
}

void check_cdf(double x, double a, double b)
{
    check_cdf_tail(false, x, a, b);
    check_cdf_tail(true, x, a, b);
    // The tails add up to 1 where neither is tiny.
    const double p = kvt_cdf_gumbel1_P(x, a, b), q = kvt_cdf_gumbel1_Q(x, a, b);
    if (p >= 0x1p-10 && q >= 0x1p-10) {
        const double w = b * std::exp(-a * x);
        const double kappa = w * (std::fabs(a * x) + 2.0);
        if (std::isfinite(kappa) &&
            !(std::fabs(p + q - 1.0) <= (6.0 * (1.0 + kappa) + 1.0) * 0x1p-53)) {
            fail_cdf("P + Q = 1", false, x, a, b, p + q);
        }
    }
}

void check(double p, double a, double b)
{
    check_tail(false, p, a, b);
    check_tail(true, p, a, b);
    check_cdf(p, a, b);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    for (double p : kvt_test::kEdgeInputs) {
        for (double a : kvt_test::kEdgeInputs) {
            for (double b : kvt_test::kEdgeInputs) {
                check(p, a, b);
            }
        }
    }
    for (const kvt_test::HardInput& h : kvt_test::read_hard_inputs(KVT_HARD_INPUTS)) {
        if (h.distribution) {
            check_cdf(h.p, h.a, h.b);
        } else {
            check(h.p, h.a, h.b);
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size != 3 * sizeof(double)) {
        return 0;
    }
    double v[3];
    std::memcpy(v, data, sizeof v);
    check(v[0], v[1], v[2]);
    return 0;
}
