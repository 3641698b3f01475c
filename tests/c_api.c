// SPDX-License-Identifier: MIT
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
    double (*const cdf_p)(double, double, double) = kvt_cdf_gumbel1_P;
    double (*const cdf_q)(double, double, double) = kvt_cdf_gumbel1_Q;

    check("Pinv(1) is +inf", isinf(pinv(1.0, 1.0, 1.0)) && pinv(1.0, 1.0, 1.0) > 0);
    check("Qinv(1) is -inf", isinf(qinv(1.0, 1.0, 1.0)) && qinv(1.0, 1.0, 1.0) < 0);
    check("Pinv(NaN) is NaN", isnan(pinv(NAN, 1.0, 1.0)));
    /* Median of mu = 0, beta = 1: -ln(ln 2). */
    check("Pinv(0.5, 1, 1)", fabs(pinv(0.5, 1.0, 1.0) - 0.36651292058166432701) < 1e-15);
    check("Qinv(0.5, 1, 1)", fabs(qinv(0.5, 1.0, 1.0) - 0.36651292058166432701) < 1e-15);
    /* P(0; 1, 1) = exp(-1) and Q(0; 1, 1) = 1 - exp(-1). */
    check("P(0, 1, 1)", fabs(cdf_p(0.0, 1.0, 1.0) - 0.36787944117144232160) < 1e-16);
    check("Q(0, 1, 1)", fabs(cdf_q(0.0, 1.0, 1.0) - 0.63212055882855767840) < 1e-16);
    check("Q(+inf) is +0", cdf_q(INFINITY, 1.0, 1.0) == 0.0 && !signbit(cdf_q(INFINITY, 1.0, 1.0)));
    check("P(NaN) is NaN", isnan(cdf_p(NAN, 1.0, 1.0)));
    if (failures == 0) {
        printf("C API: all checks passed\n");
    }
    return failures == 0 ? 0 : 1;
}
