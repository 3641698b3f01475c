/* SPDX-License-Identifier: MIT */
/* fit.c - the fits and return levels of the R package, on the library's
 * fitting module.  The sample and weights are passed as they are; a failing
 * status stops with the library's message (and, for a bad value or weight,
 * the R index of the entry at fault). */
#include <R.h>
#include <Rinternals.h>
#include <string.h>

#include "kvt_fit.h"

#include "kvt_r.h"

/* The sample and optional weights as double vectors, checked for length. */
static void sample_arguments(SEXP *sx, SEXP *sw, int *nprotect)
{
  if (!isNumeric(*sx))
    error("'x' must be a numeric vector");
  *sx = PROTECT(coerceVector(*sx, REALSXP));
  ++*nprotect;
  if (!isNull(*sw)) {
    if (!isNumeric(*sw))
      error("'weights' must be NULL or a numeric vector");
    if (XLENGTH(*sw) != XLENGTH(*sx))
      error("'weights' must have the length of 'x'");
    *sw = PROTECT(coerceVector(*sw, REALSXP));
    ++*nprotect;
  }
}

/* Every failing status stops with the library's own message, so a status
 * the library adds is reported in its words with no change here; a bad value
 * or weight adds the R index of the entry at fault. */
static void stop_on_status(int status, const kvt_fit_gumbel1 *fit, SEXP sindex)
{
  if (status == KVT_FIT_BAD_VALUE || status == KVT_FIT_BAD_WEIGHT) {
    /* sindex: the R positions of the entries passed, where missing values
     * were left out before the fit, so that the index is the caller's */
    double i = (double)fit->index + 1.0;
    if (!isNull(sindex) && fit->index < (size_t)XLENGTH(sindex))
      i = REAL_RO(sindex)[fit->index];
    error("%s: %s[%.0f]", kvt_fit_status_message(status),
          status == KVT_FIT_BAD_VALUE ? "x" : "weights", i);
  }
  if (status != KVT_FIT_OK)
    error("%s", kvt_fit_status_message(status));
}

static void fit_sample(SEXP sx, SEXP sw, SEXP smethod, SEXP sindex, kvt_fit_gumbel1 *fit)
{
  const char *method = CHAR(asChar(smethod));
  const double *w = isNull(sw) ? NULL : REAL_RO(sw);
  int status;
  if (!strcmp(method, "mle"))
    status = kvt_fit_gumbel1_mle(REAL_RO(sx), w, (size_t)XLENGTH(sx), fit);
  else if (!strcmp(method, "lmom"))
    status = kvt_fit_gumbel1_lmom(REAL_RO(sx), w, (size_t)XLENGTH(sx), fit);
  else
    error("unknown method '%s'", method);
  stop_on_status(status, fit, sindex);
}

SEXP kvt_r_fit(SEXP sx, SEXP sw, SEXP smethod, SEXP sindex)
{
  int nprotect = 0;
  sample_arguments(&sx, &sw, &nprotect);
  if (!isNull(sindex)) {
    sindex = PROTECT(coerceVector(sindex, REALSXP));
    ++nprotect;
  }
  kvt_fit_gumbel1 fit;
  fit_sample(sx, sw, smethod, sindex, &fit);
  static const char *names[] = {"mu", "beta", "a", "ln_b", "loglik", "cov", "weight", "se", ""};
  SEXP out = PROTECT(mkNamed(VECSXP, names));
  ++nprotect;
  SET_VECTOR_ELT(out, 0, ScalarReal(fit.mu));
  SET_VECTOR_ELT(out, 1, ScalarReal(fit.beta));
  SET_VECTOR_ELT(out, 2, ScalarReal(fit.a));
  SET_VECTOR_ELT(out, 3, ScalarReal(fit.ln_b));
  SET_VECTOR_ELT(out, 4, ScalarReal(fit.loglik));
  SEXP cov = allocMatrix(REALSXP, 2, 2);
  SET_VECTOR_ELT(out, 5, cov);
  REAL(cov)[0] = fit.cov[0][0];
  REAL(cov)[1] = fit.cov[1][0];
  REAL(cov)[2] = fit.cov[0][1];
  REAL(cov)[3] = fit.cov[1][1];
  SET_VECTOR_ELT(out, 6, ScalarReal(fit.weight));
  SEXP se = allocVector(REALSXP, 2); /* finite also where the covariance overflows */
  SET_VECTOR_ELT(out, 7, se);
  REAL(se)[0] = fit.se_mu;
  REAL(se)[1] = fit.se_beta;
  UNPROTECT(nprotect);
  return out;
}

/* Return levels of the fit of (x, w) for the exceedance probabilities q:
 * a matrix with one row per q and the columns q, level, se, delta lower and
 * upper, profile lower and upper (NaN where not computed).  A level or
 * interval beyond the doubles stops, or with beyond_na TRUE gives a row of
 * NA after its q. */
SEXP kvt_r_return_level(SEXP sx, SEXP sw, SEXP smethod, SEXP sq, SEXP slevel, SEXP sintervals,
                        SEXP sbeyond_na)
{
  int nprotect = 0;
  sample_arguments(&sx, &sw, &nprotect);
  if (!isNumeric(sq))
    error("'q' must be a numeric vector");
  sq = PROTECT(coerceVector(sq, REALSXP));
  ++nprotect;
  double level = asReal(slevel);
  unsigned intervals = (unsigned)asInteger(sintervals);
  int beyond_na = asLogical(sbeyond_na) == TRUE;
  kvt_fit_gumbel1 fit;
  fit_sample(sx, sw, smethod, R_NilValue, &fit);
  R_xlen_t m = XLENGTH(sq);
  SEXP out = PROTECT(allocMatrix(REALSXP, (int)m, 7));
  ++nprotect;
  double *o = REAL(out);
  const double *w = isNull(sw) ? NULL : REAL_RO(sw);
  for (R_xlen_t i = 0; i < m; i++) {
    kvt_fit_return_level r;
    int status = kvt_fit_gumbel1_return_level(&fit, REAL_RO(sx), w, (size_t)XLENGTH(sx),
                                              REAL_RO(sq)[i], level, intervals, &r);
    if (status == KVT_FIT_OUT_OF_RANGE && beyond_na) {
      o[i] = REAL_RO(sq)[i];
      for (int j = 1; j < 7; j++)
        o[i + j * m] = NA_REAL;
      continue;
    }
    stop_on_status(status, &fit, R_NilValue);
    double row[7] = {r.q, r.x, r.se, r.delta[0], r.delta[1], r.profile[0], r.profile[1]};
    for (int j = 0; j < 7; j++)
      o[i + j * m] = row[j];
  }
  UNPROTECT(nprotect);
  return out;
}

/* Intervals for the parameters (0 the location, 1 the scale, as the
 * library numbers them) of the fit of (x, w): a matrix with one row per
 * parameter and the columns estimate, se, delta lower and upper, profile
 * lower and upper (NaN where not computed). */
SEXP kvt_r_parameter_interval(SEXP sx, SEXP sw, SEXP smethod, SEXP sparameter, SEXP slevel,
                              SEXP sintervals)
{
  int nprotect = 0;
  sample_arguments(&sx, &sw, &nprotect);
  sparameter = PROTECT(coerceVector(sparameter, INTSXP));
  ++nprotect;
  double level = asReal(slevel);
  unsigned intervals = (unsigned)asInteger(sintervals);
  kvt_fit_gumbel1 fit;
  fit_sample(sx, sw, smethod, R_NilValue, &fit);
  R_xlen_t m = XLENGTH(sparameter);
  SEXP out = PROTECT(allocMatrix(REALSXP, (int)m, 6));
  ++nprotect;
  double *o = REAL(out);
  const double *w = isNull(sw) ? NULL : REAL_RO(sw);
  for (R_xlen_t i = 0; i < m; i++) {
    kvt_fit_parameter_interval r;
    int status = kvt_fit_gumbel1_parameter_interval(&fit, REAL_RO(sx), w, (size_t)XLENGTH(sx),
                                                    INTEGER_RO(sparameter)[i], level,
                                                    intervals, &r);
    stop_on_status(status, &fit, R_NilValue);
    double row[6] = {r.estimate, r.se, r.delta[0], r.delta[1], r.profile[0], r.profile[1]};
    for (int j = 0; j < 6; j++)
      o[i + j * m] = row[j];
  }
  UNPROTECT(nprotect);
  return out;
}

/* The library's messages for the status codes 0 .. 31, for the tests, which
 * check that every error of a fit is one of them. */
SEXP kvt_r_fit_status_messages(void)
{
  SEXP out = PROTECT(allocVector(STRSXP, 32));
  for (int i = 0; i < 32; i++)
    SET_STRING_ELT(out, i, mkChar(kvt_fit_status_message(i)));
  UNPROTECT(1);
  return out;
}
