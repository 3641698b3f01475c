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
 *      standard deviation beta pi / sqrt(6), variance (beta pi^2 / 6) beta,
 *      skewness 12 sqrt(6) zeta(3) / pi^3 and excess kurtosis 12 / 5 (the
 *      doubles nearest them), entropy ln beta + 1 + gamma (near its zero,
 *      beta = exp(-1 - gamma), as log1p of beta / exp(-1 - gamma) - 1).
 *      The raw moment of order n, E[X^n], from the cumulants of X (kappa_1
 *      = loc + gamma beta, kappa_k = (k - 1)! zeta(k) beta^k) by the
 *      recursion u_n = (1 / n) sum_k w_k u_(n-k), u_0 = 1, of u_n = E[X^n]
 *      / n! with w_1 = kappa_1 and w_k = zeta(k) beta^k, then E[X^n] = n!
 *      u_n, all in double-double arithmetic (zeta(k) to 2^-106 from a
 *      table): within an ulp or two of E[X^n] where no term overflows or
 *      falls below DBL_MIN on the way.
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

#define SKEWNESS 0x1.23b95bd431d31p+0 /* 12 sqrt(6) zeta(3) / pi^3 = 1.13954709940464865749 */
#define EXCESS_KURTOSIS 2.4           /* 12 / 5 */
/* 1 + gamma and exp(-1 - gamma) = 0.206549401054992319731, each as hi + lo */
#define ENTROPY_SHIFT_HI 0x1.93c467e37db0cp+0
#define ENTROPY_SHIFT_LO 0x1.e9346f8fe0405p-54
#define ENTROPY_ZERO_HI 0x1.a7035f54510f4p-3
#define ENTROPY_ZERO_LO 0x1.6cb52cc3e126bp-57
#define EULER_GAMMA_LO -0x1.6cb90701fbfabp-58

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

/* The entropy ln beta + 1 + gamma, to an ulp or two: where beta is within a
 * factor 2 of the zero z0 = exp(-1 - gamma), beta - z0_hi is exact and the
 * entropy is log1p((beta - z0) / z0). */
static double entropy(double beta)
{
    if (beta > 0.5 * ENTROPY_ZERO_HI && beta < 2.0 * ENTROPY_ZERO_HI) {
        return log1p(((beta - ENTROPY_ZERO_HI) - ENTROPY_ZERO_LO) / ENTROPY_ZERO_HI);
    }
    return (log(beta) + ENTROPY_SHIFT_HI) + ENTROPY_SHIFT_LO;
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
            case KVT_LS_SKEWNESS:
                r = SKEWNESS;
                break;
            case KVT_LS_KURTOSIS:
                r = EXCESS_KURTOSIS;
                break;
            case KVT_LS_ENTROPY:
                r = entropy(s);
                break;
            }
        }
        out[i] = r;
    }
    keep_shown_flags(before, out, n);
}

/* Double-double numbers hi + lo, |lo| <= ulp(hi) / 2, for the raw moments. */
struct dd {
    double hi, lo;
};

static struct dd two_sum(double a, double b)
{
    const double s = a + b, v = s - a;
    return (struct dd){s, (a - (s - v)) + (b - v)};
}

static struct dd dd_add(struct dd a, struct dd b)
{
    struct dd s = two_sum(a.hi, b.hi), t = two_sum(a.lo, b.lo);
    s.lo += t.hi;
    s = two_sum(s.hi, s.lo);
    s.lo += t.lo;
    return two_sum(s.hi, s.lo);
}

static struct dd dd_mul(struct dd a, struct dd b)
{
    const double p = a.hi * b.hi;
    const double e = fma(a.hi, b.hi, -p) + (a.hi * b.lo + a.lo * b.hi);
    return two_sum(p, e);
}

static struct dd dd_div_d(struct dd a, double d)
{
    const double q = a.hi / d;
    /* a - q d, exactly in its high part */
    const double r = (fma(-q, d, a.hi) + a.lo) / d;
    return two_sum(q, r);
}

/* zeta(k) for k = 2 .. 106 as hi + lo; beyond, zeta(k) - 1 < 2^-106. */
static const struct dd ZETA[] = {
{0x1.a51a6625307d3p+0, 0x1.1873d8912200cp-55},
{0x1.33ba004f00621p+0, 0x1.c1b8b8ae2cf35p-55},
{0x1.151322ac7d848p+0, 0x1.b5f91211196e5p-55},
{0x1.097418eca7ccep+0, -0x1.21773ec70b998p-54},
{0x1.0470984c09245p+0, -0x1.c209343d2bfc4p-54},
{0x1.02232da14cf39p+0, -0x1.c95902995de95p-54},
{0x1.010b36af86397p+0, -0x1.741a635b224a6p-56},
{0x1.00839f3d816b5p+0, 0x1.c0bfe83eec736p-54},
{0x1.00412e33a5bb9p+0, 0x1.f86047cc150c0p-54},
{0x1.0020631be48b3p+0, 0x1.544704e316139p-55},
{0x1.001020a5b2cd3p+0, 0x1.066e420bc2e16p-58},
{0x1.00080ac9d08bcp+0, -0x1.0a7ce669b825dp-55},
{0x1.00040392bcad4p+0, -0x1.ea9e1e7bc7595p-54},
{0x1.0002012f797e2p+0, 0x1.bed0aaf45d7f5p-55},
{0x1.00010064cdeb2p+0, 0x1.7879d0156affep-55},
{0x1.00008021839b4p+0, 0x1.9a034de24813ep-55},
{0x1.0000400b2654ep+0, -0x1.7668daca3c667p-55},
{0x1.00002003b611fp+0, 0x1.ba49e441f1ecap-55},
{0x1.000010013c594p+0, 0x1.19ba621f86dedp-54},
{0x1.00000800695d6p+0, -0x1.afdbdb136df19p-54},
{0x1.000004002319bp+0, 0x1.d8ef97539f490p-55},
{0x1.000002000bb1ep+0, 0x1.3858c5a6c3536p-55},
{0x1.0000010003e5ap+0, -0x1.0f704af898ebap-63},
{0x1.00000080014c7p+0, 0x1.4aac6645ef170p-54},
{0x1.00000040006edp+0, -0x1.d2664cdfcc62cp-55},
{0x1.000000200024fp+0, -0x1.46f7bb580ad02p-55},
{0x1.00000010000c5p+0, -0x1.2fa51d46ae36ep-56},
{0x1.0000000800042p+0, -0x1.73fcaf2a81052p-54},
{0x1.0000000400016p+0, -0x1.f554507aa9318p-56},
{0x1.0000000200007p+0, 0x1.2b38cdcb36e80p-54},
{0x1.0000000100002p+0, 0x1.b8fd913d3546ap-54},
{0x1.0000000080001p+0, -0x1.84b6f7fb47e9cp-55},
{0x1.0000000040000p+0, 0x1.148ad65290e5ap-54},
{0x1.0000000020000p+0, 0x1.70b7c82703c44p-56},
{0x1.0000000010000p+0, 0x1.eb9e5ffb2f6bep-58},
{0x1.0000000008000p+0, 0x1.47be3fe61081fp-59},
{0x1.0000000004000p+0, 0x1.b4fcffcb3e803p-61},
{0x1.0000000002000p+0, 0x1.2352ffd58fa7bp-62},
{0x1.0000000001000p+0, 0x1.846e5516ef4d6p-64},
{0x1.0000000000800p+0, 0x1.02f40e0cf7020p-65},
{0x1.0000000000400p+0, 0x1.59453d64c2971p-67},
{0x1.0000000000200p+0, 0x1.cc5c272f86a10p-69},
{0x1.0000000000100p+0, 0x1.32e804c9c1701p-70},
{0x1.0000000000080p+0, 0x1.99354661dd68ap-72},
{0x1.0000000000040p+0, 0x1.10ce24410d8a0p-73},
{0x1.0000000000020p+0, 0x1.6bbd7b014066ap-75},
{0x1.0000000000010p+0, 0x1.e4fc9956e1593p-77},
{0x1.0000000000008p+0, 0x1.43530b8f346cdp-78},
{0x1.0000000000004p+0, 0x1.af195f6991412p-80},
{0x1.0000000000002p+0, 0x1.1f663cf10782fp-81},
{0x1.0000000000001p+0, 0x1.7f32f9415c27ep-83},
{0x1.0000000000001p+0, -0x1.fffffffc0222cp-54},
{0x1.0000000000000p+0, 0x1.00000001549f1p-54},
{0x1.0000000000000p+0, 0x1.00000000e314bp-55},
{0x1.0000000000000p+0, 0x1.0000000097632p-56},
{0x1.0000000000000p+0, 0x1.0000000064eccp-57},
{0x1.0000000000000p+0, 0x1.0000000043488p-58},
{0x1.0000000000000p+0, 0x1.000000002cdb0p-59},
{0x1.0000000000000p+0, 0x1.000000001de75p-60},
{0x1.0000000000000p+0, 0x1.0000000013ef9p-61},
{0x1.0000000000000p+0, 0x1.000000000d4a6p-62},
{0x1.0000000000000p+0, 0x1.0000000008dc4p-63},
{0x1.0000000000000p+0, 0x1.0000000005e83p-64},
{0x1.0000000000000p+0, 0x1.0000000003f02p-65},
{0x1.0000000000000p+0, 0x1.0000000002a01p-66},
{0x1.0000000000000p+0, 0x1.0000000001c01p-67},
{0x1.0000000000000p+0, 0x1.00000000012abp-68},
{0x1.0000000000000p+0, 0x1.0000000000c72p-69},
{0x1.0000000000000p+0, 0x1.000000000084cp-70},
{0x1.0000000000000p+0, 0x1.0000000000588p-71},
{0x1.0000000000000p+0, 0x1.00000000003b0p-72},
{0x1.0000000000000p+0, 0x1.0000000000275p-73},
{0x1.0000000000000p+0, 0x1.00000000001a4p-74},
{0x1.0000000000000p+0, 0x1.0000000000118p-75},
{0x1.0000000000000p+0, 0x1.00000000000bap-76},
{0x1.0000000000000p+0, 0x1.000000000007cp-77},
{0x1.0000000000000p+0, 0x1.0000000000053p-78},
{0x1.0000000000000p+0, 0x1.0000000000037p-79},
{0x1.0000000000000p+0, 0x1.0000000000025p-80},
{0x1.0000000000000p+0, 0x1.0000000000019p-81},
{0x1.0000000000000p+0, 0x1.0000000000010p-82},
{0x1.0000000000000p+0, 0x1.000000000000bp-83},
{0x1.0000000000000p+0, 0x1.0000000000007p-84},
{0x1.0000000000000p+0, 0x1.0000000000005p-85},
{0x1.0000000000000p+0, 0x1.0000000000003p-86},
{0x1.0000000000000p+0, 0x1.0000000000002p-87},
{0x1.0000000000000p+0, 0x1.0000000000001p-88},
{0x1.0000000000000p+0, 0x1.0000000000001p-89},
{0x1.0000000000000p+0, 0x1.0000000000001p-90},
{0x1.0000000000000p+0, 0x1.0000000000000p-91},
{0x1.0000000000000p+0, 0x1.0000000000000p-92},
{0x1.0000000000000p+0, 0x1.0000000000000p-93},
{0x1.0000000000000p+0, 0x1.0000000000000p-94},
{0x1.0000000000000p+0, 0x1.0000000000000p-95},
{0x1.0000000000000p+0, 0x1.0000000000000p-96},
{0x1.0000000000000p+0, 0x1.0000000000000p-97},
{0x1.0000000000000p+0, 0x1.0000000000000p-98},
{0x1.0000000000000p+0, 0x1.0000000000000p-99},
{0x1.0000000000000p+0, 0x1.0000000000000p-100},
{0x1.0000000000000p+0, 0x1.0000000000000p-101},
{0x1.0000000000000p+0, 0x1.0000000000000p-102},
{0x1.0000000000000p+0, 0x1.0000000000000p-103},
{0x1.0000000000000p+0, 0x1.0000000000000p-104},
{0x1.0000000000000p+0, 0x1.0000000000000p-105},
{0x1.0000000000000p+0, 0x1.0000000000000p-106}
};
#define ZETA_LAST (2 + (int)(sizeof ZETA / sizeof ZETA[0]) - 1)

/* Orders above this are refused (NaN): the recursion costs n^2 / 2 steps, and
 * n! u_n overflows past n = 170 for every beta >= 1. */
#define MAX_ORDER 1024

/* The same recursion in plain doubles: where a term of the double-double one
 * overflows, its infinity (of the sign that this one gives). */
static double raw_moment_in_doubles(int n, double loc, double scale)
{
    double w[MAX_ORDER + 1], u[MAX_ORDER + 1], power = scale;
    w[1] = loc + EULER_GAMMA * scale;
    for (int k = 2; k <= n; k++) {
        power *= scale;
        w[k] = k <= ZETA_LAST ? ZETA[k - 2].hi * power : power;
    }
    u[0] = 1.0;
    for (int j = 1; j <= n; j++) {
        double sum = 0.0;
        for (int k = 1; k <= j; k++) {
            sum += w[k] * u[j - k];
        }
        u[j] = sum / j;
    }
    double m = u[n];
    for (int j = 2; j <= n; j++) {
        m *= j;
    }
    return m;
}

double kvt_ls_raw_moment(double order, double loc, double scale)
{
    if (!kvt_ls_valid(loc, scale) || !(order >= 0.0) || order > MAX_ORDER || order != floor(order)) {
        return NAN;
    }
    const int n = (int)order;
    if (n == 0) {
        return 1.0;
    }
    const int invalid_before = fetestexcept(FE_INVALID);
    struct dd w[MAX_ORDER + 1], u[MAX_ORDER + 1];
    /* w_1 = loc + gamma beta */
    struct dd gb = dd_mul((struct dd){EULER_GAMMA, EULER_GAMMA_LO}, (struct dd){scale, 0.0});
    w[1] = dd_add(gb, (struct dd){loc, 0.0});
    struct dd power = {scale, 0.0};
    for (int k = 2; k <= n; k++) {
        power = dd_mul(power, (struct dd){scale, 0.0});
        w[k] = k <= ZETA_LAST ? dd_mul(ZETA[k - 2], power) : power;
    }
    u[0] = (struct dd){1.0, 0.0};
    for (int j = 1; j <= n; j++) {
        struct dd sum = {0.0, 0.0};
        for (int k = 1; k <= j; k++) {
            sum = dd_add(sum, dd_mul(w[k], u[j - k]));
        }
        u[j] = dd_div_d(sum, (double)j);
    }
    struct dd m = u[n];
    for (int j = 2; j <= n; j++) {
        m = dd_mul(m, (struct dd){(double)j, 0.0});
    }
    const double r = m.hi + m.lo;
    if (isfinite(r)) {
        return r;
    }
    /* an infinite term's hi - hi was NaN in the double-double sums: that
     * invalid is not the result's */
    if (!invalid_before) {
        feclearexcept(FE_INVALID);
    }
    return raw_moment_in_doubles(n, loc, scale);
}

void kvt_ls_raw_moment_array(const double *order, const double *loc, const double *scale, double *out, size_t n)
{
    const int before = fetestexcept(RESULT_FLAGS);
    for (size_t i = 0; i < n; i++) {
        out[i] = kvt_ls_raw_moment(order[i], loc[i], scale[i]);
    }
    keep_shown_flags(before, out, n);
}
