// SPDX-License-Identifier: MIT
// The modules' sources as in local.cpp, but compiled with the compiler's
// default floating-point model (see CMakeLists.txt: -fno-rounding-math for
// g++, -ffp-model=precise for clang, contraction off for both): what the
// library's code costs without the strict flags.
#define kvt_cdf_gumbel1_Pinv bench_default_fp_Pinv
#define kvt_cdf_gumbel1_Qinv bench_default_fp_Qinv
#define kvt_cdf_gumbel1_P bench_default_fp_P
#define kvt_cdf_gumbel1_Q bench_default_fp_Q
#include "../cdf/gumbel1.cpp"
#include "../cdf/gumbel1_inverse.cpp"
