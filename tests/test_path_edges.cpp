// SPDX-License-Identifier: MIT
// The edges of the ranges that choose a path.  Each scalar function takes
// a common path for ordinary arguments (b, a, x and w = b exp(-a x) within
// ranges, the probability or log-probability inside its interval) and a
// careful one for the rest; each array function sends an element through
// the vector steps when its own arguments and the values of those steps lie
// within ranges, and to the scalar function otherwise.  One table below
// lists every such range edge, the families it concerns and the points that
// put an element on it; each edge is tested at the double on it and at its
// neighbours on both sides (and at their negations where a sign is part of
// the test), for every family it concerns:
//
//   - scalar: in all four rounding modes, bit for bit against the
//     documented steps with each exp, expm1, log and log1p correctly
//     rounded in that mode (MPFR), wherever the platform's are on the path
//     and the steps are those of the common path, of the plain product of
//     the slow one or of the quantiles (this is what tells the paths apart
//     where their formulas differ only in rounding: the density of a w
//     below 2^-1019, ln w as ln b - a x, the density of a w above 708);
//     within the documented bound of the exact value (MPFR at 320 bits),
//     or where the oracle cannot hold that value, its limit; NaN for a
//     domain error; and the family's flag rule in all four modes;
//   - arrays, both forms, on each vector path and through the public
//     functions: each point at one position of a whole run of ordinary
//     elements and at one of the remainder, each element against what the
//     documented vector steps give it: the scalar function's result bit for
//     bit where they leave it to the scalar function, and where they keep
//     it, the same steps composed from the path's own elementary functions
//     (checked against MPFR in test_vector_math.cpp) bit for bit, or, for
//     ln(1 - e^-w) from w = 2^-800 to 32 (whose parts the path does not
//     export), the documented bound; and the call's flags and errno
//     against those of the scalar calls on its elements together.  The
//     path's functions give the scalar results' bits for all but about 0.1%
//     (exp) to 0.01% (log) of their arguments, so an element shows which of
//     the two it got only where they differ: the points are taken from a
//     pool of thousands, the first few and those where the vector steps and
//     the scalar function give other bits, some of them among the points
//     that every other range test admits, where the edge's own test decides.

#include "oracle.h"
#include "support.h"
#include "vector_paths.h"

#include "../cdf/ln2.h"
#include "../cdf/ranges.h"

#include <kvt_cdf.h>

#include <gtest/gtest.h>
#include <mpfr.h>

#include <array>
#include <cerrno>
#include <cfenv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using kvt_detail::ArrayFunction;
using kvt_detail::Path;
using kvt_test::hex;
using kvt_test::same_double;
using F = ArrayFunction;

using Point = std::array<double, 3>; // the first argument (x, p, lp or lq), a, b

const char* name_of(F f)
{
    static const char* const names[] = {"P",   "Q",     "Pinv",   "Qinv",   "lnP",   "lnQ",
                                        "pdf", "lnpdf", "hazard", "lnPinv", "lnQinv"};
    return names[static_cast<int>(f)];
}

using Scalar = double (*)(double, double, double);

Scalar scalar_of(F f)
{
    static const Scalar all[] = {
        kvt_cdf_gumbel1_P,      kvt_cdf_gumbel1_Q,     kvt_cdf_gumbel1_Pinv,
        kvt_cdf_gumbel1_Qinv,   kvt_cdf_gumbel1_lnP,   kvt_cdf_gumbel1_lnQ,
        kvt_cdf_gumbel1_pdf,    kvt_cdf_gumbel1_lnpdf, kvt_cdf_gumbel1_hazard,
        kvt_cdf_gumbel1_lnPinv, kvt_cdf_gumbel1_lnQinv};
    return all[static_cast<int>(f)];
}

bool is_quantile(F f)
{
    return f == F::Pinv || f == F::Qinv || f == F::lnPinv || f == F::lnQinv;
}

bool is_density(F f)
{
    return f == F::pdf || f == F::lnpdf || f == F::hazard;
}

std::string where(F f, const Point& p)
{
    return std::string(name_of(f)) + "(" + hex(p[0]) + ", " + hex(p[1]) + ", " + hex(p[2]) + ")";
}

std::uint64_t bits(double x)
{
    std::uint64_t k;
    std::memcpy(&k, &x, sizeof k);
    return k;
}

std::uint64_t magnitude(double x)
{
    return bits(x) & 0x7fffffffffffffff;
}

// lo <= k <= hi: a range of representations, as the code tests its ranges
bool within(std::uint64_t k, std::uint64_t lo, std::uint64_t hi)
{
    return k >= lo && k <= hi;
}

// ---------------------------------------------------------------------------
// The ranges that choose a path, from the library's one statement of them
// (cdf/ranges.h), as representations [lo, hi] for the expectations below.

namespace ranges = kvt_detail::ranges;
constexpr std::uint64_t k2m100 = ranges::kCommonB.first, k2p100 = ranges::kCommonB.past - 1; // b
constexpr std::uint64_t k2m511 = ranges::kCommonFactor.first, k2p511 = ranges::kCommonFactor.past - 1; // |a|, |x|
constexpr double kCommonProduct = ranges::kCommonProduct; // |a x| on the common path and the vector steps
constexpr double kHeldBelow = ranges::kHeldBelow; // ln w as ln b - a x below it (slow path)

// (-a) x and (-b) / t as the functions form them, in the current rounding
// mode: through a volatile, so that the compiler cannot take |(-a) x| as
// |a x| or (-b) / t as -(b / t), which round the other way upward and
// downward.
double minus_product(double x, double a)
{
    volatile double y = (-a) * x;
    return y;
}

double minus_quotient(double b, double t)
{
    volatile double nb = -b;
    return nb / t;
}

// The scalar common path of P, Q, lnP, lnQ and (a > 0) of the density, its
// log and the hazard.
bool scalar_common(F f, double x, double a, double b)
{
    const bool a_in =
        is_density(f) ? within(bits(a), k2m511, k2p511) : within(magnitude(a), k2m511, k2p511);
    return within(bits(b), k2m100, k2p100) && a_in && within(magnitude(x), k2m511, k2p511) &&
           std::fabs(minus_product(x, a)) <= kCommonProduct;
}

// ---------------------------------------------------------------------------
// Correctly rounded elementary functions (MPFR), and whether the platform's
// agree on the arguments of one evaluation.

using MpfrOp = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

// op(x) correctly rounded to double in the direction rnd, with IEEE
// subnormals and overflow.
double correctly_rounded(MpfrOp op, double x, mpfr_rnd_t rnd)
{
    const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    mpfr_t mx, r;
    mpfr_init2(mx, 53);
    mpfr_init2(r, 53);
    mpfr_set_d(mx, x, MPFR_RNDN);
    int inex = op(r, mx, rnd);
    inex = mpfr_check_range(r, inex, rnd);
    mpfr_subnormalize(r, inex, rnd);
    const double d = mpfr_get_d(r, rnd);
    mpfr_clear(mx);
    mpfr_clear(r);
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    return d;
}

constexpr int kModes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};

mpfr_rnd_t mpfr_direction(int mode)
{
    return mode == FE_UPWARD       ? MPFR_RNDU
           : mode == FE_DOWNWARD   ? MPFR_RNDD
           : mode == FE_TOWARDZERO ? MPFR_RNDZ
                                   : MPFR_RNDN;
}

// The elementary functions of one evaluation of the documented steps, run
// in the rounding mode `mode` (which the caller has set, so that the steps'
// own arithmetic rounds in it): each the correctly rounded value in that
// direction, and whether the platform's agreed with all of them.
struct Rounded {
    int mode = FE_TONEAREST;
    bool platform_cr = true;
    double step(MpfrOp op, double (*platform)(double), double x)
    {
        volatile double vx = x;
        const double own = platform(vx);
        std::fesetround(FE_TONEAREST);
        const double want = correctly_rounded(op, x, mpfr_direction(mode));
        std::fesetround(mode);
        platform_cr = platform_cr && same_double(own, want);
        return want;
    }
    double exp(double x)
    {
        return step(
            mpfr_exp, [](double v) { return std::exp(v); }, x);
    }
    double expm1(double x)
    {
        return step(
            mpfr_expm1, [](double v) { return std::expm1(v); }, x);
    }
    double log(double x)
    {
        return step(
            mpfr_log, [](double v) { return std::log(v); }, x);
    }
    double log1p(double x)
    {
        return step(
            mpfr_log1p, [](double v) { return std::log1p(v); }, x);
    }
};

using kvt_detail::kLn2;
using kvt_detail::kLn2Hi;
using kvt_detail::kLn2Lo;

// (m exp(r)) 2^(k + e) for y = k ln 2 + r, the scaling of the slow path.
double scaled(Rounded& cr, double y, double m, int e)
{
    const double k = std::round(y / kLn2);
    const double r = (y - k * kLn2Hi) - k * kLn2Lo;
    return std::ldexp(m * cr.exp(r), static_cast<int>(k) + e);
}

// The documented steps of the scalar P, Q, lnP, lnQ, pdf, lnpdf and hazard
// (cdf/gumbel1.cpp, Method) where w = b exp(-a x) is b exp(y) in one
// product: on the common path and on the plain product of the slow path
// where w's exponent is not held.  Elsewhere nothing (the bound decides).
std::optional<double> distribution_steps(F f, double x, double a, double b, Rounded& cr)
{
    if (!std::isfinite(x) || !std::isfinite(a) || !(b > 0.0) || !std::isfinite(b) ||
        (is_density(f) && !(a > 0.0))) {
        return std::nullopt;
    }
    const double y = minus_product(x, a);
    const double e = cr.exp(y);
    const double w = b * e;
    bool common = scalar_common(f, x, a, b);
    common = common && !(f == F::pdf && !(w <= ranges::kNormalExp)) &&
             !(f == F::hazard && !(w <= ranges::kFiniteExpm1));
    if (!common) {
        const bool plain = b >= DBL_MIN && std::fabs(a) >= ranges::kCommonFactor.lo &&
                           std::fabs(x) >= ranges::kCommonFactor.lo && std::fabs(y) <= ranges::kNormalExp;
        int eb = 0, ee = 0;
        std::frexp(b, &eb);
        std::frexp(e, &ee);
        const int n = eb + ee;
        // the exponents each function keeps: P [-1000, 1000], Q up to 1000,
        // lnP all, lnQ, pdf and hazard [-1020, 1000], lnpdf from -1020
        const int lowest = f == F::P ? -1000 : (f == F::Q || f == F::lnP) ? INT_MIN : -1020;
        const int highest = (f == F::lnP || f == F::lnpdf) ? INT_MAX : 1000;
        if (!plain || n < lowest || n > highest) {
            return std::nullopt;
        }
    }
    int ea = 0, eb = 0, ew = 0;
    const double ma = std::frexp(a, &ea), mb = std::frexp(b, &eb), mw = std::frexp(w, &ew);
    const auto log_q = [&] { return w < kLn2 ? cr.log(-cr.expm1(-w)) : cr.log1p(-cr.exp(-w)); };
    const bool held = !common && w < kHeldBelow; /* ln w = ln b - a x, the density a w scaled */
    switch (f) {
    case F::P:
        return cr.exp(-w);
    case F::Q:
        return -cr.expm1(-w);
    case F::lnP:
        return -w;
    case F::lnQ:
        return held ? cr.log(b) + y : log_q();
    case F::pdf:
        if (held) {
            return scaled(cr, y, ma * mb, ea + eb);
        }
        return w <= 708.0 ? a * (w * cr.exp(-w))
                          : scaled(cr, -std::fmin(w, 4000.0), ma * mw, ea + ew);
    case F::lnpdf:
        if (!(w < DBL_MAX)) {
            return -w;
        }
        return (cr.log(a) + (held ? cr.log(b) + y : cr.log(w))) - w;
    case F::hazard:
        return w <= 709.0 ? a * (w / cr.expm1(w))
                          : scaled(cr, -std::fmin(w, 4000.0), ma * mw, ea + ew);
    default:
        return std::nullopt;
    }
}

// The documented steps of the quantiles (cdf/gumbel1_inverse.cpp) for a
// probability inside (0, 1) or a negative finite log-probability and a
// positive finite b: t = ln P, u = -b / t, x = ln(u) / a; split tells
// whether the logarithm of u was split as ln b - ln(-t).
std::optional<double> quantile_steps(F f, double first, double a, double b, Rounded& cr,
                                     bool& split)
{
    split = false;
    const bool probability = f == F::Pinv || f == F::Qinv;
    if (!(probability ? first > 0.0 && first < 1.0 : first < 0.0 && std::isfinite(first)) ||
        !(b > 0.0) || !std::isfinite(b) || !std::isfinite(a)) {
        return std::nullopt;
    }
    double t = first;
    if (f == F::Pinv) {
        t = cr.log(first);
    } else if (f == F::Qinv) {
        t = cr.log1p(-first);
    } else if (f == F::lnQinv) {
        if (first < -708.0) {
            int eb = 0;
            const double mb = std::frexp(b, &eb);
            return (cr.log(mb) + ((eb * kLn2Hi - first) + eb * kLn2Lo)) / a;
        }
        t = first > -0x1p-60 ? cr.log(-first)
            : first > -kLn2  ? cr.log(-cr.expm1(first))
                             : cr.log1p(-cr.exp(first));
    }
    const double u = minus_quotient(b, t);
    split = !(std::fabs(u) >= DBL_MIN && std::fabs(u) < DBL_MAX);
    return (split ? cr.log(b) - cr.log(-t) : cr.log(u)) / a;
}

// ---------------------------------------------------------------------------
// The flag rule of each family in all four rounding modes: the oracle's for
// P and Q, the log forms, the density, the hazard and the log quantiles,
// and the same rule for Pinv and Qinv (a normal result raises inexact alone
// and keeps errno, unless the quotient -b / t lies near the ends of the
// normal range, where the trial quotient may overflow or underflow; log1p
// of a subnormal Q raises underflow; a NaN raises invalid exactly when no
// argument is NaN).

const char* quantile_fault_in_mode(F f, const Point& p)
{
    constexpr int kSentinel = 12345;
    volatile double v0 = p[0], va = p[1], vb = p[2];
    const int saved_errno = errno;
    errno = kSentinel;
    std::feclearexcept(FE_ALL_EXCEPT);
    const double r = scalar_of(f)(v0, va, vb);
    const int flags = std::fetestexcept(FE_ALL_EXCEPT);
    const int err = errno;
    std::feclearexcept(FE_ALL_EXCEPT);
    errno = saved_errno;
    if (std::isnan(r)) {
        const bool nan_argument = std::isnan(p[0]) || std::isnan(p[1]) || std::isnan(p[2]);
        if (nan_argument ? flags != 0 : !(flags & FE_INVALID)) {
            return nan_argument ? "a flag raised for a quiet NaN argument"
                                : "a NaN made without raising invalid";
        }
        return nullptr;
    }
    if (!std::isnormal(r) || (std::fabs(r) == DBL_MAX && (flags & FE_OVERFLOW))) {
        return nullptr;
    }
    const double t = f == F::Pinv ? std::log(p[0]) : std::log1p(-p[0]);
    const double u = std::fabs(p[2] / t);
    const bool near_split = !(u >= 0x1p-1020 && u <= 0x1p1021);
    // and whatever the platform's logarithm of the probability raises in
    // this mode (i686's log1p(-DBL_MIN) raises underflow rounding down)
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile double probability = p[0];
    volatile double log_of_probability =
        f == F::Pinv ? std::log(probability) : std::log1p(-probability);
    static_cast<void>(log_of_probability);
    const int log_flags = std::fetestexcept(FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
    const int allowed = FE_INEXACT | (near_split ? FE_OVERFLOW | FE_UNDERFLOW : 0) | log_flags;
    if (flags & ~allowed) {
        return "a flag other than inexact (or, near the split, overflow and underflow)";
    }
    return !near_split && err != kSentinel ? "errno changed for a normal result" : nullptr;
}

const char* flag_fault(F f, const Point& p)
{
    using kvt_oracle::Cdf;
    using kvt_oracle::Form;
    using kvt_oracle::Tail;
    switch (f) {
    case F::P:
        return kvt_oracle::cdf_environment_fault(Cdf::lower, p[0], p[1], p[2]);
    case F::Q:
        return kvt_oracle::cdf_environment_fault(Cdf::upper, p[0], p[1], p[2]);
    case F::lnP:
        return kvt_oracle::form_environment_fault(Form::lnP, p[0], p[1], p[2]);
    case F::lnQ:
        return kvt_oracle::form_environment_fault(Form::lnQ, p[0], p[1], p[2]);
    case F::pdf:
        return kvt_oracle::form_environment_fault(Form::pdf, p[0], p[1], p[2]);
    case F::lnpdf:
        return kvt_oracle::form_environment_fault(Form::lnpdf, p[0], p[1], p[2]);
    case F::hazard:
        return kvt_oracle::form_environment_fault(Form::hazard, p[0], p[1], p[2]);
    case F::lnPinv:
        return kvt_oracle::log_quantile_environment_fault(Tail::lower, p[0], p[1], p[2]);
    case F::lnQinv:
        return kvt_oracle::log_quantile_environment_fault(Tail::upper, p[0], p[1], p[2]);
    case F::Pinv:
    case F::Qinv:
        break;
    }
    for (const int mode : kModes) {
        std::fesetround(mode);
        const char* fault = quantile_fault_in_mode(f, p);
        std::fesetround(FE_TONEAREST);
        if (fault != nullptr) {
            return fault;
        }
    }
    return nullptr;
}

// ln w = ln b - a x (with ln a added for the density's log), exact at 320
// bits and rounded to double.
double exact_log_w(double x, double a, double b, bool plus_log_a)
{
    mpfr_t r, t, u;
    mpfr_inits2(kvt_oracle::kExactBits, r, t, u, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(t, a, MPFR_RNDN);
    mpfr_set_d(u, x, MPFR_RNDN);
    mpfr_mul(u, t, u, MPFR_RNDN); /* a x, exact */
    mpfr_set_d(r, b, MPFR_RNDN);
    mpfr_log(r, r, MPFR_RNDN);
    mpfr_sub(r, r, u, MPFR_RNDN);
    if (plus_log_a) {
        mpfr_log(t, t, MPFR_RNDN);
        mpfr_add(r, r, t, MPFR_RNDN);
    }
    const double d = mpfr_get_d(r, MPFR_RNDN);
    mpfr_clears(r, t, u, static_cast<mpfr_ptr>(nullptr));
    return d;
}

// ---------------------------------------------------------------------------
// One scalar call against MPFR: in each rounding mode, bit for bit
// against the documented steps where they apply and the platform's
// functions on them are correctly rounded; rounding to nearest, within the
// documented bound where the exact value is a finite double, its limit where
// the oracle cannot hold it, NaN for a domain error.  Returns whether the
// steps decided bit for bit rounding to nearest.

bool check_scalar_value(F f, const Point& p)
{
    const double x = p[0], a = p[1], b = p[2];
    const double got = scalar_of(f)(x, a, b);
    bool decided = false, split = false;
    for (const int mode : kModes) {
        volatile double v0 = x, va = a, vb = b;
        std::fesetround(mode);
        const double r = scalar_of(f)(v0, va, vb);
        Rounded cr;
        cr.mode = mode;
        bool split_in_mode = false;
        const std::optional<double> steps = is_quantile(f)
                                                ? quantile_steps(f, x, a, b, cr, split_in_mode)
                                                : distribution_steps(f, x, a, b, cr);
        std::fesetround(FE_TONEAREST);
        if (mode == FE_TONEAREST) {
            split = split_in_mode;
            decided = steps && cr.platform_cr;
        }
        if (steps && cr.platform_cr) {
            EXPECT_PRED_FORMAT2(kvt_test::SameDouble, r, *steps)
                << where(f, p) << ": against the documented steps, rounding mode " << mode;
        }
    }

    // the exact value
    const bool finite = std::isfinite(x) && std::isfinite(a) && std::isfinite(b);
    double measured = NAN, allowed = NAN;
    switch (f) {
    case F::P:
    case F::Q: {
        const auto m = kvt_oracle::cdf_measure(
            f == F::P ? kvt_oracle::Cdf::lower : kvt_oracle::Cdf::upper, x, a, b, got);
        measured = m.ulps;
        allowed = kvt_test::cdf_bound_ulps(m.kappa);
        break;
    }
    case F::Pinv:
    case F::Qinv: {
        const auto tail = f == F::Pinv ? kvt_oracle::Tail::lower : kvt_oracle::Tail::upper;
        if (b > 0.0 && x > 0.0 && x < 1.0) {
            const auto m = kvt_oracle::measure(tail, x, a, b, got);
            measured = m.units;
            allowed = kvt_test::quantile_bound_units(
                m.want, a, split ? kvt_test::kBoundSplit : kvt_test::kBoundCommon);
        }
        break;
    }
    case F::lnPinv:
    case F::lnQinv: {
        const auto tail = f == F::lnPinv ? kvt_oracle::Tail::lower : kvt_oracle::Tail::upper;
        if (b > 0.0 && finite && x < 0.0) {
            const auto m = kvt_oracle::log_measure(tail, x, a, b, got);
            const bool lower = f == F::lnPinv;
            measured = m.units;
            allowed = kvt_test::quantile_bound_units(
                m.want, a,
                split ? (lower ? kvt_test::kBoundSplit : kvt_test::kBoundLogSplit)
                      : (lower ? kvt_test::kBoundCommon : kvt_test::kBoundLogCommon));
        }
        break;
    }
    default: {
        const auto form =
            static_cast<kvt_oracle::Form>(static_cast<int>(f) - static_cast<int>(F::lnP));
        const auto m = kvt_oracle::form_measure(form, x, a, b, got);
        measured = m.ulps;
        allowed = m.allowed;
        break;
    }
    }
    if (!std::isnan(measured)) {
        EXPECT_LE(measured, allowed)
            << where(f, p) << " = " << hex(got) << ": outside the documented bound";
        return decided;
    }
    if (!finite) {
        return decided; /* the special-value tables hold these */
    }
    const bool domain_error = !is_quantile(f) && (b < 0.0 || (is_density(f) && a < 0.0));
    const bool proper =
        is_quantile(f) ? b > 0.0 && a != 0.0 : b > 0.0 && (!is_density(f) || a > 0.0);
    if (domain_error) {
        EXPECT_TRUE(std::isnan(got)) << where(f, p) << " = " << hex(got) << ", want NaN";
    } else if (proper && !is_quantile(f)) {
        // finite arguments whose exact value the oracle cannot hold: beyond
        // -DBL_MAX, or w itself beyond MPFR's exponents, where each function
        // is its limit in w: for a huge w lnP = -inf, lnQ = -0, the density
        // and the hazard 0 and lnpdf = -inf; for a tiny w lnP = -0, the
        // density 0, the hazard a, and lnQ = ln w and lnpdf = ln a + ln w
        // (ln w = ln b - a x from MPFR) within their bounds, kappa being
        // (|a x| + 2) / |F| there
        const double log_w = exact_log_w(x, a, b, false), log_density = exact_log_w(x, a, b, true);
        const bool huge_w = log_w > 0.0;
        double want = 0.0, ulps = 0.0;
        switch (f) {
        case F::lnP:
            want = huge_w ? -HUGE_VAL : -0.0;
            break;
        case F::lnQ:
            want = huge_w ? -0.0 : log_w;
            break;
        case F::lnpdf:
            want = huge_w ? -HUGE_VAL : log_density;
            break;
        case F::hazard:
            want = huge_w ? 0.0 : a;
            break;
        default:
            break;
        }
        if (std::isfinite(want) && want != 0.0 && want != a) {
            const double ulp = std::ldexp(1.0, std::ilogb(want) - 52);
            const double kappa = (std::fabs(a * x) + 2.0) / std::fabs(want);
            ulps = kvt_test::form_bound_ulps(false, kappa) +
                   (f == F::lnpdf ? kvt_test::kLnpdfAbsolute * 0x1p-53 *
                                        (std::fabs(std::log(a)) + std::fabs(log_w)) / ulp
                                  : 0.0);
            EXPECT_LE(std::fabs(got - want), ulps * ulp)
                << where(f, p) << " = " << hex(got) << ", want " << hex(want)
                << ": w beyond MPFR's range";
        } else {
            EXPECT_PRED_FORMAT2(kvt_test::SameDouble, got, want)
                << where(f, p) << ": w beyond MPFR's range";
        }
    } else if (proper && std::isfinite(x) &&
               (f == F::lnPinv || f == F::lnQinv ? x < 0.0 : x > 0.0 && x < 1.0)) {
        // the exact quantile is beyond the doubles
        EXPECT_TRUE(std::isinf(got)) << where(f, p) << " = " << hex(got) << ", want an infinity";
    }
    return decided;
}

// ---------------------------------------------------------------------------
// The vector steps of each function (cdf/array_kernels.h, Method), composed
// from the path's own elementary functions: which elements they keep, and
// what they give those.

// The range tests of the vector steps, one bit each.
constexpr unsigned kGateB = 1, // b
    kGateA = 2,                // a (|a| for P to lnQ and the quantiles)
    kGateX = 4,                // |x|
    kGateProduct = 8,          // |a x| <= 638
    kGateW = 16,               // w below the function's limit
    kGateFirst = 32,           // the probability or log-probability (and b != -lp)
    kGateQuotient = 64;        // the exponents of b and t within 1021 of each other
constexpr unsigned kAllGates = 127;

struct Vector {
    unsigned passed = 0; // the range tests it passes
    bool kept = false;   // all of them: the element takes the vector steps
    bool known = false;  // value holds what the steps give it (also where the ranges leave it out)
    double value = 0.0;
};

using Values = std::vector<double>;

// The path's elementary function e of each x, in one call.
Values elementary(Path path, kvt_detail::Elementary e, const Values& x)
{
    Values r(x.size());
    kvt_detail::elementary(path, e, x.data(), r.data(), x.size());
    return r;
}

// ln(1 - e^z) for each z in [-708, -2^-60] as the path forms it: -(E + E^2
// / 2) with E = e^z below z = -32; above, the log of the two parts of
// expm1(z), which the path does not export, taken from lnQ's vector steps at
// an exact w = -z (x = 2^-56 and a = 1, so that exp(-a x) rounds to 1), the
// same function of the same z, where from_lnq is set, and left unknown
// (false in known) otherwise.
Values log_one_minus_exp(Path path, const Values& z, bool from_lnq, std::vector<bool>& known)
{
    const std::size_t n = z.size();
    const Values e = elementary(path, kvt_detail::Elementary::exp_ordinary, z);
    Values in(n, 0x1p-56), a(n, 1.0), b(n), near(n);
    for (std::size_t i = 0; i < n; ++i) {
        b[i] = -z[i];
    }
    if (from_lnq) {
        kvt_detail::gumbel1_array(path, F::lnQ, in.data(), a.data(), b.data(), 1, near.data(), n);
    }
    Values t(n);
    known.assign(n, true);
    for (std::size_t i = 0; i < n; ++i) {
        const double es = e[i] < 0x1p-60 ? 0.0 : e[i];
        t[i] = z[i] < -32.0 ? -(e[i] + (0.5 * es) * es) : near[i];
        known[i] = z[i] < -32.0 || from_lnq;
    }
    return t;
}

// What the vector steps give each point (also where their ranges leave it
// out, where it shows what a wider range would give), and whether they keep
// it, each step over all the points at once.
std::vector<Vector> vector_steps(Path path, F f, const std::vector<Point>& ps)
{
    using E = kvt_detail::Elementary;
    const std::size_t n = ps.size();
    const auto ev = [path](E e, const Values& x) { return elementary(path, e, x); };
    std::vector<Vector> out(n);
    Values first(n), a(n), b(n), t(n), u(n);
    for (std::size_t i = 0; i < n; ++i) {
        first[i] = ps[i][0], a[i] = ps[i][1], b[i] = ps[i][2];
    }
    if (!is_quantile(f)) {
        Values y(n), w(n), minus_w(n);
        for (std::size_t i = 0; i < n; ++i) {
            y[i] = minus_product(first[i], a[i]);
        }
        const Values e = ev(E::exp_ordinary, y);
        const double limit = f == F::hazard                              ? ranges::kFiniteExpm1
                             : (f == F::P || f == F::lnQ || f == F::pdf) ? ranges::kNormalExp
                                                                         : HUGE_VAL;
        for (std::size_t i = 0; i < n; ++i) {
            w[i] = b[i] * e[i];
            minus_w[i] = -w[i];
            const bool a_in = is_density(f) ? within(bits(a[i]), k2m511, k2p511)
                                            : within(magnitude(a[i]), k2m511, k2p511);
            out[i].passed = (within(bits(b[i]), k2m100, k2p100) ? kGateB : 0) |
                            (a_in ? kGateA : 0) |
                            (within(magnitude(first[i]), k2m511, k2p511) ? kGateX : 0) |
                            (std::fabs(y[i]) <= kCommonProduct ? kGateProduct : 0) |
                            (w[i] < limit ? kGateW : 0) | kGateFirst | kGateQuotient;
            out[i].kept = out[i].passed == kAllGates;
            out[i].known = true;
        }
        Values r(n);
        std::vector<bool> known;
        if (f == F::P || f == F::pdf) {
            r = ev(E::exp_ordinary, minus_w);
        } else if (f == F::Q) {
            r = ev(E::expm1_nonpositive, minus_w);
        } else if (f == F::lnQ) {
            r = log_one_minus_exp(path, minus_w, false, known);
            // for a normal w below 2^-800 the parts of expm1(-w) are -w and 0
            // (w^2 / 2 is below the smallest subnormal), so ln(1 - e^-w) is
            // the log of w with no correction
            const Values log_w = ev(E::log_normal, w);
            for (std::size_t i = 0; i < n; ++i) {
                if (w[i] >= DBL_MIN && w[i] < 0x1p-800) {
                    r[i] = log_w[i];
                    known[i] = true;
                }
            }
        } else if (f == F::lnpdf) {
            r = ev(E::log_normal, w);
            u = ev(E::log_normal, a);
        } else if (f == F::hazard) {
            r = ev(E::expm1, w);
        }
        for (std::size_t i = 0; i < n; ++i) {
            switch (f) {
            case F::P:
                out[i].value = r[i];
                break;
            case F::Q:
                out[i].value = -r[i];
                break;
            case F::lnP:
                out[i].value = -w[i];
                break;
            case F::lnQ:
                out[i].value = r[i];
                out[i].known = known[i];
                break;
            case F::pdf:
                out[i].value = a[i] * (w[i] * r[i]);
                break;
            case F::lnpdf:
                out[i].value = (u[i] + r[i]) - w[i];
                break;
            default:
                out[i].value = a[i] * (w[i] / r[i]);
                break;
            }
        }
        return out;
    }
    // the quantiles: b in [DBL_MIN, DBL_MAX], |a| in [2^-1000, 2^512), the
    // first argument in its interval, then t = ln P
    std::vector<bool> known;
    if (f == F::Pinv) {
        t = ev(E::log_normal, first);
    } else if (f == F::Qinv) {
        for (std::size_t i = 0; i < n; ++i) {
            u[i] = -first[i];
        }
        t = ev(E::log1p_negative, u);
    } else if (f == F::lnPinv) {
        t = first;
    } else {
        t = log_one_minus_exp(path, first, true, known);
    }
    for (std::size_t i = 0; i < n; ++i) {
        bool first_in = false;
        if (f == F::Pinv || f == F::Qinv) {
            first_in = within(bits(first[i]), ranges::kQuantileProbability.first,
                              ranges::kQuantileProbability.past - 1);
        } else if (f == F::lnPinv) { /* and b != -lp, where the quantile is exactly 0 */
            first_in = within(bits(first[i]), ranges::kQuantileLogP.first, ranges::kQuantileLogP.past - 1) &&
                       bits(b[i]) != magnitude(first[i]);
        } else {
            first_in = within(bits(first[i]), ranges::kLogQ.first, ranges::kLogQ.past - 1);
        }
        // u = -b / t within (2^(d-1), 2^(d+1)) for d the difference of the exponents
        const int d = static_cast<int>(bits(b[i]) >> 52) - static_cast<int>(magnitude(t[i]) >> 52);
        out[i].passed =
            (within(bits(b[i]), ranges::kQuantileB.first, ranges::kQuantileB.past - 1) ? kGateB : 0) |
            (within(magnitude(a[i]), ranges::kQuantileA.first, ranges::kQuantileA.past - 1) ? kGateA : 0) |
            (first_in ? kGateFirst : 0) |
            (d >= -ranges::kQuotientExponents && d <= ranges::kQuotientExponents ? kGateQuotient : 0) | kGateX |
            kGateProduct | kGateW;
        out[i].kept = out[i].passed == kAllGates;
        out[i].known = true;
        u[i] = minus_quotient(b[i], t[i]);
    }
    const Values log_u = ev(E::log_normal, u);
    for (std::size_t i = 0; i < n; ++i) {
        out[i].value = log_u[i] / a[i];
    }
    return out;
}

// ---------------------------------------------------------------------------
// The table of edges.

// One edge: the double on it, the families it concerns, and the points
// that put an element at a stepped value v (the double on the edge, a
// neighbour, or a negation).  points(v, n) gives about n points per
// varied argument: few for the scalar checks, many as the pool from which
// the array checks take those whose vector steps give other bits than the
// scalar function (the only elements that can show which of the two an
// element got).  vector_points(path, v, n), where set, adds points for the
// array checks that put a value of the path's own steps (w = b exp(-a x)
// with the path's exp) exactly at v, or where the path's steps and the
// scalar function differ (a t made into the family's first argument, as
// for points).
struct Edge {
    const char* name;
    std::vector<F> families;
    double value;
    unsigned gate; // the range test of the vector steps it is an edge of (0: none)
    bool mirrored; // also -value and its neighbours
    std::vector<Point> (*points)(double v, int n);
    bool first_is_t = false; // the points' first argument is t = ln P (quantiles)
    std::vector<Point> (*vector_points)(Path path, double v, int n) = nullptr;
};

// n values evenly spread over [lo, hi]
std::vector<double> spread(double lo, double hi, int n)
{
    std::vector<double> all;
    for (int i = 0; i < n; ++i) {
        all.push_back(n == 1 ? lo : lo + (hi - lo) * i / (n - 1));
    }
    return all;
}

// n values spread by ratio over [lo, hi]
std::vector<double> log_spread(double lo, double hi, int n)
{
    std::vector<double> all;
    for (const double e : spread(std::log2(lo), std::log2(hi), n)) {
        all.push_back(std::exp2(e));
    }
    return all;
}

// The first argument of quantile family f whose t = ln P is t: P = e^t,
// Q = -expm1(t), lp = t, lq = ln(-expm1(t)).
double first_of_t(F f, double t)
{
    switch (f) {
    case F::Pinv:
        return std::exp(t);
    case F::Qinv:
        return -std::expm1(t);
    case F::lnPinv:
        return t;
    default:
        return std::log(-std::expm1(t));
    }
}

std::vector<Point> join(std::vector<Point> p, const std::vector<Point>& q)
{
    p.insert(p.end(), q.begin(), q.end());
    return p;
}

// Coefficients with long significands, so that a x and a w round (a power
// of two would make the density's two formulas one): 4/3, 0.7, 2.9, 1.1,
// and for more of them, 1 + k phi / 64.
std::vector<double> coefficients(int n)
{
    std::vector<double> all = {0x1.5555555555555p+0, 0x1.6666666666666p-1, 0x1.7333333333333p+1,
                               0x1.199999999999ap+0};
    for (int k = 1; static_cast<int>(all.size()) < n; ++k) {
        all.push_back(1.0 + k * 0x1.9e3779b97f4a8p-6);
    }
    all.resize(std::max(n, 1));
    return all;
}

// Multipliers from 2^-100 to 2.5 2^-100, where w = b exp(y) falls below
// 2^-1019 for y near -638: the corner where the slow path takes ln w as
// ln b - a x and the density as a w scaled, the common path log(w) and
// a (w exp(-w)).
std::vector<double> corner_multipliers(int n)
{
    std::vector<double> all;
    for (const double m : spread(1.0, 2.5, n)) {
        all.push_back(m * 0x1p-100);
    }
    return all;
}

// About n points (x, a, b) with -a x = y for y in [lo, hi], over four
// coefficients.
std::vector<Point> levels(double lo, double hi, int n, double b)
{
    std::vector<Point> all;
    for (const double a : coefficients(4)) {
        for (const double y : spread(lo, hi, std::max(n / 4, 2))) {
            all.push_back({-y / a, a, b});
        }
    }
    return all;
}

// x with (-a) x = y exactly, from the doubles next to -y / a.
std::optional<double> level_for(double y, double a)
{
    const double x0 = -y / a;
    for (const double x : {x0, std::nextafter(x0, -HUGE_VAL), std::nextafter(x0, HUGE_VAL)}) {
        if (minus_product(x, a) == y) {
            return x;
        }
    }
    return std::nullopt;
}

// The points with -a x = y exactly and b e = w exactly for e = exp(y) as
// `exp` rounds it, for n values of y in [lo, hi] and coefficients a times
// scale, where such doubles exist.
std::vector<Point> exact_w(double w, double lo, double hi, int n, double scale,
                           double (*exp)(double))
{
    std::vector<Point> all;
    for (const double a0 : coefficients(2)) {
        const double a = a0 * scale;
        for (const double y0 : spread(lo, hi, n)) {
            const auto x = level_for(y0, a);
            if (!x) {
                continue;
            }
            const double e = exp(y0);
            double b = w / e;
            for (int i = 0; i < 8 && b * e != w; ++i) {
                b = std::nextafter(b, b * e < w ? HUGE_VAL : -HUGE_VAL);
            }
            if (b * e == w) {
                all.push_back({*x, a, b});
            }
        }
    }
    return all;
}

double platform_exp(double y)
{
    return std::exp(y);
}

// The points with a x = v exactly for n coefficients, each with the
// multipliers bs in turn.
std::vector<Point> exact_product(double v, int n, const std::vector<double>& bs)
{
    std::vector<Point> all;
    int i = 0;
    for (const double a : coefficients(n)) {
        if (const auto x = level_for(-v, a)) {
            all.push_back({*x, a, bs[i++ % bs.size()]});
        }
    }
    return all;
}

// w = b exactly (x = 2^-56, so that exp(-a x) rounds to 1 for a up to 3.9,
// on the scalar and the vector steps alike), for n values of a.
std::vector<Point> w_is_b(double b, int n)
{
    std::vector<Point> all;
    for (const double a : spread(0.5, 3.9, n)) {
        all.push_back({0x1p-56, a, b});
    }
    return all;
}

// Up to n points with w = v exactly on the path's steps, b vexp(y) = v,
// for y where the path's exp and the platform's differ, so that the scalar
// function's w is another double.
std::vector<Point> vector_w(Path path, double v, int n)
{
    const Values ys = spread(-30.0, 30.0, 1 << 15);
    const Values es = elementary(path, kvt_detail::Elementary::exp_ordinary, ys);
    std::vector<Point> all;
    for (std::size_t i = 0; i < ys.size() && static_cast<int>(all.size()) < n; ++i) {
        if (same_double(es[i], std::exp(ys[i]))) {
            continue;
        }
        double b = v / es[i];
        for (int k = 0; k < 8 && b * es[i] != v; ++k) {
            b = std::nextafter(b, b * es[i] < v ? HUGE_VAL : -HUGE_VAL);
        }
        if (b * es[i] == v) {
            all.push_back({-ys[i], 1.0, b});
        }
    }
    return all;
}

// Up to n points at the fixed argument (x when fixed_is_x, a otherwise)
// with y = -a x in [lo, hi] where the path's exp and the platform's differ,
// the other argument made from y, and b.
std::vector<Point> product_differs(Path path, double fixed, bool fixed_is_x, double lo, double hi,
                                   double b, int n)
{
    const Values ys0 = spread(lo, hi, 1 << 15);
    Values others(ys0.size()), ys(ys0.size());
    for (std::size_t i = 0; i < ys0.size(); ++i) {
        others[i] = -ys0[i] / fixed;
        ys[i] = fixed_is_x ? minus_product(fixed, others[i]) : minus_product(others[i], fixed);
    }
    const Values es = elementary(path, kvt_detail::Elementary::exp_ordinary, ys);
    std::vector<Point> all;
    for (std::size_t i = 0; i < ys.size() && static_cast<int>(all.size()) < n; ++i) {
        if (!same_double(es[i], std::exp(ys[i]))) {
            all.push_back(fixed_is_x ? Point{fixed, others[i], b} : Point{others[i], fixed, b});
        }
    }
    return all;
}

// Up to n points (x, 1, b), x = -y, for y in [lo, hi] where the path's exp
// and the platform's round differently: there w, and with it each
// function of w, differs between the vector steps and the scalar function.
std::vector<Point> exp_differs(Path path, double b, double lo, double hi, int n)
{
    const Values ys = spread(lo, hi, 1 << 15);
    const Values es = elementary(path, kvt_detail::Elementary::exp_ordinary, ys);
    std::vector<Point> all;
    for (std::size_t i = 0; i < ys.size() && static_cast<int>(all.size()) < n; ++i) {
        if (!same_double(es[i], std::exp(ys[i]))) {
            all.push_back({-ys[i], 1.0, b});
        }
    }
    return all;
}

// Quantile points: n values of t in [lo, hi] (made into each family's first
// argument, Edge::first_is_t) with a and b.
std::vector<Point> at_t(double lo, double hi, int n, double a, double b)
{
    std::vector<Point> all;
    for (const double t : spread(lo, hi, n)) {
        all.push_back({t, a, b});
    }
    return all;
}

// Up to n quantile points (t, a, b), t in [lo, hi], where the path's log of
// u = -b / t and the platform's round differently: there the tail step,
// and with it each quantile, differs between the vector steps and the
// scalar function.
std::vector<Point> quotient_differs(Path path, double b, double lo, double hi, int n)
{
    constexpr double a = 1.25;
    const Values ts = spread(lo, hi, 1 << 17);
    Values us(ts.size());
    for (std::size_t i = 0; i < ts.size(); ++i) {
        us[i] = minus_quotient(b, ts[i]);
    }
    const Values logs = elementary(path, kvt_detail::Elementary::log_normal, us);
    std::vector<Point> all;
    for (std::size_t i = 0; i < ts.size() && static_cast<int>(all.size()) < n; ++i) {
        if (!same_double(logs[i] / a, std::log(us[i]) / a)) {
            all.push_back({ts[i], a, b});
        }
    }
    return all;
}

// Up to n points (v, 1, b), a x = v exactly, for b in [2^-100, 2^100]
// where the log of w = b exp(-v) on the path's steps and the scalar lnQ
// round differently (a w below 2^-800, for v near 638).
std::vector<Point> log_w_differs(Path path, double v, int n)
{
    const Values bs = log_spread(0x1p-100, 0x1p100, 1 << 16);
    const double e = elementary(path, kvt_detail::Elementary::exp_ordinary, {-v})[0];
    Values ws(bs.size());
    for (std::size_t i = 0; i < bs.size(); ++i) {
        ws[i] = bs[i] * e;
    }
    const Values logs = elementary(path, kvt_detail::Elementary::log_normal, ws);
    std::vector<Point> all;
    for (std::size_t i = 0; i < bs.size() && static_cast<int>(all.size()) < n; ++i) {
        if (ws[i] < 0x1p-800 && !same_double(logs[i], kvt_cdf_gumbel1_lnQ(v, 1.0, bs[i]))) {
            all.push_back({v, 1.0, bs[i]});
        }
    }
    return all;
}

// The first argument with n multipliers in [lo, hi].
std::vector<Point> with_multipliers(double first, double a, double lo, double hi, int n)
{
    std::vector<Point> all;
    for (const double b : log_spread(lo, hi, n)) {
        all.push_back({first, a, b});
    }
    return all;
}

constexpr F kDistributionFamilies[] = {F::P, F::Q, F::lnP, F::lnQ, F::pdf, F::lnpdf, F::hazard};

const std::vector<Edge>& edges()
{
    const std::vector<F> x_families(std::begin(kDistributionFamilies),
                                    std::end(kDistributionFamilies));
    const std::vector<F> quantiles = {F::Pinv, F::Qinv, F::lnPinv, F::lnQinv};
    static const std::vector<Edge> all = {
        // b on the common path (scalar) and on the vector steps: with y near
        // -638 (w below 2^-1019), and with w in (32, 708), where the vector
        // steps take ln(1 - e^-w) in its far form
        {"b = 2^-100, the lowest b of the common path", x_families, ranges::kCommonB.lo, kGateB, true,
         [](double b, int n) {
             return join(levels(-637.95, -637.05, n, b), levels(73.0, 75.7, n / 3, b));
         },
         false,
         [](Path path, double b, int n) { return exp_differs(path, b, 30.0, 75.0, n / 16); }},
        {"b = 2^100, the highest b of the common path", x_families, ranges::kCommonB.hi, kGateB, true,
         [](double b, int n) {
             return join(levels(-65.5, -63.0, n / 2, b), levels(637.1, 637.9, n / 2, b));
         },
         false,
         [](Path path, double b, int n) { return exp_differs(path, b, -105.0, -62.0, n / 16); }},
        // |a| and |x|: a x from 2^-1022 (both at 2^-511) up to 638 (b = 40
        // keeps w near 40 where a x is small; in the corner below 2^-1019
        // where it is near 638)
        {"|a| = 2^-511, the lowest |a| of the common path", x_families, ranges::kCommonFactor.lo, kGateA, true,
         [](double a, int n) {
             std::vector<Point> all;
             for (const double x : log_spread(0x1p-511, 0x1p511, n / 2)) {
                 all.push_back({x, a, 40.0});
                 all.push_back({-x, a, 0.3});
             }
             return all;
         },
         false,
         [](Path path, double a, int n) {
             return join(product_differs(path, a, false, -1.0, -0x1p-30, 40.0, n / 16),
                         product_differs(path, a, false, 0x1p-30, 1.0, 0.3, n / 16));
         }},
        {"|a| = 2^511, the highest |a| of the common path", x_families, 0x1p511, kGateA, true,
         [](double a, int n) {
             std::vector<Point> all;
             for (const double m : log_spread(1.0, 600.0, n / 4)) {
                 all.push_back({m * 0x1p-511, a, 40.0});
                 all.push_back({-m * 0x1p-511, a, 0.3});
             }
             for (const double m : spread(637.25, 637.95, std::max(n / 16, 2))) {
                 for (const double b : corner_multipliers(8)) {
                     all.push_back({m * 0x1p-511 * (a < 0.0 ? -1.0 : 1.0), a, b});
                 }
             }
             return all;
         },
         false,
         [](Path path, double a, int n) {
             return join(product_differs(path, a, false, -600.0, -1.0, 40.0, n / 16),
                         product_differs(path, a, false, 1.0, 60.0, 0.3, n / 16));
         }},
        {"|x| = 2^-511, the lowest |x| of the common path", x_families, ranges::kCommonFactor.lo, kGateX, true,
         [](double x, int n) {
             std::vector<Point> all;
             for (const double a : log_spread(0x1p-511, 0x1p511, n / 2)) {
                 all.push_back({x, a, 40.0});
                 all.push_back({x, -a, 0.3});
             }
             return all;
         },
         false,
         [](Path path, double x, int n) {
             // y of the sign that makes a positive, for the density too
             const double s = x < 0.0 ? 1.0 : -1.0;
             return join(product_differs(path, x, true, s * 0x1p-30, s * 1.0, 40.0, n / 16),
                         product_differs(path, x, true, -s * 0x1p-30, -s * 1.0, 0.3, n / 16));
         }},
        {"|x| = 2^511, the highest |x| of the common path", x_families, 0x1p511, kGateX, true,
         [](double x, int n) {
             std::vector<Point> all;
             for (const double m : log_spread(1.0, 600.0, n / 4)) {
                 all.push_back({x, m * 0x1p-511, 40.0});
                 all.push_back({x, -m * 0x1p-511, 0.3});
             }
             for (const double m : spread(637.25, 637.95, std::max(n / 16, 2))) {
                 for (const double b : corner_multipliers(8)) {
                     all.push_back({x, m * 0x1p-511 * (x < 0.0 ? -1.0 : 1.0), b});
                 }
             }
             return all;
         },
         false,
         [](Path path, double x, int n) {
             const double s = x < 0.0 ? 1.0 : -1.0;
             return join(product_differs(path, x, true, s * 600.0, s * 1.0, 40.0, n / 16),
                         product_differs(path, x, true, -s * 60.0, -s * 1.0, 0.3, n / 16));
         }},
        // the product, exactly on the edge: a x = +-638 and its neighbours,
        // with b in the corner below 2^-1019 and beyond
        {"|a x| = 638, the limit of the common path and of the vector steps", x_families,
         ranges::kCommonProduct,
         kGateProduct, true,
         [](double v, int n) {
             std::vector<double> bs = corner_multipliers(12);
             const Values more = log_spread(0x1p-99, 0x1p100, 61);
             bs.insert(bs.end(), more.begin(), more.end());
             return exact_product(v, n, bs);
         },
         false,
         // lnQ of a tiny w: on the guarded steps (w below 2^-60) at a x = 638
         [](Path path, double v, int n) { return log_w_differs(path, v, n / 16); }},
        // w exactly on the edge: w = b (x = 2^-56), or w = b exp(y) for y
        // away from 0 where the formulas on either side round differently
        {"w = 708: P, lnQ and the density on the vector steps, the density's common path",
         x_families, ranges::kNormalExp, kGateW, false, w_is_b, false, vector_w},
        {"w = 709: the hazard on the vector steps and its common path", x_families, ranges::kFiniteExpm1, kGateW,
         false, w_is_b, false, vector_w},
        {"w = 708 on the slow path (|a| above 2^511): the density's limit", x_families, ranges::kNormalExp, 0,
         false,
         [](double w, int n) {
             return exact_w(w, -2.0, -0.5, std::min(n, 48), 0x1p512, platform_exp);
         }},
        {"w = 709 on the slow path (|a| above 2^511): the hazard's limit", x_families, ranges::kFiniteExpm1, 0,
         false,
         [](double w, int n) {
             return exact_w(w, -2.0, -0.5, std::min(n, 48), 0x1p512, platform_exp);
         }},
        {"w = 2^-1019: below it ln w is ln b - a x and the density a w scaled", x_families,
         kHeldBelow, 0, false,
         [](double w, int n) {
             return join(w_is_b(w, std::min(n, 48)),
                         exact_w(w, -20.0, 15.0, std::min(n, 48), 1.0, platform_exp));
         }},
        {"w = 32: ln(1 - e^-w) takes its far form above on the vector steps",
         {F::lnQ},
         32.0,
         kGateW,
         false,
         w_is_b,
         false,
         vector_w},
        {"w = ln 2: the two forms of lnQ", {F::lnQ}, kLn2, 0, false, w_is_b},
        // the slow path's other classifications
        {"b = DBL_MIN, the lowest b of the plain product", x_families, DBL_MIN, 0, true,
         [](double b, int n) {
             return join(levels(-5.0, 5.0, std::min(n, 48) / 2, b),
                         levels(600.0, 707.5, std::min(n, 48) / 2, b));
         }},
        {"|a x| = 708, the plain product's limit", x_families, 708.0, 0, true,
         [](double v, int n) {
             return exact_product(v, std::min(n, 48),
                                  {0x1p-200, 0x1p-101, 0x1p101, 0x1p200, 1e-300});
         }},
        {"a x = 2^-1022 in exponents: counted as 0 below", x_families, 0x1p-422, 0, true,
         [](double x, int) {
             return std::vector<Point>{
                 {x, 0x1p-600, 40.0}, {x, 0x1.8p-600, 0.3}, {x, 0x1p-600, 0x1p-300}};
         }},
        {"a x = 2^1023 in exponents: saturated above", x_families, 0x1p423, 0, true,
         [](double x, int) {
             return std::vector<Point>{
                 {x, 0x1p600, 40.0}, {x, 0x1.8p600, 0x1p-300}, {x, 0x1p600, 0x1p300}};
         }},
        {"w at 2^1000 in exponents: P, Q, lnQ, the density and the hazard hold it above",
         x_families, 0x1p999, 0, false,
         [](double b, int) {
             return std::vector<Point>{
                 {0x1p-56, 1.0, b}, {-1.0, 1.0, b}, {-100.0, 1.0, b}, {-600.0, 1.0, b}};
         }},
        {"w at 2^-1000 in exponents: P holds it below",
         {F::P, F::Q, F::lnP},
         0x1p-1002,
         0,
         false,
         [](double b, int) {
             return std::vector<Point>{{0x1p-56, 1.0, b}, {-1.0, 1.0, b}, {1.0, 1.5, b}};
         }},
        {"|a x| = 2000, where the scaling clamps it", x_families, 2000.0, 0, true,
         [](double x, int) {
             return std::vector<Point>{
                 {x, 1.0, 0x1p-1074}, {x, 1.0, 1e-300}, {x, 1.0, DBL_MAX}, {x, 2.0, 1.0}};
         }},

        // the quantiles
        {"P, Q = DBL_MIN, the lowest probability of the vector steps",
         {F::Pinv, F::Qinv},
         DBL_MIN,
         kGateFirst,
         true,
         [](double p, int n) { return with_multipliers(p, 1.25, 0.1, 10.0, 4 * n); }},
        {"P, Q = 1, above the highest probability of the vector steps",
         {F::Pinv, F::Qinv},
         1.0,
         kGateFirst,
         false,
         [](double p, int n) { return with_multipliers(p, 1.25, 0.1, 10.0, 4 * n); }},
        {"P, Q = 2^-1074, the lowest probability of the common path",
         {F::Pinv, F::Qinv},
         0x1p-1074,
         0,
         true,
         [](double p, int) {
             return std::vector<Point>{{p, 1.25, 0.8}, {p, -0.5, 3.0}};
         }},
        {"b = DBL_MIN, the lowest b of the quantiles' vector steps", quantiles, ranges::kQuantileB.lo, kGateB,
         true,
         [](double b, int n) {
             // |t| below 1/2 keeps the exponents of b and t within 1021 of
             // each other for the subnormal b below DBL_MIN too
             return join(at_t(-0.97, -0.53, n / 2, 1.25, b), at_t(-0.47, -0.03, n / 2, 1.25, b));
         },
         true, [](Path path, double b, int n) { return quotient_differs(path, b, -0.47, -0.03, n / 16); }},
        {"b = DBL_MAX, the highest b of the quantiles' vector steps", quantiles, ranges::kQuantileB.hi, kGateB,
         false, [](double b, int n) { return at_t(-7.9, -4.1, n, 1.25, b); }, true},
        {"|a| = 2^-1000, the lowest |a| of the quantiles' vector steps", quantiles, ranges::kQuantileA.lo,
         kGateA, true, [](double a, int n) { return at_t(-7.9, -0.53, n, a, 0.8); }, true},
        {"|a| = 2^512, above the highest |a| of the quantiles' vector steps", quantiles,
         std::nextafter(ranges::kQuantileA.hi, HUGE_VAL),
         kGateA, true, [](double a, int n) { return at_t(-7.9, -0.53, n, a, 0.8); }, true},
        // the exponents of b and t differ by d: b = 2^1021 is the lowest b
        // with d = 1022 for |t| in [1/2, 1), b = 2^-1019 the lowest with
        // d = -1021 for |t| in [4, 8)
        {"d = 1021, the largest exponent difference of b and t on the vector steps", quantiles,
         0x1p1021, kGateQuotient, false,
         [](double b, int n) { return at_t(-0.97, -0.53, n, 1.25, b); }, true},
        {"d = -1021, the smallest exponent difference of b and t on the vector steps", quantiles,
         0x1p-1019, kGateQuotient, false,
         [](double b, int n) { return at_t(-7.9, -4.1, n, 1.25, b); }, true},
        // the quotient u = -b / t of the scalar quantiles at the ends of
        // [DBL_MIN, DBL_MAX): lp = -1/2 makes u = 2 b exactly
        {"u = DBL_MIN, the lowest quotient whose logarithm is not split",
         {F::lnPinv},
         0x1p-1023,
         0,
         false,
         [](double b, int) {
             return std::vector<Point>{{-0.5, 1.25, b}, {-0.5, -3.0, b}};
         }},
        {"u = DBL_MAX, the lowest quotient whose logarithm is split again",
         {F::lnPinv},
         0x1.fffffffffffffp+1022,
         0,
         false,
         [](double b, int) {
             return std::vector<Point>{{-0.5, 1.25, b}, {-0.5, -3.0, b}};
         }},
        // the log-probabilities
        {"lp = -DBL_MIN, the highest lp of the vector steps",
         {F::lnPinv},
         ranges::kQuantileLogP.hi,
         kGateFirst,
         false,
         [](double lp, int n) { return with_multipliers(lp, 1.25, 0.1, 0.9, 4 * n); }},
        {"lp = -DBL_MAX, the lowest lp of the vector steps",
         {F::lnPinv},
         ranges::kQuantileLogP.lo,
         kGateFirst,
         false,
         [](double lp, int n) { return with_multipliers(lp, 1.25, 4.0, 1e300, 4 * n); }},
        {"lp = -2^-1074, the highest lp of the common path",
         {F::lnPinv},
         -0x1p-1074,
         0,
         false,
         [](double lp, int) {
             return std::vector<Point>{{lp, 1.25, 0.8}, {lp, 1.25, 0x1p-1074}};
         }},
        {"lq = -708, the lowest lq where e^lq is formed",
         {F::lnQinv},
         ranges::kLogQ.lo,
         kGateFirst,
         false,
         [](double lq, int n) {
             return join(with_multipliers(lq, 1.25, 0x1p-10, 0x1p-2, 4 * n), {{lq, 1.25, 2.0}});
         }},
        {"lq = -2^-60, the highest lq where 1 - e^lq is formed",
         {F::lnQinv},
         ranges::kLogQ.hi,
         kGateFirst,
         false,
         [](double lq, int n) { return with_multipliers(lq, 1.25, 0.1, 10.0, 4 * n); }},
        {"lq = -ln 2, the two forms of ln(1 - e^lq)",
         {F::lnQinv},
         -kLn2,
         0,
         false,
         [](double lq, int n) { return with_multipliers(lq, 1.25, 0.1, 10.0, 4 * n); }},
        {"lq = -32: ln(1 - e^lq) takes its far form below on the vector steps",
         {F::lnQinv},
         -32.0,
         0,
         false,
         [](double lq, int n) { return with_multipliers(lq, 1.25, 0.1, 10.0, 4 * n); }},
    };
    return all;
}

// The stepped values of an edge: the double on it and its neighbours, and
// their negations for a mirrored edge.
std::vector<double> stepped(const Edge& e)
{
    std::vector<double> all;
    for (const double v :
         {std::nextafter(e.value, -HUGE_VAL), e.value, std::nextafter(e.value, HUGE_VAL)}) {
        all.push_back(v);
        if (e.mirrored) {
            all.push_back(-v);
        }
    }
    return all;
}

// The points of an edge at v for family f, a t made into the family's
// first argument.
std::vector<Point> points_of(const Edge& e, double v, F f, int n)
{
    std::vector<Point> all = e.points(v, n);
    if (e.first_is_t) {
        for (Point& p : all) {
            p[0] = first_of_t(f, p[0]);
        }
    }
    return all;
}

// ---------------------------------------------------------------------------
// Scalar functions.

// Points per varied argument of an edge for the scalar checks, and in the
// pool of the array checks (fewer under an emulator, where each MPFR
// reference costs a hundred times more).
#if defined(KVT_EMULATED)
constexpr int kScalarPoints = 12, kPoolPoints = 1024;
#else
constexpr int kScalarPoints = 48, kPoolPoints = 8192;
#endif

TEST(PathEdges, ScalarResultsAgainstMpfrAndTheFlagRule)
{
    long calls = 0, decided = 0, stepwise_calls = 0;
    int faults = 0;
    for (const Edge& e : edges()) {
        SCOPED_TRACE(e.name);
        for (const double v : stepped(e)) {
            for (const F f : e.families) {
                const std::vector<Point> points = points_of(e, v, f, kScalarPoints);
                EXPECT_GE(points.size(), 2u)
                    << name_of(f) << " at " << hex(v) << ": too few points";
                for (const Point& p : points) {
                    Rounded probe;
                    bool split = false;
                    const bool has_steps =
                        (is_quantile(f) ? quantile_steps(f, p[0], p[1], p[2], probe, split)
                                        : distribution_steps(f, p[0], p[1], p[2], probe))
                            .has_value();
                    ++calls;
                    stepwise_calls += has_steps;
                    decided += check_scalar_value(f, p);
                    if (const char* fault = flag_fault(f, p); fault != nullptr && ++faults <= 20) {
                        ADD_FAILURE() << where(f, p) << ": " << fault;
                    }
                }
            }
        }
    }
    EXPECT_EQ(faults, 0);
    // the bit-exact check must not be vacuous
    EXPECT_GT(decided, stepwise_calls * 3 / 4)
        << "too few calls with correctly rounded platform functions";
    std::printf(
        "%ld scalar calls on the edges, %ld of them bit for bit against the documented steps\n",
        calls, decided);
}

// ---------------------------------------------------------------------------
// Array functions: each vector path by name, and the public functions.

struct ArrayRoute {
    std::string name;
    Path model; // the path whose steps the elements take (scalar: none)
    bool public_functions;
    Path path; // the path called by name
};

std::vector<ArrayRoute> routes()
{
    std::vector<ArrayRoute> all;
    for (const Path p : kvt_test::available_paths()) {
        all.push_back({kvt_test::path_name(p), p, false, p});
    }
    all.push_back({"public", kvt_detail::best_path(), true, kvt_detail::best_path()});
    return all;
}

using ArrayForm = void (*)(const double*, double*, size_t, double, double);
using ArrayFormAb = void (*)(const double*, const double*, const double*, double*, size_t);

void call_array(const ArrayRoute& route, F f, bool per_element, const std::vector<double>& in,
                const std::vector<double>& a, const std::vector<double>& b,
                std::vector<double>& out)
{
    static const ArrayForm forms[] = {
        kvt_cdf_gumbel1_P_array,      kvt_cdf_gumbel1_Q_array,     kvt_cdf_gumbel1_Pinv_array,
        kvt_cdf_gumbel1_Qinv_array,   kvt_cdf_gumbel1_lnP_array,   kvt_cdf_gumbel1_lnQ_array,
        kvt_cdf_gumbel1_pdf_array,    kvt_cdf_gumbel1_lnpdf_array, kvt_cdf_gumbel1_hazard_array,
        kvt_cdf_gumbel1_lnPinv_array, kvt_cdf_gumbel1_lnQinv_array};
    static const ArrayFormAb forms_ab[] = {
        kvt_cdf_gumbel1_P_array_ab,      kvt_cdf_gumbel1_Q_array_ab,
        kvt_cdf_gumbel1_Pinv_array_ab,   kvt_cdf_gumbel1_Qinv_array_ab,
        kvt_cdf_gumbel1_lnP_array_ab,    kvt_cdf_gumbel1_lnQ_array_ab,
        kvt_cdf_gumbel1_pdf_array_ab,    kvt_cdf_gumbel1_lnpdf_array_ab,
        kvt_cdf_gumbel1_hazard_array_ab, kvt_cdf_gumbel1_lnPinv_array_ab,
        kvt_cdf_gumbel1_lnQinv_array_ab};
    const int i = static_cast<int>(f);
    if (route.public_functions) {
        if (per_element) {
            forms_ab[i](in.data(), a.data(), b.data(), out.data(), in.size());
        } else {
            forms[i](in.data(), out.data(), in.size(), a[0], b[0]);
        }
    } else {
        kvt_detail::gumbel1_array(route.path, f, in.data(), a.data(), b.data(), per_element ? 1 : 0,
                                  out.data(), in.size());
    }
}

constexpr int kFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT;

// An ordinary element of each family: on the vector steps, away from
// every edge (for the distribution functions w = 0.8 e^5, where
// ln(1 - e^-w) takes its far form).
Point ordinary(F f)
{
    switch (f) {
    case F::Pinv:
    case F::Qinv:
        return {0.3, 1.25, 0.8};
    case F::lnPinv:
        return {-1.2, 1.25, 0.8};
    case F::lnQinv:
        return {-40.0, 1.25, 0.8};
    default:
        return {-4.0, 1.25, 0.8};
    }
}

// What an element of an array must be, and the flags and errno of its
// scalar call.
struct Expected {
    Point p;
    double scalar = 0.0;
    Vector vector;
    int flags = 0;
    bool errno_set = false;
};

Expected expect(const ArrayRoute& route, F f, const Point& p)
{
    Expected e;
    e.p = p;
    std::feclearexcept(FE_ALL_EXCEPT);
    errno = 0;
    volatile double v0 = p[0], va = p[1], vb = p[2];
    volatile double r = scalar_of(f)(v0, va, vb);
    e.scalar = r;
    e.flags = std::fetestexcept(kFlags);
    e.errno_set = errno != 0;
    errno = 0;
    if (route.model != Path::scalar) {
        e.vector = vector_steps(route.model, f, {p})[0];
    }
    return e;
}

// One element against its expectation; returns false on a fault.
bool element_as_expected(F f, const Expected& e, double got, std::string& why)
{
    if (!e.vector.kept) {
        if (!same_double(got, e.scalar)) {
            why = "left to the scalar function, whose result is " + hex(e.scalar);
            return false;
        }
        return true;
    }
    if (e.vector.known) {
        if (!same_double(got, e.vector.value)) {
            why = "on the vector steps, which give " + hex(e.vector.value) + " (scalar " +
                  hex(e.scalar) + ")";
            return false;
        }
        return true;
    }
    const auto form = static_cast<kvt_oracle::Form>(static_cast<int>(f) - static_cast<int>(F::lnP));
    const auto m = kvt_oracle::form_measure(form, e.p[0], e.p[1], e.p[2], got);
    if (!(m.ulps <= m.allowed)) {
        why = "on the vector steps, outside the bound of the scalar function";
        return false;
    }
    return true;
}

class PathEdgesInArrays : public testing::TestWithParam<ArrayRoute> {};

// The points of an edge at v for family f that the array checks take: from
// the pool, the first few, the first six whose vector steps (on the route's
// path) give other bits than the scalar function (only those show which of
// the two an element got), and the first six of those that every other
// range test of the vector steps admits (there the edge's own test decides
// which of the two it gets).
std::vector<Expected> array_points(const ArrayRoute& route, const Edge& e, double v, F f,
                                   long& telling)
{
    std::vector<Point> pool = points_of(e, v, f, kPoolPoints);
    if (e.vector_points != nullptr && route.model != Path::scalar) {
        std::vector<Point> more = e.vector_points(route.model, v, kPoolPoints);
        if (e.first_is_t) {
            for (Point& p : more) {
                p[0] = first_of_t(f, p[0]);
            }
        }
        pool = join(pool, more);
    }
    const std::vector<Vector> steps = route.model != Path::scalar
                                          ? vector_steps(route.model, f, pool)
                                          : std::vector<Vector>(pool.size());
    std::vector<Expected> chosen;
    int told = 0, told_here = 0;
    for (std::size_t i = 0; i < pool.size() && (told < 6 || told_here < 6); ++i) {
        volatile double v0 = pool[i][0], va = pool[i][1], vb = pool[i][2];
        const double scalar = scalar_of(f)(v0, va, vb);
        const bool differs = steps[i].known && !same_double(steps[i].value, scalar);
        // an element outside another of the vector steps' ranges goes to the
        // scalar function whichever side of this edge it lies on
        const bool others_admit = e.gate == 0 || (steps[i].passed | e.gate) == kAllGates;
        const bool any = differs && told < 6, here = differs && others_admit && told_here < 6;
        if (any || here || i < 2) {
            told += any;
            told_here += here;
            chosen.push_back(expect(route, f, pool[i]));
        }
    }
    telling += told + told_here;
    return chosen;
}

// Each chosen point of each edge, at position 27 of a whole run of 64
// ordinary elements (block 3) and at position 67 of its remainder of 7, in
// both forms: the per-element form with the point's three arguments, and
// the form with a and b given once, where a and b are the point's for every
// element and the ordinary elements keep their first argument.
TEST_P(PathEdgesInArrays, EachElementAsTheDocumentedStepsAndTheFlagsOfTheScalarCalls)
{
    const ArrayRoute& route = GetParam();
    constexpr std::size_t kLength = 71, kInRun = 27, kInRemainder = 67;
    int faults = 0;
    long elements = 0, kept = 0, telling = 0;
    for (const Edge& e : edges()) {
        for (const double v : stepped(e)) {
            for (const F f : e.families) {
                for (const Expected& special : array_points(route, e, v, f, telling)) {
                    const Point& p = special.p;
                    for (const bool per_element : {true, false}) {
                        const Point o = ordinary(f);
                        const Point around = per_element ? o : Point{o[0], p[1], p[2]};
                        const Expected usual = expect(route, f, around);
                        std::vector<double> in(kLength, around[0]), a(kLength, around[1]),
                            b(kLength, around[2]);
                        for (const std::size_t at : {kInRun, kInRemainder}) {
                            in[at] = p[0];
                            a[at] = p[1];
                            b[at] = p[2];
                        }
                        std::vector<double> out(kLength);
                        std::feclearexcept(FE_ALL_EXCEPT);
                        errno = 0;
                        call_array(route, f, per_element, in, a, b, out);
                        const int flags = std::fetestexcept(kFlags);
                        const bool errno_set = errno != 0;
                        const std::string at = std::string(e.name) + ": " + where(f, p) +
                                               (per_element ? ", per element" : ", a and b once");
                        for (std::size_t i = 0; i < kLength; ++i) {
                            const bool is_special = i == kInRun || i == kInRemainder;
                            const Expected& want = is_special ? special : usual;
                            std::string why;
                            ++elements;
                            kept += want.vector.kept;
                            if (!element_as_expected(f, want, out[i], why) && ++faults <= 20) {
                                ADD_FAILURE() << at << ", element " << i << " (" << where(f, want.p)
                                              << ") = " << hex(out[i]) << ": " << why;
                            }
                        }
                        if (flags != (special.flags | usual.flags) && ++faults <= 20) {
                            ADD_FAILURE() << at << ": flags " << flags << ", the scalar calls' "
                                          << (special.flags | usual.flags);
                        }
                        if (errno_set != (special.errno_set || usual.errno_set) && ++faults <= 20) {
                            ADD_FAILURE() << at << ": errno " << (errno_set ? "set" : "kept")
                                          << " where the scalar calls "
                                          << (errno_set ? "keep" : "set") << " it";
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(faults, 0);
    std::printf(
        "%s: %ld elements, %ld of them on the vector steps; %ld edge points whose vector steps and "
        "scalar function differ\n",
        route.name.c_str(), elements, kept, telling);
}

INSTANTIATE_TEST_SUITE_P(Routes, PathEdgesInArrays, testing::ValuesIn(routes()),
                         [](const testing::TestParamInfo<ArrayRoute>& info) {
                             return info.param.name;
                         });

} // namespace
