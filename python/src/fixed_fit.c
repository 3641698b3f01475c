// SPDX-License-Identifier: MIT
/*
 * fixed_fit.c - maximum likelihood with the location or the scale fixed.
 *
 * The log-likelihood of x_1 .. x_n under Gumbel(mu, beta) is
 *   l = -n ln beta - sum z_i / beta - sum exp(-z_i / beta),  z_i = x_i - mu.
 *
 * Scale fixed: dl/dmu = 0 gives exp(-mu / beta) = (1/n) sum exp(-x_i / beta),
 * so mu = m - beta ln((1/n) sum exp(-(x_i - m) / beta)), m = min x_i: each
 * exponent is <= 0 and the sum, Neumaier's compensated one, lies in [1, n].
 *
 * Location fixed: dl/dbeta = -g(beta) / beta^2 with
 *   g(beta) = n beta - sum z_i + sum z_i exp(-z_i / beta),
 * which tends to -inf or to -sum z_i < 0 as beta -> 0 (a negative z_i makes
 * its term -inf; otherwise every term vanishes) and to +inf as beta -> inf,
 * unless every z_i is 0.  So a root exists where l has a maximum.  In units
 * of s = max |z_i| (u_i = z_i / s in [-1, 1], r = beta / s) nothing
 * overflows but the exponentials of negative u_i, whose -inf keeps the
 * sign.  The root of h(r) = g(s r) / (n s) is bracketed from r = 1 by
 * doubling or halving, then found by regula falsi with Illinois' halving of
 * the retained end's value, every third step a bisection (geometric where
 * the bracket spans more than a factor 2), until the two ends are adjacent
 * doubles or h is 0: a bisection in every three steps bounds their number for
 * every sample (some 160 at most), and the end of smaller |h| is the result.
 */
#include "fixed_fit.h"

#include <float.h>
#include <math.h>
#include <stdlib.h>

#include <kvt_fit.h>

static int finite_sample(const double *x, size_t n, size_t *index)
{
    if (n < 2) {
        return KVT_FIT_TOO_FEW;
    }
    for (size_t i = 0; i < n; i++) {
        if (!isfinite(x[i])) {
            *index = i;
            return KVT_FIT_BAD_VALUE;
        }
    }
    return KVT_FIT_OK;
}

/* Neumaier's compensated sum: add term to *sum, its lost part to *lost. */
static void add(double *sum, double *lost, double term)
{
    const double t = *sum + term;
    *lost += fabs(*sum) >= fabs(term) ? (*sum - t) + term : (term - t) + *sum;
    *sum = t;
}

int kvt_fixed_scale_loc(const double *x, size_t n, double scale, double *loc, size_t *index)
{
    int status = finite_sample(x, n, index);
    *loc = NAN;
    if (status != KVT_FIT_OK) {
        return status;
    }
    double m = x[0];
    for (size_t i = 1; i < n; i++) {
        m = x[i] < m ? x[i] : m;
    }
    double sum = 0.0, lost = 0.0;
    for (size_t i = 0; i < n; i++) {
        add(&sum, &lost, exp(-(x[i] - m) / scale));
    }
    *loc = m - scale * log((sum + lost) / (double)n);
    return isfinite(*loc) ? KVT_FIT_OK : KVT_FIT_OUT_OF_RANGE;
}

/* h(r) = r - mean(u) + mean(u exp(-u / r)), compensated sums. */
static double h(const double *u, size_t n, double mean_u, double r)
{
    double sum = 0.0, lost = 0.0;
    for (size_t i = 0; i < n; i++) {
        add(&sum, &lost, u[i] == 0.0 ? 0.0 : u[i] * exp(-u[i] / r));
    }
    const double total = sum + lost;
    if (isinf(total)) {
        return total;
    }
    return (r - mean_u) + total / (double)n;
}

/* The root of h over the scaled sample; NAN where it lies beyond the doubles. */
static double scaled_root(const double *u, size_t n, double mean_u)
{
    double lo = 1.0, hi = 1.0, h_lo, h_hi;
    double v = h(u, n, mean_u, 1.0);
    if (v == 0.0) {
        return 1.0;
    }
    if (v < 0.0) {
        h_lo = v;
        do {
            lo = hi;
            h_lo = v;
            hi *= 2.0;
            if (isinf(hi)) {
                return NAN;
            }
            v = h(u, n, mean_u, hi);
        } while (v < 0.0);
        h_hi = v;
    } else {
        h_hi = v;
        do {
            hi = lo;
            h_hi = v;
            lo *= 0.5;
            if (lo == 0.0) {
                return NAN;
            }
            v = h(u, n, mean_u, lo);
        } while (v > 0.0);
        h_lo = v;
    }
    if (v == 0.0) {
        return v == h_lo ? lo : hi;
    }
    /* h(lo) < 0 < h(hi) */
    int side = 0; /* which end the last two steps kept: -1 lo, +1 hi */
    for (int step = 1; nextafter(lo, INFINITY) < hi; step++) {
        double r;
        if (step % 3 == 0 || !isfinite(h_lo)) {
            r = hi > 2.0 * lo ? sqrt(lo) * sqrt(hi) : lo + 0.5 * (hi - lo);
        } else {
            r = lo - h_lo * ((hi - lo) / (h_hi - h_lo));
        }
        if (!(r > lo && r < hi)) {
            r = lo + 0.5 * (hi - lo);
            if (!(r > lo && r < hi)) {
                break;
            }
        }
        const double hr = h(u, n, mean_u, r);
        if (hr == 0.0) {
            return r;
        }
        if (hr < 0.0) {
            lo = r;
            h_lo = hr;
            if (side == -1) {
                h_hi *= 0.5;
            }
            side = -1;
        } else {
            hi = r;
            h_hi = hr;
            if (side == 1) {
                h_lo *= 0.5;
            }
            side = 1;
        }
    }
    const double a = fabs(h(u, n, mean_u, lo)), b = fabs(h(u, n, mean_u, hi));
    return a <= b ? lo : hi;
}

int kvt_fixed_loc_scale(const double *x, size_t n, double loc, double *scale, size_t *index)
{
    int status = finite_sample(x, n, index);
    *scale = NAN;
    if (status != KVT_FIT_OK) {
        return status;
    }
    double s = 0.0;
    for (size_t i = 0; i < n; i++) {
        const double z = x[i] - loc;
        if (!isfinite(z)) {
            return KVT_FIT_OUT_OF_RANGE;
        }
        s = fabs(z) > s ? fabs(z) : s;
    }
    if (s == 0.0) {
        return KVT_FIT_ALL_EQUAL;
    }
    double *u = (double *)malloc(n * sizeof *u);
    if (u == NULL) {
        return KVT_FIT_NO_MEMORY;
    }
    double sum = 0.0, lost = 0.0;
    for (size_t i = 0; i < n; i++) {
        u[i] = (x[i] - loc) / s;
        add(&sum, &lost, u[i]);
    }
    const double r = scaled_root(u, n, (sum + lost) / (double)n);
    free(u);
    *scale = r * s;
    return isfinite(*scale) && *scale >= DBL_MIN ? KVT_FIT_OK : (*scale = NAN, KVT_FIT_OUT_OF_RANGE);
}
