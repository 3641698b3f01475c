// SPDX-License-Identifier: MIT
// The modules' sources compiled into the benchmark as ordinary functions of
// another translation unit: the "local function" floor, the same arithmetic
// without the shared library's call path.
#define kvt_cdf_gumbel1_Pinv bench_local_Pinv
#define kvt_cdf_gumbel1_Qinv bench_local_Qinv
#define kvt_cdf_gumbel1_P bench_local_P
#define kvt_cdf_gumbel1_Q bench_local_Q
#define kvt_cdf_gumbel1_lnP bench_local_lnP
#define kvt_cdf_gumbel1_lnQ bench_local_lnQ
#define kvt_cdf_gumbel1_pdf bench_local_pdf
#define kvt_cdf_gumbel1_lnpdf bench_local_lnpdf
#define kvt_cdf_gumbel1_hazard bench_local_hazard
#define kvt_cdf_gumbel1_lnPinv bench_local_lnPinv
#define kvt_cdf_gumbel1_lnQinv bench_local_lnQinv
#include "../cdf/gumbel1.cpp"
#include "../cdf/gumbel1_inverse.cpp"
