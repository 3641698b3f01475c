// SPDX-License-Identifier: MIT
/* ieee_guard.h - compile-time refusal of builds that break IEEE 754 semantics.
 *
 * Every module of the library returns and tests infinities, NaN and signed
 * zeros, divides where it documents a division, and leaves the exception
 * flags as its arithmetic leaves them.  The options below let the compiler
 * assume away infinities and NaN, turn divisions into products with
 * reciprocals, ignore signed zeros or move operations across the flags, and
 * excess precision skips the rounding of each step to double: all of which
 * would change documented results.  Each module includes this
 * header first, so such a build fails with a message instead of returning
 * something else.
 */
#ifndef KVT_CDF_IEEE_GUARD_H
#define KVT_CDF_IEEE_GUARD_H

#include <cfloat>

// clang-format off
#if defined(__FAST_MATH__) || (defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__)
#error "kvt: built with -ffast-math or -ffinite-math-only; the library returns and tests infinities and NaN"
#endif
#if defined(__RECIPROCAL_MATH__) || defined(__NO_SIGNED_ZEROS__) || defined(__NO_TRAPPING_MATH__) || defined(__ASSOCIATIVE_MATH__)
#error "kvt: built with unsafe floating-point optimisations; they rewrite its divisions, signed zeros and flags"
#endif
/* Excess precision (FLT_EVAL_METHOD != 0, as with x87 arithmetic on 32-bit
 * x86) keeps quotients, logarithms and the values that range tests look at
 * wider than double, so results differ from the documented step-by-step
 * double evaluation.  Both the <cfloat> macro and the compiler's own are
 * checked. */
#if (defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0) || (defined(__FLT_EVAL_METHOD__) && __FLT_EVAL_METHOD__ != 0)
#error "kvt: built with excess precision (FLT_EVAL_METHOD != 0); each step must round to double: on 32-bit x86 compile with -msse2 -mfpmath=sse"
#endif
// clang-format on

#endif
