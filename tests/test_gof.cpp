// SPDX-License-Identifier: MIT
// The goodness-of-fit tests: the statistics against an independent
// long-double evaluation, the simulated null distribution against the
// published asymptotic critical points, the p-values' calibration under the
// null and their power against another law, and the statuses.

#include "../fit/gumbel1_gof.h"

#include <kvt_cdf.h>
#include <kvt_fit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Fewer replicates under an emulator or the sanitizers, where each fit of
// a replicate costs tens of times more.
#if KVT_GOF_FULL
constexpr double kScale = 1.0;
#else
constexpr double kScale = 0.2;
#endif

std::vector<double> gumbel_sample(std::size_t n, double mu, double beta, std::uint64_t seed)
{
    std::mt19937_64 g(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<double> x(n);
    for (double& v : x) {
        v = mu - beta * std::log(-std::log(u(g)));
    }
    return x;
}

// The four statistics from their definitions, in long double, with z
// formed as exp(-exp(-t)) and 1 - z from it.
std::array<long double, 4> reference_statistics(std::vector<double> x, double mu, double beta)
{
    std::sort(x.begin(), x.end());
    const long double n = static_cast<long double>(x.size());
    long double ad = 0, cvm = 0, ks = 0, mx = 0, mm = 0;
    std::vector<long double> m(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const long double t = (static_cast<long double>(x[i]) - mu) / beta;
        const long double z = std::exp(-std::exp(-t));
        const long double k = static_cast<long double>(i + 1);
        ad += (2 * k - 1) * std::log(z) + (2 * n + 1 - 2 * k) * std::log1p(-z);
        cvm += (z - (2 * k - 1) / (2 * n)) * (z - (2 * k - 1) / (2 * n));
        ks = std::max(ks, std::max(k / n - z, z - (k - 1) / n));
        m[i] = -std::log(-std::log((k - 0.44L) / (n + 0.12L)));
        mx += x[i];
        mm += m[i];
    }
    mx /= n;
    mm /= n;
    long double sxy = 0, sxx = 0, smm = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - mx) * (m[i] - mm);
        sxx += (x[i] - mx) * (x[i] - mx);
        smm += (m[i] - mm) * (m[i] - mm);
    }
    return {-n - ad / n, cvm + 1 / (12 * n), ks, sxy / std::sqrt(sxx * smm)};
}

TEST(GoodnessOfFit, StatisticsFollowTheirDefinitions)
{
    struct Case {
        const char* name;
        std::vector<double> x;
    };
    std::vector<double> far = gumbel_sample(40, 0.0, 1.0, 7);
    far.push_back(30.0); // z within e^-30 of 1: ln(1 - z) from lnQ
    const Case cases[] = {
        {"n = 2", {1.0, 2.0}},
        {"n = 25, shifted and scaled", gumbel_sample(25, 1e6, 0.01, 1)},
        {"n = 500", gumbel_sample(500, -3.0, 40.0, 2)},
        {"a far upper value", far},
        {"values near the end of the doubles", gumbel_sample(30, 0.0, 1e307, 4)},
        {"differences beyond the doubles", {-1.7e308, -1.2e308, -1e307, 3e307, 1.1e308, 1.7e308}},
        {"tiny values", gumbel_sample(30, 0.0, 0x1p-1010, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kvt_fit_gumbel1 fit;
        ASSERT_EQ(kvt_fit_gumbel1_mle(c.x.data(), nullptr, c.x.size(), &fit), KVT_FIT_OK);
        kvt_fit_gof gof;
        ASSERT_EQ(kvt_fit_gumbel1_gof(&fit, c.x.data(), c.x.size(), 50, 1, &gof), KVT_FIT_OK);
        const auto expected = reference_statistics(c.x, fit.mu, fit.beta);
        for (int t = 0; t < KVT_FIT_GOF_TESTS; ++t) {
            // long double is only 64 bits on x86: a bound of 2^-50 relative
            // leaves it room (its own error is below 2^-60 n)
            EXPECT_NEAR(gof.statistic[t], static_cast<double>(expected[t]),
                        0x1p-44 * std::fabs(static_cast<double>(expected[t])))
                << "test " << t;
            EXPECT_GT(gof.p_value[t], 0.0);
            EXPECT_LE(gof.p_value[t], 1.0);
        }
    }
}

// The fraction of the null distribution beyond c, and its binomial
// standard error.
double tail_fraction(const std::vector<kvt_gof::Statistics>& null, int t, double c)
{
    std::size_t k = 0;
    for (const auto& s : null) {
        k += s[t] > c;
    }
    return static_cast<double>(k) / static_cast<double>(null.size());
}

TEST(GoodnessOfFit, NullDistributionHasThePublishedCriticalPoints)
{
    // Upper-tail points of the modified statistics A^2 (1 + 0.2 / sqrt n)
    // and W^2 (1 + 0.2 / sqrt n) of the extreme-value law with both
    // parameters estimated by maximum likelihood, tabulated to three
    // decimals (Stephens 1977; D'Agostino and Stephens 1986, table 4.17).
    struct Point {
        int test;
        double alpha, modified;
    };
    const Point points[] = {
        {KVT_FIT_GOF_ANDERSON_DARLING, 0.10, 0.637}, {KVT_FIT_GOF_ANDERSON_DARLING, 0.05, 0.757},
        {KVT_FIT_GOF_ANDERSON_DARLING, 0.01, 1.038}, {KVT_FIT_GOF_CRAMER_VON_MISES, 0.10, 0.102},
        {KVT_FIT_GOF_CRAMER_VON_MISES, 0.05, 0.124}, {KVT_FIT_GOF_CRAMER_VON_MISES, 0.01, 0.175},
    };
    const std::size_t n = 100;
    const auto replicates = static_cast<std::size_t>(20000 * kScale);
    std::vector<kvt_gof::Statistics> null(replicates);
    ASSERT_TRUE(kvt_gof::null_statistics(KVT_FIT_METHOD_MLE, n, replicates, 12345, null.data()));
    const double factor = 1.0 + 0.2 / std::sqrt(static_cast<double>(n));
    for (const Point& p : points) {
        const double f = tail_fraction(null, p.test, p.modified / factor);
        // four standard errors of the simulation, and a tenth of alpha for
        // the table's three decimals and what is left of the statistics'
        // dependence on n after the modification (0.0527 at the 5 % point
        // for n = 100 in 10^5 replicates, 0.0514 for n = 400)
        const double se = std::sqrt(p.alpha * (1.0 - p.alpha) / static_cast<double>(replicates));
        EXPECT_NEAR(f, p.alpha, 4.0 * se + 0.1 * p.alpha)
            << "test " << p.test << " at " << p.modified;
    }
    // The L-moment estimator has a null distribution of its own: the
    // maximum-likelihood points do not hold for it (about 7 % beyond the
    // 5 % point of A^2), which is why each fit is tested against its own.
    std::vector<kvt_gof::Statistics> lmom(replicates);
    ASSERT_TRUE(kvt_gof::null_statistics(KVT_FIT_METHOD_LMOM, n, replicates, 12345, lmom.data()));
    EXPECT_GT(tail_fraction(lmom, KVT_FIT_GOF_ANDERSON_DARLING, 0.757 / factor), 0.06);
}

// Under the null the p-values are uniform (to within the Monte Carlo test's
// steps of 1 / (1 + M)): a Kolmogorov-Smirnov distance from the uniform law
// below its 1 % critical value, for each statistic and both estimators.
TEST(GoodnessOfFit, PValuesAreCalibratedUnderTheNull)
{
    const auto samples = static_cast<std::size_t>(300 * kScale);
    const std::size_t n = 15, replicates = static_cast<std::size_t>(400 * kScale);
    for (const int method : {KVT_FIT_METHOD_MLE, KVT_FIT_METHOD_LMOM}) {
        SCOPED_TRACE(method == KVT_FIT_METHOD_MLE ? "maximum likelihood" : "L-moments");
        std::vector<std::vector<double>> p(KVT_FIT_GOF_TESTS);
        for (std::size_t s = 0; s < samples; ++s) {
            const std::vector<double> x = gumbel_sample(n, 250.0, 30.0, 1000 + s);
            kvt_fit_gumbel1 fit;
            ASSERT_EQ(method == KVT_FIT_METHOD_MLE
                          ? kvt_fit_gumbel1_mle(x.data(), nullptr, n, &fit)
                          : kvt_fit_gumbel1_lmom(x.data(), nullptr, n, &fit),
                      KVT_FIT_OK);
            kvt_fit_gof gof;
            ASSERT_EQ(kvt_fit_gumbel1_gof(&fit, x.data(), n, replicates, s, &gof), KVT_FIT_OK);
            for (int t = 0; t < KVT_FIT_GOF_TESTS; ++t) {
                p[t].push_back(gof.p_value[t]);
            }
        }
        for (int t = 0; t < KVT_FIT_GOF_TESTS; ++t) {
            std::sort(p[t].begin(), p[t].end());
            double d = 0.0;
            const double m = static_cast<double>(samples);
            for (std::size_t i = 0; i < samples; ++i) {
                d = std::max(d, std::max(static_cast<double>(i + 1) / m - p[t][i],
                                         p[t][i] - static_cast<double>(i) / m));
            }
            EXPECT_LT(d, 1.63 / std::sqrt(m) + 1.0 / static_cast<double>(replicates))
                << "test " << t;
        }
    }
}

TEST(GoodnessOfFit, RejectsAnotherLaw)
{
    // 200 values of a uniform law: short tails on both sides
    std::mt19937_64 g(3);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<double> x(200);
    for (double& v : x) {
        v = u(g);
    }
    kvt_fit_gumbel1 fit;
    ASSERT_EQ(kvt_fit_gumbel1_mle(x.data(), nullptr, x.size(), &fit), KVT_FIT_OK);
    kvt_fit_gof gof;
    ASSERT_EQ(kvt_fit_gumbel1_gof(&fit, x.data(), x.size(), static_cast<std::size_t>(1000 * kScale),
                                  9, &gof),
              KVT_FIT_OK);
    for (int t = 0; t < KVT_FIT_GOF_TESTS; ++t) {
        EXPECT_LT(gof.p_value[t], 0.01) << "test " << t;
        EXPECT_GT(gof.p_value_error[t], 0.0);
    }
    // no replicate comes near A^2 of this sample: the smallest p-value of
    // the Monte Carlo test, 1 / (1 + M), never 0
    EXPECT_EQ(gof.p_value[KVT_FIT_GOF_ANDERSON_DARLING],
              1.0 / (1.0 + static_cast<double>(gof.replicates)));
}

TEST(GoodnessOfFit, IsReproducibleAndUsesTheDefaultReplicates)
{
    const std::vector<double> x = gumbel_sample(12, 0.0, 1.0, 5);
    kvt_fit_gumbel1 fit;
    ASSERT_EQ(kvt_fit_gumbel1_lmom(x.data(), nullptr, x.size(), &fit), KVT_FIT_OK);
    kvt_fit_gof a, b;
    ASSERT_EQ(kvt_fit_gumbel1_gof(&fit, x.data(), x.size(), 0, 77, &a), KVT_FIT_OK);
    EXPECT_EQ(a.replicates, static_cast<std::size_t>(KVT_FIT_GOF_DEFAULT_REPLICATES));
    std::vector<double> reversed(x.rbegin(), x.rend());
    ASSERT_EQ(kvt_fit_gumbel1_gof(&fit, reversed.data(), x.size(), 0, 77, &b), KVT_FIT_OK);
    for (int t = 0; t < KVT_FIT_GOF_TESTS; ++t) {
        EXPECT_EQ(a.p_value[t], b.p_value[t]);
        EXPECT_NEAR(a.p_value_error[t],
                    std::sqrt(a.p_value[t] * (1 - a.p_value[t]) / KVT_FIT_GOF_DEFAULT_REPLICATES),
                    1e-15);
    }
}

TEST(GoodnessOfFit, Statuses)
{
    const std::vector<double> x = gumbel_sample(20, 0.0, 1.0, 11);
    const std::vector<double> other = gumbel_sample(20, 0.0, 1.0, 12);
    const std::vector<double> ones(20, 1.0), twos(20, 2.0);
    kvt_fit_gumbel1 fit, unit_weights, weighted, failed;
    ASSERT_EQ(kvt_fit_gumbel1_mle(x.data(), nullptr, x.size(), &fit), KVT_FIT_OK);
    ASSERT_EQ(kvt_fit_gumbel1_mle(x.data(), ones.data(), x.size(), &unit_weights), KVT_FIT_OK);
    ASSERT_EQ(kvt_fit_gumbel1_mle(x.data(), twos.data(), x.size(), &weighted), KVT_FIT_OK);
    ASSERT_EQ(kvt_fit_gumbel1_mle(ones.data(), nullptr, ones.size(), &failed), KVT_FIT_ALL_EQUAL);
    struct Case {
        const char* name;
        const kvt_fit_gumbel1* fit;
        const double* x;
        std::size_t n;
        int status;
    };
    const Case cases[] = {
        {"null fit", nullptr, x.data(), x.size(), KVT_FIT_NULL_POINTER},
        {"null sample", &fit, nullptr, x.size(), KVT_FIT_NULL_POINTER},
        {"failed fit", &failed, ones.data(), ones.size(), KVT_FIT_BAD_FIT},
        {"weights of 2", &weighted, x.data(), x.size(), KVT_FIT_WEIGHTED},
        {"another sample", &fit, other.data(), other.size(), KVT_FIT_DATA_MISMATCH},
        {"part of the sample", &fit, x.data(), x.size() - 1, KVT_FIT_DATA_MISMATCH},
        {"weights of 1", &unit_weights, x.data(), x.size(), KVT_FIT_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kvt_fit_gof gof;
        EXPECT_EQ(kvt_fit_gumbel1_gof(c.fit, c.x, c.n, 20, 1, &gof), c.status);
        for (int t = 0; t < KVT_FIT_GOF_TESTS; ++t) {
            EXPECT_EQ(std::isnan(gof.p_value[t]), c.status != KVT_FIT_OK);
        }
        EXPECT_EQ(gof.replicates, c.status == KVT_FIT_OK ? 20u : 0u);
    }
    EXPECT_EQ(kvt_fit_gumbel1_gof(&fit, x.data(), x.size(), 20, 1, nullptr), KVT_FIT_NULL_POINTER);
}

} // namespace
