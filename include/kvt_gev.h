// SPDX-License-Identifier: MIT
/*
 * kvt_gev.h - the generalized extreme-value (GEV) distribution of the kvt
 * numerical library: distribution functions, log forms, density, hazard
 * and quantiles, scalar and over arrays.
 *
 * This header is plain C99 and C++11; it declares functions with C linkage.
 * Since 1.4.0 (symbol node KVT_1.4).
 *
 *   P(x) = exp(-(1 + xi z)^(-1/xi)),   z = (x - mu) / sigma,  1 + xi z > 0,
 *
 * with location mu, scale sigma > 0 and shape xi, in the sign convention of
 * Coles (2001), R's evd and ismev: xi > 0 has a heavy upper tail and the
 * lower end point mu - sigma / xi (P = 0 at and below it); xi < 0 is
 * bounded above at mu - sigma / xi (P = 1 at and above it); xi = 0 is the
 * Gumbel law exp(-exp(-z)), which the functions give at xi = +-0, with no
 * switch to it at small |xi| (see Accuracy).  SciPy's genextreme takes the
 * opposite sign, c = -xi.
 *
 *   function                        value
 *   kvt_cdf_gev_P(x, mu, sigma, xi)      P(x)
 *   kvt_cdf_gev_Q(x, mu, sigma, xi)      Q(x) = 1 - P(x), never formed as such
 *   kvt_cdf_gev_lnP(x, mu, sigma, xi)    ln P(x) = -(1 + xi z)^(-1/xi)
 *   kvt_cdf_gev_lnQ(x, mu, sigma, xi)    ln Q(x), finite wherever it is exactly
 *   kvt_cdf_gev_pdf(x, mu, sigma, xi)    the density (1/sigma) (1 + xi z)^(-1/xi - 1) P(x)
 *   kvt_cdf_gev_lnpdf(x, mu, sigma, xi)  its logarithm
 *   kvt_cdf_gev_hazard(x, mu, sigma, xi) the density over Q
 *   kvt_cdf_gev_Pinv(P, mu, sigma, xi)   the x with P(x) = P
 *   kvt_cdf_gev_Qinv(Q, mu, sigma, xi)   the x with Q(x) = Q (return levels: Q = 1/T)
 *   kvt_cdf_gev_lnPinv(lp, mu, sigma, xi) the x with ln P(x) = lp
 *   kvt_cdf_gev_lnQinv(lq, mu, sigma, xi) the x with ln Q(x) = lq
 *
 * Method: the law is the standard Gumbel one of the reduced variable
 * y = log1p(xi z) / xi (P = exp(-exp(-y))), computed as z (log1p(t) / t),
 * t = xi z, for |t| <= 1/2 (z itself for |t| < 2^-60, and accurate for
 * every such t, so there is no switch to a Gumbel approximation at small
 * |xi|), and as log1p(t) / xi above.  Near the
 * end point (xi z < -1/2) y = log(1 + xi z) / xi with 1 + xi z formed from
 * x, mu and sigma directly (x - mu split exactly into a sum of two doubles, one fused
 * multiply-add), so that whether x is inside the support is decided from
 * the arguments, not from the rounded z.  The quantiles take the standard
 * Gumbel quantile y of the probability and z = y (expm1(xi y) / (xi y)),
 * x = mu + sigma z.  At xi = +-0 every function returns the bits of the
 * Gumbel location/scale function of kvt_cdf.h (kvt_cdf_gumbel1_P_ls(x, mu,
 * sigma) and so on), with its accuracy.
 *
 * Validity, the rule of the Gumbel location/scale functions: (mu, sigma,
 * xi) is a distribution where mu and xi are finite and 0 < sigma <=
 * DBL_MAX.  Elsewhere every function gives NaN and raises invalid, unless
 * mu, sigma or xi is a NaN (a quiet NaN then raises nothing).  This wins
 * over the end points of the quantiles.  For valid parameters a NaN first
 * argument gives NaN and raises nothing.
 *
 * Special values (valid parameters; "below" is x at or below the lower end
 * point mu - sigma / xi for xi > 0, and x = -inf; "above" is x at or above
 * the upper end point mu - sigma / xi for xi < 0, and x = +inf):
 *
 *   x        P    Q    lnP    lnQ    pdf    lnpdf   hazard
 *   below    +0   1    -inf   -0     +0     -inf    +0
 *   above    1    +0   -0     -inf   +0     -inf    +inf (xi != 0; at xi = 0 as the Gumbel's)
 *
 *   exactly at the upper end point (1 + xi z = 0, xi < 0) the density is
 *   its limit there: +0 for -1 < xi < 0, 1 / sigma for xi = -1, +inf for
 *   xi < -1, and lnpdf its logarithm (-inf, log(1 / sigma), +inf).
 *
 *   argument                  Pinv     Qinv     lnPinv   lnQinv
 *   P, Q = 1; lp, lq = +-0    upper    lower    upper    lower
 *   P, Q = +-0; lp, lq = -inf lower    upper    lower    upper
 *   outside [0, 1] (+-inf too); lp, lq > 0: NaN, invalid
 *
 * where the quantile's "upper" is mu - sigma / xi for xi < 0 and +inf
 * otherwise, its "lower" mu - sigma / xi for xi > 0 and -inf otherwise.
 * Q and the density are never -0.
 *
 * Accuracy, in round-to-nearest, with exp, expm1, log and log1p within
 * 1 ulp (glibc's): let z = (x - mu) / sigma, y = log1p(xi z) / xi and
 * w = exp(-y) be exact for the arguments as given, and
 *
 *   lambda = |z| + |y| + 2 + 2^-52 |z| / (1 + xi z),
 *
 * the error of the computed y in units of 2^-53 (the roundings of z and of
 * the steps; the last term is the rounding of the low part of x - mu,
 * which matters only within 2^-50 of an end point).  Then for xi != 0 every
 * distribution-side result is within 4 (1 + kappa) ulps of the exact value
 * (an ulp of a subnormal being 2^-1074), with
 *
 *   kappa_P = w lambda,   kappa_Q = w / (e^w - 1) lambda,
 *   kappa_lnP = lambda,   kappa_lnQ = w / ((e^w - 1) |lnQ|) lambda,
 *   kappa_pdf = (|1 + xi| + w) lambda,   kappa_lnpdf = kappa_pdf / |lnpdf|,
 *   kappa_hazard = (|1 + xi| + w e^w / (e^w - 1)) lambda,
 *
 * lnpdf adding 4 * 2^-53 (|ln sigma| + |(1 + xi) y| + w) absolutely; and
 * every quantile x is within 6 * 2^-53 (|mu| + sigma (|z| + (1 + |y|)
 * (1 + xi z))) of the exact one, plus 2^-1075 where it is subnormal (y and
 * z those of x).  kappa is the condition of each result on the error of y:
 * a few ulps where kappa is small (most of the range), and near the end
 * points and in the far tails as many as the problem's own conditioning
 * asks.  The bounds hold uniformly in xi, for |xi| from 1e-300 to 1e3, at
 * every distance from the end points, for subnormal sigma and |mu| up to
 * 1e300; the largest error measured against MPFR with glibc, 10^6
 * samples per regime, is 0.584 of the bound for the distribution side
 * (pdf: 2.33 (1 + kappa) ulps) and 3.39 units of 2^-53 (...) for the
 * quantiles, 0.80 of the bound for a subnormal quantile (docs/gev.md in the
 * source distribution has the table per regime).  lnQ is finite wherever its exact value is a finite
 * double (-y in the far upper tail, where Q underflows), and so is lnpdf.
 *
 * Floating-point environment: the functions neither read nor clear the
 * status flags or errno; they leave them as their arithmetic leaves them
 * (a subnormal or zero result may raise underflow, an infinite one
 * overflow or divide-by-zero, and errno may be ERANGE).  A NaN result
 * raises invalid exactly when no argument is NaN.  At xi = +-0 the flags
 * are those of the Gumbel location/scale functions.
 *
 * Thread safety: all the functions are pure and reentrant.
 */
#ifndef KVT_GEV_H
#define KVT_GEV_H

#include "kvt_cdf.h" /* KVT_API, KVT_NOEXCEPT, size_t */

#if defined(__cplusplus)
extern "C" {
#endif

KVT_API double kvt_cdf_gev_P(double x, double mu, double sigma, double xi) KVT_NOEXCEPT;
KVT_API double kvt_cdf_gev_Q(double x, double mu, double sigma, double xi) KVT_NOEXCEPT;
KVT_API double kvt_cdf_gev_lnP(double x, double mu, double sigma, double xi) KVT_NOEXCEPT;
KVT_API double kvt_cdf_gev_lnQ(double x, double mu, double sigma, double xi) KVT_NOEXCEPT;
KVT_API double kvt_cdf_gev_pdf(double x, double mu, double sigma, double xi) KVT_NOEXCEPT;
KVT_API double kvt_cdf_gev_lnpdf(double x, double mu, double sigma, double xi) KVT_NOEXCEPT;
KVT_API double kvt_cdf_gev_hazard(double x, double mu, double sigma, double xi) KVT_NOEXCEPT;
KVT_API double kvt_cdf_gev_Pinv(double P, double mu, double sigma, double xi) KVT_NOEXCEPT;
KVT_API double kvt_cdf_gev_Qinv(double Q, double mu, double sigma, double xi) KVT_NOEXCEPT;
KVT_API double kvt_cdf_gev_lnPinv(double lp, double mu, double sigma, double xi) KVT_NOEXCEPT;
KVT_API double kvt_cdf_gev_lnQinv(double lq, double mu, double sigma, double xi) KVT_NOEXCEPT;

/*
 * Array forms, one result per element, with the scalar functions' special
 * values and bounds:
 *
 *   kvt_cdf_gev_F_array(in, out, n, mu, sigma, xi)     out[i] = F(in[i], mu, sigma, xi)
 *   kvt_cdf_gev_F_array_ab(in, mu, sigma, xi, out, n)  out[i] = F(in[i], mu[i], sigma[i], xi[i])
 *
 * for F one of P, Q, lnP, lnQ, pdf, lnpdf, hazard, Pinv, Qinv, lnPinv and
 * lnQinv.  n = 0 reads and writes nothing (the pointers may then be null).
 * out may be the same array as any input; each element is read before its
 * result is written; other overlaps are not allowed.  No alignment is
 * required.  In round-to-nearest on x86-64 processors with AVX2 and FMA,
 * P, Q, lnP, lnQ and the four quantiles take their ordinary elements (valid
 * parameters with xi != 0 and sigma >= 2^-900, a finite level with
 * xi z >= -1/2, a probability inside (0, 1) or a negative finite
 * log-probability with xi y <= 709) through the library's vector log1p or
 * expm1 and the Gumbel's array functions; such an element can differ from
 * the scalar result in its last bits (for P at xi = 0.1, 0.7% of uniform
 * levels; for Qinv 1.8% of uniform probabilities), within the same bound.
 * Every other element, the density functions, every element in the other
 * rounding modes and on other processors are the scalar function's result
 * bit for bit.  A result depends on its element's arguments alone, and the
 * two forms give the same bits for the same arguments.  Thread safety: as
 * the scalar functions.
 */
KVT_API void kvt_cdf_gev_P_array(const double *in, double *out, size_t n, double mu, double sigma,
                                 double xi) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gev_Q_array(const double *in, double *out, size_t n, double mu, double sigma,
                                 double xi) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gev_lnP_array(const double *in, double *out, size_t n, double mu, double sigma,
                                 double xi) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gev_lnQ_array(const double *in, double *out, size_t n, double mu, double sigma,
                                 double xi) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gev_pdf_array(const double *in, double *out, size_t n, double mu, double sigma,
                                 double xi) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gev_lnpdf_array(const double *in, double *out, size_t n, double mu, double sigma,
                                 double xi) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gev_hazard_array(const double *in, double *out, size_t n, double mu, double sigma,
                                 double xi) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gev_Pinv_array(const double *in, double *out, size_t n, double mu, double sigma,
                                 double xi) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gev_Qinv_array(const double *in, double *out, size_t n, double mu, double sigma,
                                 double xi) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gev_lnPinv_array(const double *in, double *out, size_t n, double mu, double sigma,
                                 double xi) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gev_lnQinv_array(const double *in, double *out, size_t n, double mu, double sigma,
                                 double xi) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gev_P_array_ab(const double *in, const double *mu, const double *sigma,
                                    const double *xi, double *out, size_t n) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gev_Q_array_ab(const double *in, const double *mu, const double *sigma,
                                    const double *xi, double *out, size_t n) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gev_lnP_array_ab(const double *in, const double *mu, const double *sigma,
                                    const double *xi, double *out, size_t n) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gev_lnQ_array_ab(const double *in, const double *mu, const double *sigma,
                                    const double *xi, double *out, size_t n) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gev_pdf_array_ab(const double *in, const double *mu, const double *sigma,
                                    const double *xi, double *out, size_t n) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gev_lnpdf_array_ab(const double *in, const double *mu, const double *sigma,
                                    const double *xi, double *out, size_t n) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gev_hazard_array_ab(const double *in, const double *mu, const double *sigma,
                                    const double *xi, double *out, size_t n) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gev_Pinv_array_ab(const double *in, const double *mu, const double *sigma,
                                    const double *xi, double *out, size_t n) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gev_Qinv_array_ab(const double *in, const double *mu, const double *sigma,
                                    const double *xi, double *out, size_t n) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gev_lnPinv_array_ab(const double *in, const double *mu, const double *sigma,
                                    const double *xi, double *out, size_t n) KVT_NOEXCEPT;
KVT_API void kvt_cdf_gev_lnQinv_array_ab(const double *in, const double *mu, const double *sigma,
                                    const double *xi, double *out, size_t n) KVT_NOEXCEPT;

#if defined(__cplusplus)
}
#endif

#endif /* KVT_GEV_H */
