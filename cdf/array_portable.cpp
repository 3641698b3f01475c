// SPDX-License-Identifier: MIT
/* array_portable.cpp - the array functions' portable path: the kernels of
 * array_kernels.h for any processor the library builds for, every step
 * rounded separately. */

#include "ieee_guard.h"

#include "array_kernels.h"

void kvt_detail::portable::gumbel1_array(ArrayFunction f, const double *in, const double *a,
                                         const double *b, std::size_t step, double *out,
                                         std::size_t n) noexcept
{
    gumbel1_array_here(f, in, a, b, step, out, n);
}

const kvt_detail::ArrayEntry *kvt_detail::portable::entries() noexcept
{
    return kEntriesHere.data();
}

void kvt_detail::portable::elementary(Elementary e, const double *in, double *out, std::size_t n) noexcept
{
    elementary_here(e, in, out, n);
}
