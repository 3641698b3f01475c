/* SPDX-License-Identifier: MIT */
/* loop.c - the baseline of the R benchmark: a plain C loop over the library,
 * one call per element with the native parameters a and b computed once,
 * returning a fresh R vector as the package's functions do. */
#include <R.h>
#include <Rinternals.h>

#include "kvt_cdf.h"

static SEXP loop(SEXP sx, SEXP sa, SEXP sb, double (*f)(double, double, double))
{
  R_xlen_t n = XLENGTH(sx);
  const double *x = REAL_RO(sx);
  double a = asReal(sa), b = asReal(sb);
  SEXP sy = PROTECT(allocVector(REALSXP, n));
  double *y = REAL(sy);
  for (R_xlen_t i = 0; i < n; i++)
    y[i] = f(x[i], a, b);
  UNPROTECT(1);
  return sy;
}

SEXP loop_pdf(SEXP x, SEXP a, SEXP b) { return loop(x, a, b, kvt_cdf_gumbel1_pdf); }
SEXP loop_P(SEXP x, SEXP a, SEXP b) { return loop(x, a, b, kvt_cdf_gumbel1_P); }
SEXP loop_Q(SEXP x, SEXP a, SEXP b) { return loop(x, a, b, kvt_cdf_gumbel1_Q); }
SEXP loop_Pinv(SEXP x, SEXP a, SEXP b) { return loop(x, a, b, kvt_cdf_gumbel1_Pinv); }
SEXP loop_Qinv(SEXP x, SEXP a, SEXP b) { return loop(x, a, b, kvt_cdf_gumbel1_Qinv); }
