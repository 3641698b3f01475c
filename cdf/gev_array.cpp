// SPDX-License-Identifier: MIT
/* gev_array.cpp
 *
 * Array forms of the GEV functions: out[i] = F(in[i], mu, sigma, xi) or
 * F(in[i], mu[i], sigma[i], xi[i]).
 *
 * Method:
 *   1. P, Q, lnP, lnQ and the four quantiles, in round-to-nearest on the
 *      AVX2 + FMA path of the Gumbel arrays (chosen at run time): the
 *      elements go through in chunks.  An element is ordinary where its
 *      parameters are valid with xi != 0 and sigma >= 2^-900, its argument
 *      finite (a probability inside (0, 1), a log-probability below 0), x -
 *      mu and z finite with xi z >= -1/2 (distribution side), or xi y <=
 *      709 (quantiles).  For the ordinary elements the scalar steps are
 *      taken with the library's vector log1p (y = z (log1p(t) / t), or
 *      log1p(t) / xi above t = 1/2) or expm1 (z = y (expm1(s) / s)), and the
 *      standard Gumbel step through the Gumbel's own array function at
 *      a = b = 1.  Every other element, the density functions, every
 *      element in the other rounding modes and on other processors are the
 *      scalar function's result bit for bit.
 *   2. Both forms share one loop; parameters given once are repeated, so
 *      the two forms give the same bits for the same arguments, and an
 *      element's result depends on its own arguments alone.  Each element
 *      is read before its result is written (out may be any input).
 *
 * Special cases: those of the scalar functions; n = 0 reads and writes
 * nothing.
 *
 * Accuracy: the vector elementary functions are within 0.75 and 0.90 ulp
 * (log1p, expm1; docs/vector.md), inside the premise of the scalar bound,
 * so every element is within the scalar function's bound; on the vector
 * path an ordinary element may differ from the scalar result in its last
 * bits (tests/test_gev.cpp measures both against MPFR).
 */

#include "ieee_guard.h"
#include "array_paths.h"
#include "kvt_cdf.h"
#include "kvt_gev.h"

#include <cfenv>
#include <cmath>

namespace {

using kvt_detail::ArrayFunction;
using kvt_detail::Elementary;
using kvt_detail::Path;
using Scalar = double (*)(double, double, double, double);

constexpr std::size_t kChunk = 128;

/* Valid parameters with xi != 0 and a sigma that the scalar functions do
 * not rescale: the ordinary elements' parameters. */
inline bool ordinary_parameters(double mu, double sigma, double xi) noexcept
{
    return std::isfinite(mu) && sigma >= 0x1p-900 && sigma <= 0x1p1000 && std::isfinite(xi) && xi != 0.0;
}

/* The vector path is taken in round-to-nearest where the Gumbel arrays have
 * their AVX2 path. */
inline bool vector_path() noexcept
{
    return kvt_detail::best_path() == Path::avx2 && std::fegetround() == FE_TONEAREST;
}

template <Scalar F>
void scalar_loop(const double* in, const double* mu, const double* sigma, const double* xi, std::size_t step,
                 double* out, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = F(in[i], mu[i * step], sigma[i * step], xi[i * step]);
    }
}

/* P, Q, lnP, lnQ: y of each ordinary element with the vector log1p, then
 * the Gumbel's array function at y. */
template <Scalar F, ArrayFunction G>
void distribution(const double* in, const double* mu, const double* sigma, const double* xi, std::size_t step,
                  double* out, std::size_t n) noexcept
{
    if (!vector_path()) {
        scalar_loop<F>(in, mu, sigma, xi, step, out, n);
        return;
    }
    const double one = 1.0;
    for (std::size_t start = 0; start < n; start += kChunk) {
        const std::size_t m = n - start < kChunk ? n - start : kChunk;
        double z[kChunk], t[kChunk], l[kChunk], y[kChunk], r[kChunk];
        bool ordinary[kChunk];
        for (std::size_t j = 0; j < m; ++j) {
            const std::size_t i = start + j;
            const double s = xi[i * step];
            z[j] = 0.0;
            t[j] = 0.0;
            ordinary[j] = false;
            if (ordinary_parameters(mu[i * step], sigma[i * step], s) && std::isfinite(in[i])) {
                const double zj = (in[i] - mu[i * step]) / sigma[i * step];
                const double tj = s * zj;
                if (std::isfinite(zj) && std::isfinite(tj) && tj >= -0.5) {
                    z[j] = zj;
                    t[j] = tj;
                    ordinary[j] = true;
                }
            }
        }
        kvt_detail::elementary(Path::avx2, Elementary::log1p, t, l, m);
        for (std::size_t j = 0; j < m; ++j) {
            const double s = xi[(start + j) * step];
            /* the steps of gev_reduced, with the vector log1p */
            y[j] = !ordinary[j] || std::fabs(t[j]) < 0x1p-60 ? z[j] : (t[j] > 0.5 ? l[j] / s : z[j] * (l[j] / t[j]));
        }
        kvt_detail::gumbel1_array(Path::avx2, G, y, &one, &one, 0, r, m);
        for (std::size_t j = 0; j < m; ++j) {
            const std::size_t i = start + j;
            out[i] = ordinary[j] ? r[j] : F(in[i], mu[i * step], sigma[i * step], xi[i * step]);
        }
    }
}

/* The quantiles: the standard Gumbel quantile y through the Gumbel's array
 * function, then z = y (expm1(s) / s) with the vector expm1. */
template <Scalar F, ArrayFunction G, bool LogArgument>
void quantile(const double* in, const double* mu, const double* sigma, const double* xi, std::size_t step,
              double* out, std::size_t n) noexcept
{
    if (!vector_path()) {
        scalar_loop<F>(in, mu, sigma, xi, step, out, n);
        return;
    }
    const double one = 1.0;
    for (std::size_t start = 0; start < n; start += kChunk) {
        const std::size_t m = n - start < kChunk ? n - start : kChunk;
        double p[kChunk], y[kChunk], s[kChunk], e[kChunk];
        bool ordinary[kChunk];
        for (std::size_t j = 0; j < m; ++j) {
            const std::size_t i = start + j;
            const double v = in[i];
            const bool inside = LogArgument ? (v < 0.0 && v > -HUGE_VAL) : (v > 0.0 && v < 1.0);
            ordinary[j] = inside && ordinary_parameters(mu[i * step], sigma[i * step], xi[i * step]);
            p[j] = ordinary[j] ? v : (LogArgument ? -1.0 : 0.5); /* a stand-in that raises nothing */
        }
        kvt_detail::gumbel1_array(Path::avx2, G, p, &one, &one, 0, y, m);
        for (std::size_t j = 0; j < m; ++j) {
            const double sj = xi[(start + j) * step] * y[j];
            ordinary[j] = ordinary[j] && std::isfinite(y[j]) && sj <= 709.0;
            s[j] = ordinary[j] ? sj : 0.0;
        }
        kvt_detail::elementary(Path::avx2, Elementary::expm1, s, e, m);
        for (std::size_t j = 0; j < m; ++j) {
            const std::size_t i = start + j;
            if (!ordinary[j]) {
                out[i] = F(in[i], mu[i * step], sigma[i * step], xi[i * step]);
                continue;
            }
            const double zj = std::fabs(s[j]) < 0x1p-60 ? y[j] : y[j] * (e[j] / s[j]);
            out[i] = std::fma(sigma[i * step], zj, mu[i * step]);
        }
    }
}

template <Scalar F>
void density(const double* in, const double* mu, const double* sigma, const double* xi, std::size_t step,
             double* out, std::size_t n) noexcept
{
    scalar_loop<F>(in, mu, sigma, xi, step, out, n);
}

} // namespace

#define KVT_GEV_ARRAY_FORMS(F, LOOP)                                                                           \
    extern "C" void kvt_cdf_gev_##F##_array(const double* in, double* out, size_t n, double mu, double sigma,    \
                                            double xi) noexcept                                                \
    {                                                                                                          \
        LOOP(in, &mu, &sigma, &xi, 0, out, n);                                                                 \
    }                                                                                                          \
    extern "C" void kvt_cdf_gev_##F##_array_ab(const double* in, const double* mu, const double* sigma,          \
                                               const double* xi, double* out, size_t n) noexcept               \
    {                                                                                                          \
        LOOP(in, mu, sigma, xi, 1, out, n);                                                                    \
    }

// clang-format off
KVT_GEV_ARRAY_FORMS(P, (distribution<kvt_cdf_gev_P, ArrayFunction::P>))
KVT_GEV_ARRAY_FORMS(Q, (distribution<kvt_cdf_gev_Q, ArrayFunction::Q>))
KVT_GEV_ARRAY_FORMS(lnP, (distribution<kvt_cdf_gev_lnP, ArrayFunction::lnP>))
KVT_GEV_ARRAY_FORMS(lnQ, (distribution<kvt_cdf_gev_lnQ, ArrayFunction::lnQ>))
KVT_GEV_ARRAY_FORMS(pdf, density<kvt_cdf_gev_pdf>)
KVT_GEV_ARRAY_FORMS(lnpdf, density<kvt_cdf_gev_lnpdf>)
KVT_GEV_ARRAY_FORMS(hazard, density<kvt_cdf_gev_hazard>)
KVT_GEV_ARRAY_FORMS(Pinv, (quantile<kvt_cdf_gev_Pinv, ArrayFunction::Pinv, false>))
KVT_GEV_ARRAY_FORMS(Qinv, (quantile<kvt_cdf_gev_Qinv, ArrayFunction::Qinv, false>))
KVT_GEV_ARRAY_FORMS(lnPinv, (quantile<kvt_cdf_gev_lnPinv, ArrayFunction::lnPinv, true>))
KVT_GEV_ARRAY_FORMS(lnQinv, (quantile<kvt_cdf_gev_lnQinv, ArrayFunction::lnQinv, true>))
// clang-format on
