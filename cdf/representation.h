// SPDX-License-Identifier: MIT
/* representation.h - range tests on the bits of a double, shared by the
 * modules.
 *
 * A test of a double's representation read as an unsigned integer is one
 * integer comparison: it raises no flag, not even for a signalling NaN, and
 * does not depend on the rounding mode.  Positive doubles are ordered as
 * their representations, and so are the magnitudes of all doubles once the
 * sign bit is cleared; NaN lies above +inf, and a negative double (-0 too)
 * above every positive one.
 */
#ifndef KVT_CDF_REPRESENTATION_H
#define KVT_CDF_REPRESENTATION_H

#include <cstdint>
#include <cstring>

namespace kvt_detail {

inline std::uint64_t representation(double x) noexcept
{
    std::uint64_t k;
    std::memcpy(&k, &x, sizeof k);
    return k;
}

/* True when the representation of x lies in [lo, hi). */
inline bool representation_in(double x, std::uint64_t lo, std::uint64_t hi) noexcept
{
    return representation(x) - lo < hi - lo;
}

/* True when the representation of |x| lies in [lo, hi); the sign of x,
 * and so of a zero or a NaN, does not matter. */
inline bool magnitude_in(double x, std::uint64_t lo, std::uint64_t hi) noexcept
{
    return (representation(x) & 0x7fffffffffffffff) - lo < hi - lo;
}

} // namespace kvt_detail

#endif
