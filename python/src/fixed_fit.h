// SPDX-License-Identifier: MIT
/*
 * Maximum-likelihood fits of the type-1 Gumbel law with one of its two
 * parameters held fixed, for kvt.gumbel.fit(..., floc=, fscale=):
 *
 * kvt_fixed_loc_scale(x, n, loc, &scale, &index)   the scale's likelihood
 *     equation with mu = loc, solved by a bracketed search
 * kvt_fixed_scale_loc(x, n, scale, &loc, &index)   mu in closed form
 *
 * Unweighted samples of n doubles.  Each returns a status of kvt_fit.h:
 * KVT_FIT_OK, KVT_FIT_TOO_FEW (n < 2), KVT_FIT_BAD_VALUE (x[*index] not
 * finite), KVT_FIT_ALL_EQUAL (every value equal to the fixed loc: the
 * likelihood grows without bound as the scale goes to 0), or
 * KVT_FIT_OUT_OF_RANGE (the estimate, or x - loc, beyond the doubles).
 */
#ifndef KVT_PYTHON_FIXED_FIT_H
#define KVT_PYTHON_FIXED_FIT_H

#include <stddef.h>

int kvt_fixed_loc_scale(const double *x, size_t n, double loc, double *scale, size_t *index);
int kvt_fixed_scale_loc(const double *x, size_t n, double scale, double *loc, size_t *index);

#endif
