// SPDX-License-Identifier: MIT
// The modules' sources as in local.cpp, but compiled with the compiler's
// default floating-point model (see CMakeLists.txt: -fno-rounding-math for
// g++, -ffp-model=precise for clang, contraction off for both): what the
// library's code costs without the strict flags.
#define kvt_cdf_gumbel1_Pinv bench_default_fp_Pinv
#define kvt_cdf_gumbel1_Qinv bench_default_fp_Qinv
#define kvt_cdf_gumbel1_P bench_default_fp_P
#define kvt_cdf_gumbel1_Q bench_default_fp_Q
#define kvt_cdf_gumbel1_lnP bench_default_fp_lnP
#define kvt_cdf_gumbel1_lnQ bench_default_fp_lnQ
#define kvt_cdf_gumbel1_pdf bench_default_fp_pdf
#define kvt_cdf_gumbel1_lnpdf bench_default_fp_lnpdf
#define kvt_cdf_gumbel1_hazard bench_default_fp_hazard
#define kvt_cdf_gumbel1_lnPinv bench_default_fp_lnPinv
#define kvt_cdf_gumbel1_lnQinv bench_default_fp_lnQinv
#include "../cdf/gumbel1.cpp"
#include "../cdf/gumbel1_inverse.cpp"
