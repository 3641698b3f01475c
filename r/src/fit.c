/* SPDX-License-Identifier: MIT */
/* fit.c - the fits and return levels of the R package, on the library's
 * fitting module.  The sample and weights are passed as they are; a failing
 * status stops with the library's message (and, for a bad value or weight,
 * the R index of the entry at fault).  A fit is made once: the fgumbel1
 * object keeps the library's numbers and its state (kvt_fit_gumbel1_state),
 * from which fit_from_object rebuilds the structure for every return level
 * and interval. */
#include <R.h>
#include <Rinternals.h>
#include <math.h>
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

/* The names of the state's numbers, in kvt_fit_gumbel1_state's order. */
static const char *state_names[] = {"origin", "scale_exp", "weight_exp", "mu_u", "beta_u",
                                    "v", "g", "mean_u", "weight_u", ""};

/* An element of a list by name, R_NilValue if absent. */
static SEXP element(SEXP list, const char *name)
{
  SEXP names = getAttrib(list, R_NamesSymbol);
  for (R_xlen_t i = 0; i < XLENGTH(list) && !isNull(names); i++)
    if (!strcmp(CHAR(STRING_ELT(names, i)), name))
      return VECTOR_ELT(list, i);
  return R_NilValue;
}

/* The numbers of element name, exactly count of them, or an error. */
static const double *numbers(SEXP list, const char *name, R_xlen_t count)
{
  SEXP v = element(list, name);
  if (TYPEOF(v) != REALSXP || XLENGTH(v) != count)
    error("the fit object has lost its '%s' (%d numbers): fit again with fgumbel1", name,
          (int)count);
  return REAL_RO(v);
}

/* The library's structure from an fgumbel1 object: its numbers as the
 * library gave them, and the state. */
static void fit_from_object(SEXP object, kvt_fit_gumbel1 *fit)
{
  if (TYPEOF(object) != VECSXP)
    error("'object' must be a fit from fgumbel1");
  memset(fit, 0, sizeof *fit);
  SEXP method = element(object, "method");
  const char *m = isString(method) && XLENGTH(method) == 1 ? CHAR(STRING_ELT(method, 0)) : "";
  fit->method = !strcmp(m, "mle") ? KVT_FIT_METHOD_MLE
                : !strcmp(m, "lmom") ? KVT_FIT_METHOD_LMOM : KVT_FIT_METHOD_NONE;
  SEXP n = element(object, "n");
  if (!isNumeric(n) || XLENGTH(n) != 1 || !(asReal(n) >= 0))
    error("the fit object has lost its 'n': fit again with fgumbel1");
  fit->n = (size_t)asReal(n);
  const double *estimate = numbers(object, "estimate", 2), *se = numbers(object, "se", 2);
  const double *cov = numbers(object, "cov", 4);
  fit->weight = *numbers(object, "nobs", 1);
  fit->mu = estimate[0];
  fit->beta = estimate[1];
  fit->a = *numbers(object, "a", 1);
  fit->ln_b = *numbers(object, "ln_b", 1);
  fit->loglik = *numbers(object, "loglik", 1);
  fit->cov[0][0] = cov[0];
  fit->cov[1][0] = cov[1];
  fit->cov[0][1] = cov[2];
  fit->cov[1][1] = cov[3];
  fit->se_mu = se[0];
  fit->se_beta = se[1];
  const double *st = numbers(object, "state", 9);
  kvt_fit_gumbel1_state *s = &fit->state;
  s->origin = st[0];
  /* outside int, an exponent the library refuses (KVT_FIT_BAD_FIT) */
  s->scale_exp = st[1] >= -1e6 && st[1] <= 1e6 ? (int)st[1] : 1 << 30;
  s->weight_exp = st[2] >= -1e6 && st[2] <= 1e6 ? (int)st[2] : 1 << 30;
  s->mu_u = st[3];
  s->beta_u = st[4];
  s->v = st[5];
  s->g = st[6];
  s->mean_u = st[7];
  s->weight_u = st[8];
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
  static const char *names[] = {"mu", "beta", "a", "ln_b", "loglik", "cov", "weight", "se", "n",
                                "state", ""};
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
  SET_VECTOR_ELT(out, 8, ScalarReal((double)fit.n));
  SEXP state = allocVector(REALSXP, 9);
  SET_VECTOR_ELT(out, 9, state);
  const kvt_fit_gumbel1_state *s = &fit.state;
  const double values[9] = {s->origin, s->scale_exp, s->weight_exp, s->mu_u, s->beta_u,
                            s->v, s->g, s->mean_u, s->weight_u};
  SEXP state_names_r = PROTECT(allocVector(STRSXP, 9));
  ++nprotect;
  for (int i = 0; i < 9; i++) {
    REAL(state)[i] = values[i];
    SET_STRING_ELT(state_names_r, i, mkChar(state_names[i]));
  }
  setAttrib(state, R_NamesSymbol, state_names_r);
  UNPROTECT(nprotect);
  return out;
}

/* The object's sample and weights, for the profile intervals. */
static void object_sample(SEXP object, SEXP *sx, SEXP *sw, int *nprotect)
{
  *sx = element(object, "x");
  *sw = element(object, "weights");
  sample_arguments(sx, sw, nprotect);
}

/* Return levels of the fit object for the exceedance probabilities q:
 * a matrix with one row per q and the columns q, level, se, delta lower and
 * upper, profile lower and upper (NaN where not computed).  A level or
 * interval beyond the doubles stops, or with beyond_na TRUE gives a row of
 * NA after its q. */
SEXP kvt_r_return_level(SEXP sobject, SEXP sq, SEXP slevel, SEXP sintervals, SEXP sbeyond_na)
{
  int nprotect = 0;
  kvt_fit_gumbel1 fit;
  fit_from_object(sobject, &fit);
  SEXP sx, sw;
  object_sample(sobject, &sx, &sw, &nprotect);
  if (!isNumeric(sq))
    error("'q' must be a numeric vector");
  sq = PROTECT(coerceVector(sq, REALSXP));
  ++nprotect;
  double level = asReal(slevel);
  unsigned intervals = (unsigned)asInteger(sintervals);
  int beyond_na = asLogical(sbeyond_na) == TRUE;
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

/* Intervals for the parameters (KVT_FIT_PARAMETER_MU or _BETA) of the fit
 * object: a matrix with one row per parameter and the columns estimate, se,
 * delta lower and upper, profile lower and upper (NaN where not computed). */
SEXP kvt_r_parameter_interval(SEXP sobject, SEXP sparameter, SEXP slevel, SEXP sintervals)
{
  int nprotect = 0;
  kvt_fit_gumbel1 fit;
  fit_from_object(sobject, &fit);
  SEXP sx, sw;
  object_sample(sobject, &sx, &sw, &nprotect);
  sparameter = PROTECT(coerceVector(sparameter, INTSXP));
  ++nprotect;
  double level = asReal(slevel);
  unsigned intervals = (unsigned)asInteger(sintervals);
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

/* Exact conditional intervals of the fit object: one row per entry of
 * parameter (KVT_FIT_PARAMETER_MU, _BETA or _LEVEL) and of q (read for the
 * level), the columns lower and upper. */
SEXP kvt_r_exact_interval(SEXP sobject, SEXP sparameter, SEXP sq, SEXP slevel)
{
  int nprotect = 0;
  kvt_fit_gumbel1 fit;
  fit_from_object(sobject, &fit);
  SEXP sx, sw;
  object_sample(sobject, &sx, &sw, &nprotect);
  sparameter = PROTECT(coerceVector(sparameter, INTSXP));
  sq = PROTECT(coerceVector(sq, REALSXP));
  nprotect += 2;
  R_xlen_t m = XLENGTH(sparameter);
  if (XLENGTH(sq) != m)
    error("'parameter' and 'q' differ in length");
  double level = asReal(slevel);
  SEXP out = PROTECT(allocMatrix(REALSXP, (int)m, 2));
  ++nprotect;
  double *o = REAL(out);
  const double *w = isNull(sw) ? NULL : REAL_RO(sw);
  for (R_xlen_t i = 0; i < m; i++) {
    double ends[2];
    int status = kvt_fit_gumbel1_exact_interval(&fit, REAL_RO(sx), w, (size_t)XLENGTH(sx),
                                                INTEGER_RO(sparameter)[i], REAL_RO(sq)[i], level, ends);
    stop_on_status(status, &fit, R_NilValue);
    o[i] = ends[0];
    o[i + m] = ends[1];
  }
  UNPROTECT(nprotect);
  return out;
}

/* How often the levels x are exceeded under the fit object within `blocks`
 * blocks: one row per level, the columns ln q, period, the period's delta
 * and exact bounds, risk, and the risk's delta and exact bounds (NaN where
 * not computed). */
SEXP kvt_r_exceedance(SEXP sobject, SEXP slevels, SEXP sblocks, SEXP slevel, SEXP sintervals)
{
  int nprotect = 0;
  kvt_fit_gumbel1 fit;
  fit_from_object(sobject, &fit);
  SEXP sx, sw;
  object_sample(sobject, &sx, &sw, &nprotect);
  slevels = PROTECT(coerceVector(slevels, REALSXP));
  ++nprotect;
  double blocks = asReal(sblocks), level = asReal(slevel);
  unsigned intervals = (unsigned)asInteger(sintervals);
  R_xlen_t m = XLENGTH(slevels);
  SEXP out = PROTECT(allocMatrix(REALSXP, (int)m, 11));
  ++nprotect;
  double *o = REAL(out);
  const double *w = isNull(sw) ? NULL : REAL_RO(sw);
  for (R_xlen_t i = 0; i < m; i++) {
    kvt_fit_exceedance r;
    int status = kvt_fit_gumbel1_exceedance(&fit, REAL_RO(sx), w, (size_t)XLENGTH(sx),
                                            REAL_RO(slevels)[i], blocks, level, intervals, &r);
    stop_on_status(status, &fit, R_NilValue);
    double row[11] = {r.ln_q, r.period,
                      exp(-r.delta_ln_q[1]), exp(-r.delta_ln_q[0]),
                      exp(-r.exact_ln_q[1]), exp(-r.exact_ln_q[0]),
                      r.risk, exp(r.delta_ln_risk[0]), exp(r.delta_ln_risk[1]),
                      exp(r.exact_ln_risk[0]), exp(r.exact_ln_risk[1])};
    for (int j = 0; j < 11; j++)
      o[i + j * m] = row[j];
  }
  UNPROTECT(nprotect);
  return out;
}

/* kvt_fit_design_probability over a vector of risks (NaN where refused). */
SEXP kvt_r_design_probability(SEXP srisk, SEXP sblocks)
{
  srisk = PROTECT(coerceVector(srisk, REALSXP));
  double blocks = asReal(sblocks);
  R_xlen_t m = XLENGTH(srisk);
  SEXP out = PROTECT(allocVector(REALSXP, m));
  for (R_xlen_t i = 0; i < m; i++)
    REAL(out)[i] = kvt_fit_design_probability(REAL_RO(srisk)[i], blocks);
  UNPROTECT(2);
  return out;
}

/* The library's goodness-of-fit tests of the fit object with `replicates`
 * simulated samples from `seed` (a double holding an integer below 2^53): a
 * matrix with one row per test (KVT_FIT_GOF_* order) and the columns
 * statistic, p-value and its error. */
SEXP kvt_r_gof(SEXP sobject, SEXP sreplicates, SEXP sseed)
{
  int nprotect = 0;
  kvt_fit_gumbel1 fit;
  fit_from_object(sobject, &fit);
  SEXP sx, sw;
  object_sample(sobject, &sx, &sw, &nprotect);
  double replicates = asReal(sreplicates), seed = asReal(sseed);
  if (!(replicates >= 1.0 && replicates <= 1e12 && replicates == floor(replicates)))
    error("'replicates' must be a whole number from 1 to 1e12");
  if (!(seed >= 0.0 && seed < 0x1p53 && seed == floor(seed)))
    error("'seed' must be a whole number from 0 to 2^53 - 1");
  kvt_fit_gof g;
  int status = kvt_fit_gumbel1_gof(&fit, REAL_RO(sx), (size_t)XLENGTH(sx), (size_t)replicates,
                                   (unsigned long long)seed, &g);
  stop_on_status(status, &fit, R_NilValue);
  SEXP out = PROTECT(allocMatrix(REALSXP, KVT_FIT_GOF_TESTS, 3));
  ++nprotect;
  for (int t = 0; t < KVT_FIT_GOF_TESTS; t++) {
    REAL(out)[t] = g.statistic[t];
    REAL(out)[t + KVT_FIT_GOF_TESTS] = g.p_value[t];
    REAL(out)[t + 2 * KVT_FIT_GOF_TESTS] = g.p_value_error[t];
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

/* The numbers of kvt_fit.h that the R code passes or compares: a named
 * integer vector (statuses by their names without KVT_FIT_, the interval
 * bits, the parameters, the plotting rules). */
SEXP kvt_r_fit_constants(void)
{
  static const struct { const char *name; int value; } constants[] = {
    {"OK", KVT_FIT_OK}, {"TOO_FEW", KVT_FIT_TOO_FEW}, {"BAD_VALUE", KVT_FIT_BAD_VALUE},
    {"BAD_WEIGHT", KVT_FIT_BAD_WEIGHT}, {"DATA_MISMATCH", KVT_FIT_DATA_MISMATCH},
    {"BAD_FIT", KVT_FIT_BAD_FIT}, {"OUT_OF_RANGE", KVT_FIT_OUT_OF_RANGE},
    {"INTERVAL_NONE", 0}, {"INTERVAL_DELTA", KVT_FIT_INTERVAL_DELTA},
    {"INTERVAL_PROFILE", KVT_FIT_INTERVAL_PROFILE}, {"INTERVAL_BOTH", KVT_FIT_INTERVAL_BOTH},
    {"PARAMETER_MU", KVT_FIT_PARAMETER_MU}, {"PARAMETER_BETA", KVT_FIT_PARAMETER_BETA},
    {"PARAMETER_LEVEL", KVT_FIT_PARAMETER_LEVEL}, {"INTERVAL_EXACT", KVT_FIT_INTERVAL_EXACT},
    {"WEIGHTED", KVT_FIT_WEIGHTED}, {"BAD_BLOCKS", KVT_FIT_BAD_BLOCKS},
    {"BAD_PROBABILITY", KVT_FIT_BAD_PROBABILITY},
    {"PLOT_WEIBULL", KVT_FIT_PLOT_WEIBULL}, {"PLOT_GRINGORTEN", KVT_FIT_PLOT_GRINGORTEN},
    {"PLOT_CUNNANE", KVT_FIT_PLOT_CUNNANE}, {"PLOT_HAZEN", KVT_FIT_PLOT_HAZEN},
    {"PLOT_BLOM", KVT_FIT_PLOT_BLOM},
  };
  const int count = (int)(sizeof constants / sizeof constants[0]);
  SEXP out = PROTECT(allocVector(INTSXP, count));
  SEXP names = PROTECT(allocVector(STRSXP, count));
  for (int i = 0; i < count; i++) {
    INTEGER(out)[i] = constants[i].value;
    SET_STRING_ELT(names, i, mkChar(constants[i].name));
  }
  setAttrib(out, R_NamesSymbol, names);
  UNPROTECT(2);
  return out;
}

/* The library's plotting positions of (x, w) by rule, in the order of x
 * (NaN for weight 0); exceedance TRUE for P(X > x). */
SEXP kvt_r_plotting_positions(SEXP sx, SEXP sw, SEXP srule, SEXP sexceedance)
{
  int nprotect = 0;
  sample_arguments(&sx, &sw, &nprotect);
  R_xlen_t n = XLENGTH(sx);
  SEXP out = PROTECT(allocVector(REALSXP, n));
  ++nprotect;
  kvt_fit_gumbel1 where; /* for stop_on_status's index */
  where.index = 0;
  int status = kvt_fit_plotting_positions(REAL_RO(sx), isNull(sw) ? NULL : REAL_RO(sw), (size_t)n,
                                          asInteger(srule), asLogical(sexceedance) == TRUE,
                                          REAL(out), &where.index);
  stop_on_status(status, &where, R_NilValue);
  UNPROTECT(nprotect);
  return out;
}
