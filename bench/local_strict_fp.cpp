// SPDX-License-Identifier: MIT
// The modules' sources as in local.cpp, but compiled with the strict
// floating-point flags (see CMakeLists.txt: -frounding-math for g++,
// -ffp-model=strict for clang): what the guarantee that no operation is
// rewritten or moved across the rounding mode and the flags costs.
#define kvt_cdf_gumbel1_Pinv bench_strict_fp_Pinv
#define kvt_cdf_gumbel1_Qinv bench_strict_fp_Qinv
#define kvt_cdf_gumbel1_P bench_strict_fp_P
#define kvt_cdf_gumbel1_Q bench_strict_fp_Q
#define kvt_cdf_gumbel1_lnP bench_strict_fp_lnP
#define kvt_cdf_gumbel1_lnQ bench_strict_fp_lnQ
#define kvt_cdf_gumbel1_pdf bench_strict_fp_pdf
#define kvt_cdf_gumbel1_lnpdf bench_strict_fp_lnpdf
#define kvt_cdf_gumbel1_hazard bench_strict_fp_hazard
#define kvt_cdf_gumbel1_lnPinv bench_strict_fp_lnPinv
#define kvt_cdf_gumbel1_lnQinv bench_strict_fp_lnQinv
#include "../cdf/gumbel1.cpp"
#include "../cdf/gumbel1_inverse.cpp"
