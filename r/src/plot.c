/* SPDX-License-Identifier: MIT */
/* plot.c - the library's numbers that only the plots need. */
#include <R.h>
#include <Rinternals.h>
#include <math.h>

#include "kvt_fit.h"

#include "kvt_r.h"

/* kvt_fit_order_statistic_band: a matrix of n rows (smallest rank first),
 * the columns the lower and upper ends of the band at level of each order
 * statistic of n uniforms; exceedance TRUE for the bands of 1 - U. */
SEXP kvt_r_order_statistic_band(SEXP sn, SEXP slevel, SEXP sexceedance)
{
  double n = asReal(sn);
  if (!(n >= 0) || n != floor(n) || n > 1e9)
    error("'n' must be a count");
  SEXP out = PROTECT(allocMatrix(REALSXP, (int)n, 2));
  double *lo = REAL(out);
  int status = kvt_fit_order_statistic_band((size_t)n, asReal(slevel), asLogical(sexceedance) == TRUE,
                                            lo, lo + (size_t)n);
  if (status != KVT_FIT_OK)
    error("%s", kvt_fit_status_message(status));
  UNPROTECT(1);
  return out;
}
