// SPDX-License-Identifier: MIT
// Behaviour of the type-1 Gumbel distribution functions P and Q: special
// values, products b exp(-a x) that leave the range of doubles on the way,
// the round trips through the quantiles, and the properties that tie the
// tails, the sign of a and the location together.
//
// Reference values written as hex floats are the exact P or Q of the double
// arguments, computed with MPFR at 320 bits and rounded to double.

#include "edge_inputs.h"
#include "support.h"

#include <kvt_cdf.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace kvt_test {
namespace {

using Distribution = double (*)(double, double, double);
const Distribution P = kvt_cdf_gumbel1_P;
const Distribution Q = kvt_cdf_gumbel1_Q;

// |got - want| within `ulps` units in the last place of want (2^-1074 below
// DBL_MIN).
testing::AssertionResult NearInUlps(const char* got_expr, const char* want_expr, const char*,
                                    double got, double want, double ulps)
{
    int e = 0;
    std::frexp(want, &e);
    const double ulp = std::ldexp(1.0, want == 0.0 ? -1074 : std::max(e - 53, -1074));
    if (std::fabs(got - want) <= ulps * ulp) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << got_expr << " is " << hex(got) << ", want " << want_expr
                                       << " = " << hex(want) << " within " << ulps << " ulps";
}

// ---------------------------------------------------------------------------
// Special values: the table of the header, both tails.

TEST(SpecialValues, FollowTheFormula)
{
    struct Case {
        const char* name;
        double x, a, b;
        double p, q;
    };
    const double e1 = 0x1.78b56362cef38p-2;  // exp(-1), correctly rounded
    const double qe1 = 0x1.43a54e4e98864p-1; // 1 - exp(-1), correctly rounded
    const Case cases[] = {
        {"NaN x", kNaN, 1, 1, kNaN, kNaN},
        {"NaN a", 0.5, kNaN, 1, kNaN, kNaN},
        {"NaN b", 0.5, 1, kNaN, kNaN, kNaN},
        {"-NaN x, b < 0", -kNaN, 1, -1, kNaN, kNaN},
        {"b < 0", 0.5, 1, -1, kNaN, kNaN},
        {"b = -smallest subnormal", 0.5, 1, -kTrueMin, kNaN, kNaN},
        {"b = -inf", 0.5, 1, -kInf, kNaN, kNaN},
        {"b < 0, x = +inf", kInf, 1, -1, kNaN, kNaN},
        {"x = +inf", kInf, 1, 1, 1.0, 0.0},
        {"x = -inf", -kInf, 1, 1, 0.0, 1.0},
        {"x = +inf, b = DBL_MAX", kInf, 2, DBL_MAX, 1.0, 0.0},
        {"x = -inf, b smallest subnormal", -kInf, 0.5, kTrueMin, 0.0, 1.0},
        {"x = +inf, a = smallest subnormal", kInf, kTrueMin, 1, 1.0, 0.0},
        {"x = 0", 0.0, 1, 1, e1, qe1},
        {"x = -0, a = -inf", -0.0, -kInf, 1, kNaN, kNaN},
        {"a = +0, finite x", 5.0, 0.0, 1, e1, qe1},
        {"a = -0, x = -DBL_MAX", -DBL_MAX, -0.0, 1, e1, qe1},
        {"a = 0, x = +inf", kInf, 0.0, 1, kNaN, kNaN},
        {"a = -0, x = -inf", -kInf, -0.0, 1, kNaN, kNaN},
        {"a = +inf, x > 0", 1e-300, kInf, 1, 1.0, 0.0},
        {"a = +inf, x < 0", -1e-300, kInf, 1, 0.0, 1.0},
        {"a = -inf, x > 0", kTrueMin, -kInf, 1, 0.0, 1.0},
        {"a = -inf, x < 0", -3.0, -kInf, 1, 1.0, 0.0},
        {"a = inf, x = 0", 0.0, kInf, 1, kNaN, kNaN},
        {"b = +0", -800.0, 1, 0.0, 1.0, 0.0},
        {"b = -0", 3.0, 1, -0.0, 1.0, 0.0},
        {"b = 0, a x finite but beyond DBL_MAX", -DBL_MAX, DBL_MAX, 0.0, 1.0, 0.0},
        {"b = 0, -a x = +inf", -kInf, 1, 0.0, kNaN, kNaN},
        {"b = 0, -a x = -inf", kInf, 1, 0.0, 1.0, 0.0},
        {"b = +inf", 800.0, 1, kInf, 0.0, 1.0},
        {"b = +inf, a x finite but beyond DBL_MAX", DBL_MAX, DBL_MAX, kInf, 0.0, 1.0},
        {"b = +inf, -a x = -inf", kInf, 1, kInf, kNaN, kNaN},
        {"b = +inf, -a x = +inf", -kInf, 1, kInf, 0.0, 1.0},
        {"b = +inf, a = 0", 1.0, 0.0, kInf, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_PRED_FORMAT2(SameDouble, P(c.x, c.a, c.b), c.p) << "P, " << c.name;
        EXPECT_PRED_FORMAT2(SameDouble, Q(c.x, c.a, c.b), c.q) << "Q, " << c.name;
    }
}

TEST(SpecialValues, QIsNeverNegativeZeroAndNothingLeavesTheUnitInterval)
{
    for (double x : kEdgeInputs) {
        for (double a : kEdgeInputs) {
            for (double b : kEdgeInputs) {
                const double p = P(x, a, b);
                const double q = Q(x, a, b);
                EXPECT_FALSE(q == 0.0 && std::signbit(q)) << "x=" << x << " a=" << a << " b=" << b;
                EXPECT_FALSE(p == 0.0 && std::signbit(p)) << "x=" << x << " a=" << a << " b=" << b;
                EXPECT_TRUE(std::isnan(p) || (p >= 0.0 && p <= 1.0)) << hex(p);
                EXPECT_TRUE(std::isnan(q) || (q >= 0.0 && q <= 1.0)) << hex(q);
                EXPECT_EQ(std::isnan(p), std::isnan(q)) << "x=" << x << " a=" << a << " b=" << b;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The log forms, the density and the hazard: the header's table.

const Distribution lnP = kvt_cdf_gumbel1_lnP;
const Distribution lnQ = kvt_cdf_gumbel1_lnQ;
const Distribution pdf = kvt_cdf_gumbel1_pdf;
const Distribution lnpdf = kvt_cdf_gumbel1_lnpdf;
const Distribution hazard = kvt_cdf_gumbel1_hazard;

TEST(SpecialValues, LogFormsDensityAndHazardFollowTheTable)
{
    struct Case {
        const char* name;
        double x, a, b;
        double lnp, lnq, density, lndensity, rate;
    };
    // ln(1 - e^-1), e^-1 and 1 / (e - 1), correctly rounded (mpmath, 400
    // bits); finite non-zero values are held to 6 ulps, the bound at
    // kappa <= 1, every other one bit for bit
    const double lnqe1 = -0x1.d5aeeff3b3c68p-2, e1 = 0x1.78b56362cef38p-2;
    const double rate1 = 0x1.29f8d9d61337ep-1;
    const Case cases[] = {
        {"NaN x", kNaN, 1, 1, kNaN, kNaN, kNaN, kNaN, kNaN},
        {"NaN a", 0.5, kNaN, 1, kNaN, kNaN, kNaN, kNaN, kNaN},
        {"NaN b", 0.5, 1, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN},
        {"NaN x, a < 0", kNaN, -1, 1, kNaN, kNaN, kNaN, kNaN, kNaN},
        {"b < 0", 0.5, 1, -1, kNaN, kNaN, kNaN, kNaN, kNaN},
        {"b = -inf", 0.5, 1, -kInf, kNaN, kNaN, kNaN, kNaN, kNaN},
        {"a < 0", 0.0, -1, 1, -1.0, lnqe1, kNaN, kNaN, kNaN},
        {"a = -inf", 1.0, -kInf, 1, -kInf, -0.0, kNaN, kNaN, kNaN},
        {"x = +inf", kInf, 1, 1, -0.0, -kInf, 0.0, -kInf, 1.0},
        {"x = +inf, a = 3", kInf, 3, 2, -0.0, -kInf, 0.0, -kInf, 3.0},
        {"x = -inf", -kInf, 1, 1, -kInf, -0.0, 0.0, -kInf, 0.0},
        {"x = 0", 0.0, 1, 1, -1.0, lnqe1, e1, -1.0, rate1},
        {"a = +0, finite x", 5.0, 0.0, 1, -1.0, lnqe1, 0.0, -kInf, 0.0},
        {"a = -0, finite x", 5.0, -0.0, 1, -1.0, lnqe1, 0.0, -kInf, 0.0},
        {"a = 0, x = +inf", kInf, 0.0, 1, kNaN, kNaN, kNaN, kNaN, kNaN},
        {"a = +inf, x = 0", 0.0, kInf, 1, kNaN, kNaN, kNaN, kNaN, kNaN},
        {"a = +inf, x > 0", 1e-300, kInf, 1, -0.0, -kInf, 0.0, -kInf, kInf},
        {"a = +inf, x < 0", -1e-300, kInf, 1, -kInf, -0.0, 0.0, -kInf, 0.0},
        {"b = +0", -800.0, 1, 0.0, -0.0, -kInf, 0.0, -kInf, 1.0},
        {"b = -0", 3.0, 2, -0.0, -0.0, -kInf, 0.0, -kInf, 2.0},
        {"b = 0, -a x = +inf", -kInf, 1, 0.0, kNaN, kNaN, kNaN, kNaN, kNaN},
        {"b = +inf", 800.0, 1, kInf, -kInf, -0.0, 0.0, -kInf, 0.0},
        {"b = +inf, -a x = -inf", kInf, 1, kInf, kNaN, kNaN, kNaN, kNaN, kNaN},
        // far past the underflow of Q and the density: the log forms stay exact
        {"x = 1000", 1000.0, 1, 1, -0.0, -1000.0, 0.0, -1000.0, 1.0},
        {"x = -1000", -1000.0, 1, 1, -kInf, -0.0, 0.0, -kInf, 0.0},
    };
    const auto check = [](const char* f, double got, double want, const char* name) {
        if (std::isfinite(want) && want != 0.0) {
            EXPECT_PRED_FORMAT3(NearInUlps, got, want, 6.0) << f << ", " << name;
        } else {
            EXPECT_PRED_FORMAT2(SameDouble, got, want) << f << ", " << name;
        }
    };
    for (const Case& c : cases) {
        check("lnP", lnP(c.x, c.a, c.b), c.lnp, c.name);
        check("lnQ", lnQ(c.x, c.a, c.b), c.lnq, c.name);
        check("pdf", pdf(c.x, c.a, c.b), c.density, c.name);
        check("lnpdf", lnpdf(c.x, c.a, c.b), c.lndensity, c.name);
        check("hazard", hazard(c.x, c.a, c.b), c.rate, c.name);
    }
}

TEST(SpecialValues, LogFormsFollowPAndQAndTheDensityIsNeverNegative)
{
    // Over every triple of edge inputs: lnP and lnQ are NaN exactly where P
    // and Q are, never positive, and -inf only where P or Q is 0; the
    // density and the hazard are never negative (or -0), and NaN for a < 0.
    for (double x : kEdgeInputs) {
        for (double a : kEdgeInputs) {
            for (double b : kEdgeInputs) {
                const double lp = lnP(x, a, b), lq = lnQ(x, a, b);
                const double d = pdf(x, a, b), h = hazard(x, a, b);
                const std::string at = "x=" + hex(x) + " a=" + hex(a) + " b=" + hex(b);
                EXPECT_EQ(std::isnan(lp), std::isnan(P(x, a, b))) << at;
                EXPECT_EQ(std::isnan(lq), std::isnan(Q(x, a, b))) << at;
                EXPECT_FALSE(lp > 0.0 || lq > 0.0) << at;
                EXPECT_TRUE(lp != -kInf || P(x, a, b) == 0.0) << at;
                EXPECT_TRUE(lq != -kInf || Q(x, a, b) == 0.0) << at;
                EXPECT_FALSE(d < 0.0 || h < 0.0 || (d == 0.0 && std::signbit(d))) << at;
                if (a < 0.0 || std::isnan(P(x, a, b))) {
                    EXPECT_TRUE(std::isnan(d) && std::isnan(lnpdf(x, a, b)) && std::isnan(h)) << at;
                }
            }
        }
    }
}

TEST(LogForms, FarTailsOfTheExactValues)
{
    // Where Q or the density underflows, or w as written overflows or
    // underflows on the way.  want is the exact value from MPFR at 320
    // bits, rounded to double; ulps is the documented bound c (1 + kappa)
    // (lnpdf: with its absolute term) from the exact kappa, rounded up.
    struct Case {
        const char* name;
        Distribution f;
        double x, a, b;
        double want;
        double ulps;
    };
    const Case cases[] = {
        {"lnQ(1000, 1, 1)", lnQ, 1000, 1, 1, -1000.0, 6.1},
        {"lnQ(740, 1, 1)", lnQ, 740, 1, 1, -740.0, 6.1},
        {"lnQ(800, 1, 1e300)", lnQ, 800, 1, 1e300, -0x1.b4e5dc03c0256p+6, 25.1},
        {"lnQ(1000, 1, smallest subnormal)", lnQ, 1000, 1, kTrueMin, -0x1.b41c2a236b8e2p+10, 4.8},
        {"lnQ(-5, 1, 1), kappa 1039", lnQ, -5, 1, 1, -0x1.d8cb8d88b726ep-215, 3120},
        {"lnpdf(1000, 1, 1)", lnpdf, 1000, 1, 1, -1000.0, 9.0},
        {"lnpdf(2000, 1/2, DBL_MAX)", lnpdf, 2000, 0.5, DBL_MAX, -0x1.22e91238b093fp+8, 15.0},
        {"lnP(-800, 1, 1e-300), kappa 802", lnP, -800, 1, 1e-300, -0x1.7e0be4277cda6p+157, 2410},
        {"pdf(0, 1e308, 1): a w above DBL_MAX on the way", pdf, 0, 1e308, 1,
         0x1.a31a27e01043dp+1021, 4.0},
        {"pdf(-700, 1, smallest subnormal), kappa 702", pdf, -700, 1, kTrueMin,
         0x1.d945df4f8ec8ep-65, 2810},
        {"pdf(-6.6 2^-40, 2^40, 1): exp(-w) subnormal, kappa 6313", pdf, -0x1.a666666666666p-38,
         0x1p40, 1, 0x1.00a3e1e927122p-1011, 25300},
        {"hazard(-6.6 2^-40, 2^40, 1)", hazard, -0x1.a666666666666p-38, 0x1p40, 1,
         0x1.00a3e1e927122p-1011, 25300},
        {"hazard(1000, 1, 1)", hazard, 1000, 1, 1, 1.0, 4.0},
        {"hazard(800, 1, 1e300)", hazard, 800, 1, 1e300, 1.0, 4.0},
    };
    for (const Case& c : cases) {
        EXPECT_PRED_FORMAT3(NearInUlps, c.f(c.x, c.a, c.b), c.want, c.ulps) << c.name;
    }
    // The header's examples hold to the last bit: ln Q = ln w - w/2 + ...
    // with w = e^-1000, and the hazard a w / expm1(w) with w / expm1(w) = 1.
    EXPECT_PRED_FORMAT2(SameDouble, lnQ(1000, 1, 1), -1000.0);
    EXPECT_PRED_FORMAT2(SameDouble, hazard(1000, 1, 1), 1.0);
    EXPECT_PRED_FORMAT2(SameDouble, lnpdf(1000, 1, 1), -1000.0);
}

// ---------------------------------------------------------------------------
// b exp(-a x) as written overflows or underflows although w, P and Q are
// ordinary numbers.

TEST(OutOfRangeProducts, GiveTheTrueValue)
{
    // In every row a x is exact (a = 1, a = 1/2 times an even x, a product of
    // a power of two and x, or a product below 2^-1020 that counts as 0), so
    // the |a x| term of kappa is absent and the derivation in
    // docs/accuracy.md leaves E + c (2E + 1.4) ulps for E = 1, with
    // c = w for P and c = w / (e^w - 1) for Q, plus half a unit of 2^-1074
    // (the rounding of a subnormal w) where the result is subnormal.  That is
    // 1 to 7 ulps wherever c <= 1.75; taking ln b into the scaling would cost
    // hundreds (|ln b| up to 745 times 2^-53 in w).  c is from MPFR, rounded
    // up; want is the exact value from MPFR, rounded to double.
    struct Case {
        const char* name;
        Distribution f;
        double x, a, b;
        double want;
        double c;
    };
    const Case cases[] = {
        // exp(-a x) underflows, b near DBL_MAX
        {"Q(800, 1, 1e300) = 3.6678745841776874e-48", Q, 800, 1, 1e300, 0x1.571425c7617p-158, 1},
        {"Q(745, 1, DBL_MAX) = 5.0737205323430419e-16", Q, 745, 1, DBL_MAX, 0x1.247ae63a725b7p-51,
         1},
        {"Q(1000, 1, DBL_MAX)", Q, 1000, 1, DBL_MAX, 0x1.3c4219e418953p-419, 1},
        {"Q(1500, 1/2, DBL_MAX)", Q, 1500, 0.5, DBL_MAX, 0x1.f880cb5fc696dp-59, 1},
        {"P(1000, 1, DBL_MAX)", P, 1000, 1, DBL_MAX, 1.0, 1e-126},
        // exp(-a x) overflows, b subnormal
        {"P(-740, 1, smallest subnormal) = 0.98827419921358759", P, -740, 1, kTrueMin,
         0x1.f9ff136a34b59p-1, 0.0119},
        {"Q(-740, 1, smallest subnormal) = 0.011725800786412413", Q, -740, 1, kTrueMin,
         0x1.803b2572d29cep-7, 0.995},
        {"P(-745, 1, smallest subnormal)", P, -745, 1, kTrueMin, 0x1.63b1ced954f5p-3, 1.752},
        {"P(-1400, 1/2, smallest subnormal)", P, -1400, 0.5, kTrueMin, 1.0, 1e-19},
        {"Q(-10, 1, 1e-310)", Q, -10, 1, 1e-310, 0x1.8bf7e01cfaa26p-1016, 1},
        // the product a x underflows: w = b
        {"P(1e-300, 1e-300, 1)", P, 1e-300, 1e-300, 1, 0x1.78b56362cef38p-2, 1},
        {"Q(-2^-600, 2^-600, 3)", Q, -0x1p-600, 0x1p-600, 3, 0x1.e6824f33314f5p-1, 0.158},
        {"P(DBL_MAX, smallest subnormal, 1)", P, DBL_MAX, kTrueMin, 1, 0x1.78b56362cef3ep-2, 1},
        // subnormal results
        {"Q(744, 1, 1)", Q, 744, 1, 1, 0x0.0000000000002p-1022, 1},
        {"Q(709, 1, 1)", Q, 709, 1, 1, 0x0.8bfe55de02338p-1022, 1},
        {"Q(40, 1, 1e-300)", Q, 40, 1, 1e-300, 0x0.00000000d1ee4p-1022, 1},
        // w = 740: the rounding of w alone moves P by 740 times its own ulp
        {"P(-ln 740, 1, 1)", P, -0x1.a6d35b4d755a7p+2, 1, 1, 0x0.0000000000055p-1022, 740.1},
    };
    for (const Case& c : cases) {
        const double subnormal = std::fabs(c.want) < DBL_MIN ? 0.5 : 0.0;
        EXPECT_PRED_FORMAT3(NearInUlps, c.f(c.x, c.a, c.b), c.want, 1.0 + 3.4 * c.c + subnormal)
            << c.name;
    }
}

TEST(OutOfRangeProducts, MonotoneAcrossThePathSeams)
{
    // P rises and Q falls with x for a > 0.  Walk x across every point where
    // the evaluation changes path: |a x| = 708, |x| = 2^-511, and the points
    // where w crosses DBL_MIN and DBL_MAX on the scaled path.
    struct Seam {
        double x, a, b;
    };
    const Seam seams[] = {
        {708.0, 1, 1},
        {-708.0, 1, 1},
        {708.0, 1, DBL_MAX},
        {-708.0, 1, kTrueMin},
        {0x1p-511, 1, 1},
        {-0x1p-511, 1, 1},
        {0x1p-511, 0x1p-511, 1},
        {-708.0, 1, 1e-300},
        {708.0 / 3.0, 3.0, DBL_MIN},
        {709.0, 1, 1},
        {std::log(DBL_MAX), 1, 1},
        {1427.0, 1, DBL_MAX},
        // lnQ and lnpdf take ln w as ln b - a x below w = 2^-1019
        {(std::log(1e300) + 1019.0 * 0.6931471805599453) / 1.0, 1, 1e300},
        {1019.0 * 0.6931471805599453, 1, 1},
        {745.0, 1, 1},
    };
    for (const Seam& s : seams) {
        double x = s.x;
        for (int i = 0; i < 64; ++i) {
            x = std::nextafter(x, -kInf);
        }
        double prev_p = P(x, s.a, s.b);
        double prev_q = Q(x, s.a, s.b);
        double prev_lp = lnP(x, s.a, s.b);
        double prev_lq = lnQ(x, s.a, s.b);
        for (int i = 0; i < 128; ++i) {
            x = std::nextafter(x, kInf);
            const double p = P(x, s.a, s.b);
            const double q = Q(x, s.a, s.b);
            const double lp = lnP(x, s.a, s.b);
            const double lq = lnQ(x, s.a, s.b);
            ASSERT_GE(p, prev_p) << "P x=" << hex(x) << " a=" << s.a << " b=" << hex(s.b);
            ASSERT_LE(q, prev_q) << "Q x=" << hex(x) << " a=" << s.a << " b=" << hex(s.b);
            ASSERT_GE(lp, prev_lp) << "lnP x=" << hex(x) << " a=" << s.a << " b=" << hex(s.b);
            ASSERT_LE(lq, prev_lq) << "lnQ x=" << hex(x) << " a=" << s.a << " b=" << hex(s.b);
            prev_p = p;
            prev_q = q;
            prev_lp = lp;
            prev_lq = lq;
        }
    }
}

// ---------------------------------------------------------------------------
// Properties.

const double kCoefficients[] = {0.01, 0.5, 1.0, 3.7, 250.0};
const double kMultipliers[] = {1e-3, 0.3, 1.0, 42.0, 1e5};

// w = b exp(-a x), for tolerances only.
double w_of(double x, double a, double b)
{
    return b * std::exp(-a * x);
}

TEST(Properties, RoundTripThroughTheQuantiles)
{
    // Pinv(P(x)) and Qinv(Q(x)) come back to x within the two bounds
    // combined: the quantile's own, plus the documented error of P or Q
    // (a relative error of at most 3 (1 + kappa) 2^-52) carried through
    // the quantile, whose derivative is 1 / (a P ln(1/P)) for the lower tail
    // and 1 / (a (1 - Q) w) for the upper one.
    // The levels: w = e^-t on a grid of t, and the quantiles of a grid of
    // probabilities in both tails.
    const double probabilities[] = {0.1, 0.2, 0.25, 0.3, 0.4, 0.5, 0.6, 0.7, 0.75, 0.8, 0.9};
    for (double a : kCoefficients) {
        for (double b : kMultipliers) {
            std::vector<double> levels;
            for (double t = -3.0; t <= 30.0; t += 0.375) {
                levels.push_back((std::log(b) + t) / a); // w = e^-t, near
            }
            for (double p : probabilities) {
                levels.push_back(kvt_cdf_gumbel1_Pinv(p, a, b));
                levels.push_back(kvt_cdf_gumbel1_Qinv(p, a, b));
            }
            for (double x : levels) {
                const double w = w_of(x, a, b);
                const double ax = std::fabs(a * x);
                const double rel_p = 3.0 * (1.0 + w * (ax + 2.0)) * 0x1p-52;
                const double rel_q = 3.0 * (1.0 + w / std::expm1(w) * (ax + 2.0)) * 0x1p-52;
                const double p = P(x, a, b);
                const double q = Q(x, a, b);
                if (p > 0.0 && p < 1.0) {
                    const double tol =
                        quantile_tolerance(x, a, kBoundSplit) + rel_p / (a * w) * 1.01;
                    EXPECT_NEAR(kvt_cdf_gumbel1_Pinv(p, a, b), x, tol)
                        << "P x=" << hex(x) << " a=" << a << " b=" << b;
                }
                if (q > 0.0 && q < 1.0) {
                    const double tol = quantile_tolerance(x, a, kBoundSplit) +
                                       rel_q * std::expm1(w) / (a * w) * 1.01;
                    EXPECT_NEAR(kvt_cdf_gumbel1_Qinv(q, a, b), x, tol)
                        << "Q x=" << hex(x) << " a=" << a << " b=" << b;
                }
            }
        }
    }
}

TEST(Properties, RoundTripThroughTheLogQuantiles)
{
    // lnPinv(lnP(x)) and lnQinv(lnQ(x)) come back to x within the two bounds
    // combined: the quantile's own (lnQinv: that of the split, with the
    // roundings of exp(lq)), plus the documented error of lnP or lnQ (a
    // relative error of at most 3 (1 + kappa) 2^-52) carried through the
    // quantile, whose derivative is 1 / (a lp) for the lower tail and
    // expm1(w) / (w a) for the upper one: |dx| is rel |lnQ| expm1(w) / (w a).  The levels: those of the round trip
    // above and, where Q and the density underflow, ln w down to -10^4.
    for (double a : kCoefficients) {
        for (double b : kMultipliers) {
            std::vector<double> levels;
            for (double t = -3.0; t <= 30.0; t += 0.375) {
                levels.push_back((std::log(b) + t) / a);
            }
            for (double t : {745.0, 800.0, 2000.0, 1e4}) {
                levels.push_back((std::log(b) + t) / a); // Q underflows
            }
            for (double x : levels) {
                const double w = w_of(x, a, b);
                const double ax = std::fabs(a * x);
                const double lp = lnP(x, a, b), lq = lnQ(x, a, b);
                if (lp <= -DBL_MIN && std::isfinite(lp)) { // a subnormal lp holds few digits
                    const double rel = 3.0 * (1.0 + ax + 2.0) * 0x1p-52;
                    const double tol = quantile_tolerance(x, a, kBoundSplit) + rel / a * 1.01;
                    EXPECT_NEAR(kvt_cdf_gumbel1_lnPinv(lp, a, b), x, tol)
                        << "lnP x=" << hex(x) << " a=" << a << " b=" << b;
                }
                if (lq < 0.0 && std::isfinite(lq)) {
                    const double growth = w > 1e-300 ? std::expm1(w) / w : 1.0;
                    const double c = w > 1e-300 ? w / (std::expm1(w) * std::fabs(lq)) : 1.0 / -lq;
                    const double rel = 3.0 * (1.0 + c * (ax + 2.0)) * 0x1p-52;
                    const double tol = quantile_tolerance(x, a, kBoundLogSplit) +
                                       rel * std::fabs(lq) * growth / a * 1.01;
                    EXPECT_NEAR(kvt_cdf_gumbel1_lnQinv(lq, a, b), x, tol)
                        << "lnQ x=" << hex(x) << " a=" << a << " b=" << b;
                }
            }
        }
    }
}

TEST(Properties, TailsAddUpToOne)
{
    // P + Q = 1 to a few ulps of 1 where neither is tiny: each is within
    // 3 (1 + kappa) of its ulp, and both ulps are at most 2^-53 here.
    for (double a : kCoefficients) {
        for (double b : kMultipliers) {
            for (double t = -1.5; t <= 3.0; t += 0.125) {
                const double x = (std::log(b) + t) / a;
                const double w = w_of(x, a, b);
                const double kappa = w * (std::fabs(a * x) + 2.0);
                const double sum = P(x, a, b) + Q(x, a, b);
                EXPECT_NEAR(sum, 1.0, (6.0 * (1.0 + kappa) + 1.0) * 0x1p-53)
                    << "x=" << x << " a=" << a << " b=" << b;
            }
        }
    }
}

TEST(Properties, NegatingAEqualsNegatingXBitForBit)
{
    const double levels[] = {0.0,   -0.0,    kTrueMin, 1e-300, 0x1p-511, 0.5,    1.0,
                             -1.0,  36.7,    -6.5,     708.0,  709.5,    -745.0, 1e5,
                             1e300, DBL_MAX, kInf,     -kInf,  kNaN};
    const double coefficients[] = {kTrueMin, 0x1p-600, 0.01, 1.0, 3.7, 1e300, DBL_MAX, kInf, 0.0};
    const double multipliers[] = {kTrueMin, 1e-310, DBL_MIN, 1e-3, 1.0, 42.0, DBL_MAX, kInf, 0.0};
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        ASSERT_EQ(std::fesetround(mode), 0);
        for (Distribution f : {P, Q, lnP, lnQ}) {
            for (double x : levels) {
                for (double a : coefficients) {
                    for (double b : multipliers) {
                        const double r = f(x, -a, b);
                        const double s = f(-x, a, b);
                        std::fesetround(FE_TONEAREST);
                        EXPECT_PRED_FORMAT2(SameDouble, r, s) << "mode " << mode << " x=" << hex(x)
                                                              << " a=" << hex(a) << " b=" << hex(b);
                        std::fesetround(mode);
                    }
                }
            }
        }
        std::fesetround(FE_TONEAREST);
    }
}

TEST(Properties, LocationShift)
{
    // P(x; a, b) = P(x - mu; a, 1) with mu = ln(b) / a.  Computing mu and
    // x - mu in double perturbs the exponent a (x - mu) by about
    // 2^-53 (3 |ln b| + |a (x - mu)|), which moves P by w times that: the
    // identity holds to that, plus the bound of each side.  It is accurate
    // where w (|ln b| + |a x|) is small against 1/2^-53, that is away from
    // the deep lower tail and for moderate |ln b|.
    for (double a : kCoefficients) {
        for (double b : {1e-3, 0.3, 2.0, 42.0, 1e5}) {
            const double mu = std::log(b) / a;
            for (double t = -2.0; t <= 35.0; t += 0.5) {
                const double x = mu + t / a;
                const double w = w_of(x, a, b);
                const double ax = std::fabs(a * x);
                const double shifted = std::fabs(a * (x - mu));
                const double kappa_p = w * (ax + 2.0), kappa_q = w / std::expm1(w) * (ax + 2.0);
                const double moved = 3.0 * std::fabs(std::log(b)) + shifted + 2.0;
                const double tol_p = 3.0 * (2.0 + kappa_p + w * (shifted + 2.0)) + w * moved;
                const double tol_q = 3.0 * (2.0 + kappa_q + w / std::expm1(w) * (shifted + 2.0)) +
                                     w / std::expm1(w) * moved;
                EXPECT_PRED_FORMAT3(NearInUlps, P(x - mu, a, 1.0), P(x, a, b), 2.0 * tol_p)
                    << "a=" << a << " b=" << b << " t=" << t;
                EXPECT_PRED_FORMAT3(NearInUlps, Q(x - mu, a, 1.0), Q(x, a, b), 2.0 * tol_q)
                    << "a=" << a << " b=" << b << " t=" << t;
            }
        }
    }
}

TEST(Properties, MonotoneInX)
{
    // Neighbouring doubles around a few points of both tails, a > 0.
    for (double start : {-6.6, -1.0, 0.0, 0.3665, 36.7, 700.0}) {
        for (double a : {0.5, 1.0, 3.0}) {
            double x = start;
            double prev_p = P(x, a, 2.0);
            double prev_q = Q(x, a, 2.0);
            for (int i = 0; i < 256; ++i) {
                x = std::nextafter(x, kInf);
                const double p = P(x, a, 2.0);
                const double q = Q(x, a, 2.0);
                ASSERT_GE(p, prev_p) << "P x=" << hex(x) << " a=" << a;
                ASSERT_LE(q, prev_q) << "Q x=" << hex(x) << " a=" << a;
                prev_p = p;
                prev_q = q;
            }
        }
    }
}

} // namespace
} // namespace kvt_test
