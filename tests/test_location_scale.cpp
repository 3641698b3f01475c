// SPDX-License-Identifier: MIT
// The location/scale form: the eleven functions F_ls(x, mu, beta) in their
// three forms and the moments, against MPFR at 320 bits, with mu from
// -1e300 to 1e300 and beta from the smallest subnormal to DBL_MAX; the
// validity rule and the flags of every function.
//
// The exact values are the oracle's (kvt_oracle::location_scale_exact, at
// the exact standard level z = (x - mu) / beta of the double arguments).
// The bounds are those of include/kvt_cdf.h: (c + 2) (1 +
// kappa) ulps for a distribution function or density (kappa at a x = z, c
// the native constant), and (c + 2) 2^-53 (|x| + |mu| + beta) for a
// quantile.

#include "oracle.h"
#include "support.h"

#include <kvt_cdf.h>

#include <mpfr.h>

#include <cerrno>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace kvt_test {
namespace {

#if defined(KVT_EMULATED) || defined(KVT_SANITIZED)
constexpr int kSamples = 300;
#else
constexpr int kSamples = 3000;
#endif

// Samples per function: KVT_LS_SAMPLES overrides (for measuring the worst
// error with many more).
int samples()
{
    const char* s = std::getenv("KVT_LS_SAMPLES");
    return s != nullptr ? std::atoi(s) : kSamples;
}

enum class Kind { distribution, density, quantile };
using Which = kvt_oracle::LocationScale;

using Scalar = double (*)(double, double, double);
using Array = void (*)(const double*, double*, size_t, double, double);
using ArrayAb = void (*)(const double*, const double*, const double*, double*, size_t);
using NativeArray = void (*)(const double*, double*, size_t, double, double);

struct Entry {
    Which which;
    const char* name;
    Kind kind;
    Scalar ls;
    Array ls_array;
    ArrayAb ls_array_ab;
    NativeArray native_array;
    double c; // the native constant of the bound (the larger, split, one for the quantiles)
};

#define ENTRY(F, kind, c)                                                                                 \
    Entry{Which::F,           #F, kind, kvt_cdf_gumbel1_##F##_ls, kvt_cdf_gumbel1_##F##_ls_array,       \
          kvt_cdf_gumbel1_##F##_ls_array_ab, kvt_cdf_gumbel1_##F##_array, c}
const Entry kEntries[] = {
    ENTRY(P, Kind::distribution, 3),   ENTRY(Q, Kind::distribution, 3),    ENTRY(lnP, Kind::distribution, 3),
    ENTRY(lnQ, Kind::distribution, 3), ENTRY(pdf, Kind::density, 4),       ENTRY(lnpdf, Kind::density, 3),
    ENTRY(hazard, Kind::density, 4),   ENTRY(Pinv, Kind::quantile, 6.5),   ENTRY(Qinv, Kind::quantile, 6.5),
    ENTRY(lnPinv, Kind::quantile, 6.5), ENTRY(lnQinv, Kind::quantile, 9.5),
};
#undef ENTRY

struct Mpfr {
    mpfr_t v;
    Mpfr() { mpfr_init2(v, 320); }
    explicit Mpfr(double d) : Mpfr() { mpfr_set_d(v, d, MPFR_RNDN); }
    ~Mpfr() { mpfr_clear(v); }
    Mpfr(const Mpfr&) = delete;
    Mpfr& operator=(const Mpfr&) = delete;
    double get() const { return mpfr_get_d(v, MPFR_RNDN); }
};

double ulp_of(double v)
{
    const double a = std::fabs(v);
    if (a < DBL_MIN) {
        return 0x1p-1074;
    }
    int e;
    std::frexp(a, &e);
    return std::ldexp(1.0, e - 53);
}

// The error of got in the units of its bound's form, and the bound: ulps
// over (1 + kappa) for a distribution function or density, 2^-53 (|x| +
// |mu| + beta) for a quantile.  NaN where the exact value is no finite
// double (not measured).
struct Error {
    double units, bound;
};

Error error_of(const Entry& e, double x, double mu, double beta, double got)
{
    const kvt_oracle::LocationScaleExact want = kvt_oracle::location_scale_exact(e.which, x, mu, beta);
    if (!std::isfinite(want.value) || std::isnan(want.kappa)) {
        return {NAN, NAN};
    }
    const double diff = std::fabs(got - want.value);
    if (std::isnan(got) || std::isinf(got)) {
        return {INFINITY, e.c + 2};
    }
    if (e.kind == Kind::quantile) {
        // plus 2^-1074 for the subnormal standard quantile of a subnormal beta
        const double unit = std::ldexp(std::fabs(want.value) + std::fabs(mu) + beta, -53);
        const double excess = std::fmax(diff - 0x1p-1072, 0.0);
        return {excess == 0.0 ? 0.0 : excess / unit, e.c + 2};
    }
    // a density of a subnormal beta below 2^-958: 2^-1011 absolutely; a
    // beta above 2^1022, whose 1 / beta is subnormal: 2^-51 relatively
    double slack = beta <= 0x1p-1024 && e.kind == Kind::density ? 0x1p-1011 : 0.0;
    if (beta > 0x1p1022) {
        slack = std::fabs(want.value) * 0x1p-51 * (1.0 + want.kappa);
    }
    return {std::fmax(diff - slack, 0.0) / ulp_of(want.value) / (1.0 + want.kappa), e.c + 2};
}

// mu from -1e300 to 1e300 (and 0), beta from 2^-1074 to DBL_MAX, both
// log-uniform; a level mu + beta z with z mostly where the law lives, or a
// log-uniform level of either sign; probabilities uniform or log-uniform
// down to 2^-1074.
struct Arguments {
    double x, mu, beta;
};

Arguments draw(std::mt19937_64& rng, Kind kind, Which which)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double mu = rng() % 16 == 0 ? 0.0 : (rng() & 1 ? -1 : 1) * std::pow(10.0, unit(rng) * 600.0 - 300.0);
    double beta = std::ldexp(1.0 + unit(rng), static_cast<int>(rng() % 2098) - 1075);
    if (!(beta <= DBL_MAX)) {
        beta = DBL_MAX;
    }
    if (beta == 0.0) {
        beta = 0x1p-1074;
    }
    double x;
    if (kind != Kind::quantile) {
        if (rng() % 4 == 0) {
            x = (rng() & 1 ? -1 : 1) * std::pow(10.0, unit(rng) * 616.0 - 308.0);
        } else {
            x = mu + beta * (unit(rng) * 50.0 - 5.0);
        }
        if (!std::isfinite(x)) {
            x = mu;
        }
    } else {
        const double p = rng() & 1 ? unit(rng) : std::ldexp(1.0 + unit(rng), -static_cast<int>(rng() % 1074) - 1);
        x = p == 0.0 ? 0.5 : p;
        if (which == Which::lnPinv || which == Which::lnQinv) {
            x = std::log(x);
        }
    }
    return {x, mu, beta};
}

TEST(LocationScale, EveryFunctionAndFormWithinItsBound)
{
    const int n = samples();
    for (const Entry& e : kEntries) {
        std::mt19937_64 rng(20270101 + static_cast<int>(e.which));
        std::vector<double> x(n), mu(n), beta(n), a(n), b(n), ab(n), native(n);
        for (int i = 0; i < n; i++) {
            const Arguments s = draw(rng, e.kind, e.which);
            x[i] = s.x;
            mu[i] = s.mu;
            beta[i] = s.beta;
        }
        e.ls_array_ab(x.data(), mu.data(), beta.data(), ab.data(), n);
        double worst[3] = {0, 0, 0};
        for (int i = 0; i < n; i++) {
            const double s = e.ls(x[i], mu[i], beta[i]);
            e.ls_array(&x[i], &a[i], 1, mu[i], beta[i]);
            const double got[3] = {s, a[i], ab[i]};
            for (int form = 0; form < 3; form++) {
                const Error err = error_of(e, x[i], mu[i], beta[i], got[form]);
                if (std::isnan(err.units)) {
                    continue;
                }
                worst[form] = std::fmax(worst[form], err.units);
                ASSERT_LE(err.units, err.bound) << e.name << "_ls form " << form << " x=" << hex(x[i])
                                                << " mu=" << hex(mu[i]) << " beta=" << hex(beta[i])
                                                << " got=" << hex(got[form]);
            }
            // the two array forms give the same bits
            ASSERT_PRED_FORMAT2(SameDouble, ab[i], a[i]) << e.name << " x=" << hex(x[i]) << " mu=" << hex(mu[i])
                                                         << " beta=" << hex(beta[i]);
        }
        std::printf("%-7s worst: scalar %.3g, array %.3g, array_ab %.3g (bound %.3g)\n", e.name, worst[0],
                    worst[1], worst[2], e.c + 2);
    }
}

// Over an array of one pair (mu, beta) in the common range, every element is
// the native array's result at the standardised arguments.
TEST(LocationScale, ArraysAreTheNativeArraysAtTheStandardLevel)
{
    const double mu = 3.5, beta = 0.7;
    const int n = 2003; // two blocks of the library's, the second not a whole number of vectors
    std::mt19937_64 rng(7);
    for (const Entry& e : kEntries) {
        std::vector<double> x(n), z(n), got(n), want(n);
        for (int i = 0; i < n; i++) {
            x[i] = draw(rng, e.kind, e.which).x;
            if (e.kind != Kind::quantile) {
                x[i] = mu + beta * (std::ldexp(static_cast<double>(rng() >> 11), -53) * 40.0 - 4.0);
            }
            z[i] = e.kind == Kind::quantile ? x[i] : x[i] - mu;
        }
        e.ls_array(x.data(), got.data(), n, mu, beta);
        e.native_array(z.data(), want.data(), n, 1.0 / beta, 1.0);
        std::vector<double> in_place = x; // out == x, which the header allows
        e.ls_array(in_place.data(), in_place.data(), n, mu, beta);
        for (int i = 0; i < n; i++) {
            const double w = e.kind == Kind::quantile ? mu + want[i] : want[i];
            ASSERT_PRED_FORMAT2(SameDouble, got[i], w) << e.name << " x=" << hex(x[i]);
            ASSERT_PRED_FORMAT2(SameDouble, in_place[i], w) << e.name << " in place, x=" << hex(x[i]);
        }
    }
}

// Hard cases of each kind, with values from MPFR: a subnormal scale,
// |mu| near 1e300, mu / beta past the overflow of b, x - mu that overflows,
// a beta whose 1 / beta is subnormal.
TEST(LocationScale, HardCases)
{
    const struct {
        double x, mu, beta;
    } cases[] = {
        {1e-310, 0.0, 1e-310},           // P = exp(-1 / e) = 0.69220...
        {0.0, 0.0, 0x1p-1074},           // z = 0
        {3e-323, 1e-323, 0x1p-1074},     // z = 4
        {1e300 + 1e285, 1e300, 1e284},   // mu / beta = 1e16
        {310.5, 310.0, 0.3},             // mu / beta = 1033
        {1e308, -1e308, 1e308},          // x - mu overflows, z = 2
        {-1e308, 1e308, 1e308},          // z = -2
        {1.5e308, -1.5e308, DBL_MAX},    // both halves and a tiny 1 / beta
        {1e308, 0.0, 0x1.8p1023},        // 1 / beta subnormal
        {-1e300, -1e300 - 1e298, 1e298}, // z = 1
    };
    for (const Entry& e : kEntries) {
        if (e.kind == Kind::quantile) {
            continue;
        }
        for (const auto& c : cases) {
            const double got = e.ls(c.x, c.mu, c.beta);
            const Error err = error_of(e, c.x, c.mu, c.beta, got);
            if (std::isnan(err.units)) { // a density beyond DBL_MAX
                EXPECT_EQ(got, INFINITY) << e.name << " x=" << hex(c.x) << " beta=" << hex(c.beta);
                continue;
            }
            EXPECT_LE(err.units, err.bound) << e.name << " x=" << hex(c.x) << " mu=" << hex(c.mu)
                                            << " beta=" << hex(c.beta) << " got=" << hex(got);
            double a;
            e.ls_array_ab(&c.x, &c.mu, &c.beta, &a, 1);
            EXPECT_LE(error_of(e, c.x, c.mu, c.beta, a).units, err.bound) << e.name << " array_ab";
        }
    }
    EXPECT_NEAR(kvt_cdf_gumbel1_P_ls(1e-310, 0.0, 1e-310), 0.69220062755534635387, 2e-16);
    // quantiles: subnormal scale, a huge location with a huge scale (halves)
    const struct {
        double p, mu, beta;
    } quantiles[] = {
        {0.5, 0.0, 1e-310}, {1e-300, 1e300, 1e300}, {1e-300, 1.7e308, 1e300}, {0.25, -1.5e308, 1e306},
        {1e-300, 1e-320, 0x1p-1074}, {0.01, 310.0, 0.3}, {0.5, 1e300, DBL_MAX},
    };
    for (const Entry& e : kEntries) {
        if (e.kind != Kind::quantile) {
            continue;
        }
        for (const auto& c : quantiles) {
            const double p = e.which == Which::lnPinv || e.which == Which::lnQinv ? std::log(c.p) : c.p;
            const double got = e.ls(p, c.mu, c.beta);
            const Error err = error_of(e, p, c.mu, c.beta, got);
            EXPECT_LE(err.units, err.bound) << e.name << " p=" << hex(p) << " mu=" << hex(c.mu)
                                            << " beta=" << hex(c.beta) << " got=" << hex(got);
        }
    }
}

// One rule for every function and first argument: invalid parameters give
// NaN, raising invalid unless a parameter is a NaN.
TEST(LocationScale, ValidityRule)
{
    const double firsts[] = {0.0, 0.5, 1.0, -1.0, INFINITY, -INFINITY, NAN, -0.0};
    const struct {
        double mu, beta;
        bool raises;
    } bad[] = {
        {0.0, 0.0, true},       {0.0, -0.0, true},      {0.0, -1.0, true},  {0.0, INFINITY, true},
        {INFINITY, 1.0, true},  {-INFINITY, 1.0, true}, {0.0, -INFINITY, true},
        {NAN, 1.0, false},      {0.0, NAN, false},      {NAN, -1.0, false},
    };
    for (const Entry& e : kEntries) {
        for (const auto& p : bad) {
            for (double x : firsts) {
                for (int form = 0; form < 3; form++) {
                    std::feclearexcept(FE_ALL_EXCEPT);
                    double r;
                    if (form == 0) {
                        r = e.ls(x, p.mu, p.beta);
                    } else if (form == 1) {
                        e.ls_array(&x, &r, 1, p.mu, p.beta);
                    } else {
                        e.ls_array_ab(&x, &p.mu, &p.beta, &r, 1);
                    }
                    const bool invalid = std::fetestexcept(FE_INVALID) != 0;
                    EXPECT_TRUE(std::isnan(r)) << e.name << " form " << form << " mu=" << p.mu << " beta=" << p.beta;
                    EXPECT_EQ(invalid, p.raises) << e.name << " form " << form << " x=" << x << " mu=" << p.mu
                                                 << " beta=" << p.beta;
                }
            }
        }
        EXPECT_EQ(kvt_cdf_gumbel1_valid_ls(0.0, 0x1p-1074), 1);
        EXPECT_EQ(kvt_cdf_gumbel1_valid_ls(-DBL_MAX, DBL_MAX), 1);
    }
    for (const auto& p : bad) {
        EXPECT_EQ(kvt_cdf_gumbel1_valid_ls(p.mu, p.beta), 0);
    }
}

// A first argument that is no probability or log-probability gives NaN
// with invalid for valid parameters, in every form and on every path of the
// parameters (ordinary, a subnormal beta, halves): P or Q outside [0, 1],
// +-inf included (the native Pinv(+inf) and Qinv(-inf) are -inf), lp or lq
// above 0.
TEST(LocationScale, NoProbabilityGivesNaNWithInvalid)
{
    const double probabilities[] = {INFINITY, -INFINITY, 1.5, -0x1p-1074};
    const double log_probabilities[] = {INFINITY, 0x1p-1074};
    const struct {
        double mu, beta;
    } params[] = {{0.0, 1.0}, {-3.0, 1e-310}, {1.7e308, 1e300}};
    for (const Entry& e : kEntries) {
        if (e.kind != Kind::quantile) {
            continue;
        }
        const bool log_form = e.which == Which::lnPinv || e.which == Which::lnQinv;
        for (const double x : log_form ? std::vector<double>(std::begin(log_probabilities), std::end(log_probabilities))
                                       : std::vector<double>(std::begin(probabilities), std::end(probabilities))) {
            for (const auto& p : params) {
                for (int form = 0; form < 3; form++) {
                    // an ordinary element beside it, which must keep its value
                    const double in[2] = {x, log_form ? -0.5 : 0.5};
                    double r[2] = {0.0, 0.0};
                    const double mus[2] = {p.mu, p.mu}, betas[2] = {p.beta, p.beta};
                    std::feclearexcept(FE_ALL_EXCEPT);
                    if (form == 0) {
                        r[0] = e.ls(in[0], p.mu, p.beta);
                        r[1] = e.ls(in[1], p.mu, p.beta);
                    } else if (form == 1) {
                        e.ls_array(in, r, 2, p.mu, p.beta);
                    } else {
                        e.ls_array_ab(in, mus, betas, r, 2);
                    }
                    const bool invalid = std::fetestexcept(FE_INVALID) != 0;
                    EXPECT_TRUE(std::isnan(r[0]) && invalid)
                        << e.name << " form " << form << " of " << hex(x) << " mu=" << hex(p.mu) << ": " << hex(r[0]);
                    EXPECT_TRUE(std::isfinite(r[1])) << e.name << " form " << form << " mu=" << hex(p.mu);
                }
            }
        }
    }
}

// An ordinary result raises inexact alone, on every path (a subnormal beta,
// a subnormal 1 / beta, halves, a huge location); a zero or infinite result
// may show its underflow or overflow.
TEST(LocationScale, OrdinaryResultsRaiseOnlyInexact)
{
    const struct {
        double x, mu, beta;
    } cases[] = {
        {1e-310, 0.0, 1e-310}, {1e308, -1e308, 1e308}, {1e308, 0.0, 0x1.8p1023}, {1e300, 1e300, 1e298},
        {0.5, 1e300, DBL_MAX}, {0.5, -1.5e308, 1e306}, {0.25, 0.0, 0x1p-1074}, {0.75, 3.0, 2.0},
    };
    for (const Entry& e : kEntries) {
        for (const auto& c : cases) {
            // a quantile takes the level as its probability where it is one
            double x = c.x;
            if (e.kind == Kind::quantile) {
                x = x > 0.0 && x < 1.0 ? x : 0.3;
                x = e.which == Which::lnPinv || e.which == Which::lnQinv ? std::log(x) : x;
            }
            for (int form = 0; form < 3; form++) {
                std::feclearexcept(FE_ALL_EXCEPT);
                double r;
                if (form == 0) {
                    r = e.ls(x, c.mu, c.beta);
                } else if (form == 1) {
                    e.ls_array(&x, &r, 1, c.mu, c.beta);
                } else {
                    e.ls_array_ab(&x, &c.mu, &c.beta, &r, 1);
                }
                const int raised = std::fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT);
                if (std::isnormal(r)) {
                    EXPECT_EQ(raised, 0) << e.name << " form " << form << " x=" << hex(c.x) << " mu=" << hex(c.mu)
                                         << " beta=" << hex(c.beta) << " r=" << hex(r);
                } else {
                    EXPECT_EQ(raised & (FE_INVALID | (std::isinf(r) ? 0 : FE_OVERFLOW | FE_DIVBYZERO) |
                                        (std::fabs(r) < DBL_MIN ? 0 : FE_UNDERFLOW)),
                              0)
                        << e.name << " form " << form << " r=" << hex(r);
                }
            }
        }
    }
}

// errno stays as it was for an ordinary result, and flags raised before the
// call stay raised where the call clears what its own steps raised (1 / beta
// subnormal, halves, a subnormal beta).
TEST(LocationScale, KeepsErrnoAndTheCallersFlags)
{
    const struct {
        double x, mu, beta;
    } cases[] = {{1e308, 0.0, 0x1.8p1023}, {1e308, -1e308, 1e308}, {1e-310, 0.0, 1e-310}};
    for (const Entry& e : kEntries) {
        for (const auto& c : cases) {
            const double x = e.kind == Kind::quantile ? 0.3 : c.x;
            std::feclearexcept(FE_ALL_EXCEPT);
            std::feraiseexcept(FE_OVERFLOW | FE_UNDERFLOW | FE_DIVBYZERO);
            errno = 0;
            double r = e.ls(x, c.mu, c.beta), ra, rab;
            e.ls_array(&x, &ra, 1, c.mu, c.beta);
            e.ls_array_ab(&x, &c.mu, &c.beta, &rab, 1);
            EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_UNDERFLOW | FE_DIVBYZERO),
                      FE_OVERFLOW | FE_UNDERFLOW | FE_DIVBYZERO)
                << e.name << " x=" << hex(x) << " beta=" << hex(c.beta);
            if (std::isnormal(r) && std::isnormal(ra) && std::isnormal(rab)) {
                EXPECT_EQ(errno, 0) << e.name << " x=" << hex(x) << " beta=" << hex(c.beta);
            }
        }
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

// ---------------------------------------------------------------------------
// Moments against MPFR: gamma, zeta(k) and the cumulant recursion at 320 bits.

struct Summary {
    const char* name;
    double (*ls)(double, double);
    void (*array_ab)(const double*, const double*, double*, size_t);
    double bound; // ulps
};

// The exact summary at (mu, beta), rounded.
double exact_summary(const char* name, double mu, double beta)
{
    Mpfr r, b(beta), m(mu), t;
    const std::string n = name;
    if (n == "mean") {
        mpfr_const_euler(t.v, MPFR_RNDN);
        mpfr_mul(t.v, t.v, b.v, MPFR_RNDN);
        mpfr_add(r.v, m.v, t.v, MPFR_RNDN);
    } else if (n == "median") {
        mpfr_const_log2(t.v, MPFR_RNDN);
        mpfr_log(t.v, t.v, MPFR_RNDN);
        mpfr_mul(t.v, t.v, b.v, MPFR_RNDN);
        mpfr_sub(r.v, m.v, t.v, MPFR_RNDN);
    } else if (n == "mode") {
        mpfr_set(r.v, m.v, MPFR_RNDN);
    } else if (n == "variance" || n == "sd") {
        mpfr_const_pi(t.v, MPFR_RNDN);
        mpfr_mul(t.v, t.v, b.v, MPFR_RNDN);
        if (n == "variance") {
            mpfr_sqr(r.v, t.v, MPFR_RNDN);
            mpfr_div_ui(r.v, r.v, 6, MPFR_RNDN);
        } else {
            mpfr_set_ui(t.v, 6, MPFR_RNDN);
            mpfr_sqrt(t.v, t.v, MPFR_RNDN);
            mpfr_const_pi(r.v, MPFR_RNDN);
            mpfr_mul(r.v, r.v, b.v, MPFR_RNDN);
            mpfr_div(r.v, r.v, t.v, MPFR_RNDN);
        }
    } else if (n == "skewness") { // 12 sqrt(6) zeta(3) / pi^3
        mpfr_set_ui(t.v, 6, MPFR_RNDN);
        mpfr_sqrt(t.v, t.v, MPFR_RNDN);
        mpfr_mul_ui(t.v, t.v, 12, MPFR_RNDN);
        mpfr_zeta_ui(r.v, 3, MPFR_RNDN);
        mpfr_mul(r.v, r.v, t.v, MPFR_RNDN);
        mpfr_const_pi(t.v, MPFR_RNDN);
        mpfr_pow_ui(t.v, t.v, 3, MPFR_RNDN);
        mpfr_div(r.v, r.v, t.v, MPFR_RNDN);
    } else if (n == "kurtosis") {
        mpfr_set_ui(r.v, 12, MPFR_RNDN);
        mpfr_div_ui(r.v, r.v, 5, MPFR_RNDN);
    } else { // entropy
        mpfr_log(r.v, b.v, MPFR_RNDN);
        mpfr_const_euler(t.v, MPFR_RNDN);
        mpfr_add(r.v, r.v, t.v, MPFR_RNDN);
        mpfr_add_ui(r.v, r.v, 1, MPFR_RNDN);
    }
    return r.get();
}

// E[X^n] = sum_k C(n, k) mu^(n-k) beta^k E[Z^k], E[Z^k] of the standard law
// from its cumulants (kappa_1 = gamma, kappa_k = (k - 1)! zeta(k)) by
// m_j = sum_{i=1}^{j} C(j-1, i-1) kappa_i m_{j-i}.
void binomial(mpfr_t r, unsigned long n, unsigned long k)
{
    mpz_t c;
    mpz_init(c);
    mpz_bin_uiui(c, n, k);
    mpfr_set_z(r, c, MPFR_RNDN);
    mpz_clear(c);
}

double exact_raw_moment(int n, double mu, double beta)
{
    std::vector<Mpfr> kappa(n + 1), mz(n + 1);
    Mpfr t, c, r, b(beta), m(mu);
    for (int k = 1; k <= n; k++) {
        if (k == 1) {
            mpfr_const_euler(kappa[1].v, MPFR_RNDN);
        } else {
            mpfr_zeta_ui(kappa[k].v, k, MPFR_RNDN);
            mpfr_fac_ui(t.v, k - 1, MPFR_RNDN);
            mpfr_mul(kappa[k].v, kappa[k].v, t.v, MPFR_RNDN);
        }
    }
    mpfr_set_ui(mz[0].v, 1, MPFR_RNDN);
    for (int j = 1; j <= n; j++) {
        mpfr_set_ui(mz[j].v, 0, MPFR_RNDN);
        for (int i = 1; i <= j; i++) {
            binomial(c.v, j - 1, i - 1);
            mpfr_mul(t.v, c.v, kappa[i].v, MPFR_RNDN);
            mpfr_mul(t.v, t.v, mz[j - i].v, MPFR_RNDN);
            mpfr_add(mz[j].v, mz[j].v, t.v, MPFR_RNDN);
        }
    }
    mpfr_set_ui(r.v, 0, MPFR_RNDN);
    for (int k = 0; k <= n; k++) {
        binomial(c.v, n, k);
        mpfr_pow_ui(t.v, m.v, n - k, MPFR_RNDN);
        mpfr_mul(c.v, c.v, t.v, MPFR_RNDN);
        mpfr_pow_ui(t.v, b.v, k, MPFR_RNDN);
        mpfr_mul(c.v, c.v, t.v, MPFR_RNDN);
        mpfr_mul(c.v, c.v, mz[k].v, MPFR_RNDN);
        mpfr_add(r.v, r.v, c.v, MPFR_RNDN);
    }
    return r.get();
}

TEST(LocationScale, MomentsAgainstMpfr)
{
    const Summary summaries[] = {
        {"mean", kvt_cdf_gumbel1_mean_ls, kvt_cdf_gumbel1_mean_ls_array_ab, 1.0},
        {"median", kvt_cdf_gumbel1_median_ls, kvt_cdf_gumbel1_median_ls_array_ab, 1.0},
        {"mode", kvt_cdf_gumbel1_mode_ls, kvt_cdf_gumbel1_mode_ls_array_ab, 0.0},
        {"variance", kvt_cdf_gumbel1_variance_ls, kvt_cdf_gumbel1_variance_ls_array_ab, 1.5},
        {"sd", kvt_cdf_gumbel1_sd_ls, kvt_cdf_gumbel1_sd_ls_array_ab, 1.0},
        {"skewness", kvt_cdf_gumbel1_skewness_ls, kvt_cdf_gumbel1_skewness_ls_array_ab, 0.5},
        {"kurtosis", kvt_cdf_gumbel1_kurtosis_ls, kvt_cdf_gumbel1_kurtosis_ls_array_ab, 0.5},
        {"entropy", kvt_cdf_gumbel1_entropy_ls, kvt_cdf_gumbel1_entropy_ls_array_ab, 1.5},
    };
    std::mt19937_64 rng(11);
    const int n = samples();
    std::vector<double> mu(n), beta(n), out(n);
    for (int i = 0; i < n; i++) {
        const Arguments s = draw(rng, Kind::distribution, Which::P);
        mu[i] = s.mu;
        beta[i] = s.beta;
        if (i % 8 == 0) { // mu cancelling the mean or the median, beta near the entropy's zero
            beta[i] = std::ldexp(1.0 + std::ldexp(static_cast<double>(rng() >> 11), -53), -3);
            mu[i] = -(i % 16 == 0 ? 0.5772156649015329 : 0.36651292058166432) * beta[i];
        }
    }
    for (const Summary& s : summaries) {
        s.array_ab(mu.data(), beta.data(), out.data(), n);
        double worst = 0.0;
        for (int i = 0; i < n; i++) {
            const double want = exact_summary(s.name, mu[i], beta[i]);
            const double got = s.ls(mu[i], beta[i]);
            ASSERT_PRED_FORMAT2(SameDouble, out[i], got) << s.name;
            if (!std::isfinite(want)) {
                EXPECT_EQ(got, want) << s.name;
                continue;
            }
            // mean and median: plus the rounding of the constant, 2^-104 beta
            const double slack = beta[i] * 0x1p-104 + (std::fabs(want) < DBL_MIN ? 0x1p-1074 : 0.0);
            const double ulps = std::fmax(std::fabs(got - want) - slack, 0.0) / ulp_of(want);
            worst = std::fmax(worst, ulps);
            ASSERT_LE(ulps, s.bound) << s.name << " mu=" << hex(mu[i]) << " beta=" << hex(beta[i])
                                     << " got=" << hex(got) << " want=" << hex(want);
        }
        std::printf("%-8s worst %.3g ulps\n", s.name, worst);
    }
    // raw moments of orders 1 to 40 where no term leaves the normal range
    double worst = 0.0;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < n / 10 + 20; i++) {
        const int order = 1 + static_cast<int>(rng() % 40);
        const double beta_i = std::pow(10.0, unit(rng) * 6.0 - 3.0);
        const double mu_i = (rng() & 1 ? -1 : 1) * beta_i * std::pow(10.0, unit(rng) * 6.0 - 3.0);
        const double want = exact_raw_moment(order, mu_i, beta_i);
        const double got = kvt_cdf_gumbel1_moment_ls(order, mu_i, beta_i);
        const double ulps = std::fabs(got - want) / ulp_of(want);
        worst = std::fmax(worst, ulps);
        ASSERT_LE(ulps, 4.0) << "order " << order << " mu=" << hex(mu_i) << " beta=" << hex(beta_i);
    }
    std::printf("moment   worst %.3g ulps\n", worst);
}

TEST(LocationScale, MomentsSpecialCases)
{
    EXPECT_EQ(kvt_cdf_gumbel1_moment_ls(0, 5.0, 2.0), 1.0);
    EXPECT_EQ(kvt_cdf_gumbel1_mode_ls(-3.25, 1e-300), -3.25);
    // the variance overflows only where its value does
    EXPECT_TRUE(std::isinf(kvt_cdf_gumbel1_variance_ls(0.0, 1.05e154)));
    EXPECT_TRUE(std::isfinite(kvt_cdf_gumbel1_variance_ls(0.0, 1.04e154)));
    // the mean and the median overflow where theirs do, to an infinity with overflow
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(kvt_cdf_gumbel1_mean_ls(1.7e308, DBL_MAX), INFINITY);
    EXPECT_EQ(kvt_cdf_gumbel1_median_ls(1.7e308, DBL_MAX), INFINITY);
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT), FE_OVERFLOW);
    EXPECT_DOUBLE_EQ(kvt_cdf_gumbel1_mean_ls(-1.7e308, DBL_MAX), -1.7e308 + 0x1.2788cfc6fb619p-1 * DBL_MAX);
    const double orders[] = {-1.0, 0.5, 1025.0, INFINITY};
    for (double o : orders) {
        std::feclearexcept(FE_ALL_EXCEPT);
        EXPECT_TRUE(std::isnan(kvt_cdf_gumbel1_moment_ls(o, 0.0, 1.0))) << o;
        EXPECT_TRUE(std::fetestexcept(FE_INVALID)) << o;
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_TRUE(std::isnan(kvt_cdf_gumbel1_moment_ls(NAN, 0.0, 1.0)));
    EXPECT_FALSE(std::fetestexcept(FE_INVALID));
    double (*const summaries[])(double, double) = {
        kvt_cdf_gumbel1_mean_ls,     kvt_cdf_gumbel1_median_ls,   kvt_cdf_gumbel1_mode_ls,
        kvt_cdf_gumbel1_variance_ls, kvt_cdf_gumbel1_sd_ls,       kvt_cdf_gumbel1_skewness_ls,
        kvt_cdf_gumbel1_kurtosis_ls, kvt_cdf_gumbel1_entropy_ls,
    };
    for (int i = 0; i < 8; i++) {
        const auto f = summaries[i];
        std::feclearexcept(FE_ALL_EXCEPT);
        EXPECT_TRUE(std::isnan(f(0.0, -1.0)));
        EXPECT_TRUE(std::fetestexcept(FE_INVALID));
        EXPECT_TRUE(std::isnan(f(INFINITY, 1.0)));
        std::feclearexcept(FE_ALL_EXCEPT);
        EXPECT_TRUE(std::isnan(f(NAN, 1.0)));
        EXPECT_FALSE(std::fetestexcept(FE_INVALID));
        // ordinary results on the edges raise inexact alone
        std::feclearexcept(FE_ALL_EXCEPT);
        // (the variance and the standard deviation of that scale are subnormal)
        const double r = f(1.0, 0x1p-1074);
        EXPECT_EQ(std::isnormal(r), i != 3 && i != 4) << i;
        EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT), std::isnormal(r) ? 0 : FE_UNDERFLOW) << i;
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_TRUE(std::isnormal(kvt_cdf_gumbel1_moment_ls(3, 1.0, 0x1p-1074)));
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT), 0);
}

} // namespace
} // namespace kvt_test
