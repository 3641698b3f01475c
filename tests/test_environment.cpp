// SPDX-License-Identifier: MIT
// The floating-point environment and errno: each call raises exactly the
// exceptions of the arithmetic it documents, clears nothing, and touches
// errno only through the math library's own calls.  For P and Q: a result
// normal and inside (0, 1) raises nothing but inexact, whatever the product
// b exp(-a x) does on the way; 0, 1 and subnormal results raise what the
// table says (underflow or overflow, ERANGE from exp or ldexp where w or P
// underflows to 0), never invalid or divide-by-zero.  The rule for P and Q
// holds in every rounding mode; the oracle checks it on all its samples.

#include "edge_inputs.h"
#include "support.h"

#include <kvt_cdf.h>

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <string>

namespace kvt_test {
namespace {

const Quantile Pinv = kvt_cdf_gumbel1_Pinv;
const Quantile Qinv = kvt_cdf_gumbel1_Qinv;
const Quantile P = kvt_cdf_gumbel1_P; // same signature: (x, a, b)
const Quantile Q = kvt_cdf_gumbel1_Q;

constexpr int kNone = 0;
constexpr int kInv = FE_INVALID;
constexpr int kDiv = FE_DIVBYZERO;
constexpr int kOvf = FE_OVERFLOW;
constexpr int kUnf = FE_UNDERFLOW;
// Inexact accompanies almost every rounded result and is compared only where
// no arithmetic happens at all (the end points).
constexpr int kExceptional = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW;

std::string flag_names(int f)
{
    std::string s;
    s += (f & FE_INVALID) ? "invalid " : "";
    s += (f & FE_DIVBYZERO) ? "divbyzero " : "";
    s += (f & FE_OVERFLOW) ? "overflow " : "";
    s += (f & FE_UNDERFLOW) ? "underflow " : "";
    s += (f & FE_INEXACT) ? "inexact " : "";
    return s.empty() ? "none" : s;
}

// Inputs are read through volatile so that the calls happen at run time,
// between the flag operations.
int flags_of_call(Quantile f, double p, double a, double b)
{
    volatile double vp = p, va = a, vb = b;
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile double r = f(vp, va, vb);
    (void)r;
    return std::fetestexcept(FE_ALL_EXCEPT);
}

struct FlagCase {
    const char* name;
    Quantile f;
    double p, a, b;
    int flags;                // exactly these of kExceptional
    double (*errno_source)(); // the math-library call that sets errno here, or null
};

double log_of_negative()
{
    return std::log(-0.5);
}
double log_of_zero()
{
    return std::log(0.0);
}
double log1p_below_minus_one()
{
    return std::log1p(-2.0);
}
double exp_underflows_to_zero()
{
    return std::exp(-1e300);
}

const FlagCase kFlagCases[] = {
    {"ordinary P", Pinv, 0.5, 1, 1, kNone, nullptr},
    {"ordinary Q", Qinv, 0.5, 1, 1, kNone, nullptr},
    {"quiet NaN P", Pinv, kNaN, 1, 1, kNone, nullptr},
    {"quiet NaN Q", Qinv, kNaN, 1, 1, kNone, nullptr},
    {"quiet NaN a", Pinv, 0.5, kNaN, 1, kNone, nullptr},
    {"quiet NaN b", Qinv, 0.5, 1, kNaN, kNone, nullptr},
    {"P < 0", Pinv, -0.5, 1, 1, kInv, log_of_negative},
    {"P > 1", Pinv, 2.0, 1, 1, kInv, log_of_negative},
    {"Q > 1", Qinv, 2.0, 1, 1, kInv, log1p_below_minus_one},
    {"Q < 0", Qinv, -0.5, 1, 1, kInv, log_of_negative},
    {"b < 0", Pinv, 0.5, 1, -1, kInv, log_of_negative},
    {"b = 0", Pinv, 0.5, 1, 0.0, kDiv, log_of_zero},
    {"b = -0, upper", Qinv, 0.5, 1, -0.0, kDiv, log_of_zero},
    {"P = +inf", Pinv, kInf, 1, 1, kDiv, log_of_zero},
    {"a = 0", Pinv, 0.5, 0.0, 1, kDiv, nullptr},
    {"a = 0 at x = 0", Pinv, 0x1.78b56362cef38p-2, 0.0, 1, kInv, nullptr},
    {"result overflows, a tiny", Pinv, 0.5, 1e-310, 1, kOvf, nullptr},
    {"result underflows, a huge", Pinv, 0.3, 1e308, 1, kUnf, nullptr},
    // The quotient leaves the normal range: the division's own flags, and
    // log1p's underflow for a subnormal argument.
    {"subnormal Q", Qinv, kTrueMin, 1, 1, kOvf | kUnf, nullptr},
    {"b = DBL_MAX", Pinv, 0.9, 1, DBL_MAX, kOvf, nullptr},
    {"b = 1e-310", Pinv, 0.5, 1, 1e-310, kUnf, nullptr},
    {"quotient underflows to -0, P > 1", Pinv, 1e300, 1, kTrueMin, kInv | kUnf, log_of_negative},
    // P and Q, normal results inside (0, 1): nothing, however b exp(-a x)
    // would leave the range as written.
    {"P ordinary", P, 0.5, 1, 1, kNone, nullptr},
    {"Q ordinary", Q, 0.5, 1, 1, kNone, nullptr},
    {"P at x = 0", P, 0.0, 1, 1, kNone, nullptr},
    {"Q tiny normal, expm1 of a tiny w", Q, 700, 1, 1, kNone, nullptr},
    {"Q(800, 1, 1e300): exp(-a x) would underflow", Q, 800, 1, 1e300, kNone, nullptr},
    {"Q(745, 1, DBL_MAX)", Q, 745, 1, DBL_MAX, kNone, nullptr},
    {"P(-740, 1, subnormal b): exp(-a x) would overflow", P, -740, 1, kTrueMin, kNone, nullptr},
    {"Q(-740, 1, subnormal b)", Q, -740, 1, kTrueMin, kNone, nullptr},
    {"P, a x would underflow", P, 1e-300, 1e-300, 1, kNone, nullptr},
    {"Q, a x would underflow", Q, -0x1p-600, 0x1p-600, 3, kNone, nullptr},
    {"P, a = 0", P, 3.0, 0.0, 2.0, kNone, nullptr},
    // P and Q: 0, 1 and subnormal results
    {"P, x = +inf", P, kInf, 1, 1, kNone, nullptr},
    {"Q, x = -inf", Q, -kInf, 1, 1, kNone, nullptr},
    {"P = 1, w tiny normal", P, 700, 1, 1, kNone, nullptr},
    {"Q subnormal, w subnormal", Q, 40, 1, 1e-300, kUnf, nullptr},
    {"Q subnormal, scaled w subnormal", Q, 709, 1, 1, kUnf, nullptr},
    {"P subnormal", P, -0x1.a6d35b4d755a7p+2, 1, 1, kUnf, nullptr},
    {"P = 0, exp(-w) underflows", P, -700, 1, 1, kUnf, exp_underflows_to_zero},
    {"P = 0, w held at 2^1000: exp(-w) underflows", P, -1000, 1, 1, kUnf, exp_underflows_to_zero},
    {"Q = 0, w underflows", Q, 1000, 1, 1, kUnf, exp_underflows_to_zero},
    {"Q = 1, a x beyond 2^1023 saturates", Q, -1e300, 1e300, 1, kNone, nullptr},
    {"P = 0, a x beyond 2^1023 saturates", P, -1e300, 1e300, 1, kUnf, exp_underflows_to_zero},
    // A tiny w rounded up to DBL_MIN: the exact Q is below DBL_MIN, so it is
    // tiny and inexact, and underflow is what IEEE 754 asks for.
    {"Q = DBL_MIN from a tiny w", Q, -0x1.4871ab16da57ep-2, 1, 0x0.b9c168f3bd732p-1022, kUnf,
     nullptr},
    // P and Q: NaN results
    {"P quiet NaN x", P, kNaN, 1, 1, kNone, nullptr},
    {"Q quiet NaN a", Q, 0.5, kNaN, 1, kNone, nullptr},
    {"P quiet -NaN a", P, 0.5, -kNaN, 1, kNone, nullptr},
    {"Q quiet NaN b", Q, 0.5, 1, kNaN, kNone, nullptr},
    {"P quiet NaN b, x = 0", P, 0.0, 1, kNaN, kNone, nullptr},
    {"P, b < 0", P, 0.5, 1, -1, kInv, nullptr},
    {"Q, b = -inf", Q, 0.5, 1, -kInf, kInv, nullptr},
    {"P, 0 * inf in a x", P, kInf, 0.0, 1, kInv, nullptr},
    {"Q, b = 0 with exp(-a x) = inf", Q, -kInf, 1, 0.0, kInv, nullptr},
    {"P, b = inf with exp(-a x) = 0", P, kInf, 1, kInf, kInv, nullptr},
};

// A quiet NaN in any argument gives NaN and raises no flag, in all eleven
// functions: no ordered comparison may see it.
TEST(Environment, QuietNaNArgumentsRaiseNothing)
{
    const struct {
        const char* name;
        Quantile f;
        double first; /* an ordinary first argument */
    } functions[] = {
        {"P", P, 0.5}, {"Q", Q, 0.5}, {"Pinv", Pinv, 0.5}, {"Qinv", Qinv, 0.5},
        {"lnP", kvt_cdf_gumbel1_lnP, 0.5}, {"lnQ", kvt_cdf_gumbel1_lnQ, 0.5},
        {"pdf", kvt_cdf_gumbel1_pdf, 0.5}, {"lnpdf", kvt_cdf_gumbel1_lnpdf, 0.5},
        {"hazard", kvt_cdf_gumbel1_hazard, 0.5}, {"lnPinv", kvt_cdf_gumbel1_lnPinv, -0.5},
        {"lnQinv", kvt_cdf_gumbel1_lnQinv, -0.5},
    };
    for (const auto& f : functions) {
        for (int nan_at = 0; nan_at < 3; nan_at++) {
            double args[3] = {f.first, 1.0, 1.0};
            args[nan_at] = kNaN;
            EXPECT_EQ(flags_of_call(f.f, args[0], args[1], args[2]) & kExceptional, 0)
                << f.name << " with a quiet NaN as argument " << nan_at;
        }
    }
}

TEST(Environment, EndPointsRaiseNothingAtAll)
{
    const double parameters[] = {kNaN, -kNaN, 0.0, -0.0, kInf, -kInf, -1.0, kTrueMin, DBL_MAX};
    for (double a : parameters) {
        for (double b : parameters) {
            EXPECT_EQ(flags_of_call(Pinv, 1.0, a, b), 0) << "Pinv(1) a=" << a << " b=" << b;
            EXPECT_EQ(flags_of_call(Pinv, 0.0, a, b), 0) << "Pinv(0) a=" << a << " b=" << b;
            EXPECT_EQ(flags_of_call(Qinv, -0.0, a, b), 0) << "Qinv(-0) a=" << a << " b=" << b;
            EXPECT_EQ(flags_of_call(Qinv, 1.0, a, b), 0) << "Qinv(1) a=" << a << " b=" << b;
        }
    }
}

TEST(Environment, CallsRaiseExactlyTheFlagsOfTheirArithmetic)
{
    for (const FlagCase& c : kFlagCases) {
        const int raised = flags_of_call(c.f, c.p, c.a, c.b) & kExceptional;
        EXPECT_EQ(raised, c.flags)
            << c.name << ": raised " << flag_names(raised) << ", want " << flag_names(c.flags);
    }
}

TEST(Environment, FlagsRaisedBeforeACallSurviveIt)
{
    for (const FlagCase& c : kFlagCases) {
        volatile double vp = c.p, va = c.a, vb = c.b;
        std::feraiseexcept(FE_ALL_EXCEPT);
        volatile double r = c.f(vp, va, vb);
        (void)r;
        const int kept = std::fetestexcept(FE_ALL_EXCEPT);
        std::feclearexcept(FE_ALL_EXCEPT);
        EXPECT_EQ(kept, FE_ALL_EXCEPT) << c.name << ": left " << flag_names(kept);
    }
}

TEST(Environment, ErrnoChangesOnlyThroughTheLogarithms)
{
    constexpr int kSentinel = 12345;
    for (const FlagCase& c : kFlagCases) {
        int want = kSentinel;
        if (c.errno_source != nullptr) {
            errno = kSentinel;
            volatile double r = c.errno_source();
            (void)r;
            want = errno;
        }
        volatile double vp = c.p, va = c.a, vb = c.b;
        errno = kSentinel;
        volatile double r = c.f(vp, va, vb);
        (void)r;
        EXPECT_EQ(errno, want) << c.name;
    }
    for (double p : {0.0, -0.0, 1.0}) {
        errno = kSentinel;
        volatile double r = Pinv(p, kNaN, -1.0) + Qinv(p, 0.0, 0.0);
        (void)r;
        EXPECT_EQ(errno, kSentinel) << "end point " << p;
    }
}

TEST(Environment, ResultsFollowTheRoundingMode)
{
    // For a > 0 and b > 0 every step of the quantile is non-decreasing in the
    // values it is given and each rounds in the current mode, so results
    // under FE_DOWNWARD, FE_TONEAREST and FE_UPWARD are ordered.  The
    // coefficients have long significands, so the last division v / a is
    // inexact and rounding down and up must give different doubles: a library
    // that ran in round-to-nearest whatever the caller set would fail here.
    // Each result also stays near the round-to-nearest one, and each call
    // leaves the mode as it found it.
    const double probabilities[] = {1e-300, 1e-20, 0.1, 0.3, 0.5, 0.7, 0.9, 1.0 - 0x1p-40};
    const double coefficients[] = {0x1.d99999999999ap+1 /* 3.7 */, 0x1.3333333333333p-2 /* 0.3 */,
                                   0x1.2492492492492p-3 /* 1/7 */};
    const double multipliers[] = {1e-3, 1.3, 42.0, DBL_MAX};
    for (Quantile f : {Pinv, Qinv}) {
        for (double p : probabilities) {
            for (double a : coefficients) {
                for (double b : multipliers) {
                    const double down = call_in_mode(FE_DOWNWARD, f, p, a, b);
                    const double nearest = call_in_mode(FE_TONEAREST, f, p, a, b);
                    const double up = call_in_mode(FE_UPWARD, f, p, a, b);
                    const std::string where = "p=" + hex(p) + " a=" + hex(a) + " b=" + hex(b);
                    EXPECT_LE(down, nearest) << where;
                    EXPECT_LE(nearest, up) << where;
                    EXPECT_LT(down, up) << where;
                    for (double x : {down, up}) {
                        EXPECT_NEAR(x, nearest, 2 * quantile_tolerance(nearest, a, kBoundSplit))
                            << where;
                    }
                }
            }
        }
    }
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        ASSERT_EQ(std::fesetround(mode), 0);
        volatile double vp = 0.3;
        volatile double r = Pinv(vp, 3.7, 5.0) + Qinv(vp, 3.7, 5.0);
        (void)r;
        const int after = std::fegetround();
        std::fesetround(FE_TONEAREST);
        EXPECT_EQ(after, mode);
    }
}

// What the platform's own last step gives, in a rounding mode, for a w far
// below 2^-53 (P = exp(-w)) or far above 2^53 (Q = -expm1(-w), and P for a
// huge w): a saturated tail of P or Q is that value, whatever the exact w.
// glibc's exp and expm1 round these in the mode on x86-64 and aarch64; the
// x87 expm1 of 32-bit x86 returns -1 for a large argument in every mode.
double saturated_tail(int mode, bool upper, bool tiny_w)
{
    volatile double w = tiny_w ? 0x1p-1000 : 0x1p1000;
    const int old = std::fegetround();
    std::fesetround(mode);
    volatile double r = upper ? -std::expm1(-w) : std::exp(-w);
    std::fesetround(old);
    return r;
}

TEST(Environment, DistributionFunctionsFollowTheRoundingMode)
{
    // Every step of P and Q rounds in the caller's mode.  Where w is far
    // below 2^-53 (or Q's w far above 2^53) the exact result lies strictly
    // between 1 - 2^-53 and 1, so each mode has one answer: P = exp(-w)
    // rounds to 1 - 2^-53 downward and toward zero and to 1 upward; Q is
    // the negation of expm1(-w), which is rounded in the mode, so Q is 1
    // downward and 1 - 2^-53 upward and toward zero.  This holds on the common
    // path, on the plain product outside it, and where the scaling holds w at
    // 2^-1000 or 2^1000.  A library that ran in round-to-nearest whatever the
    // caller set returns 1 in all four modes.
    constexpr double kBelowOne = 0x1.fffffffffffffp-1;
    struct NearOne {
        const char* name;
        Quantile f;
        double x, a, b;
        double down, toward_zero, up;
    };
    const NearOne near_one[] = {
        {"P common, w = e^-40", P, 40, 1, 1, kBelowOne, kBelowOne, 1.0},
        {"P plain product, w = 1e-300 e^-600", P, 600, 1, 1e-300, kBelowOne, kBelowOne, 1.0},
        {"P scaled, w = 3.7e-48", P, 800, 1, 1e300, kBelowOne, kBelowOne, 1.0},
        {"P scaled, w below 2^-1000", P, 1000, 1, 1, kBelowOne, kBelowOne, 1.0},
        {"P, a = 0, subnormal w = b", P, 1, 0.0, 1e-310, kBelowOne, kBelowOne, 1.0},
        {"Q common, w = e^40", Q, -40, 1, 1, 1.0, kBelowOne, kBelowOne},
        {"Q plain product, w = 1e300 e^600", Q, -600, 1, 1e300, 1.0, kBelowOne, kBelowOne},
        {"Q scaled, w above 2^1000", Q, -1000, 1, 1, 1.0, kBelowOne, kBelowOne},
    };
    // The values listed are those of a libm that rounds exp and expm1 in the
    // mode; each row is also held to the platform's own saturated value.
    const bool exact_libm = saturated_tail(FE_DOWNWARD, false, true) == kBelowOne &&
                            saturated_tail(FE_TOWARDZERO, true, false) == kBelowOne;
    for (const NearOne& t : near_one) {
        const bool upper = t.f == Q;
        const int modes[] = {FE_DOWNWARD, FE_TOWARDZERO, FE_UPWARD, FE_TONEAREST};
        const double listed[] = {t.down, t.toward_zero, t.up, 1.0};
        for (int i = 0; i < 4; ++i) {
            const double got = call_in_mode(modes[i], t.f, t.x, t.a, t.b);
            EXPECT_PRED_FORMAT2(SameDouble, got, saturated_tail(modes[i], upper, !upper))
                << t.name << ", mode " << modes[i];
            if (exact_libm) {
                EXPECT_PRED_FORMAT2(SameDouble, got, listed[i]) << t.name << ", mode " << modes[i];
            }
        }
    }

    // Where w is above 2^998 the exact P lies strictly between 0 and
    // 2^-1074: +0 in every mode but upward, where it is the smallest
    // subnormal.  Q there is 1 as above.
    for (double x : {-1000.0, -1e300}) {
        for (int mode : {FE_DOWNWARD, FE_TOWARDZERO, FE_TONEAREST, FE_UPWARD}) {
            const double want = mode == FE_UPWARD ? kTrueMin : 0.0;
            EXPECT_PRED_FORMAT2(SameDouble, call_in_mode(mode, P, x, 1, 1),
                                saturated_tail(mode, false, false))
                << x << ", mode " << mode;
            if (exact_libm) {
                EXPECT_PRED_FORMAT2(SameDouble, call_in_mode(mode, P, x, 1, 1), want) << x;
            }
        }
    }

    // Elsewhere each rounding of the path may go the other way: within twice
    // the documented 3 (1 + kappa) ulps of the round-to-nearest result (kappa
    // from MPFR, rounded up), on the common and on the scaled path.  The
    // points have inexact steps whose directed roundings do not cancel: the
    // two directed results listed differ (P is ordered opposite to w, so
    // P(0.3, 2, 5) is 0x1.0768b4b952292p-4 rounding down and
    // 0x1.0768b4b95228fp-4 rounding up).  A zero stays +0 in every mode.
    struct Point {
        const char* name;
        Quantile f;
        double x, a, b;
        double ulps;
        int mode1, mode2; // two modes whose results differ, or 0, 0
    };
    const Point points[] = {
        {"P common", P, 0.3, 2.0, 5.0, 2 * 3 * (1 + 8.0), FE_DOWNWARD, FE_UPWARD},
        {"Q common", Q, 0.3, 2.0, 5.0, 2 * 3 * (1 + 3.0), FE_TONEAREST, FE_TOWARDZERO},
        {"P common, small a", P, 2.5, 0x1.3333333333333p-2, 42.0, 2 * 3 * (1 + 90.0), FE_DOWNWARD,
         FE_UPWARD},
        // (rounding down and up coincide here with 32-bit x86's libm)
        {"Q scaled", Q, 800, 1, 1e300, 2 * 3 * (1 + 802.0), FE_TOWARDZERO, FE_UPWARD},
        {"P scaled", P, -740, 1, kTrueMin, 2 * 3 * (1 + 9.0), FE_DOWNWARD, FE_UPWARD},
        {"Q scaled, b = DBL_MAX", Q, 745, 1, DBL_MAX, 2 * 3 * (1 + 748.0), FE_DOWNWARD, FE_UPWARD},
        {"Q = +0, b = 0", Q, 0.0, 1.0, 0.0, 0.0, 0, 0},
        {"Q = +0, x = +inf", Q, kInf, 1.0, 1.0, 0.0, 0, 0},
    };
    for (const Point& pt : points) {
        const double nearest = pt.f(pt.x, pt.a, pt.b);
        int e = 0;
        std::frexp(nearest, &e);
        const double ulp = std::ldexp(1.0, std::max(e - 53, -1074));
        for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
            ASSERT_EQ(std::fesetround(mode), 0);
            volatile double vx = pt.x;
            const double r = pt.f(vx, pt.a, pt.b);
            const int after = std::fegetround();
            std::fesetround(FE_TONEAREST);
            EXPECT_EQ(after, mode);
            if (nearest == 0.0) {
                EXPECT_PRED_FORMAT2(SameDouble, r, 0.0) << pt.name << ", mode " << mode;
            } else {
                EXPECT_NEAR(r, nearest, pt.ulps * ulp) << pt.name << ", mode " << mode;
            }
        }
        if (pt.mode1 != pt.mode2) {
            EXPECT_NE(call_in_mode(pt.mode1, pt.f, pt.x, pt.a, pt.b),
                      call_in_mode(pt.mode2, pt.f, pt.x, pt.a, pt.b))
                << pt.name << ": the rounding mode is not followed";
        }
    }
}

TEST(Environment, DistributionFunctionsKeepTheFlagRuleInEveryMode)
{
    // Normal results inside (0, 1) raise nothing but inexact and keep errno
    // in every rounding mode, also where w is tiny or huge and the result is
    // 1 - 2^-53 rounding down or toward zero.  The first three once raised
    // underflow (w subnormal on the common path and on the plain product)
    // and overflow (w rounded to DBL_MAX toward zero).
    struct Case {
        const char* name;
        Quantile f;
        int mode;
        double x, a, b;
    };
    const Case cases[] = {
        {"P, w subnormal as b e^-708", P, FE_DOWNWARD, 0x1.b22275c935883p+6, 0x1.a17e1cffa14fap+2,
         0x1.12ff692f129b3p-11},
        {"P, subnormal b", P, FE_DOWNWARD, 0x1.6bddd25d0273p+3, 0x1.c8998fc3feacbp+0,
         0x0.ffffffffffffdp-1022},
        {"Q, w above DBL_MAX", Q, FE_TOWARDZERO, 0x1.a07684497d561p+5, -0x1.b3353de321508p+3,
         0x1.d09591304e68cp+3},
        {"P, b near DBL_MIN on the plain product", P, FE_TOWARDZERO, 700, 1, 0x1p-1000},
        {"P, a x saturated", P, FE_DOWNWARD, 1e300, 1e300, 1},
        {"Q, a x saturated", Q, FE_TOWARDZERO, -1e300, 1e300, 1},
        {"Q, b = DBL_MAX and a = 0", Q, FE_TOWARDZERO, 1, 0.0, DBL_MAX},
        {"Q, w = DBL_MAX e^700", Q, FE_UPWARD, -700, 1, DBL_MAX},
    };
    constexpr int kSentinel = 12345;
    for (const Case& c : cases) {
        volatile double vx = c.x, va = c.a, vb = c.b;
        ASSERT_EQ(std::fesetround(c.mode), 0);
        errno = kSentinel;
        std::feclearexcept(FE_ALL_EXCEPT);
        const double r = c.f(vx, va, vb);
        const int raised = std::fetestexcept(FE_ALL_EXCEPT);
        const int err = errno;
        std::fesetround(FE_TONEAREST);
        // Every case saturates its tail: the result is the platform's own
        // (1 - 2^-53 where exp and expm1 round in the mode, normal and
        // inside (0, 1)).
        EXPECT_PRED_FORMAT2(SameDouble, r, saturated_tail(c.mode, c.f == Q, c.f == P)) << c.name;
        if (saturated_tail(c.mode, c.f == Q, c.f == P) != 1.0) {
            EXPECT_TRUE(std::isnormal(r) && r > 0.0 && r < 1.0) << c.name << ": " << hex(r);
        }
        EXPECT_EQ(raised & ~FE_INEXACT, 0) << c.name << ": raised " << flag_names(raised);
        EXPECT_EQ(err, kSentinel) << c.name;
    }
}

} // namespace
} // namespace kvt_test
