// SPDX-License-Identifier: MIT
/*
 * kvt_gev_fit.h - fitting the generalized extreme-value (GEV) law to a sample
 * of maxima, and testing the Gumbel law against it (since 1.4).
 *
 * This header is plain C99 and C++11; it declares functions with C linkage.
 *
 *   P(x) = exp(-(1 + xi (x - mu) / sigma)^(-1/xi)),   1 + xi (x - mu) / sigma > 0,
 *
 * xi > 0 a heavy upper tail (lower end point mu - sigma / xi), xi < 0 a
 * bounded one (upper end point mu - sigma / xi), xi = 0 the Gumbel law
 * exp(-exp(-(x - mu) / sigma)) of kvt_fit.h with beta = sigma.
 *
 *   kvt_fit_gev_mle           maximum likelihood over xi > -1: estimates,
 *                             log-likelihood, covariance (inverse observed information)
 *   kvt_fit_gev_lmom          L-moments (probability-weighted moments)
 *   kvt_fit_gev_loglik        the log-likelihood of a sample at given parameters
 *   kvt_fit_gev_return_level  the level exceeded with probability q per block,
 *                             delta-method and profile-likelihood intervals
 *   kvt_fit_gev_xi_interval   intervals for the shape xi
 *   kvt_fit_gev_gumbel_test   the likelihood-ratio test of xi = 0, and both AICs
 *
 * Samples, weights and their statuses are those of kvt_fit.h (w == NULL for
 * all 1, w[i] >= 0 frequency weights, W = sum of weights >= 2), with two
 * statuses of the GEV's own: KVT_FIT_FEW_DISTINCT (fewer than three distinct
 * values of positive weight: two parameters fit two values exactly and the
 * shape is free) and KVT_FIT_END_AT_MAXIMUM (see kvt_fit_gev_mle).  Unlike
 * the Gumbel fit, KVT_FIT_OUT_OF_RANGE refuses a weight total beyond
 * DBL_MAX, positive weights more than 2^600 apart, a spread below 2^60
 * DBL_MIN or beyond DBL_MAX, and (maximum likelihood) a fitted scale below
 * 2^-600 of the spread (a far value of small weight beside a tight bulk), and
 * a fitted location or log-likelihood beyond the doubles (a spread near them).
 *
 * Accuracy against 50-digit mpmath references on real and simulated samples
 * (tests/test_gev_fit.cpp; worst measured in docs/fit.md): mu, sigma and x_q
 * within 1e-12 (|value| + sigma), xi within 1e-12, the log-likelihood within
 * 1e-13 (|loglik| + W), the covariance within 1e-12 of
 * sqrt(cov_ii cov_jj), profile interval ends within 1e-11 (|end| + sigma)
 * (1e-11 for xi), L-moment estimates within 1e-13.
 *
 * Errors: every function returns a kvt_fit_status; on anything but
 * KVT_FIT_OK every number of the output is NaN (the offending entry's index
 * in `index` for KVT_FIT_BAD_VALUE and KVT_FIT_BAD_WEIGHT).
 * Thread safety: reentrant, no state; kvt_fit_gev_lmom allocates a sorted
 * copy of the sample, nothing else allocates.
 */
#ifndef KVT_GEV_FIT_H
#define KVT_GEV_FIT_H

#include <stddef.h>

#include "kvt_fit.h" /* statuses, kvt_fit_return_level, kvt_fit_parameter_interval */

#if defined(__cplusplus)
extern "C" {
#endif

/* The parameter of kvt_fit_gev_xi_interval's output. */
#define KVT_FIT_PARAMETER_XI 2

/* A fitted GEV law. */
typedef struct kvt_fit_gev {
    int method;       /* kvt_fit_method: KVT_FIT_METHOD_MLE or KVT_FIT_METHOD_LMOM */
    size_t n;         /* entries in the sample, weight-0 ones included */
    double weight;    /* W, the sum of the weights */
    double mu;        /* location */
    double sigma;     /* scale, > 0 */
    double xi;        /* shape: > -1 for maximum likelihood, in (-60, 1) for L-moments */
    double loglik;    /* log-likelihood at (mu, sigma, xi) as stored here */
    double cov[3][3]; /* covariance of (mu, sigma, xi) from the inverse observed
                         information (maximum likelihood; NaN for L-moments, and
                         NaN where the information is not positive definite, which
                         only an irregular fit, xi < -0.5, can give); 0 or +inf
                         where a product of two scales leaves the doubles */
    double se_mu;     /* sqrt(cov[0][0]), finite also where sigma^2 is not */
    double se_sigma;  /* sqrt(cov[1][1]), likewise */
    double se_xi;     /* sqrt(cov[2][2]) */
    size_t index;     /* on KVT_FIT_BAD_VALUE or KVT_FIT_BAD_WEIGHT, the entry at fault */
    /* The sample's summary, checked by the functions that take the sample
     * again (KVT_FIT_DATA_MISMATCH).  Not for callers. */
    double sample_min;
    double sample_max;
} kvt_fit_gev;

/* Maximum-likelihood fit over xi > -1, without starting values.
 *   x, w, n, fit   as for kvt_fit_gumbel1_mle
 * Returns KVT_FIT_OK or the statuses of kvt_fit_gumbel1_mle, plus
 *   KVT_FIT_FEW_DISTINCT   fewer than three distinct values of positive weight;
 *   KVT_FIT_END_AT_MAXIMUM the profile likelihood of xi still rises at
 *                          xi = -1 + 2^-20: the fit would put the upper end
 *                          point on the sample maximum with xi -> -1 (a sample
 *                          piled up against its maximum); no estimate;
 *   KVT_FIT_NO_CONVERGENCE the profile still rises at xi = 64 (a guard, never
 *                          reached in the tests).
 * Method: the profile log-likelihood of xi, maximised over (mu, sigma) by a
 * one-dimensional search in which the end point is the unknown and the
 * scale has a closed form, is evaluated on a grid of xi from -0.95 to 3; the
 * best grid point and its neighbours bracket the maximum, which a
 * golden-section search refines; Newton steps on all three parameters with
 * a line search polish it.  For xi < -0.5 the estimate is a maximum but not
 * a regular one: its covariance is not the usual asymptotic one (docs/fit.md).
 * Allocates nothing. */
KVT_API int kvt_fit_gev_mle(const double* x, const double* w, size_t n,
                            kvt_fit_gev* fit) KVT_NOEXCEPT;

/* L-moment fit: xi solves the equation of the L-skewness
 *   tau3 = 2 (1 - 3^xi) / (1 - 2^xi) - 3
 * to full precision (a bracketed root, not a rational approximation), then
 *   sigma = l2 xi / ((2^xi - 1) Gamma(1 - xi)),  mu = l1 - sigma (Gamma(1 - xi) - 1) / xi
 * (their limits at xi = 0).  Arguments and statuses as for kvt_fit_gev_mle
 * (no KVT_FIT_END_AT_MAXIMUM), plus KVT_FIT_NO_MEMORY, and
 * KVT_FIT_OUT_OF_RANGE for tau3 below that of xi = -60.  cov is NaN;
 * loglik is the log-likelihood at the estimate (-inf where a value lies
 * outside the fitted support, which L-moments allow). */
KVT_API int kvt_fit_gev_lmom(const double* x, const double* w, size_t n,
                             kvt_fit_gev* fit) KVT_NOEXCEPT;

/* The log-likelihood sum w_i ln f(x_i) of the GEV with (mu, sigma, xi) in
 * *loglik: -inf when a value of positive weight lies outside the support.
 * Returns KVT_FIT_OK, KVT_FIT_NULL_POINTER, KVT_FIT_TOO_FEW (n < 1),
 * KVT_FIT_BAD_VALUE, KVT_FIT_BAD_WEIGHT or KVT_FIT_BAD_PARAMETER (mu or xi
 * not finite, sigma not finite and positive); NaN in *loglik on error. */
KVT_API int kvt_fit_gev_loglik(double mu, double sigma, double xi, const double* x,
                               const double* w, size_t n, double* loglik) KVT_NOEXCEPT;

/* Return level x_q = mu + sigma ((-ln(1 - q))^-xi - 1) / xi (limit at xi = 0)
 * for q in (0, 1), with se^2 = g cov g^T (g the gradient of x_q in
 * (mu, sigma, xi)), the delta interval x_q -+ z se and (maximum likelihood)
 * the profile-likelihood interval: the levels whose likelihood maximised
 * over (sigma, xi), with mu = x - sigma y_q(xi), is within z^2 / 2 of the
 * maximum.  Arguments, statuses and the NaN rule as for
 * kvt_fit_gumbel1_return_level.  For an L-moment fit only x is computed (se
 * and the intervals are NaN, intervals 0).  x, se and the delta interval
 * work for any q in (0, 1) where x_q is a double; the profile interval only
 * for q >= 1e-6 (below, its bit is cleared in out->intervals and profile
 * stays NaN: the nested searches are not reliable that far out).  A profile
 * end beyond the doubles gives KVT_FIT_OUT_OF_RANGE. */
KVT_API int kvt_fit_gev_return_level(const kvt_fit_gev* fit, const double* x,
                                     const double* w, size_t n, double q, double level,
                                     unsigned intervals,
                                     kvt_fit_return_level* out) KVT_NOEXCEPT;

/* Intervals for xi from a maximum-likelihood fit: the Wald interval
 * xi -+ z se_xi and the profile-likelihood interval.  A profile end that
 * would pass -1 is -1 (the likelihood stays within z^2 / 2 of the maximum
 * down to xi = -1).  out->parameter is KVT_FIT_PARAMETER_XI.  Statuses as for
 * kvt_fit_gev_return_level; KVT_FIT_BAD_FIT also for an L-moment fit. */
KVT_API int kvt_fit_gev_xi_interval(const kvt_fit_gev* fit, const double* x,
                                    const double* w, size_t n, double level,
                                    unsigned intervals,
                                    kvt_fit_parameter_interval* out) KVT_NOEXCEPT;

/* The likelihood-ratio test of the Gumbel law (xi = 0) against the GEV. */
typedef struct kvt_fit_gev_test {
    double loglik_gumbel; /* maximum log-likelihood of the Gumbel law (kvt_fit_gumbel1_mle) */
    double loglik_gev;    /* that of the GEV, the fit's */
    double deviance;      /* D = 2 (loglik_gev - loglik_gumbel), >= 0 */
    double p_value;       /* P(chi-square(1) > D) = erfc(sqrt(D / 2)) */
    double aic_gumbel;    /* 4 - 2 loglik_gumbel */
    double aic_gev;       /* 6 - 2 loglik_gev */
} kvt_fit_gev_test;

/* The test from a maximum-likelihood GEV fit of the sample x, w, n (refitting
 * the Gumbel law to it).  Returns KVT_FIT_OK, KVT_FIT_NULL_POINTER,
 * KVT_FIT_BAD_FIT, KVT_FIT_DATA_MISMATCH or a status of kvt_fit_gumbel1_mle;
 * every number NaN on error.  A deviance that rounding makes negative (the
 * two maxima equal to rounding) is 0. */
KVT_API int kvt_fit_gev_gumbel_test(const kvt_fit_gev* fit, const double* x, const double* w,
                                    size_t n, kvt_fit_gev_test* out) KVT_NOEXCEPT;

#if defined(__cplusplus)
}
#endif

#endif /* KVT_GEV_FIT_H */
