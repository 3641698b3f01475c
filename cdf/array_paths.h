// SPDX-License-Identifier: MIT
/* array_paths.h - the processor paths of the array functions, private to the
 * library.
 *
 * Each path is the same source (array_kernels.h over vector_math.h) compiled
 * for one processor: `portable` for any processor the library runs on (SSE2
 * on x86, NEON on aarch64), `avx2` with AVX2 and FMA on x86-64, in a file of
 * its own built for those instructions (-mavx2 -mfma, or a pragma in the R
 * package's build).  The public array functions pick the path at their
 * first call (best_path, path_entries); the tests and tools call a path by
 * name.
 */
#ifndef KVT_CDF_ARRAY_PATHS_H
#define KVT_CDF_ARRAY_PATHS_H

#include <cstddef>

namespace kvt_detail {

enum class ArrayFunction { P, Q, Pinv, Qinv, lnP, lnQ, pdf, lnpdf, hazard, lnPinv, lnQinv };
/* The vector elementary functions over their whole domains, and the
 * restricted forms that the array functions use: exp for |x| <= 708, expm1
 * for x <= 0, log for normal x > 0, log1p for -1 < x <= -DBL_MIN. */
enum class Elementary { exp, expm1, log, log1p, exp_ordinary, expm1_nonpositive, log_normal, log1p_negative };
/* The vector paths, and `scalar`: the scalar functions element by element,
 * which is what the public array functions use where the processor has no
 * AVX2 path (their documented contract there; docs/vector.md has the
 * portable path's speed against the scalar loop). */
enum class Path { portable, avx2, scalar };

/* One array function on one path: out[i] = F(in[i], a[i * step],
 * b[i * step]) for i < n, step 0 (scalar parameters) or 1 (parameter
 * arrays); out may equal in, a or b. */
typedef void (*ArrayEntry)(const double *in, const double *a, const double *b, std::size_t step,
                           double *out, std::size_t n) noexcept;
constexpr std::size_t kArrayFunctions = static_cast<std::size_t>(ArrayFunction::lnQinv) + 1;

/* The same for f, and the table of the path's entries indexed by
 * ArrayFunction.  Rounding to nearest is assumed: gumbel1_array below and
 * the public functions check it. */
namespace portable {
void gumbel1_array(ArrayFunction f, const double *in, const double *a, const double *b,
                   std::size_t step, double *out, std::size_t n) noexcept;
const ArrayEntry *entries() noexcept;
void elementary(Elementary e, const double *in, double *out, std::size_t n) noexcept;
} // namespace portable

namespace avx2 {
void gumbel1_array(ArrayFunction f, const double *in, const double *a, const double *b,
                   std::size_t step, double *out, std::size_t n) noexcept;
const ArrayEntry *entries() noexcept;
void elementary(Elementary e, const double *in, double *out, std::size_t n) noexcept;
} // namespace avx2

/* True where the path is built into the library and the processor (and the
 * operating system) can run it. */
bool path_available(Path path) noexcept;

/* The path of the public array functions: avx2 where available, scalar
 * otherwise.  The public functions ask once, at their first call, and keep
 * the answer's table of entries (path_entries) for every later call. */
Path best_path() noexcept;

/* The entries of an available path, indexed by ArrayFunction; for scalar,
 * the scalar functions element by element.  Rounding to nearest is assumed
 * for every path but scalar. */
const ArrayEntry *path_entries(Path path) noexcept;

/* The array function on the given path (which must be available), or on the
 * scalar functions, element by element, when the rounding mode is not
 * round-to-nearest. */
void gumbel1_array(Path path, ArrayFunction f, const double *in, const double *a, const double *b,
                   std::size_t step, double *out, std::size_t n) noexcept;

/* The vector elementary function on the given path, in round-to-nearest. */
void elementary(Path path, Elementary e, const double *in, double *out, std::size_t n) noexcept;

} // namespace kvt_detail

#endif
