// SPDX-License-Identifier: MIT
/* The C side of the benchmark: what a C program calls for the same job as a
 * ufunc call over contiguous arrays with scalar parameters, the library's
 * array function (NULL for a function that has none), and for comparison
 * the loop over the scalar function.  The order is that of bench.py's
 * FUNCTIONS. */
#include <stddef.h>

#include <kvt_cdf.h>

typedef void (*array_function)(const double *, double *, size_t, double, double);
typedef double (*function3)(double, double, double);

static const array_function array_functions[] = {
    kvt_cdf_gumbel1_P_array,     kvt_cdf_gumbel1_Q_array,   kvt_cdf_gumbel1_Pinv_array,
    kvt_cdf_gumbel1_Qinv_array,  kvt_cdf_gumbel1_lnP_array, kvt_cdf_gumbel1_lnQ_array,
    kvt_cdf_gumbel1_pdf_array,   kvt_cdf_gumbel1_lnpdf_array, kvt_cdf_gumbel1_hazard_array,
    kvt_cdf_gumbel1_lnPinv_array, kvt_cdf_gumbel1_lnQinv_array,
};
static const function3 functions[] = {
    kvt_cdf_gumbel1_P,      kvt_cdf_gumbel1_Q,   kvt_cdf_gumbel1_Pinv,  kvt_cdf_gumbel1_Qinv,
    kvt_cdf_gumbel1_lnP,    kvt_cdf_gumbel1_lnQ, kvt_cdf_gumbel1_pdf,   kvt_cdf_gumbel1_lnpdf,
    kvt_cdf_gumbel1_hazard, kvt_cdf_gumbel1_lnPinv, kvt_cdf_gumbel1_lnQinv,
};

int bench_has_array(int which)
{
    return array_functions[which] != NULL;
}

void bench_array(int which, const double *x, double *out, size_t n, double a, double b)
{
    array_functions[which](x, out, n, a, b);
}

void bench_loop(int which, const double *x, double *out, size_t n, double a, double b)
{
    const function3 f = functions[which];
    for (size_t i = 0; i < n; i++) {
        out[i] = f(x[i], a, b);
    }
}
