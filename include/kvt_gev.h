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
 * t = xi z, which is z itself for |t| < 2^-60 and accurate for every t;
 * near the end point 1 + xi z comes from one fused multiply-add, so whether
 * x is inside the support is decided exactly.  The quantiles take the
 * standard Gumbel quantile y of the probability and z = y (expm1(xi y) /
 * (xi y)), x = mu + sigma z.
 *
 * Validity: sigma must be positive and finite, mu and xi finite.  Otherwise
 * every function gives NaN and raises invalid.  A NaN argument gives NaN
 * and raises nothing (for a quiet NaN).
 *
 * Special values (valid parameters; "lower end" is x <= mu - sigma / xi for
 * xi > 0 and x = -inf, "upper end" x >= mu - sigma / xi for xi < 0 and
 * x = +inf):
 *
 *   x                 P    Q    lnP    lnQ    pdf    lnpdf   hazard
 *   at or below lower +0   1    -inf   -0     +0     -inf    +0
 *   at or above upper 1    +0   -0     -inf   +0     -inf    +inf
 *   exactly at the upper end point mu - sigma / xi (1 + xi z = 0, xi < 0):
 *                     pdf = +0 for -1 < xi < 0, 1 / sigma for xi = -1,
 *                     +inf for xi < -1 (its limits there), lnpdf its log
 *
 *   probability       Pinv        Qinv        lnPinv(lp)     lnQinv(lq)
 *   P, Q = 1; lp, lq = 0  upper end   lower end   upper end      lower end
 *   P, Q = +-0; -inf      lower end   upper end   lower end      upper end
 *   outside [0, 1]; > 0   NaN, invalid (+-inf too)
 *
 * where the quantile's upper end is mu - sigma / xi for xi < 0 and +inf
 * otherwise, its lower end mu - sigma / xi for xi > 0 and -inf otherwise.
 * Q and the density are never -0.
 *
 * Accuracy, in round-to-nearest, with glibc's exp, expm1, log and log1p
 * (within 1 ulp): let y = log1p(xi z) / xi and w = exp(-y) be exact for the
 * arguments as given, and lambda = |z| / (1 + xi z) + |y| + 2 (the
 * condition of y on the roundings of z and of the steps).  Then every
 * distribution-side result is within 4 (1 + kappa) ulps of the exact value
 * (2^-1074 for a subnormal one), with
 *
 *   kappa_P = w lambda,   kappa_Q = w / (e^w - 1) lambda,
 *   kappa_lnP = lambda,   kappa_lnQ = w / ((e^w - 1) |lnQ|) lambda,
 *   kappa_pdf = (|1 + xi| + w) lambda,   kappa_lnpdf = kappa_pdf / |lnpdf|,
 *   kappa_hazard = (|1 + xi| + w e^w / (e^w - 1)) lambda,
 *
 * lnpdf adding 4 * 2^-53 (|ln sigma| + |(1 + xi) y| + w) absolutely; and
 * every quantile x is within 8 * 2^-53 (|mu| + sigma (|z| + (1 + |y|)
 * (1 + xi z))) of the exact one.  These hold uniformly in xi, for |xi|
 * down to 1e-300 and at every distance from the end points; kvt's tests
 * check them against MPFR in each regime.  Worst measured: docs/gev.md.
 *
 * Floating-point environment: the functions neither read nor clear the
 * status flags or errno; they leave them as their arithmetic leaves them
 * (a subnormal or zero result may raise underflow, an infinite one
 * overflow or divide-by-zero, and errno may be ERANGE).  A NaN result
 * raises invalid exactly when no argument is NaN.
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
 * Array forms, one result per element, each the scalar function's result
 * bit for bit (same special values, bound and flags):
 *
 *   kvt_cdf_gev_F_array(in, out, n, mu, sigma, xi)     out[i] = F(in[i], mu, sigma, xi)
 *   kvt_cdf_gev_F_array_ab(in, mu, sigma, xi, out, n)  out[i] = F(in[i], mu[i], sigma[i], xi[i])
 *
 * for F one of P, Q, lnP, lnQ, pdf, lnpdf, hazard, Pinv, Qinv, lnPinv and
 * lnQinv.  n = 0 reads and writes nothing (the pointers may then be null).
 * out may be the same array as any input; each element is read before its
 * result is written; other overlaps are not allowed.  No alignment is
 * required.  Thread safety: as the scalar functions.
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
