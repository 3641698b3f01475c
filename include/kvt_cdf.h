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
 * b is a positive normal double only for -708.39 < mu / beta < 709.78; above
 * that exp(mu / beta) overflows to +inf and the quantile with it, below it b
 * loses digits and then becomes 0.  b only shifts the quantile by
 * ln(b) / a = mu, so for any fit
 *
 *   x = mu + kvt_cdf_gumbel1_Pinv(P, 1 / beta, 1)      (Qinv alike),
 *
 * which for finite mu and 1 / beta normal is within
 * (c + 2) * 2^-53 * (|x| + |mu| + beta) of the exact quantile, c being the
 * accuracy constant below: a few ulps of x, unless mu and the standard
 * quantile nearly cancel.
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
 * (split) in units of 2^-53 (|x| + 1/|a|); see docs/accuracy.md in the source
 * distribution.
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
 * Thread safety: all four functions are pure and reentrant; they hold no
 * state, allocate nothing and may be called from any number of threads at
 * once.
 */
#ifndef KVT_CDF_H
#define KVT_CDF_H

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
 * For P close to 1 prefer kvt_cdf_gumbel1_Qinv(1 - P, a, b) with the upper
 * tail probability computed directly.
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

#if defined(__cplusplus)
}
#endif

#endif /* KVT_CDF_H */
