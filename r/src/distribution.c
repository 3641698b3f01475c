/* SPDX-License-Identifier: MIT */
/* distribution.c - the density, distribution, quantile and random functions
 * of the R package, through the C library's location/scale functions.
 *
 * Every number comes from the library: kvt_cdf_gumbel1_F_ls_array (one
 * location and scale) and kvt_cdf_gumbel1_F_ls_array_ab (recycled ones)
 * hold the arithmetic, the shifted form that keeps any mu / beta, the
 * subnormal scales, and the validity rule (a finite location and a scale in
 * (0, DBL_MAX], elsewhere NaN).  lower.tail and log.p choose the library
 * function, so no tail is formed as one minus the other and no logarithm
 * is taken of a probability.
 *
 * The loops follow R's own three-argument functions: arguments recycled to the
 * longest length (empty if any is empty), NA in any argument gives NA and
 * another NaN gives NaN without a warning, a NaN made from numbers (invalid
 * parameters, a probability outside [0, 1]) gives one "NaNs produced"
 * warning, and the result takes the attributes of the first argument whose
 * length is that of the result.  A quantile takes its probabilities in
 * [0, 1] (log-probabilities in [-inf, 0]): the glue gives NaN outside that
 * domain, since the library takes Pinv(+inf) and Qinv(-inf) to -inf as
 * IEEE arithmetic does. */
#include <math.h>

#include <R.h>
#include <Rinternals.h>

#include "kvt_cdf.h"

#include "kvt_r.h"

typedef void (*gumbel1_array_fn)(const double *, double *, size_t, double, double);
typedef void (*gumbel1_array_ab_fn)(const double *, const double *, const double *, double *, size_t);

/* A library function in its two location/scale array forms (which give the
 * same bits for the same arguments); for a quantile, the ends of its
 * probabilities (0 and 1, or -inf and 0 on the log scale). */
struct gumbel1 {
  gumbel1_array_fn array;
  gumbel1_array_ab_fn array_ab;
  int quantile;
  double p_end[2];
};

/* NA in, NA out; another NaN argument gives NaN (R keeps the two apart). */
static double missing_result(double x, double loc, double scale)
{
  return (ISNA(x) || ISNA(loc) || ISNA(scale)) ? NA_REAL : R_NaN;
}

/* R's conventions on the library's result y at (x, loc, scale): NaN for a
 * probability outside the quantile's domain, NA or NaN kept apart.  Returns
 * whether the result is a NaN made from numbers. */
static int conventions(const struct gumbel1 *f, double x, double loc, double scale, double *y)
{
  if (ISNAN(x) || ISNAN(loc) || ISNAN(scale)) {
    if (ISNAN(*y))
      *y = missing_result(x, loc, scale);
    return 0;
  }
  if (f->quantile && !(x >= f->p_end[0] && x <= f->p_end[1]))
    *y = R_NaN;
  return ISNAN(*y);
}

/* Recycled arguments go through the per-element form, BLOCK elements at a
 * time. */
#define BLOCK 512

/* f at the next m elements of the recycled arguments, into y[0 .. m);
 * *ix, *il and *is are the positions in x, loc and scale, carried from one
 * block to the next.  Returns whether a NaN was made from numbers. */
static int gumbel1_block(const double *x, R_xlen_t nx, const double *loc, R_xlen_t nl,
                         const double *scale, R_xlen_t ns, R_xlen_t *ix, R_xlen_t *il,
                         R_xlen_t *is, double *y, int m, const struct gumbel1 *f)
{
  double xs[BLOCK], ls[BLOCK], ss[BLOCK];
  for (int j = 0; j < m; j++) {
    xs[j] = x[*ix];
    ls[j] = loc[*il];
    ss[j] = scale[*is];
    if (++*ix == nx)
      *ix = 0;
    if (++*il == nl)
      *il = 0;
    if (++*is == ns)
      *is = 0;
  }
  f->array_ab(xs, ls, ss, y, (size_t)m);
  int naflag = 0;
  for (int j = 0; j < m; j++)
    naflag |= conventions(f, xs[j], ls[j], ss[j], &y[j]);
  return naflag;
}

/* Evaluation of f at (x, loc, scale) recycled. */
static SEXP gumbel1_loop(SEXP sx, SEXP sloc, SEXP sscale, const struct gumbel1 *f)
{
  if (!isNumeric(sx) || !isNumeric(sloc) || !isNumeric(sscale))
    error("Non-numeric argument to mathematical function");
  R_xlen_t nx = XLENGTH(sx), nl = XLENGTH(sloc), ns = XLENGTH(sscale);
  if (nx == 0 || nl == 0 || ns == 0)
    return allocVector(REALSXP, 0);
  R_xlen_t n = nx;
  if (nl > n)
    n = nl;
  if (ns > n)
    n = ns;
  SEXP rx = PROTECT(coerceVector(sx, REALSXP));
  SEXP rl = PROTECT(coerceVector(sloc, REALSXP));
  SEXP rs = PROTECT(coerceVector(sscale, REALSXP));
  SEXP sy = PROTECT(allocVector(REALSXP, n));
  const double *x = REAL_RO(rx), *loc = REAL_RO(rl), *scale = REAL_RO(rs);
  double *y = REAL(sy);
  int naflag = 0;
  if (nl == 1 && ns == 1) {
    f->array(x, y, (size_t)n, loc[0], scale[0]);
    for (R_xlen_t i = 0; i < n; i++)
      naflag |= conventions(f, x[i], loc[0], scale[0], &y[i]);
  } else {
    R_xlen_t ix = 0, il = 0, is = 0;
    for (R_xlen_t i = 0; i < n; i += BLOCK) {
      int m = n - i < BLOCK ? (int)(n - i) : BLOCK;
      naflag |= gumbel1_block(x, nx, loc, nl, scale, ns, &ix, &il, &is, y + i, m, f);
    }
  }
  if (naflag)
    warning("NaNs produced");
  if (n == nx)
    SHALLOW_DUPLICATE_ATTRIB(sy, sx);
  else if (n == nl)
    SHALLOW_DUPLICATE_ATTRIB(sy, sloc);
  else if (n == ns)
    SHALLOW_DUPLICATE_ATTRIB(sy, sscale);
  UNPROTECT(4);
  return sy;
}

static int flag_argument(SEXP s, const char *name)
{
  int v = asLogical(s);
  if (v == NA_LOGICAL)
    error("invalid '%s' argument", name);
  return v;
}

/* The library's functions, each with its two location/scale array forms. */
#define GUMBEL1(F) { kvt_cdf_gumbel1_##F##_ls_array, kvt_cdf_gumbel1_##F##_ls_array_ab, 0, {0, 0} }
/* A quantile function, its probabilities from p0 to p1. */
#define GUMBEL1_INV(F, p0, p1) { kvt_cdf_gumbel1_##F##_ls_array, kvt_cdf_gumbel1_##F##_ls_array_ab, 1, {p0, p1} }

SEXP kvt_r_dgumbel1(SEXP x, SEXP loc, SEXP scale, SEXP log_d)
{
  static const struct gumbel1 pdf = GUMBEL1(pdf), lnpdf = GUMBEL1(lnpdf);
  int logd = flag_argument(log_d, "log");
  return gumbel1_loop(x, loc, scale, logd ? &lnpdf : &pdf);
}

/* lower.tail and log.p pick one of P, Q, ln P, ln Q (for the quantiles their
 * inverses), so neither tail is formed from the other and no logarithm is
 * taken of a rounded probability.  f[lower][log] is the function. */
static SEXP tail_and_scale(SEXP x, SEXP loc, SEXP scale, SEXP lower_tail, SEXP log_p,
                           const struct gumbel1 f[2][2])
{
  int lower = flag_argument(lower_tail, "lower.tail");
  int logp = flag_argument(log_p, "log.p");
  return gumbel1_loop(x, loc, scale, &f[lower != 0][logp != 0]);
}

SEXP kvt_r_pgumbel1(SEXP q, SEXP loc, SEXP scale, SEXP lower_tail, SEXP log_p)
{
  static const struct gumbel1 f[2][2] = {
      {GUMBEL1(Q), GUMBEL1(lnQ)},
      {GUMBEL1(P), GUMBEL1(lnP)}};
  return tail_and_scale(q, loc, scale, lower_tail, log_p, f);
}

SEXP kvt_r_qgumbel1(SEXP p, SEXP loc, SEXP scale, SEXP lower_tail, SEXP log_p)
{
  static const struct gumbel1 f[2][2] = {
      {GUMBEL1_INV(Qinv, 0.0, 1.0), GUMBEL1_INV(lnQinv, -INFINITY, 0.0)},
      {GUMBEL1_INV(Pinv, 0.0, 1.0), GUMBEL1_INV(lnPinv, -INFINITY, 0.0)}};
  return tail_and_scale(p, loc, scale, lower_tail, log_p, f);
}

/* Draws by inversion of R's uniform generator, x = mu + Qinv(u, 1 / beta, 1),
 * through the same library function as qgumbel1(u, mu, beta, lower.tail =
 * FALSE): set.seed reproduces them, and a small u reaches far into the
 * upper tail.  Like R's own generators: n is a count or a vector whose
 * length is the count, the parameters are recycled, and parameters that are
 * no distribution (kvt_cdf_gumbel1_valid_ls) give NaN, without a draw from
 * the generator, and one "NAs produced" warning. */
SEXP kvt_r_rgumbel1(SEXP sn, SEXP sloc, SEXP sscale)
{
  if (!isVector(sn) || !isNumeric(sloc) || !isNumeric(sscale))
    error("invalid arguments");
  R_xlen_t n;
  if (XLENGTH(sn) == 1) {
    double dn = asReal(sn);
    if (ISNAN(dn) || dn < 0 || dn > (double)R_XLEN_T_MAX)
      error("invalid arguments");
    n = (R_xlen_t)dn;
  } else {
    n = XLENGTH(sn);
  }
  SEXP sy = PROTECT(allocVector(REALSXP, n));
  double *y = REAL(sy);
  R_xlen_t nl = XLENGTH(sloc), ns = XLENGTH(sscale);
  int naflag = 0;
  if (nl == 0 || ns == 0) {
    for (R_xlen_t i = 0; i < n; i++)
      y[i] = NA_REAL;
    naflag = n > 0;
  } else {
    SEXP rl = PROTECT(coerceVector(sloc, REALSXP));
    SEXP rs = PROTECT(coerceVector(sscale, REALSXP));
    const double *loc = REAL_RO(rl), *scale = REAL_RO(rs);
    double u[BLOCK], ls[BLOCK], ss[BLOCK];
    R_xlen_t il = 0, is = 0;
    GetRNGstate();
    for (R_xlen_t i = 0; i < n; i += BLOCK) {
      int m = n - i < BLOCK ? (int)(n - i) : BLOCK;
      for (int j = 0; j < m; j++) {
        ls[j] = loc[il];
        ss[j] = scale[is];
        u[j] = kvt_cdf_gumbel1_valid_ls(ls[j], ss[j]) ? unif_rand() : 0.5;
        if (++il == nl)
          il = 0;
        if (++is == ns)
          is = 0;
      }
      kvt_cdf_gumbel1_Qinv_ls_array_ab(u, ls, ss, y + i, (size_t)m);
      for (int j = 0; j < m; j++) {
        if (ISNAN(y[i + j])) {
          y[i + j] = R_NaN;
          naflag = 1;
        }
      }
    }
    PutRNGstate();
    UNPROTECT(2);
  }
  if (naflag)
    warning("NAs produced");
  UNPROTECT(1);
  return sy;
}
