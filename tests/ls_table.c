/* SPDX-License-Identifier: MIT */
/* ls_table.c - writes a table of the location/scale functions over hard
 * cases, one line per element: the function, x (or the probability), mu,
 * beta and the result, all in hexadecimal (%a).  The R package's tests read
 * it (KVT_LS_TABLE) and compare their results to it bit for bit.
 *
 *   usage: kvt_ls_table FILE */
#include <kvt_cdf.h>

#include <float.h>
#include <math.h>
#include <stdio.h>

typedef void (*ls_array_ab)(const double *, const double *, const double *, double *, size_t);

enum { MAX_CASES = 256 };

/* (mu, beta): subnormal scales, |mu| near 1e300 and beyond, mu / beta past
 * 709.78, 1 / beta subnormal, the largest scale, and invalid parameters. */
static const double parameters[][2] = {
    {0.0, 1e-310}, {0.0, 0x1p-1074}, {1e-320, 0x1p-1074}, {0.0, 0x1p-1024}, {1e300, 1e284}, {-1e300, 1e298},
    {310.0, 0.3}, {1e6, 1e-3}, {-1.7e308, DBL_MAX}, {1.7e308, DBL_MAX}, {-1e308, 1e308},
    {0.0, 0x1.8p1022}, {1200.0, 350.0}, {0.0, 0.0}, {0.0, -1.0}, {INFINITY, 1.0},
};
static const double levels[] = {0.0, 1e-310, 3e-323, 1e300 + 1e285, -1e300, 310.5, 1e308, -1e308, 1.7e308,
                                -1.7e308, 1500.0, INFINITY, -INFINITY};
static const double probabilities[] = {0.0, 1e-300, 0x1p-1074, 0.01, 0.5, 0.99, 1.0};

static int write_function(FILE *out, const char *name, ls_array_ab f, const double *first, size_t nfirst,
                          int logarithm)
{
    double x[MAX_CASES], mu[MAX_CASES], beta[MAX_CASES], y[MAX_CASES];
    size_t n = 0;
    for (size_t i = 0; i < sizeof parameters / sizeof parameters[0]; i++) {
        for (size_t j = 0; j < nfirst && n < MAX_CASES; j++, n++) {
            x[n] = logarithm ? log(first[j]) : first[j];
            mu[n] = parameters[i][0];
            beta[n] = parameters[i][1];
        }
    }
    f(x, mu, beta, y, n);
    for (size_t i = 0; i < n; i++) {
        if (fprintf(out, "%s %a %a %a %a\n", name, x[i], mu[i], beta[i], y[i]) < 0) {
            return -1;
        }
    }
    return 0;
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
    int rc = write_function(out, "P", kvt_cdf_gumbel1_P_ls_array_ab, levels, nl, 0) |
             write_function(out, "Q", kvt_cdf_gumbel1_Q_ls_array_ab, levels, nl, 0) |
             write_function(out, "lnP", kvt_cdf_gumbel1_lnP_ls_array_ab, levels, nl, 0) |
             write_function(out, "lnQ", kvt_cdf_gumbel1_lnQ_ls_array_ab, levels, nl, 0) |
             write_function(out, "pdf", kvt_cdf_gumbel1_pdf_ls_array_ab, levels, nl, 0) |
             write_function(out, "lnpdf", kvt_cdf_gumbel1_lnpdf_ls_array_ab, levels, nl, 0) |
             write_function(out, "Pinv", kvt_cdf_gumbel1_Pinv_ls_array_ab, probabilities, np, 0) |
             write_function(out, "Qinv", kvt_cdf_gumbel1_Qinv_ls_array_ab, probabilities, np, 0) |
             write_function(out, "lnPinv", kvt_cdf_gumbel1_lnPinv_ls_array_ab, probabilities, np, 1) |
             write_function(out, "lnQinv", kvt_cdf_gumbel1_lnQinv_ls_array_ab, probabilities, np, 1);
    if (fclose(out) != 0 || rc != 0) {
        perror(argv[1]);
        return 1;
    }
    return 0;
}
