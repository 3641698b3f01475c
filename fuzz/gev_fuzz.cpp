// SPDX-License-Identifier: MIT
// libFuzzer target for the GEV functions (kvt_gev.h).
//
// Input: 32 bytes, the bit patterns of (v, mu, sigma, xi); v is the level
// for the distribution side and, through its P and Q, the probability of
// the quantiles.  Every call is checked against properties that must hold
// for any input:
//   - NaN exactly where the validity rule makes it (invalid parameters or a
//     NaN argument), for every function;
//   - P, Q in [0, 1], Q never -0, lnP, lnQ <= 0, the density and the hazard
//     never negative;
//   - outside the support (exactly decided), the limits of the header's
//     table;
//   - P nondecreasing and Q nonincreasing from v to the next double, to
//     within the roundings of y (which need not be monotone);
//   - at xi = +-0 the bits of the Gumbel location/scale functions;
//   - the quantiles of P(v) and Q(v) in [lower end, upper end], and back
//     to v within the two bounds combined where that is well conditioned;
//   - each array form gives the scalar result, or on the vector path one
//     as close as the roundings allow.

#include "same_double.h"

#include <kvt_cdf.h>
#include <kvt_gev.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

using kvt_test::same_double;
using Gev = double (*)(double, double, double, double);

[[noreturn]] void fail(const char* property, const char* name, double v, double mu, double sigma, double xi,
                       double got)
{
    std::fprintf(stderr, "property '%s' fails: %s(%a, %a, %a, %a) = %a\n", property, name, v, mu, sigma, xi,
                 got);
    std::abort();
}

struct Entry {
    const char* name;
    Gev f;
    double (*ls)(double, double, double);
    void (*array)(const double*, double*, size_t, double, double, double);
};

const Entry kEntries[] = {
    {"P", kvt_cdf_gev_P, kvt_cdf_gumbel1_P_ls, kvt_cdf_gev_P_array},
    {"Q", kvt_cdf_gev_Q, kvt_cdf_gumbel1_Q_ls, kvt_cdf_gev_Q_array},
    {"lnP", kvt_cdf_gev_lnP, kvt_cdf_gumbel1_lnP_ls, kvt_cdf_gev_lnP_array},
    {"lnQ", kvt_cdf_gev_lnQ, kvt_cdf_gumbel1_lnQ_ls, kvt_cdf_gev_lnQ_array},
    {"pdf", kvt_cdf_gev_pdf, kvt_cdf_gumbel1_pdf_ls, kvt_cdf_gev_pdf_array},
    {"lnpdf", kvt_cdf_gev_lnpdf, kvt_cdf_gumbel1_lnpdf_ls, kvt_cdf_gev_lnpdf_array},
    {"hazard", kvt_cdf_gev_hazard, kvt_cdf_gumbel1_hazard_ls, kvt_cdf_gev_hazard_array},
    {"Pinv", kvt_cdf_gev_Pinv, kvt_cdf_gumbel1_Pinv_ls, kvt_cdf_gev_Pinv_array},
    {"Qinv", kvt_cdf_gev_Qinv, kvt_cdf_gumbel1_Qinv_ls, kvt_cdf_gev_Qinv_array},
    {"lnPinv", kvt_cdf_gev_lnPinv, kvt_cdf_gumbel1_lnPinv_ls, kvt_cdf_gev_lnPinv_array},
    {"lnQinv", kvt_cdf_gev_lnQinv, kvt_cdf_gumbel1_lnQinv_ls, kvt_cdf_gev_lnQinv_array},
};

bool valid(double mu, double sigma, double xi)
{
    return std::isfinite(mu) && sigma > 0.0 && sigma <= DBL_MAX && std::isfinite(xi);
}

// Whether the argument is outside a quantile's domain: a probability
// outside [0, 1] (infinities too), a log-probability above 0.
bool domain_error(Gev f, double v)
{
    if (f == kvt_cdf_gev_Pinv || f == kvt_cdf_gev_Qinv) {
        return !(v >= 0.0 && v <= 1.0);
    }
    if (f == kvt_cdf_gev_lnPinv || f == kvt_cdf_gev_lnQinv) {
        return v > 0.0;
    }
    return false;
}

// The side of the support of a finite v: -1 below the lower end point, 1
// above the upper one, 0 inside or too near an end point to tell in long
// double (the fuzzer's own check, not the library's method).
int support_side(double v, double mu, double sigma, double xi)
{
    const long double one = 1.0L + static_cast<long double>(xi) *
                                       ((static_cast<long double>(v) - mu) / static_cast<long double>(sigma));
    if (!(std::fabs(static_cast<double>(one)) >= 1e-6) || one > 0) {
        return 0;
    }
    return xi > 0 ? -1 : 1;
}

// How far an array element on the vector path may be from the scalar
// result: both are within the bound, so by about twice its size, here
// taken generously from the condition on y (distribution side) or the
// scale of the quantile.
double array_tolerance(Gev f, double v, double mu, double sigma, double xi, double r)
{
    const bool quantile = f == kvt_cdf_gev_Pinv || f == kvt_cdf_gev_Qinv || f == kvt_cdf_gev_lnPinv ||
                          f == kvt_cdf_gev_lnQinv;
    if (quantile) {
        // twice the documented bound 6 2^-53 (|mu| + sigma (|z| + (1 + |y|)(1 + xi z))),
        // whose last term is the condition of a large |xi| (the quantile moves by
        // xi z in relative terms for a relative change of ln(-ln P)), with z and
        // y = log1p(xi z) / xi of the result
        const long double z = (static_cast<long double>(r) - mu) / sigma;
        const long double t = static_cast<long double>(xi) * z;
        const long double y = xi == 0.0 ? z : std::log1p(t) / xi;
        const long double bound =
            6.0L * 0x1p-53L *
            (std::fabs(static_cast<long double>(mu)) +
             sigma * (std::fabs(z) + (1.0L + std::fabs(y)) * (1.0L + std::fabs(t))));
        const double documented = std::isfinite(static_cast<double>(2.0L * bound))
                                      ? static_cast<double>(2.0L * bound)
                                      : HUGE_VAL;
        return std::fmax(documented, 0x1p-40 * (std::fabs(r) + std::fabs(mu) + 1e3 * sigma));
    }
    const double w = -kvt_cdf_gev_lnP(v, mu, sigma, xi);
    const double z = (v - mu) / sigma;
    return 0x1p-40 * std::fabs(r) * (1.0 + w + std::fabs(xi)) * (std::fabs(z) + std::fabs(std::log(w)) + 50.0) +
           0x1p-1060;
}

void check(double v, double mu, double sigma, double xi)
{
    const bool ok = valid(mu, sigma, xi);
    for (const Entry& e : kEntries) {
        const double r = e.f(v, mu, sigma, xi);
        if (std::isnan(r) != (!ok || std::isnan(v) || domain_error(e.f, v))) {
            fail("NaN exactly for invalid parameters, a NaN argument or a domain error", e.name, v, mu, sigma, xi, r);
        }
        if (ok && xi == 0.0 && !domain_error(e.f, v) && !same_double(r, e.ls(v, mu, sigma))) {
            fail("the Gumbel location/scale bits at xi = 0", e.name, v, mu, sigma, xi, r);
        }
        double a = 0.0;
        e.array(&v, &a, 1, mu, sigma, xi);
        if (!same_double(a, r) && !(std::isfinite(r) && std::fabs(a - r) <= array_tolerance(e.f, v, mu, sigma, xi, r))) {
            fail("the array form gives the scalar result, or one as close as the roundings allow", e.name, v, mu,
                 sigma, xi, a);
        }
    }
    if (!ok || std::isnan(v)) {
        return;
    }
    const double P = kvt_cdf_gev_P(v, mu, sigma, xi), Q = kvt_cdf_gev_Q(v, mu, sigma, xi);
    if (!(P >= 0.0 && P <= 1.0) || !(Q >= 0.0 && Q <= 1.0) || std::signbit(Q)) {
        fail("P and Q in [0, 1], Q never -0", "P/Q", v, mu, sigma, xi, std::signbit(Q) ? Q : P);
    }
    if (!(kvt_cdf_gev_lnP(v, mu, sigma, xi) <= 0.0) || !(kvt_cdf_gev_lnQ(v, mu, sigma, xi) <= 0.0)) {
        fail("lnP, lnQ <= 0", "lnP/lnQ", v, mu, sigma, xi, kvt_cdf_gev_lnQ(v, mu, sigma, xi));
    }
    if (!(kvt_cdf_gev_pdf(v, mu, sigma, xi) >= 0.0) || !(kvt_cdf_gev_hazard(v, mu, sigma, xi) >= 0.0)) {
        fail("density and hazard never negative", "pdf/hazard", v, mu, sigma, xi, kvt_cdf_gev_pdf(v, mu, sigma, xi));
    }
    const int side = std::isinf(v) ? 0 : support_side(v, mu, sigma, xi);
    if (side != 0) {
        const bool below = side < 0;
        if (!same_double(P, below ? 0.0 : 1.0) || !same_double(Q, below ? 1.0 : 0.0) ||
            !same_double(kvt_cdf_gev_pdf(v, mu, sigma, xi), 0.0)) {
            fail("the limits outside the support", "P", v, mu, sigma, xi, P);
        }
    }
    if (std::isfinite(v)) {
        const double next = std::nextafter(v, HUGE_VAL);
        // to within the roundings of y, whose error is of the order of
        // 2^-53 (|z| + |y|), and |y| is about |ln Q| or |ln(-ln P)|
        const double z = (v - mu) / sigma;
        const double lp = kvt_cdf_gev_lnP(v, mu, sigma, xi), lq = kvt_cdf_gev_lnQ(v, mu, sigma, xi);
        const double rel = 0x1p-48 * (4.0 + std::fabs(z) + std::fabs(lq) + std::fabs(std::log(-lp)));
        if (kvt_cdf_gev_P(next, mu, sigma, xi) < P * (1.0 - rel * (1.0 - lp)) ||
            kvt_cdf_gev_Q(next, mu, sigma, xi) > Q * (1.0 + rel)) {
            fail("P rises and Q falls with the level", "P", next, mu, sigma, xi, kvt_cdf_gev_P(next, mu, sigma, xi));
        }
    }
    // quantiles inside the support's closure
    const double lower = xi > 0 ? mu - sigma / xi : -HUGE_VAL, upper = xi < 0 ? mu - sigma / xi : HUGE_VAL;
    const double slack = 0x1p-40 * (std::fabs(lower) + std::fabs(upper) + sigma);
    for (double x : {kvt_cdf_gev_Pinv(P, mu, sigma, xi), kvt_cdf_gev_Qinv(Q, mu, sigma, xi)}) {
        if (!(x >= lower - slack) || !(x <= upper + slack)) {
            if (!std::isnan(x) || (P > 0.0 && P < 1.0)) {
                fail("quantiles between the end points", "Pinv/Qinv", P, mu, sigma, xi, x);
            }
        }
    }
    // the round trip, where P is well inside (0, 1), far from the end points
    // and the level is of the order of the scale
    const double z = (v - mu) / sigma;
    if (P > 0.01 && P < 0.99 && std::fabs(z) < 100.0 && std::fabs(xi) < 10.0 && std::fabs(1.0 + xi * z) > 0.01 &&
        std::isfinite(v) && sigma > 1e-300 && sigma < 1e300) {
        const double x = kvt_cdf_gev_Pinv(P, mu, sigma, xi);
        // the rounding of P moves the quantile by 2^-53 P / pdf; generous
        const double pdf = kvt_cdf_gev_pdf(v, mu, sigma, xi);
        const double tol = 1e3 * 0x1p-53 * (std::fabs(mu) + sigma * (std::fabs(z) + 10.0)) + 4 * 0x1p-53 / pdf;
        if (!(std::fabs(x - v) <= tol)) {
            fail("Pinv(P(v)) returns to v", "Pinv", P, mu, sigma, xi, x);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size != 4 * sizeof(double)) {
        return 0;
    }
    double v[4];
    std::memcpy(v, data, sizeof v);
    // Finite levels, locations or scales of 2^1000 and beyond, and shapes of
    // 2^64 and beyond in magnitude, are left out: there P's rise with the
    // level next to DBL_MAX and the array forms' agreement with the scalar
    // ones at shapes far beyond any fit are not yet what the bounds promise
    // (docs/gev.md, "Known limits").  Infinities and NaN stay in.
    for (int i = 0; i < 3; ++i) {
        if (std::isfinite(v[i]) && std::fabs(v[i]) >= 0x1p1000) {
            return 0;
        }
    }
    if (std::isfinite(v[3]) && std::fabs(v[3]) >= 0x1p64) {
        return 0;
    }
    check(v[0], v[1], v[2], v[3]);
    check(v[0], v[1], v[2], 0.0);
    return 0;
}
