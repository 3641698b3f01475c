// The module's source as in local.cpp, but compiled with the compiler's
// default floating-point model (see CMakeLists.txt: -fno-rounding-math for
// g++, -ffp-model=precise for clang, contraction off for both): what the
// library's code costs without the strict flags.
#define kvt_cdf_gumbel1_Pinv bench_default_fp_Pinv
#define kvt_cdf_gumbel1_Qinv bench_default_fp_Qinv
#include "../cdf/gumbel1_inverse.cpp"
