// SPDX-License-Identifier: MIT
/*
 * location_scale.c - the type-1 Gumbel law with a location loc and a scale
 * beta, P(x) = exp(-exp(-(x - loc) / beta)), over the library's native
 * array functions (a = 1 / beta, b = 1): the arithmetic of kvt.Gumbel.
 *
 * Method (the R package, r/src/distribution.c, does the same arithmetic in
 * steps 1 to 3, so that both give the same bits):
 *   1. (loc, beta) is a distribution where loc is finite and 0 < beta < inf
 *      (kvt_ls_valid).  Elsewhere every result is a quiet NaN: the library
 *      is not called, and no flag is raised.
 *   2. A level enters as z = x - loc, the result being F(z, 1 / beta, 1); a
 *      quantile is loc + F(p, 1 / beta, 1).  b = exp(loc / beta) is never
 *      formed, so any finite loc works, loc / beta > 709.78 included.
 *   3. A beta of at most 2^-1024 (subnormal) has no finite 1 / beta: beta
 *      and z are taken 2^64 times larger, a = 1 / (beta 2^64) and z 2^64
 *      (exact, or an infinity of its sign).  A distribution function is then
 *      the library's, a density (pdf, hazard) 2^64 times the library's, a
 *      log density the library's plus 64 ln 2, a quantile loc plus 2^-64
 *      times the library's.  1 / beta overflows exactly when beta <=
 *      2^-1024 in round to nearest (at beta = 2^-1024 + 2^-1074 it is
 *      2^1024 - 2^974, below DBL_MAX plus half an ulp), so the test is made
 *      on beta and 1 / beta is not formed where it would overflow.
 *   4. Moments: mean loc + gamma beta (gamma being Euler's constant),
 *      standard deviation beta pi / sqrt(6), variance (beta pi^2 / 6) beta.
 *   5. Where x - loc overflows (|x| and |loc| beyond 2^970, of opposite
 *      signs), or the standard quantile F(p, 1 / beta, 1) does (beta near
 *      DBL_MAX) with |loc| >= 2^969, the result may still be a double: the
 *      element is taken in halves (halved()), z / 2 with a = 2 / beta, or
 *      loc / 2 plus the quantile at 2 / beta, doubled.  R's loops take the
 *      infinity there (P = 1 for x - loc = +inf); this is the one place
 *      where the two differ.
 *
 * Special cases: x = +-inf and NaN levels and probabilities are the
 * library's; a NaN or infinite loc, a NaN, zero, negative or infinite beta
 * give NaN in every function and moment.
 *
 * Floating-point flags: invalid is left as the arithmetic leaves it (a
 * probability outside [0, 1], for example).  Overflow and divide-by-zero are
 * kept only where a result of the call is infinite, underflow only where one
 * is below DBL_MIN in magnitude (zero included): the steps above may raise
 * them on the way to an ordinary result (1 / beta is subnormal for beta >
 * 2^1022, x - loc overflows before step 5 takes halves, the factors
 * 2^+-64 may overflow or underflow), and numpy would report them.  So an
 * ordinary result raises nothing but inexact.
 *
 * Accuracy: the library's bound for the level (x - loc) / beta, with one
 * rounding more for x - loc and for 1 / beta (up to 2^-1075 absolutely where
 * it is subnormal, for beta > 2^1022: a relative error of up to 2^-51).  For
 * beta <= 2^-1024 a density below 2^-958 is a subnormal result of the
 * library times 2^64, so within 2^-1011 absolutely, and a quantile near loc
 * within an ulp of the subnormal standard quantile.
 */
#include "location_scale.h"

#include <fenv.h>
#include <float.h>
#include <math.h>

/* Step 3: a beta at or below TINY_SCALE is taken 2^TINY_SHIFT times larger. */
#define TINY_SCALE 0x1p-1024
#define TINY_SHIFT 64
#define TINY_SHIFT_LN2 (TINY_SHIFT * 0x1.62e42fefa39efp-1) /* 64 times the double of ln 2 */

/* Step 5 concerns a |loc| of at least HUGE_LOCATION alone: below it x - loc
 * has a double for every finite x (it needs |loc| > 2^970, DBL_MAX being
 * 2^1024 - 2^971), and loc plus a quantile beyond DBL_MAX is beyond it too,
 * to within an ulp at DBL_MAX. */
#define HUGE_LOCATION 0x1p969

/* Step 4, correctly rounded. */
#define EULER_GAMMA 0x1.2788cfc6fb619p-1     /* 0.57721566490153286061 */
#define STD_OF_STANDARD 0x1.48552f88091a8p+0 /* pi / sqrt(6) = 1.28254983016186409554 */
#define VAR_OF_STANDARD 0x1.a51a6625307d3p+0 /* pi^2 / 6 = 1.64493406684822643647 */

/* The flags that a call keeps only where a result shows them. */
#define RESULT_FLAGS (FE_OVERFLOW | FE_UNDERFLOW | FE_DIVBYZERO)

/* Elements per call of the library: in the common case of one location and
 * scale (8 KiB, in the first-level cache with the results), and otherwise. */
enum { COMMON_BLOCK = 1024, BLOCK = 512 };

int kvt_ls_valid(double loc, double scale)
{
    /* quiet comparisons: a NaN raises no flag */
    return isfinite(loc) && isgreater(scale, 0.0) && islessequal(scale, DBL_MAX);
}

/* Clears the flags of RESULT_FLAGS raised since `before` that no result in
 * out[0 .. n) shows.  The results are in memory, so their arithmetic has
 * been done when fetestexcept is called. */
static void keep_shown_flags(int before, const double *out, size_t n)
{
    const int raised = fetestexcept(RESULT_FLAGS) & ~before;
    if (raised == 0) {
        return;
    }
    int shown = 0;
    for (size_t i = 0; i < n && (raised & ~shown) != 0; i++) {
        if (isinf(out[i])) {
            shown |= FE_OVERFLOW | FE_DIVBYZERO;
        } else if (isless(fabs(out[i]), DBL_MIN)) {
            shown |= FE_UNDERFLOW;
        }
    }
    if ((raised & ~shown) != 0) {
        feclearexcept(raised & ~shown);
    }
}

/* Step 3: f at (x, loc, beta) for a valid beta <= TINY_SCALE. */
static double tiny_scale(const struct kvt_ls_function *f, double x, double loc, double scale)
{
    double a = 1.0 / ldexp(scale, TINY_SHIFT), y;
    if (f->kind == KVT_LS_QUANTILE) {
        f->array(&x, &y, 1, a, 1.0);
        return loc + ldexp(y, -TINY_SHIFT);
    }
    double z = ldexp(x - loc, TINY_SHIFT);
    f->array(&z, &y, 1, a, 1.0);
    if (f->kind == KVT_LS_DENSITY) {
        return ldexp(y, TINY_SHIFT);
    }
    if (f->kind == KVT_LS_LOG_DENSITY) {
        return y + TINY_SHIFT_LN2;
    }
    return y;
}

/* Step 5: f at (x, loc, beta) where x - loc or the standard quantile
 * overflows: in halves, a = 2 (1 / beta) with z = x / 2 - loc / 2 (both
 * halves exact, since |x| and |loc| are at least 2^970 for x - loc to
 * overflow), or loc + y = 2 (loc / 2 + y / 2) with y / 2 the library's
 * quantile at a = 2 (1 / beta).  A density is then half the library's, ln 2
 * is taken from a log density.  a z is the product of the first form, so
 * a distribution function is what it would be if x - loc had a double. */
static double halved(const struct kvt_ls_function *f, double x, double loc, double scale)
{
    double a = 2.0 * (1.0 / scale), y;
    if (f->kind == KVT_LS_QUANTILE) {
        f->array(&x, &y, 1, a, 1.0);
        return isinf(y) ? loc + y : 2.0 * (0.5 * loc + y);
    }
    double z = 0.5 * x - 0.5 * loc;
    f->array(&z, &y, 1, a, 1.0);
    if (f->kind == KVT_LS_DENSITY) {
        return 0.5 * y;
    }
    if (f->kind == KVT_LS_LOG_DENSITY) {
        return y - 0x1.62e42fefa39efp-1;
    }
    return y;
}

/* How an element is evaluated. */
enum element { ELEMENT_ORDINARY, ELEMENT_INVALID, ELEMENT_TINY_SCALE, ELEMENT_HALVED };

/* 1 / beta, kept while beta repeats. */
struct reciprocal {
    double scale, a;
};

/*
 * f over m <= BLOCK elements x[j], loc[j * step], scale[j * step]: step 0
 * for one location and scale (the library's scalar-parameter form), 1 for
 * one per element.  The arguments are copied before out is written, so out
 * may be any of the arrays.
 */
static void evaluate_block(const struct kvt_ls_function *f, const double *x, const double *loc,
                           const double *scale, size_t step, double *out, size_t m, struct reciprocal *r)
{
    double z[BLOCK], a[BLOCK], b[BLOCK], y[BLOCK], xs[BLOCK], ls[BLOCK], ss[BLOCK];
    unsigned char what[BLOCK];
    const int quantile = f->kind == KVT_LS_QUANTILE;
    int library = 0; /* whether an element goes through the array call */
    for (size_t j = 0; j < m; j++) {
        const double xi = x[j], li = loc[j * step], si = scale[j * step];
        xs[j] = xi;
        ls[j] = li;
        ss[j] = si;
        z[j] = f->pad;
        a[j] = 1.0;
        b[j] = 1.0;
        if (!kvt_ls_valid(li, si)) {
            what[j] = ELEMENT_INVALID;
        } else if (si <= TINY_SCALE) {
            what[j] = ELEMENT_TINY_SCALE;
        } else {
            if (si != r->scale) {
                r->scale = si;
                r->a = 1.0 / si;
            }
            a[j] = r->a;
            library = 1;
            const double d = quantile ? xi : xi - li;
            if (isinf(d) && isfinite(xi)) {
                what[j] = ELEMENT_HALVED;
            } else {
                what[j] = ELEMENT_ORDINARY;
                z[j] = d;
            }
        }
    }
    if (library) {
        if (step == 0) {
            f->array(z, y, m, a[0], 1.0);
        } else {
            f->array_ab(z, a, b, y, m);
        }
    }
    for (size_t j = 0; j < m; j++) {
        switch (what[j]) {
        case ELEMENT_ORDINARY:
            out[j] = !quantile                                       ? y[j]
                     : isinf(y[j]) && fabs(ls[j]) >= HUGE_LOCATION ? halved(f, xs[j], ls[j], ss[j])
                                                                    : ls[j] + y[j];
            break;
        case ELEMENT_INVALID:
            out[j] = NAN;
            break;
        case ELEMENT_TINY_SCALE:
            out[j] = tiny_scale(f, xs[j], ls[j], ss[j]);
            break;
        case ELEMENT_HALVED:
            out[j] = halved(f, xs[j], ls[j], ss[j]);
            break;
        }
    }
}

void kvt_ls_array(const struct kvt_ls_function *f, const double *x, double *out, size_t n, double loc,
                  double scale)
{
    /* The parameters pass through memory, so that no arithmetic on them is
     * done before the flags are read. */
    volatile double parameters[2] = {loc, scale};
    const int before = fetestexcept(RESULT_FLAGS);
    loc = parameters[0];
    scale = parameters[1];
    if (kvt_ls_valid(loc, scale) && scale > TINY_SCALE && fabs(loc) < HUGE_LOCATION) {
        /* the common case, which step 5 does not concern: blocks that stay
         * in the first-level cache */
        const double a = 1.0 / scale;
        double y[COMMON_BLOCK];
        for (size_t i = 0; i < n; i += COMMON_BLOCK) {
            const size_t m = n - i < COMMON_BLOCK ? n - i : COMMON_BLOCK;
            if (f->kind == KVT_LS_QUANTILE) {
                f->array(x + i, y, m, a, 1.0);
                for (size_t j = 0; j < m; j++) {
                    out[i + j] = loc + y[j];
                }
            } else {
                for (size_t j = 0; j < m; j++) {
                    y[j] = x[i + j] - loc;
                }
                f->array(y, out + i, m, a, 1.0);
            }
        }
    } else {
        struct reciprocal r = {1.0, 1.0};
        for (size_t i = 0; i < n; i += BLOCK) {
            evaluate_block(f, x + i, &loc, &scale, 0, out + i, n - i < BLOCK ? n - i : BLOCK, &r);
        }
    }
    keep_shown_flags(before, out, n);
}

void kvt_ls_array_ls(const struct kvt_ls_function *f, const double *x, const double *loc, const double *scale,
                     double *out, size_t n)
{
    const int before = fetestexcept(RESULT_FLAGS);
    struct reciprocal r = {1.0, 1.0};
    for (size_t i = 0; i < n; i += BLOCK) {
        evaluate_block(f, x + i, loc + i, scale + i, 1, out + i, n - i < BLOCK ? n - i : BLOCK, &r);
    }
    keep_shown_flags(before, out, n);
}

void kvt_ls_moment_array(enum kvt_ls_moment m, const double *loc, const double *scale, double *out, size_t n)
{
    const int before = fetestexcept(RESULT_FLAGS);
    for (size_t i = 0; i < n; i++) {
        const double l = loc[i], s = scale[i];
        double r = NAN;
        if (kvt_ls_valid(l, s)) {
            switch (m) {
            case KVT_LS_MEAN:
                r = l + EULER_GAMMA * s;
                break;
            case KVT_LS_VARIANCE:
                r = VAR_OF_STANDARD * s * s;
                break;
            case KVT_LS_STD:
                r = STD_OF_STANDARD * s;
                break;
            }
        }
        out[i] = r;
    }
    keep_shown_flags(before, out, n);
}
