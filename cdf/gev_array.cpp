// SPDX-License-Identifier: MIT
/* gev_array.cpp
 *
 * Array forms of the GEV functions: out[i] = F(in[i], mu, sigma, xi) or
 * F(in[i], mu[i], sigma[i], xi[i]).
 *
 * Method: one loop per form over the scalar function, so every element is
 * the scalar result bit for bit, with its flags; each element is read
 * before its result is written, so out may be any of the inputs.
 *
 * Special cases: those of the scalar functions; n = 0 reads and writes
 * nothing.  Accuracy: the scalar functions'.
 */

#include "ieee_guard.h"
#include "kvt_gev.h"

namespace {

using Scalar = double (*)(double, double, double, double);

template <Scalar F> inline void same(const double* in, double* out, size_t n, double mu, double sigma, double xi) noexcept
{
    for (size_t i = 0; i < n; ++i) {
        out[i] = F(in[i], mu, sigma, xi);
    }
}

template <Scalar F>
inline void each(const double* in, const double* mu, const double* sigma, const double* xi, double* out, size_t n) noexcept
{
    for (size_t i = 0; i < n; ++i) {
        out[i] = F(in[i], mu[i], sigma[i], xi[i]);
    }
}

} // namespace

extern "C" void kvt_cdf_gev_P_array(const double* in, double* out, size_t n, double mu, double sigma, double xi) noexcept
{
    same<kvt_cdf_gev_P>(in, out, n, mu, sigma, xi);
}

extern "C" void kvt_cdf_gev_P_array_ab(const double* in, const double* mu, const double* sigma, const double* xi,
                                     double* out, size_t n) noexcept
{
    each<kvt_cdf_gev_P>(in, mu, sigma, xi, out, n);
}

extern "C" void kvt_cdf_gev_Q_array(const double* in, double* out, size_t n, double mu, double sigma, double xi) noexcept
{
    same<kvt_cdf_gev_Q>(in, out, n, mu, sigma, xi);
}

extern "C" void kvt_cdf_gev_Q_array_ab(const double* in, const double* mu, const double* sigma, const double* xi,
                                     double* out, size_t n) noexcept
{
    each<kvt_cdf_gev_Q>(in, mu, sigma, xi, out, n);
}

extern "C" void kvt_cdf_gev_lnP_array(const double* in, double* out, size_t n, double mu, double sigma, double xi) noexcept
{
    same<kvt_cdf_gev_lnP>(in, out, n, mu, sigma, xi);
}

extern "C" void kvt_cdf_gev_lnP_array_ab(const double* in, const double* mu, const double* sigma, const double* xi,
                                     double* out, size_t n) noexcept
{
    each<kvt_cdf_gev_lnP>(in, mu, sigma, xi, out, n);
}

extern "C" void kvt_cdf_gev_lnQ_array(const double* in, double* out, size_t n, double mu, double sigma, double xi) noexcept
{
    same<kvt_cdf_gev_lnQ>(in, out, n, mu, sigma, xi);
}

extern "C" void kvt_cdf_gev_lnQ_array_ab(const double* in, const double* mu, const double* sigma, const double* xi,
                                     double* out, size_t n) noexcept
{
    each<kvt_cdf_gev_lnQ>(in, mu, sigma, xi, out, n);
}

extern "C" void kvt_cdf_gev_pdf_array(const double* in, double* out, size_t n, double mu, double sigma, double xi) noexcept
{
    same<kvt_cdf_gev_pdf>(in, out, n, mu, sigma, xi);
}

extern "C" void kvt_cdf_gev_pdf_array_ab(const double* in, const double* mu, const double* sigma, const double* xi,
                                     double* out, size_t n) noexcept
{
    each<kvt_cdf_gev_pdf>(in, mu, sigma, xi, out, n);
}

extern "C" void kvt_cdf_gev_lnpdf_array(const double* in, double* out, size_t n, double mu, double sigma, double xi) noexcept
{
    same<kvt_cdf_gev_lnpdf>(in, out, n, mu, sigma, xi);
}

extern "C" void kvt_cdf_gev_lnpdf_array_ab(const double* in, const double* mu, const double* sigma, const double* xi,
                                     double* out, size_t n) noexcept
{
    each<kvt_cdf_gev_lnpdf>(in, mu, sigma, xi, out, n);
}

extern "C" void kvt_cdf_gev_hazard_array(const double* in, double* out, size_t n, double mu, double sigma, double xi) noexcept
{
    same<kvt_cdf_gev_hazard>(in, out, n, mu, sigma, xi);
}

extern "C" void kvt_cdf_gev_hazard_array_ab(const double* in, const double* mu, const double* sigma, const double* xi,
                                     double* out, size_t n) noexcept
{
    each<kvt_cdf_gev_hazard>(in, mu, sigma, xi, out, n);
}

extern "C" void kvt_cdf_gev_Pinv_array(const double* in, double* out, size_t n, double mu, double sigma, double xi) noexcept
{
    same<kvt_cdf_gev_Pinv>(in, out, n, mu, sigma, xi);
}

extern "C" void kvt_cdf_gev_Pinv_array_ab(const double* in, const double* mu, const double* sigma, const double* xi,
                                     double* out, size_t n) noexcept
{
    each<kvt_cdf_gev_Pinv>(in, mu, sigma, xi, out, n);
}

extern "C" void kvt_cdf_gev_Qinv_array(const double* in, double* out, size_t n, double mu, double sigma, double xi) noexcept
{
    same<kvt_cdf_gev_Qinv>(in, out, n, mu, sigma, xi);
}

extern "C" void kvt_cdf_gev_Qinv_array_ab(const double* in, const double* mu, const double* sigma, const double* xi,
                                     double* out, size_t n) noexcept
{
    each<kvt_cdf_gev_Qinv>(in, mu, sigma, xi, out, n);
}

extern "C" void kvt_cdf_gev_lnPinv_array(const double* in, double* out, size_t n, double mu, double sigma, double xi) noexcept
{
    same<kvt_cdf_gev_lnPinv>(in, out, n, mu, sigma, xi);
}

extern "C" void kvt_cdf_gev_lnPinv_array_ab(const double* in, const double* mu, const double* sigma, const double* xi,
                                     double* out, size_t n) noexcept
{
    each<kvt_cdf_gev_lnPinv>(in, mu, sigma, xi, out, n);
}

extern "C" void kvt_cdf_gev_lnQinv_array(const double* in, double* out, size_t n, double mu, double sigma, double xi) noexcept
{
    same<kvt_cdf_gev_lnQinv>(in, out, n, mu, sigma, xi);
}

extern "C" void kvt_cdf_gev_lnQinv_array_ab(const double* in, const double* mu, const double* sigma, const double* xi,
                                     double* out, size_t n) noexcept
{
    each<kvt_cdf_gev_lnQinv>(in, mu, sigma, xi, out, n);
}
