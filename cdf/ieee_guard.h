/* ieee_guard.h - compile-time refusal of builds that break IEEE 754 semantics.
 *
 * Every module of the library returns and tests infinities, NaN and signed
 * zeros, divides where it documents a division, and leaves the exception
 * flags as its arithmetic leaves them.  The options below let the compiler
 * assume away infinities and NaN, turn divisions into products with
 * reciprocals, ignore signed zeros or move operations across the flags: all
 * of which would change documented results.  Each module includes this
 * header first, so such a build fails with a message instead of returning
 * something else.
 */
#ifndef KVT_CDF_IEEE_GUARD_H
#define KVT_CDF_IEEE_GUARD_H

// clang-format off
#if defined(__FAST_MATH__) || (defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__)
#error "kvt: built with -ffast-math or -ffinite-math-only; the library returns and tests infinities and NaN"
#endif
#if defined(__RECIPROCAL_MATH__) || defined(__NO_SIGNED_ZEROS__) || defined(__NO_TRAPPING_MATH__) || defined(__ASSOCIATIVE_MATH__)
#error "kvt: built with unsafe floating-point optimisations; they rewrite its divisions, signed zeros and flags"
#endif
// clang-format on

#endif
