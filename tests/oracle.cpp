// MPFR reference for the type-1 Gumbel quantiles; see oracle.h.

#include "oracle.h"
#include "same_double.h"

#include <kvt_cdf.h>

#include <mpfr.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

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

double cr_log(double x)
{
    Mp mx(53, x);
    return rounded([&](mpfr_ptr r) { return mpfr_log(r, mx.v, MPFR_RNDN); });
}

double cr_log1p(double x)
{
    Mp mx(53, x);
    return rounded([&](mpfr_ptr r) { return mpfr_log1p(r, mx.v, MPFR_RNDN); });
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

// Error of a platform result in ulps of the correctly rounded one; 0 when
// the results are not finite.
double ulps(double got, double x, bool upper_tail_log1p)
{
    if (!std::isfinite(got)) {
        return 0.0;
    }
    Mp mx(53, x), exact(kExactBits), diff(kExactBits);
    if (upper_tail_log1p) {
        mpfr_log1p(exact.v, mx.v, MPFR_RNDN);
    } else {
        mpfr_log(exact.v, mx.v, MPFR_RNDN);
    }
    mpfr_sub_d(diff.v, exact.v, got, MPFR_RNDN);
    mpfr_abs(diff.v, diff.v, MPFR_RNDN);
    mpfr_mul_2si(diff.v, diff.v, -ulp_exponent(mpfr_get_d(exact.v, MPFR_RNDN)), MPFR_RNDN);
    return mpfr_get_d(diff.v, MPFR_RNDU);
}

// One logarithm of the documented algorithm: the correctly rounded value,
// with the platform's own result checked against it.
double step_log(double x, bool log1p_step, Stepwise& s)
{
    const double want = log1p_step ? cr_log1p(x) : cr_log(x);
    const double got = log1p_step ? std::log1p(x) : std::log(x);
    if (!same_double(got, want)) {
        // Only a misrounded result can be more than half an ulp off.
        s.platform_cr = false;
        double& worst = log1p_step ? s.worst_log1p_ulps : s.worst_log_ulps;
        worst = std::max(worst, ulps(got, x, log1p_step));
    }
    return want;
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

} // namespace kvt_oracle
