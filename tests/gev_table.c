/* SPDX-License-Identifier: MIT */
/* gev_table.c - writes a table of the GEV functions over hard cases, one line
 * per element: the function, x (or the probability), mu, sigma, xi and the
 * result, all in hexadecimal (%a); then a sample ("sample", its index
 * and the value) and the library's fits of it ("mle" and "lmom", the
 * number of the quantity, see write_fit, and its value; the middle columns
 * 0).  The R package's tests read it (KVT_GEV_TABLE) and compare their
 * results to it bit for bit.
 *
 *   usage: kvt_gev_table FILE */
#include <kvt_gev.h>
#include <kvt_gev_fit.h>

#include <math.h>
#include <stdio.h>

typedef void (*gev_array_ab)(const double *, const double *, const double *, const double *, double *,
                             size_t);

enum { MAX_CASES = 512 };

/* (mu, sigma, xi): both signs of the shape, +-0, tiny and large shapes, a
 * subnormal scale, |mu| near 1e300, and invalid parameters. */
static const double parameters[][3] = {
    {0.0, 1.0, 0.0},      {0.0, 1.0, -0.0},   {1.0, 2.0, 0.2},    {1.0, 2.0, -0.3},  {-3.0, 0.5, 1e-300},
    {0.0, 1.0, -1.0},     {0.0, 1.0, -1.5},   {10.0, 3.0, 2.5},   {0.0, 1e-310, 0.1}, {1e300, 1e298, -0.2},
    {0.0, 1.0, 700.0},    {0.0, 0.0, 0.1},    {0.0, -1.0, 0.1},   {INFINITY, 1.0, 0.1}, {0.0, 1.0, INFINITY},
};
/* levels: the end points of the shapes above (1 +- 1 / xi forms), the tails */
static const double levels[] = {0.0, -5.0, -9.0, 7.6666666666666661, -1.0, 2.0 / 3.0, 1.0, 1e-310,
                                1e300, -1e300, 50.0, 1e6, INFINITY, -INFINITY};
static const double probabilities[] = {0.0, 0x1p-1074, 1e-300, 0.01, 0.5, 0.99, 1.0 - 0x1p-53, 1.0};

static int write_function(FILE *out, const char *name, gev_array_ab f, const double *first, size_t nfirst,
                          int logarithm)
{
    double x[MAX_CASES], mu[MAX_CASES], sigma[MAX_CASES], xi[MAX_CASES], y[MAX_CASES];
    size_t n = 0;
    for (size_t i = 0; i < sizeof parameters / sizeof parameters[0]; i++) {
        for (size_t j = 0; j < nfirst && n < MAX_CASES; j++, n++) {
            x[n] = logarithm ? log(first[j]) : first[j];
            mu[n] = parameters[i][0];
            sigma[n] = parameters[i][1];
            xi[n] = parameters[i][2];
        }
    }
    f(x, mu, sigma, xi, y, n);
    for (size_t i = 0; i < n; i++) {
        if (fprintf(out, "%s %a %a %a %a %a\n", name, x[i], mu[i], sigma[i], xi[i], y[i]) < 0) {
            return -1;
        }
    }
    return 0;
}

static int write_row(FILE *out, const char *name, int k, double value)
{
    return fprintf(out, "%s %d 0 0 0 %a\n", name, k, value) < 0 ? -1 : 0;
}

/* The fits of a sample of 40 values: for each method the
 * quantities 0 .. mu, sigma, xi, loglik, se_mu, se_sigma, se_xi, cov (9,
 * column-major), the 100-block return level (q = 0.01, level 0.95: x, se,
 * delta, profile) and for maximum likelihood the intervals of xi (delta,
 * profile) and the test of the Gumbel law (deviance, p-value, both AICs). */
static int write_fits(FILE *out)
{
    enum { N = 40 };
    double x[N];
    int rc = 0;
    for (int i = 0; i < N; i++) {
        x[i] = (i + 1) * 0.37 + (i % 7) * 1.3 + (i % 11 == 0 ? 9.5 : 0.0);
        rc |= write_row(out, "sample", i, x[i]);
    }
    for (int method = 0; method < 2; method++) {
        kvt_fit_gev f;
        if ((method == 0 ? kvt_fit_gev_mle(x, NULL, N, &f) : kvt_fit_gev_lmom(x, NULL, N, &f)) != KVT_FIT_OK) {
            return -1;
        }
        double v[40];
        int k = 0;
        const double head[] = {f.mu, f.sigma, f.xi, f.loglik, f.se_mu, f.se_sigma, f.se_xi};
        for (int j = 0; j < 7; j++) {
            v[k++] = head[j];
        }
        for (int c = 0; c < 3; c++) {
            for (int r = 0; r < 3; r++) {
                v[k++] = f.cov[r][c];
            }
        }
        kvt_fit_return_level rl;
        if (kvt_fit_gev_return_level(&f, x, NULL, N, 0.01, 0.95, KVT_FIT_INTERVAL_BOTH, &rl) != KVT_FIT_OK) {
            return -1;
        }
        const double level[] = {rl.x, rl.se, rl.delta[0], rl.delta[1], rl.profile[0], rl.profile[1]};
        for (int j = 0; j < 6; j++) {
            v[k++] = level[j];
        }
        if (method == 0) {
            kvt_fit_parameter_interval pi;
            kvt_fit_gev_test t;
            if (kvt_fit_gev_xi_interval(&f, x, NULL, N, 0.95, KVT_FIT_INTERVAL_BOTH, &pi) != KVT_FIT_OK ||
                kvt_fit_gev_gumbel_test(&f, x, NULL, N, &t) != KVT_FIT_OK) {
                return -1;
            }
            const double tail[] = {pi.delta[0], pi.delta[1], pi.profile[0], pi.profile[1],
                                   t.deviance,  t.p_value,   t.aic_gumbel,  t.aic_gev};
            for (int j = 0; j < 8; j++) {
                v[k++] = tail[j];
            }
        }
        for (int j = 0; j < k; j++) {
            rc |= write_row(out, method == 0 ? "mle" : "lmom", j, v[j]);
        }
    }
    return rc;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    FILE *out = fopen(argv[1], "w");
    if (out == NULL) {
        perror(argv[1]);
        return 1;
    }
    const size_t nl = sizeof levels / sizeof levels[0], np = sizeof probabilities / sizeof probabilities[0];
    int rc = write_function(out, "P", kvt_cdf_gev_P_array_ab, levels, nl, 0) |
             write_function(out, "Q", kvt_cdf_gev_Q_array_ab, levels, nl, 0) |
             write_function(out, "lnP", kvt_cdf_gev_lnP_array_ab, levels, nl, 0) |
             write_function(out, "lnQ", kvt_cdf_gev_lnQ_array_ab, levels, nl, 0) |
             write_function(out, "pdf", kvt_cdf_gev_pdf_array_ab, levels, nl, 0) |
             write_function(out, "lnpdf", kvt_cdf_gev_lnpdf_array_ab, levels, nl, 0) |
             write_function(out, "Pinv", kvt_cdf_gev_Pinv_array_ab, probabilities, np, 0) |
             write_function(out, "Qinv", kvt_cdf_gev_Qinv_array_ab, probabilities, np, 0) |
             write_function(out, "lnPinv", kvt_cdf_gev_lnPinv_array_ab, probabilities, np, 1) |
             write_function(out, "lnQinv", kvt_cdf_gev_lnQinv_array_ab, probabilities, np, 1) |
             write_fits(out);
    if (fclose(out) != 0 || rc != 0) {
        perror(argv[1]);
        return 1;
    }
    return 0;
}
