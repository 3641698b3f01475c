// SPDX-License-Identifier: MIT
/*
 * Return levels of annual-maximum river flow.
 *
 * A Gumbel law fitted to a series of annual maximum flows is usually
 * reported by its location mu and scale beta.  kvt takes a = 1 / beta and
 * b = exp(mu / beta).  The T-year return level is the flow exceeded with
 * probability 1 / T in any one year: the upper-tail quantile at Q = 1 / T,
 * or equally the lower-tail quantile at the non-exceedance probability
 * P = 1 - 1 / T.  The two agree while 1 - 1 / T holds the digits of 1 / T;
 * for very long return periods only the upper tail can, because 1 - Q
 * rounds to 1 once Q is below 2^-53.
 *
 * The other way round, for flows that were observed: the exceedance
 * probability of a flow x is the upper tail Q(x), its return period 1 / Q(x),
 * and Qinv brings Q back to the flow.  Q is computed directly, not as
 * 1 - P, so it keeps its digits far out in the tail.  Beyond the smallest
 * double probability, the log forms take over: lnQinv gives the level of a
 * return period T from ln Q = -ln T, for any T a double holds.
 */
#include <kvt_cdf.h>

#include <math.h>
#include <stdio.h>

int main(void)
{
    const double mu = 1200.0;  /* location, m^3/s */
    const double beta = 350.0; /* scale, m^3/s */
    const double a = 1.0 / beta;
    const double b = exp(mu / beta);

    static const double periods[] = {2, 5, 10, 20, 50, 100, 200, 500, 1e3, 1e4, 1e5, 1e6};
    const size_t count = sizeof periods / sizeof periods[0];

    printf("Annual-maximum flow, Gumbel fit: location %.1f m^3/s, scale %.1f m^3/s\n", mu, beta);
    printf("%14s %14s %14s %14s\n", "return period", "exceedance", "level, Qinv", "level, Pinv");
    printf("%14s %14s %14s %14s\n", "(years)", "per year", "(m^3/s)", "(m^3/s)");
    for (size_t i = 0; i < count; ++i) {
        const double T = periods[i];
        const double q = 1.0 / T;
        printf("%14.0f %14.3g %14.2f %14.2f\n", T, q, kvt_cdf_gumbel1_Qinv(q, a, b),
               kvt_cdf_gumbel1_Pinv(1.0 - q, a, b));
    }

    /* Beyond the table: a one-in-10^18-years flow.  1 - 1e-18 is 1 in double
     * precision, so the lower tail sees its end point. */
    const double q = 1e-18;
    printf("\nQ = %g: Qinv gives %.2f m^3/s; Pinv(1 - Q) gives %.2f (1 - Q rounds to 1)\n", q,
           kvt_cdf_gumbel1_Qinv(q, a, b), kvt_cdf_gumbel1_Pinv(1.0 - q, a, b));

    /* Observed peak flows: how rare were they? */
    static const double flows[] = {1500, 2500, 3200, 4000, 5500};
    const size_t observed = sizeof flows / sizeof flows[0];
    printf("\n%14s %14s %14s %14s\n", "observed flow", "exceedance", "return period", "Qinv(Q)");
    printf("%14s %14s %14s %14s\n", "(m^3/s)", "per year, Q", "(years)", "(m^3/s)");
    for (size_t i = 0; i < observed; ++i) {
        const double Q = kvt_cdf_gumbel1_Q(flows[i], a, b);
        printf("%14.1f %14.4g %14.1f %14.2f\n", flows[i], Q, 1.0 / Q,
               kvt_cdf_gumbel1_Qinv(Q, a, b));
    }

    /* Far out: 1 - P is 0 in double precision, Q is not. */
    const double far = 16000.0;
    printf("\nflow %.0f m^3/s: Q = %.4g (return period %.4g years); 1 - P gives %g\n", far,
           kvt_cdf_gumbel1_Q(far, a, b), 1.0 / kvt_cdf_gumbel1_Q(far, a, b),
           1.0 - kvt_cdf_gumbel1_P(far, a, b));

    /* Farther than any double probability: a return period of 10^400
     * years is Q = 10^-400, below the smallest subnormal, but its logarithm
     * lq = -400 ln 10 is an ordinary number, and lnQinv takes it. */
    const double lq = -400.0 * log(10.0);
    const double level = kvt_cdf_gumbel1_lnQinv(lq, a, b);
    printf("\nreturn period 1e400 years (ln Q = %.4f): lnQinv gives %.2f m^3/s; "
           "lnQ of it is %.4f\n",
           lq, level, kvt_cdf_gumbel1_lnQ(level, a, b));
    return 0;
}
