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
 *   kvt_fit_plotting_positions    the empirical probabilities of a sample's values
 *                                 (Weibull, Gringorten, Cunnane, Hazen, Blom), weighted
 *   kvt_fit_gumbel1_exact_interval  exact conditional intervals for mu, beta or a
 *                                 return level (unweighted samples, any n >= 2)
 *   kvt_fit_gumbel1_exceedance    the exceedance probability of a level, per block
 *                                 and within a design life of L blocks, its
 *                                 return period, with delta and exact intervals
 *   kvt_fit_design_probability    the per-block probability of a design-life risk
 *   kvt_fit_order_statistic_band  pointwise bands of the order statistics of n
 *                                 uniforms (Beta quantiles), for P-P and Q-Q plots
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
 *   (docs/fit.md).  Allocates a sorted copy of the positive-weight values
 *   and a buffer of the same size, twice the input (x, and w if given).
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
 * state is kept, the only allocations are the L-moments' sorted copy, its
 * buffer and 46 KiB of counts for the sort, the permutation of
 * kvt_fit_plotting_positions, the arrays of kvt_fit_gumbel1_gof and the
 * quadrature nodes of the exact intervals.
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
                                     (for a GEV fit: nor KVT_FIT_PARAMETER_XI; for
                                     kvt_fit_gumbel1_exact_interval: nor _LEVEL) */
    KVT_FIT_BAD_RULE = 15,        /* not one of the KVT_FIT_PLOT_ rules (since 1.4) */
    KVT_FIT_WEIGHTED = 16,        /* the method needs an unweighted sample (weights all 1 or
                                     none): the goodness-of-fit tests, the exact
                                     intervals (since 1.4) */
    KVT_FIT_FEW_DISTINCT = 17,    /* GEV fit: fewer than three distinct values of
                                     positive weight (since 1.4) */
    KVT_FIT_END_AT_MAXIMUM = 18,  /* GEV maximum likelihood: the likelihood keeps rising
                                     as xi -> -1 with the upper end point closing on the
                                     sample maximum; no maximum with xi > -1 (since 1.4) */
    KVT_FIT_BAD_BLOCKS = 19,      /* the number of blocks is not finite or below 1
                                     (since 1.4) */
    KVT_FIT_COLLINEAR = 20,       /* nonstationary fit: covariates linearly dependent
                                     with the constant (since 1.4) */
    KVT_FIT_CONSTANT_COVARIATE = 21, /* nonstationary fit: a covariate takes one value
                                     (since 1.4) */
    KVT_FIT_UNBOUNDED = 22        /* nonstationary fit: the likelihood grows without bound
                                     as a scale tends to 0 (since 1.4) */
} kvt_fit_status;

/* The message for a status code, a static string ("unknown status" for a
 * number not listed above).  Never NULL. */
KVT_API const char* kvt_fit_status_message(int status) KVT_NOEXCEPT;

typedef enum kvt_fit_method {
    KVT_FIT_METHOD_NONE = 0,  /* no successful fit */
    KVT_FIT_METHOD_MLE = 1,
    KVT_FIT_METHOD_LMOM = 2
} kvt_fit_method;

/* What a successful fit keeps for its return levels and intervals, beside
 * its public numbers: the sample's frame and the estimates in it.  The
 * values are used as u = (x - origin) / 2^scale_exp, the weights in units
 * of 2^weight_exp; the frame's numbers also identify the sample again when
 * it is passed for a profile interval (KVT_FIT_DATA_MISMATCH otherwise).
 *
 * A caller that keeps a fit (a binding, a file) keeps these nine numbers
 * with the public ones and restores all of them, bit for bit, before
 * passing the structure back; any other change makes the interval functions
 * wrong or refuse it.  The interval functions refuse with KVT_FIT_BAD_FIT a
 * structure whose exponents are outside the ranges below, which is what a
 * structure filled by releases 1.2 and 1.3 (whose state packed the two
 * exponents into one double) holds unless both are 0, when it reads the
 * same.  On any status but KVT_FIT_OK every number of it is NaN and both
 * exponents are 0. */
typedef struct kvt_fit_gumbel1_state {
    double origin;    /* the smallest value of positive weight */
    int scale_exp;    /* the frame's scale 2^scale_exp, |scale_exp| <= 1100: near the range */
    int weight_exp;   /* even, in [0, 1100]; 0 unless the weights sum past 2^500 */
    double mu_u;      /* (mu - origin) / 2^scale_exp, before the rounding of mu */
    double beta_u;    /* beta / 2^scale_exp, likewise */
    double v;         /* maximum likelihood: the V of the covariance (docs/fit.md); */
    double g;         /*   G likewise; both NaN for an L-moment fit */
    double mean_u;    /* the weighted mean of u */
    double weight_u;  /* W / 2^weight_exp */
} kvt_fit_gumbel1_state;

/* The state shares its bytes with the member internal_ of releases 1.2 and
 * 1.3 through an anonymous union (C11 and C++; an extension that GCC, Clang
 * and MSVC accept in C99).  A C99 compiler without it gets a named member
 * kvt_state_ instead, of the same layout: use fit->kvt_state_.state there. */
#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L)
#define KVT_FIT_EXTENSION
#define KVT_FIT_UNION_NAME
#elif defined(__GNUC__) || defined(__clang__)
#define KVT_FIT_EXTENSION __extension__
#define KVT_FIT_UNION_NAME
#elif defined(_MSC_VER)
#define KVT_FIT_EXTENSION
#define KVT_FIT_UNION_NAME
#else
#define KVT_FIT_EXTENSION
#define KVT_FIT_UNION_NAME kvt_state_
#endif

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
    /* What the intervals are computed from (above).  internal_ is the name
     * releases 1.2 and 1.3 gave the same 64 bytes; it is kept so that their
     * programs build unchanged, and is not to be used. */
    KVT_FIT_EXTENSION union {
        kvt_fit_gumbel1_state state;
        double internal_[8];
    } KVT_FIT_UNION_NAME;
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
 * one-dimensional problems, from moments of one pass over the sample where
 * a series in them holds (three passes for both ends), else with a pass a
 * step (a few tens of passes: short samples, the far tail); where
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

/* Plotting-position rules (since 1.4): the i-th smallest of n distinct
 * values, weights 1, gets the non-exceedance probability
 * (i - alpha) / (n + 1 - 2 alpha), and the i-th largest the same
 * exceedance probability. */
typedef enum kvt_fit_plotting_rule {
    KVT_FIT_PLOT_WEIBULL = 0,    /* alpha = 0:    i / (n + 1) */
    KVT_FIT_PLOT_GRINGORTEN = 1, /* alpha = 0.44: (i - 0.44) / (n + 0.12) */
    KVT_FIT_PLOT_CUNNANE = 2,    /* alpha = 0.4:  (i - 0.4) / (n + 0.2) */
    KVT_FIT_PLOT_HAZEN = 3,      /* alpha = 0.5:  (i - 0.5) / n */
    KVT_FIT_PLOT_BLOM = 4        /* alpha = 3/8:  (i - 0.375) / (n + 0.25) */
} kvt_fit_plotting_rule;

/* Plotting positions of a weighted sample (since 1.4).
 *   x, w, n     the values (finite) and frequency weights (finite, >= 0; NULL
 *               for all 1), n entries (n = 0: nothing to do)
 *   rule        a kvt_fit_plotting_rule
 *   exceedance  0: non-exceedance probabilities P(X <= x[i]); otherwise
 *               exceedance probabilities P(X > x[i]) (1 / return period)
 *   p           p[i], the position of x[i], in input order (required for n > 0)
 *   index       on KVT_FIT_BAD_VALUE or KVT_FIT_BAD_WEIGHT the entry at
 *               fault; may be NULL
 * With B the weight of the values below x[i], A that of the values above
 * and G that of the values equal to it (x[i]'s own included), W = A + G + B,
 *   non-exceedance  p[i] = (B + (G + 1) / 2 - alpha) / (W + 1 - 2 alpha),
 *   exceedance      p[i] = (A + (G + 1) / 2 - alpha) / (W + 1 - 2 alpha):
 * the mean of the positions that the G repeats of the value take among the
 * W.  So equal values share one position (the mean of theirs, as mid-ranks
 * do), a weight-1 sample of distinct values gets the formulas above, and a
 * sample of integer weights gets exactly the positions of the sample with
 * each value repeated w[i] times.  For any positive weights the exact
 * position lies in (0, 1) and its double in [0, 1]: 1 only where a value's
 * weight is below 2^-53 of the total (0 only by underflow), and the other
 * form then gives it to full precision.  An entry of weight 0 gets NaN (it
 * takes no part).
 * Weights beyond 2^900 are counted in units of a power of two, the constants
 * with them (the same positions).
 * Accuracy: where the weights are integers summing to less than 2^47 (no
 * weights included), each position is the exact rational rounded once;
 * otherwise the sums of weights are compensated, and a position is within
 * 4 ulps of the formula at the weights given.
 * Returns KVT_FIT_OK, KVT_FIT_NULL_POINTER (x or p NULL with n > 0),
 * KVT_FIT_BAD_RULE, KVT_FIT_BAD_VALUE, KVT_FIT_BAD_WEIGHT (the first bad
 * entry in *index) or KVT_FIT_NO_MEMORY (a permutation of n entries is
 * allocated); on any status but KVT_FIT_OK every p[i] is NaN. */
KVT_API int kvt_fit_plotting_positions(const double* x, const double* w, size_t n, int rule,
                                       int exceedance, double* p,
                                       size_t* index) KVT_NOEXCEPT;
/* Pointwise bands of the order statistics (since 1.4): the i-th smallest
 * of n independent uniforms follows Beta(i, n + 1 - i), and its band at a
 * confidence level is that law's quantiles at (1 - level) / 2 and
 * (1 + level) / 2.  On a probability plot these are the bands of the
 * plotting positions; mapped through a fitted quantile function (which is
 * monotone) they are the bands of the quantile plot.
 *   n           the sample size (n = 0: nothing to do)
 *   level       the confidence level, in (0, 1) (0.95 for 95% bands)
 *   exceedance  0: lo[i], hi[i] bound the non-exceedance probability
 *               P(X <= x) of the (i+1)-th smallest of n values, a
 *               Beta(i + 1, n - i) variable; otherwise they bound its
 *               exceedance probability P(X > x), Beta(n - i, i + 1) (the
 *               order of kvt_fit_plotting_positions for a sorted sample)
 *   lo, hi      n ends each (required for n > 0), 0 <= lo[i] <= hi[i] <= 1
 *               (apart and inside unless the level is within rounding of 0
 *               or 1), rising with i (falling in the exceedance form)
 * Both ends are computed as they are, not as 1 - p, so a small exceedance
 * probability keeps its relative precision.
 * Accuracy: each end within 1e-13 relative of the exact quantile (n from 1
 * to 10^5 and levels from 0.5 to 0.999 in the tests, against mpmath).
 * Cost: some ten evaluations of the incomplete beta function per end, each
 * about sqrt(n) terms of a continued fraction or, at the extreme ranks, a
 * sum of at most 32 binomial probabilities: some 7 us per rank at n = 10^5.
 * Returns KVT_FIT_OK, KVT_FIT_NULL_POINTER (lo or hi NULL with n > 0) or
 * KVT_FIT_BAD_LEVEL (level NaN or not in (0, 1)); on any status but
 * KVT_FIT_OK every end written is NaN. */
KVT_API int kvt_fit_order_statistic_band(size_t n, double level, int exceedance, double* lo,
                                         double* hi) KVT_NOEXCEPT;

/* ---------------------------------------------------------------------------
 * Goodness of fit (since 1.4)
 * ---------------------------------------------------------------------------
 *
 * Four tests of whether a sample x_1 <= ... <= x_n (sorted) could come from
 * the Gumbel law fitted to it, with z_i = P(x_i) under the fit:
 *
 *   Anderson-Darling     A^2 = -n - (1/n) sum (2i - 1) ln z_i + (2n + 1 - 2i) ln(1 - z_i)
 *   Cramer-von Mises     W^2 = 1 / (12 n) + sum (z_i - (2i - 1) / (2n))^2
 *   Kolmogorov-Smirnov   D   = max over i of max(i / n - z_i, z_i - (i - 1) / n)
 *   probability-plot     r   = the correlation of the x_i with the standard
 *   correlation (PPCC)         Gumbel quantiles m_i of the Gringorten positions
 *                              (i - 0.44) / (n + 0.12); it needs no fit
 *
 * Large A^2, W^2 and D and small r speak against the law.  The parameters
 * are estimated from the same sample, so the usual tables for a fully
 * specified law do not apply.  But the Gumbel law is a location-scale
 * family and both estimators are equivariant (fitting a x + c gives a mu + c
 * and a beta), so z_i, and with it each statistic, has a null distribution
 * that depends on n and the estimator alone, not on the true mu and beta.
 * The p-values come from that distribution, simulated: `replicates` samples
 * of n standard Gumbel values, each fitted by the fit's method, give the
 * statistics' null distribution at this n, and
 *
 *   p = (1 + #{replicates at least as extreme}) / (1 + replicates),
 *
 * which is exact in the sense of a Monte Carlo test (under the null,
 * P(p <= alpha) <= alpha for every alpha) and within its binomial standard
 * error sqrt(p (1 - p) / replicates) of the exact p-value, reported with it.
 * The samples come from a fixed generator seeded by `seed`, so a call is
 * reproducible; the cost is that of `replicates` fits of
 * n values and their statistics, about 70 ns per simulated value (0.7 s at
 * n = 1000 with the default replicates; docs/fit.md).
 */

/* The tests, indices into the arrays of kvt_fit_gof. */
#define KVT_FIT_GOF_ANDERSON_DARLING 0
#define KVT_FIT_GOF_CRAMER_VON_MISES 1
#define KVT_FIT_GOF_KOLMOGOROV_SMIRNOV 2
#define KVT_FIT_GOF_PPCC 3
#define KVT_FIT_GOF_TESTS 4

/* The replicates used where the caller passes 0: p-values within 0.005. */
#define KVT_FIT_GOF_DEFAULT_REPLICATES 10000

/* The tests' results.  Numbers not computed are NaN. */
typedef struct kvt_fit_gof {
    double statistic[KVT_FIT_GOF_TESTS];     /* A^2, W^2, D, r */
    double p_value[KVT_FIT_GOF_TESTS];       /* simulated, as above */
    double p_value_error[KVT_FIT_GOF_TESTS]; /* sqrt(p (1 - p) / replicates) */
    size_t replicates;                       /* the simulated samples */
} kvt_fit_gof;

/* The four tests of a successful unweighted fit.
 *   fit         from kvt_fit_gumbel1_mle or kvt_fit_gumbel1_lmom on x
 *   x, n        the same sample, in any order (n >= 2)
 *   replicates  simulated samples, or 0 for KVT_FIT_GOF_DEFAULT_REPLICATES
 *   seed        of the simulation
 *   out         the result (required)
 * Returns KVT_FIT_OK, KVT_FIT_NULL_POINTER, KVT_FIT_BAD_FIT,
 * KVT_FIT_WEIGHTED (the fit was weighted: its weight total is not n),
 * KVT_FIT_DATA_MISMATCH (fitting x by the fit's method, unweighted, does
 * not give the fit's mu and beta: another sample, or weights that sum to n
 * but are not all 1), KVT_FIT_NO_MEMORY (a sorted copy of x and the
 * simulation's arrays, about 3 n + 4 replicates doubles), or a status of the
 * fit of x.  On any status but KVT_FIT_OK every number of *out is NaN and
 * out->replicates 0.  Thread-safe; no state is kept between calls. */
KVT_API int kvt_fit_gumbel1_gof(const kvt_fit_gumbel1* fit, const double* x, size_t n,
                                size_t replicates, unsigned long long seed,
                                kvt_fit_gof* out) KVT_NOEXCEPT;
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
#define KVT_FIT_PARAMETER_LEVEL 3 /* 2 is the GEV fit's KVT_FIT_PARAMETER_XI */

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
