// SPDX-License-Identifier: MIT
// The fit's kept state: the layout of releases 1.2 and 1.3 (a program built
// against them keeps its offsets), a fit restored from its named fields gives
// the same intervals bit for bit, a structure in the old packing is read
// right or refused, and a failed fit leaves the state cleared.

#include "same_double.h"

#include <kvt_fit.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace kvt_test {
namespace {

// The structure as releases 1.2 and 1.3 declared it.
struct Fit13 {
    int method;
    size_t n;
    double weight, mu, beta, a, ln_b, loglik;
    double cov[2][2];
    double se_mu, se_beta;
    size_t index;
    double internal_[8];
};

static_assert(sizeof(kvt_fit_gumbel1) == sizeof(Fit13), "size of release 1.3");
static_assert(alignof(kvt_fit_gumbel1) == alignof(Fit13), "alignment of release 1.3");
static_assert(sizeof(kvt_fit_gumbel1_state) == 8 * sizeof(double), "the state fills internal_");
#define KVT_SAME_OFFSET(member)                                                                    \
    static_assert(offsetof(kvt_fit_gumbel1, member) == offsetof(Fit13, member), #member)
KVT_SAME_OFFSET(method);
KVT_SAME_OFFSET(n);
KVT_SAME_OFFSET(weight);
KVT_SAME_OFFSET(mu);
KVT_SAME_OFFSET(beta);
KVT_SAME_OFFSET(a);
KVT_SAME_OFFSET(ln_b);
KVT_SAME_OFFSET(loglik);
KVT_SAME_OFFSET(cov);
KVT_SAME_OFFSET(se_mu);
KVT_SAME_OFFSET(se_beta);
KVT_SAME_OFFSET(index);
KVT_SAME_OFFSET(internal_);
#undef KVT_SAME_OFFSET
static_assert(offsetof(kvt_fit_gumbel1, state) == offsetof(Fit13, internal_), "state at internal_");

// Everything the interval functions give for a fit, for comparison.
std::vector<double> results(const kvt_fit_gumbel1& fit, const double* x, const double* w,
                            std::size_t n, int* status)
{
    std::vector<double> out;
    *status = KVT_FIT_OK;
    for (double q : {0.5, 0.01, 1e-6}) {
        kvt_fit_return_level r;
        const int s = kvt_fit_gumbel1_return_level(&fit, x, w, n, q, 0.9, KVT_FIT_INTERVAL_BOTH, &r);
        *status = *status != KVT_FIT_OK ? *status : s;
        out.insert(out.end(), {r.x, r.se, r.delta[0], r.delta[1], r.profile[0], r.profile[1]});
    }
    for (int parameter : {KVT_FIT_PARAMETER_MU, KVT_FIT_PARAMETER_BETA}) {
        kvt_fit_parameter_interval r;
        const int s = kvt_fit_gumbel1_parameter_interval(&fit, x, w, n, parameter, 0.9,
                                                         KVT_FIT_INTERVAL_BOTH, &r);
        *status = *status != KVT_FIT_OK ? *status : s;
        out.insert(out.end(), {r.estimate, r.se, r.delta[0], r.delta[1], r.profile[0], r.profile[1]});
    }
    return out;
}

// A binding's round trip: the public numbers and the nine named ones, into a
// structure whose other bytes are garbage.
kvt_fit_gumbel1 restored(const kvt_fit_gumbel1& f)
{
    kvt_fit_gumbel1 g;
    std::memset(&g, 0xA5, sizeof g);
    g.method = f.method;
    g.n = f.n;
    g.weight = f.weight;
    g.mu = f.mu;
    g.beta = f.beta;
    g.a = f.a;
    g.ln_b = f.ln_b;
    g.loglik = f.loglik;
    std::memcpy(g.cov, f.cov, sizeof g.cov);
    g.se_mu = f.se_mu;
    g.se_beta = f.se_beta;
    const kvt_fit_gumbel1_state& s = f.state;
    g.state.origin = s.origin;
    g.state.scale_exp = s.scale_exp;
    g.state.weight_exp = s.weight_exp;
    g.state.mu_u = s.mu_u;
    g.state.beta_u = s.beta_u;
    g.state.v = s.v;
    g.state.g = s.g;
    g.state.mean_u = s.mean_u;
    g.state.weight_u = s.weight_u;
    return g;
}

TEST(FitState, RestoredFromNamedFields)
{
    const double x[] = {101.5, 97.25, 130.0, 88.0, 115.75, 104.0, 99.5};
    // weights past 2^500 exercise weight_exp
    const double w[] = {0x1p520, 0x1p521, 0x1p519, 0x1p520, 0x1p522, 0x1p520, 0x1p521};
    for (const double* weights : {static_cast<const double*>(nullptr), w}) {
        for (auto method : {kvt_fit_gumbel1_mle, kvt_fit_gumbel1_lmom}) {
            SCOPED_TRACE(std::string(weights ? "weighted" : "unweighted") +
                         (method == kvt_fit_gumbel1_mle ? ", mle" : ", lmom"));
            kvt_fit_gumbel1 fit;
            ASSERT_EQ(method(x, weights, 7, &fit), KVT_FIT_OK);
            EXPECT_EQ(fit.state.weight_exp != 0, weights != nullptr);
            EXPECT_EQ(std::isnan(fit.state.v), method == kvt_fit_gumbel1_lmom);
            int status_a = 0, status_b = 0;
            const std::vector<double> a = results(fit, x, weights, 7, &status_a);
            const std::vector<double> b = results(restored(fit), x, weights, 7, &status_b);
            ASSERT_EQ(status_a, KVT_FIT_OK);
            ASSERT_EQ(status_b, KVT_FIT_OK);
            for (std::size_t i = 0; i < a.size(); ++i) {
                EXPECT_TRUE(same_double(a[i], b[i])) << i;
            }
        }
    }
}

// Releases 1.2 and 1.3 kept k + 4096 wexp as one double where the two
// exponents are now: such a structure is refused, unless both are 0 (the
// double 0 reads as two zeros, the same).
TEST(FitState, OldPackingReadRightOrRefused)
{
    const double narrow[] = {0.0, 1.5, 0.75, 0.5}; // range in [1, 2): k = 0
    const double wide[] = {0.0, 12.0, 5.0, 3.0};   // k = 3
    for (const double* x : {narrow, wide}) {
        kvt_fit_gumbel1 fit;
        ASSERT_EQ(kvt_fit_gumbel1_mle(x, nullptr, 4, &fit), KVT_FIT_OK);
        const int k = fit.state.scale_exp;
        SCOPED_TRACE(k);
        kvt_fit_gumbel1 old = fit;
        const double packed = k + 4096.0 * fit.state.weight_exp;
        std::memcpy(&old.internal_[1], &packed, sizeof packed);
        int status_new = 0, status_old = 0;
        const std::vector<double> a = results(fit, x, nullptr, 4, &status_new);
        const std::vector<double> b = results(old, x, nullptr, 4, &status_old);
        ASSERT_EQ(status_new, KVT_FIT_OK);
        if (k == 0) {
            EXPECT_EQ(status_old, KVT_FIT_OK);
            for (std::size_t i = 0; i < a.size(); ++i) {
                EXPECT_TRUE(same_double(a[i], b[i])) << i;
            }
        } else {
            EXPECT_EQ(status_old, KVT_FIT_BAD_FIT);
        }
    }
}

TEST(FitState, ClearedOnFailure)
{
    const double x[] = {1.0, 2.0, 3.0};
    kvt_fit_gumbel1 fit;
    ASSERT_EQ(kvt_fit_gumbel1_mle(x, nullptr, 3, &fit), KVT_FIT_OK);
    const double equal[] = {2.0, 2.0};
    ASSERT_EQ(kvt_fit_gumbel1_mle(equal, nullptr, 2, &fit), KVT_FIT_ALL_EQUAL);
    const kvt_fit_gumbel1_state& s = fit.state;
    for (double v : {s.origin, s.mu_u, s.beta_u, s.v, s.g, s.mean_u, s.weight_u}) {
        EXPECT_TRUE(std::isnan(v));
    }
    EXPECT_EQ(s.scale_exp, 0);
    EXPECT_EQ(s.weight_exp, 0);
}

} // namespace
} // namespace kvt_test
