// SPDX-License-Identifier: MIT
// The exact conditional intervals (mu, beta, return levels, the exceedance
// probability of a level) against long-double evaluations of the same
// integrals by other rules (exact_reference.h), their coverage by
// simulation, and their errors.
#include "exact_reference.h"
#include "kvt_cdf.h"
#include "kvt_fit.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kvt_oracle::ExactRef;

// ln Q(y) = ln(1 - exp(-e^-y)) in long double, each way where it keeps its digits.
long double lnq(long double y)
{
    const long double w = std::exp(-y);
    return w < 0.693L ? std::log(-std::expm1(-w)) : std::log1p(-std::exp(-w));
}

#if defined(KVT_EMULATED) || defined(KVT_EXACT_REDUCED)
constexpr bool kReduced = true;
#else
constexpr bool kReduced = false;
#endif
// Under an emulator long double may be computed in software: the
// references there take the small samples alone.
#if defined(KVT_EMULATED)
constexpr bool kEmulated = true;
#else
constexpr bool kEmulated = false;
#endif

std::vector<double> ocmulgee(int column)
{
    std::ifstream in(KVT_FIT_SERIES);
    std::string line;
    std::getline(in, line); // header
    std::vector<double> x;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string field;
        for (int c = 0; c <= column; ++c) {
            std::getline(row, field, ',');
        }
        x.push_back(std::stod(field));
    }
    return x;
}

// Standard Gumbel values by inversion, from a fixed seed.
std::vector<double> gumbel_sample(std::mt19937_64& gen, std::size_t n)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<double> x(n);
    for (double& v : x) {
        double p = 0.0;
        while (p == 0.0) {
            p = u(gen);
        }
        v = -std::log(-std::log(p));
    }
    return x;
}

struct Sample {
    const char* name;
    std::vector<double> x;
};

std::vector<Sample> samples(bool series = true)
{
    std::mt19937_64 gen(2027);
    std::vector<Sample> s = {
        {"two", {1.0, 2.0}},
        {"three", {0.0, 0.3, 2.5}},
        {"three tied", {1.0, 1.0, 2.0}},
    };
    if (series && !kEmulated) {
        s.push_back({"ocmulgee hawkinsville", ocmulgee(1)});
    }
    if (!kReduced) {
        s.push_back({"ocmulgee macon", ocmulgee(2)});
        s.push_back({"generated 10", gumbel_sample(gen, 10)});
        s.push_back({"generated 50", gumbel_sample(gen, 50)});
    }
    return s;
}

double relative_end(double got, double want, double beta)
{
    return std::fabs(got - want) / (std::fabs(want) + beta);
}

constexpr double kEndBound = 1e-11; // (|end| + beta), as documented

// mu, beta and the return levels of q = 0.01 and 1e-6, at 95 % (and 50 %
// and 99.9 % on the first sample), for the maximum-likelihood fit of each
// sample and the L-moment fit of the first and of the shipped series.
TEST(ExactReference, Ends)
{
    double worst = 0.0;
    int cases = 0;
    for (const Sample& s : samples()) {
        for (bool mle : {true, false}) {
            if (!mle && s.x.size() != 2 && s.x.size() != 40) {
                continue;
            }
            kvt_fit_gumbel1 fit;
            const int status = mle ? kvt_fit_gumbel1_mle(s.x.data(), nullptr, s.x.size(), &fit)
                                   : kvt_fit_gumbel1_lmom(s.x.data(), nullptr, s.x.size(), &fit);
            ASSERT_EQ(status, KVT_FIT_OK) << s.name;
            const ExactRef r = kvt_oracle::exact_reference(s.x, fit.mu, fit.beta);
            std::vector<double> levels = {0.95};
            if (cases == 0) {
                levels.push_back(0.5);
                levels.push_back(0.999);
            }
            for (double level : levels) {
                // The levels of q = 0.01, 1e-6 and, on the shipped series,
                // the 50-year design level of risk 10 % (docs/guide.md).
                for (int what : {KVT_FIT_PARAMETER_MU, KVT_FIT_PARAMETER_BETA,
                                 KVT_FIT_PARAMETER_LEVEL, KVT_FIT_PARAMETER_LEVEL + 1,
                                 KVT_FIT_PARAMETER_LEVEL + 2}) {
                    const bool far = what == KVT_FIT_PARAMETER_LEVEL + 1;
                    const bool design = what == KVT_FIT_PARAMETER_LEVEL + 2;
                    if ((far && kReduced) || (design && (s.x.size() != 40 || level != 0.95))) {
                        continue;
                    }
                    const double q = far ? 1e-6 : design ? 1 - std::pow(0.9, 1.0 / 50) : 0.01;
                    const int parameter = far || design ? KVT_FIT_PARAMETER_LEVEL : what;
                    double got[2];
                    ASSERT_EQ(kvt_fit_gumbel1_exact_interval(&fit, s.x.data(), nullptr,
                                                             s.x.size(), parameter, q, level, got),
                              KVT_FIT_OK)
                        << s.name;
                    ASSERT_LT(got[0], got[1]);
                    double want[2];
                    if (parameter == KVT_FIT_PARAMETER_BETA) {
                        kvt_oracle::exact_beta_ends(r, level, got, want);
                    } else {
                        const double y =
                            parameter == KVT_FIT_PARAMETER_MU ? 0.0 : -std::log(-std::log1p(-q));
                        kvt_oracle::exact_level_ends(r, y, level, got, want);
                    }
                    for (int i = 0; i < 2; ++i) {
                        const double e = relative_end(got[i], want[i], fit.beta);
                        worst = std::max(worst, e);
                        EXPECT_LE(e, kEndBound)
                            << s.name << (mle ? " mle" : " lmom") << " parameter " << what
                            << " level " << level << " end " << i << ": " << got[i] << " want "
                            << want[i];
                    }
                    ++cases;
                }
            }
        }
    }
    std::printf("exact ends, %d intervals: worst %.3g (|end| + beta)\n", cases, worst);
}

// The exceedance probability of the record's largest value, per block and
// within 50 blocks: the exact ends against the reference's y interval, the
// delta ends and the point values against their formulas in long double.
TEST(ExactReference, Exceedance)
{
    double worst = 0.0;
    for (const Sample& s : samples(!kReduced)) {
        kvt_fit_gumbel1 fit;
        ASSERT_EQ(kvt_fit_gumbel1_mle(s.x.data(), nullptr, s.x.size(), &fit), KVT_FIT_OK);
        const double top = *std::max_element(s.x.begin(), s.x.end());
        const ExactRef r = kvt_oracle::exact_reference(s.x, fit.mu, fit.beta);
        for (double x : {top, fit.mu + 30.0 * fit.beta}) {
            kvt_fit_exceedance e;
            ASSERT_EQ(kvt_fit_gumbel1_exceedance(&fit, s.x.data(), nullptr, s.x.size(), x, 50.0,
                                                 0.95,
                                                 KVT_FIT_INTERVAL_DELTA | KVT_FIT_INTERVAL_EXACT,
                                                 &e),
                      KVT_FIT_OK)
                << s.name;
            const long double y = (static_cast<long double>(x) - fit.mu) / fit.beta;
            const long double lnq_y = lnq(y);
            EXPECT_NEAR(e.ln_q, static_cast<double>(lnq_y), 1e-13 * std::fabs(lnq_y)) << s.name;
            EXPECT_NEAR(e.ln_risk, static_cast<double>(lnq(y - std::log(50.0L))),
                        1e-13 * (1 + std::fabs(lnq_y)));
            // se_y^2 = (1, y) cov (1, y)^T / beta^2.
            const long double var = (fit.cov[0][0] + 2 * y * fit.cov[0][1] +
                                     y * y * fit.cov[1][1]) /
                                    (static_cast<long double>(fit.beta) * fit.beta);
            EXPECT_NEAR(e.se_y, static_cast<double>(std::sqrt(var)), 1e-12 * std::sqrt(var));
            const long double z = 1.959963984540054235524594430520551527955L;
            EXPECT_NEAR(e.delta_ln_q[0], static_cast<double>(lnq(y + z * std::sqrt(var))),
                        1e-12 * (1 + std::fabs(lnq_y)));
            EXPECT_NEAR(e.delta_ln_q[1], static_cast<double>(lnq(y - z * std::sqrt(var))),
                        1e-12 * (1 + std::fabs(lnq_y)));
            // The exact y interval: ln Q decreasing, so ln_q's upper end
            // comes from y's lower one.
            const double guess[2] = {kvt_cdf_gumbel1_lnQinv(e.exact_ln_q[1], 1.0, 1.0),
                                     kvt_cdf_gumbel1_lnQinv(e.exact_ln_q[0], 1.0, 1.0)};
            double want[2];
            kvt_oracle::exact_y_ends(r, x, 0.95, guess, want);
            const double got[2] = {guess[0], guess[1]};
            for (int i = 0; i < 2; ++i) {
                const double err = std::fabs(got[i] - want[i]) / (std::fabs(want[i]) + 1.0);
                worst = std::max(worst, err);
                EXPECT_LE(err, kEndBound) << s.name << " x " << x << " end " << i;
            }
            EXPECT_NEAR(e.exact_ln_risk[0], static_cast<double>(lnq(want[1] - std::log(50.0L))),
                        1e-9 * (1 + std::fabs(e.exact_ln_risk[0])));
            EXPECT_NEAR(e.exact_ln_risk[1], static_cast<double>(lnq(want[0] - std::log(50.0L))),
                        1e-9 * (1 + std::fabs(e.exact_ln_risk[1])));
        }
    }
    std::printf("exceedance: exact y ends worst %.3g (|y| + 1)\n", worst);
}

// The closed form of n = 2: with d = (x_2 - x_1) / beta^, the law of T is
// P(T <= t) = tanh(d t / 2), so beta lies in
// [(x_2 - x_1) / (2 artanh(1 - alpha)), (x_2 - x_1) / (2 artanh(alpha))].
TEST(ExactReference, BetaOfTwoValues)
{
    for (const auto& pair : {std::vector<double>{1.0, 2.0}, std::vector<double>{-3.5, 1e3}}) {
        kvt_fit_gumbel1 fit;
        ASSERT_EQ(kvt_fit_gumbel1_mle(pair.data(), nullptr, 2, &fit), KVT_FIT_OK);
        for (double level : {0.5, 0.95, 0.999}) {
            double got[2];
            ASSERT_EQ(kvt_fit_gumbel1_exact_interval(&fit, pair.data(), nullptr, 2,
                                                     KVT_FIT_PARAMETER_BETA, 0.0, level, got),
                      KVT_FIT_OK);
            const long double alpha = (1 - static_cast<long double>(level)) / 2;
            const long double range = static_cast<long double>(pair[1]) - pair[0];
            const long double want[2] = {range / (2 * std::atanh(1 - alpha)),
                                         range / (2 * std::atanh(alpha))};
            for (int i = 0; i < 2; ++i) {
                EXPECT_LE(relative_end(got[i], static_cast<double>(want[i]), fit.beta), kEndBound)
                    << level << " end " << i << ": " << got[i];
            }
        }
    }
}

// Coverage by simulation: standard Gumbel samples from fixed seeds, the
// share of exact (and, at n = 10, delta) 95 % intervals holding the true
// beta = 1 and x_100 = -ln(-ln 0.99).  The exact share must be within 4
// binomial standard errors, 4 sqrt(0.95 0.05 / R), of 0.95 at every n; the
// delta one falls short of it by more at n = 10.
TEST(ExactCoverage, NominalAtEveryN)
{
    const int beta_reps = kReduced ? 100 : 1000;
    const int level_reps = kReduced ? 40 : 500;
    const double x100 = -std::log(-std::log1p(-0.01));
    for (std::size_t n : {5u, 10u, 20u, 50u}) {
        std::mt19937_64 gen(1000 + n);
        int exact_beta = 0, exact_level = 0, delta_beta = 0, delta_level = 0;
        for (int r = 0; r < beta_reps; ++r) {
            const std::vector<double> x = gumbel_sample(gen, n);
            kvt_fit_gumbel1 fit;
            ASSERT_EQ(kvt_fit_gumbel1_mle(x.data(), nullptr, n, &fit), KVT_FIT_OK);
            double e[2];
            ASSERT_EQ(kvt_fit_gumbel1_exact_interval(&fit, x.data(), nullptr, n,
                                                     KVT_FIT_PARAMETER_BETA, 0.0, 0.95, e),
                      KVT_FIT_OK);
            exact_beta += e[0] <= 1.0 && 1.0 <= e[1];
            kvt_fit_parameter_interval p;
            ASSERT_EQ(kvt_fit_gumbel1_parameter_interval(&fit, x.data(), nullptr, n,
                                                         KVT_FIT_PARAMETER_BETA, 0.95,
                                                         KVT_FIT_INTERVAL_DELTA, &p),
                      KVT_FIT_OK);
            delta_beta += p.delta[0] <= 1.0 && 1.0 <= p.delta[1];
            if (r >= level_reps) {
                continue;
            }
            ASSERT_EQ(kvt_fit_gumbel1_exact_interval(&fit, x.data(), nullptr, n,
                                                     KVT_FIT_PARAMETER_LEVEL, 0.01, 0.95, e),
                      KVT_FIT_OK);
            exact_level += e[0] <= x100 && x100 <= e[1];
            kvt_fit_return_level l;
            ASSERT_EQ(kvt_fit_gumbel1_return_level(&fit, x.data(), nullptr, n, 0.01, 0.95,
                                                   KVT_FIT_INTERVAL_DELTA, &l),
                      KVT_FIT_OK);
            delta_level += l.delta[0] <= x100 && x100 <= l.delta[1];
        }
        const double tol_beta = 4 * std::sqrt(0.95 * 0.05 / beta_reps);
        const double tol_level = 4 * std::sqrt(0.95 * 0.05 / level_reps);
        const double cover[4] = {exact_beta / double(beta_reps), exact_level / double(level_reps),
                                 delta_beta / double(beta_reps), delta_level / double(level_reps)};
        std::printf("n %2zu: exact beta %.3f x_100 %.3f, delta beta %.3f x_100 %.3f "
                    "(%d and %d replicates)\n",
                    n, cover[0], cover[1], cover[2], cover[3], beta_reps, level_reps);
        EXPECT_NEAR(cover[0], 0.95, tol_beta) << "n " << n;
        EXPECT_NEAR(cover[1], 0.95, tol_level) << "n " << n;
        if (n == 10 && !kReduced) {
            EXPECT_LT(cover[2], 0.95 - tol_beta);
            EXPECT_LT(cover[3], 0.95 - tol_level);
        }
    }
}

TEST(ExactErrors, Codes)
{
    const std::vector<double> x = ocmulgee(1);
    const std::size_t n = x.size();
    kvt_fit_gumbel1 fit;
    ASSERT_EQ(kvt_fit_gumbel1_mle(x.data(), nullptr, n, &fit), KVT_FIT_OK);
    std::vector<double> w(n, 1.0);
    w[0] = 2.0;
    std::vector<double> other = x;
    other[3] += 1.0;
    kvt_fit_gumbel1 weighted;
    ASSERT_EQ(kvt_fit_gumbel1_mle(x.data(), w.data(), n, &weighted), KVT_FIT_OK);
    kvt_fit_gumbel1 none = fit;
    none.method = KVT_FIT_METHOD_NONE;
    struct Row {
        const kvt_fit_gumbel1* fit;
        const double* x;
        const double* w;
        std::size_t n;
        int parameter;
        double q, level;
        int want;
    };
    const Row rows[] = {
        {nullptr, x.data(), nullptr, n, KVT_FIT_PARAMETER_MU, 0.01, 0.95, KVT_FIT_NULL_POINTER},
        {&fit, nullptr, nullptr, n, KVT_FIT_PARAMETER_MU, 0.01, 0.95, KVT_FIT_NULL_POINTER},
        {&none, x.data(), nullptr, n, KVT_FIT_PARAMETER_MU, 0.01, 0.95, KVT_FIT_BAD_FIT},
        {&fit, x.data(), w.data(), n, KVT_FIT_PARAMETER_MU, 0.01, 0.95, KVT_FIT_WEIGHTED},
        {&fit, x.data(), nullptr, n, 2, 0.01, 0.95, KVT_FIT_BAD_PARAMETER}, // the GEV's shape
        {&fit, x.data(), nullptr, n, 4, 0.01, 0.95, KVT_FIT_BAD_PARAMETER},
        {&fit, x.data(), nullptr, n, KVT_FIT_PARAMETER_LEVEL, 0.0, 0.95, KVT_FIT_BAD_PROBABILITY},
        {&fit, x.data(), nullptr, n, KVT_FIT_PARAMETER_LEVEL, 1.0, 0.95, KVT_FIT_BAD_PROBABILITY},
        {&fit, x.data(), nullptr, n, KVT_FIT_PARAMETER_BETA, 0.01, 1.0, KVT_FIT_BAD_LEVEL},
        {&fit, x.data(), nullptr, n, KVT_FIT_PARAMETER_BETA, 0.01, NAN, KVT_FIT_BAD_LEVEL},
        {&fit, other.data(), nullptr, n, KVT_FIT_PARAMETER_BETA, 0.01, 0.95,
         KVT_FIT_DATA_MISMATCH},
        {&fit, x.data(), nullptr, n - 1, KVT_FIT_PARAMETER_BETA, 0.01, 0.95,
         KVT_FIT_DATA_MISMATCH},
        {&weighted, x.data(), nullptr, n, KVT_FIT_PARAMETER_BETA, 0.01, 0.95,
         KVT_FIT_DATA_MISMATCH},
    };
    for (const Row& r : rows) {
        double e[2] = {0.0, 0.0};
        EXPECT_EQ(kvt_fit_gumbel1_exact_interval(r.fit, r.x, r.w, r.n, r.parameter, r.q, r.level,
                                                 e),
                  r.want);
        EXPECT_TRUE(std::isnan(e[0]) && std::isnan(e[1]));
    }
    EXPECT_EQ(kvt_fit_gumbel1_exact_interval(&fit, x.data(), nullptr, n, 0, 0.01, 0.95, nullptr),
              KVT_FIT_NULL_POINTER);

    // The exceedance: its own arguments, then the exact interval's.
    kvt_fit_exceedance e;
    const unsigned both = KVT_FIT_INTERVAL_DELTA | KVT_FIT_INTERVAL_EXACT;
    EXPECT_EQ(kvt_fit_gumbel1_exceedance(&fit, x.data(), nullptr, n, INFINITY, 1, 0.95, both, &e),
              KVT_FIT_BAD_VALUE);
    EXPECT_TRUE(std::isnan(e.ln_q) && e.intervals == 0);
    for (double blocks : {0.5, double(NAN), double(INFINITY)}) {
        EXPECT_EQ(kvt_fit_gumbel1_exceedance(&fit, x.data(), nullptr, n, 50, blocks, 0.95, both,
                                             &e),
                  KVT_FIT_BAD_BLOCKS);
    }
    EXPECT_EQ(kvt_fit_gumbel1_exceedance(&fit, x.data(), nullptr, n, 50, 1, 1.5, both, &e),
              KVT_FIT_BAD_LEVEL);
    EXPECT_EQ(kvt_fit_gumbel1_exceedance(&fit, x.data(), w.data(), n, 50, 1, 0.95, both, &e),
              KVT_FIT_WEIGHTED);
    EXPECT_TRUE(std::isnan(e.ln_q) && std::isnan(e.delta_ln_q[0]) && e.intervals == 0);
    EXPECT_EQ(kvt_fit_gumbel1_exceedance(&none, x.data(), nullptr, n, 50, 1, 0.95, both, &e),
              KVT_FIT_BAD_FIT);
    EXPECT_EQ(kvt_fit_gumbel1_exceedance(&fit, x.data(), nullptr, n, 50, 1, 0.95, both, nullptr),
              KVT_FIT_NULL_POINTER);
    // Without the exact bit neither the sample nor the weights are read,
    // and the level is not checked without any interval.
    ASSERT_EQ(kvt_fit_gumbel1_exceedance(&weighted, nullptr, nullptr, 0, 50, 1, 0.95,
                                         KVT_FIT_INTERVAL_DELTA, &e),
              KVT_FIT_OK);
    EXPECT_EQ(e.intervals, KVT_FIT_INTERVAL_DELTA);
    EXPECT_TRUE(std::isnan(e.exact_ln_q[0]));
    ASSERT_EQ(kvt_fit_gumbel1_exceedance(&fit, nullptr, nullptr, 0, 50, 1, 7.0, 0, &e),
              KVT_FIT_OK);
    EXPECT_TRUE(std::isnan(e.delta_ln_q[0]) && std::isnan(e.level));
}

// Far beyond the record: ln Q stays finite where Q underflows, the period
// is +inf beyond DBL_MAX, and the exact ends still come.
TEST(ExactExceedance, FarLevels)
{
    const std::vector<double> x = ocmulgee(2);
    kvt_fit_gumbel1 fit;
    ASSERT_EQ(kvt_fit_gumbel1_mle(x.data(), nullptr, x.size(), &fit), KVT_FIT_OK);
    for (double y : {-3.0, 0.0, 700.0, 745.0, 1e4, 1e300}) {
        const double level = fit.mu + y * fit.beta;
        kvt_fit_exceedance e;
        const unsigned bits = y < 1e4 ? KVT_FIT_INTERVAL_DELTA | KVT_FIT_INTERVAL_EXACT
                                      : KVT_FIT_INTERVAL_DELTA;
        ASSERT_EQ(kvt_fit_gumbel1_exceedance(&fit, x.data(), nullptr, x.size(), level, 1.0, 0.95,
                                             bits, &e),
                  KVT_FIT_OK)
            << y;
        const long double yy = (static_cast<long double>(level) - fit.mu) / fit.beta;
        const long double want = yy > 100 ? -yy - std::exp(-yy) / 2 : lnq(yy);
        EXPECT_NEAR(e.ln_q, static_cast<double>(want), 1e-14 * std::fabs(want) + 1e-300) << y;
        EXPECT_TRUE(std::isfinite(e.ln_q));
        EXPECT_EQ(e.period, y > 709.8 ? INFINITY : std::exp(-e.ln_q));
        EXPECT_TRUE(e.delta_ln_q[0] < e.ln_q && e.ln_q < e.delta_ln_q[1]) << y;
        if (bits & KVT_FIT_INTERVAL_EXACT) {
            EXPECT_TRUE(e.exact_ln_q[0] < e.ln_q && e.ln_q < e.exact_ln_q[1]) << y;
            // One block: the risk is the probability per block.
            EXPECT_EQ(e.exact_ln_risk[0], e.exact_ln_q[0]);
        }
    }
}

// The design life's probability per block against MPFR at 200 bits:
// 1 - (1 - r)^(1 / L).
TEST(ExactExceedance, DesignProbability)
{
    for (double r : {1e-300, 1e-6, 0.1, 0.5, 0.999999}) {
        for (double blocks : {1.0, 2.5, 50.0, 1e6}) {
            mpfr_t a, b;
            mpfr_inits2(200, a, b, static_cast<mpfr_ptr>(nullptr));
            mpfr_set_d(a, -r, MPFR_RNDN);
            mpfr_log1p(a, a, MPFR_RNDN);
            mpfr_div_d(a, a, blocks, MPFR_RNDN);
            mpfr_expm1(a, a, MPFR_RNDN);
            mpfr_neg(a, a, MPFR_RNDN);
            const double want = mpfr_get_d(a, MPFR_RNDN);
            mpfr_clears(a, b, static_cast<mpfr_ptr>(nullptr));
            const double got = kvt_fit_design_probability(r, blocks);
            EXPECT_LE(std::fabs(got - want), 2 * (std::nextafter(want, 1.0) - want))
                << r << " " << blocks;
        }
    }
    EXPECT_EQ(kvt_fit_design_probability(0.1, 1.0), 0.1);
    for (double bad : {0.0, 1.0, double(NAN)}) {
        EXPECT_TRUE(std::isnan(kvt_fit_design_probability(bad, 10.0)));
    }
    for (double bad : {0.99, double(INFINITY), double(NAN)}) {
        EXPECT_TRUE(std::isnan(kvt_fit_design_probability(0.1, bad)));
    }
}

// A design level: the return level of the design probability, exceeded
// with the asked risk within the design life (read back through the
// exceedance), and its exact interval inverting the exceedance's.
TEST(ExactExceedance, DesignLevelRoundTrip)
{
    const std::vector<double> x = ocmulgee(2);
    kvt_fit_gumbel1 fit;
    ASSERT_EQ(kvt_fit_gumbel1_mle(x.data(), nullptr, x.size(), &fit), KVT_FIT_OK);
    const double q = kvt_fit_design_probability(0.1, 50.0);
    kvt_fit_return_level rl;
    ASSERT_EQ(kvt_fit_gumbel1_return_level(&fit, x.data(), nullptr, x.size(), q, 0.95,
                                           KVT_FIT_INTERVAL_BOTH, &rl),
              KVT_FIT_OK);
    kvt_fit_exceedance e;
    ASSERT_EQ(kvt_fit_gumbel1_exceedance(&fit, x.data(), nullptr, x.size(), rl.x, 50.0, 0.95,
                                         KVT_FIT_INTERVAL_EXACT, &e),
              KVT_FIT_OK);
    EXPECT_NEAR(e.risk, 0.1, 1e-13);
    // The exact interval of the level: at its lower end x_lo the observed
    // (x_lo - mu^) / beta^ is the law's lower quantile for the true y of q,
    // which is then the upper end of the exceedance's y interval, so that
    // ln q is its lower ln Q end; and the other way round.
    double ends[2];
    ASSERT_EQ(kvt_fit_gumbel1_exact_interval(&fit, x.data(), nullptr, x.size(),
                                             KVT_FIT_PARAMETER_LEVEL, q, 0.95, ends),
              KVT_FIT_OK);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(kvt_fit_gumbel1_exceedance(&fit, x.data(), nullptr, x.size(), ends[i], 50.0,
                                             0.95, KVT_FIT_INTERVAL_EXACT, &e),
                  KVT_FIT_OK);
        EXPECT_NEAR(e.exact_ln_q[i], std::log(q), 1e-10) << i;
        EXPECT_NEAR(e.exact_ln_risk[i], std::log(0.1), 1e-10) << i;
    }
}

} // namespace
