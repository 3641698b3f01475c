// The floating-point environment and errno: each call raises exactly the
// exceptions of the arithmetic it documents, clears nothing, and touches
// errno only through the math library's own calls.  For P and Q: a result
// normal and inside (0, 1) raises nothing but inexact, whatever the product
// b exp(-a x) does on the way; 0, 1 and subnormal results raise what the
// table says (underflow or overflow, ERANGE from exp or ldexp where w or P
// underflows to 0 or overflows), never invalid or divide-by-zero.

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
double exp_overflows()
{
    return std::exp(1e300); // ERANGE, as ldexp's overflow of the scaled product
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
    {"P = 0, w overflows", P, -1000, 1, 1, kOvf, exp_overflows},
    {"Q = 0, w underflows", Q, 1000, 1, 1, kUnf, exp_underflows_to_zero},
    {"Q = 1, a x overflows", Q, -1e300, 1e300, 1, kOvf, exp_overflows},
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

TEST(Environment, DistributionFunctionsFollowTheRoundingMode)
{
    // Each rounding of the path may go the other way: within twice the
    // documented 3 (1 + kappa) ulps of the round-to-nearest result (kappa
    // from MPFR, rounded up), on the common and on the scaled path.  A zero
    // stays +0 in every mode.
    struct Point {
        const char* name;
        Quantile f;
        double x, a, b;
        double ulps;
    };
    const Point points[] = {
        {"P common", P, 0.3, 2.0, 5.0, 2 * 3 * (1 + 8.0)},
        {"Q common", Q, 0.3, 2.0, 5.0, 2 * 3 * (1 + 3.0)},
        {"Q scaled", Q, 800, 1, 1e300, 2 * 3 * (1 + 802.0)},
        {"P scaled", P, -740, 1, kTrueMin, 2 * 3 * (1 + 9.0)},
        {"Q = +0, b = 0", Q, 0.0, 1.0, 0.0, 0.0},
        {"Q = +0, x = +inf", Q, kInf, 1.0, 1.0, 0.0},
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
    }
}

} // namespace
} // namespace kvt_test
