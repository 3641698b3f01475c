// SPDX-License-Identifier: MIT
/* The public headers as a C99 translation unit: it must compile cleanly under
 * -std=c99 -Wall -Wextra -pedantic -Werror and link against the library. */
#include <kvt_cdf.h>
#include <kvt_fit.h>
#include <kvt_blocks.h>
#include <kvt_gev_fit.h>
#include <kvt_nonstationary.h>
#include <kvt_gev.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

/* The version macros work in the preprocessor, as a caller uses them. */
#if !defined(KVT_VERSION_MAJOR) || !defined(KVT_VERSION_MINOR) || !defined(KVT_VERSION_PATCH)
#error "kvt_cdf.h does not define the version macros"
#endif
#if KVT_VERSION < 10100
#error "P and Q are in the header from 1.1.0 on, so KVT_VERSION is at least 10100"
#endif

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

    {
        /* the GEV fit links from C and refuses a missing result */
        const double x[3] = {1.0, 2.0, 4.0};
        check("GEV fit without a result", kvt_fit_gev_mle(x, NULL, 3, NULL) == KVT_FIT_NULL_POINTER);
        check("nonstationary fit without a result",
              kvt_fit_gumbel1_ns_mle(x, NULL, 3, x, 1, NULL, 0, NULL) == KVT_FIT_NULL_POINTER);
    }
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

    /* The macros agree with each other and with the project's version,
     * which the build passes as KVT_PROJECT_VERSION. */
    char version[32];
    snprintf(version, sizeof version, "%d.%d.%d", KVT_VERSION_MAJOR, KVT_VERSION_MINOR,
             KVT_VERSION_PATCH);
    check("KVT_VERSION_STRING is the project version", strcmp(KVT_VERSION_STRING, KVT_PROJECT_VERSION) == 0);
    check("the three macros make KVT_VERSION_STRING", strcmp(version, KVT_VERSION_STRING) == 0);
    check("KVT_VERSION is major * 10000 + minor * 100 + patch",
          KVT_VERSION == KVT_VERSION_MAJOR * 10000 + KVT_VERSION_MINOR * 100 + KVT_VERSION_PATCH);
    check("minor and patch fit in KVT_VERSION", KVT_VERSION_MINOR < 100 && KVT_VERSION_PATCH < 100);
    {
        /* The fitting header from C: its structures, constants and a call. */
        const double x[] = {1.0, 2.0, 4.0, 3.0};
        kvt_fit_gumbel1 fit;
        kvt_fit_return_level level;
        check("mle fits", kvt_fit_gumbel1_mle(x, NULL, 4, &fit) == KVT_FIT_OK && fit.beta > 0.0);
        check("return level", kvt_fit_gumbel1_return_level(&fit, x, NULL, 4, 0.01,
                                                           KVT_FIT_DEFAULT_LEVEL,
                                                           KVT_FIT_INTERVAL_BOTH,
                                                           &level) == KVT_FIT_OK &&
                                  level.profile[0] < level.x && level.x < level.profile[1]);
        check("status message", kvt_fit_status_message(KVT_FIT_ALL_EQUAL)[0] != '\0');
    }
    {
        /* The block header from C: two years of one value each, the first
         * with a later, larger value in the next year. */
        const double t[] = {0.0, 10.0, 400.0};
        const double x[] = {1.0, 5.0, 2.0};
        kvt_blocks_rule rule;
        kvt_blocks blocks;
        check("rule parses", kvt_blocks_rule_parse("year", &rule) == KVT_BLOCKS_OK);
        rule.step = 1.0;
        rule.min_coverage = 0.0;
        check("blocks", kvt_blocks_maxima(t, x, 3, &rule, &blocks) == KVT_BLOCKS_OK &&
                            blocks.n_blocks == 2 && blocks.n_kept == 2 &&
                            blocks.maxima[0] == 5.0 && blocks.blocks[1].label == 1971);
        kvt_blocks_free(&blocks);
        check("freed", blocks.blocks == NULL && blocks.maxima == NULL);
        /* The GEV header from C: P(1; 0, 1, xi = 1) = exp(-1/2), and the
         * upper end point mu - sigma / xi for xi < 0. */
        check("GEV P", fabs(kvt_cdf_gev_P(1.0, 0.0, 1.0, 1.0) - 0.60653065971263342360) < 1e-16);
        check("GEV Qinv(0) is the upper end point", kvt_cdf_gev_Qinv(0.0, 0.0, 1.0, -0.5) == 2.0);
    }
    if (failures == 0) {
        printf("C API: all checks passed\n");
    }
    return failures == 0 ? 0 : 1;
}
