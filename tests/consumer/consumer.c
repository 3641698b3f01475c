// SPDX-License-Identifier: MIT
/* Downstream smoke test: a 100-year return level through the installed kvt. */
#include <kvt_cdf.h>

#include <stdio.h>

int main(void)
{
    /* location 0, scale 1: a = 1, b = 1 */
    const double x = kvt_cdf_gumbel1_Qinv(0.01, 1.0, 1.0);
    printf("100-year level of the standard Gumbel law: %.6f\n", x);
    return (x > 4.600149 && x < 4.600150) ? 0 : 1;
}
