/* SPDX-License-Identifier: MIT */
/* distribution.c - the density, distribution, quantile and random functions
 * of the R package, through the C library's array functions.
 *
 * Every number comes from the library.  A location mu and a scale beta enter
 * in the shifted form that keeps any mu / beta, also where b = exp(mu / beta)
 * would overflow: the density and distribution side is evaluated at
 * z = x - mu with a = 1 / beta and b = 1, a quantile as
 * mu + Pinv(p, 1 / beta, 1) (Qinv, lnPinv, lnQinv alike); a subnormal beta,
 * whose 1 / beta overflows, is taken with z by an exact power of two
 * (tiny_scale).  lower.tail and log.p choose the library function, so no
 * tail is formed as one minus the other and no logarithm is taken of a
 * probability.
 *
 * The loops follow R's own three-argument functions: arguments recycled to the
 * longest length (empty if any is empty), NA in any argument gives NA and
 * another NaN gives NaN without a warning, a NaN made from numbers (a scale
 * that is not positive, a probability outside [0, 1]) gives one "NaNs
 * produced" warning, and the result takes the attributes of the first
 * argument whose length is that of the result.  A quantile takes its
 * probabilities in [0, 1] (log-probabilities in [-inf, 0]): the glue checks
 * that domain itself, since the library takes Pinv(+inf) and Qinv(-inf) to
 * -inf, and gives an end point the end of the support also where the
 * location is infinite (mu + -inf would be NaN for mu = +inf). */
#include <float.h>
#include <math.h>

#include <R.h>
#include <Rinternals.h>

#include "kvt_cdf.h"

#include "kvt_r.h"

typedef void (*gumbel1_array_fn)(const double *, double *, size_t, double, double);
typedef void (*gumbel1_array_ab_fn)(const double *, const double *, const double *, double *, size_t);

/* What a function computes, which says how a location and scale enter. */
enum kind { DISTRIBUTION, QUANTILE, DENSITY, LOG_DENSITY };

/* A library function in its two array forms (which give the same bits for
 * the same arguments), and what it computes.  Every element goes through an
 * array form, so a value does not depend on whether its parameters were
 * recycled or on the other elements. */
struct gumbel1 {
  gumbel1_array_fn array;
  gumbel1_array_ab_fn array_ab;
  enum kind kind;
  double pad; /* an ordinary argument, for the elements not evaluated */
  /* A quantile: the ends of its probabilities (0 and 1, or -inf and 0 on
   * the log scale) and the ends of the support that they give. */
  double p_end[2], x_end[2];
};

/* A scale below 1 / DBL_MAX (subnormal) has no finite a = 1 / scale; it and
 * the argument z = x - mu are taken 2^TINY_SHIFT times larger, which changes
 * neither a z nor, up to exact powers of two, the results. */
#define TINY_SHIFT 64

/* f at (x, mu, beta) for a scale whose a = 1 / beta overflows: with
 * a = 1 / (beta 2^64) and z 2^64 (exact, or an infinity of the right sign),
 * a distribution function is unchanged, a density is 2^64 times the
 * library's (ln 2^64 added on the log scale), and a standard quantile is
 * 2^-64 times the library's. */
static double tiny_scale(const struct gumbel1 *f, double x, double mu, double beta)
{
  double a = 1.0 / ldexp(beta, TINY_SHIFT), y;
  if (f->kind == QUANTILE) {
    f->array(&x, &y, 1, a, 1.0);
    return mu + ldexp(y, -TINY_SHIFT);
  }
  double z = ldexp(x - mu, TINY_SHIFT);
  f->array(&z, &y, 1, a, 1.0);
  if (f->kind == DENSITY)
    return ldexp(y, TINY_SHIFT);
  if (f->kind == LOG_DENSITY)
    return y + TINY_SHIFT * 0x1.62e42fefa39efp-1; /* 64 times the double of ln 2 */
  return y;
}

/* A quantile y at a probability p that is not NaN, for a positive scale:
 * NaN outside the domain (+-inf included), the end of the support at an
 * end point whatever the location, y elsewhere. */
static double quantile_domain(const struct gumbel1 *f, double p, double y)
{
  if (p == f->p_end[0])
    return f->x_end[0];
  if (p == f->p_end[1])
    return f->x_end[1];
  return p > f->p_end[0] && p < f->p_end[1] ? y : R_NaN;
}

/* NA in, NA out; another NaN argument gives NaN (R keeps the two apart). */
static double missing_result(double x, double loc, double scale)
{
  return (ISNA(x) || ISNA(loc) || ISNA(scale)) ? NA_REAL : R_NaN;
}

/* One location and one scale, the common case: the library's array form
 * over the whole vector (a distribution function on z = x - mu formed in
 * place), then one pass that restores NA and NaN arguments and notes a NaN
 * made from numbers. */
static int gumbel1_vector(const double *x, R_xlen_t n, double loc, double scale, double *y,
                          const struct gumbel1 *f)
{
  int naflag = 0;
  if (ISNAN(loc) || ISNAN(scale)) {
    for (R_xlen_t i = 0; i < n; i++)
      y[i] = missing_result(x[i], loc, scale);
    return 0;
  }
  if (!(scale > 0.0)) { /* scale <= 0: no distribution */
    for (R_xlen_t i = 0; i < n; i++) {
      y[i] = ISNAN(x[i]) ? missing_result(x[i], loc, scale) : R_NaN;
      naflag |= !ISNAN(x[i]);
    }
    return naflag;
  }
  double a = 1.0 / scale;
  if (!(a <= DBL_MAX)) {
    for (R_xlen_t i = 0; i < n; i++)
      y[i] = tiny_scale(f, x[i], loc, scale);
  } else if (f->kind == QUANTILE) {
    f->array(x, y, (size_t)n, a, 1.0);
    for (R_xlen_t i = 0; i < n; i++)
      y[i] = loc + y[i];
  } else {
    for (R_xlen_t i = 0; i < n; i++)
      y[i] = x[i] - loc;
    f->array(y, y, (size_t)n, a, 1.0);
  }
  if (f->kind == QUANTILE)
    for (R_xlen_t i = 0; i < n; i++)
      if (!ISNAN(x[i]))
        y[i] = quantile_domain(f, x[i], y[i]);
  for (R_xlen_t i = 0; i < n; i++)
    if (ISNAN(y[i])) {
      if (ISNAN(x[i]))
        y[i] = missing_result(x[i], loc, scale);
      else
        naflag = 1;
    }
  return naflag;
}

/* Recycled arguments go through the array form with a and b per element,
 * BLOCK elements at a time. */
#define BLOCK 512

/* How an element of recycled arguments is evaluated. */
enum element { ELEMENT_ORDINARY, ELEMENT_MISSING, ELEMENT_NO_SCALE, ELEMENT_TINY_SCALE, ELEMENT_INFINITE_LOCATION };

/* f at the next m elements of the recycled arguments, into y[0 .. m);
 * *ix, *il and *is are the positions in x, loc and scale, carried from one
 * block to the next.  Returns whether a NaN was made from numbers. */
static int gumbel1_block(const double *x, R_xlen_t nx, const double *loc, R_xlen_t nl,
                         const double *scale, R_xlen_t ns, R_xlen_t *ix, R_xlen_t *il,
                         R_xlen_t *is, double *y, int m, const struct gumbel1 *f)
{
  double z[BLOCK], a[BLOCK], b[BLOCK], xs[BLOCK], ls[BLOCK], ss[BLOCK];
  unsigned char what[BLOCK];
  double s_last = 1.0, a_last = 1.0; /* 1 / scale, kept while the scale repeats */
  for (int j = 0; j < m; j++) {
    double xi = x[*ix], li = loc[*il], si = scale[*is];
    xs[j] = xi;
    ls[j] = li;
    ss[j] = si;
    z[j] = f->pad;
    a[j] = 1.0;
    b[j] = 1.0;
    if (ISNAN(xi) || ISNAN(li) || ISNAN(si)) {
      what[j] = ELEMENT_MISSING;
    } else if (!(si > 0.0)) {
      what[j] = ELEMENT_NO_SCALE;
    } else {
      if (si != s_last) {
        s_last = si;
        a_last = 1.0 / si;
      }
      what[j] = a_last <= DBL_MAX ? ELEMENT_ORDINARY : ELEMENT_TINY_SCALE;
      if (what[j] == ELEMENT_ORDINARY) {
        z[j] = f->kind == QUANTILE ? xi : xi - li;
        a[j] = a_last;
      }
    }
    if (++*ix == nx)
      *ix = 0;
    if (++*il == nl)
      *il = 0;
    if (++*is == ns)
      *is = 0;
  }
  f->array_ab(z, a, b, y, (size_t)m);
  int naflag = 0;
  for (int j = 0; j < m; j++) {
    switch (what[j]) {
    case ELEMENT_ORDINARY:
      if (f->kind == QUANTILE)
        y[j] = quantile_domain(f, xs[j], ls[j] + y[j]);
      break;
    case ELEMENT_MISSING:
      y[j] = missing_result(xs[j], ls[j], ss[j]);
      continue;
    case ELEMENT_NO_SCALE:
      y[j] = R_NaN;
      break;
    case ELEMENT_TINY_SCALE:
      y[j] = tiny_scale(f, xs[j], ls[j], ss[j]);
      if (f->kind == QUANTILE)
        y[j] = quantile_domain(f, xs[j], y[j]);
      break;
    }
    if (ISNAN(y[j]))
      naflag = 1;
  }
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
    naflag = gumbel1_vector(x, n, loc[0], scale[0], y, f);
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

/* The library's functions, each with its two array forms. */
#define GUMBEL1(F, kind, pad) \
  { kvt_cdf_gumbel1_##F##_array, kvt_cdf_gumbel1_##F##_array_ab, kind, pad, {0, 0}, {0, 0} }
/* A quantile function, its probabilities from p0 to p1 giving x0 to x1. */
#define GUMBEL1_INV(F, pad, p0, p1, x0, x1) \
  { kvt_cdf_gumbel1_##F##_array, kvt_cdf_gumbel1_##F##_array_ab, QUANTILE, pad, {p0, p1}, {x0, x1} }

SEXP kvt_r_dgumbel1(SEXP x, SEXP loc, SEXP scale, SEXP log_d)
{
  static const struct gumbel1 pdf = GUMBEL1(pdf, DENSITY, 0.5), lnpdf = GUMBEL1(lnpdf, LOG_DENSITY, 0.5);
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
      {GUMBEL1(Q, DISTRIBUTION, 0.5), GUMBEL1(lnQ, DISTRIBUTION, 0.5)},
      {GUMBEL1(P, DISTRIBUTION, 0.5), GUMBEL1(lnP, DISTRIBUTION, 0.5)}};
  return tail_and_scale(q, loc, scale, lower_tail, log_p, f);
}

SEXP kvt_r_qgumbel1(SEXP p, SEXP loc, SEXP scale, SEXP lower_tail, SEXP log_p)
{
  static const struct gumbel1 f[2][2] = {
      {GUMBEL1_INV(Qinv, 0.5, 0.0, 1.0, INFINITY, -INFINITY),
       GUMBEL1_INV(lnQinv, -1.0, -INFINITY, 0.0, INFINITY, -INFINITY)},
      {GUMBEL1_INV(Pinv, 0.5, 0.0, 1.0, -INFINITY, INFINITY),
       GUMBEL1_INV(lnPinv, -1.0, -INFINITY, 0.0, -INFINITY, INFINITY)}};
  return tail_and_scale(p, loc, scale, lower_tail, log_p, f);
}

/* Draws by inversion of R's uniform generator, x = mu + Qinv(u, 1 / beta, 1),
 * through the same array form as qgumbel1(u, mu, beta, lower.tail = FALSE):
 * set.seed reproduces them, and a small u reaches far into the upper tail.
 * Like R's own generators: n is a count or a vector whose length is the
 * count, the parameters are recycled, a scale that is negative or not
 * finite or a NaN parameter gives NaN (without a draw) and one "NAs produced"
 * warning, and a scale of 0 or an infinite location makes the location the
 * draw (without a draw from the generator either), as rnorm and rlogis do. */
SEXP kvt_r_rgumbel1(SEXP sn, SEXP sloc, SEXP sscale)
{
  static const struct gumbel1 qinv = GUMBEL1_INV(Qinv, 0.5, 0.0, 1.0, INFINITY, -INFINITY);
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
    double u[BLOCK], a[BLOCK], b[BLOCK], ls[BLOCK], ss[BLOCK];
    unsigned char what[BLOCK];
    double s_last = 1.0, a_last = 1.0;
    R_xlen_t il = 0, is = 0;
    GetRNGstate();
    for (R_xlen_t i = 0; i < n; i += BLOCK) {
      int m = n - i < BLOCK ? (int)(n - i) : BLOCK;
      for (int j = 0; j < m; j++) {
        double li = loc[il], si = scale[is];
        ls[j] = li;
        ss[j] = si;
        u[j] = 0.5;
        a[j] = 1.0;
        b[j] = 1.0;
        if (ISNAN(li) || !(si >= 0.0) || !R_FINITE(si)) {
          what[j] = ELEMENT_NO_SCALE;
        } else if (!R_FINITE(li) || si == 0.0) { /* every draw is the location */
          what[j] = ELEMENT_INFINITE_LOCATION;
        } else {
          if (si != s_last) {
            s_last = si;
            a_last = 1.0 / si;
          }
          u[j] = unif_rand();
          what[j] = a_last <= DBL_MAX ? ELEMENT_ORDINARY : ELEMENT_TINY_SCALE;
          if (what[j] == ELEMENT_ORDINARY)
            a[j] = a_last;
        }
        if (++il == nl)
          il = 0;
        if (++is == ns)
          is = 0;
      }
      qinv.array_ab(u, a, b, y + i, (size_t)m);
      for (int j = 0; j < m; j++) {
        if (what[j] == ELEMENT_ORDINARY) {
          y[i + j] = ls[j] + y[i + j];
        } else if (what[j] == ELEMENT_TINY_SCALE) {
          y[i + j] = tiny_scale(&qinv, u[j], ls[j], ss[j]);
        } else if (what[j] == ELEMENT_INFINITE_LOCATION) {
          y[i + j] = ls[j];
        } else {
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
