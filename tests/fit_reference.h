// SPDX-License-Identifier: MIT
// High-precision references for the Gumbel fits, built on MPFR at
// kFitBits: the maximum-likelihood and L-moment estimates, the
// log-likelihood, the covariance, return levels with their delta and
// profile-likelihood intervals.  The formulas are the textbook ones (the
// likelihood equations, the inverse of the full observed-information
// matrix, the profile likelihood maximised along each level), solved by
// Newton's method from the library's values, so that they share nothing
// with the module's rearrangements.
#ifndef KVT_TESTS_FIT_REFERENCE_H
#define KVT_TESTS_FIT_REFERENCE_H

#include <cstddef>
#include <vector>

namespace kvt_oracle {

inline constexpr int kFitBits = 200;

struct FitRef {
    double mu, beta, loglik;
    double cov[2][2];
    double se_mu, se_beta; // from the unrounded covariance
};

struct LevelRef {
    double x, se;
    double delta[2];
    double profile[2]; // NaN unless asked for
};

// A sample: values and weights (empty w: all 1).
struct FitSample {
    std::vector<double> x;
    std::vector<double> w;
};

// Maximum likelihood, from the library's scale beta_start.
FitRef mle_reference(const FitSample& s, double beta_start);

// L-moments.
FitRef lmom_reference(const FitSample& s);

// The log-likelihood of the sample at the given parameters.
double loglik_reference(const FitSample& s, double mu, double beta);

// A return level of a fit (mle: with the profile interval unless
// profile_start[0] is NaN; each end is found by Newton from the reference's
// own delta end).
LevelRef level_reference(const FitSample& s, bool mle, const FitRef& fit, double beta_start,
                         double q, double level, const double profile_start[2]);

// mu (beta_wanted false) or beta of the maximum-likelihood fit: the
// estimate, its standard error, the Wald interval and the profile interval
// (for beta the likelihood maximised over mu, by bisection in ln beta).
struct ParameterRef {
    double estimate, se;
    double delta[2], profile[2];
};
ParameterRef parameter_reference(const FitSample& s, bool beta_wanted, double beta_start,
                                 double level);

} // namespace kvt_oracle

#endif
