// SPDX-License-Identifier: MIT
/* status_flags.h - a fast test of the overflow, underflow and
 * divide-by-zero flags, for the location/scale functions, which keep those
 * flags only where a result shows them.
 *
 * fetestexcept reads the x87 status word as well as MXCSR on x86-64 (about
 * 12 ns with glibc, more than a distribution function's evaluation);
 * double arithmetic there is SSE2, and so is the C library's exp, expm1,
 * log and log1p, so MXCSR alone holds what the functions raise: read with
 * stmxcsr (FE_OVERFLOW, FE_UNDERFLOW and FE_DIVBYZERO are MXCSR's bits).
 * Elsewhere fetestexcept.  Clearing is then MXCSR's alone too: a flag that
 * the caller raised before the call may sit in the x87 status word (glibc's
 * feraiseexcept raises overflow and underflow there), and feclearexcept,
 * which clears both, would take it away. */
#ifndef KVT_CDF_STATUS_FLAGS_H
#define KVT_CDF_STATUS_FLAGS_H

#include <cfenv>

#if defined(__x86_64__) && defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace kvt_detail {

constexpr int kResultFlags = FE_OVERFLOW | FE_UNDERFLOW | FE_DIVBYZERO;

inline int result_flags_raised() noexcept
{
#if defined(__x86_64__) && defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
    static_assert(FE_OVERFLOW == 0x08 && FE_UNDERFLOW == 0x10 && FE_DIVBYZERO == 0x04,
                  "the flags are MXCSR's bits");
    return static_cast<int>(_mm_getcsr()) & kResultFlags;
#else
    return std::fetestexcept(kResultFlags);
#endif
}

// Clears the given flags of kResultFlags where result_flags_raised reads them.
inline void clear_result_flags(int flags) noexcept
{
#if defined(__x86_64__) && defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
    _mm_setcsr(_mm_getcsr() & ~static_cast<unsigned>(flags & kResultFlags));
#else
    std::feclearexcept(flags & kResultFlags);
#endif
}

} // namespace kvt_detail

#endif
