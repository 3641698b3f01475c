// SPDX-License-Identifier: MIT
// High-precision reference for the type-1 Gumbel quantiles, built on MPFR.
//
// Two references:
//   - stepwise(): the documented algorithm step by step, each step computed
//     exactly and rounded correctly to double (with IEEE subnormals and
//     overflow).  A module that performs exactly the documented steps with
//     correctly rounded logarithms returns this value bit for bit.
//   - measure(): the distance of a result from the exact quantile of the
//     given double arguments, computed at kExactBits.
#ifndef KVT_TESTS_ORACLE_H
#define KVT_TESTS_ORACLE_H

#include <cstdint>
#include <random>
#include <vector>

namespace kvt_oracle {

enum class Tail { lower, upper }; // Pinv, Qinv

using Quantile = double (*)(double, double, double);
Quantile function_of(Tail tail);
const char* name_of(Tail tail);

inline constexpr int kExactBits = 320;

struct Stepwise {
    double x;                // the correctly rounded stepwise result
    bool split;              // the logarithm of the quotient was split as ln(b) - ln(-t)
    bool platform_cr;        // every log/log1p of the platform on this path was correctly rounded
    double worst_log_ulps;   // largest error of a misrounded platform log on this path, in ulps
    double worst_log1p_ulps; // same for log1p
};

Stepwise stepwise(Tail tail, double p, double a, double b);

// A result measured against the exact quantile x of (p, a, b), computed at
// kExactBits.  Every field is NaN when x is not a finite real number that a
// double can hold.
struct Measure {
    double units; // |got - x| / (2^-53 * (|x| + 1/|a|)); +inf for a non-finite got
    double ulps;  // |got - x| / ulp(x): the relative error, in ulps
    double want;  // x rounded to double
};

Measure measure(Tail tail, double p, double a, double b, double got);

// Input regimes for sampling.
struct Sample {
    double p, a, b;
};

struct Regime {
    const char* name;
    const char* description;
    Sample (*draw)(std::mt19937_64& rng);
};

const std::vector<Regime>& regimes();

// The seed of sample `index` of a stream: each sample has its own generator,
// so that a run gives the same samples whatever the number of threads.
std::uint64_t sample_seed(std::uint64_t seed, std::uint64_t stream, std::uint64_t index);

// 2^-k * m with k uniform in [kmin, kmax] and m uniform in [1, 2), kept
// inside (0, 1): log-uniform, down to the smallest subnormal for kmax = 1074.
double log_uniform_probability(std::mt19937_64& rng, int kmin, int kmax);

// ---------------------------------------------------------------------------
// The distribution functions P and Q.
//   - cdf_stepwise(): the documented algorithm of w = b exp(-a x) and of
//     P = exp(-w), Q = -expm1(-w), each exp, expm1 and product rounded
//     correctly (the power-of-two scaling and the Cody-Waite reduction are
//     exact or single IEEE operations, done in double as documented).
//   - cdf_measure(): the distance of a result from the exact P or Q of the
//     given double arguments, at kExactBits, and the condition kappa.

enum class Cdf { lower, upper }; // P, Q

using Distribution = double (*)(double, double, double);
Distribution function_of(Cdf tail);
const char* name_of(Cdf tail);

struct CdfStepwise {
    double r;                // the correctly rounded stepwise result
    bool scaled;             // w went through the power-of-two scaling
    bool platform_cr;        // every exp/expm1 of the platform on this path was correctly rounded
    double worst_exp_ulps;   // largest error of a misrounded platform exp on this path, in ulps
    double worst_expm1_ulps; // same for expm1
};

CdfStepwise cdf_stepwise(Cdf tail, double x, double a, double b);

// A result against the exact value F of (x, a, b).  Every field is NaN
// unless x, a are finite and b is positive and finite.
struct CdfMeasure {
    double ulps;  // |got - F| / ulp(F), the ulp of F's binade or 2^-1074 below DBL_MIN;
                  // +inf for a NaN got
    double kappa; // kappa_P = w (|a x| + 2) or kappa_Q = w / (e^w - 1) (|a x| + 2), exact w
    double want;  // F rounded to double
};

CdfMeasure cdf_measure(Cdf tail, double x, double a, double b, double got);

// The floating-point environment of one call against the documented rule,
// in each of the four rounding modes (the rule depends only on the class of
// the result in that mode): a result normal and inside (0, 1) raises inexact
// at most and keeps errno, except that a result of DBL_MIN may also raise
// underflow; 0, 1 and subnormal results raise no flag but underflow and
// inexact and leave errno unchanged or ERANGE; a NaN raises invalid
// exactly when no argument is NaN.  Returns null when the rule holds, else
// the mode and what broke.  Restores the rounding mode.
const char* cdf_environment_fault(Cdf tail, double x, double a, double b);

struct CdfSample {
    double x, a, b;
};

struct CdfRegime {
    const char* name;
    const char* description;
    CdfSample (*draw)(std::mt19937_64& rng);
};

const std::vector<CdfRegime>& cdf_regimes();

// ---------------------------------------------------------------------------
// The log forms, the density and the hazard: one table entry each, naming
// the function, its exact value at kExactBits as a function of the exact w
// (and a, a x), its condition kappa, and the constant c of its documented
// bound c (1 + kappa) ulps (lnpdf adds an absolute term, see accuracy.h).

enum class Form { lnP, lnQ, pdf, lnpdf, hazard };

struct FormEntry {
    Form form;
    const char* name;
    Distribution f;
    bool density; // a density function: NaN, invalid for a < 0
};

const std::vector<FormEntry>& forms();

struct FormMeasure {
    double ulps;    // |got - F| / ulp(F) (2^-1074 below DBL_MIN); +inf for a NaN got
    double kappa;   // the condition on the rounding of a x and of w, exact w
    double allowed; // the documented bound, in ulps of F
    double want;    // F rounded to double
};

// Every field is NaN unless x and a are finite, b is positive and finite,
// a > 0 for a density function, and F is a finite double.
FormMeasure form_measure(Form form, double x, double a, double b, double got);

// The documented floating-point rule of the five functions, in every
// rounding mode: a normal result raises inexact at most and keeps errno
// (DBL_MIN may also raise underflow); zero and subnormal results raise
// nothing but underflow and inexact, infinite ones, and +-DBL_MAX from an
// overflow rounded toward zero, nothing but overflow, divide-by-zero and
// inexact, and any of them may set errno to ERANGE; a NaN
// raises invalid exactly when no argument is NaN and keeps errno.  Null
// when the rule holds.
const char* form_environment_fault(Form form, double x, double a, double b);

// The exact quantile of a log-probability: lp = ln P for the lower tail,
// lq = ln Q for the upper one, measured as measure() does.
Measure log_measure(Tail tail, double lp, double a, double b, double got);

// The documented floating-point rule of lnPinv and lnQinv, in every
// rounding mode: a normal result raises inexact at most and keeps errno,
// except near the split (the quotient -b / t within a factor 4 of the
// normal range's ends), where the trial quotient may raise overflow or
// underflow; and lnQinv of an lq below -708 raises underflow only for a
// subnormal or zero result.
// A NaN result raises invalid exactly when no argument is NaN (lp > 0,
// b < 0, 0 / 0); other results that are not normal raise what the
// arithmetic raises.  Null when the rule holds.
const char* log_quantile_environment_fault(Tail tail, double lp, double a, double b);

// Log-probability regimes for the quantiles: lp or lq from every regime of
// the quantiles (the log of their probability), and the far tail that only
// a log-probability reaches.
const std::vector<Regime>& log_regimes();

// The five functions' far-tail regime: ln w down to -10^5, where Q and the
// density underflow long before lnQ and lnpdf do.
const std::vector<CdfRegime>& form_regimes();

// ---------------------------------------------------------------------------
// The elementary functions of the library's vector code (exp, expm1, log,
// log1p) against MPFR.

enum class Elementary { exp, expm1, log, log1p };
const char* name_of(Elementary f);

// f(x) rounded correctly to double (with IEEE subnormals, overflow and the
// special values).
double elementary_rounded(Elementary f, double x);

// The error of a finite got as an approximation of f(x), in ulps of the
// correctly rounded value (2^-1074 below DBL_MIN); 0 when got is not finite.
double elementary_ulps(Elementary f, double x, double got);

// An argument of f over its whole domain, every binade equally: m 2^e with
// m uniform in [1, 2) and e uniform over the exponents where f is finite and
// not saturated (exp: |x| up to 745, expm1: from -45 to 709.7, log: every
// positive double, log1p: (-1, 0) by the distance from 0 or from -1, and
// every positive double).
double draw_elementary(Elementary f, std::mt19937_64& rng);

// ---------------------------------------------------------------------------
// The generalized extreme-value law (kvt_gev.h): every function against its
// exact value for the double arguments, at kExactBits (x - mu and the
// support's sign exactly), with the documented bound.

enum class Gev { P, Q, lnP, lnQ, pdf, lnpdf, hazard, Pinv, Qinv, lnPinv, lnQinv };

using GevFunction = double (*)(double, double, double, double);

struct GevEntry {
    Gev f;
    const char* name;
    GevFunction fn;
    bool quantile; // the first argument is a probability (or its logarithm)
};

const std::vector<GevEntry>& gev_functions();

struct GevMeasure {
    double error;   // distribution side: |got - F| in ulps of F (2^-1074 below DBL_MIN);
                    // quantiles: |got - x| in units of 2^-53 (|mu| + sigma (|z| + (1 + |y|) (1 + xi z)));
                    // +inf for a NaN got
    double kappa;   // distribution side: the condition kappa of the bound (0 for quantiles)
    double allowed; // the documented bound in the unit of error
    double want;    // the exact value rounded to double
};

// Every field is NaN unless the parameters are valid (sigma > 0 finite, mu
// and xi finite), the first argument is finite (a probability inside
// (0, 1), or a negative log-probability, for a quantile), the point is
// inside the support, and the exact value is a finite double (a quantile's
// scale term too).
GevMeasure gev_measure(Gev f, double v, double mu, double sigma, double xi, double got);

struct GevSample {
    double x, mu, sigma, xi; // a level; the quantiles take its probability
};

struct GevRegime {
    const char* name;
    const char* description;
    GevSample (*draw)(std::mt19937_64& rng);
};

const std::vector<GevRegime>& gev_regimes();

// The quantiles' argument for a sampled level: P(x), Q(x), ln P(x) or
// ln Q(x) by the library's own distribution functions (any double in the
// range is a valid argument; the measure is exact for it).  The level itself
// for the distribution side.
double gev_argument(Gev f, const GevSample& s);
// The location/scale functions F_ls(x, mu, beta): the exact value at the
// exact standard level z = (x - mu) / beta of the double arguments
// (w = e^-z), at kExactBits:
//   P = exp(-w), Q = -expm1(-w), lnP = -w, lnQ = ln(-expm1(-w)),
//   pdf = w e^-w / beta, lnpdf = -ln beta - z - w, hazard = w / (e^w - 1) / beta,
// and a quantile as mu - beta ln(-t), t = ln p, log1p(-q), lp or
// log1p(-e^lq), with MPFR's exponent range standing in where w leaves it.

enum class LocationScale { P, Q, lnP, lnQ, pdf, lnpdf, hazard, Pinv, Qinv, lnPinv, lnQinv };

struct LocationScaleExact {
    double value; // the exact value rounded to double
    double kappa; // the native bound's condition at a x = z (0 for the quantiles); for lnpdf
                  // with the absolute term in units of the result
};

LocationScaleExact location_scale_exact(LocationScale f, double x, double mu, double beta);

// Frees MPFR's caches of the calling thread; call before a worker thread
// that used the oracle ends.
void release_thread_caches();

} // namespace kvt_oracle

#endif
