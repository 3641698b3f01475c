// SPDX-License-Identifier: MIT
// The modules' sources as in local.cpp, but compiled with the strict
// floating-point flags (see CMakeLists.txt: -frounding-math for g++,
// -ffp-model=strict for clang): what the guarantee that no operation is
// rewritten or moved across the rounding mode and the flags costs.
#define kvt_cdf_gumbel1_Pinv bench_strict_fp_Pinv
#define kvt_cdf_gumbel1_Qinv bench_strict_fp_Qinv
#define kvt_cdf_gumbel1_P bench_strict_fp_P
#define kvt_cdf_gumbel1_Q bench_strict_fp_Q
#include "../cdf/gumbel1.cpp"
#include "../cdf/gumbel1_inverse.cpp"
