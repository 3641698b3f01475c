// SPDX-License-Identifier: MIT
/* gumbel1_ls.cpp
 *
 * The type-1 Gumbel law with a location mu and a scale beta,
 * P(x) = exp(-exp(-(x - mu) / beta)): the eleven functions of the native
 * form (P, Q, lnP, lnQ, pdf, lnpdf, hazard, Pinv, Qinv, lnPinv, lnQinv) as
 * kvt_cdf_gumbel1_F_ls(x, mu, beta) with their two array forms, and the
 * moments and summaries of the law (kvt_cdf_gumbel1_mean_ls and the rest).
 *
 * Method:
 *   1. (mu, beta) is a distribution where mu is finite and 0 < beta <= DBL_MAX
 *      (kvt_cdf_gumbel1_valid_ls).  Elsewhere every result is NaN, whatever
 *      the first argument: a quiet NaN parameter raises nothing, other
 *      parameters raise invalid, as a negative b does in the native form.
 *   2. A level enters as z = x - mu, the result being F(z, 1 / beta, 1); a
 *      quantile is mu + F(p, 1 / beta, 1).  b = exp(mu / beta) is never
 *      formed, so any finite mu works, mu / beta > 709.78 included.
 *   3. A beta of at most 2^-1024 (subnormal) has no finite 1 / beta: beta
 *      and z are taken 2^64 times larger, a = 1 / (beta 2^64) and z 2^64
 *      (exact, or an infinity of its sign).  A distribution function is then
 *      the native one, a density (pdf, hazard) 2^64 times the native one, a
 *      log density the native one plus 64 ln 2, a quantile mu plus 2^-64
 *      times the native one.  1 / beta overflows exactly when beta <=
 *      2^-1024 in round to nearest (at beta = 2^-1024 + 2^-1074 it is
 *      2^1024 - 2^974, below DBL_MAX plus half an ulp), so the test is made
 *      on beta and 1 / beta is not formed where it would overflow.
 *   4. Where x - mu overflows (|x| and |mu| beyond 2^970, of opposite signs),
 *      or the standard quantile F(p, 1 / beta, 1) does (beta near DBL_MAX)
 *      with |mu| >= 2^969, the result may still be a double: the element is
 *      taken in halves (halved()), z / 2 with a = 2 / beta, or mu / 2 plus
 *      the quantile at 2 / beta, doubled.
 *   5. The functions are one table (FUNCTIONS below): each native function
 *      with its kind (distribution, density, log density, quantile), which
 *      says how mu and beta enter, and an ordinary first argument for the
 *      elements that the native array call does not evaluate.  The scalar
 *      form calls the native scalar function; the array forms call the
 *      native array functions in blocks that stay in the first-level cache,
 *      the one-pair form with the one-pair native form (one 1 / beta for the
 *      array; x - mu written into the output, which the native call then
 *      overwrites in place, four elements an instruction where the AVX2
 *      path runs), the per-element form with the native _ab form.
 *   6. Moments: mean mu + gamma beta and median mu - ln(ln 2) beta, each as
 *      mu plus a double-double product (so that a mu nearly cancelling the
 *      product keeps its digits); mode mu; standard deviation beta pi /
 *      sqrt(6); variance (beta pi^2 / 6) beta; skewness 12 sqrt(6) zeta(3) /
 *      pi^3 and excess kurtosis 12 / 5 (the doubles nearest them); entropy
 *      ln beta + 1 + gamma (near its zero, beta = exp(-1 - gamma), as log1p
 *      of beta / exp(-1 - gamma) - 1).  The raw moment of order n, E[X^n],
 *      from the cumulants of X (kappa_1 = mu + gamma beta, kappa_k = (k -
 *      1)! zeta(k) beta^k) by the recursion u_n = (1 / n) sum_k w_k
 *      u_(n-k), u_0 = 1, of u_n = E[X^n] / n! with w_1 = kappa_1 and w_k =
 *      zeta(k) beta^k, then E[X^n] = n! u_n, all in double-double
 *      arithmetic (zeta(k) to 2^-106 from a table).
 *
 * Special cases: x = +-inf and NaN levels and probabilities are the native
 * functions' (so are the end points of the quantiles, for valid
 * parameters), but for P = +inf and Q = -inf, which the native Pinv and
 * Qinv take through their formula to -inf: no probability, they give NaN
 * with invalid here, as every other probability outside [0, 1]; invalid
 * parameters give NaN in every function and moment.
 *
 * Floating-point flags: invalid is left as the native functions leave it
 * (a probability outside [0, 1], for example), and raised for invalid
 * parameters that are not NaN.  Overflow and divide-by-zero are kept only
 * where a result of the call is infinite, underflow only where one is below
 * DBL_MIN in magnitude (zero included): the steps above may raise them on
 * the way to an ordinary result (1 / beta is subnormal for beta > 2^1022,
 * x - mu overflows before step 4 takes halves, the factors 2^+-64 may
 * overflow or underflow, a native quantile's trial quotient may leave the
 * normal range).  So an ordinary result raises nothing but inexact.
 *
 * Accuracy: the native bound at the level z = (x - mu) / beta (a = 1,
 * b = 1), with one rounding more for x - mu and for 1 / beta (up to 2^-1075
 * absolutely where it is subnormal, for beta > 2^1022: a relative error of
 * up to 2^-51).  For beta <= 2^-1024 a density below 2^-958 is a subnormal
 * native result times 2^64, so within 2^-1011 absolutely, and a quantile
 * near mu within an ulp of the subnormal standard quantile.  Worst measured
 * against MPFR (tests/test_location_scale.cpp, 10^5 arguments per function
 * with mu from -1e300 to 1e300 and beta from the smallest subnormal to
 * DBL_MAX): 2.04 (1 + kappa) ulps for the distribution functions and
 * densities (pdf; P 1.10, Q 1.71, lnP 1.53, lnQ 1.05, lnpdf 0.98, hazard
 * 2.0), and 3.91 units of 2^-53 (|x| + |mu| + beta) for the quantiles
 * (Qinv; Pinv 3.11, lnPinv 2.64, lnQinv 2.33), the same for the three
 * forms.  Those bounds are 5 (1 + kappa) ulps (6 for pdf and hazard) and
 * 8.5 units (11.5 for lnQinv) with the split constants.
 */

#include "ieee_guard.h"
#include "array_paths.h"
#include "kvt_cdf.h"
#include "status_flags.h"

#include <cfenv>
#include <cfloat>
#include <cmath>

#if defined(KVT_HAVE_AVX2_PATH)
#include <immintrin.h>
#endif

namespace {

using Scalar = double (*)(double, double, double) noexcept;
using Array = void (*)(const double*, double*, size_t, double, double) noexcept;
using ArrayAb = void (*)(const double*, const double*, const double*, double*, size_t) noexcept;

// How a location and a scale enter a function of the native form.
enum class Kind {
    distribution, // F(x - mu, 1 / beta, 1): P, Q, lnP, lnQ
    density,      // likewise, a density in units of 1 / beta: pdf, hazard
    log_density,  // likewise, its logarithm: lnpdf
    quantile      // mu + F(p, 1 / beta, 1): Pinv, Qinv, lnPinv, lnQinv
};

// A native function in its three forms, what it computes, and an ordinary
// first argument for the elements that the native array call skips.  Made
// at each call and passed by value, so that the module holds no table of
// relocated pointers (no writable data, even before relocation).
struct Function {
    Scalar scalar;
    Array array;
    ArrayAb array_ab;
    Kind kind;
    double pad;
    double improper; // the infinite first argument that is no probability: NaN with invalid
};

// The table: one line per function, F, its kind, its pad and the infinite
// first argument that the native function takes through its formula but
// that is no probability (Pinv(+inf) and Qinv(-inf) are -inf there; here
// they are NaN with invalid, as every other probability outside [0, 1];
// NaN for none).  A new function of the native form is one more line here
// (and its declarations).
#define KVT_LS_FUNCTIONS(X)                  \
    X(P, Kind::distribution, 0.5, NAN)       \
    X(Q, Kind::distribution, 0.5, NAN)       \
    X(lnP, Kind::distribution, 0.5, NAN)     \
    X(lnQ, Kind::distribution, 0.5, NAN)     \
    X(pdf, Kind::density, 0.5, NAN)          \
    X(lnpdf, Kind::log_density, 0.5, NAN)    \
    X(hazard, Kind::density, 0.5, NAN)       \
    X(Pinv, Kind::quantile, 0.5, HUGE_VAL)   \
    X(Qinv, Kind::quantile, 0.5, -HUGE_VAL)  \
    X(lnPinv, Kind::quantile, -1.0, NAN)     \
    X(lnQinv, Kind::quantile, -1.0, NAN)


// Step 3: a beta at or below kTinyScale is taken 2^kTinyShift times larger.
constexpr double kTinyScale = 0x1p-1024;
constexpr int kTinyShift = 64;
constexpr double kTinyShiftLn2 = kTinyShift * 0x1.62e42fefa39efp-1; // 64 times the double of ln 2
constexpr double kLn2 = 0x1.62e42fefa39efp-1;

// Step 4 concerns a |mu| of at least kHugeLocation alone: below it x - mu
// has a double for every finite x (it needs |mu| > 2^970, DBL_MAX being
// 2^1024 - 2^971), and mu plus a quantile beyond DBL_MAX is beyond it too,
// to within an ulp at DBL_MAX.
constexpr double kHugeLocation = 0x1p969;

// The flags that a call keeps only where a result shows them.
using kvt_detail::kResultFlags;

// Elements per native call: with one location and scale (8 KiB, in the
// first-level cache with the results), and per element (seven arrays).
constexpr size_t kCommonBlock = 1024;
constexpr size_t kBlock = 512;

bool valid(double mu, double beta) noexcept
{
    // quiet comparisons: a NaN raises no flag
    return std::isfinite(mu) && std::isgreater(beta, 0.0) && std::islessequal(beta, DBL_MAX);
}

// Whether invalid parameters raise invalid: all but a NaN.
bool raises_invalid(double mu, double beta) noexcept
{
    return !std::isnan(mu) && !std::isnan(beta);
}

void raise_invalid() noexcept
{
    std::feraiseexcept(FE_INVALID);
}

// NaN, raising invalid, for an infinite p that is no probability.
double not_a_probability(double p) noexcept
{
    volatile double r = p - p;
    return r;
}

// Clears the flags of kResultFlags raised since `before` that no result in
// out[0 .. n) shows.  The results are in memory, so their arithmetic has
// been done when fetestexcept is called.
void keep_shown_flags(int before, const double* out, size_t n) noexcept
{
    const int raised = kvt_detail::result_flags_raised() & ~before;
    if (raised == 0) {
        return;
    }
    int shown = 0;
    for (size_t i = 0; i < n && (raised & ~shown) != 0; i++) {
        if (std::isinf(out[i])) {
            shown |= FE_OVERFLOW | FE_DIVBYZERO;
        } else if (std::isless(std::fabs(out[i]), DBL_MIN)) {
            shown |= FE_UNDERFLOW;
        }
    }
    if ((raised & ~shown) != 0) {
        kvt_detail::clear_result_flags(raised & ~shown);
    }
}

// The pass of the common case over one block: out[j] = x[j] - c (a level's
// x - mu) or, with add, out[j] += c (mu plus a standard quantile), each
// element one rounded operation, the same bits in either width.  Where the
// processor has the AVX2 path (so AVX), four elements an instruction: the
// pass is one store an element's width, and that width is what it costs.
using Shift = void (*)(const double*, double*, size_t, double, bool) noexcept;

void shift_block(const double* x, double* out, size_t m, double c, bool add) noexcept
{
    if (add) {
        for (size_t j = 0; j < m; j++) {
            out[j] += c;
        }
    } else {
        for (size_t j = 0; j < m; j++) {
            out[j] = x[j] - c;
        }
    }
}

#if defined(KVT_HAVE_AVX2_PATH)
[[gnu::target("avx")]] void shift_block_avx(const double* x, double* out, size_t m, double c,
                                            bool add) noexcept
{
    const __m256d v = _mm256_set1_pd(c);
    size_t j = 0;
    if (add) {
        for (; j + 8 <= m; j += 8) {
            _mm256_storeu_pd(out + j, _mm256_add_pd(_mm256_loadu_pd(out + j), v));
            _mm256_storeu_pd(out + j + 4, _mm256_add_pd(_mm256_loadu_pd(out + j + 4), v));
        }
        for (; j < m; j++) {
            out[j] += c;
        }
    } else {
        for (; j + 8 <= m; j += 8) {
            _mm256_storeu_pd(out + j, _mm256_sub_pd(_mm256_loadu_pd(x + j), v));
            _mm256_storeu_pd(out + j + 4, _mm256_sub_pd(_mm256_loadu_pd(x + j + 4), v));
        }
        for (; j < m; j++) {
            out[j] = x[j] - c;
        }
    }
}
#endif

// The pass for this processor, chosen once per call.
Shift shift_pass() noexcept
{
#if defined(KVT_HAVE_AVX2_PATH)
    if (kvt_detail::path_available(kvt_detail::Path::avx2)) {
        return shift_block_avx;
    }
#endif
    return shift_block;
}

// The native function at (z, a, 1): the scalar form or a one-element array
// call, as the caller's form does.
double native(const Function& f, bool array, double z, double a) noexcept
{
    if (!array) {
        return f.scalar(z, a, 1.0);
    }
    double y;
    f.array(&z, &y, 1, a, 1.0);
    return y;
}

// Step 3: f at (x, mu, beta) for a valid beta <= kTinyScale.
double tiny_scale(const Function& f, bool array, double x, double mu, double beta) noexcept
{
    const double a = 1.0 / std::ldexp(beta, kTinyShift);
    if (f.kind == Kind::quantile) {
        return mu + std::ldexp(native(f, array, x, a), -kTinyShift);
    }
    const double y = native(f, array, std::ldexp(x - mu, kTinyShift), a);
    if (f.kind == Kind::density) {
        return std::ldexp(y, kTinyShift);
    }
    if (f.kind == Kind::log_density) {
        return y + kTinyShiftLn2;
    }
    return y;
}

// Step 4: f at (x, mu, beta) where x - mu or the standard quantile
// overflows: in halves, a = 2 (1 / beta) with z = x / 2 - mu / 2 (both
// halves exact, since |x| and |mu| are at least 2^970 for x - mu to
// overflow), or mu + y = 2 (mu / 2 + y / 2) with y / 2 the native quantile
// at a = 2 (1 / beta).  A density is then half the native one, ln 2 is
// taken from a log density.  a z is the product of the first form, so a
// distribution function is what it would be if x - mu had a double.
double halved(const Function& f, bool array, double x, double mu, double beta) noexcept
{
    const double a = 2.0 * (1.0 / beta);
    if (f.kind == Kind::quantile) {
        const double y = native(f, array, x, a);
        return std::isinf(y) ? mu + y : 2.0 * (0.5 * mu + y);
    }
    const double y = native(f, array, 0.5 * x - 0.5 * mu, a);
    if (f.kind == Kind::density) {
        return 0.5 * y;
    }
    if (f.kind == Kind::log_density) {
        return y - kLn2;
    }
    return y;
}

// Steps 2 to 4 for one element of valid parameters through the scalar
// native function.
double evaluate(const Function& f, double x, double mu, double beta) noexcept
{
    if (beta <= kTinyScale) {
        return tiny_scale(f, false, x, mu, beta);
    }
    const double a = 1.0 / beta;
    if (f.kind == Kind::quantile) {
        const double y = f.scalar(x, a, 1.0);
        return std::isinf(y) && std::fabs(mu) >= kHugeLocation ? halved(f, false, x, mu, beta) : mu + y;
    }
    const double z = x - mu;
    if (std::isinf(z) && std::isfinite(x)) {
        return halved(f, false, x, mu, beta);
    }
    return f.scalar(z, a, 1.0);
}

double scalar_ls(const Function& f, double x, double mu, double beta) noexcept
{
    // The arguments pass through memory, so that no arithmetic on them is
    // done before the flags are read.
    volatile double arguments[3] = {x, mu, beta};
    const int before = kvt_detail::result_flags_raised();
    x = arguments[0];
    mu = arguments[1];
    beta = arguments[2];
    if (!valid(mu, beta)) {
        if (raises_invalid(mu, beta)) {
            raise_invalid();
        }
        return NAN;
    }
    if (x == f.improper) {
        return not_a_probability(x);
    }
    volatile double r = evaluate(f, x, mu, beta);
    const double result = r;
    keep_shown_flags(before, &result, 1);
    return result;
}

// How an element of the per-element form is evaluated.
enum Element : unsigned char { ordinary, invalid, improper, tiny, halves };

// 1 / beta, kept while beta repeats.
struct Reciprocal {
    double beta, a;
};

// f over m <= kBlock elements x[j], mu[j * step], beta[j * step]: step 0 for
// one location and scale (the native one-pair form), 1 for one per element.
// The arguments are copied before out is written, so out may be any of the
// arrays.  Returns whether an element raises invalid for its parameters.
bool evaluate_block(const Function& f, const double* x, const double* mu, const double* beta, size_t step,
                    double* out, size_t m, Reciprocal& r) noexcept
{
    double z[kBlock], a[kBlock], b[kBlock], y[kBlock], xs[kBlock], ms[kBlock], bs[kBlock];
    unsigned char what[kBlock];
    const bool quantile = f.kind == Kind::quantile;
    bool native_call = false, invalid_raised = false;
    for (size_t j = 0; j < m; j++) {
        const double xi = x[j], mi = mu[j * step], si = beta[j * step];
        xs[j] = xi;
        ms[j] = mi;
        bs[j] = si;
        z[j] = f.pad;
        a[j] = 1.0;
        b[j] = 1.0;
        if (!valid(mi, si)) {
            what[j] = invalid;
            invalid_raised |= raises_invalid(mi, si);
        } else if (xi == f.improper) {
            what[j] = improper;
        } else if (si <= kTinyScale) {
            what[j] = tiny;
        } else {
            if (si != r.beta) {
                r.beta = si;
                r.a = 1.0 / si;
            }
            a[j] = r.a;
            native_call = true;
            const double d = quantile ? xi : xi - mi;
            if (std::isinf(d) && std::isfinite(xi)) {
                what[j] = halves;
            } else {
                what[j] = ordinary;
                z[j] = d;
            }
        }
    }
    if (native_call) {
        if (step == 0) {
            f.array(z, y, m, a[0], 1.0);
        } else {
            f.array_ab(z, a, b, y, m);
        }
    }
    for (size_t j = 0; j < m; j++) {
        switch (what[j]) {
        case ordinary:
            out[j] = !quantile                                             ? y[j]
                     : std::isinf(y[j]) && std::fabs(ms[j]) >= kHugeLocation ? halved(f, true, xs[j], ms[j], bs[j])
                                                                             : ms[j] + y[j];
            break;
        case invalid:
            out[j] = NAN;
            break;
        case improper:
            out[j] = not_a_probability(xs[j]);
            break;
        case tiny:
            out[j] = tiny_scale(f, true, xs[j], ms[j], bs[j]);
            break;
        case halves:
            out[j] = halved(f, true, xs[j], ms[j], bs[j]);
            break;
        }
    }
    return invalid_raised;
}

void array_ls(const Function& f, const double* x, double* out, size_t n, double mu, double beta) noexcept
{
    volatile double parameters[2] = {mu, beta};
    const int before = kvt_detail::result_flags_raised();
    mu = parameters[0];
    beta = parameters[1];
    if (n == 0) {
        return;
    }
    if (!valid(mu, beta)) {
        for (size_t i = 0; i < n; i++) {
            out[i] = NAN;
        }
        if (raises_invalid(mu, beta)) {
            raise_invalid();
        }
        return;
    }
    if (beta > kTinyScale && std::fabs(mu) < kHugeLocation) {
        // the common case, which step 4 does not concern
        // in blocks that stay in the first-level cache, the results in place
        // of the levels (the native array functions allow in == out)
        const double a = 1.0 / beta;
        const Shift shift = shift_pass();
        const bool quantile = f.kind == Kind::quantile;
        for (size_t i = 0; i < n; i += kCommonBlock) {
            const size_t m = n - i < kCommonBlock ? n - i : kCommonBlock;
            if (quantile) {
                // the probabilities that are none (P = +inf, Q = -inf) found before
                // the results overwrite them (out may be x)
                bool bad[kCommonBlock];
                bool any = false;
                for (size_t j = 0; j < m; j++) {
                    bad[j] = x[i + j] == f.improper;
                    any |= bad[j];
                }
                f.array(x + i, out + i, m, a, 1.0);
                shift(out + i, out + i, m, mu, true);
                if (any) {
                    for (size_t j = 0; j < m; j++) {
                        if (bad[j]) {
                            out[i + j] = not_a_probability(f.improper);
                        }
                    }
                }
            } else {
                shift(x + i, out + i, m, mu, false);
                f.array(out + i, out + i, m, a, 1.0);
            }
        }
    } else {
        Reciprocal r = {1.0, 1.0};
        for (size_t i = 0; i < n; i += kBlock) {
            evaluate_block(f, x + i, &mu, &beta, 0, out + i, n - i < kBlock ? n - i : kBlock, r);
        }
    }
    keep_shown_flags(before, out, n);
}

void array_ab_ls(const Function& f, const double* x, const double* mu, const double* beta, double* out,
                 size_t n) noexcept
{
    const int before = kvt_detail::result_flags_raised();
    Reciprocal r = {1.0, 1.0};
    bool invalid_raised = false;
    for (size_t i = 0; i < n; i += kBlock) {
        invalid_raised |=
            evaluate_block(f, x + i, mu + i, beta + i, 1, out + i, n - i < kBlock ? n - i : kBlock, r);
    }
    keep_shown_flags(before, out, n);
    if (invalid_raised) {
        raise_invalid();
    }
}

} // namespace

#define KVT_LS_FUNCTION(F, kind, pad, improper)                                                     \
    Function{kvt_cdf_gumbel1_##F, kvt_cdf_gumbel1_##F##_array, kvt_cdf_gumbel1_##F##_array_ab, kind, pad, \
             improper}
// Each function's entry is a constant object of its own (in read-only
// memory after relocation), passed by reference.
#define KVT_LS_DEFINE(F, kind, pad, improper)                                                      \
    namespace {                                                                                     \
    constexpr Function kEntry_##F = KVT_LS_FUNCTION(F, kind, pad, improper);                       \
    }                                                                                               \
    extern "C" KVT_API double kvt_cdf_gumbel1_##F##_ls(double x, double mu, double beta) noexcept   \
    {                                                                                               \
        return scalar_ls(kEntry_##F, x, mu, beta);                                                  \
    }                                                                                               \
    extern "C" KVT_API void kvt_cdf_gumbel1_##F##_ls_array(const double* x, double* out, size_t n,  \
                                                           double mu, double beta) noexcept         \
    {                                                                                               \
        array_ls(kEntry_##F, x, out, n, mu, beta);                                                  \
    }                                                                                               \
    extern "C" KVT_API void kvt_cdf_gumbel1_##F##_ls_array_ab(const double* x, const double* mu,    \
                                                              const double* beta, double* out,      \
                                                              size_t n) noexcept                    \
    {                                                                                               \
        array_ab_ls(kEntry_##F, x, mu, beta, out, n);                                               \
    }
KVT_LS_FUNCTIONS(KVT_LS_DEFINE)
#undef KVT_LS_DEFINE
#undef KVT_LS_FUNCTION

extern "C" KVT_API int kvt_cdf_gumbel1_valid_ls(double mu, double beta) noexcept
{
    return valid(mu, beta) ? 1 : 0;
}
