// SPDX-License-Identifier: MIT
/* array_avx2.cpp - the array functions' AVX2 + FMA path: the kernels of
 * array_kernels.h built for AVX2 and FMA (this file alone, with -mavx2 -mfma
 * or the pragma below), the polynomials in fused multiply-adds.  Called
 * only where the processor has both (kvt_detail::path_available).
 * Everything it compiles has internal linkage, so no AVX2 code can stand in
 * for a function of the portable build. */

#if defined(KVT_AVX2_PRAGMA) && defined(__clang__)
#error "kvt: KVT_AVX2_PRAGMA is for g++; build array_avx2.cpp with -mavx2 -mfma"
#elif defined(KVT_AVX2_PRAGMA)
/* A build that cannot give this file flags of its own (the R package's,
 * whose checks report -mavx2 -mfma as non-portable) selects the instructions
 * here instead, for this file alone; g++ only.  The standard headers come
 * first, so that nothing they define is compiled for AVX2. */
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#pragma GCC target("avx2,fma")
#elif !defined(__AVX2__) || !defined(__FMA__)
#error "kvt: array_avx2.cpp must be compiled with -mavx2 -mfma"
#endif

#include "ieee_guard.h"
#define KVT_VECTOR_FMA 1
#include "array_kernels.h"

void kvt_detail::avx2::gumbel1_array(ArrayFunction f, const double *in, const double *a, const double *b,
                                     std::size_t step, double *out, std::size_t n) noexcept
{
    gumbel1_array_here(f, in, a, b, step, out, n);
}

const kvt_detail::ArrayEntry *kvt_detail::avx2::entries() noexcept
{
    return kEntriesHere.data();
}

void kvt_detail::avx2::elementary(Elementary e, const double *in, double *out, std::size_t n) noexcept
{
    elementary_here(e, in, out, n);
}
