// SPDX-License-Identifier: MIT
/* A program as built against release 1.0.0: it calls the two quantiles
 * through unversioned references.  run_program_1_0.cmake runs it against a
 * chosen libkvt.so.1.  It checks each result against the exact quantile and
 * prints the results bit for bit, then the file the functions came from. */
#define _GNU_SOURCE
#include <kvt_cdf.h>

#include <dlfcn.h>
#include <math.h>
#include <stdio.h>

struct row {
    int upper;
    double p, a, b;
    double x; /* exact quantile of the arguments given, MPFR at 512 bits */
};

static const struct row rows[] = {
    {0, 0x1p-1, 0x1p+0, 0x1p+0, 0.366512920581664327012},
    {1, 0x1p-1, 0x1p+0, 0x1p+0, 0.366512920581664327012},
    {1, 0x1.47ae147ae147bp-7, 0x1p+0, 0x1p+0, 4.6001492267765799768},
    {1, 0x1.47ae147ae147bp-7, 0x1.767dce434a9b1p-9, 0x1.ed522f6acd92p+4, 2810.05222937180292121},
    {0, 0x1p-1, 0x1.767dce434a9b1p-9, 0x1.ed522f6acd92p+4, 1328.27952220358244249},
    {0, 0x1.b7cdfd9d7bdbbp-34, 0x1p-1, 0x1.0624dd2f1a9fcp-10, -20.088745634448277027},
    {1, 0x1.56e1fc2f8f359p-997, 0x1.4p+1, 0x1.8p+1, 276.749656074752725949},
    {0, 0x1.ff7ced916872bp-1, -0x1p+2, 0x1p-2, -1.38024017735095624812},
    {1, 0x1.3333333333333p-2, 0x1.4f8b588e368f1p-17, 0x1.cp+2, 297684.058221403618816},
};

int main(void)
{
    int failures = 0;
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const struct row* r = &rows[i];
        const double got = r->upper ? kvt_cdf_gumbel1_Qinv(r->p, r->a, r->b)
                                    : kvt_cdf_gumbel1_Pinv(r->p, r->a, r->b);
        /* the library's bound on the common path: 3 * 2^-53 * (|x| + 1/|a|) */
        const double bound = 3 * 0x1p-53 * (fabs(r->x) + 1 / fabs(r->a));
        const int ok = fabs(got - r->x) <= bound;
        printf("%s(%a, %a, %a) = %a%s\n", r->upper ? "Qinv" : "Pinv", r->p, r->a, r->b, got,
               ok ? "" : "  FAILED");
        failures += !ok;
    }
    /* the end points */
    const double end_points[] = {kvt_cdf_gumbel1_Pinv(1, 1, 1), kvt_cdf_gumbel1_Qinv(0, 1, 1),
                                 kvt_cdf_gumbel1_Pinv(0, 1, 1), kvt_cdf_gumbel1_Qinv(1, 1, 1)};
    const double want[] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (size_t i = 0; i < 4; ++i) {
        const int ok = end_points[i] == want[i];
        printf("end point %zu: %a%s\n", i, end_points[i], ok ? "" : "  FAILED");
        failures += !ok;
    }
    const int nan_ok = isnan(kvt_cdf_gumbel1_Qinv(NAN, 1, 1));
    printf("Qinv(NaN): %s\n", nan_ok ? "NaN" : "FAILED");
    failures += !nan_ok;

    Dl_info info;
    if (!dladdr((void*)kvt_cdf_gumbel1_Pinv, &info) || !info.dli_fname) {
        printf("FAILED: dladdr\n");
        return 1;
    }
    printf("library: %s\n", info.dli_fname);
    return failures == 0 ? 0 : 1;
}
