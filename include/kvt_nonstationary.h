// SPDX-License-Identifier: MIT
/*
 * kvt_nonstationary.h - Gumbel fits whose parameters change with covariates
 * (a trend in time, an index of climate), since 1.4.
 *
 * This header is plain C99 and C++11; it declares functions with C linkage.
 *
 * Observation i has its own type-1 Gumbel law, with
 *
 *   mu_i      = mu + sum_j c_j zl[i][j]        (j < kl, the location's covariates)
 *   ln beta_i = s  + sum_j d_j zs[i][j]        (j < ks, the scale's covariates)
 *   P(x_i) = exp(-exp(-(x_i - mu_i) / beta_i)).
 *
 * kl = ks = 0 is the stationary fit of kvt_fit.h (mu and beta = e^s).  The
 * two covariate sets are given separately, each a row-major n x k matrix
 * (zl[i * kl + j]); they may be the same array.  The coefficients are those
 * of the covariates as given (raw years work: they are centred and scaled
 * inside and the results mapped back).
 *
 *   kvt_fit_gumbel1_ns_mle           maximum likelihood: coefficients, their
 *                                    covariance (inverse observed information)
 *                                    and standard errors, log-likelihood, AIC,
 *                                    the deviance test against the stationary fit
 *   kvt_fit_ns_compare               the deviance test between two nested fits
 *   kvt_fit_gumbel1_ns_return_level  the effective return level at given
 *                                    covariate values, with its delta interval
 *   kvt_fit_gumbel1_ns_residuals     the residuals (x_i - mu_i) / beta_i on the
 *                                    standard Gumbel scale, for PP and QQ plots
 *
 * Samples and weights are those of kvt_fit.h: w == NULL for all 1, else
 * frequency weights w[i] >= 0, the weights summing to at least 2; an entry
 * of weight 0 takes no part (its value and covariates are still checked).
 *
 * Accuracy against 50-digit mpmath references (tests/ns_fit_reference.h,
 * written by tools/ns_fit_reference.py; a trend in raw years 1897..1989 and
 * a simulated sample with three covariates; worst measured in docs/fit.md):
 * coefficients, return levels and their standard errors within 1e-12 of
 * the standard error, the covariance within 1e-12 of sqrt(cov_ii cov_jj),
 * the log-likelihood within 1e-14 (|loglik| + W), the deviance within
 * 1e-13 (deviance + 1), p-values within 1e-12 relative (of the chi-square
 * tail alone: 1e-13 plus the deviance's rounding).
 *
 * Errors: every function returns a kvt_fit_status (kvt_fit.h); on anything
 * but KVT_FIT_OK every number of the output is NaN and, for a bad entry,
 * its index is in `index`.
 * Floating-point environment: round-to-nearest assumed; flags are left as
 * the arithmetic leaves them.  Thread safety: reentrant, no state, nothing
 * is allocated.
 */
#ifndef KVT_NONSTATIONARY_H
#define KVT_NONSTATIONARY_H

#include <stddef.h>

#include "kvt_fit.h" /* statuses, kvt_fit_return_level, KVT_FIT_INTERVAL_ */

#if defined(__cplusplus)
extern "C" {
#endif

/* The most covariates of each of the location and the log-scale. */
#define KVT_FIT_NS_MAX_COVARIATES 8
/* The most coefficients of a fit: two intercepts, the covariates' slopes
 * and a slot for a shape (a GEV model uses it; the Gumbel model does not). */
#define KVT_FIT_NS_MAX_PARAMETERS (3 + 2 * KVT_FIT_NS_MAX_COVARIATES)

/* The family of a fit's law. */
#define KVT_FIT_NS_GUMBEL 1

/* A fitted nonstationary law.  The coefficient vector is
 *   coef = (mu, c_0 .. c_(kl-1), s, d_0 .. d_(ks-1)),
 * npar = 2 + kl + ks of them; cov and se follow the same order.  Entries
 * past npar are NaN. */
typedef struct kvt_fit_ns {
    int model;     /* KVT_FIT_NS_GUMBEL; 0 for no successful fit */
    size_t n;      /* entries in the sample, weight-0 ones included */
    double weight; /* W, the sum of the weights */
    size_t kl;     /* covariates of the location */
    size_t ks;     /* covariates of the log-scale */
    size_t npar;   /* number of coefficients, 2 + kl + ks */
    double coef[KVT_FIT_NS_MAX_PARAMETERS];
    double se[KVT_FIT_NS_MAX_PARAMETERS];
    double cov[KVT_FIT_NS_MAX_PARAMETERS][KVT_FIT_NS_MAX_PARAMETERS];
    double loglik;            /* maximum log-likelihood */
    double aic;               /* 2 npar - 2 loglik */
    double loglik_stationary; /* that of the stationary fit (kvt_fit_gumbel1_mle) */
    double deviance;          /* 2 (loglik - loglik_stationary), >= 0 */
    double p_value;           /* P(chi-square(npar - 2) > deviance); NaN for kl = ks = 0 */
    size_t index;             /* on KVT_FIT_BAD_VALUE or KVT_FIT_BAD_WEIGHT, the entry at fault */
    /* The frame the fit was made in, used by the functions below.  Not for
     * callers: a copy kept bit for bit works, anything else is wrong. */
    double frame_[4 + 4 * KVT_FIT_NS_MAX_COVARIATES +
                  KVT_FIT_NS_MAX_PARAMETERS * (KVT_FIT_NS_MAX_PARAMETERS + 1)];
} kvt_fit_ns;

/* Maximum-likelihood fit, without starting values.
 *   x, w, n   the values (finite), frequency weights or NULL, entries
 *   zl, kl    the location's covariates, zl[i * kl + j] (finite); NULL if kl = 0
 *   zs, ks    the log-scale's covariates, likewise
 *   fit       the result (required)
 * Returns KVT_FIT_OK or
 *   KVT_FIT_NULL_POINTER        fit NULL, or x, or zl / zs with k > 0, NULL;
 *   KVT_FIT_BAD_PARAMETER       kl or ks above KVT_FIT_NS_MAX_COVARIATES;
 *   KVT_FIT_TOO_FEW             fewer entries of positive weight than
 *                               coefficients (or n < 2);
 *   KVT_FIT_SMALL_WEIGHT        the weights sum to less than 2;
 *   KVT_FIT_BAD_VALUE           x[index] or a covariate of entry index not finite;
 *   KVT_FIT_BAD_WEIGHT          w[index] negative or not finite;
 *   KVT_FIT_ALL_EQUAL           every value of positive weight is the same;
 *   KVT_FIT_CONSTANT_COVARIATE  a covariate takes one value over the entries
 *                               of positive weight (it is the intercept again);
 *                               index is its column, location's first, then
 *                               kl + the log-scale's;
 *   KVT_FIT_COLLINEAR           the location's or the log-scale's covariates,
 *                               with the constant, are linearly dependent (a
 *                               column's 1 - R^2 on the ones before it below
 *                               1e-12);
 *   KVT_FIT_UNBOUNDED           the likelihood grows without bound: the
 *                               location's covariates reproduce the values
 *                               exactly, or the search drove a scale beta_i
 *                               below 1e-6 of the stationary one (a subset of
 *                               the sample fitted exactly);
 *   KVT_FIT_OUT_OF_RANGE        a coefficient or the covariance beyond the
 *                               doubles (a spread near DBL_MAX), or a
 *                               covariate's spread beyond them;
 *   KVT_FIT_NO_CONVERGENCE      the Newton iteration did not settle (a guard);
 *   the statuses of kvt_fit_gumbel1_mle (the stationary fit is the start).
 * Method: the values are taken as u = (x - mu0) / beta0 from the stationary
 * fit and each covariate centred and divided by its weighted standard
 * deviation; in that frame Newton steps on all coefficients start from the
 * stationary fit (coefficients 0), each step, where the Hessian is not
 * negative definite, shifted towards gradient ascent by a multiple of the
 * identity, and halved until the likelihood does not fall (a shifted full
 * step doubled while it keeps rising); below a Newton decrement of 1e-18 a
 * last full step ends it.  The covariance is the inverse of
 * the observed information in the frame, mapped to the coefficients as
 * given.  Allocates nothing (the work arrays are on the stack). */
KVT_API int kvt_fit_gumbel1_ns_mle(const double* x, const double* w, size_t n, const double* zl,
                                   size_t kl, const double* zs, size_t ks,
                                   kvt_fit_ns* fit) KVT_NOEXCEPT;

/* The deviance test of a fit against a larger one that nests it. */
typedef struct kvt_fit_ns_test {
    double deviance; /* 2 (loglik_large - loglik_small); a negative one from
                        rounding is 0 */
    int df;          /* npar_large - npar_small */
    double p_value;  /* P(chi-square(df) > deviance), the regularized upper
                        incomplete gamma Q(df / 2, deviance / 2) */
    double aic_small;
    double aic_large;
} kvt_fit_ns_test;

/* The likelihood-ratio test of `small` against `large`, two successful fits
 * of the same sample (same n and weight total), `small`'s covariates a
 * subset of `large`'s (the caller's to ensure: nesting cannot be checked
 * from the fits).  Returns KVT_FIT_OK, KVT_FIT_NULL_POINTER, KVT_FIT_BAD_FIT
 * (a fit not successful, or small's kl or ks above large's, or npar equal)
 * or KVT_FIT_DATA_MISMATCH (n or weight differ); NaN numbers and df 0 on
 * error.  The p-value is exact for every df: the finite sums of the
 * chi-square law of integer degrees (erfc and e^(-x) x^k / Gamma terms). */
KVT_API int kvt_fit_ns_compare(const kvt_fit_ns* small, const kvt_fit_ns* large,
                               kvt_fit_ns_test* out) KVT_NOEXCEPT;

/* The effective return level at covariate values zl[0..kl-1], zs[0..ks-1]:
 *   x_q(z) = mu(z) + beta(z) y_q,  y_q = kvt_cdf_gumbel1_Qinv(q, 1, 1),
 * (for kl = ks = 0 the stationary return level), with se^2 = g cov g^T, g
 * its gradient in the coefficients, and the delta interval x_q -+ z se (z
 * the standard normal quantile of (1 + level) / 2).  Arguments, out and the
 * intervals bits as for kvt_fit_gumbel1_return_level; only the delta
 * interval is computed (the profile bit is cleared in out->intervals and
 * profile is NaN).  zl (zs) may be NULL where kl (ks) is 0.
 * Returns KVT_FIT_OK, KVT_FIT_NULL_POINTER, KVT_FIT_BAD_FIT,
 * KVT_FIT_BAD_PROBABILITY, KVT_FIT_BAD_LEVEL (when an interval is asked for),
 * KVT_FIT_BAD_VALUE (a covariate not finite) or KVT_FIT_OUT_OF_RANGE (the
 * level or its standard error beyond DBL_MAX). */
KVT_API int kvt_fit_gumbel1_ns_return_level(const kvt_fit_ns* fit, const double* zl,
                                            const double* zs, double q, double level,
                                            unsigned intervals,
                                            kvt_fit_return_level* out) KVT_NOEXCEPT;

/* The residuals r[i] = (x[i] - mu_i) / beta_i, standard Gumbel under the
 * model, for the sample of the fit (x, zl, zs as passed to it, n entries;
 * any sample works, the fit's or a new one).  Returns KVT_FIT_OK,
 * KVT_FIT_NULL_POINTER, KVT_FIT_BAD_FIT or KVT_FIT_BAD_VALUE (every r[i]
 * NaN then). */
KVT_API int kvt_fit_gumbel1_ns_residuals(const kvt_fit_ns* fit, const double* x, const double* zl,
                                         const double* zs, size_t n, double* r) KVT_NOEXCEPT;

#if defined(__cplusplus)
}
#endif

#endif /* KVT_NONSTATIONARY_H */
