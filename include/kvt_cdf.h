// SPDX-License-Identifier: MIT
/*
 * kvt_cdf.h - cumulative distribution functions of the kvt numerical library.
 *
 * This header is plain C99 and C++11; it declares functions with C linkage.
 *
 * ---------------------------------------------------------------------------
 * Type-1 Gumbel (extreme-value type I, "maximum" form): distribution
 * functions kvt_cdf_gumbel1_P and kvt_cdf_gumbel1_Q, quantiles
 * kvt_cdf_gumbel1_Pinv and kvt_cdf_gumbel1_Qinv
 * ---------------------------------------------------------------------------
 *
 *   lower tail   P(x) = exp(-b * exp(-a * x))
 *   upper tail   Q(x) = 1 - P(x)
 *
 * for any real x.  The distribution is proper for a > 0 and b > 0; apart
 * from the domain error of P and Q for b < 0 (NaN, invalid), the functions
 * do not check this.  In the usual location/scale form
 *
 *   P(x) = exp(-exp(-(x - mu) / beta))
 *
 * the parameters convert as
 *
 *   a = 1 / beta,      b = exp(mu / beta)
 *   beta = 1 / a,      mu = ln(b) / a
 *
 * b is a positive normal double only for -708.39 < mu / beta < 709.78.
 * Above that exp(mu / beta) overflows to +inf: P and Q are then 0 and 1 for
 * every finite x, the log forms alike (lnP = -inf, lnQ = -0, the density
 * 0), and the quantiles +inf.  Below it b loses digits, and below
 * -745.13 it is 0.  b only shifts the law by ln(b) / a = mu, so any fit can
 * be evaluated with b = 1 and the location shifted out:
 *
 *   P = kvt_cdf_gumbel1_P(x - mu, 1 / beta, 1)        (Q, lnP, lnQ, pdf, ... alike)
 *   x = mu + kvt_cdf_gumbel1_Pinv(P, 1 / beta, 1)     (Qinv, lnPinv, lnQinv alike)
 *
 * The quantile form, for finite mu and 1 / beta normal, is within
 * (c + 2) * 2^-53 * (|x| + |mu| + beta) of the exact quantile, c being the
 * accuracy constant below: a few ulps of x, unless mu and the standard
 * quantile nearly cancel.  The distribution-function form adds the
 * roundings of x - mu and 1 / beta, at most 2 kappa ulps to first order
 * with kappa of the accuracy bound of P and Q below.
 *
 * The distribution functions (see their declarations below for the special
 * values, accuracy and flags):
 *
 *   kvt_cdf_gumbel1_P(x, a, b) = exp(-w),  kvt_cdf_gumbel1_Q(x, a, b) = -expm1(-w),
 *   w = b * exp(-a * x),
 *
 * so Q is never formed as 1 - P and keeps all its digits down to the
 * smallest subnormal.  w is computed with its relative accuracy wherever it
 * is representable, also where b * exp(-a * x) as written would overflow or
 * underflow on the way (b near DBL_MAX or subnormal, |a x| > 708).
 *
 * The quantiles return x such that the tail probability equals the given
 * one:
 *
 *   kvt_cdf_gumbel1_Pinv(P, a, b) = ln(-b / ln(P))     / a
 *   kvt_cdf_gumbel1_Qinv(Q, a, b) = ln(-b / ln(1 - Q)) / a
 *
 * where ln(1 - Q) is evaluated as log1p(-Q), so a tiny Q keeps all its
 * digits.  Where the quotient -b / ln(.) would overflow or underflow (Q near
 * the smallest subnormal, b near DBL_MAX or subnormal) the logarithm is
 * taken as ln(b) - ln(-ln(.)) instead, so such valid inputs still get their
 * finite, accurate quantile.
 *
 * Which one to call: doubles are dense near 0 and sparse near 1, so a small
 * upper-tail probability Q cannot be passed as P = 1 - Q without losing its
 * digits (all of them below Q = 2^-54, where 1 - Q rounds to 1).  For
 * exceedance probabilities, return periods and the far upper tail pass Q to
 * kvt_cdf_gumbel1_Qinv: the return level for a return period of T years is
 * kvt_cdf_gumbel1_Qinv(1 / T, a, b).  Likewise pass a small P to
 * kvt_cdf_gumbel1_Pinv.
 *
 * Special values (the end points win over everything else, including zero,
 * negative, infinite and NaN a and b; only these exact values are special):
 *
 *   Pinv(1, a, b)  = +inf        Qinv(+-0, a, b) = +inf
 *   Pinv(+-0, a, b) = -inf       Qinv(1, a, b)   = -inf
 *
 * Every other input goes through the formula and gets what IEEE 754
 * arithmetic gives; nothing is validated and nothing is reported:
 *
 *   - a NaN probability or parameter gives NaN;
 *   - P < 0, P > 1 (finite), Q < 0 (finite) or Q > 1 give NaN for b > 0;
 *   - Pinv(+inf, a, b) and Qinv(-inf, a, b) give -inf for a > 0 and finite
 *     b > 0;
 *   - for a probability strictly inside (0, 1): b < 0 gives NaN (or, when
 *     b is so tiny that -b / ln(P) underflows to -0, -inf for a > 0 and
 *     +inf for a < 0, as for b = -0);
 *     b = +-0 gives -inf for a > 0 and +inf for a < 0; a = +-0 gives +-inf
 *     or NaN by IEEE division;
 *   - for a probability strictly inside (0, 1), finite normal b > 0 and
 *     a >= 2^-1000 the result is finite; below that a the quantile itself
 *     can exceed DBL_MAX and overflows to +-inf.
 *
 * Negating a negates the result exactly when rounding to nearest (the
 * default mode) or toward zero.  Under FE_UPWARD and FE_DOWNWARD the last
 * step, the division by a, rounds the two signs in opposite directions, and
 * the two results are neighbouring doubles unless that division is exact.
 *
 * Accuracy (x is the exact quantile of the arguments as given):
 *   For a probability strictly inside (0, 1), a finite b > 0 and a != 0 whose
 *   exact quantile x is finite, the result is within c * 2^-53 * (|x| + 1/|a|)
 *   of x, plus 2^-1075 where |x| < 2^-1022, with c = 3, or c = 6.5 where -b /
 *   ln P leaves the normal range (|a x| > 708), in round-to-nearest and for a
 *   log and log1p within 0.99 ulp that return log1p(y) = y for |y| < 2^-1022.
 * That is a few ulps where |x| is large against the scale 1/a, and an absolute
 * error of a few 2^-53 / |a| near x = 0, where the quantile is ill-conditioned.
 * The largest error measured with glibc is 2.15 (common path) and 2.36
 * (split) in units of 2^-53 (|x| + 1/|a|), apart from subnormal results,
 * where the 2^-1075 term is worth up to 4 units (5.32 measured, inside the
 * bound); see docs/accuracy.md in the source distribution.
 *
 * Floating-point environment: the functions neither read nor clear the
 * floating-point status flags or errno.  The end points raise no flag, even
 * for quiet-NaN a or b.  Elsewhere the flags (invalid, divide-by-zero,
 * overflow, underflow, inexact) and errno are whatever the two logarithm
 * calls and the divisions leave; for example, b = 0 raises divide-by-zero
 * through log(0), and a negative P raises invalid.  Results follow the
 * current rounding mode as the arithmetic does: every step rounds in it.
 * The accuracy stated above is for rounding to nearest.
 *
 * Thread safety: all the functions are pure and reentrant; they hold no
 * state, allocate nothing and may be called from any number of threads at
 * once.
 */
#ifndef KVT_CDF_H
#define KVT_CDF_H

#include <stddef.h>

#include "kvt_version.h" /* KVT_VERSION_MAJOR, _MINOR, _PATCH */

/* KVT_API marks the exported functions.  On ELF and Mach-O it gives them
 * default visibility (everything else in the library is hidden).  On
 * Windows, define KVT_STATIC when linking the static library. */
#if defined(_WIN32) || defined(__CYGWIN__)
#if defined(KVT_STATIC)
#define KVT_API
#elif defined(KVT_BUILDING_LIBRARY)
#define KVT_API __declspec(dllexport)
#else
#define KVT_API __declspec(dllimport)
#endif
#elif defined(__GNUC__) && __GNUC__ >= 4
#define KVT_API __attribute__((visibility("default")))
#else
#define KVT_API
#endif

#if defined(__cplusplus)
#define KVT_NOEXCEPT noexcept
extern "C" {
#else
#define KVT_NOEXCEPT
#endif

/*
 * Lower-tail distribution function: P(x) = exp(-b * exp(-a * x)), the
 * probability of not exceeding x.
 *
 *   x  the level (any double)
 *   a  exponent coefficient, 1 / scale           (a > 0 for a proper law)
 *   b  multiplier, exp(location / scale)          (b > 0 for a proper law)
 *
 * Returns exp(-w) with w = b * exp(-a * x).  For the probability of
 * exceeding x call kvt_cdf_gumbel1_Q, not 1 - P.
 *
 * Special values of P and Q (for finite b > 0 unless stated):
 *
 *   input                            P                Q
 *   any argument NaN                 NaN              NaN
 *   b < 0 (b = -inf too)             NaN              NaN
 *   a > 0, x = +inf                  1                +0
 *   a > 0, x = -inf                  +0               1
 *   a = +-0, finite x                exp(-b)          -expm1(-b)
 *   a = +-0, x = +-inf               NaN              NaN
 *   a = +-inf, x = +-0               NaN              NaN
 *   a = +-inf, x != 0                1 where a x > 0, +0 where a x < 0 (Q: +0, 1)
 *   b = +-0                          1                +0      (NaN where -a x = +inf)
 *   b = +inf                         +0               1       (NaN where -a x = -inf)
 *
 * Q is never -0.  P(x, -a, b) equals P(-x, a, b) bit for bit in every
 * rounding mode, and so does Q, for non-NaN arguments (for a NaN argument
 * the sign of the NaN result may differ, as P(NaN, -1, 1) and
 * P(-NaN, 1, 1) do).  Apart from b < 0, a domain error (NaN, invalid),
 * nothing is validated and nothing else is special: the argument order is
 * that of the quantiles, with x in place of the probability.
 *
 * Accuracy:
 * For finite x and a and a finite b > 0, P and Q are within 3 (1 + kappa)
 * ulps of the exact value for the arguments as given (the ulp of a
 * subnormal result being 2^-1074), where w is the exact b exp(-a x),
 * kappa_P = w (|a x| + 2) and kappa_Q = w / (e^w - 1) (|a x| + 2), in
 * round-to-nearest and for an exp and expm1 within 1 ulp.
 * kappa is the condition of each result on the rounding of a x and of w.
 * So Q is accurate to a few ulps for all small Q (w small), P for all P not
 * far below e^-1; deep in the lower tail P has the condition of its own
 * exponent.  Worst measured with glibc: see docs/accuracy.md in the source
 * distribution.
 *
 * Floating-point environment, in every rounding mode: a result that is
 * normal and strictly inside (0, 1) raises no flag but inexact and leaves
 * errno unchanged; the one exception is a result of DBL_MIN rounded up from
 * a tiny exact value, which raises underflow as IEEE 754 has every tiny
 * inexact result do.  A result of 0, 1 or a subnormal may raise underflow
 * and inexact, and errno may be set to ERANGE; never invalid,
 * divide-by-zero or overflow.  A NaN result raises invalid exactly when it
 * is made from non-NaN arguments (b < 0, 0 * inf); a quiet NaN argument
 * raises nothing.  Results follow the rounding mode as the arithmetic does:
 * every step rounds in it.
 */
KVT_API double kvt_cdf_gumbel1_P(double x, double a, double b) KVT_NOEXCEPT;

/*
 * Upper-tail distribution function: Q(x) = 1 - exp(-b * exp(-a * x)), the
 * probability of exceeding x (exceedance probability; the return period of
 * the level x is 1 / Q for annual maxima).
 *
 *   x, a, b  as for kvt_cdf_gumbel1_P
 *
 * Returns -expm1(-w) with w = b * exp(-a * x): a tiny Q keeps all its digits
 * down to the smallest subnormal.  Special values, accuracy and flags: see
 * kvt_cdf_gumbel1_P.
 */
KVT_API double kvt_cdf_gumbel1_Q(double x, double a, double b) KVT_NOEXCEPT;

/*
 * Lower-tail quantile: the x with P(x) = exp(-b * exp(-a * x)) = P.
 *
 *   P  lower-tail (non-exceedance) probability, in [0, 1]
 *   a  exponent coefficient, 1 / scale           (a > 0 for a proper law)
 *   b  multiplier, exp(location / scale)          (b > 0 for a proper law)
 *
 * Returns ln(-b / ln(P)) / a; +inf for P == 1, -inf for P == +-0.
 * For P close to 1 call kvt_cdf_gumbel1_Qinv(Q, a, b) instead, with the
 * upper-tail probability Q computed directly rather than as 1 - P.
 */
KVT_API double kvt_cdf_gumbel1_Pinv(double P, double a, double b) KVT_NOEXCEPT;

/*
 * Upper-tail quantile: the x with Q(x) = 1 - exp(-b * exp(-a * x)) = Q.
 *
 *   Q  upper-tail (exceedance) probability, in [0, 1]
 *   a  exponent coefficient, 1 / scale           (a > 0 for a proper law)
 *   b  multiplier, exp(location / scale)          (b > 0 for a proper law)
 *
 * Returns ln(-b / log1p(-Q)) / a; +inf for Q == +-0, -inf for Q == 1.
 * Accurate for Q down to the smallest subnormal double.
 */
KVT_API double kvt_cdf_gumbel1_Qinv(double Q, double a, double b) KVT_NOEXCEPT;

/*
 * ---------------------------------------------------------------------------
 * Log forms, the density and the hazard (since 1.2.0, node KVT_1.2)
 * ---------------------------------------------------------------------------
 *
 *   function                    value                          as
 *   kvt_cdf_gumbel1_lnP(x,a,b)    ln P(x) = -w                 -w
 *   kvt_cdf_gumbel1_lnQ(x,a,b)    ln Q(x) = ln(1 - exp(-w))    log(-expm1(-w)) for w < ln 2,
 *                                                              log1p(-exp(-w)) above
 *   kvt_cdf_gumbel1_pdf(x,a,b)    the density a w exp(-w)      a * (w * exp(-w))
 *   kvt_cdf_gumbel1_lnpdf(x,a,b)  ln a + ln w - w              (log(a) + log(w)) - w
 *   kvt_cdf_gumbel1_hazard(x,a,b) density / Q = a w / (e^w - 1)  a * (w / expm1(w))
 *   kvt_cdf_gumbel1_lnPinv(lp,a,b) the x with ln P(x) = lp     ln(-b / lp) / a
 *   kvt_cdf_gumbel1_lnQinv(lq,a,b) the x with ln Q(x) = lq     ln(-b / ln(1 - e^lq)) / a
 *
 * with w = b * exp(-a * x) computed as for P and Q, and the same argument
 * order.  Where w leaves the range of normal doubles, ln w is taken as
 * ln(b) - a x, never through w, so lnQ and lnpdf are finite and accurate
 * wherever their exact value is a finite double: far past the point where Q
 * and the density underflow (lnQ(1000, 1, 1) = -1000), for every b from
 * the smallest subnormal to DBL_MAX.  lnP = -w overflows only where w does.
 * Where w is tiny, ln Q = ln w - w/2 + w^2/24 - ..., which is ln w to the
 * last bit once w is below 2^-1019.  The density and the hazard never
 * overflow on the way: where exp(-w) is subnormal the factors are scaled by
 * powers of two.  The hazard tends to a in the far upper tail, where Q and
 * the density both underflow (hazard(1000, 1, 1) = 1).
 *
 * The density is a density only for a > 0: for a < 0 (a = -inf too) pdf,
 * lnpdf and hazard give NaN and raise invalid, a domain error as b < 0 is;
 * for a = +-0, where P is the constant exp(-b), they give its derivative, 0
 * (lnpdf: -inf).  They never give a negative density.
 *
 * The quantiles take log-probabilities in [-inf, 0].  lnPinv is the tail
 * step of Pinv with ln P = lp, so kvt_cdf_gumbel1_lnPinv(log(P), a, b)
 * equals kvt_cdf_gumbel1_Pinv(P, a, b) bit for bit for every P in [0, 1].
 * lnQinv gives a finite quantile for every finite lq < 0 (for a >= 2^-1000
 * and a normal b > 0 whose quantile is below DBL_MAX), including return
 * periods no double probability can express: the return level of a period
 * of T = 10^400 years is kvt_cdf_gumbel1_lnQinv(-921.034..., a, b), lq =
 * -ln T.  It never forms 1 - e^lq, and for lq < -708, where e^lq would
 * underflow, it does not form e^lq at all: ln(-ln(1 - e^lq)) is lq to
 * within a rounding there, and the quantile is (ln b - lq) / a.
 *
 * Special values of the distribution side (finite b > 0 unless stated):
 *
 *   input                     lnP    lnQ     pdf    lnpdf   hazard
 *   any argument NaN          NaN    NaN     NaN    NaN     NaN
 *   b < 0 (b = -inf too)      NaN    NaN     NaN    NaN     NaN      invalid
 *   a < 0 (a = -inf too)      as P   as Q    NaN    NaN     NaN      invalid
 *   a > 0, x = +inf           -0     -inf    +0     -inf    a
 *   a > 0, x = -inf           -inf   -0      +0     -inf    +0
 *   a = +-0, finite x         -b     ln(-expm1(-b))  +0  -inf  +0
 *   a = +-0, x = +-inf        NaN    NaN     NaN    NaN     NaN      invalid
 *   a = +inf, x = +-0         NaN    NaN     NaN    NaN     NaN      invalid
 *   a = +inf, x > 0           -0     -inf    +0     -inf    +inf
 *   a = +inf, x < 0           -inf   -0      +0     -inf    +0
 *   b = +-0                   -0     -inf    +0     -inf    a        (NaN where -a x = +inf)
 *   b = +inf                  -inf   -0      +0     -inf    +0       (NaN where -a x = -inf)
 *   (x, -a, b), (-x, a, b)    lnP and lnQ: the same result bit for bit, as P and Q
 *
 * The hazard at w = 0 (b = 0, x = +inf) is its limit a, where the density
 * and Q are both 0.
 *
 * Special values of the quantiles (the end points win over any a and b):
 *
 *   lnPinv(+-0) = +inf       lnQinv(-inf) = +inf
 *   lnPinv(-inf) = -inf      lnQinv(+-0)  = -inf
 *   lp or lq > 0 (+inf too): NaN, invalid;  NaN: NaN;
 *   everything else as for Pinv and Qinv with the same P = e^lp or
 *   Q = e^lq (b = 0 gives -inf for a > 0, b < 0 NaN, and so on).
 *
 * Accuracy, in round-to-nearest, for finite x and a, a finite b > 0, and
 * for the density functions a > 0: see each function below and
 * docs/accuracy.md in the source distribution, which derives the bounds.
 *
 * Floating-point environment, in every rounding mode: for lnP, lnQ, pdf,
 * lnpdf and hazard a normal result raises no flag but inexact and leaves
 * errno unchanged (except a result of +-DBL_MIN rounded from a tiny exact
 * value, which raises underflow as IEEE 754 has every tiny inexact result
 * do).  A zero or subnormal result may raise underflow and inexact; an
 * infinite one, or +-DBL_MAX where an overflow rounds toward zero under a
 * directed rounding mode, may raise overflow (where w or a x exceeds
 * DBL_MAX) or
 * divide-by-zero (the logarithm of an exact 0: lnQ and lnpdf at b = 0 or
 * x = +inf, lnpdf at a = 0); for those errno may be set to ERANGE.  A NaN
 * result raises invalid exactly when it is made from non-NaN arguments; a
 * quiet NaN argument raises nothing.  lnPinv and lnQinv follow Pinv and
 * Qinv: where the quotient -b / ln P leaves the normal range they may raise
 * what that trial quotient raises (overflow, underflow); everywhere else a
 * normal result raises only inexact, and lnQinv raises no underflow for an
 * lq whose e^lq would underflow.  None of the seven reads or clears the
 * flags or errno.  All are pure and thread-safe.
 */

/*
 * ln P(x) = -w, w = b * exp(-a * x).  Accuracy: within 3 (1 + kappa) ulps
 * (ulp 2^-1074 for a subnormal result), kappa = |a x| + 2, the condition
 * on the rounding of a x and of w.
 */
KVT_API double kvt_cdf_gumbel1_lnP(double x, double a, double b) KVT_NOEXCEPT;

/*
 * ln Q(x) = ln(1 - exp(-w)): finite wherever ln Q is, far below the
 * smallest subnormal Q.  Accuracy: within 3 (1 + kappa) ulps,
 * kappa = w / ((e^w - 1) |ln Q|) (|a x| + 2).
 */
KVT_API double kvt_cdf_gumbel1_lnQ(double x, double a, double b) KVT_NOEXCEPT;

/*
 * The density dP/dx = a w exp(-w), for a >= 0 (NaN, invalid for a < 0).
 * Accuracy: within 4 (1 + kappa) ulps, kappa = |1 - w| (|a x| + 2).
 */
KVT_API double kvt_cdf_gumbel1_pdf(double x, double a, double b) KVT_NOEXCEPT;

/*
 * ln of the density, ln a + ln w - w, for a >= 0: finite wherever it is,
 * far below the smallest subnormal density.  Accuracy: within
 * 3 (1 + kappa) ulps plus 3 * 2^-53 (|ln a| + |ln w|) absolutely,
 * kappa = |1 - w| (|a x| + 2) / |lnpdf|; the absolute term matters only
 * where the three terms nearly cancel (lnpdf near 0).
 */
KVT_API double kvt_cdf_gumbel1_lnpdf(double x, double a, double b) KVT_NOEXCEPT;

/*
 * The hazard rate, density over Q: a w / (e^w - 1), for a >= 0.  Tends to
 * a in the far upper tail and to 0 in the lower one.  Accuracy: within
 * 4 (1 + kappa) ulps, kappa = |1 - w e^w / (e^w - 1)| (|a x| + 2).
 */
KVT_API double kvt_cdf_gumbel1_hazard(double x, double a, double b) KVT_NOEXCEPT;

/*
 * Lower-tail quantile from a log-probability: the x with ln P(x) = lp, for
 * lp in [-inf, 0]; +inf for lp = +-0, -inf for lp = -inf.  The tail step
 * of kvt_cdf_gumbel1_Pinv with ln P = lp, and its accuracy bound (c = 3, or
 * 6.5 where -b / lp leaves the normal range).
 */
KVT_API double kvt_cdf_gumbel1_lnPinv(double lp, double a, double b) KVT_NOEXCEPT;

/*
 * Upper-tail quantile from a log-probability: the x with ln Q(x) = lq, for
 * lq in [-inf, 0]; +inf for lq = -inf, -inf for lq = +-0.  The return
 * level of a return period T is kvt_cdf_gumbel1_lnQinv(-log(T), a, b), for
 * any T a double holds.  Accuracy: the form of the bound of
 * kvt_cdf_gumbel1_Qinv, c * 2^-53 * (|x| + 1/|a|), with c = 6, or 9.5 where
 * -b / ln P leaves the normal range: the rounding of exp(lq) or expm1(lq)
 * adds up to 2.89 units to that of Qinv.
 */
KVT_API double kvt_cdf_gumbel1_lnQinv(double lq, double a, double b) KVT_NOEXCEPT;

/*
 * Array forms: P, Q, Pinv and Qinv, the log forms lnP and lnQ, the
 * density pdf, lnpdf, the hazard, and the quantiles lnPinv and lnQinv of
 * log-probabilities, over contiguous arrays of n doubles,
 * one result per element,
 *
 *   kvt_cdf_gumbel1_F_array(in, out, n, a, b)        out[i] = F(in[i], a, b)
 *   kvt_cdf_gumbel1_F_array_ab(in, a, b, out, n)     out[i] = F(in[i], a[i], b[i])
 *
 * for F one of P, Q, Pinv, Qinv, lnP, lnQ, pdf, lnpdf, hazard, lnPinv and
 * lnQinv (in holds the levels x, the probabilities for Pinv and Qinv, or
 * the log-probabilities for lnPinv and lnQinv).  n = 0 reads and writes
 * nothing, and the pointers may then be null.  out may be the same array as in (and, for
 * the _ab form, as a or b): each element is read before its result is
 * written.  Arrays that overlap otherwise are not allowed.  No alignment is
 * required.
 *
 * Each element gets what the scalar function gives for its arguments: the
 * same special values, every element within the same accuracy bound, and
 * the same flags: the flags raised by an array call are those that the
 * scalar calls on its elements would raise together, in every rounding mode
 * (an array of ordinary results raises inexact and nothing else), and errno
 * is set only where a scalar call on an element would set it.  A result
 * depends on its element's arguments alone, not on its position, the length
 * or alignment of the array or the other elements, and the two forms give
 * the same bits for the same arguments; so results do not change with how
 * the data are split into calls.
 *
 * In round-to-nearest, the elements on the common path of the scalar
 * functions (for P and Q: b in [2^-100, 2^100], |a| and |x| in
 * [2^-511, 2^511], |a x| <= 638, and for P a result above DBL_MIN; for the
 * quantiles: a probability in [DBL_MIN, 1), b in [DBL_MIN, DBL_MAX],
 * |a| in [2^-1000, 2^512) and a quotient -b / ln P that stays normal, and
 * so for lnPinv with lp negative and normal (b = -lp, whose quantile is
 * exactly 0, excepted) and for lnQinv with lq in [-708, -2^-60]; for lnP,
 * lnQ, pdf, lnpdf and hazard that of P and Q, with a > 0 for the last
 * three, w below 708 for lnQ and pdf and below 709 for hazard) go through
 * the library's own vector exp, expm1, log and log1p, four at a time, on
 * x86-64 processors with AVX2 and FMA (chosen at run time); everything
 * else, every element in the other rounding modes, and every element on
 * other processors is the scalar function's result bit for bit.  On that
 * common path a result can differ from the scalar one in its last bits,
 * for at most 0.05% of the elements for P, 0.9% for Q, 0.11% for lnP and
 * pdf, 1.6% for lnpdf and hazard, 5.1% for lnQ, 10.4% for Pinv, 6.2% for
 * Qinv, 6.1% for lnPinv and 19.5% for lnQinv (uniform probabilities), measured
 * over 10^6 arguments in each of the sampling regimes of docs/vector.md;
 * the bounds are the same.
 *
 * Thread safety: as the scalar functions, but for one word, the processor
 * path chosen at the first call (atomically, always the same value); the
 * arrays are only read (in, a, b) and written (out).
 */
KVT_API void kvt_cdf_gumbel1_P_array(const double *x, double *out, size_t n, double a, double b) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_Q_array(const double *x, double *out, size_t n, double a, double b) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_Pinv_array(const double *P, double *out, size_t n, double a,
                                        double b) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_Qinv_array(const double *Q, double *out, size_t n, double a,
                                        double b) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_P_array_ab(const double *x, const double *a, const double *b, double *out,
                                        size_t n) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_Q_array_ab(const double *x, const double *a, const double *b, double *out,
                                        size_t n) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_Pinv_array_ab(const double *P, const double *a, const double *b, double *out,
                                           size_t n) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_Qinv_array_ab(const double *Q, const double *a, const double *b, double *out,
                                           size_t n) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_lnP_array(const double *x, double *out, size_t n, double a, double b) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_lnQ_array(const double *x, double *out, size_t n, double a, double b) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_pdf_array(const double *x, double *out, size_t n, double a, double b) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_lnpdf_array(const double *x, double *out, size_t n, double a, double b) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_hazard_array(const double *x, double *out, size_t n, double a, double b) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_lnP_array_ab(const double *x, const double *a, const double *b, double *out,
                                         size_t n) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_lnQ_array_ab(const double *x, const double *a, const double *b, double *out,
                                         size_t n) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_pdf_array_ab(const double *x, const double *a, const double *b, double *out,
                                         size_t n) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_lnpdf_array_ab(const double *x, const double *a, const double *b, double *out,
                                         size_t n) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_hazard_array_ab(const double *x, const double *a, const double *b, double *out,
                                         size_t n) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_lnPinv_array(const double *lp, double *out, size_t n, double a,
                                          double b) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_lnQinv_array(const double *lq, double *out, size_t n, double a,
                                          double b) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_lnPinv_array_ab(const double *lp, const double *a, const double *b, double *out,
                                             size_t n) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_lnQinv_array_ab(const double *lq, const double *a, const double *b, double *out,
                                             size_t n) KVT_NOEXCEPT;

/*
 * ---------------------------------------------------------------------------
 * Location/scale form (since 1.4.0, node KVT_1.4)
 * ---------------------------------------------------------------------------
 *
 * Each of the eleven functions above also takes a location mu and a scale
 * beta in place of a and b, in three forms:
 *
 *   kvt_cdf_gumbel1_F_ls(x, mu, beta)                     F at x of the law P(x) = exp(-exp(-(x - mu) / beta))
 *   kvt_cdf_gumbel1_F_ls_array(x, out, n, mu, beta)       out[i] = F_ls(x[i], mu, beta)
 *   kvt_cdf_gumbel1_F_ls_array_ab(x, mu, beta, out, n)    out[i] = F_ls(x[i], mu[i], beta[i])
 *
 * for F one of P, Q, lnP, lnQ, pdf, lnpdf, hazard, Pinv, Qinv, lnPinv and
 * lnQinv (x the level, or the probability or log-probability of a
 * quantile).  A level is evaluated as F(x - mu, 1 / beta, 1) and a quantile
 * as mu + F(p, 1 / beta, 1), so b = exp(mu / beta) is never formed: any
 * finite mu works, mu / beta > 709.78 (where b overflows) included.  A
 * subnormal beta, whose 1 / beta overflows, is taken 2^64 times larger
 * with x - mu (exact powers of two); where x - mu overflows (|x|, |mu| >
 * 2^970 of opposite signs), or the standard quantile does with |mu| >=
 * 2^969, the element is taken in halves, so a result that is a double is
 * given as one.  The array forms take the arrays as the native array forms
 * do (n = 0 touches nothing and the pointers may be null; out may be the
 * same array as x, mu or beta; no other overlap); they go through the
 * native array functions, so an element can differ in its last bits from
 * the scalar _ls function where the native array differs from the native
 * scalar function (see the array forms above), within the same bound.  The
 * two array forms give the same bits for the same arguments.
 *
 * Validity, one rule for every function and every first argument: (mu,
 * beta) is a distribution where mu is finite and 0 < beta <= DBL_MAX
 * (kvt_cdf_gumbel1_valid_ls).  Elsewhere the result is NaN, and invalid is
 * raised unless mu or beta is a NaN (a quiet NaN argument raises nothing,
 * as in the native functions).  This wins over the end points of the
 * quantiles.
 *
 * Special values for valid (mu, beta) are those of the native functions at
 * a = 1 / beta > 0, b = 1 (see their tables above): for example
 *
 *   input             P    Q    lnP   lnQ   pdf  lnpdf  hazard     Pinv(p)  Qinv(q)
 *   x = +inf          1    +0   -0    -inf  +0   -inf   1 / beta   p = 1: +inf, p = 0: -inf
 *   x = -inf          +0   1    -inf  -0    +0   -inf   +0         q = 0: +inf, q = 1: -inf
 *   x NaN             NaN  NaN  NaN   NaN   NaN  NaN    NaN        (no flag)
 *   invalid (mu, beta) NaN for every function and every x              invalid unless mu or beta is NaN
 *
 * and lnPinv(+-0) = +inf, lnPinv(-inf) = -inf, lnQinv(-inf) = +inf,
 * lnQinv(+-0) = -inf; a probability outside [0, 1], +-inf included
 * (log-probability above 0, +inf included), gives NaN with invalid in every
 * form.  Unlike the native Pinv(+inf, a, b) and Qinv(-inf, a, b), which are
 * -inf, Pinv_ls(+inf, mu, beta) and Qinv_ls(-inf, mu, beta) are NaN.
 *
 * Accuracy, in round-to-nearest: a distribution function, density or log
 * density is within the native bound taken at z = (x - mu) / beta (the
 * native c (1 + kappa) ulps with a x = z) plus 2 kappa ulps for the
 * roundings of x - mu and of 1 / beta (where 1 / beta is subnormal, beta >
 * 2^1022, that rounding is up to 2^-51 relatively; for beta <= 2^-1024 a
 * density below 2^-958 is within 2^-1011 absolutely).  A quantile is within
 * (c + 2) 2^-53 (|x| + |mu| + beta) of the exact one, c the native
 * constant.  Worst measured against MPFR with glibc, mu from -1e300 to 1e300
 * and beta from the smallest subnormal to DBL_MAX: 2.04 (1 + kappa) ulps
 * for the distribution functions and densities (pdf), and 3.91 units of
 * 2^-53 (|x| + |mu| + beta) for the quantiles (see docs/accuracy.md in the
 * source distribution).
 *
 * Floating-point environment, in every rounding mode: an ordinary result
 * (normal, not infinite) raises nothing but inexact and leaves errno as the
 * native function leaves it; overflow and divide-by-zero are raised only
 * with an infinite result, underflow only with one below DBL_MIN in
 * magnitude (zero included).  invalid is raised as above and as the native
 * functions raise it (a probability outside [0, 1]).  errno: as the native
 * function at the standardised arguments.  The functions neither read nor
 * clear other flags.  All are pure and thread-safe.
 */
KVT_API double kvt_cdf_gumbel1_P_ls(double x, double mu, double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_P_ls_array(const double *x, double *out, size_t n, double mu,
                                        double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_P_ls_array_ab(const double *x, const double *mu, const double *beta,
                                           double *out, size_t n) KVT_NOEXCEPT;
KVT_API double kvt_cdf_gumbel1_Q_ls(double x, double mu, double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_Q_ls_array(const double *x, double *out, size_t n, double mu,
                                        double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_Q_ls_array_ab(const double *x, const double *mu, const double *beta,
                                           double *out, size_t n) KVT_NOEXCEPT;
KVT_API double kvt_cdf_gumbel1_lnP_ls(double x, double mu, double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_lnP_ls_array(const double *x, double *out, size_t n, double mu,
                                        double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_lnP_ls_array_ab(const double *x, const double *mu, const double *beta,
                                           double *out, size_t n) KVT_NOEXCEPT;
KVT_API double kvt_cdf_gumbel1_lnQ_ls(double x, double mu, double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_lnQ_ls_array(const double *x, double *out, size_t n, double mu,
                                        double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_lnQ_ls_array_ab(const double *x, const double *mu, const double *beta,
                                           double *out, size_t n) KVT_NOEXCEPT;
KVT_API double kvt_cdf_gumbel1_pdf_ls(double x, double mu, double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_pdf_ls_array(const double *x, double *out, size_t n, double mu,
                                        double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_pdf_ls_array_ab(const double *x, const double *mu, const double *beta,
                                           double *out, size_t n) KVT_NOEXCEPT;
KVT_API double kvt_cdf_gumbel1_lnpdf_ls(double x, double mu, double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_lnpdf_ls_array(const double *x, double *out, size_t n, double mu,
                                        double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_lnpdf_ls_array_ab(const double *x, const double *mu, const double *beta,
                                           double *out, size_t n) KVT_NOEXCEPT;
KVT_API double kvt_cdf_gumbel1_hazard_ls(double x, double mu, double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_hazard_ls_array(const double *x, double *out, size_t n, double mu,
                                        double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_hazard_ls_array_ab(const double *x, const double *mu, const double *beta,
                                           double *out, size_t n) KVT_NOEXCEPT;
KVT_API double kvt_cdf_gumbel1_Pinv_ls(double P, double mu, double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_Pinv_ls_array(const double *P, double *out, size_t n, double mu,
                                        double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_Pinv_ls_array_ab(const double *P, const double *mu, const double *beta,
                                           double *out, size_t n) KVT_NOEXCEPT;
KVT_API double kvt_cdf_gumbel1_Qinv_ls(double Q, double mu, double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_Qinv_ls_array(const double *Q, double *out, size_t n, double mu,
                                        double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_Qinv_ls_array_ab(const double *Q, const double *mu, const double *beta,
                                           double *out, size_t n) KVT_NOEXCEPT;
KVT_API double kvt_cdf_gumbel1_lnPinv_ls(double lp, double mu, double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_lnPinv_ls_array(const double *lp, double *out, size_t n, double mu,
                                        double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_lnPinv_ls_array_ab(const double *lp, const double *mu, const double *beta,
                                           double *out, size_t n) KVT_NOEXCEPT;
KVT_API double kvt_cdf_gumbel1_lnQinv_ls(double lq, double mu, double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_lnQinv_ls_array(const double *lq, double *out, size_t n, double mu,
                                        double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_lnQinv_ls_array_ab(const double *lq, const double *mu, const double *beta,
                                           double *out, size_t n) KVT_NOEXCEPT;

/*
 * Whether (mu, beta) is a distribution: 1 where mu is finite and
 * 0 < beta <= DBL_MAX, else 0.  Raises no flag.
 */
KVT_API int kvt_cdf_gumbel1_valid_ls(double mu, double beta) KVT_NOEXCEPT;

/*
 * Moments and summaries of the law in location/scale form (since 1.4.0,
 * node KVT_1.4), each as kvt_cdf_gumbel1_M_ls(mu, beta) and
 * kvt_cdf_gumbel1_M_ls_array_ab(mu, beta, out, n), out[i] = M(mu[i], beta[i]):
 *
 *   M          value                                       accuracy (round-to-nearest)
 *   mean       mu + gamma beta (gamma Euler's constant)    1 ulp + 2^-104 beta
 *   median     mu - ln(ln 2) beta                          1 ulp + 2^-104 beta
 *   mode       mu                                          exact
 *   variance   pi^2 beta^2 / 6                             1.5 ulps
 *   sd         pi beta / sqrt(6), the standard deviation   1 ulp
 *   skewness   12 sqrt(6) zeta(3) / pi^3 = 1.1395470994... correctly rounded
 *   kurtosis   the excess kurtosis 12 / 5                  correctly rounded
 *   entropy    ln beta + 1 + gamma (nats)                  1.5 ulps (near its zero too)
 *
 * and the raw moment E[X^n] for a whole order n in [0, 1024]:
 * kvt_cdf_gumbel1_moment_ls(n, mu, beta) and
 * kvt_cdf_gumbel1_moment_ls_array_ab(n, mu, beta, out, count), from the
 * cumulants in double-double arithmetic: within a few ulps where no term
 * leaves the normal range on the way.  E[X^0] = 1.  An order that is not a
 * whole number in [0, 1024] gives NaN and raises invalid (a NaN order
 * gives NaN and raises nothing).
 *
 * Worst measured against MPFR: 1 ulp from the correctly rounded value for
 * mean, median, sd, variance and entropy; the raw moments of orders 1 to
 * 40 correctly rounded in every sample.
 *
 * The validity rule is that of the functions above: NaN, raising invalid
 * unless mu or beta is a NaN.  A result overflows to +-inf only where its
 * value exceeds DBL_MAX (variance for beta above 1.04e154, mean and median
 * for mu near DBL_MAX); flags as for the functions above: an ordinary
 * result raises inexact alone.  All are pure and thread-safe.
 */
KVT_API double kvt_cdf_gumbel1_mean_ls(double mu, double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_mean_ls_array_ab(const double *mu, const double *beta, double *out,
                                           size_t n) KVT_NOEXCEPT;
KVT_API double kvt_cdf_gumbel1_median_ls(double mu, double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_median_ls_array_ab(const double *mu, const double *beta, double *out,
                                           size_t n) KVT_NOEXCEPT;
KVT_API double kvt_cdf_gumbel1_mode_ls(double mu, double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_mode_ls_array_ab(const double *mu, const double *beta, double *out,
                                           size_t n) KVT_NOEXCEPT;
KVT_API double kvt_cdf_gumbel1_variance_ls(double mu, double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_variance_ls_array_ab(const double *mu, const double *beta, double *out,
                                           size_t n) KVT_NOEXCEPT;
KVT_API double kvt_cdf_gumbel1_sd_ls(double mu, double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_sd_ls_array_ab(const double *mu, const double *beta, double *out,
                                           size_t n) KVT_NOEXCEPT;
KVT_API double kvt_cdf_gumbel1_skewness_ls(double mu, double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_skewness_ls_array_ab(const double *mu, const double *beta, double *out,
                                           size_t n) KVT_NOEXCEPT;
KVT_API double kvt_cdf_gumbel1_kurtosis_ls(double mu, double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_kurtosis_ls_array_ab(const double *mu, const double *beta, double *out,
                                           size_t n) KVT_NOEXCEPT;
KVT_API double kvt_cdf_gumbel1_entropy_ls(double mu, double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_entropy_ls_array_ab(const double *mu, const double *beta, double *out,
                                           size_t n) KVT_NOEXCEPT;
KVT_API double kvt_cdf_gumbel1_moment_ls(double n, double mu, double beta) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gumbel1_moment_ls_array_ab(const double *n, const double *mu, const double *beta,
                                               double *out, size_t count) KVT_NOEXCEPT;

#if defined(__cplusplus)
}
#endif

#endif /* KVT_CDF_H */
