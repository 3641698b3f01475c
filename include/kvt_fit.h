// SPDX-License-Identifier: MIT
/*
 * kvt_fit.h - fitting the type-1 Gumbel distribution to a sample of maxima.
 *
 * This header is plain C99 and C++11; it declares functions with C linkage.
 *
 * The model is the one of kvt_cdf.h in location/scale form,
 *
 *   P(x) = exp(-exp(-(x - mu) / beta)),      a = 1 / beta,  ln b = mu / beta,
 *
 * fitted to a sample x[0..n-1] of block maxima (annual maxima of river flow,
 * sea level, wind speed), optionally with frequency weights w[0..n-1].
 *
 *   kvt_fit_gumbel1_mle           maximum likelihood: estimates, log-likelihood,
 *                                 covariance from the inverse observed information
 *   kvt_fit_gumbel1_lmom          L-moments: estimates and their asymptotic covariance
 *   kvt_fit_gumbel1_return_level  the level exceeded with probability q per block,
 *                                 its standard error, the delta-method interval and
 *                                 (maximum likelihood) the profile-likelihood interval
 *   kvt_fit_gumbel1_parameter_interval  the same intervals for mu and for beta
 *   kvt_fit_gumbel1_exact_interval  exact conditional intervals for mu, beta or a
 *                                 return level (unweighted samples, any n >= 2)
 *   kvt_fit_gumbel1_exceedance    the exceedance probability of a level, per block
 *                                 and within a design life of L blocks, its
 *                                 return period, with delta and exact intervals
 *   kvt_fit_design_probability    the per-block probability of a design-life risk
 *   kvt_fit_status_message        a message for each status code
 *
 * Weights: w == NULL gives every value weight 1.  Otherwise w[i] >= 0 is the
 * number of times x[i] occurs (binned data, bootstrap resampling); weights
 * need not be integers.  A weighted sample is the same sample as the one
 * with each value repeated w[i] times: the estimates, log-likelihood and
 * covariance agree with the repeated sample to rounding.  Entries of weight
 * 0 take no part (their values are still checked).  The sample size is
 * W = the sum of the weights, at least 2 (weights normalised to sum to 1
 * are refused with KVT_FIT_SMALL_WEIGHT: multiply them by the sample size).
 * The estimates do not depend on the weights' scale (beyond the unbiased
 * W (W - 1) of the L-moments), also where W passes DBL_MAX (weight is then
 * +inf, the covariance and standard errors still scale as 1 / W and
 * 1 / sqrt(W)).
 *
 * Maximum likelihood (see docs/fit.md for the derivation):
 *   the scale solves  beta = xbar - sum w x e^(-x/beta) / sum w e^(-x/beta),
 *   an equation with one root for any sample with two distinct values; it
 *   is solved by a safeguarded Halley iteration inside a bracket that the
 *   sample provides, started from the moment estimate, so it always
 *   converges (there is no "did not converge" outcome).  Then
 *   mu = -beta ln(sum w e^(-x/beta) / W).  The values are taken relative to
 *   the smallest one and divided by a power of two near the range, so data
 *   far from 0 lose nothing and scaling the data by a power of two scales mu
 *   and beta exactly; the sums are compensated.
 *   cov = (observed information)^-1, which at the estimate is
 *     beta^2 / (W (1 + V)) * [[1 + V + G^2, -G], [-G, 1]]
 *   with V and G from the sample (docs/fit.md).
 *
 * L-moments: l1 = the mean, l2 from the unbiased probability-weighted moment
 *   of the sorted sample; beta = l2 / ln 2, mu = l1 - gamma beta (gamma the
 *   Euler-Mascheroni constant); cov = beta^2 / W * C with the constant
 *   matrix C of the Gumbel law's asymptotic L-moment covariance
 *   (docs/fit.md).  Allocates a sorted copy (n entries).
 *
 * Return levels: x_q = mu + beta * kvt_cdf_gumbel1_Qinv(q, 1, 1), for any q
 *   in (0, 1) (the T-block return level is q = 1 / T).  se^2 = (1, y) cov
 *   (1, y)^T with y = Qinv(q, 1, 1); the delta interval is x_q -+ z se with
 *   z the standard normal quantile of (1 + level) / 2; the profile interval
 *   is the set of levels whose profile log-likelihood lies within z^2 / 2 of
 *   the maximum (chi-square with one degree of freedom at level).
 *
 * Accuracy, against 60-digit MPFR references on generated samples (n from 2
 * to 10^5 in the test suite, 10^6 and 10^7 on request; shifts up to 10^9
 * spreads, spreads from 1e-300 to 1e300, uneven weights) and a real series,
 * tests/test_fit.cpp:
 *   mu, beta and x_q within 1e-14 (|value| + beta); the log-likelihood
 *   within 1e-14 (|loglik| + W); standard errors and covariance within
 *   2e-13 relative (the covariance as the rounding of beta^2 gives it where
 *   beta^2 leaves the doubles); the ends of both intervals within 2e-13
 *   (|end| + beta).  Worst measured: see docs/fit.md.
 *
 * Errors: every function returns a kvt_fit_status; on anything but
 * KVT_FIT_OK the output structure holds NaN in every number and, for an
 * offending entry, its index in `index`.  A fit never reports success with
 * a NaN.
 *
 * Floating-point environment: round-to-nearest is assumed; the functions
 * neither read nor clear the status flags.  Thread safety: reentrant; no
 * state is kept, the allocations are the sorted copy of the L-moments and
 * the quadrature nodes of the exact intervals.
 */
#ifndef KVT_FIT_H
#define KVT_FIT_H

#include <stddef.h>

#include "kvt_cdf.h" /* KVT_API, KVT_NOEXCEPT */

#if defined(__cplusplus)
extern "C" {
#endif

/* Status codes.  The numbers are part of the interface. */
typedef enum kvt_fit_status {
    KVT_FIT_OK = 0,
    KVT_FIT_NULL_POINTER = 1,     /* a required pointer is NULL */
    KVT_FIT_TOO_FEW = 2,          /* n < 2 */
    KVT_FIT_BAD_VALUE = 3,        /* x[index] is NaN or infinite */
    KVT_FIT_BAD_WEIGHT = 4,       /* w[index] is negative, NaN or infinite */
    KVT_FIT_ALL_EQUAL = 5,        /* every value of positive weight is the same */
    KVT_FIT_BAD_PROBABILITY = 6,  /* q is not in (0, 1) */
    KVT_FIT_BAD_LEVEL = 7,        /* the confidence level is not in (0, 1) */
    KVT_FIT_NO_MEMORY = 8,        /* the sorted copy could not be allocated */
    KVT_FIT_DATA_MISMATCH = 9,    /* the sample is not the one the fit was made from */
    KVT_FIT_BAD_FIT = 10,         /* the fit structure holds no successful fit */
    KVT_FIT_OUT_OF_RANGE = 11,    /* beta would be below DBL_MIN or above DBL_MAX, mu
                                     infinite, or the covariance not computable: a spread
                                     near the ends of the doubles, or weights some 2^960
                                     apart (a far value of tiny weight) */
    KVT_FIT_SMALL_WEIGHT = 12,    /* the weights sum to less than 2 (weights count
                                     observations; relative weights summing to 1 are
                                     refused rather than read as one observation) */
    KVT_FIT_NO_CONVERGENCE = 13,  /* a search (the scale's, an interval end's) failed:
                                     a guard, never seen; no number comes with it */
    KVT_FIT_BAD_PARAMETER = 14,   /* not KVT_FIT_PARAMETER_MU or KVT_FIT_PARAMETER_BETA
                                     (or, for kvt_fit_gumbel1_exact_interval, _LEVEL) */
    KVT_FIT_WEIGHTED = 15,        /* exact intervals need an unweighted sample (w NULL) */
    KVT_FIT_BAD_BLOCKS = 16       /* the number of blocks is not finite or below 1 */
} kvt_fit_status;

/* The message for a status code, a static string ("unknown status" for a
 * number not listed above).  Never NULL. */
KVT_API const char* kvt_fit_status_message(int status) KVT_NOEXCEPT;

typedef enum kvt_fit_method {
    KVT_FIT_METHOD_NONE = 0,  /* no successful fit */
    KVT_FIT_METHOD_MLE = 1,
    KVT_FIT_METHOD_LMOM = 2
} kvt_fit_method;

/* A fitted type-1 Gumbel law. */
typedef struct kvt_fit_gumbel1 {
    int method;       /* kvt_fit_method */
    size_t n;         /* entries in the sample, weight-0 ones included */
    double weight;    /* W, the sum of the weights (n without weights) */
    double mu;        /* location */
    double beta;      /* scale, > 0 */
    double a;         /* 1 / beta, the a of kvt_cdf.h (+inf for a subnormal beta) */
    double ln_b;      /* mu / beta; b = exp(ln_b) overflows for ln_b > 709.78 */
    double loglik;    /* log-likelihood of the sample at (mu, beta) as stored here */
    double cov[2][2]; /* covariance of (mu, beta): [0][0] var mu, [0][1] = [1][0] cov,
                         [1][1] var beta; +inf where beta^2 exceeds DBL_MAX */
    double se_mu;     /* sqrt(cov[0][0]), finite also where beta^2 overflows */
    double se_beta;   /* sqrt(cov[1][1]), likewise */
    size_t index;     /* on KVT_FIT_BAD_VALUE or KVT_FIT_BAD_WEIGHT, the entry at fault */
    /* Internal: the estimates relative to the sample's reference point, used by
     * the profile-likelihood interval.  Not for callers. */
    double internal_[8];
} kvt_fit_gumbel1;

/* Maximum-likelihood fit.
 *   x       the values, n of them (finite)
 *   w       frequency weights (finite, >= 0), or NULL for all 1
 *   n       number of entries
 *   fit     the result (required)
 * Returns KVT_FIT_OK, or KVT_FIT_NULL_POINTER (fit NULL, or x NULL with n >= 2),
 * KVT_FIT_TOO_FEW (n < 2, x NULL or not), KVT_FIT_SMALL_WEIGHT (weights
 * summing to less than 2),
 * KVT_FIT_BAD_VALUE, KVT_FIT_BAD_WEIGHT (index of the first bad entry in
 * fit->index) or KVT_FIT_ALL_EQUAL (no maximum-likelihood estimate exists:
 * the likelihood grows without bound as beta -> 0) or KVT_FIT_OUT_OF_RANGE
 * (or KVT_FIT_NO_CONVERGENCE, a guard that is never reached).
 * Allocates nothing. */
KVT_API int kvt_fit_gumbel1_mle(const double* x, const double* w, size_t n,
                                kvt_fit_gumbel1* fit) KVT_NOEXCEPT;

/* L-moment fit; arguments and errors as for kvt_fit_gumbel1_mle, plus
 * KVT_FIT_NO_MEMORY.  KVT_FIT_ALL_EQUAL: the scale would be 0.  loglik is
 * the log-likelihood at the L-moment estimate as stored in fit (mu and beta
 * rounded to doubles). */
KVT_API int kvt_fit_gumbel1_lmom(const double* x, const double* w, size_t n,
                                 kvt_fit_gumbel1* fit) KVT_NOEXCEPT;

/* Which intervals kvt_fit_gumbel1_return_level computes (or them). */
#define KVT_FIT_INTERVAL_DELTA 1u
#define KVT_FIT_INTERVAL_PROFILE 2u
#define KVT_FIT_INTERVAL_BOTH 3u

/* Default confidence level. */
#define KVT_FIT_DEFAULT_LEVEL 0.95

/* A return level and its uncertainty.  Numbers not computed are NaN. */
typedef struct kvt_fit_return_level {
    double q;           /* exceedance probability per block, 1 / T */
    double x;           /* the level: Q(x) = q under the fitted law */
    double se;          /* delta-method standard error of x */
    double level;       /* the confidence level of the intervals */
    double delta[2];    /* x -+ z se, z the normal quantile of (1 + level) / 2 */
    double profile[2];  /* profile-likelihood interval (maximum likelihood only) */
    unsigned intervals; /* the KVT_FIT_INTERVAL_ bits of the intervals computed */
} kvt_fit_return_level;

/* Return level for exceedance probability q in (0, 1) from a successful fit.
 *   fit        from kvt_fit_gumbel1_mle or kvt_fit_gumbel1_lmom
 *   x, w, n    the same sample as for the fit; read only for the profile
 *              interval of a maximum-likelihood fit (x may be NULL otherwise)
 *   q          exceedance probability, 1 / T for the T-block return level
 *   level      confidence level in (0, 1), e.g. KVT_FIT_DEFAULT_LEVEL
 *   intervals  KVT_FIT_INTERVAL_ bits; the profile bit is ignored for an
 *              L-moment fit (its profile stays NaN)
 *   out        the result (required)
 * Returns KVT_FIT_OK, KVT_FIT_NULL_POINTER, KVT_FIT_BAD_FIT, KVT_FIT_BAD_PROBABILITY,
 * KVT_FIT_BAD_LEVEL (checked only when an interval is asked for), or
 * KVT_FIT_DATA_MISMATCH when n, the weight total, the extremes or the mean
 * differ from the fit's, or KVT_FIT_OUT_OF_RANGE when the level, its
 * standard error or an interval end is beyond DBL_MAX, or
 * KVT_FIT_NO_CONVERGENCE if a profile end's search fails (a guard, never
 * reached in the tests).  On any status but KVT_FIT_OK every number of *out
 * is NaN and out->intervals is 0 (also for a NULL fit).
 * Any q in (0, 1) works, down to the smallest positive double (y = 744.4):
 * the bounds above hold there too (docs/fit.md).
 * The profile interval solves, for each end, a nested pair of safeguarded
 * one-dimensional problems (a few tens of passes over the sample); where
 * the delta interval is narrower than 2^-50 (|x| + beta) the profile
 * interval is the delta interval (they agree within the bound there). */
KVT_API int kvt_fit_gumbel1_return_level(const kvt_fit_gumbel1* fit, const double* x,
                                         const double* w, size_t n, double q, double level,
                                         unsigned intervals,
                                         kvt_fit_return_level* out) KVT_NOEXCEPT;

/* Which parameter kvt_fit_gumbel1_parameter_interval is about. */
#define KVT_FIT_PARAMETER_MU 0
#define KVT_FIT_PARAMETER_BETA 1

/* A parameter's estimate and its uncertainty.  Numbers not computed are NaN. */
typedef struct kvt_fit_parameter_interval {
    int parameter;      /* KVT_FIT_PARAMETER_MU or KVT_FIT_PARAMETER_BETA */
    double estimate;    /* fit->mu or fit->beta */
    double se;          /* fit->se_mu or fit->se_beta */
    double level;       /* the confidence level of the intervals */
    double delta[2];    /* estimate -+ z se (Wald), z the normal quantile of (1 + level) / 2 */
    double profile[2];  /* profile-likelihood interval (maximum likelihood only) */
    unsigned intervals; /* the KVT_FIT_INTERVAL_ bits of the intervals computed */
} kvt_fit_parameter_interval;

/* Confidence intervals for mu or beta from a successful fit (since 1.3).
 *   fit, x, w, n, level, intervals, out   as for kvt_fit_gumbel1_return_level
 *   parameter  KVT_FIT_PARAMETER_MU or KVT_FIT_PARAMETER_BETA
 * The profile interval of mu is the set of locations whose likelihood,
 * maximised over beta, lies within z^2 / 2 of the maximum (the location is
 * the level of y = 0, the return level of q = 1 - 1/e, and shares its
 * search); that of beta maximises over mu, which has a closed form, so each
 * end solves one convex equation in beta.  Bounds: the ends within 2e-13
 * (|end| + beta), as for the return levels (docs/fit.md).
 * Returns the statuses of kvt_fit_gumbel1_return_level, plus
 * KVT_FIT_BAD_PARAMETER; on any status but KVT_FIT_OK every number of *out
 * is NaN and out->intervals is 0. */
KVT_API int kvt_fit_gumbel1_parameter_interval(const kvt_fit_gumbel1* fit, const double* x,
                                               const double* w, size_t n, int parameter,
                                               double level, unsigned intervals,
                                               kvt_fit_parameter_interval* out) KVT_NOEXCEPT;

/* Exact conditional intervals (since 1.4).
 *
 * The Gumbel law is a location-scale family, so for the estimates
 * (mu^, beta^) of kvt_fit_gumbel1_mle or kvt_fit_gumbel1_lmom the
 * quantities T = beta^ / beta, (mu^ - mu) / beta^ and (x_q - mu^) / beta^
 * have distributions free of (mu, beta), and given the configuration
 * a_i = (x_i - mu^) / beta^ (whose distribution is free of them too) they
 * are known exactly at every n.  With b_i = a_i - min a, B = sum b_i and
 * R(t) = sum exp(-b_i t), the density of T given a is proportional to
 *   h(t) = t^(n-2) exp(-t B) R(t)^-n,
 * and, given T = t, exp((mu - mu^) / beta) is gamma distributed with shape
 * n, so that for the level x_q = mu + beta y (y = -ln(-ln(1 - q)))
 *   P((x_q - mu^) / beta^ <= w | a) = int h(t) P_n(exp(-a_min t) R(t) e^(w t - y)) dt
 *                                      / int h(t) dt,
 * P_n the regularised lower incomplete gamma function of shape n (docs/fit.md
 * derives both).  An interval built from these conditional laws covers
 * the true value with probability exactly `level` given a, hence also
 * unconditionally, at every n; it needs no large-sample approximation.
 *
 * The integrals are evaluated by Gauss-Legendre quadrature on panels in
 * ln t that follow the integrand (halved where the incomplete gamma
 * function rises), the ends found by bracketed Newton searches with
 * bisection that always converge (their cap, a guard never reached, gives
 * KVT_FIT_NO_CONVERGENCE and NaN).
 * Accuracy: the ends within 1e-11 (|end| + beta) of a long-double
 * evaluation of the same integrals by other rules and of the closed form
 * of n = 2 (tests/test_exact.cpp; worst measured 7.5e-14, docs/fit.md).
 * Cost: of order n exponentials per quadrature node, a few hundred nodes
 * per evaluation and some ten evaluations per end.  The nodes and a table
 * of the points visited (some 10^4 to 10^5 doubles) are allocated for the call
 * (KVT_FIT_NO_MEMORY if they cannot be). */

/* Which quantity kvt_fit_gumbel1_exact_interval is about: mu, beta (the
 * KVT_FIT_PARAMETER_ values) or the return level of q. */
#define KVT_FIT_PARAMETER_LEVEL 2

/* The exact interval bit of kvt_fit_exceedance (kvt_fit_gumbel1_exceedance). */
#define KVT_FIT_INTERVAL_EXACT 4u

/* The exact conditional interval of mu, beta or the return level x_q.
 *   fit        a successful fit of the sample (maximum likelihood or
 *              L-moments: the conditional laws hold for either, each with
 *              its own estimates and configuration)
 *   x, n       the sample the fit was made from (required)
 *   w          must be NULL: weighted samples are refused (KVT_FIT_WEIGHTED),
 *              the conditional argument needing the n values themselves
 *   parameter  KVT_FIT_PARAMETER_MU, KVT_FIT_PARAMETER_BETA or
 *              KVT_FIT_PARAMETER_LEVEL
 *   q          exceedance probability in (0, 1) of the level (read only for
 *              KVT_FIT_PARAMETER_LEVEL; mu is the level of q = 1 - 1/e)
 *   level      confidence level in (0, 1); the interval is equal-tailed:
 *              P(true value < ends[0] | a) = P(true value > ends[1] | a)
 *              = (1 - level) / 2
 *   ends       the interval, ends[0] < ends[1] (required)
 * Returns KVT_FIT_OK, or KVT_FIT_NULL_POINTER (fit, x or ends NULL),
 * KVT_FIT_BAD_FIT, KVT_FIT_WEIGHTED, KVT_FIT_BAD_PARAMETER,
 * KVT_FIT_BAD_PROBABILITY, KVT_FIT_BAD_LEVEL, KVT_FIT_DATA_MISMATCH (the
 * fit made again from x, n differs from *fit, or *fit was weighted),
 * KVT_FIT_OUT_OF_RANGE (an end beyond the doubles), KVT_FIT_NO_MEMORY or
 * KVT_FIT_NO_CONVERGENCE (a guard); on any status but KVT_FIT_OK both
 * ends are NaN. */
KVT_API int kvt_fit_gumbel1_exact_interval(const kvt_fit_gumbel1* fit, const double* x,
                                           const double* w, size_t n, int parameter, double q,
                                           double level, double ends[2]) KVT_NOEXCEPT;

/* How often a level is exceeded.  Numbers not computed are NaN. */
typedef struct kvt_fit_exceedance {
    double x;           /* the level */
    double blocks;      /* L, the design life in blocks (1: a single block) */
    double y;           /* (x - mu) / beta, the level in the fitted law's units */
    double ln_q;        /* ln Q(x), the log of the exceedance probability per block */
    double period;      /* 1 / Q(x), the return period in blocks (+inf beyond DBL_MAX) */
    double ln_risk;     /* ln(1 - P(x)^L): the log of the probability that x is
                           exceeded at least once in L blocks */
    double risk;        /* 1 - P(x)^L (0 where it underflows) */
    double level;       /* the confidence level of the intervals */
    double se_y;        /* delta-method standard error of y */
    /* Intervals of ln_q and of ln_risk (ascending; the period's interval is
     * exp(-ln_q[1]), exp(-ln_q[0])): the delta one is y -+ z se_y carried
     * through the decreasing ln Q, the exact one inverts the exact
     * conditional interval of the return level. */
    double delta_ln_q[2];
    double exact_ln_q[2];
    double delta_ln_risk[2];
    double exact_ln_risk[2];
    unsigned intervals; /* the KVT_FIT_INTERVAL_DELTA and _EXACT bits computed */
} kvt_fit_exceedance;

/* The exceedance probability of level x_level under a successful fit, per
 * block and within `blocks` blocks (the maximum of L blocks is Gumbel with
 * location mu + beta ln L), with its return period and intervals.
 *   fit, x, w, n   as for kvt_fit_gumbel1_exact_interval; x is read only
 *                  for the exact interval (w must then be NULL)
 *   x_level        any finite level: ln_q and ln_risk stay finite and
 *                  accurate far beyond the record (ln Q(x) = -(x - mu) / beta
 *                  to first order there), also where Q underflows
 *   blocks         L >= 1, finite (need not be an integer)
 *   level          confidence level in (0, 1) (checked when an interval is
 *                  asked for)
 *   intervals      KVT_FIT_INTERVAL_DELTA | KVT_FIT_INTERVAL_EXACT (the
 *                  profile bit is ignored)
 *   out            the result (required)
 * Returns KVT_FIT_OK, KVT_FIT_NULL_POINTER, KVT_FIT_BAD_FIT,
 * KVT_FIT_BAD_VALUE (x_level not finite), KVT_FIT_BAD_BLOCKS,
 * KVT_FIT_BAD_LEVEL, KVT_FIT_OUT_OF_RANGE (y beyond the doubles, or a
 * covariance that is +inf: beta^2 beyond DBL_MAX), or, for
 * the exact interval, the statuses of kvt_fit_gumbel1_exact_interval; on
 * any status but KVT_FIT_OK every number of *out is NaN and out->intervals
 * is 0. */
KVT_API int kvt_fit_gumbel1_exceedance(const kvt_fit_gumbel1* fit, const double* x,
                                       const double* w, size_t n, double x_level, double blocks,
                                       double level, unsigned intervals,
                                       kvt_fit_exceedance* out) KVT_NOEXCEPT;

/* The per-block exceedance probability q = 1 - (1 - risk)^(1 / blocks)
 * whose return level is exceeded with probability `risk` within `blocks`
 * blocks (the design level: pass q to kvt_fit_gumbel1_return_level and
 * kvt_fit_gumbel1_exact_interval).  risk in (0, 1), blocks >= 1 finite;
 * NaN otherwise.  Within 2 ulp (computed as -expm1(log1p(-risk) / blocks)). */
KVT_API double kvt_fit_design_probability(double risk, double blocks) KVT_NOEXCEPT;

#if defined(__cplusplus)
}
#endif

#endif /* KVT_FIT_H */
