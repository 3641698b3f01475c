// The module's source compiled into the benchmark as ordinary functions of
// another translation unit: the "local function" floor, the same arithmetic
// without the shared library's call path.
#define kvt_cdf_gumbel1_Pinv bench_local_Pinv
#define kvt_cdf_gumbel1_Qinv bench_local_Qinv
#include "../cdf/gumbel1_inverse.cpp"
