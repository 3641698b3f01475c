// SPDX-License-Identifier: MIT
/*
 * The type-1 Gumbel law in location/scale form, P(x) = exp(-exp(-(x - loc) /
 * scale)), over the library's native array functions: the arithmetic of
 * kvt.Gumbel, in one place (location_scale.c) for the ufuncs of ufuncs.c.
 *
 * kvt_ls_array(f, x, out, n, loc, scale)          out[i] = f(x[i], loc, scale)
 * kvt_ls_array_ls(f, x, loc, scale, out, n)       out[i] = f(x[i], loc[i], scale[i])
 * kvt_ls_moment_array(m, loc, scale, out, n)      out[i] = a moment at (loc[i], scale[i])
 * kvt_ls_raw_moment_array(o, loc, scale, out, n)  out[i] = E[X^o[i]] at (loc[i], scale[i])
 * kvt_ls_valid(loc, scale)                        whether (loc, scale) is a distribution
 *
 * Contiguous arrays of n doubles; out may be the same array as x (or as loc
 * or scale), other overlaps are not allowed.  The value of a result
 * depends on its element's arguments alone, and the two array forms give
 * the same bits for the same arguments.
 */
#ifndef KVT_PYTHON_LOCATION_SCALE_H
#define KVT_PYTHON_LOCATION_SCALE_H

#include <stddef.h>

typedef void (*kvt_array_function)(const double *, double *, size_t, double, double);
typedef void (*kvt_array_ab_function)(const double *, const double *, const double *, double *, size_t);

/* How a location and a scale enter a function of the native form. */
enum kvt_ls_kind {
    KVT_LS_DISTRIBUTION, /* F(x - loc, 1 / scale, 1): P, Q, ln P, ln Q */
    KVT_LS_DENSITY,      /* likewise, a density in units of 1 / scale: pdf, hazard */
    KVT_LS_LOG_DENSITY,  /* likewise, its logarithm: lnpdf */
    KVT_LS_QUANTILE      /* loc + F(p, 1 / scale, 1): Pinv, Qinv, lnPinv, lnQinv */
};

/* A library function in its two array forms, what it computes, and an
 * ordinary first argument for the elements that it does not evaluate. */
struct kvt_ls_function {
    kvt_array_function array;
    kvt_array_ab_function array_ab;
    enum kvt_ls_kind kind;
    double pad;
};

enum kvt_ls_moment { KVT_LS_MEAN, KVT_LS_VARIANCE, KVT_LS_STD, KVT_LS_SKEWNESS, KVT_LS_KURTOSIS, KVT_LS_ENTROPY };

int kvt_ls_valid(double loc, double scale);
void kvt_ls_array(const struct kvt_ls_function *f, const double *x, double *out, size_t n, double loc,
                  double scale);
void kvt_ls_array_ls(const struct kvt_ls_function *f, const double *x, const double *loc, const double *scale,
                     double *out, size_t n);
void kvt_ls_moment_array(enum kvt_ls_moment m, const double *loc, const double *scale, double *out, size_t n);
/* E[X^n] for an integer order n in [0, 1024]; NaN for other orders and for
 * parameters that are no distribution. */
double kvt_ls_raw_moment(double order, double loc, double scale);
void kvt_ls_raw_moment_array(const double *order, const double *loc, const double *scale, double *out, size_t n);

#endif
