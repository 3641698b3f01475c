// SPDX-License-Identifier: MIT
// MPFR reference for the type-1 Gumbel quantiles and distribution functions;
// see oracle.h.

#include "oracle.h"
#include "accuracy.h"
#include "same_double.h"

#include <kvt_cdf.h>
#include <kvt_gev.h>

#include <mpfr.h>

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <string>

namespace kvt_oracle {
namespace {

using kvt_test::same_double;

class Mp {
  public:
    explicit Mp(mpfr_prec_t prec)
    {
        mpfr_init2(v, prec);
    }
    Mp(mpfr_prec_t prec, double x)
    {
        mpfr_init2(v, prec);
        mpfr_set_d(v, x, MPFR_RNDN); // exact: prec >= 53
    }
    ~Mp()
    {
        mpfr_clear(v);
    }
    Mp(const Mp&) = delete;
    Mp& operator=(const Mp&) = delete;
    mpfr_t v;
};

// Evaluates op into a binary64-shaped MPFR number: 53 bits, the exponent
// range of double, gradual underflow, round to nearest.  The result is the
// correctly rounded double of the exact operation.
template <class Op> double rounded(Op op)
{
    const mpfr_exp_t emin = mpfr_get_emin();
    const mpfr_exp_t emax = mpfr_get_emax();
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    double d;
    {
        Mp r(53);
        int inex = op(r.v);
        inex = mpfr_check_range(r.v, inex, MPFR_RNDN);
        mpfr_subnormalize(r.v, inex, MPFR_RNDN);
        d = mpfr_get_d(r.v, MPFR_RNDN);
    }
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    return d;
}

double cr_div(double x, double y)
{
    Mp mx(53, x), my(53, y);
    return rounded([&](mpfr_ptr r) { return mpfr_div(r, mx.v, my.v, MPFR_RNDN); });
}

double cr_sub(double x, double y)
{
    Mp mx(53, x), my(53, y);
    return rounded([&](mpfr_ptr r) { return mpfr_sub(r, mx.v, my.v, MPFR_RNDN); });
}

// Exponent of the ulp of x: of its binade, or of the subnormal spacing.
int ulp_exponent(double x)
{
    int e = 0;
    std::frexp(x, &e);
    return x == 0.0 ? -1074 : std::max(e - 53, -1074);
}

using MpfrOp = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

double cr_unary(MpfrOp op, double x)
{
    Mp mx(53, x);
    return rounded([&](mpfr_ptr r) { return op(r, mx.v, MPFR_RNDN); });
}

// Error of a finite platform result got of op(x), in ulps of the correctly
// rounded value; 0 when got is not finite.
double platform_ulps(MpfrOp op, double got, double x)
{
    if (!std::isfinite(got)) {
        return 0.0;
    }
    Mp mx(53, x), exact(kExactBits), diff(kExactBits);
    op(exact.v, mx.v, MPFR_RNDN);
    mpfr_sub_d(diff.v, exact.v, got, MPFR_RNDN);
    mpfr_abs(diff.v, diff.v, MPFR_RNDN);
    mpfr_mul_2si(diff.v, diff.v, -ulp_exponent(mpfr_get_d(exact.v, MPFR_RNDN)), MPFR_RNDN);
    return mpfr_get_d(diff.v, MPFR_RNDU);
}

// One math-library call of a documented algorithm: the correctly rounded
// op(x), with the platform's own result got checked against it.  Only a
// misrounded result can be more than half an ulp off; it clears
// platform_cr and raises worst to its error.
double checked_step(MpfrOp op, double x, double got, bool& platform_cr, double& worst)
{
    const double want = cr_unary(op, x);
    if (!same_double(got, want)) {
        platform_cr = false;
        worst = std::max(worst, platform_ulps(op, got, x));
    }
    return want;
}

// One logarithm of the quantiles' algorithm.
double step_log(double x, bool log1p_step, Stepwise& s)
{
    return log1p_step
               ? checked_step(mpfr_log1p, x, std::log1p(x), s.platform_cr, s.worst_log1p_ulps)
               : checked_step(mpfr_log, x, std::log(x), s.platform_cr, s.worst_log_ulps);
}

double log_uniform(std::mt19937_64& rng, double lo, double hi)
{
    std::uniform_real_distribution<double> u(std::log(lo), std::log(hi));
    return std::exp(u(rng));
}

double unit_open(std::mt19937_64& rng)
{
    // (0, 1) on the grid of 2^-53: uniform in value, so below 1/2 the low bits
    // of the significand are zero (P < 2^-k keeps only 53 - k random bits)
    for (;;) {
        const double p = std::ldexp(static_cast<double>(rng() >> 11), -53);
        if (p > 0.0) {
            return p;
        }
    }
}

double random_sign(std::mt19937_64& rng, double x)
{
    return (rng() & 1) ? -x : x;
}

Sample draw_uniform(std::mt19937_64& rng)
{
    return {unit_open(rng), log_uniform(rng, 0.1, 10.0), log_uniform(rng, 0.1, 10.0)};
}

Sample draw_log_uniform(std::mt19937_64& rng)
{
    return {log_uniform_probability(rng, 1, 1074), log_uniform(rng, 0.1, 10.0),
            log_uniform(rng, 0.1, 10.0)};
}

Sample draw_near_one(std::mt19937_64& rng)
{
    std::uniform_int_distribution<int> k(1, 4096);
    return {1.0 - k(rng) * 0x1p-53, log_uniform(rng, 0.1, 10.0), log_uniform(rng, 0.1, 10.0)};
}

Sample draw_wide_parameters(std::mt19937_64& rng)
{
    const double a = random_sign(rng, log_uniform(rng, 1e-300, 1e300));
    double b = log_uniform(rng, 1e-300, 1e300);
    if (rng() % 10 == 0) {
        b = -b; // outside the domain: NaN, still checked bit for bit
    }
    return {unit_open(rng), a, b};
}

Sample draw_out_of_range(std::mt19937_64& rng)
{
    const double a = random_sign(rng, log_uniform(rng, 0.1, 10.0));
    switch (rng() % 3) {
    case 0: // subnormal probability: Qinv's quotient overflows
        return {log_uniform_probability(rng, 1023, 1074), a, log_uniform(rng, 1e-5, 1e5)};
    case 1: // tiny b: the quotient underflows
        return {log_uniform_probability(rng, 1, 1000), a, log_uniform(rng, 0x1p-1074, 0x1p-1010)};
    default: // huge b: the quotient overflows
        return {log_uniform_probability(rng, 1, 70), a, log_uniform(rng, 0x1p1000, DBL_MAX)};
    }
}

Sample draw_extreme_coefficient(std::mt19937_64& rng)
{
    // |a| near DBL_MAX makes x tiny, subnormal or zero; |a| below 2^-1000 makes
    // it huge, and past DBL_MAX (those samples are not measured).
    const double a = (rng() & 2)
                         ? std::ldexp(1.0 + std::ldexp(static_cast<double>(rng() >> 12), -52), 1023)
                         : log_uniform_probability(rng, 1000, 1074);
    const double p = (rng() & 4) ? unit_open(rng) : log_uniform_probability(rng, 1, 1074);
    return {p, random_sign(rng, a), log_uniform(rng, 0.1, 10.0)};
}

} // namespace

std::uint64_t sample_seed(std::uint64_t seed, std::uint64_t stream, std::uint64_t index)
{
    // splitmix64 finaliser over the three words
    std::uint64_t z = seed ^ (stream * 0x9e3779b97f4a7c15ull) ^ (index * 0xbf58476d1ce4e5b9ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

double log_uniform_probability(std::mt19937_64& rng, int kmin, int kmax)
{
    for (;;) {
        std::uniform_int_distribution<int> k(kmin, kmax);
        const double m = 1.0 + std::ldexp(static_cast<double>(rng() >> 12), -52);
        const double p = std::ldexp(m, -k(rng));
        if (p > 0.0 && p < 1.0) {
            return p;
        }
    }
}

Quantile function_of(Tail tail)
{
    return tail == Tail::lower ? kvt_cdf_gumbel1_Pinv : kvt_cdf_gumbel1_Qinv;
}

const char* name_of(Tail tail)
{
    return tail == Tail::lower ? "Pinv" : "Qinv";
}

Stepwise stepwise(Tail tail, double p, double a, double b)
{
    Stepwise s{0.0, false, true, 0.0, 0.0};
    const double plus_end = tail == Tail::lower ? 1.0 : 0.0;
    const double minus_end = tail == Tail::lower ? 0.0 : 1.0;
    if (p == plus_end) {
        s.x = HUGE_VAL;
        return s;
    }
    if (p == minus_end) {
        s.x = -HUGE_VAL;
        return s;
    }
    const double t = tail == Tail::lower ? step_log(p, false, s) : step_log(-p, true, s);
    const double u = cr_div(-b, t);
    s.split = !(std::isnormal(u) && std::fabs(u) < DBL_MAX) && b > 0.0 && std::isfinite(b) &&
              std::isfinite(t);
    const double v =
        s.split ? cr_sub(step_log(b, false, s), step_log(-t, false, s)) : step_log(u, false, s);
    s.x = cr_div(v, a);
    return s;
}

Measure measure(Tail tail, double p, double a, double b, double got)
{
    Mp mp(53, p), ma(53, a), mb(53, b), x(kExactBits), diff(kExactBits), scale(kExactBits);
    if (tail == Tail::lower) {
        mpfr_log(x.v, mp.v, MPFR_RNDN);
    } else {
        mpfr_neg(mp.v, mp.v, MPFR_RNDN);
        mpfr_log1p(x.v, mp.v, MPFR_RNDN);
    }
    mpfr_neg(mb.v, mb.v, MPFR_RNDN);
    mpfr_div(x.v, mb.v, x.v, MPFR_RNDN); // u = -b / t
    mpfr_log(x.v, x.v, MPFR_RNDN);       // v
    mpfr_div(x.v, x.v, ma.v, MPFR_RNDN); // x
    const double want = mpfr_get_d(x.v, MPFR_RNDN);
    if (!mpfr_number_p(x.v) || !std::isfinite(want)) {
        return {NAN, NAN, NAN};
    }
    if (!std::isfinite(got)) {
        return {HUGE_VAL, HUGE_VAL, want};
    }
    mpfr_sub_d(diff.v, x.v, got, MPFR_RNDN);
    mpfr_abs(diff.v, diff.v, MPFR_RNDN);

    // units: |got - x| / (2^-53 * (|x| + 1/|a|))
    mpfr_abs(ma.v, ma.v, MPFR_RNDN);
    mpfr_ui_div(scale.v, 1, ma.v, MPFR_RNDN);
    mpfr_abs(x.v, x.v, MPFR_RNDN);
    mpfr_add(scale.v, scale.v, x.v, MPFR_RNDN);
    mpfr_mul_2si(scale.v, scale.v, -53, MPFR_RNDN);
    mpfr_div(scale.v, diff.v, scale.v, MPFR_RNDN);
    const double units = mpfr_get_d(scale.v, MPFR_RNDU);

    // ulps of x (of the subnormal spacing below DBL_MIN)
    mpfr_mul_2si(diff.v, diff.v, -ulp_exponent(want), MPFR_RNDN);
    const double ulps = mpfr_get_d(diff.v, MPFR_RNDU);
    return {units, ulps, want};
}

namespace {

MpfrOp mpfr_of(Elementary f)
{
    switch (f) {
    case Elementary::exp:
        return mpfr_exp;
    case Elementary::expm1:
        return mpfr_expm1;
    case Elementary::log:
        return mpfr_log;
    case Elementary::log1p:
        break;
    }
    return mpfr_log1p;
}

} // namespace

const char* name_of(Elementary f)
{
    static const char* const names[] = {"exp", "expm1", "log", "log1p"};
    return names[static_cast<int>(f)];
}

double elementary_rounded(Elementary f, double x)
{
    return cr_unary(mpfr_of(f), x);
}

double elementary_ulps(Elementary f, double x, double got)
{
    return platform_ulps(mpfr_of(f), got, x);
}

double draw_elementary(Elementary f, std::mt19937_64& rng)
{
    std::uniform_real_distribution<double> mant(1.0, 2.0);
    std::uniform_int_distribution<int> coin(0, 1);
    switch (f) {
    case Elementary::exp: {
        // |x| from 2^-1074 to 745
        const double m = mant(rng);
        const int e = std::uniform_int_distribution<int>(-1074, 9)(rng);
        const double x = std::ldexp(m, e);
        return coin(rng) ? -std::fmin(x, 745.0) : std::fmin(x, 709.7);
    }
    case Elementary::expm1: {
        const double x = std::ldexp(mant(rng), std::uniform_int_distribution<int>(-1074, 9)(rng));
        return coin(rng) ? -std::fmin(x, 45.0) : std::fmin(x, 709.7);
    }
    case Elementary::log:
        // every positive double, subnormals included
        return std::ldexp(mant(rng), std::uniform_int_distribution<int>(-1074, 1023)(rng));
    case Elementary::log1p:
        break;
    }
    // log1p: (-1, 0) by the distance from -1 or from 0, and (0, DBL_MAX]
    const double m = mant(rng);
    switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
    case 0:
        return -std::ldexp(m, std::uniform_int_distribution<int>(-1074, -1)(rng)) ;
    case 1:
        return -1.0 + std::ldexp(m, std::uniform_int_distribution<int>(-53, -2)(rng));
    default:
        return std::ldexp(m, std::uniform_int_distribution<int>(-1074, 1023)(rng));
    }
}

void release_thread_caches()
{
    mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE);
}

const std::vector<Regime>& regimes()
{
    static const std::vector<Regime> all = {
        {"uniform", "P uniform in (0, 1); a, b log-uniform in [0.1, 10]", draw_uniform},
        {"log_uniform", "P log-uniform down to 2^-1074; a, b in [0.1, 10]", draw_log_uniform},
        {"near_one", "P = 1 - k 2^-53, k in [1, 4096]; a, b in [0.1, 10]", draw_near_one},
        {"wide_parameters", "P uniform; |a|, |b| log-uniform in [1e-300, 1e300], a of both signs",
         draw_wide_parameters},
        {"out_of_range",
         "subnormal P, b below 2^-1010 or b above 2^1000: -b / t leaves the normal range",
         draw_out_of_range},
        {"extreme_a",
         "|a| in [DBL_MAX/2, DBL_MAX) or below 2^-1000, both signs; P uniform or log-uniform; "
         "b in [0.1, 10]",
         draw_extreme_coefficient},
    };
    return all;
}

// ===========================================================================
// Distribution functions P and Q.

namespace {

double cr_mul(double x, double y)
{
    Mp mx(53, x), my(53, y);
    return rounded([&](mpfr_ptr r) { return mpfr_mul(r, mx.v, my.v, MPFR_RNDN); });
}

// m * 2^e rounded once (to a subnormal, 0 or inf where it leaves the range).
double cr_scale(double m, int e)
{
    Mp mm(53, m);
    return rounded([&](mpfr_ptr r) { return mpfr_mul_2si(r, mm.v, e, MPFR_RNDN); });
}

// One exp or expm1 of the distribution functions' algorithm.
double step_exp(double x, bool expm1_step, CdfStepwise& s)
{
    return expm1_step
               ? checked_step(mpfr_expm1, x, std::expm1(x), s.platform_cr, s.worst_expm1_ulps)
               : checked_step(mpfr_exp, x, std::exp(x), s.platform_cr, s.worst_exp_ulps);
}

// The documented constants of the power-of-two scaling.
constexpr double kLn2Hi = 0x1.62e42fee00000p-1;
constexpr double kLn2Lo = 0x1.a39ef35793c76p-33;
constexpr double kLn2 = 0x1.62e42fefa39efp-1;

// b * exp(y) for y = +-inf: exactly 0, inf or NaN.
double times_exp_of_infinity(double b, double y)
{
    return b * (y > 0.0 ? HUGE_VAL : 0.0);
}

// w = b exp(-a x), step by step as documented.
double stepwise_w(double x, double a, double b, CdfStepwise& s)
{
    if (std::isnan(x) || std::isnan(a) || std::isnan(b)) {
        return NAN;
    }
    if (b < 0.0) {
        return NAN;
    }
    b = std::fabs(b);
    if (b >= DBL_MIN && b <= DBL_MAX && std::fabs(a) >= 0x1p-511 && std::fabs(x) >= 0x1p-511) {
        const double y = cr_mul(-a, x);
        if (std::fabs(y) <= 708.0) {
            return cr_mul(b, step_exp(y, false, s));
        }
    }
    const bool finite_product = std::isfinite(a) && std::isfinite(x);
    if (b == 0.0 || std::isinf(b)) {
        return finite_product ? b : times_exp_of_infinity(b, (-a) * x);
    }
    if (!finite_product || a == 0.0 || x == 0.0) {
        const double y = (-a) * x; // exact
        return std::isnan(y) ? y : (std::isinf(y) ? times_exp_of_infinity(b, y) : b);
    }
    int ea = 0, ex = 0;
    std::frexp(a, &ea);
    std::frexp(x, &ex);
    // |a x| < 2^(ea + ex) <= 2^-1021: exp(y) is 1 to the last bit
    const double y = ea + ex < -1020 ? 0.0 : cr_mul(-a, x);
    if (std::isinf(y)) {
        return times_exp_of_infinity(b, y);
    }
    s.scaled = true;
    const double yc = std::fmin(std::fmax(y, -2000.0), 2000.0);
    const double k = std::round(yc / kLn2);
    const double r = (yc - k * kLn2Hi) - k * kLn2Lo; // the exact and single IEEE steps
    int eb = 0;
    const double mb = std::frexp(b, &eb);
    return cr_scale(cr_mul(mb, step_exp(r, false, s)), static_cast<int>(k) + eb);
}

CdfSample draw_cdf_plain(std::mt19937_64& rng)
{
    const double a = log_uniform(rng, 0.1, 10.0);
    const double b = log_uniform(rng, 0.1, 10.0);
    std::uniform_real_distribution<double> t(-4.0, 40.0);
    return {t(rng) / a, a, b};
}

// x with ln w = ln b - a x uniform in [-745, 6.6]: Q from the smallest
// subnormal to 1, P from 1 down to the subnormals.
double level_for_log_w(std::mt19937_64& rng, double a, double b)
{
    std::uniform_real_distribution<double> log_w(-745.0, 6.6);
    return (std::log(b) - log_w(rng)) / a;
}

// m 2^k, m uniform in [1, 2), k uniform in [-1074, 1023]: every positive
// finite double, log-uniform.
double any_positive(std::mt19937_64& rng)
{
    std::uniform_int_distribution<int> k(-1074, 1023);
    for (;;) {
        const double m = 1.0 + std::ldexp(static_cast<double>(rng() >> 12), -52);
        const double v = std::ldexp(m, k(rng));
        if (v > 0.0 && std::isfinite(v)) {
            return v;
        }
    }
}

CdfSample draw_cdf_tails(std::mt19937_64& rng)
{
    const double a = log_uniform(rng, 0.1, 10.0);
    const double b = log_uniform(rng, 0.1, 10.0);
    return {level_for_log_w(rng, a, b), a, b};
}

CdfSample draw_cdf_location_scale(std::mt19937_64& rng)
{
    // a fit as users hold it: mu and beta, converted to a and b in double
    const double beta = log_uniform(rng, 1e-3, 1e4);
    std::uniform_real_distribution<double> c(-30.0, 30.0), t(-3.0, 40.0);
    const double mu = beta * c(rng);
    return {mu + beta * t(rng), 1.0 / beta, std::exp(mu / beta)};
}

CdfSample draw_cdf_b_range(std::mt19937_64& rng)
{
    const double b = any_positive(rng);
    const double a = random_sign(rng, log_uniform(rng, 0.1, 10.0));
    return {level_for_log_w(rng, a, b), a, b};
}

CdfSample draw_cdf_extreme_a(std::mt19937_64& rng)
{
    const double a = random_sign(rng, any_positive(rng));
    const double b = log_uniform(rng, 0.1, 10.0);
    const double x = level_for_log_w(rng, a, b);
    if (rng() % 4 != 0 && std::isfinite(x) && x != 0.0) {
        return {x, a, b};
    }
    return {random_sign(rng, any_positive(rng)), a, b}; // any product, tiny to huge
}

} // namespace

Distribution function_of(Cdf tail)
{
    return tail == Cdf::lower ? kvt_cdf_gumbel1_P : kvt_cdf_gumbel1_Q;
}

const char* name_of(Cdf tail)
{
    return tail == Cdf::lower ? "P" : "Q";
}

CdfStepwise cdf_stepwise(Cdf tail, double x, double a, double b)
{
    CdfStepwise s{0.0, false, true, 0.0, 0.0};
    const double w = stepwise_w(x, a, b, s);
    s.r = tail == Cdf::lower ? step_exp(-w, false, s) : -step_exp(-w, true, s);
    return s;
}

CdfMeasure cdf_measure(Cdf tail, double x, double a, double b, double got)
{
    if (!std::isfinite(x) || !std::isfinite(a) || !(b > 0.0) || !std::isfinite(b)) {
        return {NAN, NAN, NAN};
    }
    Mp mx(53, x), ma(53, a), mb(53, b), z(kExactBits), w(kExactBits), f(kExactBits),
        diff(kExactBits);
    mpfr_mul(z.v, ma.v, mx.v, MPFR_RNDN); // a x, exact
    mpfr_neg(z.v, z.v, MPFR_RNDN);
    mpfr_exp(w.v, z.v, MPFR_RNDN);
    mpfr_mul(w.v, w.v, mb.v, MPFR_RNDN); // w
    mpfr_neg(f.v, w.v, MPFR_RNDN);
    if (tail == Cdf::lower) {
        mpfr_exp(f.v, f.v, MPFR_RNDN);
    } else {
        mpfr_expm1(f.v, f.v, MPFR_RNDN);
        mpfr_neg(f.v, f.v, MPFR_RNDN);
    }
    const double want = mpfr_get_d(f.v, MPFR_RNDN);

    // kappa = w (|a x| + 2) for P, w / (e^w - 1) (|a x| + 2) for Q
    Mp k(64), r(64);
    mpfr_abs(k.v, z.v, MPFR_RNDN);
    mpfr_add_ui(k.v, k.v, 2, MPFR_RNDN);
    if (tail == Cdf::lower) {
        mpfr_mul(k.v, k.v, w.v, MPFR_RNDN);
    } else if (mpfr_inf_p(w.v)) {
        mpfr_set_zero(k.v, 1);
    } else if (!mpfr_zero_p(w.v)) {
        mpfr_expm1(r.v, w.v, MPFR_RNDN);
        mpfr_div(r.v, w.v, r.v, MPFR_RNDN);
        mpfr_mul(k.v, k.v, r.v, MPFR_RNDN);
    }
    const double kappa = mpfr_get_d(k.v, MPFR_RNDU);

    if (std::isnan(got)) {
        return {HUGE_VAL, kappa, want};
    }
    mpfr_sub_d(diff.v, f.v, got, MPFR_RNDN);
    mpfr_abs(diff.v, diff.v, MPFR_RNDN);
    const long e = mpfr_zero_p(f.v) ? -1074 : std::max<long>(mpfr_get_exp(f.v) - 53, -1074);
    mpfr_mul_2si(diff.v, diff.v, -e, MPFR_RNDN);
    return {mpfr_get_d(diff.v, MPFR_RNDU), kappa, want};
}

namespace {

// The rule for one call in the current rounding mode; null when it holds.
// A probability must lie in [0, 1], and only a normal one strictly inside
// it counts as normal; any other result is normal where it is a normal
// double, and may be infinite.
const char* environment_fault_in_mode(Distribution f, bool probability, double x, double a,
                                      double b)
{
    constexpr int kSentinel = 12345;
    volatile double vx = x, va = a, vb = b;
    const int saved_errno = errno;
    errno = kSentinel;
    std::feclearexcept(FE_ALL_EXCEPT);
    const double r = f(vx, va, vb);
    const int flags = std::fetestexcept(FE_ALL_EXCEPT);
    const int err = errno;
    std::feclearexcept(FE_ALL_EXCEPT);
    errno = saved_errno;

    const bool nan_argument = std::isnan(x) || std::isnan(a) || std::isnan(b);
    if (std::isnan(r)) {
        if (err != kSentinel) {
            return "errno changed for a NaN result";
        }
        if (nan_argument) {
            return flags == 0 ? nullptr : "a flag raised for a quiet NaN argument";
        }
        if (!(flags & FE_INVALID)) {
            return "a NaN made without raising invalid";
        }
        return (flags & FE_DIVBYZERO) ? "divide-by-zero raised" : nullptr;
    }
    if (nan_argument) {
        return "a number from a NaN argument";
    }
    // +-DBL_MAX may be an overflow rounded toward zero, and then carries overflow
    const bool overflowed = !probability && std::fabs(r) == DBL_MAX && (flags & FE_OVERFLOW);
    if (std::isnormal(r) && (!probability || (r > 0.0 && r < 1.0)) && !overflowed) {
        // DBL_MIN may be a tiny value rounded up, and then carries underflow
        const int allowed = std::fabs(r) == DBL_MIN ? FE_INEXACT | FE_UNDERFLOW : FE_INEXACT;
        if (flags & ~allowed) {
            return "a flag other than inexact for a normal result";
        }
        return err == kSentinel ? nullptr : "errno changed for a normal result";
    }
    if (probability) {
        if (flags & (FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW)) {
            return "invalid, divide-by-zero or overflow raised for a 0, 1 or subnormal result";
        }
        if (!(r >= 0.0 && r <= 1.0)) {
            return "a result outside [0, 1]";
        }
    } else if (std::isinf(r) || overflowed) {
        if (flags & (FE_INVALID | FE_UNDERFLOW)) {
            return "invalid or underflow raised for an infinite result";
        }
    } else if (flags & (FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW)) {
        return "invalid, divide-by-zero or overflow raised for a zero or subnormal result";
    }
    return err == kSentinel || err == ERANGE ? nullptr : "errno set to other than ERANGE";
}

// The rule in each of the four rounding modes; null when it holds.
const char* environment_fault(Distribution f, bool probability, double x, double a, double b)
{
    struct Mode {
        int mode;
        const char* name;
    };
    static const Mode modes[] = {{FE_TONEAREST, "to nearest"},
                                 {FE_UPWARD, "upward"},
                                 {FE_DOWNWARD, "downward"},
                                 {FE_TOWARDZERO, "toward zero"}};
    thread_local std::string message;
    const int saved = std::fegetround();
    for (const Mode& m : modes) {
        std::fesetround(m.mode);
        const char* fault = environment_fault_in_mode(f, probability, x, a, b);
        std::fesetround(saved);
        if (fault != nullptr) {
            message = std::string("rounding ") + m.name + ": " + fault;
            return message.c_str();
        }
    }
    return nullptr;
}

} // namespace

const char* cdf_environment_fault(Cdf tail, double x, double a, double b)
{
    return environment_fault(function_of(tail), true, x, a, b);
}

const std::vector<CdfRegime>& cdf_regimes()
{
    static const std::vector<CdfRegime> all = {
        {"cdf_plain", "a, b log-uniform in [0.1, 10]; a x uniform in [-4, 40]", draw_cdf_plain},
        {"cdf_tails", "a, b in [0.1, 10]; ln w uniform in [-745, 6.6] (both tails to subnormal)",
         draw_cdf_tails},
        {"cdf_location_scale",
         "beta log-uniform in [1e-3, 1e4], mu / beta in [-30, 30], x = mu + beta t, t in "
         "[-3, 40]; a = 1 / beta, b = exp(mu / beta)",
         draw_cdf_location_scale},
        {"cdf_b_range",
         "b log-uniform over all positive doubles; |a| in [0.1, 10], both signs; ln w in "
         "[-745, 6.6]",
         draw_cdf_b_range},
        {"cdf_extreme_a",
         "|a| log-uniform over all positive doubles, both signs; b in [0.1, 10]; ln w in "
         "[-745, 6.6], or x log-uniform over all doubles",
         draw_cdf_extreme_a},
    };
    return all;
}

// ===========================================================================
// The log forms, the density and the hazard.

namespace {

// The exact value of a form from the exact w, a and z = -a x, into f.
void exact_form(Form form, mpfr_ptr f, mpfr_srcptr w, mpfr_srcptr a)
{
    Mp t(kExactBits);
    switch (form) {
    case Form::lnP:
        mpfr_neg(f, w, MPFR_RNDN);
        break;
    case Form::lnQ: // log(-expm1(-w)) below 1, log1p(-exp(-w)) above: no digit lost at 320 bits
        mpfr_neg(t.v, w, MPFR_RNDN);
        if (mpfr_cmp_ui(w, 1) < 0) {
            mpfr_expm1(t.v, t.v, MPFR_RNDN);
            mpfr_neg(t.v, t.v, MPFR_RNDN);
            mpfr_log(f, t.v, MPFR_RNDN);
        } else {
            mpfr_exp(t.v, t.v, MPFR_RNDN);
            mpfr_neg(t.v, t.v, MPFR_RNDN);
            mpfr_log1p(f, t.v, MPFR_RNDN);
        }
        break;
    case Form::pdf:
        mpfr_neg(t.v, w, MPFR_RNDN);
        mpfr_exp(t.v, t.v, MPFR_RNDN);
        mpfr_mul(t.v, t.v, w, MPFR_RNDN);
        mpfr_mul(f, t.v, a, MPFR_RNDN);
        break;
    case Form::lnpdf:
        mpfr_log(t.v, a, MPFR_RNDN);
        mpfr_log(f, w, MPFR_RNDN);
        mpfr_add(f, f, t.v, MPFR_RNDN);
        mpfr_sub(f, f, w, MPFR_RNDN);
        break;
    case Form::hazard:
        mpfr_expm1(t.v, w, MPFR_RNDN);
        mpfr_div(t.v, w, t.v, MPFR_RNDN);
        mpfr_mul(f, t.v, a, MPFR_RNDN);
        break;
    }
}

// The sensitivity of a form to a relative change of w, d ln|F| / d ln w
// (lnpdf: d F / d ln w, divided by |F| below).
void sensitivity(Form form, mpfr_ptr s, mpfr_srcptr w)
{
    Mp t(kExactBits);
    switch (form) {
    case Form::lnP:
        mpfr_set_ui(s, 1, MPFR_RNDN);
        break;
    case Form::lnQ: // w / (e^w - 1), divided by |lnQ| below
        mpfr_expm1(t.v, w, MPFR_RNDN);
        mpfr_div(s, w, t.v, MPFR_RNDN);
        break;
    case Form::pdf:
    case Form::lnpdf: // 1 - w
        mpfr_ui_sub(s, 1, w, MPFR_RNDN);
        break;
    case Form::hazard: // 1 - w / (1 - e^-w)
        mpfr_neg(t.v, w, MPFR_RNDN);
        mpfr_expm1(t.v, t.v, MPFR_RNDN);
        mpfr_neg(t.v, t.v, MPFR_RNDN);
        mpfr_div(t.v, w, t.v, MPFR_RNDN);
        mpfr_ui_sub(s, 1, t.v, MPFR_RNDN);
        break;
    }
    mpfr_abs(s, s, MPFR_RNDN);
}

CdfSample draw_far_tails(std::mt19937_64& rng)
{
    // ln w log-uniform in magnitude from 745 to 10^5, below zero (Q and
    // the density underflow) or, for one sample in four, up to 700 above
    // it (lnP is large, P underflows)
    const double b = any_positive(rng);
    const double a = log_uniform(rng, 0.1, 10.0);
    const double log_w = rng() % 4 == 0 ? std::uniform_real_distribution<double>(6.6, 700.0)(rng)
                                        : -log_uniform(rng, 745.0, 1e5);
    return {(std::log(b) - log_w) / a, random_sign(rng, 1.0) * a, b};
}

// A sample of a quantile regime with its probability p replaced by log(p),
// an exact lp or lq in its own right.
template <int I> Sample draw_log_regime(std::mt19937_64& rng)
{
    Sample s = regimes()[I].draw(rng);
    s.p = std::log(s.p);
    return s;
}

Sample draw_log_far(std::mt19937_64& rng)
{
    // lq from -708 down to -DBL_MAX, log-uniform in magnitude: return periods
    // beyond any double probability; b over all positive doubles
    const double lq = -std::exp(std::uniform_real_distribution<double>(std::log(708.0),
                                                                        std::log(DBL_MAX))(rng));
    return {lq, random_sign(rng, log_uniform(rng, 0.1, 10.0)), any_positive(rng)};
}

Sample draw_log_tiny(std::mt19937_64& rng)
{
    // lp, lq from -2^-1074 to -1: the other end, where lnQinv takes log(-lq)
    return {-log_uniform_probability(rng, 0, 1074), random_sign(rng, log_uniform(rng, 0.1, 10.0)),
            log_uniform(rng, 0.1, 10.0)};
}

} // namespace

const std::vector<FormEntry>& forms()
{
    static const std::vector<FormEntry> all = {
        {Form::lnP, "lnP", kvt_cdf_gumbel1_lnP, false},
        {Form::lnQ, "lnQ", kvt_cdf_gumbel1_lnQ, false},
        {Form::pdf, "pdf", kvt_cdf_gumbel1_pdf, true},
        {Form::lnpdf, "lnpdf", kvt_cdf_gumbel1_lnpdf, true},
        {Form::hazard, "hazard", kvt_cdf_gumbel1_hazard, true},
    };
    return all;
}

FormMeasure form_measure(Form form, double x, double a, double b, double got)
{
    const FormEntry& e = forms()[static_cast<int>(form)];
    if (!std::isfinite(x) || !std::isfinite(a) || !(b > 0.0) || !std::isfinite(b) ||
        (e.density && !(a > 0.0))) {
        return {NAN, NAN, NAN, NAN};
    }
    Mp mx(53, x), ma(53, a), mb(53, b), z(kExactBits), w(kExactBits), f(kExactBits),
        k(kExactBits), diff(kExactBits);
    mpfr_mul(z.v, ma.v, mx.v, MPFR_RNDN); // a x, exact
    mpfr_neg(z.v, z.v, MPFR_RNDN);
    mpfr_exp(w.v, z.v, MPFR_RNDN);
    mpfr_mul(w.v, w.v, mb.v, MPFR_RNDN);
    exact_form(form, f.v, w.v, ma.v);
    const double want = mpfr_get_d(f.v, MPFR_RNDN);
    if (!mpfr_number_p(f.v) || mpfr_zero_p(f.v) || !std::isfinite(want) || mpfr_zero_p(w.v) ||
        mpfr_inf_p(w.v)) {
        return {NAN, NAN, NAN, NAN};
    }
    // kappa = sensitivity (|a x| + 2), divided by |F| for the two logarithms
    // whose sensitivity is absolute
    sensitivity(form, k.v, w.v);
    mpfr_abs(z.v, z.v, MPFR_RNDN);
    mpfr_add_ui(z.v, z.v, 2, MPFR_RNDN);
    mpfr_mul(k.v, k.v, z.v, MPFR_RNDN);
    if (form == Form::lnQ || form == Form::lnpdf) {
        mpfr_abs(diff.v, f.v, MPFR_RNDN);
        mpfr_div(k.v, k.v, diff.v, MPFR_RNDN);
    }
    const double kappa = mpfr_get_d(k.v, MPFR_RNDU);
    const long ulp_e = mpfr_zero_p(f.v) ? -1074 : std::max<long>(mpfr_get_exp(f.v) - 53, -1074);
    double allowed = kvt_test::form_bound_ulps(form == Form::pdf || form == Form::hazard, kappa);
    if (form == Form::lnpdf) {
        // + 3 * 2^-53 (|ln a| + |ln w|), in ulps of F
        Mp la(64), lw(64);
        mpfr_log(la.v, ma.v, MPFR_RNDN);
        mpfr_log(lw.v, w.v, MPFR_RNDN);
        mpfr_abs(la.v, la.v, MPFR_RNDN);
        mpfr_abs(lw.v, lw.v, MPFR_RNDN);
        mpfr_add(la.v, la.v, lw.v, MPFR_RNDU);
        mpfr_mul_2si(la.v, la.v, -53 - ulp_e, MPFR_RNDU);
        allowed += kvt_test::kLnpdfAbsolute * mpfr_get_d(la.v, MPFR_RNDD);
    }
    if (std::isnan(got)) {
        return {HUGE_VAL, kappa, allowed, want};
    }
    mpfr_sub_d(diff.v, f.v, got, MPFR_RNDN);
    mpfr_abs(diff.v, diff.v, MPFR_RNDN);
    mpfr_mul_2si(diff.v, diff.v, -ulp_e, MPFR_RNDN);
    return {mpfr_get_d(diff.v, MPFR_RNDU), kappa, allowed, want};
}

const char* form_environment_fault(Form form, double x, double a, double b)
{
    return environment_fault(forms()[static_cast<int>(form)].f, false, x, a, b);
}

Measure log_measure(Tail tail, double lp, double a, double b, double got)
{
    Mp ml(53, lp), ma(53, a), mb(53, b), x(kExactBits), diff(kExactBits), scale(kExactBits);
    if (tail == Tail::upper && lp < -1e9) {
        // ln(-t) = lq + e^lq / 2 + ..., lq to far beyond kExactBits
        mpfr_log(x.v, mb.v, MPFR_RNDN);
        mpfr_sub(x.v, x.v, ml.v, MPFR_RNDN);
    } else {
        if (tail == Tail::lower) {
            mpfr_set(x.v, ml.v, MPFR_RNDN); // t = lp
        } else if (lp > -1.0) { // t = ln(-expm1(lq)), no digit of a tiny lq lost
            mpfr_expm1(x.v, ml.v, MPFR_RNDN);
            mpfr_neg(x.v, x.v, MPFR_RNDN);
            mpfr_log(x.v, x.v, MPFR_RNDN);
        } else { // t = log1p(-e^lq)
            mpfr_exp(x.v, ml.v, MPFR_RNDN);
            mpfr_neg(x.v, x.v, MPFR_RNDN);
            mpfr_log1p(x.v, x.v, MPFR_RNDN);
        }
        mpfr_neg(mb.v, mb.v, MPFR_RNDN);
        mpfr_div(x.v, mb.v, x.v, MPFR_RNDN);
        mpfr_log(x.v, x.v, MPFR_RNDN);
    }
    mpfr_div(x.v, x.v, ma.v, MPFR_RNDN);
    const double want = mpfr_get_d(x.v, MPFR_RNDN);
    if (!mpfr_number_p(x.v) || !std::isfinite(want)) {
        return {NAN, NAN, NAN};
    }
    if (!std::isfinite(got)) {
        return {HUGE_VAL, HUGE_VAL, want};
    }
    mpfr_sub_d(diff.v, x.v, got, MPFR_RNDN);
    mpfr_abs(diff.v, diff.v, MPFR_RNDN);
    mpfr_abs(ma.v, ma.v, MPFR_RNDN);
    mpfr_ui_div(scale.v, 1, ma.v, MPFR_RNDN);
    mpfr_abs(x.v, x.v, MPFR_RNDN);
    mpfr_add(scale.v, scale.v, x.v, MPFR_RNDN);
    mpfr_mul_2si(scale.v, scale.v, -53, MPFR_RNDN);
    mpfr_div(scale.v, diff.v, scale.v, MPFR_RNDN);
    const double units = mpfr_get_d(scale.v, MPFR_RNDU);
    mpfr_mul_2si(diff.v, diff.v, -ulp_exponent(want), MPFR_RNDN);
    return {units, mpfr_get_d(diff.v, MPFR_RNDU), want};
}

namespace {

// t = ln P of a log-probability as the quantiles form it, for the rule
// only: the split is judged with a margin.
double log_p_of(Tail tail, double lp)
{
    if (tail == Tail::lower) {
        return lp;
    }
    if (lp > -0x1p-60) {
        return std::log(-lp);
    }
    return lp > -0x1.62e42fefa39efp-1 ? std::log(-std::expm1(lp)) : std::log1p(-std::exp(lp));
}

const char* log_quantile_fault_in_mode(Tail tail, double lp, double a, double b)
{
    constexpr int kSentinel = 12345;
    volatile double vl = lp, va = a, vb = b;
    const int saved_errno = errno;
    errno = kSentinel;
    std::feclearexcept(FE_ALL_EXCEPT);
    const double r = (tail == Tail::lower ? kvt_cdf_gumbel1_lnPinv : kvt_cdf_gumbel1_lnQinv)(vl, va,
                                                                                            vb);
    const int flags = std::fetestexcept(FE_ALL_EXCEPT);
    const int err = errno;
    std::feclearexcept(FE_ALL_EXCEPT);
    errno = saved_errno;
    if (std::isnan(r)) {
        // a domain error (lp > 0, b < 0, ...) raises invalid; a quiet NaN
        // argument nothing
        const bool nan_argument = std::isnan(lp) || std::isnan(a) || std::isnan(b);
        if (nan_argument ? flags != 0 : !(flags & FE_INVALID)) {
            return nan_argument ? "a flag raised for a quiet NaN argument"
                                : "a NaN made without raising invalid";
        }
        return nullptr;
    }
    const bool far = tail == Tail::upper && lp < -708.0;
    if (far && (flags & FE_UNDERFLOW) && std::fabs(r) >= DBL_MIN) {
        return "underflow raised for an lq whose e^lq would underflow";
    }
    if (!std::isnormal(r) || (std::fabs(r) == DBL_MAX && (flags & FE_OVERFLOW))) {
        return nullptr; // not normal, or an overflow rounded toward zero
    }
    const double u = far ? 1.0 : std::fabs(b / log_p_of(tail, lp));
    const bool near_split = !(u >= 0x1p-1020 && u <= 0x1p1021);
    if (near_split && (flags & ~(FE_INEXACT | FE_OVERFLOW | FE_UNDERFLOW))) {
        return "a flag other than inexact, overflow or underflow on the split";
    }
    if (!near_split && (flags & ~FE_INEXACT)) {
        return "a flag other than inexact for a normal result";
    }
    if (!near_split && err != kSentinel) {
        return "errno changed for a normal result";
    }
    return nullptr;
}

} // namespace

const char* log_quantile_environment_fault(Tail tail, double lp, double a, double b)
{
    static const int modes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
    static const char* const names[] = {"to nearest", "upward", "downward", "toward zero"};
    thread_local std::string message;
    const int saved = std::fegetround();
    for (int i = 0; i < 4; ++i) {
        std::fesetround(modes[i]);
        const char* fault = log_quantile_fault_in_mode(tail, lp, a, b);
        std::fesetround(saved);
        if (fault != nullptr) {
            message = std::string("rounding ") + names[i] + ": " + fault;
            return message.c_str();
        }
    }
    return nullptr;
}

const std::vector<Regime>& log_regimes()
{
    static const std::vector<Regime> all = {
        {"log_uniform", "lp, lq = log(p) of the quantiles' uniform regime", draw_log_regime<0>},
        {"log_log_uniform", "lp, lq = log(p) of p log-uniform down to 2^-1074",
         draw_log_regime<1>},
        {"log_near_one", "lp, lq = log(1 - k 2^-53)", draw_log_regime<2>},
        {"log_wide_parameters", "lp, lq = log(p) of the wide-parameter regime",
         draw_log_regime<3>},
        {"log_out_of_range", "lp, lq = log(p) of the out-of-range regime", draw_log_regime<4>},
        {"log_tiny", "lp, lq log-uniform in [-1, -2^-1074]", draw_log_tiny},
        {"log_far",
         "lp, lq log-uniform in magnitude in [-DBL_MAX, -708]; b over all positive doubles",
         draw_log_far},
    };
    return all;
}

const std::vector<CdfRegime>& form_regimes()
{
    static const std::vector<CdfRegime> all = {
        {"far_tails",
         "b over all positive doubles, |a| in [0.1, 10] of both signs; -ln w log-uniform in "
         "[745, 1e5], or ln w in [6.6, 700]",
         draw_far_tails},
    };
    return all;
}

// ===========================================================================
// The generalized extreme-value law.

namespace {

// Precision that holds x - mu exactly for any two doubles, and
// sigma + xi (x - mu) exactly after it.
constexpr mpfr_prec_t kDifferenceBits = 2200;
constexpr mpfr_prec_t kSupportBits = 4500;

// The exact reduced quantities of a level x: z = (x - mu) / sigma,
// one = 1 + xi z > 0 and y = log1p(xi z) / xi (z at xi = 0).  False where x
// is at or beyond an end point.
bool gev_reduced_exact(double x, double mu, double sigma, double xi, mpfr_ptr z, mpfr_ptr one,
                       mpfr_ptr y)
{
    Mp mx(53, x), mm(53, mu), ms(53, sigma), mxi(53, xi), d(kDifferenceBits), num(kSupportBits),
        t(kExactBits);
    mpfr_sub(d.v, mx.v, mm.v, MPFR_RNDN); // exact
    mpfr_mul(num.v, mxi.v, d.v, MPFR_RNDN);
    mpfr_add(num.v, num.v, ms.v, MPFR_RNDN); // sigma + xi d, exact
    if (mpfr_sgn(num.v) <= 0) {
        return false;
    }
    mpfr_div(one, num.v, ms.v, MPFR_RNDN);
    mpfr_div(z, d.v, ms.v, MPFR_RNDN);
    if (xi == 0.0) {
        mpfr_set(y, z, MPFR_RNDN);
        return true;
    }
    mpfr_mul(t.v, mxi.v, d.v, MPFR_RNDN);
    mpfr_div(t.v, t.v, ms.v, MPFR_RNDN);
    mpfr_log1p(y, t.v, MPFR_RNDN);
    mpfr_div(y, y, mxi.v, MPFR_RNDN);
    return true;
}

// The exact value of a distribution-side function from y, w = exp(-y)
// into f, and its sensitivity to y, |d ln|F| / dy| (lnQ and lnpdf: d F / dy,
// divided by |F| by the caller) into k.
void gev_exact_value(Gev g, mpfr_ptr f, mpfr_ptr k, mpfr_srcptr y, mpfr_srcptr w, double sigma, double xi)
{
    Mp t(kExactBits), u(kExactBits), opx(kExactBits);
    mpfr_set_d(opx.v, xi, MPFR_RNDN);
    mpfr_add_ui(opx.v, opx.v, 1, MPFR_RNDN); // 1 + xi, exact at 320 bits
    // e = -(1 + xi) y - w, ln(sigma pdf)
    Mp e(kExactBits);
    mpfr_mul(e.v, opx.v, y, MPFR_RNDN);
    mpfr_neg(e.v, e.v, MPFR_RNDN);
    mpfr_sub(e.v, e.v, w, MPFR_RNDN);
    mpfr_abs(opx.v, opx.v, MPFR_RNDN);
    switch (g) {
    case Gev::P:
        mpfr_neg(t.v, w, MPFR_RNDN);
        mpfr_exp(f, t.v, MPFR_RNDN);
        mpfr_set(k, w, MPFR_RNDN);
        break;
    case Gev::Q:
        mpfr_neg(t.v, w, MPFR_RNDN);
        mpfr_expm1(f, t.v, MPFR_RNDN);
        mpfr_neg(f, f, MPFR_RNDN);
        mpfr_expm1(t.v, w, MPFR_RNDN);
        mpfr_div(k, w, t.v, MPFR_RNDN);
        break;
    case Gev::lnP:
        mpfr_neg(f, w, MPFR_RNDN);
        mpfr_set_ui(k, 1, MPFR_RNDN);
        break;
    case Gev::lnQ:
        mpfr_neg(t.v, w, MPFR_RNDN);
        if (mpfr_cmp_ui(w, 1) < 0) {
            mpfr_expm1(t.v, t.v, MPFR_RNDN);
            mpfr_neg(t.v, t.v, MPFR_RNDN);
            mpfr_log(f, t.v, MPFR_RNDN);
        } else {
            mpfr_exp(t.v, t.v, MPFR_RNDN);
            mpfr_neg(t.v, t.v, MPFR_RNDN);
            mpfr_log1p(f, t.v, MPFR_RNDN);
        }
        mpfr_expm1(t.v, w, MPFR_RNDN);
        mpfr_div(k, w, t.v, MPFR_RNDN);
        break;
    case Gev::pdf:
    case Gev::lnpdf:
    case Gev::hazard:
        if (g == Gev::lnpdf) {
            Mp ms(53, sigma);
            mpfr_log(t.v, ms.v, MPFR_RNDN);
            mpfr_sub(f, e.v, t.v, MPFR_RNDN);
        } else {
            mpfr_exp(f, e.v, MPFR_RNDN);
            mpfr_div_d(f, f, sigma, MPFR_RNDN);
        }
        if (g == Gev::hazard) { // pdf / Q, and the sensitivity |1 + xi| + w / (1 - e^-w)
            mpfr_neg(t.v, w, MPFR_RNDN);
            mpfr_expm1(t.v, t.v, MPFR_RNDN);
            mpfr_neg(t.v, t.v, MPFR_RNDN);
            mpfr_div(f, f, t.v, MPFR_RNDN);
            mpfr_div(u.v, w, t.v, MPFR_RNDN);
            mpfr_add(k, opx.v, u.v, MPFR_RNDN);
        } else {
            mpfr_add(k, opx.v, w, MPFR_RNDN);
        }
        break;
    default:
        break;
    }
}

// The exact standard Gumbel quantile y of a quantile function's argument.
void gumbel_quantile_exact(Gev g, double v, mpfr_ptr y)
{
    Mp mv(53, v), t(kExactBits);
    switch (g) {
    case Gev::Pinv:
        mpfr_log(t.v, mv.v, MPFR_RNDN);
        break;
    case Gev::Qinv:
        mpfr_neg(t.v, mv.v, MPFR_RNDN);
        mpfr_log1p(t.v, t.v, MPFR_RNDN);
        break;
    case Gev::lnPinv:
        mpfr_set(t.v, mv.v, MPFR_RNDN);
        break;
    default: // lnQinv: ln(1 - e^lq), as log(-expm1(lq)) above -1 (a tiny |lq| keeps its
             // digits) and log1p(-exp(lq)) below (a tiny e^lq keeps them)
        if (v > -1.0) {
            mpfr_expm1(t.v, mv.v, MPFR_RNDN);
            mpfr_neg(t.v, t.v, MPFR_RNDN);
            mpfr_log(t.v, t.v, MPFR_RNDN);
        } else {
            mpfr_exp(t.v, mv.v, MPFR_RNDN);
            mpfr_neg(t.v, t.v, MPFR_RNDN);
            mpfr_log1p(t.v, t.v, MPFR_RNDN);
        }
        break;
    }
    mpfr_neg(t.v, t.v, MPFR_RNDN);
    mpfr_log(y, t.v, MPFR_RNDN);
    mpfr_neg(y, y, MPFR_RNDN);
}

bool valid_gev(double mu, double sigma, double xi)
{
    return std::isfinite(mu) && sigma > 0.0 && std::isfinite(sigma) && std::isfinite(xi);
}

GevMeasure gev_quantile_measure(Gev g, double v, double mu, double sigma, double xi, double got)
{
    const bool log_argument = g == Gev::lnPinv || g == Gev::lnQinv;
    const bool inside = log_argument ? (v < 0.0 && std::isfinite(v)) : (v > 0.0 && v < 1.0);
    if (!inside) {
        return {NAN, NAN, NAN, NAN};
    }
    Mp y(kExactBits), z(kExactBits), s(kExactBits), x(kExactBits), scale(kExactBits), one(kExactBits),
        mxi(53, xi), diff(kExactBits);
    gumbel_quantile_exact(g, v, y.v);
    if (xi == 0.0) {
        mpfr_set(z.v, y.v, MPFR_RNDN);
    } else {
        mpfr_mul(s.v, y.v, mxi.v, MPFR_RNDN);
        mpfr_expm1(z.v, s.v, MPFR_RNDN);
        mpfr_div(z.v, z.v, mxi.v, MPFR_RNDN);
    }
    mpfr_mul_d(x.v, z.v, sigma, MPFR_RNDN);
    mpfr_add_d(x.v, x.v, mu, MPFR_RNDN);
    // |mu| + sigma (|z| + (1 + |y|) (1 + xi z))
    mpfr_mul(one.v, z.v, mxi.v, MPFR_RNDN);
    mpfr_add_ui(one.v, one.v, 1, MPFR_RNDN);
    mpfr_abs(s.v, y.v, MPFR_RNDN);
    mpfr_add_ui(s.v, s.v, 1, MPFR_RNDN);
    mpfr_mul(s.v, s.v, one.v, MPFR_RNDN);
    mpfr_abs(scale.v, z.v, MPFR_RNDN);
    mpfr_add(scale.v, scale.v, s.v, MPFR_RNDN);
    mpfr_mul_d(scale.v, scale.v, sigma, MPFR_RNDN);
    mpfr_add_d(scale.v, scale.v, std::fabs(mu), MPFR_RNDN);
    const double want = mpfr_get_d(x.v, MPFR_RNDN);
    if (!std::isfinite(want) || !std::isfinite(mpfr_get_d(scale.v, MPFR_RNDN)) || !mpfr_number_p(x.v)) {
        return {NAN, NAN, NAN, NAN};
    }
    // the bound, plus 2^-1075 where the quantile is subnormal (its own rounding)
    double allowed = kvt_test::kGevQuantileBound;
    if (std::fabs(want) < DBL_MIN) {
        Mp extra(64);
        mpfr_ui_div(extra.v, 1, scale.v, MPFR_RNDD);
        mpfr_mul_2si(extra.v, extra.v, 53 - 1075, MPFR_RNDD);
        allowed += mpfr_get_d(extra.v, MPFR_RNDD);
    }
    if (std::isnan(got)) {
        return {HUGE_VAL, 0.0, allowed, want};
    }
    mpfr_sub_d(diff.v, x.v, got, MPFR_RNDN);
    mpfr_abs(diff.v, diff.v, MPFR_RNDN);
    mpfr_div(diff.v, diff.v, scale.v, MPFR_RNDN);
    mpfr_mul_2si(diff.v, diff.v, 53, MPFR_RNDN);
    return {mpfr_get_d(diff.v, MPFR_RNDU), 0.0, allowed, want};
}

double draw_standard_level(std::mt19937_64& rng, double xi)
{
    // z of a uniform probability: z = expm1(xi y) / xi, y = -ln(-ln U)
    const double y = -std::log(-std::log(unit_open(rng)));
    return xi == 0.0 ? y : std::expm1(xi * y) / xi;
}

GevSample draw_gev_with_shape(std::mt19937_64& rng, double xi)
{
    const double mu = std::uniform_real_distribution<double>(-10.0, 10.0)(rng);
    const double sigma = log_uniform(rng, 0.1, 10.0);
    return {mu + sigma * draw_standard_level(rng, xi), mu, sigma, xi};
}

GevSample draw_gev_ordinary(std::mt19937_64& rng)
{
    return draw_gev_with_shape(rng, std::uniform_real_distribution<double>(-1.0, 1.0)(rng));
}

GevSample draw_gev_tiny_shape(std::mt19937_64& rng)
{
    return draw_gev_with_shape(rng, random_sign(rng, log_uniform(rng, 1e-300, 1e-3)));
}

GevSample draw_gev_large_shape(std::mt19937_64& rng)
{
    return draw_gev_with_shape(rng, random_sign(rng, log_uniform(rng, 1.0, 1e3)));
}

GevSample draw_gev_end_point(std::mt19937_64& rng)
{
    // 1 + xi z log-uniform in [2^-50, 1/2]: x approaches the end point from inside
    const double xi = random_sign(rng, log_uniform(rng, 1e-3, 1e2));
    const double mu = std::uniform_real_distribution<double>(-10.0, 10.0)(rng);
    const double sigma = log_uniform(rng, 0.1, 10.0);
    const double delta = log_uniform(rng, 0x1p-50, 0.5);
    return {mu + sigma * ((delta - 1.0) / xi), mu, sigma, xi};
}

GevSample draw_gev_far_tails(std::mt19937_64& rng)
{
    // y in [30, 700] (Q and the density far below 1) or in [-700, -3]
    // (w = e^-y large, P far below 1), xi in [-1, 1]
    const double xi = std::uniform_real_distribution<double>(-1.0, 1.0)(rng);
    const double y = (rng() & 1) ? std::uniform_real_distribution<double>(30.0, 700.0)(rng)
                                 : -std::uniform_real_distribution<double>(3.0, 700.0)(rng);
    const double mu = std::uniform_real_distribution<double>(-10.0, 10.0)(rng);
    const double sigma = log_uniform(rng, 0.1, 10.0);
    const double z = std::expm1(xi * y) / xi;
    return {mu + sigma * z, mu, sigma, xi};
}

GevSample draw_gev_subnormal_scale(std::mt19937_64& rng)
{
    // sigma subnormal, mu and x - mu of its size (x - mu exact there)
    const double sigma = log_uniform(rng, 0x1p-1060, 0x1p-1023);
    const double xi = std::uniform_real_distribution<double>(-1.0, 1.0)(rng);
    const double mu = sigma * std::uniform_real_distribution<double>(-1e3, 1e3)(rng);
    return {mu + sigma * draw_standard_level(rng, xi), mu, sigma, xi};
}

GevSample draw_gev_large_location(std::mt19937_64& rng)
{
    // |mu| log-uniform in [1e10, 1e300], sigma from 1e-12 |mu| to |mu|
    const double mu = random_sign(rng, log_uniform(rng, 1e10, 1e300));
    const double sigma = std::fabs(mu) * log_uniform(rng, 1e-12, 1.0);
    const double xi = std::uniform_real_distribution<double>(-1.0, 1.0)(rng);
    return {mu + sigma * draw_standard_level(rng, xi), mu, sigma, xi};
}

} // namespace

const std::vector<GevEntry>& gev_functions()
{
    static const std::vector<GevEntry> all = {
        {Gev::P, "gev_P", kvt_cdf_gev_P, false},
        {Gev::Q, "gev_Q", kvt_cdf_gev_Q, false},
        {Gev::lnP, "gev_lnP", kvt_cdf_gev_lnP, false},
        {Gev::lnQ, "gev_lnQ", kvt_cdf_gev_lnQ, false},
        {Gev::pdf, "gev_pdf", kvt_cdf_gev_pdf, false},
        {Gev::lnpdf, "gev_lnpdf", kvt_cdf_gev_lnpdf, false},
        {Gev::hazard, "gev_hazard", kvt_cdf_gev_hazard, false},
        {Gev::Pinv, "gev_Pinv", kvt_cdf_gev_Pinv, true},
        {Gev::Qinv, "gev_Qinv", kvt_cdf_gev_Qinv, true},
        {Gev::lnPinv, "gev_lnPinv", kvt_cdf_gev_lnPinv, true},
        {Gev::lnQinv, "gev_lnQinv", kvt_cdf_gev_lnQinv, true},
    };
    return all;
}

GevMeasure gev_measure(Gev g, double v, double mu, double sigma, double xi, double got)
{
    if (!valid_gev(mu, sigma, xi) || !std::isfinite(v)) {
        return {NAN, NAN, NAN, NAN};
    }
    if (gev_functions()[static_cast<int>(g)].quantile) {
        return gev_quantile_measure(g, v, mu, sigma, xi, got);
    }
    Mp z(kExactBits), one(kExactBits), y(kExactBits), w(kExactBits), f(kExactBits), k(kExactBits),
        lambda(kExactBits), diff(kExactBits);
    if (!gev_reduced_exact(v, mu, sigma, xi, z.v, one.v, y.v)) {
        return {NAN, NAN, NAN, NAN};
    }
    mpfr_neg(w.v, y.v, MPFR_RNDN);
    mpfr_exp(w.v, w.v, MPFR_RNDN);
    gev_exact_value(g, f.v, k.v, y.v, w.v, sigma, xi);
    const double want = mpfr_get_d(f.v, MPFR_RNDN);
    if (!mpfr_number_p(f.v) || mpfr_zero_p(f.v) || !std::isfinite(want) || !mpfr_number_p(w.v) ||
        mpfr_zero_p(w.v)) {
        return {NAN, NAN, NAN, NAN};
    }
    // lambda = |z| + |y| + 2 + 2^-52 |z| / (1 + xi z)
    mpfr_abs(lambda.v, z.v, MPFR_RNDN);
    mpfr_div(lambda.v, lambda.v, one.v, MPFR_RNDN);
    mpfr_mul_2si(lambda.v, lambda.v, -52, MPFR_RNDN);
    mpfr_abs(diff.v, z.v, MPFR_RNDN);
    mpfr_add(lambda.v, lambda.v, diff.v, MPFR_RNDN);
    mpfr_abs(diff.v, y.v, MPFR_RNDN);
    mpfr_add(lambda.v, lambda.v, diff.v, MPFR_RNDN);
    mpfr_add_ui(lambda.v, lambda.v, 2, MPFR_RNDN);
    mpfr_mul(k.v, k.v, lambda.v, MPFR_RNDN);
    if (g == Gev::lnQ || g == Gev::lnpdf) {
        mpfr_abs(diff.v, f.v, MPFR_RNDN);
        mpfr_div(k.v, k.v, diff.v, MPFR_RNDN);
    }
    const double kappa = mpfr_get_d(k.v, MPFR_RNDU);
    const long ulp_e = std::max<long>(mpfr_get_exp(f.v) - 53, -1074);
    double allowed = kvt_test::kGevBound * (1.0 + kappa);
    if (g == Gev::lnpdf) {
        // + 4 * 2^-53 (|ln sigma| + |(1 + xi) y| + w), in ulps of F
        Mp ms(53, sigma), a(kExactBits), b(kExactBits);
        mpfr_log(a.v, ms.v, MPFR_RNDN);
        mpfr_abs(a.v, a.v, MPFR_RNDN);
        mpfr_set_d(b.v, xi, MPFR_RNDN);
        mpfr_add_ui(b.v, b.v, 1, MPFR_RNDN);
        mpfr_mul(b.v, b.v, y.v, MPFR_RNDN);
        mpfr_abs(b.v, b.v, MPFR_RNDN);
        mpfr_add(a.v, a.v, b.v, MPFR_RNDN);
        mpfr_add(a.v, a.v, w.v, MPFR_RNDN);
        mpfr_mul_2si(a.v, a.v, -53 - ulp_e, MPFR_RNDU);
        allowed += kvt_test::kGevLnpdfAbsolute * mpfr_get_d(a.v, MPFR_RNDD);
    }
    if (std::isnan(got)) {
        return {HUGE_VAL, kappa, allowed, want};
    }
    mpfr_sub_d(diff.v, f.v, got, MPFR_RNDN);
    mpfr_abs(diff.v, diff.v, MPFR_RNDN);
    mpfr_mul_2si(diff.v, diff.v, -ulp_e, MPFR_RNDN);
    return {mpfr_get_d(diff.v, MPFR_RNDU), kappa, allowed, want};
}

const std::vector<GevRegime>& gev_regimes()
{
    static const std::vector<GevRegime> all = {
        {"gev_ordinary", "xi uniform in [-1, 1], mu in [-10, 10], sigma log-uniform in [0.1, 10], "
                         "x the quantile of a uniform probability",
         draw_gev_ordinary},
        {"gev_tiny_shape", "|xi| log-uniform in [1e-300, 1e-3], both signs; mu, sigma, x as ordinary",
         draw_gev_tiny_shape},
        {"gev_large_shape", "|xi| log-uniform in [1, 1e3], both signs; mu, sigma, x as ordinary",
         draw_gev_large_shape},
        {"gev_end_point", "|xi| log-uniform in [1e-3, 1e2]; 1 + xi z log-uniform in [2^-50, 1/2]",
         draw_gev_end_point},
        {"gev_far_tails", "xi in [-1, 1]; y = log1p(xi z) / xi in [30, 700] or [-700, -3]",
         draw_gev_far_tails},
        {"gev_subnormal_scale", "sigma log-uniform in [2^-1060, 2^-1023]; mu, x - mu of its size",
         draw_gev_subnormal_scale},
        {"gev_large_location", "|mu| log-uniform in [1e10, 1e300], sigma in [1e-12, 1] |mu|",
         draw_gev_large_location},
    };
    return all;
}

double gev_argument(Gev g, const GevSample& s)
{
    switch (g) {
    case Gev::Pinv:
        return kvt_cdf_gev_P(s.x, s.mu, s.sigma, s.xi);
    case Gev::Qinv:
        return kvt_cdf_gev_Q(s.x, s.mu, s.sigma, s.xi);
    case Gev::lnPinv:
        return kvt_cdf_gev_lnP(s.x, s.mu, s.sigma, s.xi);
    case Gev::lnQinv:
        return kvt_cdf_gev_lnQ(s.x, s.mu, s.sigma, s.xi);
    default:
        return s.x;
    }
}


// ---------------------------------------------------------------------------
// The location/scale functions.

namespace {

struct LsMpfr {
    mpfr_t v;
    LsMpfr() { mpfr_init2(v, kExactBits); }
    explicit LsMpfr(double d) : LsMpfr() { mpfr_set_d(v, d, MPFR_RNDN); }
    ~LsMpfr() { mpfr_clear(v); }
    LsMpfr(const LsMpfr&) = delete;
    LsMpfr& operator=(const LsMpfr&) = delete;
    double get() const { return mpfr_get_d(v, MPFR_RNDN); }
};

} // namespace

LocationScaleExact location_scale_exact(LocationScale f, double x, double mu, double beta)
{
    LsMpfr z, w, t, r, b(beta), m(mu), lnb;
    mpfr_log(lnb.v, b.v, MPFR_RNDN);
    if (f >= LocationScale::Pinv) {
        mpfr_set_d(t.v, x, MPFR_RNDN);
        switch (f) {
        case LocationScale::Pinv:
            mpfr_log(t.v, t.v, MPFR_RNDN);
            break;
        case LocationScale::Qinv:
            mpfr_neg(t.v, t.v, MPFR_RNDN);
            mpfr_log1p(t.v, t.v, MPFR_RNDN);
            break;
        case LocationScale::lnQinv: // ln(1 - e^lq) = log1p(-exp(lq))
            mpfr_exp(t.v, t.v, MPFR_RNDN);
            mpfr_neg(t.v, t.v, MPFR_RNDN);
            mpfr_log1p(t.v, t.v, MPFR_RNDN);
            break;
        default:
            break;
        }
        mpfr_neg(t.v, t.v, MPFR_RNDN);
        mpfr_log(t.v, t.v, MPFR_RNDN);
        mpfr_mul(t.v, t.v, b.v, MPFR_RNDN);
        mpfr_sub(r.v, m.v, t.v, MPFR_RNDN);
        return {r.get(), 0.0};
    }
    mpfr_set_d(z.v, x, MPFR_RNDN);
    mpfr_sub(z.v, z.v, m.v, MPFR_RNDN);
    mpfr_div(z.v, z.v, b.v, MPFR_RNDN);
    mpfr_neg(w.v, z.v, MPFR_RNDN);
    mpfr_exp(w.v, w.v, MPFR_RNDN); // w = e^-z, 0 or inf beyond MPFR's range
    const double zd = z.get(), wd = w.get();
    const double az = std::fabs(zd) + 2.0;
    double kappa = 0.0;
    switch (f) {
    case LocationScale::P:
        mpfr_neg(r.v, w.v, MPFR_RNDN);
        mpfr_exp(r.v, r.v, MPFR_RNDN);
        kappa = wd * az;
        break;
    case LocationScale::Q:
        mpfr_neg(r.v, w.v, MPFR_RNDN);
        mpfr_expm1(r.v, r.v, MPFR_RNDN);
        mpfr_neg(r.v, r.v, MPFR_RNDN);
        kappa = (wd < 1e-300 ? 1.0 : wd / std::expm1(wd)) * az;
        break;
    case LocationScale::lnP:
        mpfr_neg(r.v, w.v, MPFR_RNDN);
        kappa = az;
        break;
    case LocationScale::lnQ:
        if (zd > 600.0) { // ln Q = -z - w / 2 + ..., w < e^-600
            mpfr_div_2ui(t.v, w.v, 1, MPFR_RNDN);
            mpfr_add(r.v, z.v, t.v, MPFR_RNDN);
            mpfr_neg(r.v, r.v, MPFR_RNDN);
        } else {
            mpfr_neg(r.v, w.v, MPFR_RNDN);
            mpfr_expm1(r.v, r.v, MPFR_RNDN);
            mpfr_neg(r.v, r.v, MPFR_RNDN);
            mpfr_log(r.v, r.v, MPFR_RNDN);
        }
        kappa = (wd < 1e-300 ? 1.0 : wd / std::expm1(wd)) * az / std::fabs(r.get());
        break;
    case LocationScale::pdf: // exp(-z - w - ln beta)
    case LocationScale::lnpdf:
        mpfr_add(r.v, z.v, w.v, MPFR_RNDN);
        mpfr_add(r.v, r.v, lnb.v, MPFR_RNDN);
        mpfr_neg(r.v, r.v, MPFR_RNDN);
        if (f == LocationScale::pdf) {
            mpfr_exp(r.v, r.v, MPFR_RNDN);
            kappa = std::fabs(1.0 - wd) * az;
        } else {
            // the absolute term 3 2^-53 (|ln a| + |ln w|) of the native bound, in ulps of the result
            const double lnpdf = r.get();
            kappa = std::fabs(1.0 - wd) * az / std::fabs(lnpdf) +
                    (std::fabs(lnb.get()) + std::fabs(zd)) / std::fabs(lnpdf);
        }
        break;
    case LocationScale::hazard:
        if (wd < 0x1p-200) { // (1 - w / 2) / beta
            mpfr_div_2ui(t.v, w.v, 1, MPFR_RNDN);
            mpfr_ui_sub(r.v, 1, t.v, MPFR_RNDN);
            mpfr_div(r.v, r.v, b.v, MPFR_RNDN);
        } else if (wd > 100.0) { // w e^-w / beta, e^-w below 2^-144
            mpfr_add(r.v, z.v, w.v, MPFR_RNDN);
            mpfr_add(r.v, r.v, lnb.v, MPFR_RNDN);
            mpfr_neg(r.v, r.v, MPFR_RNDN);
            mpfr_exp(r.v, r.v, MPFR_RNDN);
        } else {
            mpfr_expm1(t.v, w.v, MPFR_RNDN);
            mpfr_div(r.v, w.v, t.v, MPFR_RNDN);
            mpfr_div(r.v, r.v, b.v, MPFR_RNDN);
        }
        kappa = std::fabs(1.0 - (wd < 1e-300 ? 1.0 : wd > 700 ? wd : wd * std::exp(wd) / std::expm1(wd))) * az;
        break;
    default:
        break;
    }
    return {r.get(), kappa};
}


} // namespace kvt_oracle
