/* SPDX-License-Identifier: MIT */
/* From a series of annual maxima to a return-level table.
 *
 *   fit_series [FILE]
 *
 * reads the Macon column of a CSV file shaped like examples/data/ocmulgee.csv
 * (year,hawkinsville,macon: annual flood peaks of the Ocmulgee River, 1000
 * cubic feet per second), fits the type-1 Gumbel law by maximum likelihood
 * and prints the 10-, 100- and 1000-year return levels with their 95%
 * delta-method and profile-likelihood intervals. */
#include <kvt_fit.h>

#include <stdio.h>
#include <stdlib.h>

#define MAX_YEARS 1000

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
    int year = 0;
    double upstream = 0.0;
    while (n < MAX_YEARS && fscanf(in, "%d,%lf,%lf", &year, &upstream, &flow[n]) == 3) {
        ++n;
    }
    fclose(in);

    kvt_fit_gumbel1 fit;
    int status = kvt_fit_gumbel1_mle(flow, NULL, n, &fit);
    if (status != KVT_FIT_OK) {
        fprintf(stderr, "%s: %s\n", path, kvt_fit_status_message(status));
        return 1;
    }
    printf("%zu annual maxima, maximum-likelihood fit\n", fit.n);
    printf("  mu   = %8.3f  (se %.3f)\n", fit.mu, fit.se_mu);
    printf("  beta = %8.3f  (se %.3f)\n", fit.beta, fit.se_beta);
    printf("  log-likelihood %.3f\n\n", fit.loglik);
    printf("     T    level    95%% delta interval     95%% profile interval\n");
    const double periods[] = {10.0, 100.0, 1000.0};
    for (int i = 0; i < 3; ++i) {
        kvt_fit_return_level r;
        status = kvt_fit_gumbel1_return_level(&fit, flow, NULL, n, 1.0 / periods[i],
                                              KVT_FIT_DEFAULT_LEVEL, KVT_FIT_INTERVAL_BOTH, &r);
        if (status != KVT_FIT_OK) {
            fprintf(stderr, "T = %g: %s\n", periods[i], kvt_fit_status_message(status));
            return 1;
        }
        printf("%6.0f  %7.2f   [%7.2f, %7.2f]     [%7.2f, %7.2f]\n", periods[i], r.x, r.delta[0],
               r.delta[1], r.profile[0], r.profile[1]);
    }
    return 0;
}
