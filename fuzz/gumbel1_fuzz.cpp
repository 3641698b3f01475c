// libFuzzer target for the type-1 Gumbel quantiles.
//
// Input: 24 bytes, the bit patterns of (p, a, b).  Every call is checked
// against properties that must hold for any input, not against values:
//   - the end points give their infinities whatever a and b are;
//   - NaN exactly where the documented rules produce it;
//   - monotone in p for positive a and b;
//   - the two tails agree where 1 - p is exact;
//   - negating a negates the result (exact in the default mode, round to
//     nearest, in which the fuzzer runs);
//   - a finite result for p in (0, 1) with positive, finite, normal b and
//     a >= 2^-1000 (below that the quantile itself can exceed DBL_MAX).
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

void check(double p, double a, double b)
{
    check_tail(false, p, a, b);
    check_tail(true, p, a, b);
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
        check(h.p, h.a, h.b);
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
