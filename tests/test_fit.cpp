// SPDX-License-Identifier: MIT
// The Gumbel fits against MPFR references (tests/fit_reference.cpp, 200
// bits) on a table of samples: generated ones from n = 2 up, shifted up to
// 10^9 spreads from 0, spreads from 1e-300 to 1e300, weighted, tied, with an
// outlier, and the Ocmulgee River series shipped in examples/data.  Then the
// error codes, the invariance to the order of the data, the exact
// equivariance under power-of-two scaling and the weights as repetitions.

#include "fit_reference.h"
#include "same_double.h"

#include <kvt_cdf.h>
#include <kvt_fit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace kvt_test {
namespace {

using kvt_oracle::FitSample;

// The Macon column of the shipped series.
FitSample ocmulgee(int column)
{
    std::ifstream in(KVT_FIT_SERIES);
    std::string line;
    std::getline(in, line); // header
    FitSample s;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string field;
        for (int c = 0; c <= column; ++c) {
            std::getline(row, field, ',');
        }
        s.x.push_back(std::stod(field));
    }
    return s;
}

struct Case {
    const char* name;
    std::size_t n;
    double shift;  // in spreads
    double spread;
    int kind;      // 0 plain, 1 integer weights 0..3, 2 rounded to integers (ties), 3 one outlier,
                   // 4 weights from 1e-150 to 1e150 (beta far below the spread)
    bool profile;  // check the profile interval (MPFR cost grows with n)
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// clang-format off
const Case kCases[] = {
    {"n2",                   2,     0.0,  1.0,     0, true},
    {"n3_far",               3,     1e9,  1.0,     0, true},
    {"n10_tiny_spread",      10,    0.0,  1e-300,  0, true},
    {"n10_tiny_far",         10,    1e9,  1e-300,  0, true},
    {"n30_negative_far",     30,    -1e9, 3.0,     0, true},
    {"n40_far_narrow",       40,    1e9,  1e-3,    0, true},
    {"n100_huge_spread",     100,   0.0,  1e300,   0, true},
    {"n100_huge_far",        100,   1e7,  1e300,   0, true},
    {"n100_ties",            100,   20.0, 1.0,     2, true},
    {"n100_outlier",         100,   0.0,  1.0,     3, true},
    {"n1000_weighted",       1000,  5.0,  0.25,    1, true},
    {"n6_uneven_weights",    6,     0.0,  1e3,     4, true},
    {"n20_uneven_weights",   20,    1e6,  1.0,     4, true},
    {"n10000",               10000, 1e3,  7.0,     0, true},
    {"n100000_far",          100000, 1e9, 1e-5,    0, false},
};
// clang-format on

FitSample generate(const Case& c, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    FitSample s;
    for (std::size_t i = 0; i < c.n; ++i) {
        double u = uniform(rng);
        while (u == 0.0) {
            u = uniform(rng);
        }
        double g = -std::log(-std::log(u));
        if (c.kind == 2) {
            g = std::round(4.0 * g);
        }
        if (c.kind == 3 && i == c.n - 1) {
            g = 1000.0;
        }
        s.x.push_back(c.spread * c.shift + c.spread * g);
        if (c.kind == 1) {
            s.w.push_back(static_cast<double>(rng() % 4));
        }
        if (c.kind == 4) {
            s.w.push_back(std::pow(10.0, 300.0 * uniform(rng) - 150.0));
        }
    }
    return s;
}

const double* weights(const FitSample& s)
{
    return s.w.empty() ? nullptr : s.w.data();
}

// |got - want| <= tol * scale, with a message.
void near(const char* what, double got, double want, double tol, double scale)
{
    const double err = std::fabs(got - want) / scale;
    EXPECT_LE(err, tol) << what << ": got " << got << " (" << std::hexfloat << got
                        << std::defaultfloat << "), want " << want;
}

struct Worst {
    double value = 0, loglik = 0, cov = 0, end = 0;
};

struct Level {
    double q, level;
};

// Return levels from the middle of the law to far beyond the record.
const Level kLevels[] = {{0.5, 0.95}, {0.1, 0.95}, {0.01, 0.95}, {0.001, 0.95}, {0.01, 0.5},
                         {1e-6, 0.999}, {0.9, 0.95}};
// Exceedance probabilities that 1 / T cannot resolve, down to the smallest
// positive double.
const Level kFarLevels[] = {{1e-6, 0.95},   {1e-10, 0.95},  {1e-16, 0.95},  {1e-20, 0.95},
                            {1e-50, 0.95},  {1e-100, 0.99}, {1e-200, 0.95}, {1e-300, 0.95},
                            {1e-300, 0.5},  {0x1p-1074, 0.95}};

template <std::size_t N>
std::vector<Level> levels_of(const Level (&table)[N])
{
    return std::vector<Level>(table, table + N);
}

void check_fit(const FitSample& s, bool mle, bool with_profile, Worst* worst,
               const std::vector<Level>& levels = levels_of(kLevels))
{
    kvt_fit_gumbel1 fit;
    const int status = mle ? kvt_fit_gumbel1_mle(s.x.data(), weights(s), s.x.size(), &fit)
                           : kvt_fit_gumbel1_lmom(s.x.data(), weights(s), s.x.size(), &fit);
    ASSERT_EQ(status, KVT_FIT_OK) << kvt_fit_status_message(status);
    const kvt_oracle::FitRef ref =
        mle ? kvt_oracle::mle_reference(s, fit.beta) : kvt_oracle::lmom_reference(s);
    const double beta = ref.beta;
    auto value = [&](const char* what, double got, double want) {
        near(what, got, want, 1e-14, std::fabs(want) + beta);
        worst->value = std::max(worst->value, std::fabs(got - want) / (std::fabs(want) + beta));
    };
    auto relative = [&](const char* what, double got, double want) {
        if (std::isinf(want)) { // beta^2 beyond DBL_MAX
            EXPECT_EQ(got, want) << what;
            return;
        }
        if (std::fabs(want) < 0x1p-1000) { // beta^2 below DBL_MIN: what is left of it
            EXPECT_LE(std::fabs(got - want), 2e-13 * std::fabs(want) + 0x1p-1074) << what;
            return;
        }
        near(what, got, want, 2e-13, std::fabs(want));
        worst->cov = std::max(worst->cov, std::fabs(got - want) / std::fabs(want));
    };
    value("mu", fit.mu, ref.mu);
    value("beta", fit.beta, ref.beta);
    EXPECT_EQ(fit.a, 1.0 / fit.beta);
    EXPECT_EQ(fit.ln_b, fit.mu / fit.beta);
    const double weight = fit.weight;
    // The log-likelihood of the estimates as reported (for maximum
    // likelihood the same to second order as at the exact estimates).
    const double loglik = mle ? ref.loglik : kvt_oracle::loglik_reference(s, fit.mu, fit.beta);
    if (std::isinf(loglik)) { // below -DBL_MAX (the L-moment fit of uneven weights)
        EXPECT_EQ(fit.loglik, loglik);
    } else {
        near("loglik", fit.loglik, loglik, 1e-14, std::fabs(loglik) + weight);
    }
    if (std::isfinite(loglik)) {
        worst->loglik = std::max(worst->loglik, std::fabs(fit.loglik - loglik) /
                                                    (std::fabs(loglik) + weight));
    }
    relative("var mu", fit.cov[0][0], ref.cov[0][0]);
    relative("cov", fit.cov[0][1], ref.cov[0][1]);
    EXPECT_EQ(fit.cov[0][1], fit.cov[1][0]);
    relative("var beta", fit.cov[1][1], ref.cov[1][1]);
    relative("se mu", fit.se_mu, ref.se_mu);
    relative("se beta", fit.se_beta, ref.se_beta);

    for (const Level& l : levels) {
        char trace[64];
        std::snprintf(trace, sizeof trace, "q = %.17g, level = %g", l.q, l.level);
        SCOPED_TRACE(trace);
        kvt_fit_return_level r;
        ASSERT_EQ(kvt_fit_gumbel1_return_level(&fit, s.x.data(), weights(s), s.x.size(), l.q,
                                               l.level, KVT_FIT_INTERVAL_BOTH, &r),
                  KVT_FIT_OK);
        const double start[2] = {mle && with_profile ? r.profile[0] : NAN, r.profile[1]};
        const kvt_oracle::LevelRef want =
            kvt_oracle::level_reference(s, mle, ref, fit.beta, l.q, l.level, start);
        value("x", r.x, want.x);
        relative("se", r.se, want.se);
        auto end = [&](const char* what, double got, double expect) {
            near(what, got, expect, 2e-13, std::fabs(expect) + beta);
            worst->end = std::max(worst->end, std::fabs(got - expect) / (std::fabs(expect) + beta));
        };
        end("delta lo", r.delta[0], want.delta[0]);
        end("delta hi", r.delta[1], want.delta[1]);
        if (mle) {
            EXPECT_EQ(r.intervals, KVT_FIT_INTERVAL_BOTH);
            EXPECT_LE(r.profile[0], r.x); // equal where the interval is below an ulp of x
            EXPECT_GE(r.profile[1], r.x);
            if (with_profile) {
                end("profile lo", r.profile[0], want.profile[0]);
                end("profile hi", r.profile[1], want.profile[1]);
            }
        } else {
            EXPECT_EQ(r.intervals, KVT_FIT_INTERVAL_DELTA);
            EXPECT_TRUE(std::isnan(r.profile[0]) && std::isnan(r.profile[1]));
        }
    }
}

class FitReference : public ::testing::TestWithParam<Case> {};

TEST_P(FitReference, MatchesMpfr)
{
    const Case& c = GetParam();
#if !KVT_FIT_BIG_CASES
    if (c.n >= 10000) {
        GTEST_SKIP() << "n = " << c.n << ": MPFR reference only in native optimised builds";
    }
#endif
    const FitSample s = generate(c, 1234 + static_cast<unsigned>(c.n));
    for (bool mle : {true, false}) {
        SCOPED_TRACE(mle ? "mle" : "lmom");
        Worst worst;
        check_fit(s, mle, c.profile, &worst);
        std::printf("%-20s %-4s worst: values %.3g, loglik %.3g, cov/se %.3g, ends %.3g\n", c.name,
                    mle ? "mle" : "lmom", worst.value, worst.loglik, worst.cov, worst.end);
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, FitReference, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

TEST(FitReference, OcmulgeeSeries)
{
    for (int column : {1, 2}) {
        const FitSample s = ocmulgee(column);
        ASSERT_EQ(s.x.size(), 40u);
        for (bool mle : {true, false}) {
            Worst worst;
            check_fit(s, mle, true, &worst);
            std::printf("ocmulgee column %d %-4s worst: values %.3g, loglik %.3g, cov/se %.3g, "
                        "ends %.3g\n",
                        column, mle ? "mle" : "lmom", worst.value, worst.loglik, worst.cov,
                        worst.end);
        }
    }
}

// Return levels far beyond the record: q from 1e-6 down to the smallest
// positive double, on the shipped series, generated samples, tiny and tied
// samples, both methods (delta and profile ends).
TEST(FitReference, FarTail)
{
    struct Series {
        const char* name;
        FitSample s;
    };
    std::vector<Series> series = {
        {"ocmulgee macon", ocmulgee(1)},
        {"ocmulgee hawkinsville", ocmulgee(2)},
        {"generated n40", generate({"", 40, 3.0, 2.0, 0, true}, 40)},
        {"generated n200 weighted", generate({"", 200, 0.0, 1.0, 1, true}, 200)},
        {"1 2 3", {{1.0, 2.0, 3.0}, {}}},
        {"two values", {{-1.0, 1.0}, {}}},
        {"far narrow", {{1e6 + 1e-3, 1e6 + 3e-3, 1e6 + 2.5e-3, 1e6}, {}}},
    };
    FitSample tied;
    tied.x.assign(39, 0.0);
    tied.x.push_back(3.0);
    series.push_back({"39 zeros and a 3", tied});
    for (const Series& c : series) {
        SCOPED_TRACE(c.name);
        for (bool mle : {true, false}) {
            Worst worst;
            check_fit(c.s, mle, true, &worst, levels_of(kFarLevels));
            std::printf("far tail %-24s %-4s worst: values %.3g, cov/se %.3g, ends %.3g\n", c.name,
                        mle ? "mle" : "lmom", worst.value, worst.cov, worst.end);
        }
    }
}

// Intervals for mu and beta: Wald and profile likelihood, against MPFR, on
// the shipped series, generated, tiny, tied and weighted samples.
TEST(FitReference, ParameterIntervals)
{
    FitSample tied;
    tied.x.assign(39, 0.0);
    tied.x.push_back(3.0);
    const FitSample samples[] = {
        ocmulgee(1),
        ocmulgee(2),
        generate({"", 40, 1e6, 0.5, 0, true}, 41),
        generate({"", 300, 0.0, 2.0, 1, true}, 42),
        {{1.0, 2.0, 3.0}, {}},
        {{-1.0, 1.0}, {}},
        tied,
    };
    double worst = 0.0;
    for (const FitSample& s : samples) {
        kvt_fit_gumbel1 fit, lmom;
        ASSERT_EQ(kvt_fit_gumbel1_mle(s.x.data(), weights(s), s.x.size(), &fit), KVT_FIT_OK);
        ASSERT_EQ(kvt_fit_gumbel1_lmom(s.x.data(), weights(s), s.x.size(), &lmom), KVT_FIT_OK);
        for (int parameter : {KVT_FIT_PARAMETER_MU, KVT_FIT_PARAMETER_BETA}) {
            for (double level : {0.95, 0.5, 0.999}) {
                char trace[96];
                std::snprintf(trace, sizeof trace, "n = %zu, parameter %d, level %g", s.x.size(),
                              parameter, level);
                SCOPED_TRACE(trace);
                kvt_fit_parameter_interval r;
                ASSERT_EQ(kvt_fit_gumbel1_parameter_interval(&fit, s.x.data(), weights(s),
                                                             s.x.size(), parameter, level,
                                                             KVT_FIT_INTERVAL_BOTH, &r),
                          KVT_FIT_OK);
                const bool beta = parameter == KVT_FIT_PARAMETER_BETA;
                const kvt_oracle::ParameterRef want =
                    kvt_oracle::parameter_reference(s, beta, fit.beta, level);
                EXPECT_EQ(r.parameter, parameter);
                EXPECT_EQ(r.estimate, beta ? fit.beta : fit.mu);
                EXPECT_EQ(r.se, beta ? fit.se_beta : fit.se_mu);
                EXPECT_EQ(r.level, level);
                EXPECT_EQ(r.intervals, KVT_FIT_INTERVAL_BOTH);
                const double scale = fit.beta;
                for (int e = 0; e < 2; ++e) {
                    near("delta", r.delta[e], want.delta[e], 2e-13,
                         std::fabs(want.delta[e]) + scale);
                    near("profile", r.profile[e], want.profile[e], 2e-13,
                         std::fabs(want.profile[e]) + scale);
                    worst = std::max(worst, std::fabs(r.profile[e] - want.profile[e]) /
                                                (std::fabs(want.profile[e]) + scale));
                }
                EXPECT_LT(r.profile[0], r.estimate);
                EXPECT_GT(r.profile[1], r.estimate);
                // The L-moment fit: Wald only.
                ASSERT_EQ(kvt_fit_gumbel1_parameter_interval(&lmom, nullptr, nullptr, 0,
                                                             parameter, level,
                                                             KVT_FIT_INTERVAL_BOTH, &r),
                          KVT_FIT_OK);
                EXPECT_EQ(r.intervals, KVT_FIT_INTERVAL_DELTA);
                EXPECT_TRUE(std::isnan(r.profile[0]) && std::isnan(r.profile[1]));
            }
        }
    }
    std::printf("parameter intervals: worst profile end %.3g\n", worst);
}

TEST(FitErrors, ParameterInterval)
{
    const double x[] = {1.0, 2.0, 4.0, 3.5};
    const double other[] = {1.0, 2.0, 4.0, 3.0};
    kvt_fit_gumbel1 fit, failed;
    ASSERT_EQ(kvt_fit_gumbel1_mle(x, nullptr, 4, &fit), KVT_FIT_OK);
    const double equal[] = {2.0, 2.0};
    ASSERT_EQ(kvt_fit_gumbel1_mle(equal, nullptr, 2, &failed), KVT_FIT_ALL_EQUAL);
    struct Row {
        const char* name;
        const kvt_fit_gumbel1* fit;
        const double* x;
        int parameter;
        double level;
        int status;
    };
    const Row rows[] = {
        {"parameter 2", &fit, x, 2, 0.95, KVT_FIT_BAD_PARAMETER},
        {"parameter -1", &fit, x, -1, 0.95, KVT_FIT_BAD_PARAMETER},
        {"level 1", &fit, x, KVT_FIT_PARAMETER_MU, 1.0, KVT_FIT_BAD_LEVEL},
        {"level NaN", &fit, x, KVT_FIT_PARAMETER_BETA, NAN, KVT_FIT_BAD_LEVEL},
        {"x null", &fit, nullptr, KVT_FIT_PARAMETER_BETA, 0.95, KVT_FIT_NULL_POINTER},
        {"other sample", &fit, other, KVT_FIT_PARAMETER_BETA, 0.95, KVT_FIT_DATA_MISMATCH},
        {"other sample, mu", &fit, other, KVT_FIT_PARAMETER_MU, 0.95, KVT_FIT_DATA_MISMATCH},
        {"fit null", nullptr, x, KVT_FIT_PARAMETER_MU, 0.95, KVT_FIT_NULL_POINTER},
        {"failed fit", &failed, x, KVT_FIT_PARAMETER_MU, 0.95, KVT_FIT_BAD_FIT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        kvt_fit_parameter_interval r;
        r.estimate = r.se = r.level = 1.0;
        r.delta[0] = r.delta[1] = r.profile[0] = r.profile[1] = 1.0;
        r.intervals = 3;
        EXPECT_EQ(kvt_fit_gumbel1_parameter_interval(row.fit, row.x, nullptr, 4, row.parameter,
                                                     row.level, KVT_FIT_INTERVAL_BOTH, &r),
                  row.status);
        for (double v : {r.estimate, r.se, r.level, r.delta[0], r.delta[1], r.profile[0],
                         r.profile[1]}) {
            EXPECT_TRUE(std::isnan(v)) << v;
        }
        EXPECT_EQ(r.intervals, 0u);
    }
    EXPECT_EQ(kvt_fit_gumbel1_parameter_interval(&fit, x, nullptr, 4, 0, 0.95, 3, nullptr),
              KVT_FIT_NULL_POINTER);
}

// All values but a few tied at the minimum: the scale's root then lies within
// an ulp of the end of its bracket (the mean), which the iteration must be
// able to reach.  Any number of ties, weighted or repeated, near 0 or far
// from it, one odd value or two.
TEST(FitReference, TiedAtMinimum)
{
    std::vector<std::size_t> counts = {1, 2, 5, 39, 200};
#if KVT_FIT_BIG_CASES
    counts.push_back(4000); // (the MPFR references take seconds each)
#endif
    for (std::size_t ties : counts) {
        for (double at : {0.0, 1e6, -7.25}) {
            for (int form = 0; form < 3; ++form) {
                FitSample s;
                if (form == 1) { // the ties as one weighted entry
                    s.x = {at, at + 3.0};
                    s.w = {static_cast<double>(ties), 1.0};
                } else {
                    s.x.assign(ties, at);
                    s.x.push_back(at + 3.0);
                    if (form == 2) {
                        s.x.push_back(at + 0.5);
                    }
                }
                char trace[96];
                std::snprintf(trace, sizeof trace, "%zu ties at %g, form %d", ties, at, form);
                SCOPED_TRACE(trace);
                for (bool mle : {true, false}) {
                    Worst worst;
                    check_fit(s, mle, ties <= 39, &worst);
                }
            }
        }
    }
}

// Weights some 2^500 to 2^1000 apart put beta far below the spread, where
// the tilted variance and third moment run into the thousands away from the
// root and a Halley step can be tiny there: the iteration once stopped on
// one, some percent from the root (and at another point for the reversed
// data).  Found by the fuzz target.
TEST(FitReference, WeightsFarApart)
{
    const FitSample samples[] = {
        {{0x0.0194343434343p-1022, 0x1.0707000434343p+776, 0x0.0434343430000p-1022,
          0x1.5434343000060p-1019, 0x0.0000000000143p-1022, 0x1.f0f100f9a3c3cp-783,
          -0x1.3737373737373p-232, 0x1.c3c3c3c3c3c3cp-1020},
         {0x1p+1, 0x0.007d000000811p-1022, 0x1.c3c4343434300p-508, 0x1p+1, 0x1.0434343434304p-63,
          0.0, 0x1.737373737004ap-60, 1.0}},
        {{0x1.34343ffff4343p+53, 0x1.3000043000035p+53, 0x1.50505050505d6p-943,
          0x1.3054300050505p-939},
         {0x0.0000045737373p-1022, 0x1.007d0003a0505p-1007, 0x1.5050505f30505p-943, 0x1p+1}},
    };
    for (const FitSample& s : samples) {
        Worst worst;
        check_fit(s, true, true, &worst);
        FitSample reversed{std::vector<double>(s.x.rbegin(), s.x.rend()),
                           std::vector<double>(s.w.rbegin(), s.w.rend())};
        check_fit(reversed, true, true, &worst);
    }
}

// Weights count observations: their scale enters the covariance and the
// log-likelihood, not the estimates, for weights of any size: five of c
// against five of 2^100 (where the L-moments' unbiased W (W - 1) is W^2 to
// 2^-100 as well), c from below 2^500 (no rescaling) to sums near DBL_MAX
// and beyond it.
TEST(FitProperties, WeightsOfAnySize)
{
    const double x[] = {1.0, 2.0, 4.0, 3.5, 2.25};
    const double m = 0x1p100;
    const double wm[] = {m, m, m, m, m};
    const double scales[] = {0x1p400, 1e155, 1e160, 1e200, 3e307, 0x1p1022};
    for (auto f : {kvt_fit_gumbel1_mle, kvt_fit_gumbel1_lmom}) {
        kvt_fit_gumbel1 base;
        ASSERT_EQ(f(x, wm, 5, &base), KVT_FIT_OK);
        kvt_fit_return_level rb;
        ASSERT_EQ(kvt_fit_gumbel1_return_level(&base, x, wm, 5, 0.01, 0.95,
                                               KVT_FIT_INTERVAL_BOTH, &rb),
                  KVT_FIT_OK);
        for (double c : scales) {
            char trace[64];
            std::snprintf(trace, sizeof trace, "weights %g, %s", c,
                          f == kvt_fit_gumbel1_mle ? "mle" : "lmom");
            SCOPED_TRACE(trace);
            const double w[] = {c, c, c, c, c};
            kvt_fit_gumbel1 big;
            ASSERT_EQ(f(x, w, 5, &big), KVT_FIT_OK);
            EXPECT_EQ(big.weight, 5.0 * c); // +inf where it passes DBL_MAX
            const double scale = std::fabs(base.mu) + base.beta;
            near("mu", big.mu, base.mu, 4e-16, scale);
            near("beta", big.beta, base.beta, 4e-16, scale);
            // se scales with 1 / sqrt(W), the covariance with 1 / W, the
            // log-likelihood with W.
            const double ratio = m / c;
            const double sr = std::sqrt(m) / std::sqrt(c);
            near("se mu", big.se_mu, base.se_mu * sr, 1e-14, base.se_mu * sr);
            near("se beta", big.se_beta, base.se_beta * sr, 1e-14, base.se_beta * sr);
            const double var = base.cov[0][0] * ratio;
            EXPECT_LE(std::fabs(big.cov[0][0] - var), 1e-14 * var + 0x1p-1074) << big.cov[0][0];
            const double loglik = base.loglik / m * c * 5.0 / 5.0;
            if (std::isinf(loglik)) {
                EXPECT_EQ(big.loglik, loglik);
            } else {
                near("loglik", big.loglik, loglik, 1e-14, std::fabs(loglik));
            }
            kvt_fit_return_level r;
            ASSERT_EQ(kvt_fit_gumbel1_return_level(&big, x, w, 5, 0.01, 0.95,
                                                   KVT_FIT_INTERVAL_BOTH, &r),
                      KVT_FIT_OK);
            near("x", r.x, rb.x, 1e-15, scale);
            near("se", r.se, rb.se * sr, 1e-14, rb.se * sr);
            EXPECT_LE(r.delta[0], r.x);
            EXPECT_GE(r.delta[1], r.x);
            kvt_fit_parameter_interval p;
            ASSERT_EQ(kvt_fit_gumbel1_parameter_interval(&big, x, w, 5, KVT_FIT_PARAMETER_BETA,
                                                         0.95, KVT_FIT_INTERVAL_BOTH, &p),
                      KVT_FIT_OK);
            near("beta's se", p.se, big.se_beta, 0.0, big.se_beta);
            EXPECT_LE(p.delta[0], p.estimate);
            if (f == kvt_fit_gumbel1_mle) {
                // Intervals some 2^-250 of the delta one wide and less: x
                // itself, as far as doubles tell.
                EXPECT_LE(r.profile[0], r.x);
                EXPECT_GE(r.profile[1], r.x);
                near("profile lo", r.profile[0], r.x, 1e-15, scale);
                near("profile hi", r.profile[1], r.x, 1e-15, scale);
                EXPECT_LE(p.profile[0], p.estimate);
                EXPECT_GE(p.profile[1], p.estimate);
            }
        }
    }
}

// A sample that is not the fitted one is refused also where the interval
// would be narrower than the doubles resolve.
TEST(FitErrors, NarrowIntervalOfAnotherSample)
{
    const double x[] = {1.0, 2.0, 4.0};
    const double w[] = {1e308, 1e308, 1e308};
    const double other[] = {1.0, 5.0, 7.0};
    kvt_fit_gumbel1 fit;
    ASSERT_EQ(kvt_fit_gumbel1_mle(x, w, 3, &fit), KVT_FIT_OK);
    kvt_fit_return_level r;
    EXPECT_EQ(kvt_fit_gumbel1_return_level(&fit, other, w, 3, 0.01, 0.95, KVT_FIT_INTERVAL_BOTH,
                                           &r),
              KVT_FIT_DATA_MISMATCH);
    kvt_fit_parameter_interval p;
    for (int parameter : {KVT_FIT_PARAMETER_MU, KVT_FIT_PARAMETER_BETA}) {
        EXPECT_EQ(kvt_fit_gumbel1_parameter_interval(&fit, other, w, 3, parameter, 0.95,
                                                     KVT_FIT_INTERVAL_BOTH, &p),
                  KVT_FIT_DATA_MISMATCH);
    }
}

// n = 10^6 and 10^7: the estimates, log-likelihood and covariance (the MPFR
// reference takes minutes, so these run on request:
// kvt_fit_tests --gtest_also_run_disabled_tests --gtest_filter='*LargeN*').
TEST(FitReference, DISABLED_LargeN)
{
    const Case cases[] = {{"n1e6_far", 1000000, 1e9, 2.0, 0, false},
                          {"n1e7", 10000000, 0.0, 1e-3, 0, false}};
    for (const Case& c : cases) {
        const FitSample s = generate(c, 77);
        for (bool mle : {true, false}) {
            Worst worst;
            check_fit(s, mle, false, &worst, {});
            std::printf("%-20s %-4s worst: values %.3g, loglik %.3g, cov/se %.3g\n", c.name,
                        mle ? "mle" : "lmom", worst.value, worst.loglik, worst.cov);
        }
    }
}

// ---------------------------------------------------------------------------
// Errors: a distinct code for each fault, NaN in every number, the index of
// the entry at fault.

TEST(FitErrors, Codes)
{
    const double ok[] = {1.0, 2.0, 4.0};
    const double nan_at_1[] = {1.0, NAN, 4.0};
    const double inf_at_2[] = {1.0, 2.0, -INFINITY};
    const double equal[] = {3.0, 3.0, 3.0};
    const double w_neg[] = {1.0, -1.0, 1.0};
    const double w_nan[] = {1.0, 1.0, NAN};
    const double w_inf[] = {INFINITY, 1.0, 1.0};
    const double w_one[] = {0.0, 1.0, 0.0};
    const double w_relative[] = {0.25, 0.5, 0.25};
    const double w_zero[] = {0.0, 0.0, 0.0};
    const double w_equal[] = {0.0, 1.0, 1.0}; // the distinct value has weight 0
    const double equal_but_first[] = {1.0, 3.0, 3.0};
    const double subnormal_spread[] = {0x1.8p-1060, 0x1.9p-1060, 0x1.ap-1060}; // beta < DBL_MIN
    struct Row {
        const char* name;
        const double* x;
        const double* w;
        std::size_t n;
        int status;
        std::size_t index;
    };
    const Row rows[] = {
        {"x null", nullptr, nullptr, 3, KVT_FIT_NULL_POINTER, 0},
        {"x null, n = 0", nullptr, nullptr, 0, KVT_FIT_TOO_FEW, 0},
        {"n = 0", ok, nullptr, 0, KVT_FIT_TOO_FEW, 0},
        {"n = 1", ok, nullptr, 1, KVT_FIT_TOO_FEW, 0},
        {"NaN value", nan_at_1, nullptr, 3, KVT_FIT_BAD_VALUE, 1},
        {"infinite value", inf_at_2, nullptr, 3, KVT_FIT_BAD_VALUE, 2},
        {"negative weight", ok, w_neg, 3, KVT_FIT_BAD_WEIGHT, 1},
        {"NaN weight", ok, w_nan, 3, KVT_FIT_BAD_WEIGHT, 2},
        {"infinite weight", ok, w_inf, 3, KVT_FIT_BAD_WEIGHT, 0},
        {"total weight 1", ok, w_one, 3, KVT_FIT_SMALL_WEIGHT, 0},
        {"relative weights", ok, w_relative, 3, KVT_FIT_SMALL_WEIGHT, 0},
        {"all weights 0", ok, w_zero, 3, KVT_FIT_SMALL_WEIGHT, 0},
        {"all equal", equal, nullptr, 3, KVT_FIT_ALL_EQUAL, 0},
        {"equal where weighted", equal_but_first, w_equal, 3, KVT_FIT_ALL_EQUAL, 0},
        {"subnormal spread", subnormal_spread, nullptr, 3, KVT_FIT_OUT_OF_RANGE, 0},
    };
    for (const Row& r : rows) {
        for (auto f : {kvt_fit_gumbel1_mle, kvt_fit_gumbel1_lmom}) {
            SCOPED_TRACE(r.name);
            kvt_fit_gumbel1 fit;
            fit.mu = 1.0;
            EXPECT_EQ(f(r.x, r.w, r.n, &fit), r.status);
            EXPECT_EQ(fit.method, KVT_FIT_METHOD_NONE);
            EXPECT_EQ(fit.index, r.index);
            for (double v : {fit.mu, fit.beta, fit.a, fit.ln_b, fit.loglik, fit.cov[0][0],
                             fit.se_mu, fit.se_beta}) {
                EXPECT_TRUE(std::isnan(v));
            }
        }
    }
    EXPECT_EQ(kvt_fit_gumbel1_mle(ok, nullptr, 3, nullptr), KVT_FIT_NULL_POINTER);
    EXPECT_EQ(kvt_fit_gumbel1_lmom(ok, nullptr, 3, nullptr), KVT_FIT_NULL_POINTER);
}

// A far value of subnormal weight holds the likelihood's scale near 1/730 of
// the spread, so that exp(-(x - x_min) / beta) of the heavy values falls
// among the subnormals: mu would keep some 15 bits (and differ with the
// order of the data), so maximum likelihood reports the range instead.  The
// L-moments need no exponentials and still fit.
TEST(FitErrors, TinyWeightFarBelow)
{
    const double x[] = {-0x1.00000ffp-159, 0x1.e0000338c8343p+16, -0x1.00000fb004364p+145,
                        0x0.143p-1022};
    const double w[] = {1.5, 2.0, 0x0.0000000007a37p-1022, 1.0};
    const double xr[] = {x[3], x[2], x[1], x[0]};
    const double wr[] = {w[3], w[2], w[1], w[0]};
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "as given");
        kvt_fit_gumbel1 fit;
        EXPECT_EQ(kvt_fit_gumbel1_mle(reversed ? xr : x, reversed ? wr : w, 4, &fit),
                  KVT_FIT_OUT_OF_RANGE);
        EXPECT_TRUE(std::isnan(fit.mu) && std::isnan(fit.beta));
        ASSERT_EQ(kvt_fit_gumbel1_lmom(reversed ? xr : x, reversed ? wr : w, 4, &fit), KVT_FIT_OK);
        EXPECT_GT(fit.beta, 0.0);
    }
    // The same values with ordinary weights fit.
    const double ones[] = {1.0, 1.0, 1.0, 1.0};
    kvt_fit_gumbel1 fit;
    EXPECT_EQ(kvt_fit_gumbel1_mle(x, ones, 4, &fit), KVT_FIT_OK);
}

// On any failure every number of the result is NaN, whatever it held before.
TEST(FitErrors, ReturnLevel)
{
    const double x[] = {1.0, 2.0, 4.0, 3.5};
    const double other[] = {1.0, 2.0, 4.0, 3.0}; // same n, range and weight
    kvt_fit_gumbel1 fit, lmom, failed;
    ASSERT_EQ(kvt_fit_gumbel1_mle(x, nullptr, 4, &fit), KVT_FIT_OK);
    ASSERT_EQ(kvt_fit_gumbel1_lmom(x, nullptr, 4, &lmom), KVT_FIT_OK);
    const double equal[] = {2.0, 2.0};
    ASSERT_EQ(kvt_fit_gumbel1_mle(equal, nullptr, 2, &failed), KVT_FIT_ALL_EQUAL);
    // A fit whose return level leaves the doubles: beta near DBL_MAX.
    const double wide[] = {-0x1p1023, 0x1p1023, 0.0};
    kvt_fit_gumbel1 huge;
    ASSERT_EQ(kvt_fit_gumbel1_mle(wide, nullptr, 3, &huge), KVT_FIT_OK);
    struct Row {
        const char* name;
        const kvt_fit_gumbel1* fit;
        const double* x;
        std::size_t n;
        double q, level;
        unsigned intervals;
        int status;
    };
    const unsigned both = KVT_FIT_INTERVAL_BOTH, profile = KVT_FIT_INTERVAL_PROFILE;
    const Row rows[] = {
        {"q = 0", &fit, x, 4, 0.0, 0.95, both, KVT_FIT_BAD_PROBABILITY},
        {"q = 1", &fit, x, 4, 1.0, 0.95, both, KVT_FIT_BAD_PROBABILITY},
        {"q < 0", &fit, x, 4, -0.5, 0.95, both, KVT_FIT_BAD_PROBABILITY},
        {"q NaN", &fit, x, 4, NAN, 0.95, both, KVT_FIT_BAD_PROBABILITY},
        {"q = 0, no interval", &fit, x, 4, 0.0, 0.95, 0, KVT_FIT_BAD_PROBABILITY},
        {"level = 0", &fit, x, 4, 0.1, 0.0, both, KVT_FIT_BAD_LEVEL},
        {"level = 1", &fit, x, 4, 0.1, 1.0, both, KVT_FIT_BAD_LEVEL},
        {"level NaN", &fit, x, 4, 0.1, NAN, both, KVT_FIT_BAD_LEVEL},
        {"level > 1", &fit, x, 4, 0.1, 1.5, both, KVT_FIT_BAD_LEVEL},
        {"level > 1, L-moments", &lmom, x, 4, 0.1, 1.5, both, KVT_FIT_BAD_LEVEL},
        {"x null", &fit, nullptr, 4, 0.1, 0.95, profile, KVT_FIT_NULL_POINTER},
        {"x null, both", &fit, nullptr, 4, 0.1, 0.95, both, KVT_FIT_NULL_POINTER},
        {"other n", &fit, x, 3, 0.1, 0.95, profile, KVT_FIT_DATA_MISMATCH},
        {"other sample", &fit, other, 4, 0.1, 0.95, both, KVT_FIT_DATA_MISMATCH},
        {"fit null", nullptr, x, 4, 0.1, 0.95, both, KVT_FIT_NULL_POINTER},
        {"failed fit", &failed, equal, 2, 0.1, 0.95, both, KVT_FIT_BAD_FIT},
        {"level beyond DBL_MAX", &huge, wide, 3, 1e-300, 0.95, both, KVT_FIT_OUT_OF_RANGE},
        {"delta end beyond DBL_MAX", &huge, wide, 3, 0.5, 1.0 - 1e-9, KVT_FIT_INTERVAL_DELTA,
         KVT_FIT_OUT_OF_RANGE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        kvt_fit_return_level r;
        r.q = r.x = r.se = r.level = 1.0;
        r.delta[0] = r.delta[1] = r.profile[0] = r.profile[1] = 1.0;
        r.intervals = 3;
        EXPECT_EQ(kvt_fit_gumbel1_return_level(row.fit, row.x, nullptr, row.n, row.q, row.level,
                                               row.intervals, &r),
                  row.status);
        for (double v : {r.q, r.x, r.se, r.level, r.delta[0], r.delta[1], r.profile[0],
                         r.profile[1]}) {
            EXPECT_TRUE(std::isnan(v)) << v;
        }
        EXPECT_EQ(r.intervals, 0u);
    }
    // Without intervals the level is not looked at.
    kvt_fit_return_level r;
    EXPECT_EQ(kvt_fit_gumbel1_return_level(&fit, nullptr, nullptr, 0, 0.1, NAN, 0, &r), KVT_FIT_OK);
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.se) && std::isnan(r.delta[0]) &&
                std::isnan(r.level));
    EXPECT_EQ(kvt_fit_gumbel1_return_level(&fit, x, nullptr, 4, 0.1, 0.95, 3, nullptr),
              KVT_FIT_NULL_POINTER);
}

TEST(FitErrors, Messages)
{
    std::vector<std::string> seen;
    for (int s = KVT_FIT_OK; s <= KVT_FIT_UNBOUNDED; ++s) {
        const std::string m = kvt_fit_status_message(s);
        EXPECT_FALSE(m.empty());
        EXPECT_EQ(std::count(seen.begin(), seen.end(), m), 0) << m;
        seen.push_back(m);
    }
    EXPECT_STREQ(kvt_fit_status_message(-1), "unknown status");
    EXPECT_STREQ(kvt_fit_status_message(KVT_FIT_UNBOUNDED + 1), "unknown status");
}

// ---------------------------------------------------------------------------
// Properties.

TEST(FitProperties, OrderScalingAndWeights)
{
    const Case c{"", 500, 30.0, 1.5, 0, false};
    FitSample s = generate(c, 99);
    for (auto f : {kvt_fit_gumbel1_mle, kvt_fit_gumbel1_lmom}) {
        kvt_fit_gumbel1 base;
        ASSERT_EQ(f(s.x.data(), nullptr, s.x.size(), &base), KVT_FIT_OK);
        // Reversed and shuffled: the same to rounding.
        std::vector<double> shuffled = s.x;
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937_64(5));
        kvt_fit_gumbel1 other;
        ASSERT_EQ(f(shuffled.data(), nullptr, shuffled.size(), &other), KVT_FIT_OK);
        near("mu shuffled", other.mu, base.mu, 4e-16, std::fabs(base.mu) + base.beta);
        near("beta shuffled", other.beta, base.beta, 4e-16, std::fabs(base.mu) + base.beta);
        near("cov shuffled", other.cov[0][1], base.cov[0][1], 4e-15, std::fabs(base.cov[0][1]));
        // Scaled by powers of two: mu and beta exactly.
        for (int e : {-900, -3, 1, 700}) {
            std::vector<double> scaled = s.x;
            for (double& v : scaled) {
                v = std::ldexp(v, e);
            }
            ASSERT_EQ(f(scaled.data(), nullptr, scaled.size(), &other), KVT_FIT_OK);
            EXPECT_TRUE(same_double(other.mu, std::ldexp(base.mu, e))) << e;
            EXPECT_TRUE(same_double(other.beta, std::ldexp(base.beta, e))) << e;
        }
        // Integer weights are repetitions.
        std::vector<double> w(s.x.size()), repeated;
        for (std::size_t i = 0; i < s.x.size(); ++i) {
            w[i] = static_cast<double>(i % 3);
            repeated.insert(repeated.end(), i % 3, s.x[i]);
        }
        kvt_fit_gumbel1 weighted;
        ASSERT_EQ(f(s.x.data(), w.data(), s.x.size(), &weighted), KVT_FIT_OK);
        ASSERT_EQ(f(repeated.data(), nullptr, repeated.size(), &other), KVT_FIT_OK);
        EXPECT_EQ(weighted.weight, static_cast<double>(repeated.size()));
        near("mu weighted", weighted.mu, other.mu, 4e-16, std::fabs(other.mu) + other.beta);
        near("beta weighted", weighted.beta, other.beta, 4e-16, std::fabs(other.mu) + other.beta);
        near("loglik weighted", weighted.loglik, other.loglik, 4e-16,
             std::fabs(other.loglik) + other.weight);
        near("var beta weighted", weighted.cov[1][1], other.cov[1][1], 4e-15, other.cov[1][1]);
        // Entries of weight 0 take no part, however far out they lie.
        std::vector<double> xz = s.x, wz = w;
        xz.insert(xz.end(), {-1e300, 1e300, 5.0}); // at the end: the same sums
        wz.insert(wz.end(), {0.0, 0.0, 0.0});
        kvt_fit_gumbel1 zeros;
        ASSERT_EQ(f(xz.data(), wz.data(), xz.size(), &zeros), KVT_FIT_OK);
        EXPECT_TRUE(same_double(zeros.mu, weighted.mu) && same_double(zeros.beta, weighted.beta) &&
                    same_double(zeros.loglik, weighted.loglik) &&
                    same_double(zeros.cov[0][1], weighted.cov[0][1]));
        EXPECT_EQ(zeros.n, weighted.n + 3);
        EXPECT_EQ(zeros.weight, weighted.weight);
    }
}

// At large n a plain sum would make the estimates depend on the order of the
// data by some sqrt(n / 64) ulps; the compensated sums keep them within 2.
TEST(FitProperties, OrderAtLargeN)
{
    const Case c{"", 1000000, 0.0, 1.0, 0, false};
    FitSample s = generate(c, 11);
    kvt_fit_gumbel1 base, other;
    ASSERT_EQ(kvt_fit_gumbel1_mle(s.x.data(), nullptr, s.x.size(), &base), KVT_FIT_OK);
    std::sort(s.x.begin(), s.x.end());
    ASSERT_EQ(kvt_fit_gumbel1_mle(s.x.data(), nullptr, s.x.size(), &other), KVT_FIT_OK);
    const double scale = std::fabs(base.mu) + base.beta;
    near("mu sorted", other.mu, base.mu, 0x1p-52, scale);
    near("beta sorted", other.beta, base.beta, 0x1p-52, scale);
    near("loglik sorted", other.loglik, base.loglik, 0x1p-52, std::fabs(base.loglik));
}

// The return level goes through the library's quantile in the shifted form,
// also where b = exp(mu / beta) overflows.
TEST(FitProperties, ReturnLevelAtAnyLocation)
{
    const Case c{"", 200, 1e6, 1.0, 0, false};
    const FitSample s = generate(c, 3);
    kvt_fit_gumbel1 fit;
    ASSERT_EQ(kvt_fit_gumbel1_mle(s.x.data(), nullptr, s.x.size(), &fit), KVT_FIT_OK);
    ASSERT_GT(fit.ln_b, 709.8);
    kvt_fit_return_level r;
    ASSERT_EQ(kvt_fit_gumbel1_return_level(&fit, nullptr, nullptr, 0, 0.01, 0.95,
                                           KVT_FIT_INTERVAL_DELTA, &r),
              KVT_FIT_OK);
    const double y = kvt_cdf_gumbel1_Qinv(0.01, 1.0, 1.0);
    near("x", r.x, fit.mu + fit.beta * y, 2e-16, std::fabs(r.x) + fit.beta);
    EXPECT_NEAR(kvt_cdf_gumbel1_Q(r.x - fit.mu, fit.a, 1.0), 0.01, 1e-12);
}

} // namespace
} // namespace kvt_test
