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
 *      target) is not chosen, although on x86-64 it takes 0.49 to 0.94 of
 *      the scalar loop's time for ten of the functions (1.14 for lnPinv),
 *      since taking it would change the contract there (docs/vector.md has
 *      the figures and the reasons; a build that leaves it out,
 *      KVT_NO_PORTABLE_PATH, as the R package's does to keep its size, has
 *      only the AVX2 path and the scalar functions).  The choice is made
 *      once, at the first call: a table of one entry per function, kept in
 *      an atomic pointer that every later call reads.
 *   2. In any other rounding mode (tested at every call) every element is
 *      the scalar function's:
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

#include <array>
#include <atomic>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <utility>

namespace {

using kvt_detail::ArrayFunction;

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

using kvt_detail::ArrayEntry;
using kvt_detail::kArrayFunctions;
typedef double (*ScalarFunction)(double, double, double);

// The scalar function of f, as a constant.
constexpr ScalarFunction scalar_function(ArrayFunction f) noexcept
{
    switch (f) {
    case ArrayFunction::P:
        return kvt_cdf_gumbel1_P;
    case ArrayFunction::Q:
        return kvt_cdf_gumbel1_Q;
    case ArrayFunction::Pinv:
        return kvt_cdf_gumbel1_Pinv;
    case ArrayFunction::Qinv:
        return kvt_cdf_gumbel1_Qinv;
    case ArrayFunction::lnP:
        return kvt_cdf_gumbel1_lnP;
    case ArrayFunction::lnQ:
        return kvt_cdf_gumbel1_lnQ;
    case ArrayFunction::pdf:
        return kvt_cdf_gumbel1_pdf;
    case ArrayFunction::lnpdf:
        return kvt_cdf_gumbel1_lnpdf;
    case ArrayFunction::hazard:
        return kvt_cdf_gumbel1_hazard;
    case ArrayFunction::lnPinv:
        return kvt_cdf_gumbel1_lnPinv;
    case ArrayFunction::lnQinv:
        break;
    }
    return kvt_cdf_gumbel1_lnQinv;
}

// The scalar function element by element: the scalar path, and every path
// outside round-to-nearest.
template <ArrayFunction F>
void scalar_entry(const double *in, const double *a, const double *b, std::size_t step, double *out,
                  std::size_t n) noexcept
{
    constexpr ScalarFunction fn = scalar_function(F);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = fn(in[i], a[i * step], b[i * step]);
    }
}

template <std::size_t... I>
constexpr std::array<ArrayEntry, sizeof...(I)> scalar_entries_of(std::index_sequence<I...>) noexcept
{
    return {{scalar_entry<static_cast<ArrayFunction>(I)>...}};
}

constexpr std::array<ArrayEntry, kArrayFunctions> kScalarEntries =
    scalar_entries_of(std::make_index_sequence<kArrayFunctions>{});

// The entries of the public functions: null until the first call chooses
// them, then read directly by every later call.  Threads that make their
// first calls at the same time each choose, and store, the same table of
// constants, so the race is harmless; the atomic makes it a defined one.
// (Not a static local: its guard would need the C++ runtime, which the
// library does not link.)
std::atomic<const ArrayEntry *> chosen_entries{nullptr};

[[gnu::noinline]] const ArrayEntry *choose_entries() noexcept
{
    const ArrayEntry *entries = kvt_detail::path_entries(kvt_detail::best_path());
    chosen_entries.store(entries, std::memory_order_release);
    return entries;
}

inline const ArrayEntry *public_entries() noexcept
{
    const ArrayEntry *entries = chosen_entries.load(std::memory_order_acquire);
    return entries != nullptr ? entries : choose_entries();
}

// The public array function F: the chosen path's entry in round-to-nearest,
// the scalar function element by element in every other rounding mode.
template <ArrayFunction F>
inline void dispatch(const double *in, const double *a, const double *b, std::size_t step, double *out,
                     std::size_t n) noexcept
{
    constexpr std::size_t index = static_cast<std::size_t>(F);
    if (std::fegetround() != FE_TONEAREST) {
        kScalarEntries[index](in, a, b, step, out, n);
        return;
    }
    public_entries()[index](in, a, b, step, out, n);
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

const kvt_detail::ArrayEntry *kvt_detail::path_entries(Path path) noexcept
{
#if defined(KVT_HAVE_AVX2_PATH)
    if (path == Path::avx2) {
        return avx2::entries();
    }
#endif
#if !defined(KVT_NO_PORTABLE_PATH)
    if (path == Path::portable) {
        return portable::entries();
    }
#endif
    return kScalarEntries.data();
}

void kvt_detail::gumbel1_array(Path path, ArrayFunction f, const double *in, const double *a, const double *b,
                               std::size_t step, double *out, std::size_t n) noexcept
{
    if (path == Path::scalar || std::fegetround() != FE_TONEAREST) {
        kScalarEntries[static_cast<std::size_t>(f)](in, a, b, step, out, n);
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
    kScalarEntries[static_cast<std::size_t>(f)](in, a, b, step, out, n);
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
        dispatch<ArrayFunction::F>(in, &a, &b, 0, out, n);                                                   \
    }                                                                                                        \
    extern "C" void kvt_cdf_gumbel1_##F##_array_ab(const double *in, const double *a, const double *b,       \
                                                   double *out, size_t n) noexcept                           \
    {                                                                                                        \
        dispatch<ArrayFunction::F>(in, a, b, 1, out, n);                                                     \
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
