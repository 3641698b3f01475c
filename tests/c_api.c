/* The public header as a C99 translation unit: it must compile cleanly under
 * -std=c99 -Wall -Wextra -pedantic -Werror and link against the library. */
#include <kvt_cdf.h>

#include <math.h>
#include <stdio.h>

static int failures;

static void check(const char* what, int ok)
{
    if (!ok) {
        printf("FAILED: %s\n", what);
        ++failures;
    }
}

int main(void)
{
    double (*const pinv)(double, double, double) = kvt_cdf_gumbel1_Pinv;
    double (*const qinv)(double, double, double) = kvt_cdf_gumbel1_Qinv;

    check("Pinv(1) is +inf", isinf(pinv(1.0, 1.0, 1.0)) && pinv(1.0, 1.0, 1.0) > 0);
    check("Qinv(1) is -inf", isinf(qinv(1.0, 1.0, 1.0)) && qinv(1.0, 1.0, 1.0) < 0);
    check("Pinv(NaN) is NaN", isnan(pinv(NAN, 1.0, 1.0)));
    /* Median of mu = 0, beta = 1: -ln(ln 2). */
    check("Pinv(0.5, 1, 1)", fabs(pinv(0.5, 1.0, 1.0) - 0.36651292058166432701) < 1e-15);
    check("Qinv(0.5, 1, 1)", fabs(qinv(0.5, 1.0, 1.0) - 0.36651292058166432701) < 1e-15);
    if (failures == 0) {
        printf("C API: all checks passed\n");
    }
    return failures == 0 ? 0 : 1;
}
