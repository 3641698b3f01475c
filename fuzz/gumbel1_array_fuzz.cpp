// SPDX-License-Identifier: MIT
// libFuzzer target for the array forms of P, Q, Pinv, Qinv, lnP, lnQ, pdf,
// lnpdf, hazard, lnPinv and lnQinv on every processor path of this machine,
// against the scalar functions.
//
// Input: one byte (its low two bits the offset of the arrays from an aligned
// buffer, in elements), then up to 80 triples of 8-byte bit patterns
// (x, probability or log-probability, a, b).  For every function and path:
//   - each element is the scalar result bit for bit, or both are ordinary
//     (finite, and for P and Q normal inside (0, 1)) and within the two
//     functions' bounds of each other: 2 * c (1 + kappa) ulps, with the
//     documented c and kappa of each function (in double), and
//     2 * c * 2^-53 (|x| + 1/|a|) for the quantiles, c = 3 (6 for lnQinv);
//   - an element alone gives the same bits as in the array;
//   - the scalar-parameter form gives the bits of the array-parameter form
//     with a and b repeated;
//   - the flags of the array call are those of the scalar calls together.

#include "../cdf/array_paths.h"
#include "accuracy.h"
#include "same_double.h"

#include <kvt_cdf.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

using kvt_detail::ArrayFunction;
using kvt_detail::Path;
using kvt_test::same_double;

constexpr std::size_t kMax = 80; /* more than a run of blocks (64 elements) */
constexpr int kFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT;

using Scalar = double (*)(double, double, double);
const Scalar kScalar[] = {kvt_cdf_gumbel1_P,   kvt_cdf_gumbel1_Q,   kvt_cdf_gumbel1_Pinv,
                          kvt_cdf_gumbel1_Qinv, kvt_cdf_gumbel1_lnP, kvt_cdf_gumbel1_lnQ,
                          kvt_cdf_gumbel1_pdf,  kvt_cdf_gumbel1_lnpdf, kvt_cdf_gumbel1_hazard,
                          kvt_cdf_gumbel1_lnPinv, kvt_cdf_gumbel1_lnQinv};
const char* const kName[] = {"P", "Q", "Pinv", "Qinv", "lnP", "lnQ", "pdf", "lnpdf", "hazard", "lnPinv", "lnQinv"};
constexpr int kCount = 11;

[[noreturn]] void fail(const char* property, int f, Path path, double x, double a, double b, double got,
                       double want)
{
    std::fprintf(stderr, "property '%s' fails on the %s path: %s(%a, %a, %a) = %a, scalar %a\n", property,
                 path == Path::avx2 ? "avx2" : "portable", kName[f], x, a, b, got, want);
    std::abort();
}

double ulp(double v)
{
    return std::fmax(std::ldexp(1.0, std::ilogb(v) - 52), 0x1p-1074);
}

// Within the two bounds of each other, for an ordinary scalar result.
bool close(int f, double x, double a, double b, double got, double want)
{
    if (!std::isfinite(got) || !std::isfinite(want)) {
        return false;
    }
    if (f == 2 || f == 3 || f == 9) {
        return std::fabs(got - want) <= 2.0 * kvt_test::quantile_tolerance(want, a);
    }
    if (f == 10) {
        return std::fabs(got - want) <= 2.0 * kvt_test::quantile_tolerance(want, a, kvt_test::kBoundLogCommon);
    }
    if (f < 2 && !(want >= DBL_MIN && want < 1.0) && !(want == 1.0 && got >= 1.0 - 0x1p-53)) {
        return false;
    }
    if (std::fabs(want) < DBL_MIN) {
        return false;
    }
    // the conditions of the documented bounds, c (1 + kappa) ulps (c = 3, 4
    // for the density and the hazard), in double
    const double w = b * std::exp(-a * x);
    const double g = std::fabs(a * x) + 2.0;
    const double em1 = std::expm1(w);
    double kappa = 0.0, c = 3.0, absolute = 0.0;
    switch (f) {
    case 0: kappa = w * g; break;
    case 1: kappa = w / em1 * g; break;
    case 4: kappa = g; break;
    case 5: kappa = w / (em1 * std::fabs(want)) * g; break;
    case 6: kappa = std::fabs(1.0 - w) * g, c = 4.0; break;
    case 7:
        kappa = std::fabs(1.0 - w) * g / std::fabs(want);
        absolute = 3.0 * 0x1p-53 * (std::fabs(std::log(a)) + std::fabs(std::log(w)));
        break;
    default: kappa = std::fabs(1.0 - w * (em1 + 1.0) / em1) * g, c = 4.0; break;
    }
    if (!std::isfinite(kappa)) {
        return true; /* no bound to hold it to in double */
    }
    return std::fabs(got - want) <= 2.0 * (c * (1.0 + kappa) * ulp(want) + absolute);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 + 24) {
        return 0;
    }
    const std::size_t offset = data[0] & 3;
    std::size_t n = (size - 1) / 24;
    n = n > kMax ? kMax : n;
    double in[kMax + 3], a[kMax + 3], b[kMax + 3];
    for (std::size_t i = 0; i < n; ++i) {
        std::memcpy(&in[offset + i], data + 1 + 24 * i, 8);
        std::memcpy(&a[offset + i], data + 1 + 24 * i + 8, 8);
        std::memcpy(&b[offset + i], data + 1 + 24 * i + 16, 8);
    }
    for (const Path path : {Path::portable, Path::avx2}) {
        if (!kvt_detail::path_available(path)) {
            continue;
        }
        for (int f = 0; f < kCount; ++f) {
            const auto fn = static_cast<ArrayFunction>(f);
            double want[kMax];
            int want_flags = 0;
            for (std::size_t i = 0; i < n; ++i) {
                std::feclearexcept(FE_ALL_EXCEPT);
                want[i] = kScalar[f](in[offset + i], a[offset + i], b[offset + i]);
                want_flags |= std::fetestexcept(kFlags);
            }
            double out[kMax + 3];
            std::feclearexcept(FE_ALL_EXCEPT);
            kvt_detail::gumbel1_array(path, fn, in + offset, a + offset, b + offset, 1, out + offset, n);
            const int got_flags = std::fetestexcept(kFlags);
            for (std::size_t i = 0; i < n; ++i) {
                const double x = in[offset + i], ai = a[offset + i], bi = b[offset + i], got = out[offset + i];
                if (!same_double(got, want[i]) && !close(f, x, ai, bi, got, want[i])) {
                    fail("each element the scalar result or within the bounds", f, path, x, ai, bi, got, want[i]);
                }
                double alone = 0.0;
                kvt_detail::gumbel1_array(path, fn, &x, &ai, &bi, 1, &alone, 1);
                if (!same_double(alone, got)) {
                    fail("an element alone gives the same bits", f, path, x, ai, bi, alone, got);
                }
            }
            if (got_flags != want_flags) {
                std::fprintf(stderr, "flags %#x, the scalar calls raise %#x\n", got_flags, want_flags);
                fail("the flags of the scalar calls together", f, path, in[offset], a[offset], b[offset],
                     out[offset], want[0]);
            }
            // the scalar-parameter form with the first a and b
            double ab[kMax + 3], repeated_a[kMax], repeated_b[kMax], scalar_parameters[kMax];
            for (std::size_t i = 0; i < n; ++i) {
                repeated_a[i] = a[offset];
                repeated_b[i] = b[offset];
            }
            kvt_detail::gumbel1_array(path, fn, in + offset, repeated_a, repeated_b, 1, ab, n);
            kvt_detail::gumbel1_array(path, fn, in + offset, a + offset, b + offset, 0, scalar_parameters, n);
            for (std::size_t i = 0; i < n; ++i) {
                if (!same_double(ab[i], scalar_parameters[i])) {
                    fail("the scalar-parameter form gives the same bits", f, path, in[offset + i], a[offset],
                         b[offset], scalar_parameters[i], ab[i]);
                }
            }
        }
    }
    return 0;
}
