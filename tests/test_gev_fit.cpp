// SPDX-License-Identifier: MIT
// The GEV fit against 50-digit mpmath references (tests/gev_fit_reference.h,
// from tools/gev_fit_reference.py), its statuses and its properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "gev_fit_reference.h"
#include "kvt_gev_fit.h"

namespace {

using gev_reference::Case;

// Starting value for outputs: a comparison with NaN is false, so a result that the call never
// writes fails its EXPECT_NEAR.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

/* Profile intervals cost some 10^5 passes over the sample: every case in
 * native builds, the first two under an emulator or sanitizers. */
#if defined(KVT_EMULATED) || defined(KVT_SANITIZED)
constexpr size_t kProfileCases = 2;
#else
// Compared with the case index only, so it acts as "no limit" while there are at most 1000 cases.
constexpr size_t kProfileCases = 1000;
#endif

// Error of got measured in a unit that the caller picks, which must be positive. A NaN in got
// gives NaN, and EXPECT_LE then fails, so a missing result cannot pass.
double worst_relative(double got, double want, double unit)
{
    return std::fabs(got - want) / unit;
}

// The parameter is an index into gev_reference::cases() and not the case itself, so that it can
// also be compared with kProfileCases and turned into a test name.
class GevReference : public ::testing::TestWithParam<size_t> {};

TEST_P(GevReference, MaximumLikelihood)
{
    const Case& c = gev_reference::cases()[GetParam()];
    SCOPED_TRACE(c.name);
    kvt_fit_gev fit;
    // A null weight pointer gives each value weight 1. ASSERT ends the test here on failure, so
    // the checks below never read estimates of a failed fit.
    ASSERT_EQ(kvt_fit_gev_mle(c.x.data(), nullptr, c.x.size(), &fit), KVT_FIT_OK);
    EXPECT_EQ(fit.method, KVT_FIT_METHOD_MLE);
    // Adding sigma keeps the unit positive when mu is 0 or close to it: mu = 0 and sigma = 2 still
    // allow an error of 2e-12.
    const double unit = std::fabs(c.mu) + c.sigma;
    EXPECT_LE(worst_relative(fit.mu, c.mu, unit), 1e-12);
    EXPECT_LE(worst_relative(fit.sigma, c.sigma, unit), 1e-12);
    // xi has no unit of measure and may be 0, so its error is absolute.
    EXPECT_LE(std::fabs(fit.xi - c.xi), 1e-12);
    // The total weight is added to the unit below because a log-likelihood can pass through 0,
    // where a purely relative bound would demand exact equality.
    const double W = static_cast<double>(c.x.size());
    EXPECT_LE(worst_relative(fit.loglik, c.loglik, std::fabs(c.loglik) + W), 1e-13);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The product of the two standard errors bounds the size of a covariance, so an entry
            // near 0 is not held to its own size. On the diagonal, i == j, the unit is the
            // variance itself and the check is purely relative.
            const double u = std::sqrt(c.cov[i][i] * c.cov[j][j]);
            EXPECT_LE(worst_relative(fit.cov[i][j], c.cov[i][j], u), 1e-12) << i << j;
        }
    }
    EXPECT_NEAR(fit.se_xi, std::sqrt(c.cov[2][2]), 1e-12 * std::sqrt(c.cov[2][2]));
    /* the global maximum, also where a local search from a default start stops short */
    EXPECT_GE(fit.loglik, c.loglik_naive - 1e-9 * W);
}

TEST_P(GevReference, ReturnLevels)
{
    const Case& c = gev_reference::cases()[GetParam()];
    SCOPED_TRACE(c.name);
    kvt_fit_gev fit;
    ASSERT_EQ(kvt_fit_gev_mle(c.x.data(), nullptr, c.x.size(), &fit), KVT_FIT_OK);
    const bool profile = GetParam() < kProfileCases;
    for (const auto& lv : c.levels) {
        kvt_fit_return_level r;
        // The returned intervals field must equal this request exactly, which shows both that the
        // wanted intervals were made and that no other is reported.
        const unsigned want = profile ? KVT_FIT_INTERVAL_BOTH : KVT_FIT_INTERVAL_DELTA;
        ASSERT_EQ(kvt_fit_gev_return_level(&fit, c.x.data(), nullptr, c.x.size(), lv.q, 0.95,
                                           want, &r),
                  KVT_FIT_OK);
        const double unit = std::fabs(lv.x) + c.sigma;
        EXPECT_LE(worst_relative(r.x, lv.x, unit), 1e-12) << lv.q;
        EXPECT_EQ(r.intervals, want);
        EXPECT_LT(r.delta[0], r.x);
        EXPECT_GT(r.delta[1], r.x);
        if (profile) {
            // Each end point is measured in its own unit, since the two ends can differ much in
            // size. The bound is ten times wider than the one for the level itself.
            EXPECT_LE(worst_relative(r.profile[0], lv.lower, std::fabs(lv.lower) + c.sigma), 1e-11)
                << lv.q;
            EXPECT_LE(worst_relative(r.profile[1], lv.upper, std::fabs(lv.upper) + c.sigma), 1e-11)
                << lv.q;
        }
    }
    if (profile) {
        kvt_fit_parameter_interval p;
        ASSERT_EQ(kvt_fit_gev_xi_interval(&fit, c.x.data(), nullptr, c.x.size(), 0.95,
                                          KVT_FIT_INTERVAL_BOTH, &p),
                  KVT_FIT_OK);
        EXPECT_EQ(p.parameter, KVT_FIT_PARAMETER_XI);
        EXPECT_NEAR(p.profile[0], c.xi_lower, 1e-11);
        EXPECT_NEAR(p.profile[1], c.xi_upper, 1e-11);
    }
}

TEST_P(GevReference, GumbelTestAndLMoments)
{
    const Case& c = gev_reference::cases()[GetParam()];
    SCOPED_TRACE(c.name);
    kvt_fit_gev fit;
    ASSERT_EQ(kvt_fit_gev_mle(c.x.data(), nullptr, c.x.size(), &fit), KVT_FIT_OK);
    kvt_fit_gev_test t;
    ASSERT_EQ(kvt_fit_gev_gumbel_test(&fit, c.x.data(), nullptr, c.x.size(), &t), KVT_FIT_OK);
    const double W = static_cast<double>(c.x.size());
    // Likelihood ratio statistic: twice the gain in log-likelihood of the full model over the one
    // with xi = 0. Log-likelihoods of -200 and -200.5 give D = 1.
    const double D = 2.0 * (c.loglik - c.loglik_gumbel);
    // The tolerance follows the log-likelihoods and not D, because D is a difference of two nearly
    // equal numbers when xi is small and keeps their absolute rounding error.
    EXPECT_NEAR(t.deviance, D, 1e-12 * (std::fabs(c.loglik) + W));
    // The relative part governs ordinary p-values, the absolute 1e-12 takes over for tiny ones: at
    // p = 1e-20 only the latter matters.
    EXPECT_NEAR(t.p_value, c.p_value, 1e-10 * c.p_value + 1e-12);
    // AIC is 2k - 2 loglik: k = 2 parameters for Gumbel give the 4, k = 3 for the GEV give the 6.
    EXPECT_NEAR(t.aic_gumbel, 4.0 - 2.0 * c.loglik_gumbel, 1e-12 * (std::fabs(c.loglik) + W));
    EXPECT_NEAR(t.aic_gev, 6.0 - 2.0 * c.loglik, 1e-12 * (std::fabs(c.loglik) + W));

    kvt_fit_gev lm;
    ASSERT_EQ(kvt_fit_gev_lmom(c.x.data(), nullptr, c.x.size(), &lm), KVT_FIT_OK);
    EXPECT_EQ(lm.method, KVT_FIT_METHOD_LMOM);
    const double unit = std::fabs(c.lmom_mu) + c.lmom_sigma;
    EXPECT_LE(worst_relative(lm.mu, c.lmom_mu, unit), 1e-13);
    EXPECT_LE(worst_relative(lm.sigma, c.lmom_sigma, unit), 1e-13);
    EXPECT_NEAR(lm.xi, c.lmom_xi, 1e-13);
    // The L-moment fit carries no covariance, and NaN marks that. The return level below therefore
    // has nothing to build a standard error from.
    EXPECT_TRUE(std::isnan(lm.cov[0][0]));
    kvt_fit_return_level r;
    // Both intervals are requested without a sample and the call still succeeds, with the level
    // alone. Callers must look at the intervals field, as KVT_FIT_OK does not promise that the
    // requested intervals exist.
    ASSERT_EQ(kvt_fit_gev_return_level(&lm, nullptr, nullptr, 0, 0.01, 0.95,
                                       KVT_FIT_INTERVAL_BOTH, &r),
              KVT_FIT_OK);
    EXPECT_EQ(r.intervals, 0u);
    EXPECT_TRUE(std::isnan(r.se));
    EXPECT_TRUE(std::isfinite(r.x));
}

INSTANTIATE_TEST_SUITE_P(Cases, GevReference,
                         ::testing::Range<size_t>(0, gev_reference::cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs unique names, so two cases must differ in more than
                             // punctuation: "a-b" and "a b" would both become "a_b".
                             std::string n = gev_reference::cases()[info.param].name;
                             std::replace_if(
                                 n.begin(), n.end(), [](char ch) { return !std::isalnum(ch); },
                                 '_');
                             return n;
                         });

/* Return levels for q down to the smallest double, against mpmath's level
 * at the reference estimates (y_G = 744.4 multiplies any error in xi); no
 * profile interval below q = 1e-6. */
TEST(GevFit, TinyProbabilities)
{
    // The three cases cover the three tail shapes. Case 0 has a negative xi and its level settles
    // at an upper end point, case 6 grows by 13 orders of magnitude between the two rows (xi about
    // 0.56), case 7 grows only slowly. For both values of q, 1 - q rounds to exactly 1, so a level
    // computed by way of 1 - q would lose q altogether.
    struct Row {
        size_t index;
        double q, x;
    } rows[] = {
        {0, 1e-300, 445.60629527858004054},
        {0, 4.9406564584124654e-324, 445.60629528344209326},
        {6, 1e-300, 5.2408988117384140171e+169},
        {6, 4.9406564584124654e-324, 7.678041432268101267e+182},
        {7, 1e-300, 866.35528175328980458},
        {7, 4.9406564584124654e-324, 943.23895148367218539},
    };
    for (const Row& r : rows) {
        const Case& c = gev_reference::cases()[r.index];
        SCOPED_TRACE(c.name);
        kvt_fit_gev fit;
        ASSERT_EQ(kvt_fit_gev_mle(c.x.data(), nullptr, c.x.size(), &fit), KVT_FIT_OK);
        kvt_fit_return_level out;
        ASSERT_EQ(kvt_fit_gev_return_level(&fit, c.x.data(), nullptr, c.x.size(), r.q, 0.95,
                                           KVT_FIT_INTERVAL_BOTH, &out),
                  KVT_FIT_OK)
            << r.q;
        EXPECT_LE(worst_relative(out.x, r.x, std::fabs(r.x) + c.sigma), 1e-12) << r.q;
        // BOTH was requested, yet only the delta interval is reported: leaving out the profile
        // interval at such a q is not an error, and its ends are NaN.
        EXPECT_EQ(out.intervals, KVT_FIT_INTERVAL_DELTA);
        EXPECT_TRUE(std::isnan(out.profile[0]) && std::isnan(out.profile[1]));
        EXPECT_LT(out.delta[0], out.x);
    }
}

/* Exact near xi = 0 (and elsewhere): the log-likelihood at given parameters. */
TEST(GevLoglik, AgainstReference)
{
    const Case& c = gev_reference::cases()[0];
    for (const auto& p : gev_reference::loglik_points()) {
        double l = kNaN;
        ASSERT_EQ(kvt_fit_gev_loglik(p.mu, p.sigma, p.xi, c.x.data(), nullptr, c.x.size(), &l),
                  KVT_FIT_OK);
        EXPECT_NEAR(l, p.loglik, 1e-14 * std::fabs(p.loglik)) << p.xi;
    }
    double l = 0.0;
    /* a value beyond the upper end point mu + sigma / 0.5 = 54 */
    ASSERT_EQ(kvt_fit_gev_loglik(24.0, 15.0, -0.5, c.x.data(), nullptr, c.x.size(), &l), KVT_FIT_OK);
    // Parameters that put a value outside the support are a valid question with the answer minus
    // infinity, so the status stays KVT_FIT_OK.
    EXPECT_EQ(l, -HUGE_VAL);
    EXPECT_EQ(kvt_fit_gev_loglik(24.0, 0.0, 0.1, c.x.data(), nullptr, c.x.size(), &l),
              KVT_FIT_BAD_PARAMETER);
    // The call before left minus infinity in l, so NaN here proves that a refused call overwrites
    // its output.
    EXPECT_TRUE(std::isnan(l));
}

/* Scaling the data by a power of two scales mu, sigma and the levels exactly
 * as the reference's (the frame is a power of two), down to 2^-600. */
TEST(GevFit, ScaledByPowersOfTwo)
{
    const Case& c = gev_reference::cases()[2];
    // The outer exponents take the squares out of the range of doubles while the data stay well
    // inside it. The inner ones keep everything in range.
    for (int e : {-600, -3, 5, 600}) {
        std::vector<double> xs(c.x);
        for (double& v : xs) {
            v = std::ldexp(v, e);
        }
        kvt_fit_gev fit;
        ASSERT_EQ(kvt_fit_gev_mle(xs.data(), nullptr, xs.size(), &fit), KVT_FIT_OK) << e;
        // The unit is scaled along with the data, so the bound means the same relative error for
        // each e.
        const double unit = std::ldexp(std::fabs(c.mu) + c.sigma, e);
        EXPECT_LE(worst_relative(fit.mu, std::ldexp(c.mu, e), unit), 1e-12) << e;
        EXPECT_LE(worst_relative(fit.sigma, std::ldexp(c.sigma, e), unit), 1e-12) << e;
        // xi describes shape only and must not move with the scale.
        EXPECT_NEAR(fit.xi, c.xi, 1e-12) << e;
        /* se scales by 2^e also where its square leaves the doubles */
        const double se = std::ldexp(std::sqrt(c.cov[0][0]), e);
        EXPECT_LE(worst_relative(fit.se_mu, se, se), 1e-12) << e;
        // Covariances of mu and sigma scale by 2^(2e), for example by 1024 at e = 5. At e = 600
        // that is 2^1200, above the largest double near 2^1024, so the variance becomes infinite.
        // At e = -600 it is 2^-1200, below the smallest double 2^-1074, so it becomes 0.
        if (std::fabs(e) < 500) {
            EXPECT_LE(worst_relative(fit.cov[0][1], std::ldexp(c.cov[0][1], 2 * e),
                                     std::ldexp(std::sqrt(c.cov[0][0] * c.cov[1][1]), 2 * e)),
                      1e-12)
                << e;
        } else {
            EXPECT_EQ(fit.cov[1][1], e > 0 ? HUGE_VAL : 0.0) << e;
        }
        kvt_fit_return_level r;
        // The delta interval needs only the estimates and covariance held in the fit, so no sample
        // is passed.
        ASSERT_EQ(kvt_fit_gev_return_level(&fit, nullptr, nullptr, 0, c.levels[0].q, 0.95,
                                           KVT_FIT_INTERVAL_DELTA, &r),
                  KVT_FIT_OK);
        EXPECT_LE(worst_relative(r.x, std::ldexp(c.levels[0].x, e),
                                 std::ldexp(std::fabs(c.levels[0].x) + c.sigma, e)),
                  1e-12)
            << e;
    }
}

/* A weighted sample is the sample with each value repeated. */
TEST(GevFit, WeightsRepeatValues)
{
    const Case& c = gev_reference::cases()[0];
    std::vector<double> xs, ws, rep;
    for (size_t i = 0; i < c.x.size(); i += 2) {
        // i runs over even numbers, so the weights cycle through 1, 3, 2: i = 0 gives 1, i = 2
        // gives 3, i = 4 gives 2.
        const double k = 1.0 + static_cast<double>(i % 3);
        xs.push_back(c.x[i]);
        ws.push_back(k);
        rep.insert(rep.end(), static_cast<size_t>(k), c.x[i]);
    }
    // An outlier this large would wreck the estimates if it leaked into the fit, the scaling or
    // the count of values.
    xs.push_back(1e9);
    ws.push_back(0.0); /* takes no part */
    kvt_fit_gev a, b;
    ASSERT_EQ(kvt_fit_gev_mle(xs.data(), ws.data(), xs.size(), &a), KVT_FIT_OK);
    ASSERT_EQ(kvt_fit_gev_mle(rep.data(), nullptr, rep.size(), &b), KVT_FIT_OK);
    EXPECT_NEAR(a.mu, b.mu, 1e-12 * (std::fabs(b.mu) + b.sigma));
    EXPECT_NEAR(a.sigma, b.sigma, 1e-12 * b.sigma);
    EXPECT_NEAR(a.xi, b.xi, 1e-12);
    EXPECT_NEAR(a.loglik, b.loglik, 1e-12 * std::fabs(b.loglik));
    EXPECT_NEAR(a.cov[2][2], b.cov[2][2], 1e-12 * b.cov[2][2]);
    // The weight of the fit is the sum of the weights, which equals the length of the repeated
    // sample and not the number of distinct entries.
    EXPECT_EQ(a.weight, static_cast<double>(rep.size()));
    /* the sample given back must be the fit's */
    kvt_fit_return_level r;
    // The repeated sample gives the same estimates and total weight up to rounding, but it is not
    // the arrays that a was fitted to, and that is enough to refuse it.
    EXPECT_EQ(kvt_fit_gev_return_level(&a, rep.data(), nullptr, rep.size(), 0.01, 0.95,
                                       KVT_FIT_INTERVAL_PROFILE, &r),
              KVT_FIT_DATA_MISMATCH);
    EXPECT_TRUE(std::isnan(r.x));
}

TEST(GevFit, Statuses)
{
    const double nan = kNaN;
    struct Row {
        const char* what;
        std::vector<double> x, w;
        int status;
        // Position of the offending entry. It is compared only for a bad value or a bad weight,
        // the 0 in other rows is a filler.
        size_t index;
    } rows[] = {
        {"one value", {1.0}, {}, KVT_FIT_TOO_FEW, 0},
        {"NaN value", {1.0, nan, 3.0}, {}, KVT_FIT_BAD_VALUE, 1},
        {"negative weight", {1.0, 2.0, 3.0}, {1.0, 1.0, -1.0}, KVT_FIT_BAD_WEIGHT, 2},
        {"weights summing below 2", {1.0, 2.0, 3.0}, {0.5, 0.5, 0.5}, KVT_FIT_SMALL_WEIGHT, 0},
        {"all equal", {2.0, 2.0, 2.0, 2.0}, {}, KVT_FIT_ALL_EQUAL, 0},
        {"two distinct values", {1.0, 2.0, 2.0, 1.0, 1.0}, {}, KVT_FIT_FEW_DISTINCT, 0},
        {"a third value of weight 0", {1.0, 2.0, 3.0}, {2.0, 2.0, 0.0}, KVT_FIT_FEW_DISTINCT, 0},
        /* piled up at the maximum: the profile rises towards xi = -1 */
        {"end at the maximum", {0.2, 0.5, 0.8, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {},
         KVT_FIT_END_AT_MAXIMUM, 0},
    };
    for (const Row& r : rows) {
        kvt_fit_gev fit;
        const int s = kvt_fit_gev_mle(r.x.data(), r.w.empty() ? nullptr : r.w.data(), r.x.size(),
                                      &fit);
        EXPECT_EQ(s, r.status) << r.what;
        // A failed fit is filled with NaN and marked as having no method, so its fields cannot
        // pass for estimates.
        EXPECT_TRUE(std::isnan(fit.mu) && std::isnan(fit.sigma) && std::isnan(fit.xi)) << r.what;
        EXPECT_EQ(fit.method, KVT_FIT_METHOD_NONE) << r.what;
        if (s == KVT_FIT_BAD_VALUE || s == KVT_FIT_BAD_WEIGHT) {
            EXPECT_EQ(fit.index, r.index) << r.what;
        }
        // Reaching the end at the maximum is a failure of the likelihood search alone. The other
        // rows are faults of the input, so the L-moment fit must report the same status.
        if (r.status != KVT_FIT_END_AT_MAXIMUM) {
            EXPECT_EQ(kvt_fit_gev_lmom(r.x.data(), r.w.empty() ? nullptr : r.w.data(),
                                       r.x.size(), &fit),
                      r.status)
                << r.what;
        }
    }
    /* a spread near the end of the doubles whose L-moment location lies
     * beyond them: refused, never a success with an infinite mu */
    {
        // Hexadecimal literals fix each double to the last bit. One value lies next to the largest
        // finite magnitude, and the others are far smaller.
        const std::vector<double> far = {-0x1.353efc2ffp+581, -0x1.7ce051313131fp+227,
                                         -0x1.fffffffff0001p+1023, -0x1.fffefffffffffp+1008,
                                         -0x1.ecece012bcefp+412};
        kvt_fit_gev g;
        EXPECT_EQ(kvt_fit_gev_lmom(far.data(), nullptr, far.size(), &g), KVT_FIT_OUT_OF_RANGE);
        EXPECT_TRUE(std::isnan(g.mu) && std::isnan(g.sigma));
    }
    EXPECT_EQ(kvt_fit_gev_mle(nullptr, nullptr, 5, nullptr), KVT_FIT_NULL_POINTER);
    kvt_fit_gev fit;
    // The next check relies on this call: it leaves fit in the failed state that the return level
    // must refuse.
    EXPECT_EQ(kvt_fit_gev_mle(nullptr, nullptr, 5, &fit), KVT_FIT_NULL_POINTER);

    /* requests on a failed fit, a bad probability or level */
    kvt_fit_return_level r;
    EXPECT_EQ(kvt_fit_gev_return_level(&fit, nullptr, nullptr, 0, 0.01, 0.95, 1, &r),
              KVT_FIT_BAD_FIT);
    const Case& c = gev_reference::cases()[0];
    // From here fit is valid, so the refusals below come from the one bad argument in each call.
    ASSERT_EQ(kvt_fit_gev_mle(c.x.data(), nullptr, c.x.size(), &fit), KVT_FIT_OK);
    EXPECT_EQ(kvt_fit_gev_return_level(&fit, nullptr, nullptr, 0, 1.0, 0.95, 1, &r),
              KVT_FIT_BAD_PROBABILITY);
    EXPECT_EQ(kvt_fit_gev_return_level(&fit, nullptr, nullptr, 0, 0.01, 1.0, 1, &r),
              KVT_FIT_BAD_LEVEL);
    EXPECT_TRUE(std::isnan(r.x));
    kvt_fit_gev_test t;
    // The sample is one value short, which is enough to show that it is not the one fitted.
    EXPECT_EQ(kvt_fit_gev_gumbel_test(&fit, c.x.data(), nullptr, c.x.size() - 1, &t),
              KVT_FIT_DATA_MISMATCH);
    EXPECT_TRUE(std::isnan(t.deviance));
    kvt_fit_gev lm;
    ASSERT_EQ(kvt_fit_gev_lmom(c.x.data(), nullptr, c.x.size(), &lm), KVT_FIT_OK);
    kvt_fit_parameter_interval p;
    // The interval for xi and the Gumbel test both rest on the maximum of the likelihood, so an
    // L-moment fit is refused here although the return level accepts one.
    EXPECT_EQ(kvt_fit_gev_xi_interval(&lm, c.x.data(), nullptr, c.x.size(), 0.95, 3, &p),
              KVT_FIT_BAD_FIT);
    EXPECT_EQ(kvt_fit_gev_gumbel_test(&lm, c.x.data(), nullptr, c.x.size(), &t), KVT_FIT_BAD_FIT);
}

} // namespace
