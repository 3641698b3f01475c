// SPDX-License-Identifier: MIT
// Behaviour of the type-1 Gumbel quantiles: end points, out-of-domain
// results, the out-of-range quotient, and the properties that tie the two
// tails and the sign of a together.
//
// Reference quantiles written as decimal strings were computed with 1200
// significant digits (Python's decimal module) from the exact double
// arguments.

#include "edge_inputs.h"
#include "support.h"

#include <kvt_cdf.h>

#include <cfenv>
#include <cfloat>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace kvt_test {
namespace {

const Quantile Pinv = kvt_cdf_gumbel1_Pinv;
const Quantile Qinv = kvt_cdf_gumbel1_Qinv;

// ---------------------------------------------------------------------------
// End points: exact, tested before anything looks at a or b.

TEST(EndPoints, ReturnTheirInfinityForEveryKindOfParameter)
{
    struct EndPoint {
        const char* name;
        Quantile f;
        double p;
        double want;
    };
    const EndPoint end_points[] = {
        {"Pinv(1)", Pinv, 1.0, kInf},    {"Pinv(+0)", Pinv, 0.0, -kInf},
        {"Pinv(-0)", Pinv, -0.0, -kInf}, {"Qinv(+0)", Qinv, 0.0, kInf},
        {"Qinv(-0)", Qinv, -0.0, kInf},  {"Qinv(1)", Qinv, 1.0, -kInf},
    };
    for (const EndPoint& e : end_points) {
        for (double a : kEdgeInputs) {
            for (double b : kEdgeInputs) {
                EXPECT_PRED_FORMAT2(SameDouble, e.f(e.p, a, b), e.want)
                    << e.name << " a=" << hex(a) << " b=" << hex(b);
            }
        }
    }
}

TEST(EndPoints, LogQuantilesReturnTheirInfinityForEveryKindOfParameter)
{
    struct EndPoint {
        const char* name;
        Quantile f;
        double lp;
        double want;
    };
    const EndPoint end_points[] = {
        {"lnPinv(+0)", kvt_cdf_gumbel1_lnPinv, 0.0, kInf},
        {"lnPinv(-0)", kvt_cdf_gumbel1_lnPinv, -0.0, kInf},
        {"lnPinv(-inf)", kvt_cdf_gumbel1_lnPinv, -kInf, -kInf},
        {"lnQinv(+0)", kvt_cdf_gumbel1_lnQinv, 0.0, -kInf},
        {"lnQinv(-0)", kvt_cdf_gumbel1_lnQinv, -0.0, -kInf},
        {"lnQinv(-inf)", kvt_cdf_gumbel1_lnQinv, -kInf, kInf},
        {"lnPinv(smallest subnormal)", kvt_cdf_gumbel1_lnPinv, kTrueMin, kNaN},
        {"lnPinv(1)", kvt_cdf_gumbel1_lnPinv, 1.0, kNaN},
        {"lnPinv(+inf)", kvt_cdf_gumbel1_lnPinv, kInf, kNaN},
        {"lnQinv(smallest subnormal)", kvt_cdf_gumbel1_lnQinv, kTrueMin, kNaN},
        {"lnQinv(+inf)", kvt_cdf_gumbel1_lnQinv, kInf, kNaN},
        {"lnPinv(NaN)", kvt_cdf_gumbel1_lnPinv, kNaN, kNaN},
        {"lnQinv(NaN)", kvt_cdf_gumbel1_lnQinv, kNaN, kNaN},
    };
    for (const EndPoint& e : end_points) {
        for (double a : kEdgeInputs) {
            for (double b : kEdgeInputs) {
                EXPECT_PRED_FORMAT2(SameDouble, e.f(e.lp, a, b), e.want)
                    << e.name << " a=" << hex(a) << " b=" << hex(b);
            }
        }
    }
}

TEST(LogQuantiles, LnPinvOfLogPIsPinvBitForBit)
{
    // Every probability of the edge table and a grid down to the smallest
    // subnormal, with parameters that send the quotient -b / ln P outside
    // the normal range (the split) and parameters that keep it inside, in
    // every rounding mode.
    std::vector<double> probabilities(std::begin(kEdgeInputs), std::end(kEdgeInputs));
    for (int k = 1; k <= 1074; k += 7) {
        probabilities.push_back(std::ldexp(1.37, -k));
        probabilities.push_back(1.0 - std::ldexp(1.0, -std::min(k, 53)));
    }
    const double coefficients[] = {1.0, -2.5, 1e-300, DBL_MAX, kInf, 0.0, kNaN};
    const double multipliers[] = {1.0, 3.7, kTrueMin, 1e-310, DBL_MIN, DBL_MAX, 0.0, -1.0, kInf};
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        for (double p : probabilities) {
            if (!(p >= 0.0 && p <= 1.0)) {
                continue; // log(P) is NaN, or above 0 where lnPinv is a domain error
            }
            for (double a : coefficients) {
                for (double b : multipliers) {
                    // log(P) in the same mode, as Pinv takes it
                    volatile double vp = p;
                    std::fesetround(mode);
                    const double lp = std::log(vp);
                    std::fesetround(FE_TONEAREST);
                    EXPECT_PRED_FORMAT2(SameDouble,
                                        call_in_mode(mode, kvt_cdf_gumbel1_lnPinv, lp, a, b),
                                        call_in_mode(mode, Pinv, p, a, b))
                        << "mode " << mode << " P=" << hex(p) << " a=" << hex(a)
                        << " b=" << hex(b);
                }
            }
        }
    }
}

TEST(LogQuantiles, LnQinvReachesReturnPeriodsNoProbabilityCanExpress)
{
    // lq = -ln T for T from 10^300 to 10^(10^300): x = (ln b - lq) / a
    // to within a rounding of e^lq / 2, below 2^-1022; want is MPFR at
    // 320 bits of (ln b - lq) / a, rounded to double.
    struct Case {
        double lq, a, b, want;
    };
    const Case cases[] = {
        {-921.0340371976183, 1, 1, 0x1.cc845b54b54f2p+9},   // T = 10^400
        {-1e5, 0.5, 2.0, 0x1.86a0b17217f7dp+17},           // x = 2 (10^5 + ln 2)
        {-1e300, 1, 1, 1e300},                               // T = e^(10^300)
        {-DBL_MAX, 1, DBL_MAX, DBL_MAX},                     // the largest finite quantile
        {-713.8, 1, 1e-310, -0x1.6973975109ac9p-10},       // ln b and lq nearly cancel
    };
    for (const Case& c : cases) {
        EXPECT_PRED_FORMAT3(NearQuantile, kvt_cdf_gumbel1_lnQinv(c.lq, c.a, c.b), c.want, c.a)
            << "lq=" << hex(c.lq) << " a=" << c.a << " b=" << hex(c.b);
    }
}

TEST(LogQuantiles, MonotoneAcrossTheirSeams)
{
    // lnQinv falls and lnPinv rises as the log-probability rises (a > 0),
    // across every point where lnQinv changes its formula for t: lq = -708
    // (below it e^lq is not formed), -ln 2 (expm1 against log1p), -2^-60
    // (log(-lq)), and across the split of both.
    const double seams[] = {-708.0, -0x1.62e42fefa39efp-1, -0x1p-60, -1e-300, -744.0};
    for (double b : {1.0, 1e-310, DBL_MAX, 3.7}) {
        for (double seam : seams) {
            double lp = seam;
            for (int i = 0; i < 64; ++i) {
                lp = std::nextafter(lp, -kInf);
            }
            double prev_q = kvt_cdf_gumbel1_lnQinv(lp, 1.0, b);
            double prev_p = kvt_cdf_gumbel1_lnPinv(lp, 1.0, b);
            for (int i = 0; i < 128; ++i) {
                lp = std::nextafter(lp, kInf);
                const double q = kvt_cdf_gumbel1_lnQinv(lp, 1.0, b);
                const double p = kvt_cdf_gumbel1_lnPinv(lp, 1.0, b);
                ASSERT_LE(q, prev_q) << "lnQinv lq=" << hex(lp) << " b=" << hex(b);
                ASSERT_GE(p, prev_p) << "lnPinv lp=" << hex(lp) << " b=" << hex(b);
                prev_q = q;
                prev_p = p;
            }
        }
    }
}

TEST(EndPoints, NeighboursGoThroughTheFormula)
{
    // Only the exact end points are special: the doubles next to them give
    // finite quantiles (the values are ln(2^53 * ...) and friends).
    EXPECT_PRED_FORMAT3(NearQuantile, Pinv(1.0 - 0x1p-53, 1, 1), 36.7368005696771013436021, 1.0);
    EXPECT_PRED_FORMAT3(NearQuantile, Qinv(0x1p-53, 1, 1), 36.7368005696771013436021, 1.0);
    EXPECT_PRED_FORMAT3(NearQuantile, Pinv(kTrueMin, 1, 1), -6.61263235448714566997784, 1.0);
    EXPECT_PRED_FORMAT3(NearQuantile, Qinv(1.0 - 0x1p-53, 1, 1), -3.60377899297045750713203, 1.0);
}

// ---------------------------------------------------------------------------
// Everything else is the IEEE result of the formula.

struct FormulaCase {
    const char* name;
    Quantile f;
    double p, a, b;
    double want;
};

TEST(Formula, OutOfDomainAndDegenerateInputs)
{
    const FormulaCase cases[] = {
        {"NaN P", Pinv, kNaN, 1, 1, kNaN},
        {"NaN Q", Qinv, kNaN, 1, 1, kNaN},
        {"NaN a", Pinv, 0.5, kNaN, 1, kNaN},
        {"NaN b", Qinv, 0.5, 1, kNaN, kNaN},
        {"P < 0", Pinv, -0.5, 1, 1, kNaN},
        {"P = -DBL_MIN", Pinv, -DBL_MIN, 1, 1, kNaN},
        {"P = -inf", Pinv, -kInf, 1, 1, kNaN},
        {"P just above 1", Pinv, 1.0 + 0x1p-52, 1, 1, kNaN},
        {"P = 2", Pinv, 2.0, 1, 1, kNaN},
        {"P = 1e300, u underflows to -0", Pinv, 1e300, 1, kTrueMin, kNaN},
        {"Q just above 1", Qinv, 1.0 + 0x1p-52, 1, 1, kNaN},
        {"Q = 2", Qinv, 2.0, 1, 1, kNaN},
        {"Q = +inf", Qinv, kInf, 1, 1, kNaN},
        {"Q < 0", Qinv, -0.5, 1, 1, kNaN},
        {"Q = -smallest subnormal", Qinv, -kTrueMin, 1, 1, kNaN},
        {"P = +inf", Pinv, kInf, 1, 1, -kInf},
        {"P = +inf, b = DBL_MAX", Pinv, kInf, 2, DBL_MAX, -kInf},
        {"Q = -inf", Qinv, -kInf, 1, 1, -kInf},
        {"b < 0", Pinv, 0.5, 1, -1, kNaN},
        {"b < 0, upper", Qinv, 0.5, 1, -1, kNaN},
        {"b < 0, u underflows to -0", Pinv, 1e-300, 1, -kTrueMin, -kInf},
        {"b < 0, u underflows to -0, a < 0", Qinv, 1.0 - 0x1p-53, -1, -kTrueMin, kInf},
        {"b = +0", Pinv, 0.5, 1, 0.0, -kInf},
        {"b = -0", Qinv, 0.5, 1, -0.0, -kInf},
        {"b = 0, a < 0", Pinv, 0.5, -1, 0.0, kInf},
        {"b = +inf", Pinv, 0.5, 1, kInf, kInf},
        {"b = +inf, a < 0", Qinv, 0.5, -1, kInf, -kInf},
        {"a = +0", Pinv, 0.5, 0.0, 1, kInf},
        {"a = -0", Qinv, 0.5, -0.0, 1, -kInf},
        {"a = 0 at the root of the logarithm", Pinv, 0x1.78b56362cef38p-2, 0.0, 1, kNaN},
        {"a = inf", Pinv, 0.5, kInf, 1, 0.0},
        {"a = -inf", Pinv, 0.5, -kInf, 1, -0.0},
    };
    for (const FormulaCase& c : cases) {
        EXPECT_PRED_FORMAT2(SameDouble, c.f(c.p, c.a, c.b), c.want) << c.name;
    }
}

TEST(Formula, SpotValues)
{
    // P nearest e^-1 has ln P = -1 after rounding, so the quantile is 0; 1 - P
    // is exact and the upper tail sees the same point.
    const double p = 0x1.78b56362cef38p-2;
    EXPECT_PRED_FORMAT2(SameDouble, Pinv(p, 1, 1), 0.0);
    EXPECT_PRED_FORMAT2(SameDouble, Qinv(1.0 - p, 1, 1), 0.0);
    // log1p keeps a probability far below 2^-53; 1 - Q would be 1.
    EXPECT_PRED_FORMAT3(NearQuantile, Qinv(1e-20, 1, 1), 46.0517018598809137352015, 1.0);
    EXPECT_PRED_FORMAT3(NearQuantile, Qinv(1e-300, 1, 1), 690.775527898213705180338, 1.0);
    // Location/scale: mu = 10, beta = 2 -> a = 1/2, b = e^5; median mu - beta ln ln 2.
    EXPECT_PRED_FORMAT3(NearQuantile, Pinv(0.5, 0.5, std::exp(5.0)), 10.7330258411633286070432,
                        0.5);
}

// ---------------------------------------------------------------------------
// The quotient u = -b / t outside the normal range: split logarithm.

TEST(OutOfRangeQuotient, GivesTheTrueQuantile)
{
    struct Case {
        const char* name;
        Quantile f;
        double p, a, b;
        double want;
    };
    const Case cases[] = {
        // u overflows
        {"Q smallest subnormal", Qinv, kTrueMin, 1, 1, 744.440071921381262314107},
        {"Q smallest subnormal, a = 1/2", Qinv, kTrueMin, 0.5, 1, 1488.88014384276252462821},
        {"Q smallest subnormal, a = -2", Qinv, kTrueMin, -2, 1, -372.220035960690631157050},
        {"Q = 1e-310", Qinv, 1e-310, 1, 1, 713.801378828154165100644},
        {"b = DBL_MAX", Pinv, 0.9, 1, DBL_MAX, 712.033080220696442252712},
        {"b = DBL_MAX, P below 1", Pinv, 1.0 - 0x1p-53, 1, DBL_MAX, 746.519513463061098075825},
        // u underflows to zero or to a subnormal
        {"b smallest subnormal", Pinv, 1e-300, 1, kTrueMin, -750.977886841285419173300},
        {"b = 1e-310", Pinv, 0.5, 1, 1e-310, -713.434865907572500773630},
        {"b = DBL_MIN, u just subnormal", Pinv, 0.5, 1, DBL_MIN, -708.029905611682441897390},
    };
    for (const Case& c : cases) {
        EXPECT_PRED_FORMAT3(NearQuantileSplit, c.f(c.p, c.a, c.b), c.want, c.a) << c.name;
    }
}

TEST(OutOfRangeQuotient, MonotoneAcrossBothSeams)
{
    // The quantile grows with b.  Walking b across the point where u leaves
    // the normal range, at the bottom and at the top, must never step back.
    struct Seam {
        Quantile f;
        double p;
        double b;
    };
    const Seam seams[] = {
        {Pinv, 0.5, DBL_MIN * std::log(2.0)},  // u crosses DBL_MIN
        {Pinv, 0.25, DBL_MIN * std::log(4.0)}, // same, other rounding of t
        {Pinv, 0.9, DBL_MAX * -std::log(0.9)}, // u crosses DBL_MAX
        {Qinv, 0x1p-60, DBL_MAX * 0x1p-60},    // same, upper tail
    };
    for (const Seam& s : seams) {
        double b = s.b;
        for (int i = 0; i < 64; ++i) {
            b = std::nextafter(b, 0.0);
        }
        double prev = s.f(s.p, 1, b);
        for (int i = 0; i < 128 && b < DBL_MAX; ++i) {
            b = std::nextafter(b, kInf);
            const double x = s.f(s.p, 1, b);
            ASSERT_TRUE(std::isfinite(x)) << "b=" << hex(b);
            ASSERT_GE(x, prev) << "p=" << hex(s.p) << " b=" << hex(b);
            prev = x;
        }
    }
}

// ---------------------------------------------------------------------------
// Properties over grids of ordinary values.

const double kCoefficients[] = {0.01, 0.5, 1.0, 3.7, 250.0};
const double kMultipliers[] = {1e-3, 0.3, 1.0, 42.0, 1e5};

TEST(Properties, TailsAgreeWhereTheComplementIsExact)
{
    for (double a : kCoefficients) {
        for (double b : kMultipliers) {
            for (double p : {0.25, 0.5, 0.75, 0.125, 0.875}) {
                const double x = Pinv(p, a, b);
                EXPECT_NEAR(Qinv(1.0 - p, a, b), x, 2 * quantile_tolerance(x, a))
                    << "p=" << p << " a=" << a << " b=" << b;
            }
        }
    }
}

TEST(Properties, NegatingANegatesTheResultExactlyWhenRoundingToNearestOrTowardZero)
{
    // a enters only the last step, x = v / a, and these two modes round
    // symmetrically about zero.
    const double probabilities[] = {
        kTrueMin, 1e-300, DBL_MIN, 1e-20, 0.1, 0.5, 0x1.78b56362cef38p-2, 0.9, 1.0 - 0x1p-53};
    const double multipliers[] = {kTrueMin, 1e-310, 1e-3, 1.0, 42.0, DBL_MAX};
    for (int mode : {FE_TONEAREST, FE_TOWARDZERO}) {
        for (Quantile f : {Pinv, Qinv}) {
            for (double p : probabilities) {
                for (double a : kCoefficients) {
                    for (double b : multipliers) {
                        EXPECT_PRED_FORMAT2(SameDouble, call_in_mode(mode, f, p, -a, b),
                                            -call_in_mode(mode, f, p, a, b))
                            << "mode " << mode << " p=" << hex(p) << " a=" << a << " b=" << hex(b);
                    }
                }
            }
        }
    }
}

TEST(Properties, NegatingAMovesTheResultOneUlpWhenRoundingUpOrDown)
{
    // Under FE_UPWARD x(a) = RU(v / a) and x(-a) = RU(-v / a) = -RD(v / a),
    // and RD(v / a) is the double just below RU(v / a) wherever v / a is
    // inexact, as it is for these coefficients with long significands.
    // FE_DOWNWARD mirrors it.  A library that ignored the mode would
    // negate exactly here.
    const double probabilities[] = {1e-300, 1e-20, 0.1, 0.5, 0.9, 1.0 - 0x1p-40};
    const double coefficients[] = {0x1.d99999999999ap+1 /* 3.7 */, 0x1.2492492492492p-3 /* 1/7 */};
    const double multipliers[] = {1e-310, 1.0, 42.0, DBL_MAX};
    struct Mode {
        int mode;
        double other; // where the other directed rounding of v / a lies
    };
    for (Mode m : {Mode{FE_UPWARD, -kInf}, Mode{FE_DOWNWARD, kInf}}) {
        for (Quantile f : {Pinv, Qinv}) {
            for (double p : probabilities) {
                for (double a : coefficients) {
                    for (double b : multipliers) {
                        const double x = call_in_mode(m.mode, f, p, a, b);
                        EXPECT_PRED_FORMAT2(SameDouble, call_in_mode(m.mode, f, p, -a, b),
                                            -std::nextafter(x, m.other))
                            << "mode " << m.mode << " p=" << hex(p) << " a=" << a
                            << " b=" << hex(b);
                    }
                }
            }
        }
    }
}

TEST(Properties, MonotoneInTheProbability)
{
    // Neighbouring doubles around a few points, including both ends.
    for (double start : {kTrueMin, 1e-300, 0.5, 1.0 - 0x1p-45}) {
        double p = start;
        double prev_p = Pinv(p, 1, 1);
        double prev_q = Qinv(p, 1, 1);
        for (int i = 0; i < 256 && p < 1.0; ++i) {
            p = std::nextafter(p, 1.0);
            const double xp = Pinv(p, 1, 1);
            const double xq = Qinv(p, 1, 1);
            ASSERT_GE(xp, prev_p) << "Pinv p=" << hex(p);
            ASSERT_LE(xq, prev_q) << "Qinv q=" << hex(p);
            prev_p = xp;
            prev_q = xq;
        }
    }
}

} // namespace
} // namespace kvt_test
