// SPDX-License-Identifier: MIT
// The modules' sources compiled into the benchmark as ordinary functions of
// another translation unit: the "local function" floor, the same arithmetic
// without the shared library's call path.
#define kvt_cdf_gumbel1_Pinv bench_local_Pinv
#define kvt_cdf_gumbel1_Qinv bench_local_Qinv
#define kvt_cdf_gumbel1_P bench_local_P
#define kvt_cdf_gumbel1_Q bench_local_Q
#include "../cdf/gumbel1.cpp"
#include "../cdf/gumbel1_inverse.cpp"
