// SPDX-License-Identifier: MIT
// The nonstationary Gumbel fit (kvt_nonstationary.h) against 50-digit mpmath
// references (ns_fit_reference.h, from tools/ns_fit_reference.py), its
// statuses, and the properties that tie it to the stationary fit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kvt_nonstationary.h"
#include "ns_fit_reference.h"

namespace {

// Views one dataset without owning it: x holds n values, and zl and zs are covariate tables of n
// rows each. The tables' widths are not here but in Case, so a Sample alone is not enough to index
// them.
struct Sample {
    const double* x;
    const double* zl;
    const double* zs;
    size_t n;
};

// The count comes from sizeof, which works because trend_x and sim_x are true arrays; on a pointer
// it would give a wrong n without an error.
const Sample kTrend{trend_x, trend_zl, trend_zs, sizeof trend_x / sizeof trend_x[0]};
const Sample kSim{sim_x, sim_zl, sim_zs, sizeof sim_x / sizeof sim_x[0]};

/* The covariate table of the sample cut to its first k columns. */
std::vector<double> columns(const double* z, size_t width, size_t n, size_t k)
{
    // Rows lie one after another, so column j of row i is at i * width + j. With width 2 and k = 1
    // this keeps entries 0, 2, 4 and so on. k must not exceed width, or entries of the next row
    // are read; k = 0 gives an empty vector, matching a covariate count of 0.
    std::vector<double> out;
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < k; ++j) {
            out.push_back(z[i * width + j]);
        }
    }
    return out;
}

// Pairs a sample with one reference model. zl_width and zs_width are the columns stored in the
// sample's tables, while ref->kl and ref->ks say how many of them the model uses.
struct Case {
    const Sample* s;
    size_t zl_width, zs_width;
    const NsModelRef* ref;
};

// Cuts the tables to the model's columns, fits without weights and returns the status. The cut
// tables die on return, so MatchesReferences has to build them again for the residuals.
int fit_case(const Case& c, kvt_fit_ns* fit)
{
    const NsModelRef& r = *c.ref;
    const std::vector<double> zl = columns(c.s->zl, c.zl_width, c.s->n, r.kl);
    const std::vector<double> zs = columns(c.s->zs, c.zs_width, c.s->n, r.ks);
    return kvt_fit_gumbel1_ns_mle(c.s->x, nullptr, c.s->n, zl.data(), r.kl, zs.data(), r.ks, fit);
}

// The order matters: NestedTests takes entries 2k and 2k + 1 as the smaller and larger model of
// one sample, checks them against nested_refs[k], and uses entries 0 and 2 as fits to different
// samples.
const Case kCases[] = {
    {&kTrend, 1, 1, &trend_models[0]},
    {&kTrend, 1, 1, &trend_models[1]},
    {&kSim, 2, 1, &sim_models[0]},
    {&kSim, 2, 1, &sim_models[1]},
};

// Coefficient errors are measured in standard errors, not relative to the coefficient, so a
// coefficient near zero still has a meaningful tolerance.
TEST(NonstationaryFit, MatchesReferences)
{
    for (const Case& c : kCases) {
        const NsModelRef& r = *c.ref;
        SCOPED_TRACE(r.name);
        kvt_fit_ns fit;
        ASSERT_EQ(fit_case(c, &fit), KVT_FIT_OK);
        // Coefficients run: intercept of mu, its kl slopes, intercept of ln beta, its ks slopes.
        // With kl = 2 and ks = 1 there are 5, and the ln beta intercept is coef[3].
        const size_t np = 2 + r.kl + r.ks;
        ASSERT_EQ(fit.npar, np);
        // Without weights each value counts as 1, so the total weight is n. Adding it to the
        // log-likelihood tolerances allows for rounding in a sum of n terms, even when the sum
        // itself is near zero.
        const double W = (double)c.s->n;
        for (size_t a = 0; a < np; ++a) {
            const double se = std::sqrt(r.cov[a][a]);
            EXPECT_NEAR(fit.coef[a], r.coef[a], 1e-12 * se) << a;
            EXPECT_NEAR(fit.se[a], se, 1e-12 * se) << a;
            for (size_t b = 0; b < np; ++b) {
                // A covariance is at most the product of its two standard errors in size, so this
                // scale bounds the error as if it were one in a correlation.
                EXPECT_NEAR(fit.cov[a][b], r.cov[a][b], 1e-12 * se * std::sqrt(r.cov[b][b]))
                    << a << "," << b;
            }
        }
        // The first slot past the npar coefficients in use must read NaN, so that a caller who
        // indexes too far does not get a plausible number.
        EXPECT_TRUE(std::isnan(fit.coef[np]));
        EXPECT_NEAR(fit.loglik, r.loglik, 1e-14 * (std::fabs(r.loglik) + W));
        EXPECT_NEAR(fit.loglik_stationary, r.loglik_stationary,
                    1e-14 * (std::fabs(r.loglik_stationary) + W));
        // The added 1.0 keeps the tolerance from vanishing when the deviance is close to 0.
        EXPECT_NEAR(fit.deviance, r.deviance, 1e-13 * (r.deviance + 1.0));
        EXPECT_NEAR(fit.p_value, r.p_value, 1e-12 * r.p_value);
        EXPECT_NEAR(fit.aic, 2.0 * (double)np - 2.0 * r.loglik, 1e-13 * (std::fabs(r.loglik) + W));
        for (const NsLevelRef& l : r.levels) {
            kvt_fit_return_level out;
            ASSERT_EQ(kvt_fit_gumbel1_ns_return_level(&fit, l.zl, l.zs, l.q, 0.95,
                                                      KVT_FIT_INTERVAL_BOTH, &out),
                      KVT_FIT_OK);
            EXPECT_NEAR(out.x, l.x, 1e-12 * l.se) << l.q;
            EXPECT_NEAR(out.se, l.se, 1e-12 * l.se) << l.q;
            /* 1.959963984540054 = the normal quantile of 0.975 */
            EXPECT_NEAR(out.delta[0], l.x - 1.959963984540054 * l.se, 1e-12 * l.se);
            EXPECT_NEAR(out.delta[1], l.x + 1.959963984540054 * l.se, 1e-12 * l.se);
            // Both kinds of interval were requested, but the nonstationary level reports the delta
            // one alone and leaves the profile bounds NaN.
            EXPECT_EQ(out.intervals, KVT_FIT_INTERVAL_DELTA);
            EXPECT_TRUE(std::isnan(out.profile[0]));
        }
        /* residuals: (x - mu_i) / beta_i from the reference coefficients */
        const std::vector<double> zl = columns(c.s->zl, c.zl_width, c.s->n, r.kl);
        const std::vector<double> zs = columns(c.s->zs, c.zs_width, c.s->n, r.ks);
        std::vector<double> res(c.s->n);
        ASSERT_EQ(
            kvt_fit_gumbel1_ns_residuals(&fit, c.s->x, zl.data(), zs.data(), c.s->n, res.data()),
            KVT_FIT_OK);
        for (size_t i = 0; i < c.s->n; ++i) {
            // The linear predictors are summed in long double to keep rounding in the expected
            // value low where that type is wider than double. With kl = 1 and ks = 1, eta starts
            // from coef[2] and its slope is coef[3].
            long double mu = r.coef[0], eta = r.coef[1 + r.kl];
            for (size_t j = 0; j < r.kl; ++j) {
                mu += (long double)r.coef[1 + j] * zl[i * r.kl + j];
            }
            for (size_t j = 0; j < r.ks; ++j) {
                eta += (long double)r.coef[2 + r.kl + j] * zs[i * r.ks + j];
            }
            const double want = (double)((c.s->x[i] - mu) / std::exp(eta));
            // Residuals are already in units of beta, so an absolute tolerance suits them.
            EXPECT_NEAR(res[i], want, 1e-12) << i;
        }
    }
}

TEST(NonstationaryFit, NestedTests)
{
    for (size_t k = 0; k < 2; ++k) {
        const Case& small = kCases[2 * k];
        const Case& large = kCases[2 * k + 1];
        kvt_fit_ns a, b;
        ASSERT_EQ(fit_case(small, &a), KVT_FIT_OK);
        ASSERT_EQ(fit_case(large, &b), KVT_FIT_OK);
        kvt_fit_ns_test t;
        ASSERT_EQ(kvt_fit_ns_compare(&a, &b, &t), KVT_FIT_OK);
        EXPECT_EQ(t.df, 1);
        EXPECT_NEAR(t.deviance, nested_refs[k].deviance, 1e-12);
        EXPECT_NEAR(t.p_value, nested_refs[k].p, 1e-11 * nested_refs[k].p);
        // The AICs are carried over from the fits unchanged, hence exact equality.
        EXPECT_EQ(t.aic_small, a.aic);
        EXPECT_EQ(t.aic_large, b.aic);
        /* the wrong way round, and two different samples */
        EXPECT_EQ(kvt_fit_ns_compare(&b, &a, &t), KVT_FIT_BAD_FIT);
        // t still holds the result of the successful comparison above, so a NaN here shows that
        // the failing call overwrote it.
        EXPECT_TRUE(std::isnan(t.p_value));
    }
    kvt_fit_ns trend, sim;
    ASSERT_EQ(fit_case(kCases[0], &trend), KVT_FIT_OK);
    ASSERT_EQ(fit_case(kCases[2], &sim), KVT_FIT_OK);
    kvt_fit_ns_test t;
    EXPECT_EQ(kvt_fit_ns_compare(&trend, &sim, &t), KVT_FIT_DATA_MISMATCH);
    // Nothing has been written to this t before the call, so df = 0 must have been set on the
    // failure path.
    EXPECT_EQ(t.df, 0);
}

/* The chi-square tail of each df, through a test of a stationary fit against
 * one given the log-likelihood d / 2 higher and df more coefficients. */
TEST(NonstationaryFit, ChiSquareTail)
{
    kvt_fit_ns small;
    ASSERT_EQ(kvt_fit_gumbel1_ns_mle(trend_x, nullptr, kTrend.n, nullptr, 0, nullptr, 0, &small),
              KVT_FIT_OK);
    // Without covariates there is nothing to test against the stationary fit, so its p-value is
    // NaN.
    EXPECT_TRUE(std::isnan(small.p_value));
    for (const Chi2Ref& c : chi2_refs) {
        kvt_fit_ns large = small;
        // The extra coefficients are split between location and scale: df = 3 gives kl = 2, ks = 1
        // and npar = 5. Both counts are at least those of the small fit, so the models count as
        // nested.
        large.kl = (size_t)(c.df + 1) / 2;
        large.ks = (size_t)c.df / 2;
        large.npar = 2 + large.kl + large.ks;
        // The deviance is twice the gain in log-likelihood, so adding d / 2 makes it d up to
        // rounding.
        large.loglik = small.loglik + 0.5 * c.d;
        kvt_fit_ns_test t;
        ASSERT_EQ(kvt_fit_ns_compare(&small, &large, &t), KVT_FIT_OK);
        EXPECT_EQ(t.df, c.df);
        /* the deviance is a difference of log-likelihoods near 55, with an
         * error dD of a few ulps of them; |d ln p / dD| < 4 at these d */
        const double dD = 4 * 0x1p-52 * (std::fabs(small.loglik) + c.d);
        EXPECT_NEAR(t.p_value, c.p, c.p * (1e-13 + 4 * dD)) << c.df << " " << c.d;
    }
}

TEST(NonstationaryFit, Statuses)
{
    const double x[] = {1.0, 2.5, 1.7, 3.1, 2.2, 4.0, 2.9, 3.6};
    const double z[] = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0};
    const double z2[] = {1.0, 1.0, 2.0, 2.0, 3.0, 3.0, 4.0, 4.0};
    const double zc[] = {5.0, 5.0, 5.0, 5.0, 5.0, 5.0, 5.0, 5.0};
    const double line[] = {3.0, 5.0, 7.0, 9.0, 11.0, 13.0, 15.0, 17.0}; /* 1 + 2 z */
    double pair[16], collinear[16], with_const[16], bad_z[8], bad_w[8];
    for (int i = 0; i < 8; ++i) {
        pair[2 * i] = z[i];
        pair[2 * i + 1] = z2[i];
        // The alternating 0 and 3e-6 has variance 2.25e-12, against 4 * 5.25 = 21 for -2 z; the
        // ratio is about 1.1e-13. The columns are thus not exactly dependent, yet must be reported
        // as collinear.
        collinear[2 * i] = z[i];
        /* dependent but for 3e-6: 1 - R^2 near 1e-13 */
        collinear[2 * i + 1] = 3.0 - 2.0 * z[i] + (i % 2 != 0 ? 3e-6 : 0.0);
        with_const[2 * i] = z[i];
        with_const[2 * i + 1] = zc[i];
        bad_z[i] = z[i];
        bad_w[i] = 1.0;
    }
    // The zero weight sits at the same entry as the NaN of bad_z: a weight of 0 does not excuse an
    // invalid covariate.
    const double zero_at_5[] = {1.0, 1.0, 1.0, 1.0, 1.0, 0.0, 1.0, 1.0};
    // Three entries are enough for the three coefficients of that row's model, so the count check
    // passes and the sum of the weights is what fails.
    const double halves[] = {0.5, 0.5, 0.5};
    bad_z[5] = NAN;
    bad_w[3] = -1.0;
    /* two groups; the second's values all equal: its scale can shrink to 0 */
    const double xg[] = {1.0, 2.5, 1.7, 3.1, 2.0, 2.0, 2.0, 2.0};
    const double grp[] = {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0};
    struct Row {
        const char* what;
        const double* x;
        const double* w;
        size_t n;
        const double* zl;
        size_t kl;
        const double* zs;
        size_t ks;
        int status;
        // The expected fit.index: the entry at fault for a bad value or weight, the covariate at
        // fault for a constant one. Scale covariates are numbered after the location ones, so the
        // first scale covariate after one location covariate is 1.
        size_t index;
    } const rows[] = {
        {"one covariate", x, nullptr, 8, z, 1, z, 1, KVT_FIT_OK, 0},
        {"too many covariates", x, nullptr, 8, z, KVT_FIT_NS_MAX_COVARIATES + 1, nullptr, 0,
         KVT_FIT_BAD_PARAMETER, 0},
        {"n < 2", x, nullptr, 1, z, 1, nullptr, 0, KVT_FIT_TOO_FEW, 0},
        {"no x", nullptr, nullptr, 8, z, 1, nullptr, 0, KVT_FIT_NULL_POINTER, 0},
        {"no covariates", x, nullptr, 8, nullptr, 1, nullptr, 0, KVT_FIT_NULL_POINTER, 0},
        {"fewer entries than coefficients", x, nullptr, 3, pair, 2, nullptr, 0, KVT_FIT_TOO_FEW, 0},
        {"NaN covariate", x, nullptr, 8, z, 1, bad_z, 1, KVT_FIT_BAD_VALUE, 5},
        {"negative weight", x, bad_w, 8, z, 1, nullptr, 0, KVT_FIT_BAD_WEIGHT, 3},
        {"NaN covariate of weight 0", x, zero_at_5, 8, z, 1, bad_z, 1, KVT_FIT_BAD_VALUE, 5},
        {"weights summing to 1.5", x, halves, 3, z, 1, nullptr, 0, KVT_FIT_SMALL_WEIGHT, 0},
        {"all equal", zc, nullptr, 8, z, 1, nullptr, 0, KVT_FIT_ALL_EQUAL, 0},
        {"constant covariate", x, nullptr, 8, with_const, 2, nullptr, 0, KVT_FIT_CONSTANT_COVARIATE,
         1},
        {"constant scale covariate", x, nullptr, 8, z, 1, zc, 1, KVT_FIT_CONSTANT_COVARIATE, 1},
        {"collinear", x, nullptr, 8, collinear, 2, nullptr, 0, KVT_FIT_COLLINEAR, 0},
        {"values on a line", line, nullptr, 8, z, 1, nullptr, 0, KVT_FIT_UNBOUNDED, 0},
        {"a group fitted exactly", xg, nullptr, 8, nullptr, 0, grp, 1, KVT_FIT_UNBOUNDED, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        kvt_fit_ns fit;
        EXPECT_EQ(kvt_fit_gumbel1_ns_mle(r.x, r.w, r.n, r.zl, r.kl, r.zs, r.ks, &fit), r.status);
        EXPECT_EQ(fit.index, r.index);
        if (r.status != KVT_FIT_OK) {
            // A failed fit has model 0 and NaN results, and the return level call below must
            // refuse it with KVT_FIT_BAD_FIT.
            EXPECT_EQ(fit.model, 0);
            EXPECT_TRUE(std::isnan(fit.coef[0]) && std::isnan(fit.loglik) &&
                        std::isnan(fit.cov[0][0]));
            kvt_fit_return_level out;
            EXPECT_EQ(kvt_fit_gumbel1_ns_return_level(&fit, z, z, 0.01, 0.95, 1, &out),
                      KVT_FIT_BAD_FIT);
            EXPECT_TRUE(std::isnan(out.x));
        }
    }
    EXPECT_EQ(kvt_fit_gumbel1_ns_mle(x, nullptr, 8, z, 1, nullptr, 0, nullptr),
              KVT_FIT_NULL_POINTER);

    kvt_fit_ns fit;
    // This fit has one location covariate and no scale covariate, which is why the calls below may
    // pass a null zs but not a null zl.
    ASSERT_EQ(kvt_fit_gumbel1_ns_mle(x, nullptr, 8, z, 1, nullptr, 0, &fit), KVT_FIT_OK);
    kvt_fit_return_level out;
    const double at = 4.0, nan = NAN;
    EXPECT_EQ(kvt_fit_gumbel1_ns_return_level(&fit, &at, nullptr, 1.0, 0.95, 1, &out),
              KVT_FIT_BAD_PROBABILITY);
    EXPECT_EQ(kvt_fit_gumbel1_ns_return_level(&fit, &at, nullptr, 0.1, 1.0, 1, &out),
              KVT_FIT_BAD_LEVEL);
    // The same level of 1.0 is accepted once no interval is requested, since it is then unused;
    // the delta bounds stay NaN.
    EXPECT_EQ(kvt_fit_gumbel1_ns_return_level(&fit, &at, nullptr, 0.1, 1.0, 0, &out), KVT_FIT_OK);
    EXPECT_TRUE(std::isnan(out.delta[0]));
    EXPECT_EQ(kvt_fit_gumbel1_ns_return_level(&fit, &nan, nullptr, 0.1, 0.95, 1, &out),
              KVT_FIT_BAD_VALUE);
    EXPECT_EQ(kvt_fit_gumbel1_ns_return_level(&fit, nullptr, nullptr, 0.1, 0.95, 1, &out),
              KVT_FIT_NULL_POINTER);
    double r[8];
    EXPECT_EQ(kvt_fit_gumbel1_ns_residuals(&fit, x, bad_z, nullptr, 8, r), KVT_FIT_BAD_VALUE);
    // The NaN covariate is at entry 5, yet entry 0 must be NaN too: a failed call leaves no partly
    // valid residuals.
    EXPECT_TRUE(std::isnan(r[0]));
}

/* Frequency weights are repeats; the covariates' origin and unit change
 * only the coefficients they touch; no covariates is the stationary fit. */
TEST(NonstationaryFit, Equivariance)
{
    const NsModelRef& r = sim_models[1];
    const std::vector<double> zl = columns(sim_zl, 2, kSim.n, 2);
    const std::vector<double> zs = columns(sim_zs, 1, kSim.n, 1);
    const size_t n = 40;
    std::vector<double> w(n), xr, zlr, zsr;
    for (size_t i = 0; i < n; ++i) {
        // Weights cycle through 0, 1, 2. Over 40 entries they sum to 39, and the repeated sample
        // has 39 rows; entries of weight 0 are left out of it altogether.
        w[i] = (double)(i % 3);
        for (size_t k = 0; k < i % 3; ++k) {
            xr.push_back(sim_x[i]);
            zlr.insert(zlr.end(), {zl[2 * i], zl[2 * i + 1]});
            zsr.push_back(zs[i]);
        }
    }
    kvt_fit_ns fw, fr;
    ASSERT_EQ(kvt_fit_gumbel1_ns_mle(sim_x, w.data(), n, zl.data(), 2, zs.data(), 1, &fw),
              KVT_FIT_OK);
    ASSERT_EQ(
        kvt_fit_gumbel1_ns_mle(xr.data(), nullptr, xr.size(), zlr.data(), 2, zsr.data(), 1, &fr),
        KVT_FIT_OK);
    // Sums of small integers are exact in double, so the total weight must equal the row count
    // exactly.
    EXPECT_EQ(fw.weight, (double)xr.size());
    for (size_t a = 0; a < 5; ++a) {
        EXPECT_NEAR(fw.coef[a], fr.coef[a], 1e-10 * fr.se[a]) << a;
        EXPECT_NEAR(fw.se[a], fr.se[a], 1e-10 * fr.se[a]) << a;
    }
    EXPECT_NEAR(fw.loglik, fr.loglik, 1e-12 * std::fabs(fr.loglik));

    /* z1 in units of 1/4 about 50: its slopes scale by 1/4, the rest holds */
    std::vector<double> zl2 = zl;
    for (size_t i = 0; i < kSim.n; ++i) {
        zl2[2 * i] = 4.0 * (zl[2 * i] - 50.0);
    }
    kvt_fit_ns f1, f2;
    ASSERT_EQ(kvt_fit_gumbel1_ns_mle(sim_x, nullptr, kSim.n, zl.data(), 2, zs.data(), 1, &f1),
              KVT_FIT_OK);
    ASSERT_EQ(kvt_fit_gumbel1_ns_mle(sim_x, nullptr, kSim.n, zl2.data(), 2, zs.data(), 1, &f2),
              KVT_FIT_OK);
    // With z' = 4 (z - 50), z = 50 + z' / 4, so b0 + b1 z = (b0 + 50 b1) + (b1 / 4) z'. The slope
    // is divided by 4 and the intercept moves by 50 b1, while the fitted mu and hence the
    // log-likelihood stay the same.
    EXPECT_NEAR(f2.coef[1], 0.25 * r.coef[1], 1e-9 * 0.25 * f1.se[1]);
    EXPECT_NEAR(f2.coef[0], r.coef[0] + 50.0 * r.coef[1], 1e-9 * f2.se[0]);
    EXPECT_NEAR(f2.loglik, r.loglik, 1e-12 * std::fabs(r.loglik));

    /* no covariates: mu and ln beta of kvt_fit_gumbel1_mle, var s = var beta / beta^2 */
    kvt_fit_gumbel1 st;
    kvt_fit_ns f0;
    ASSERT_EQ(kvt_fit_gumbel1_mle(sim_x, nullptr, kSim.n, &st), KVT_FIT_OK);
    ASSERT_EQ(kvt_fit_gumbel1_ns_mle(sim_x, nullptr, kSim.n, nullptr, 0, nullptr, 0, &f0),
              KVT_FIT_OK);
    EXPECT_NEAR(f0.coef[0], st.mu, 1e-12 * st.se_mu);
    EXPECT_NEAR(f0.coef[1], std::log(st.beta), 1e-12 * st.se_beta / st.beta);
    EXPECT_NEAR(f0.cov[0][0], st.cov[0][0], 1e-12 * st.cov[0][0]);
    // The scale coefficient is s = ln beta and ds = d beta / beta, so a covariance with s is
    // divided by beta once and the variance of s twice.
    EXPECT_NEAR(f0.cov[0][1], st.cov[0][1] / st.beta, 1e-12 * st.cov[0][0]);
    EXPECT_NEAR(f0.cov[1][1], st.cov[1][1] / (st.beta * st.beta), 1e-12 * f0.cov[1][1]);
    EXPECT_NEAR(f0.loglik, st.loglik, 1e-13 * std::fabs(st.loglik));
    EXPECT_EQ(f0.deviance, 0.0);
}

} // namespace
