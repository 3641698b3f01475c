// SPDX-License-Identifier: MIT
// The GEV functions (kvt_gev.h) against MPFR over the regimes of shape,
// location, scale and distance from the end points, and their special
// values, end points, flags and array forms.
//
// Expected values come from the MPFR reference (oracle.h, 320 bits, x - mu
// and the sign of 1 + xi z exact) or are exact by derivation (end points,
// limits); hex floats are exact values of the double arguments.

#include "edge_inputs.h"
#include "oracle.h"
#include "support.h"

#include <kvt_cdf.h>
#include <kvt_gev.h>

#include "../cdf/gev_core.h"

#include <mpfr.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace kvt_test {
namespace {

using kvt_oracle::Gev;
using kvt_oracle::gev_functions;
using kvt_oracle::gev_measure;
using kvt_oracle::GevSample;

#if defined(KVT_EMULATED) || defined(KVT_SANITIZED)
constexpr int kSamples = 60; // per regime and function, under emulation or sanitizers
#else
constexpr int kSamples = 1000;
#endif

std::string describe(const char* name, const GevSample& s, double v)
{
    return std::string(name) + "(" + hex(v) + ", " + hex(s.mu) + ", " + hex(s.sigma) + ", " + hex(s.xi) + ")";
}

// ---------------------------------------------------------------------------
// Accuracy: every function in every regime within its documented bound.

TEST(GevAccuracy, EveryRegimeWithinTheBound)
{
    int measured = 0;
    for (const auto& regime : kvt_oracle::gev_regimes()) {
        for (const auto& e : gev_functions()) {
            for (int i = 0; i < kSamples; ++i) {
                std::mt19937_64 rng(kvt_oracle::sample_seed(23, static_cast<std::uint64_t>(e.f), i));
                const GevSample s = regime.draw(rng);
                const double v = kvt_oracle::gev_argument(e.f, s);
                const double got = e.fn(v, s.mu, s.sigma, s.xi);
                const auto m = gev_measure(e.f, v, s.mu, s.sigma, s.xi, got);
                if (std::isnan(m.error)) {
                    continue;
                }
                ++measured;
                EXPECT_LE(m.error, m.allowed) << regime.name << ": " << describe(e.name, s, v) << " = "
                                              << hex(got) << ", want " << hex(m.want) << ", kappa "
                                              << m.kappa;
            }
        }
    }
    // most samples are measurable: the regimes are inside the support
    EXPECT_GT(measured, kSamples * 7 * 11 * 3 / 4);
}

// No switch point at small |xi|: at fixed levels, xi = +-2^-k for every k
// from 1 to 1000 is within the bound, on both sides of the Gumbel.
TEST(GevAccuracy, UniformAsTheShapeShrinks)
{
    const double levels[] = {-2.5, -0.3, 0.7, 4.0, 30.0};
    const int step = kSamples < 100 ? 37 : 3;
    for (const auto& e : gev_functions()) {
        for (double x : levels) {
            for (int k = 1; k <= 1000; k += step) {
                for (double sign : {1.0, -1.0}) {
                    const GevSample s = {x, 0.25, 1.5, sign * std::ldexp(1.0, -k)};
                    const double v = kvt_oracle::gev_argument(e.f, s);
                    const double got = e.fn(v, s.mu, s.sigma, s.xi);
                    const auto m = gev_measure(e.f, v, s.mu, s.sigma, s.xi, got);
                    if (!std::isnan(m.error)) {
                        EXPECT_LE(m.error, m.allowed) << describe(e.name, s, v) << " = " << hex(got);
                    }
                }
            }
        }
    }
}

// Across the end point: the last doubles inside the support are within the
// bound, the first outside give the exact limits.
TEST(GevAccuracy, AcrossTheEndPoint)
{
    const double mu = 0.5, sigma = 2.0;
    for (double xi : {0.3, 1.0, 4.0, -0.3, -1.0, -4.0}) {
        const double end = mu - sigma / xi; // exact for these: xi's quotient is... checked below
        double x = end;
        for (int i = 0; i < 12; ++i) {
            const double inside = xi > 0 ? std::nextafter(x, kInf) : std::nextafter(x, -kInf);
            for (const auto& e : gev_functions()) {
                if (e.quantile) {
                    continue;
                }
                const GevSample s = {inside, mu, sigma, xi};
                const double got = e.fn(inside, mu, sigma, xi);
                const auto m = gev_measure(e.f, inside, mu, sigma, xi, got);
                if (!std::isnan(m.error)) {
                    EXPECT_LE(m.error, m.allowed) << describe(e.name, s, inside) << " = " << hex(got);
                }
            }
            x = inside;
        }
        const double outside = xi > 0 ? std::nextafter(end, -kInf) : std::nextafter(end, kInf);
        const bool lower = xi > 0;
        EXPECT_PRED_FORMAT2(SameDouble, kvt_cdf_gev_P(outside, mu, sigma, xi), lower ? 0.0 : 1.0);
        EXPECT_PRED_FORMAT2(SameDouble, kvt_cdf_gev_Q(outside, mu, sigma, xi), lower ? 1.0 : 0.0);
        EXPECT_PRED_FORMAT2(SameDouble, kvt_cdf_gev_lnP(outside, mu, sigma, xi), lower ? -kInf : -0.0);
        EXPECT_PRED_FORMAT2(SameDouble, kvt_cdf_gev_lnQ(outside, mu, sigma, xi), lower ? -0.0 : -kInf);
        EXPECT_PRED_FORMAT2(SameDouble, kvt_cdf_gev_pdf(outside, mu, sigma, xi), 0.0);
        EXPECT_PRED_FORMAT2(SameDouble, kvt_cdf_gev_lnpdf(outside, mu, sigma, xi), -kInf);
        EXPECT_PRED_FORMAT2(SameDouble, kvt_cdf_gev_hazard(outside, mu, sigma, xi), lower ? 0.0 : kInf);
    }
}

// The shared reduced variable and its derivative in xi (cdf/gev_core.h,
// which the fit uses) against MPFR: y = log1p(xi z) / xi within 4 ulps and
// dy/dxi = (z / (1 + xi z) - y) / xi within 2^-44 relatively, for every
// shape from 1e-300 up, on both sides of the Gumbel.
TEST(GevCore, ReducedVariableAndItsShapeDerivative)
{
    const double zs[] = {-0.9, -0.3, 0.001, 0.7, 3.0, 40.0};
    const double shapes[] = {1e-300, 1e-30, 1e-8, 1e-3, 0.05, 0.124, 0.126, 0.4, 1.0};
    mpfr_t mz, mx, t, y, d, u;
    // 1300 bits: z / (1 + xi z) - y cancels to |xi z| of its terms, and xi z is down to 1e-300
    mpfr_inits2(1300, mz, mx, t, y, d, u, static_cast<mpfr_ptr>(nullptr));
    for (double z : zs) {
        for (double magnitude : shapes) {
            for (double xi : {magnitude, -magnitude}) {
                if (!(1.0 + xi * z > 0.05)) {
                    continue; // the derivative's condition grows without bound at the end point
                }
                mpfr_set_d(mz, z, MPFR_RNDN);
                mpfr_set_d(mx, xi, MPFR_RNDN);
                mpfr_mul(t, mx, mz, MPFR_RNDN);
                mpfr_log1p(y, t, MPFR_RNDN);
                mpfr_div(y, y, mx, MPFR_RNDN); // y
                mpfr_add_ui(u, t, 1, MPFR_RNDN);
                mpfr_div(d, mz, u, MPFR_RNDN);
                mpfr_sub(d, d, y, MPFR_RNDN);
                mpfr_div(d, d, mx, MPFR_RNDN); // dy/dxi
                const double want_y = mpfr_get_d(y, MPFR_RNDN), want_d = mpfr_get_d(d, MPFR_RNDN);
                const double got_y = kvt_detail::gev_reduced(z, xi), got_d = kvt_detail::gev_reduced_dxi(z, xi);
                EXPECT_LE(std::fabs(got_y - want_y), 4.0 * 0x1p-53 * std::fabs(want_y)) << z << ", " << xi;
                EXPECT_LE(std::fabs(got_d - want_d), 0x1p-44 * std::fabs(want_d)) << z << ", " << xi << ": "
                                                                                  << hex(got_d) << " want "
                                                                                  << hex(want_d);
            }
        }
    }
    mpfr_clears(mz, mx, t, y, d, u, static_cast<mpfr_ptr>(nullptr));
}

// ---------------------------------------------------------------------------
// Special values and flags.

struct Flags {
    bool invalid;
};

// f(v, mu, sigma, xi) with the flags cleared before; whether invalid was raised.
double call_flags(kvt_oracle::GevFunction f, double v, double mu, double sigma, double xi, Flags* flags)
{
    volatile double vv = v, vm = mu, vs = sigma, vx = xi;
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile double r = f(vv, vm, vs, vx);
    flags->invalid = std::fetestexcept(FE_INVALID) != 0;
    return r;
}

TEST(GevSpecialValues, InvalidParametersAndNaN)
{
    struct Case {
        const char* name;
        double mu, sigma, xi, v;
        bool invalid; // NaN made from non-NaN arguments
    };
    const Case cases[] = {
        {"sigma = 0", 0, 0.0, 0.1, 0.5, true},
        {"sigma = -0", 0, -0.0, 0.1, 0.5, true},
        {"sigma < 0", 0, -1.0, 0.1, 0.5, true},
        {"sigma = inf", 0, kInf, 0.1, 0.5, true},
        {"sigma = -inf", 0, -kInf, -0.1, 0.5, true},
        {"mu = inf", kInf, 1.0, 0.1, 0.5, true},
        {"mu = -inf", -kInf, 1.0, 0.0, 0.5, true},
        {"xi = inf", 0, 1.0, kInf, 0.5, true},
        {"xi = -inf", 0, 1.0, -kInf, 0.5, true},
        {"mu NaN", kNaN, 1.0, 0.1, 0.5, false},
        {"sigma NaN", 0, kNaN, 0.1, 0.5, false},
        {"xi NaN", 0, 1.0, kNaN, 0.5, false},
        {"argument NaN", 0, 1.0, 0.1, kNaN, false},
        {"argument NaN, sigma < 0", 0, -1.0, 0.1, kNaN, true},
    };
    for (const auto& e : gev_functions()) {
        for (const Case& c : cases) {
            Flags flags{};
            const double r = call_flags(e.fn, c.v, c.mu, c.sigma, c.xi, &flags);
            EXPECT_TRUE(std::isnan(r)) << e.name << ", " << c.name << ": " << hex(r);
            EXPECT_EQ(flags.invalid, c.invalid) << e.name << ", " << c.name;
        }
    }
}

TEST(GevSpecialValues, OutsideTheSupportAndInfiniteLevels)
{
    struct Case {
        const char* name;
        double x, mu, sigma, xi;
        bool below; // at or below the lower end (else at or above the upper one)
    };
    const Case cases[] = {
        {"xi > 0, at the lower end point", -1.0, 1.0, 2.0, 1.0, true},
        {"xi > 0, below it", -1e300, 1.0, 2.0, 1.0, true},
        {"xi = 1e-300, below its end point", -1e301, 0.0, 1.0, 1e-300, true},
        {"xi > 0, x = -inf", -kInf, 1.0, 2.0, 0.5, true},
        {"xi < 0, x = -inf", -kInf, 1.0, 2.0, -0.5, true},
        {"xi = 0, x = -inf", -kInf, 1.0, 2.0, 0.0, true},
        {"xi < 0, above the upper end point", 5.5, 1.0, 2.0, -0.5, false},
        {"xi = -1e-300, above its end point", 1e301, 0.0, 1.0, -1e-300, false},
        {"xi < 0, x = +inf", kInf, 1.0, 2.0, -0.5, false},
        {"xi > 0, x = +inf", kInf, 1.0, 2.0, 0.5, false},
        {"xi = -0, x = +inf", kInf, 1.0, 2.0, -0.0, false},
        {"huge xi, far above", 1e300, 0.0, 1e-300, -1e300, false},
    };
    for (const Case& c : cases) {
        const double p = c.below ? 0.0 : 1.0, q = c.below ? 1.0 : 0.0;
        EXPECT_PRED_FORMAT2(SameDouble, kvt_cdf_gev_P(c.x, c.mu, c.sigma, c.xi), p) << c.name;
        EXPECT_PRED_FORMAT2(SameDouble, kvt_cdf_gev_Q(c.x, c.mu, c.sigma, c.xi), q) << c.name;
        EXPECT_PRED_FORMAT2(SameDouble, kvt_cdf_gev_lnP(c.x, c.mu, c.sigma, c.xi), c.below ? -kInf : -0.0)
            << c.name;
        EXPECT_PRED_FORMAT2(SameDouble, kvt_cdf_gev_lnQ(c.x, c.mu, c.sigma, c.xi), c.below ? -0.0 : -kInf)
            << c.name;
        EXPECT_PRED_FORMAT2(SameDouble, kvt_cdf_gev_pdf(c.x, c.mu, c.sigma, c.xi), 0.0) << c.name;
        EXPECT_PRED_FORMAT2(SameDouble, kvt_cdf_gev_lnpdf(c.x, c.mu, c.sigma, c.xi), -kInf) << c.name;
        if (c.xi != 0.0 || c.below) {
            EXPECT_PRED_FORMAT2(SameDouble, kvt_cdf_gev_hazard(c.x, c.mu, c.sigma, c.xi), c.below ? 0.0 : kInf)
                << c.name;
        }
    }
}

// At the upper end point itself the density is the limit of
// (1 + xi z)^(-1/xi - 1) / sigma: 0 for xi > -1, 1 / sigma at xi = -1,
// +inf below.  mu - sigma / xi is exact for these arguments.
TEST(GevSpecialValues, DensityAtTheUpperEndPoint)
{
    struct Case {
        double xi, pdf;
    };
    const Case cases[] = {{-0.5, 0.0}, {-1.0, 0.25}, {-2.0, kInf}, {-0x1p-40, 0.0}};
    for (const Case& c : cases) {
        const double end = 1.0 - 4.0 / c.xi;
        ASSERT_EQ(std::fma(c.xi, (end - 1.0) / 4.0, 1.0), 0.0);
        EXPECT_PRED_FORMAT2(SameDouble, kvt_cdf_gev_pdf(end, 1.0, 4.0, c.xi), c.pdf) << c.xi;
        EXPECT_PRED_FORMAT2(SameDouble, kvt_cdf_gev_lnpdf(end, 1.0, 4.0, c.xi), std::log(c.pdf)) << c.xi;
        EXPECT_PRED_FORMAT2(SameDouble, kvt_cdf_gev_P(end, 1.0, 4.0, c.xi), 1.0) << c.xi;
    }
}

TEST(GevSpecialValues, QuantileEndPoints)
{
    const double mu = 1.0, sigma = 4.0;
    for (double xi : {0.5, -0.5, 0.0, -0.0, 1e-300, -1e-300}) {
        const double upper = xi < 0 ? mu - sigma / xi : kInf;
        const double lower = xi > 0 ? mu - sigma / xi : -kInf;
        EXPECT_PRED_FORMAT2(SameDouble, kvt_cdf_gev_Pinv(1.0, mu, sigma, xi), upper) << xi;
        EXPECT_PRED_FORMAT2(SameDouble, kvt_cdf_gev_Pinv(0.0, mu, sigma, xi), lower) << xi;
        EXPECT_PRED_FORMAT2(SameDouble, kvt_cdf_gev_Pinv(-0.0, mu, sigma, xi), lower) << xi;
        EXPECT_PRED_FORMAT2(SameDouble, kvt_cdf_gev_Qinv(0.0, mu, sigma, xi), upper) << xi;
        EXPECT_PRED_FORMAT2(SameDouble, kvt_cdf_gev_Qinv(1.0, mu, sigma, xi), lower) << xi;
        EXPECT_PRED_FORMAT2(SameDouble, kvt_cdf_gev_lnPinv(0.0, mu, sigma, xi), upper) << xi;
        EXPECT_PRED_FORMAT2(SameDouble, kvt_cdf_gev_lnPinv(-kInf, mu, sigma, xi), lower) << xi;
        EXPECT_PRED_FORMAT2(SameDouble, kvt_cdf_gev_lnQinv(-kInf, mu, sigma, xi), upper) << xi;
        EXPECT_PRED_FORMAT2(SameDouble, kvt_cdf_gev_lnQinv(-0.0, mu, sigma, xi), lower) << xi;
        // outside the domain of the probability: NaN, invalid
        const struct {
            kvt_oracle::GevFunction f;
            double v;
        } outside[] = {{kvt_cdf_gev_Pinv, 1.5},      {kvt_cdf_gev_Pinv, -kTrueMin}, {kvt_cdf_gev_Pinv, kInf},
                       {kvt_cdf_gev_Qinv, -kInf},    {kvt_cdf_gev_Qinv, 1.0 + DBL_EPSILON},
                       {kvt_cdf_gev_lnPinv, kTrueMin}, {kvt_cdf_gev_lnQinv, kInf}};
        for (const auto& o : outside) {
            Flags flags{};
            const double r = call_flags(o.f, o.v, mu, sigma, xi, &flags);
            EXPECT_TRUE(std::isnan(r) && flags.invalid) << hex(o.v) << ", xi " << xi << ": " << hex(r);
        }
    }
}

// The far tails: lnQ finite where Q underflows, lnpdf where the density does,
// and the quantile of a log-probability no double probability can express.
TEST(GevSpecialValues, FarTailsStayFinite)
{
    for (double xi : {0.2, -0.2, 1e-30}) {
        // y = 5000: ln Q = -5000 to within e^-5000
        const double z = std::expm1(xi * 5000.0) / xi;
        if (!std::isfinite(z) || !(1.0 + xi * z > 0.0)) {
            continue;
        }
        const double x = 3.0 + 2.0 * z;
        const double lq = kvt_cdf_gev_lnQ(x, 3.0, 2.0, xi);
        const auto m = gev_measure(Gev::lnQ, x, 3.0, 2.0, xi, lq);
        ASSERT_FALSE(std::isnan(m.error)) << xi;
        EXPECT_LE(m.error, m.allowed) << xi << ": " << hex(lq);
        EXPECT_PRED_FORMAT2(SameDouble, kvt_cdf_gev_Q(x, 3.0, 2.0, xi), 0.0) << xi;
        const double lnpdf = kvt_cdf_gev_lnpdf(x, 3.0, 2.0, xi);
        const auto md = gev_measure(Gev::lnpdf, x, 3.0, 2.0, xi, lnpdf);
        EXPECT_LE(md.error, md.allowed) << xi << ": " << hex(lnpdf);
    }
    // the return level of T = 10^400 years
    const double lq = -921.03403719761836; // -ln(10^400), a double near it
    for (double xi : {0.1, -0.1, 1e-200}) {
        const double r = kvt_cdf_gev_lnQinv(lq, 0.0, 1.0, xi);
        const auto m = gev_measure(Gev::lnQinv, lq, 0.0, 1.0, xi, r);
        ASSERT_FALSE(std::isnan(m.error)) << xi;
        EXPECT_LE(m.error, m.allowed) << xi << ": " << hex(r);
    }
}

// At xi = +-0 every function is the Gumbel location/scale function bit for
// bit, over ordinary, tail and special arguments.
TEST(GevSpecialValues, ZeroShapeIsTheGumbelBitForBit)
{
    using Ls = double (*)(double, double, double);
    const Ls ls[] = {kvt_cdf_gumbel1_P_ls,      kvt_cdf_gumbel1_Q_ls,      kvt_cdf_gumbel1_lnP_ls,
                     kvt_cdf_gumbel1_lnQ_ls,    kvt_cdf_gumbel1_pdf_ls,    kvt_cdf_gumbel1_lnpdf_ls,
                     kvt_cdf_gumbel1_hazard_ls, kvt_cdf_gumbel1_Pinv_ls,   kvt_cdf_gumbel1_Qinv_ls,
                     kvt_cdf_gumbel1_lnPinv_ls, kvt_cdf_gumbel1_lnQinv_ls};
    const double args[] = {-800.0, -3.0, -0.5, -kTrueMin, 0.0, -0.0, 1e-300, 0.3, 1.0, 2.5, 40.0, 1e300,
                           kInf,   -kInf, kNaN, 1.5};
    const double params[][2] = {{0.0, 1.0}, {2.5, 0.3}, {-1e300, 1e299}, {1e-310, kTrueMin}, {3.0, DBL_MAX},
                                {0.0, -1.0}, {kInf, 1.0}, {0.0, kNaN}};
    // and random levels of ordinary laws, where a rounding of its own would show
    std::mt19937_64 rng(7);
    for (int i = 0; i < 300; ++i) {
        const double mu = std::uniform_real_distribution<double>(-50.0, 50.0)(rng);
        const double beta = std::exp(std::uniform_real_distribution<double>(-3.0, 3.0)(rng));
        const double v = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
        for (size_t f = 0; f < gev_functions().size(); ++f) {
            const double arg = gev_functions()[f].quantile ? v : mu + beta * (8.0 * v - 2.0);
            EXPECT_PRED_FORMAT2(SameDouble, gev_functions()[f].fn(arg, mu, beta, 0.0), ls[f](arg, mu, beta))
                << gev_functions()[f].name << "(" << hex(arg) << ", " << hex(mu) << ", " << hex(beta) << ", 0)";
        }
    }
    for (size_t f = 0; f < gev_functions().size(); ++f) {
        for (const auto& pr : params) {
            for (double v : args) {
                for (double xi : {0.0, -0.0}) {
                    Flags gev{}, gumbel{};
                    const double got = call_flags(gev_functions()[f].fn, v, pr[0], pr[1], xi, &gev);
                    std::feclearexcept(FE_ALL_EXCEPT);
                    volatile double vv = v;
                    const double want = ls[f](vv, pr[0], pr[1]);
                    gumbel.invalid = std::fetestexcept(FE_INVALID) != 0;
                    EXPECT_PRED_FORMAT2(SameDouble, got, want)
                        << gev_functions()[f].name << "(" << hex(v) << ", " << pr[0] << ", " << pr[1] << ", " << xi << ")";
                    EXPECT_EQ(gev.invalid, gumbel.invalid) << gev_functions()[f].name << " " << hex(v);
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Array forms: on the vector path an ordinary element may differ from the
// scalar result in its last bits, within the same bound; every other
// element is the scalar result bit for bit; the two forms agree bit for bit.

struct Array {
    Gev f;
    void (*same)(const double*, double*, size_t, double, double, double);
    void (*each)(const double*, const double*, const double*, const double*, double*, size_t);
};

const Array kArrays[] = {
    {Gev::P, kvt_cdf_gev_P_array, kvt_cdf_gev_P_array_ab},
    {Gev::Q, kvt_cdf_gev_Q_array, kvt_cdf_gev_Q_array_ab},
    {Gev::lnP, kvt_cdf_gev_lnP_array, kvt_cdf_gev_lnP_array_ab},
    {Gev::lnQ, kvt_cdf_gev_lnQ_array, kvt_cdf_gev_lnQ_array_ab},
    {Gev::pdf, kvt_cdf_gev_pdf_array, kvt_cdf_gev_pdf_array_ab},
    {Gev::lnpdf, kvt_cdf_gev_lnpdf_array, kvt_cdf_gev_lnpdf_array_ab},
    {Gev::hazard, kvt_cdf_gev_hazard_array, kvt_cdf_gev_hazard_array_ab},
    {Gev::Pinv, kvt_cdf_gev_Pinv_array, kvt_cdf_gev_Pinv_array_ab},
    {Gev::Qinv, kvt_cdf_gev_Qinv_array, kvt_cdf_gev_Qinv_array_ab},
    {Gev::lnPinv, kvt_cdf_gev_lnPinv_array, kvt_cdf_gev_lnPinv_array_ab},
    {Gev::lnQinv, kvt_cdf_gev_lnQinv_array, kvt_cdf_gev_lnQinv_array_ab},
};

// An array element against MPFR where it can be measured, against the
// scalar result bit for bit elsewhere (special values, end points, NaN).
void expect_element(Gev f, double v, double mu, double sigma, double xi, double got, const char* what)
{
    const auto& e = gev_functions()[static_cast<int>(f)];
    const auto m = gev_measure(f, v, mu, sigma, xi, got);
    if (std::isnan(m.error)) {
        EXPECT_PRED_FORMAT2(SameDouble, got, e.fn(v, mu, sigma, xi))
            << what << " " << describe(e.name, GevSample{v, mu, sigma, xi}, v);
    } else {
        EXPECT_LE(m.error, m.allowed) << what << " " << describe(e.name, GevSample{v, mu, sigma, xi}, v) << " = "
                                      << hex(got) << ", want " << hex(m.want);
    }
}

TEST(GevArrays, EveryRegimeWithinTheBound)
{
    const size_t n = kSamples < 100 ? 24 : 160; // more than one chunk of the vector path
    for (const auto& regime : kvt_oracle::gev_regimes()) {
        for (const Array& a : kArrays) {
            std::mt19937_64 rng(kvt_oracle::sample_seed(29, static_cast<std::uint64_t>(a.f), 0));
            std::vector<double> in(n), mu(n), sigma(n), xi(n), out(n), same(n), repeated(n);
            for (size_t i = 0; i < n; ++i) {
                const GevSample s = regime.draw(rng);
                in[i] = kvt_oracle::gev_argument(a.f, s);
                mu[i] = s.mu;
                sigma[i] = s.sigma;
                xi[i] = s.xi;
            }
            a.each(in.data(), mu.data(), sigma.data(), xi.data(), out.data(), n);
            a.same(in.data(), same.data(), n, mu[0], sigma[0], xi[0]);
            const std::vector<double> mu0(n, mu[0]), sigma0(n, sigma[0]), xi0(n, xi[0]);
            a.each(in.data(), mu0.data(), sigma0.data(), xi0.data(), repeated.data(), n);
            for (size_t i = 0; i < n; ++i) {
                expect_element(a.f, in[i], mu[i], sigma[i], xi[i], out[i], regime.name);
                expect_element(a.f, in[i], mu[0], sigma[0], xi[0], same[i], regime.name);
                EXPECT_PRED_FORMAT2(SameDouble, same[i], repeated[i]) << regime.name << " " << i;
            }
        }
    }
}

TEST(GevArrays, SpecialElementsInPlaceAndEmpty)
{
    // the last two: xi y just past 709, where expm1 overflows but the
    // quantile (about e^712 / 100) does not
    const std::vector<double> in = {-3.0, -0.5, 0.0, 0.25, 0.9, 1.0, 7.0, -kInf, kInf, kNaN, -0.0, 1e-300, 2.0, -1.0,
                                    8.1e-4, 1.0 - 8.1e-4};
    const std::vector<double> mu = {0.0, 1.0, -2.0, 0.5, 0.0, 3.0, 1e10, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    const std::vector<double> sigma = {1.0, 2.0, 0.5, 1e-310, 1.0, -1.0, 3.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, kNaN,
                                       1.0, 1.0};
    const std::vector<double> xi = {0.3, -0.3, 0.0, 1e-200, 5.0, 0.1, -1.0, 0.2, -0.2, 0.1, -0.0, -5.0, 0.5, 0.5,
                                    100.0, 100.0};
    const size_t n = in.size();
    for (const Array& a : kArrays) {
        std::vector<double> out(n), inplace = in;
        a.each(in.data(), mu.data(), sigma.data(), xi.data(), out.data(), n);
        a.each(inplace.data(), mu.data(), sigma.data(), xi.data(), inplace.data(), n);
        for (size_t i = 0; i < n; ++i) {
            expect_element(a.f, in[i], mu[i], sigma[i], xi[i], out[i], "special");
            EXPECT_PRED_FORMAT2(SameDouble, inplace[i], out[i]) << i;
        }
        a.same(nullptr, nullptr, 0, 0.5, 2.0, -0.25); // n = 0 touches nothing
        a.each(nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    }
}

// In the directed rounding modes every element is the scalar result.
TEST(GevArrays, DirectedRoundingGivesTheScalarBits)
{
    const std::vector<double> level = {-1.0, 0.3, 2.0, 5.0, 12.0};
    const std::vector<double> probability = {1e-5, 0.1, 0.5, 0.9, 0.999};
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        for (const Array& a : kArrays) {
            const auto& e = gev_functions()[static_cast<int>(a.f)];
            std::vector<double> in = e.quantile ? probability : level;
            if (a.f == Gev::lnPinv || a.f == Gev::lnQinv) {
                for (double& v : in) {
                    v = std::log(v);
                }
            }
            std::vector<double> out(in.size()), want(in.size());
            const int old = std::fegetround();
            std::fesetround(mode);
            a.same(in.data(), out.data(), in.size(), 0.5, 2.0, 0.2);
            for (size_t i = 0; i < in.size(); ++i) {
                volatile double v = in[i];
                want[i] = e.fn(v, 0.5, 2.0, 0.2);
            }
            std::fesetround(old);
            for (size_t i = 0; i < in.size(); ++i) {
                EXPECT_PRED_FORMAT2(SameDouble, out[i], want[i]) << e.name << " mode " << mode << " " << in[i];
            }
        }
    }
}

} // namespace
} // namespace kvt_test
