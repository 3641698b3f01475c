/* SPDX-License-Identifier: MIT */
/* gev.c - the generalized extreme-value (GEV) law of the R package: the
 * density, distribution, quantile and random functions through
 * kvt_cdf_gev_F_array and _array_ab, and the fit (kvt_fit_gev_*).
 *
 * Every number comes from the library, which holds the arithmetic, the end
 * points and the validity rule (finite loc and shape, scale in (0, DBL_MAX],
 * elsewhere NaN).  The loops follow distribution.c's conventions: the four
 * arguments recycled to the longest length (empty if any is empty), NA in
 * any gives NA and another NaN gives NaN without a warning, a NaN made from
 * numbers gives one "NaNs produced" warning, the result takes the
 * attributes of the first argument whose length is the result's, and a
 * quantile takes its probabilities in [0, 1] (log-probabilities in
 * [-inf, 0]).  lower.tail and log.p choose the library function. */
#include <math.h>
#include <string.h>

#include <R.h>
#include <Rinternals.h>

#include "kvt_gev.h"
#include "kvt_gev_fit.h"

#include "kvt_r.h"

/* The density, distribution and quantile entry points pick a struct gev, which pairs two library
   functions with their domain, and hand it to gev_loop. That loop recycles the arguments, calls
   the library in bulk and passes the results through conventions. Random draws have their own
   loop, because they must consume R's generator element by element. The fitting half runs the
   library on a sample and returns plain R numbers. Later calls rebuild the library's structure
   with fit_from_object, take the sample back out of the same object with object_sample, and turn a
   failing status into an R error with stop_on_status. */
typedef void (*gev_array_fn)(const double *, double *, size_t, double, double, double);
typedef void (*gev_array_ab_fn)(const double *, const double *, const double *, const double *,
                                double *, size_t);

/* One library function in its two forms: array takes one parameter triple for the whole vector,
   array_ab takes a triple per element. p_end is read only when quantile is nonzero, and then holds
   the closed range of valid probabilities. */
struct gev {
  gev_array_fn array;
  gev_array_ab_fn array_ab;
  int quantile;
  double p_end[2];
};

/* Elements handled per pass when arguments are recycled. Four double buffers of this length take 4
   * 512 * 8 = 16384 bytes of stack, whatever the length of the result. */
#define BLOCK 512

/* Settles one result after the library call, with a holding x, loc, scale and shape as doubles.
   Returns 1 only for a NaN that arose from arguments free of NaN, so the caller can OR the results
   into one warning flag. */
static int conventions(const struct gev *f, const double *a, double *y)
{
  if (ISNAN(a[0]) || ISNAN(a[1]) || ISNAN(a[2]) || ISNAN(a[3])) {
    /* NA is itself a NaN to ISNAN, so ISNA has to separate the two. With x = NaN and loc = NA the
       result is NA, whichever argument comes first. */
    if (ISNAN(*y))
      *y = (ISNA(a[0]) || ISNA(a[1]) || ISNA(a[2]) || ISNA(a[3])) ? NA_REAL : R_NaN;
    return 0;
  }
  /* Both ends are allowed: p = 1 passes to the library's value, while p = 1.2 fails the second
     comparison, becomes NaN and is counted for the warning. */
  if (f->quantile && !(a[0] >= f->p_end[0] && a[0] <= f->p_end[1]))
    *y = R_NaN;
  return ISNAN(*y);
}

static SEXP gev_loop(SEXP sx, SEXP sloc, SEXP sscale, SEXP sshape, const struct gev *f)
{
  SEXP s[4] = {sx, sloc, sscale, sshape};
  R_xlen_t len[4], n = 0;
  for (int k = 0; k < 4; k++) {
    /* isNumeric accepts logical and integer vectors but refuses factors, whose integer codes would
       otherwise be taken for data. */
    if (!isNumeric(s[k]))
      error("Non-numeric argument to mathematical function");
    len[k] = XLENGTH(s[k]);
    if (len[k] > n)
      n = len[k];
  }
  /* This test comes after all four type checks, so a character argument is an error even beside an
     empty one. Nothing is protected yet, so a plain return keeps the protect stack balanced. */
  if (len[0] == 0 || len[1] == 0 || len[2] == 0 || len[3] == 0)
    return allocVector(REALSXP, 0);
  const double *v[4];
  for (int k = 0; k < 4; k++) {
    /* Coercion turns integer and logical NA into NA_REAL, which conventions relies on. The coerced
       vectors stay protected because v points into them until the end. */
    s[k] = PROTECT(coerceVector(s[k], REALSXP));
    v[k] = REAL_RO(s[k]);
  }
  SEXP sy = PROTECT(allocVector(REALSXP, n));
  double *y = REAL(sy);
  int naflag = 0;
  /* With three scalar parameters and no empty argument, n is the length of x, so x can go to the
     library directly without being copied into blocks. */
  if (len[1] == 1 && len[2] == 1 && len[3] == 1) {
    f->array(v[0], y, (size_t)n, v[1][0], v[2][0], v[3][0]);
    for (R_xlen_t i = 0; i < n; i++) {
      const double a[4] = {v[0][i], v[1][0], v[2][0], v[3][0]};
      naflag |= conventions(f, a, &y[i]);
    }
  } else {
    double b[4][BLOCK];
    /* Next position to read in each argument. These persist across blocks: an argument of length 3
       leaves the first 512 elements at position 2, since 512 = 170 * 3 + 2, and the second block
       carries on from there. */
    R_xlen_t at[4] = {0, 0, 0, 0};
    for (R_xlen_t i = 0; i < n; i += BLOCK) {
      /* The last block may be short: n = 1000 gives blocks of 512 and 488. */
      int m = n - i < BLOCK ? (int)(n - i) : BLOCK;
      for (int j = 0; j < m; j++)
        for (int k = 0; k < 4; k++) {
          b[k][j] = v[k][at[k]];
          if (++at[k] == len[k])
            at[k] = 0;
        }
      f->array_ab(b[0], b[1], b[2], b[3], y + i, (size_t)m);
      for (int j = 0; j < m; j++) {
        const double a[4] = {b[0][j], b[1][j], b[2][j], b[3][j]};
        naflag |= conventions(f, a, &y[i + j]);
      }
    }
  }
  if (naflag)
    warning("NaNs produced");
  /* The search runs in argument order, so if x has length 1 and both loc and shape have length 5,
     the attributes come from loc. */
  for (int k = 0; k < 4; k++)
    if (n == len[k]) {
      SHALLOW_DUPLICATE_ATTRIB(sy, s[k]);
      break;
    }
  /* Four coerced arguments and the result. */
  UNPROTECT(5);
  return sy;
}

/* Reads an R flag as a C int and stops on NA, so callers can use the value to choose a function
   without a third case. */
static int flag_argument(SEXP s, const char *name)
{
  int v = asLogical(s);
  if (v == NA_LOGICAL)
    error("invalid '%s' argument", name);
  return v;
}

/* Initialisers for struct gev, built by pasting F into the two library names so that both forms
   always belong to the same function. This one is for functions whose first argument has no
   probability range. */
#define GEV(F) {kvt_cdf_gev_##F##_array, kvt_cdf_gev_##F##_array_ab, 0, {0, 0}}
#define GEV_INV(F, p0, p1) {kvt_cdf_gev_##F##_array, kvt_cdf_gev_##F##_array_ab, 1, {p0, p1}}

SEXP kvt_r_dgev1(SEXP x, SEXP loc, SEXP scale, SEXP shape, SEXP log_d)
{
  static const struct gev pdf = GEV(pdf), lnpdf = GEV(lnpdf);
  return gev_loop(x, loc, scale, shape, flag_argument(log_d, "log") ? &lnpdf : &pdf);
}

SEXP kvt_r_pgev1(SEXP q, SEXP loc, SEXP scale, SEXP shape, SEXP lower_tail, SEXP log_p)
{
  /* Indexed by [lower.tail][log.p]: the defaults TRUE and FALSE select f[1][0], which is P, and
     lower.tail = FALSE selects the Q row. */
  static const struct gev f[2][2] = {{GEV(Q), GEV(lnQ)}, {GEV(P), GEV(lnP)}};
  int lower = flag_argument(lower_tail, "lower.tail"), logp = flag_argument(log_p, "log.p");
  return gev_loop(q, loc, scale, shape, &f[lower != 0][logp != 0]);
}

SEXP kvt_r_qgev1(SEXP p, SEXP loc, SEXP scale, SEXP shape, SEXP lower_tail, SEXP log_p)
{
  /* Same indexing as in kvt_r_pgev1. The range goes with the log.p column: [0, 1] for
     probabilities and [-inf, 0] for their logarithms, so p = 0.5 with log.p = TRUE gives NaN. */
  static const struct gev f[2][2] = {
      {GEV_INV(Qinv, 0.0, 1.0), GEV_INV(lnQinv, -INFINITY, 0.0)},
      {GEV_INV(Pinv, 0.0, 1.0), GEV_INV(lnPinv, -INFINITY, 0.0)}};
  int lower = flag_argument(lower_tail, "lower.tail"), logp = flag_argument(log_p, "log.p");
  return gev_loop(p, loc, scale, shape, &f[lower != 0][logp != 0]);
}

/* Draws by inversion of R's uniform generator through kvt_cdf_gev_Qinv, as
 * qgev1(u, loc, scale, shape, lower.tail = FALSE): set.seed reproduces them.
 * Parameters that are no distribution (the library's quantile of 1/2 is
 * NaN) give NaN without a draw, and one "NAs produced" warning. */
SEXP kvt_r_rgev1(SEXP sn, SEXP sloc, SEXP sscale, SEXP sshape)
{
  if (!isVector(sn) || !isNumeric(sloc) || !isNumeric(sscale) || !isNumeric(sshape))
    error("invalid arguments");
  R_xlen_t n;
  /* A single number is the count of draws, truncated, so 2.9 gives 2. A vector of any other length
     asks for as many draws as it has elements. */
  if (XLENGTH(sn) == 1) {
    double dn = asReal(sn);
    /* The range is checked before the cast, since converting a NaN or an out-of-range double to an
       integer type is undefined in C. */
    if (ISNAN(dn) || dn < 0 || dn > (double)R_XLEN_T_MAX)
      error("invalid arguments");
    n = (R_xlen_t)dn;
  } else {
    n = XLENGTH(sn);
  }
  SEXP sy = PROTECT(allocVector(REALSXP, n));
  double *y = REAL(sy);
  R_xlen_t len[3] = {XLENGTH(sloc), XLENGTH(sscale), XLENGTH(sshape)};
  int naflag = 0;
  /* An empty parameter leaves nothing to recycle. The result is all NA, the generator's state is
     not touched, and n = 0 gives no warning. */
  if (len[0] == 0 || len[1] == 0 || len[2] == 0) {
    for (R_xlen_t i = 0; i < n; i++)
      y[i] = NA_REAL;
    naflag = n > 0;
  } else {
    SEXP s[3] = {PROTECT(coerceVector(sloc, REALSXP)), PROTECT(coerceVector(sscale, REALSXP)),
                 PROTECT(coerceVector(sshape, REALSXP))};
    double u[BLOCK], b[3][BLOCK];
    R_xlen_t at[3] = {0, 0, 0};
    /* Loads R's seed before the first unif_rand; PutRNGstate below stores the advanced state,
       without which the next call would repeat the same draws. */
    GetRNGstate();
    for (R_xlen_t i = 0; i < n; i += BLOCK) {
      int m = n - i < BLOCK ? (int)(n - i) : BLOCK;
      for (int j = 0; j < m; j++) {
        for (int k = 0; k < 3; k++) {
          b[k][j] = REAL_RO(s[k])[at[k]];
          if (++at[k] == len[k])
            at[k] = 0;
        }
        /* The 0.5 only fills the slot, as the quantile is NaN there anyway. With n = 4 and scale =
           c(1, -1), just the first and third elements consume a uniform, so changing this test or
           the order of draws changes the results for a given seed. */
        u[j] = ISNAN(kvt_cdf_gev_Qinv(0.5, b[0][j], b[1][j], b[2][j])) ? 0.5 : unif_rand();
      }
      kvt_cdf_gev_Qinv_array_ab(u, b[0], b[1], b[2], y + i, (size_t)m);
      for (int j = 0; j < m; j++)
        if (ISNAN(y[i + j])) {
          /* Replaces whatever NaN came back, including one carrying NA's payload, by a plain NaN. */
          y[i + j] = R_NaN;
          naflag = 1;
        }
    }
    PutRNGstate();
    UNPROTECT(3);
  }
  if (naflag)
    warning("NAs produced");
  UNPROTECT(1);
  return sy;
}

/* ---- the fit --------------------------------------------------------------- */

static void sample_arguments(SEXP *sx, SEXP *sw, int *nprotect)
{
  /* Checks and coerces the sample in place. The caller's pointers are replaced by protected double
     vectors, and nprotect counts them so that the caller can release everything with one
     UNPROTECT. NULL weights stay NULL and mean an unweighted sample. */
  if (!isNumeric(*sx))
    error("'x' must be a numeric vector");
  *sx = PROTECT(coerceVector(*sx, REALSXP));
  ++*nprotect;
  if (!isNull(*sw)) {
    if (!isNumeric(*sw))
      error("'weights' must be NULL or a numeric vector");
    /* The library receives only the length of x, so shorter weights would be read past their end. */
    if (XLENGTH(*sw) != XLENGTH(*sx))
      error("'weights' must have the length of 'x'");
    *sw = PROTECT(coerceVector(*sw, REALSXP));
    ++*nprotect;
  }
}

/* The library's message for a failing status; a bad value or weight adds
 * the R index of the entry at fault (sindex maps the entries passed to the
 * caller's positions). */
static void stop_on_status(int status, size_t index, SEXP sindex)
{
  if (status == KVT_FIT_BAD_VALUE || status == KVT_FIT_BAD_WEIGHT) {
    /* The library counts from 0 and R from 1. If the caller passed entries 2 and 3 of its vector,
       with sindex = c(2, 3), a fault at index 1 is reported as x[3]; without sindex it would be
       x[2]. */
    double i = (double)index + 1.0;
    if (!isNull(sindex) && index < (size_t)XLENGTH(sindex))
      i = REAL_RO(sindex)[index];
    /* The position is a double printed without decimals, so it can exceed the range of int. */
    error("%s: %s[%.0f]", kvt_fit_status_message(status),
          status == KVT_FIT_BAD_VALUE ? "x" : "weights", i);
  }
  if (status != KVT_FIT_OK)
    error("%s", kvt_fit_status_message(status));
}

/* Finds a list element by its exact name, the first if there are duplicates. A missing name or an
   unnamed list gives R_NilValue, which callers treat as absent. */
static SEXP element(SEXP list, const char *name)
{
  SEXP names = getAttrib(list, R_NamesSymbol);
  for (R_xlen_t i = 0; i < XLENGTH(list) && !isNull(names); i++)
    if (!strcmp(CHAR(STRING_ELT(names, i)), name))
      return VECTOR_ELT(list, i);
  return R_NilValue;
}

/* The pointer leads into the list's own vector and is valid only while the list is reachable.
   Nothing is coerced: an integer vector is refused just like a missing element or a wrong length. */
static const double *numbers(SEXP list, const char *name, R_xlen_t count)
{
  SEXP v = element(list, name);
  if (TYPEOF(v) != REALSXP || XLENGTH(v) != count)
    error("the fit object has lost its '%s' (%d numbers): fit again with fgev1", name, (int)count);
  return REAL_RO(v);
}

/* The library's structure from an fgev1 object, which keeps its numbers as
 * the library gave them. */
static void fit_from_object(SEXP object, kvt_fit_gev *fit)
{
  if (TYPEOF(object) != VECSXP)
    error("'object' must be a fit from fgev1");
  /* Fields that the object does not carry, such as index, are zero rather than indeterminate. */
  memset(fit, 0, sizeof *fit);
  SEXP method = element(object, "method");
  /* A missing or unknown method is not an error here; it becomes KVT_FIT_METHOD_NONE. */
  const char *m = isString(method) && XLENGTH(method) == 1 ? CHAR(STRING_ELT(method, 0)) : "";
  fit->method = !strcmp(m, "mle") ? KVT_FIT_METHOD_MLE
                : !strcmp(m, "lmom") ? KVT_FIT_METHOD_LMOM : KVT_FIT_METHOD_NONE;
  SEXP n = element(object, "n");
  /* The negated comparison also rejects NA and NaN, which must not reach the cast to size_t. */
  if (!isNumeric(n) || XLENGTH(n) != 1 || !(asReal(n) >= 0))
    error("the fit object has lost its 'n': fit again with fgev1");
  fit->n = (size_t)asReal(n);
  const double *estimate = numbers(object, "estimate", 3), *se = numbers(object, "se", 3);
  const double *cov = numbers(object, "cov", 9), *range = numbers(object, "range", 2);
  fit->weight = *numbers(object, "nobs", 1);
  fit->mu = estimate[0];
  fit->sigma = estimate[1];
  fit->xi = estimate[2];
  fit->loglik = *numbers(object, "loglik", 1);
  /* R stores matrices by column, so row 0, column 2 sits at 0 + 3 * 2 = 6. kvt_r_gev_fit writes
     with the same formula. */
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++)
      fit->cov[i][j] = cov[i + 3 * j];
  fit->se_mu = se[0];
  fit->se_sigma = se[1];
  fit->se_xi = se[2];
  fit->sample_min = range[0];
  fit->sample_max = range[1];
}

/* Fits by the named method and returns the numbers as a list. sindex is NULL or the caller's
   positions of the entries in x, used only in error messages. */
SEXP kvt_r_gev_fit(SEXP sx, SEXP sw, SEXP smethod, SEXP sindex)
{
  int nprotect = 0;
  sample_arguments(&sx, &sw, &nprotect);
  if (!isNull(sindex)) {
    sindex = PROTECT(coerceVector(sindex, REALSXP));
    ++nprotect;
  }
  const char *method = CHAR(asChar(smethod));
  const double *w = isNull(sw) ? NULL : REAL_RO(sw);
  kvt_fit_gev fit;
  int status;
  if (!strcmp(method, "mle"))
    status = kvt_fit_gev_mle(REAL_RO(sx), w, (size_t)XLENGTH(sx), &fit);
  else if (!strcmp(method, "lmom"))
    status = kvt_fit_gev_lmom(REAL_RO(sx), w, (size_t)XLENGTH(sx), &fit);
  else
    error("unknown method '%s'", method);
  /* Must come before the estimates are read. An R error unwinds the protect stack itself, so the
     failing path needs no UNPROTECT. */
  stop_on_status(status, fit.index, sindex);
  /* The slot numbers 0 to 6 used below follow this order, so a name inserted here shifts them. */
  static const char *names[] = {"estimate", "se", "cov", "loglik", "weight", "n", "range", ""};
  SEXP out = PROTECT(mkNamed(VECSXP, names));
  ++nprotect;
  SEXP est = allocVector(REALSXP, 3), se = allocVector(REALSXP, 3);
  SET_VECTOR_ELT(out, 0, est);
  SET_VECTOR_ELT(out, 1, se);
  REAL(est)[0] = fit.mu;
  REAL(est)[1] = fit.sigma;
  REAL(est)[2] = fit.xi;
  REAL(se)[0] = fit.se_mu;
  REAL(se)[1] = fit.se_sigma;
  REAL(se)[2] = fit.se_xi;
  SEXP cov = allocMatrix(REALSXP, 3, 3);
  SET_VECTOR_ELT(out, 2, cov);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++)
      REAL(cov)[i + 3 * j] = fit.cov[i][j];
  SET_VECTOR_ELT(out, 3, ScalarReal(fit.loglik));
  SET_VECTOR_ELT(out, 4, ScalarReal(fit.weight));
  /* Kept as a double because a size_t count may not fit R's 32-bit integer; fit_from_object casts
     it back. */
  SET_VECTOR_ELT(out, 5, ScalarReal((double)fit.n));
  SEXP range = allocVector(REALSXP, 2);
  SET_VECTOR_ELT(out, 6, range);
  REAL(range)[0] = fit.sample_min;
  REAL(range)[1] = fit.sample_max;
  UNPROTECT(nprotect);
  return out;
}

/* Takes the sample from the fit object itself. A missing x is refused by sample_arguments, while
   missing weights read as NULL, an unweighted sample. */
static void object_sample(SEXP object, SEXP *sx, SEXP *sw, int *nprotect)
{
  *sx = element(object, "x");
  *sw = element(object, "weights");
  sample_arguments(sx, sw, nprotect);
}

/* Return levels of the fit object, the matrix of kvt_r_return_level (q,
 * level, se, delta lower and upper, profile lower and upper). */
SEXP kvt_r_gev_return_level(SEXP sobject, SEXP sq, SEXP slevel, SEXP sintervals, SEXP sbeyond_na)
{
  int nprotect = 0;
  kvt_fit_gev fit;
  fit_from_object(sobject, &fit);
  SEXP sx, sw;
  object_sample(sobject, &sx, &sw, &nprotect);
  if (!isNumeric(sq))
    error("'q' must be a numeric vector");
  sq = PROTECT(coerceVector(sq, REALSXP));
  ++nprotect;
  double level = asReal(slevel);
  unsigned intervals = (unsigned)asInteger(sintervals);
  /* NA counts as FALSE, so an out-of-range quantile is then an error. */
  int beyond_na = asLogical(sbeyond_na) == TRUE;
  R_xlen_t m = XLENGTH(sq);
  SEXP out = PROTECT(allocMatrix(REALSXP, (int)m, 7));
  ++nprotect;
  double *o = REAL(out);
  const double *w = isNull(sw) ? NULL : REAL_RO(sw);
  for (R_xlen_t i = 0; i < m; i++) {
    kvt_fit_return_level r;
    int status = kvt_fit_gev_return_level(&fit, REAL_RO(sx), w, (size_t)XLENGTH(sx), REAL_RO(sq)[i],
                                          level, intervals, &r);
    /* With beyond_na, a q out of range costs only its own row: q stays in the first column, the
       other six become NA, and the loop goes on. Any other failure ends the whole call. */
    if (status == KVT_FIT_OUT_OF_RANGE && beyond_na) {
      o[i] = REAL_RO(sq)[i];
      for (int j = 1; j < 7; j++)
        o[i + j * m] = NA_REAL;
      continue;
    }
    stop_on_status(status, 0, R_NilValue);
    double row[7] = {r.q, r.x, r.se, r.delta[0], r.delta[1], r.profile[0], r.profile[1]};
    /* Column j of row i is at i + j * m: with m = 4, the standard error of the second q is at 1 +
       2 * 4 = 9. */
    for (int j = 0; j < 7; j++)
      o[i + j * m] = row[j];
  }
  UNPROTECT(nprotect);
  return out;
}

/* kvt_fit_gev_xi_interval: estimate, se, delta lower and upper, profile
 * lower and upper. */
SEXP kvt_r_gev_xi_interval(SEXP sobject, SEXP slevel, SEXP sintervals)
{
  int nprotect = 0;
  kvt_fit_gev fit;
  fit_from_object(sobject, &fit);
  SEXP sx, sw;
  object_sample(sobject, &sx, &sw, &nprotect);
  kvt_fit_parameter_interval r;
  int status = kvt_fit_gev_xi_interval(&fit, REAL_RO(sx), isNull(sw) ? NULL : REAL_RO(sw),
                                       (size_t)XLENGTH(sx), asReal(slevel),
                                       (unsigned)asInteger(sintervals), &r);
  stop_on_status(status, 0, R_NilValue);
  SEXP out = PROTECT(allocVector(REALSXP, 6));
  ++nprotect;
  /* The R side receives these values without names, so their order is part of the interface. */
  const double row[6] = {r.estimate, r.se, r.delta[0], r.delta[1], r.profile[0], r.profile[1]};
  memcpy(REAL(out), row, sizeof row);
  UNPROTECT(nprotect);
  return out;
}

/* kvt_fit_gev_gumbel_test: loglik_gumbel, loglik_gev, deviance, p_value,
 * aic_gumbel, aic_gev. */
SEXP kvt_r_gev_gumbel_test(SEXP sobject)
{
  int nprotect = 0;
  kvt_fit_gev fit;
  fit_from_object(sobject, &fit);
  SEXP sx, sw;
  object_sample(sobject, &sx, &sw, &nprotect);
  kvt_fit_gev_test t;
  int status = kvt_fit_gev_gumbel_test(&fit, REAL_RO(sx), isNull(sw) ? NULL : REAL_RO(sw),
                                       (size_t)XLENGTH(sx), &t);
  stop_on_status(status, 0, R_NilValue);
  static const char *names[] = {"loglik_gumbel", "loglik_gev", "deviance", "p_value",
                                "aic_gumbel", "aic_gev", ""};
  SEXP out = PROTECT(mkNamed(REALSXP, names));
  ++nprotect;
  /* The order must match names above, since the values are copied by position. */
  const double row[6] = {t.loglik_gumbel, t.loglik_gev, t.deviance, t.p_value, t.aic_gumbel, t.aic_gev};
  memcpy(REAL(out), row, sizeof row);
  UNPROTECT(nprotect);
  return out;
}
