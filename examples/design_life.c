/* SPDX-License-Identifier: MIT */
/* How rare was the largest flood of the record, and which level has a 10%
 * risk of being exceeded in a 50-year design life?
 *
 *   design_life [FILE]
 *
 * reads the Macon column of a CSV file shaped like examples/data/ocmulgee.csv,
 * fits the type-1 Gumbel law by maximum likelihood and prints the return
 * period of the largest value with its 95% delta and exact intervals, the
 * probability that it is exceeded within 50 years, and the 50-year design
 * level of risk 10% with its delta, profile and exact intervals. */
#include <kvt_fit.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#define MAX_YEARS 1000

static int fail(const char* what, int status)
{
    fprintf(stderr, "%s: %s\n", what, kvt_fit_status_message(status));
    return 1;
}

int main(int argc, char** argv)
{
    const char* path = argc > 1 ? argv[1] : "ocmulgee.csv";
    FILE* in = fopen(path, "r");
    if (in == NULL) {
        perror(path);
        return 1;
    }
    static double flow[MAX_YEARS];
    size_t n = 0;
    char line[256];
    if (fgets(line, sizeof line, in) == NULL) { /* the header */
        fprintf(stderr, "%s: empty\n", path);
        return 1;
    }
    int year = 0, top_year = 0;
    double upstream = 0.0;
    double top = -INFINITY;
    while (n < MAX_YEARS && fscanf(in, "%d,%lf,%lf", &year, &upstream, &flow[n]) == 3) {
        if (flow[n] > top) {
            top = flow[n];
            top_year = year;
        }
        ++n;
    }
    fclose(in);

    kvt_fit_gumbel1 fit;
    int status = kvt_fit_gumbel1_mle(flow, NULL, n, &fit);
    if (status != KVT_FIT_OK) {
        return fail(path, status);
    }

    /* The largest flood: its return period (the ends of ln q, reversed). */
    kvt_fit_exceedance e;
    status = kvt_fit_gumbel1_exceedance(&fit, flow, NULL, n, top, 50.0, KVT_FIT_DEFAULT_LEVEL,
                                        KVT_FIT_INTERVAL_DELTA | KVT_FIT_INTERVAL_EXACT, &e);
    if (status != KVT_FIT_OK) {
        return fail("exceedance", status);
    }
    printf("largest of %zu years: %.1f in %d\n", n, top, top_year);
    printf("  return period %.1f years, 95%% delta [%.1f, %.1f], exact [%.1f, %.1f]\n",
           e.period, exp(-e.delta_ln_q[1]), exp(-e.delta_ln_q[0]), exp(-e.exact_ln_q[1]),
           exp(-e.exact_ln_q[0]));
    printf("  exceeded within 50 years with probability %.3f, exact [%.3f, %.3f]\n", e.risk,
           exp(e.exact_ln_risk[0]), exp(e.exact_ln_risk[1]));

    /* The design level: the return level of the per-year probability. */
    const double q = kvt_fit_design_probability(0.1, 50.0);
    kvt_fit_return_level r;
    status = kvt_fit_gumbel1_return_level(&fit, flow, NULL, n, q, KVT_FIT_DEFAULT_LEVEL,
                                          KVT_FIT_INTERVAL_BOTH, &r);
    if (status != KVT_FIT_OK) {
        return fail("design level", status);
    }
    double exact[2];
    status = kvt_fit_gumbel1_exact_interval(&fit, flow, NULL, n, KVT_FIT_PARAMETER_LEVEL, q,
                                            KVT_FIT_DEFAULT_LEVEL, exact);
    if (status != KVT_FIT_OK) {
        return fail("exact interval", status);
    }
    printf("risk 10%% in 50 years: q = %.6f a year (T = %.1f years)\n", q, 1.0 / q);
    printf("  design level %.2f, 95%% delta [%.2f, %.2f], profile [%.2f, %.2f], "
           "exact [%.2f, %.2f]\n",
           r.x, r.delta[0], r.delta[1], r.profile[0], r.profile[1], exact[0], exact[1]);
    return 0;
}
