// SPDX-License-Identifier: MIT
/* gumbel1_array.cpp
 *
 * Array forms of the type-1 Gumbel distribution functions and quantiles:
 * out[i] = F(in[i], a, b) or F(in[i], a[i], b[i]) for F one of P, Q, Pinv,
 * Qinv, lnP, lnQ, pdf, lnpdf, hazard, lnPinv and lnQinv.
 *
 * Method:
 *   1. In round-to-nearest, where the processor and the operating system
 *      support AVX2 + FMA (asked of the compiler's run-time processor model,
 *      which reads cpuid once at load time), the elements go through the
 *      kernels of array_kernels.h on the AVX2 path.  The kernels send each
 *      element whose own arguments need a slow or special path to the scalar
 *      function, and the rest through the vector elementary functions.
 *      Elsewhere every element is the scalar function's: the portable path
 *      (the same kernels for any processor, built and tested on every
 *      target) costs 1.4 to 5 times the scalar loop on x86-64, whose glibc
 *      exp and log are fast scalar functions, so it is not chosen (a build
 *      that leaves it out, KVT_NO_PORTABLE_PATH, as the R package's does to
 *      keep its size, has only the AVX2 path and the scalar functions).
 *   2. In any other rounding mode every element is the scalar function's:
 *      the vector elementary functions are made for round-to-nearest, and
 *      the scalar functions keep their results and flags in every mode.
 *   Both forms share one loop; a and b given once are repeated in every
 *   lane, so the two forms give the same bits for the same arguments.
 *
 * Special cases: those of the scalar functions, element by element; n = 0
 * reads and writes nothing.
 *
 * Accuracy: each element is within the scalar function's bound (the vector
 * elementary functions meet the bounds' premises, vector_math.h); the bits
 * can differ from the scalar result in the last place, at the rates given
 * in include/kvt_cdf.h and docs/vector.md.
 */

#include "ieee_guard.h"
#include "array_paths.h"
#include "kvt_cdf.h"

#include <cfenv>
#include <cmath>

namespace {

using kvt_detail::ArrayFunction;

double scalar(ArrayFunction f, double x, double a, double b) noexcept
{
    switch (f) {
    case ArrayFunction::P:
        return kvt_cdf_gumbel1_P(x, a, b);
    case ArrayFunction::Q:
        return kvt_cdf_gumbel1_Q(x, a, b);
    case ArrayFunction::Pinv:
        return kvt_cdf_gumbel1_Pinv(x, a, b);
    case ArrayFunction::Qinv:
        return kvt_cdf_gumbel1_Qinv(x, a, b);
    case ArrayFunction::lnP:
        return kvt_cdf_gumbel1_lnP(x, a, b);
    case ArrayFunction::lnQ:
        return kvt_cdf_gumbel1_lnQ(x, a, b);
    case ArrayFunction::pdf:
        return kvt_cdf_gumbel1_pdf(x, a, b);
    case ArrayFunction::lnpdf:
        return kvt_cdf_gumbel1_lnpdf(x, a, b);
    case ArrayFunction::hazard:
        return kvt_cdf_gumbel1_hazard(x, a, b);
    case ArrayFunction::lnPinv:
        return kvt_cdf_gumbel1_lnPinv(x, a, b);
    case ArrayFunction::lnQinv:
        break;
    }
    return kvt_cdf_gumbel1_lnQinv(x, a, b);
}

// The standard library's function for a path that has no vector one.
double scalar_elementary(kvt_detail::Elementary e, double x) noexcept
{
    using kvt_detail::Elementary;
    switch (e) {
    case Elementary::exp:
    case Elementary::exp_ordinary:
        return std::exp(x);
    case Elementary::expm1:
    case Elementary::expm1_nonpositive:
        return std::expm1(x);
    case Elementary::log:
    case Elementary::log_normal:
        return std::log(x);
    case Elementary::log1p:
    case Elementary::log1p_negative:
        break;
    }
    return std::log1p(x);
}

inline void dispatch(ArrayFunction f, const double *in, const double *a, const double *b, std::size_t step,
                     double *out, std::size_t n) noexcept
{
    kvt_detail::gumbel1_array(kvt_detail::best_path(), f, in, a, b, step, out, n);
}

} // namespace

bool kvt_detail::path_available(Path path) noexcept
{
    if (path == Path::scalar) {
        return true;
    }
    if (path == Path::portable) {
#if defined(KVT_NO_PORTABLE_PATH)
        return false;
#else
        return true;
#endif
    }
#if defined(KVT_HAVE_AVX2_PATH)
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

kvt_detail::Path kvt_detail::best_path() noexcept
{
    return path_available(Path::avx2) ? Path::avx2 : Path::scalar;
}

void kvt_detail::gumbel1_array(Path path, ArrayFunction f, const double *in, const double *a, const double *b,
                               std::size_t step, double *out, std::size_t n) noexcept
{
    if (path == Path::scalar || std::fegetround() != FE_TONEAREST) {
        for (std::size_t i = 0; i < n; ++i) {
            out[i] = scalar(f, in[i], a[i * step], b[i * step]);
        }
        return;
    }
#if defined(KVT_HAVE_AVX2_PATH)
    if (path == Path::avx2) {
        avx2::gumbel1_array(f, in, a, b, step, out, n);
        return;
    }
#else
    (void)path;
#endif
#if defined(KVT_NO_PORTABLE_PATH)
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = scalar(f, in[i], a[i * step], b[i * step]);
    }
#else
    portable::gumbel1_array(f, in, a, b, step, out, n);
#endif
}

void kvt_detail::elementary(Path path, Elementary e, const double *in, double *out, std::size_t n) noexcept
{
    if (path == Path::scalar) {
        for (std::size_t i = 0; i < n; ++i) {
            out[i] = scalar_elementary(e, in[i]);
        }
        return;
    }
#if defined(KVT_HAVE_AVX2_PATH)
    if (path == Path::avx2) {
        avx2::elementary(e, in, out, n);
        return;
    }
#else
    (void)path;
#endif
#if defined(KVT_NO_PORTABLE_PATH)
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = scalar_elementary(e, in[i]);
    }
#else
    portable::elementary(e, in, out, n);
#endif
}

// The two array forms of the function F: a and b once, or one per element.
#define KVT_ARRAY_FORMS(F)                                                                                   \
    extern "C" void kvt_cdf_gumbel1_##F##_array(const double *in, double *out, size_t n, double a,          \
                                                double b) noexcept                                          \
    {                                                                                                        \
        dispatch(ArrayFunction::F, in, &a, &b, 0, out, n);                                                   \
    }                                                                                                        \
    extern "C" void kvt_cdf_gumbel1_##F##_array_ab(const double *in, const double *a, const double *b,       \
                                                   double *out, size_t n) noexcept                           \
    {                                                                                                        \
        dispatch(ArrayFunction::F, in, a, b, 1, out, n);                                                     \
    }

KVT_ARRAY_FORMS(P)
KVT_ARRAY_FORMS(Q)
KVT_ARRAY_FORMS(Pinv)
KVT_ARRAY_FORMS(Qinv)
KVT_ARRAY_FORMS(lnP)
KVT_ARRAY_FORMS(lnQ)
KVT_ARRAY_FORMS(pdf)
KVT_ARRAY_FORMS(lnpdf)
KVT_ARRAY_FORMS(hazard)
KVT_ARRAY_FORMS(lnPinv)
KVT_ARRAY_FORMS(lnQinv)
#undef KVT_ARRAY_FORMS
