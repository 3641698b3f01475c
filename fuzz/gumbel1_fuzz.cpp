// SPDX-License-Identifier: MIT
// libFuzzer target for the type-1 Gumbel quantiles and distribution
// functions.
//
// Input: 24 bytes, the bit patterns of (p, a, b), used both as a
// probability for the quantiles and as a level x for P and Q.  Every call is
// checked against properties that must hold for any input, not against
// values.  Quantiles:
//   - the end points give their infinities whatever a and b are;
//   - NaN exactly where the documented rules produce it;
//   - monotone in p for positive a and b;
//   - the two tails agree where 1 - p is exact;
//   - negating a negates the result (exact in the default mode, round to
//     nearest, in which the fuzzer runs);
//   - a finite result for p in (0, 1) with positive, finite, normal b and
//     a >= 2^-1000 (below that the quantile itself can exceed DBL_MAX).
// P and Q:
//   - NaN exactly where the documented rules produce it, results in [0, 1],
//     Q never -0;
//   - P(x, -a, b) and P(-x, a, b) equal bit for bit, the same for Q;
//   - P nondecreasing and Q nonincreasing in x for a > 0, b > 0;
//   - |P + Q - 1| within a few ulps where neither is tiny;
//   - the round trip: Pinv(P(x)) and Qinv(Q(x)) come back to x within the
//     bounds of the two functions combined.
// The log forms, the density and the hazard:
//   - lnP <= 0 and lnQ <= 0, NaN exactly where P and Q are; the density and
//     the hazard never negative, NaN where P is or a < 0;
//   - the sign symmetry of lnP and lnQ; lnP rising, lnQ falling in x;
//   - exp(lnQ) against Q where Q is normal, hazard Q against the density,
//     lnpdf against log(pdf), each within the bounds combined;
//   - the density against a centred difference of P where that is well
//     conditioned (w in [0.05, 20]);
//   - lnPinv(log P) = Pinv(P) bit for bit for P in [0, 1].
// Before fuzzing, every triple of the shared edge-input table and every line
// of the hard-input file is run through the same checks.

#include "accuracy.h"
#include "edge_inputs.h"
#include "hard_inputs.h"
#include "same_double.h"

#include <kvt_cdf.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Quantile = double (*)(double, double, double);
using kvt_test::same_double;

[[noreturn]] void fail(const char* property, bool upper, double p, double a, double b, double got)
{
    std::fprintf(stderr, "property '%s' fails: %s(%a, %a, %a) = %a\n", property,
                 upper ? "Qinv" : "Pinv", p, a, b, got);
    std::abort();
}

// The sign class of t: ln(p) for the lower tail, ln(1 - p) for the upper,
// for a p that is not an end point.
enum class Log { nan, negative, positive, plus_inf };

Log log_class(bool upper, double p)
{
    if (upper) { // t = log1p(-p)
        if (std::isnan(p) || p > 1.0) {
            return Log::nan;
        }
        if (p == -HUGE_VAL) {
            return Log::plus_inf;
        }
        return p > 0.0 ? Log::negative : Log::positive;
    }
    // t = log(p)
    if (std::isnan(p) || p < 0.0) {
        return Log::nan;
    }
    if (p == HUGE_VAL) {
        return Log::plus_inf;
    }
    return p < 1.0 ? Log::negative : Log::positive;
}

enum class Nan { yes, no, either };

// NaN rule for a probability that is not an end point and a finite, non-zero
// a: NaN exactly when ln(-b / t) is NaN.  The one input class left open is a
// negative b so tiny that -b / t underflows to -0, whose logarithm is -inf.
Nan nan_expected(bool upper, double p, double b)
{
    if (std::isnan(b)) {
        return Nan::yes;
    }
    switch (log_class(upper, p)) {
    case Log::nan:
        return Nan::yes;
    case Log::negative: // u = -b / t has the sign of b
        if (b < 0.0) {
            return b <= -0x1p-1000 ? Nan::yes : Nan::either;
        }
        return Nan::no;
    case Log::positive: // u has the sign of -b; a tiny quotient is split, and NaN too
        return b > 0.0 ? Nan::yes : Nan::no;
    case Log::plus_inf: // u = -b / inf: a signed zero, or NaN for infinite b
        return std::isinf(b) ? Nan::yes : Nan::no;
    }
    return Nan::either;
}

void check_tail(bool upper, double p, double a, double b)
{
    const Quantile f = upper ? kvt_cdf_gumbel1_Qinv : kvt_cdf_gumbel1_Pinv;
    const double x = f(p, a, b);
    const double plus_end = upper ? 0.0 : 1.0;
    const double minus_end = upper ? 1.0 : 0.0;

    if (p == plus_end || p == minus_end) {
        if (!same_double(x, p == plus_end ? HUGE_VAL : -HUGE_VAL)) {
            fail("end point", upper, p, a, b, x);
        }
        return;
    }

    if (!same_double(f(p, -a, b), -x)) {
        fail("sign symmetry in a", upper, p, a, b, x);
    }

    if (std::isnan(a) && !std::isnan(x)) {
        fail("NaN a gives NaN", upper, p, a, b, x);
    }
    if (std::isfinite(a) && a != 0.0) {
        const Nan want = nan_expected(upper, p, b);
        if (want != Nan::either && std::isnan(x) != (want == Nan::yes)) {
            fail("NaN exactly where the rules say", upper, p, a, b, x);
        }
    }

    const bool inside = p > 0.0 && p < 1.0;
    if (!inside || !(a > 0.0) || !(b > 0.0)) {
        return;
    }

    // Monotone: increasing in P for the lower tail, decreasing in Q for the
    // upper one, to the neighbouring double and to a point further on.
    for (double p2 : {std::nextafter(p, 1.0), p + (1.0 - p) / 2}) {
        if (p2 < 1.0 && p2 > p) {
            const double x2 = f(p2, a, b);
            if (upper ? x2 > x : x2 < x) {
                fail("monotone in p", upper, p2, a, b, x2);
            }
        }
    }

    if (std::isnormal(b) && std::isfinite(b) && a >= 0x1p-1000 && !std::isfinite(x)) {
        fail("finite inside (0, 1)", upper, p, a, b, x);
    }

    // Tails agree where the complement is exact (Sterbenz: always for
    // p >= 1/2; below that only when p has no bits under 2^-53).
    const double c = 1.0 - p;
    if (1.0 - c == p && a >= 0x1p-1000 && std::isfinite(b)) {
        const double y = upper ? kvt_cdf_gumbel1_Pinv(c, a, b) : kvt_cdf_gumbel1_Qinv(c, a, b);
        if (std::isfinite(x) && std::isfinite(y)) {
            if (std::fabs(x - y) > 2 * kvt_test::quantile_tolerance(x, a, kvt_test::kBoundSplit)) {
                fail("tails agree", upper, p, a, b, x);
            }
        } else if (!same_double(x, y)) {
            fail("tails agree", upper, p, a, b, x);
        }
    }
}

[[noreturn]] void fail_cdf(const char* property, bool upper, double x, double a, double b,
                           double got)
{
    std::fprintf(stderr, "property '%s' fails: %s(%a, %a, %a) = %a\n", property, upper ? "Q" : "P",
                 x, a, b, got);
    std::abort();
}

// The documented NaN rule: a NaN argument, b < 0, or a NaN in
// b * exp(-a x): 0 * inf in the product a x, b = 0 with -a x = +inf, or
// b = +inf with -a x = -inf.
bool cdf_nan_expected(double x, double a, double b)
{
    if (std::isnan(x) || std::isnan(a) || std::isnan(b) || b < 0.0) {
        return true;
    }
    const double y = (-a) * x; // only its class matters where a or x is infinite
    if (std::isinf(a) || std::isinf(x)) {
        if (std::isnan(y)) {
            return true;
        }
        return (b == 0.0 && y > 0.0) || (std::isinf(b) && y < 0.0);
    }
    return false;
}

void check_cdf_tail(bool upper, double x, double a, double b)
{
    const Quantile f = upper ? kvt_cdf_gumbel1_Q : kvt_cdf_gumbel1_P;
    const double r = f(x, a, b);
    if (std::isnan(r) != cdf_nan_expected(x, a, b)) {
        fail_cdf("NaN exactly where the rules say", upper, x, a, b, r);
    }
    if (!std::isnan(r) && !(r >= 0.0 && r <= 1.0)) {
        fail_cdf("inside [0, 1]", upper, x, a, b, r);
    }
    if (r == 0.0 && std::signbit(r)) {
        fail_cdf("never -0", upper, x, a, b, r);
    }
    if (!same_double(f(x, -a, b), f(-x, a, b))) {
        fail_cdf("sign symmetry in a and x", upper, x, a, b, r);
    }
    if (!(a > 0.0) || !(b > 0.0) || !std::isfinite(x) || !std::isfinite(b)) {
        return;
    }
    for (double x2 : {std::nextafter(x, HUGE_VAL), x + std::fabs(x) + 1.0}) {
        if (x2 > x) {
            const double r2 = f(x2, a, b);
            if (upper ? r2 > r : r2 < r) {
                fail_cdf("monotone in x", upper, x2, a, b, r2);
            }
        }
    }

    // The quantile of the result comes back to x, where both are ordinary
    // numbers.  A relative error d of the probability moves the quantile by
    // d / (a w) (lower tail) or d (e^w - 1) / (a w) (upper tail).
    const double ax = std::fabs(a * x);
    const double w = b * std::exp(-a * x);
    if (!std::isnormal(r) || !(r < 1.0) || !std::isnormal(w) || !std::isfinite(ax) ||
        !std::isnormal(a) || a < 0x1p-1000) {
        return;
    }
    const double ratio = w / std::expm1(w); // w / (e^w - 1)
    const double kappa = (upper ? ratio : w) * (ax + 2.0);
    const double d = kvt_test::cdf_bound_ulps(kappa) * 0x1p-52;
    const double moved = (upper ? d / ratio : d / w) / a;
    const double back = upper ? kvt_cdf_gumbel1_Qinv(r, a, b) : kvt_cdf_gumbel1_Pinv(r, a, b);
    const double tol = kvt_test::quantile_tolerance(x, a, kvt_test::kBoundSplit) + 1.01 * moved;
    if (std::isfinite(tol) && !(std::fabs(back - x) <= tol)) {
        fail_cdf("round trip through the quantile", upper, x, a, b, back);
    }
}

void check_cdf(double x, double a, double b)
{
    check_cdf_tail(false, x, a, b);
    check_cdf_tail(true, x, a, b);
    // The tails add up to 1 where neither is tiny.
    const double p = kvt_cdf_gumbel1_P(x, a, b), q = kvt_cdf_gumbel1_Q(x, a, b);
    if (p >= 0x1p-10 && q >= 0x1p-10) {
        const double w = b * std::exp(-a * x);
        const double kappa = w * (std::fabs(a * x) + 2.0);
        if (std::isfinite(kappa) &&
            !(std::fabs(p + q - 1.0) <= (6.0 * (1.0 + kappa) + 1.0) * 0x1p-53)) {
            fail_cdf("P + Q = 1", false, x, a, b, p + q);
        }
    }
}

void fail_form(const char* property, const char* name, double x, double a, double b, double got)
{
    std::fprintf(stderr, "property '%s' fails: %s(%a, %a, %a) = %a\n", property, name, x, a, b,
                 got);
    std::abort();
}

// The log forms, the density and the hazard, at a level x.
void check_forms(double x, double a, double b)
{
    const double p = kvt_cdf_gumbel1_P(x, a, b), q = kvt_cdf_gumbel1_Q(x, a, b);
    const double lp = kvt_cdf_gumbel1_lnP(x, a, b), lq = kvt_cdf_gumbel1_lnQ(x, a, b);
    const double d = kvt_cdf_gumbel1_pdf(x, a, b), ld = kvt_cdf_gumbel1_lnpdf(x, a, b);
    const double h = kvt_cdf_gumbel1_hazard(x, a, b);
    if (std::isnan(lp) != std::isnan(p) || lp > 0.0) {
        fail_form("lnP <= 0, NaN where P is", "lnP", x, a, b, lp);
    }
    if (std::isnan(lq) != std::isnan(q) || lq > 0.0) {
        fail_form("lnQ <= 0, NaN where Q is", "lnQ", x, a, b, lq);
    }
    const bool density_nan = std::isnan(p) || a < 0.0;
    if (std::isnan(d) != density_nan || std::isnan(ld) != density_nan ||
        std::isnan(h) != density_nan || d < 0.0 || h < 0.0 || (d == 0.0 && std::signbit(d))) {
        fail_form("density and hazard >= 0, NaN where P is or a < 0", "pdf", x, a, b, d);
    }
    if (!same_double(kvt_cdf_gumbel1_lnP(x, -a, b), kvt_cdf_gumbel1_lnP(-x, a, b)) ||
        !same_double(kvt_cdf_gumbel1_lnQ(x, -a, b), kvt_cdf_gumbel1_lnQ(-x, a, b))) {
        fail_form("sign symmetry in a and x", "lnP/lnQ", x, a, b, lp);
    }
    if (!(a > 0.0) || !(b > 0.0) || !std::isfinite(x) || !std::isfinite(b) || !std::isfinite(a)) {
        return;
    }
    for (double x2 : {std::nextafter(x, HUGE_VAL), x + std::fabs(x) + 1.0}) {
        if (x2 > x && (kvt_cdf_gumbel1_lnP(x2, a, b) < lp || kvt_cdf_gumbel1_lnQ(x2, a, b) > lq)) {
            fail_form("lnP rises and lnQ falls with x", "lnP/lnQ", x2, a, b, lp);
        }
    }
    const double ax = std::fabs(a * x);
    const double w = b * std::exp(-a * x);
    if (!std::isnormal(w) || !std::isfinite(ax)) {
        return;
    }
    // Each bound as a relative error, from the documented ulps (an ulp is at
    // most 2^-52 of the value).
    const double ratio = w / std::expm1(w);
    const double kappa_q = ratio * (ax + 2.0), kappa_d = std::fabs(1.0 - w) * (ax + 2.0);
    const double rel_q = kvt_test::cdf_bound_ulps(kappa_q) * 0x1p-52;
    const double rel_d = kvt_test::form_bound_ulps(true, kappa_d) * 0x1p-52;
    if (std::isnormal(q)) {
        // exp(lnQ) against Q: lnQ's absolute error is 3 (1 + kappa_lnQ)
        // ulps of |lnQ|, kappa_lnQ |lnQ| = kappa_Q, and exp adds an ulp
        const double tol = (3.0 * std::fabs(lq) + 3.0 * kappa_q + 1.0) * 0x1p-52 + rel_q;
        if (!(std::fabs(std::exp(lq) - q) <= 1.01 * tol * q)) {
            fail_form("exp(lnQ) = Q where Q is normal", "lnQ", x, a, b, lq);
        }
    }
    if (std::isnormal(q) && std::isnormal(d) && std::isnormal(h) && d > 0x1p-1000) {
        // hazard Q = density, each within its bound
        const double kappa_h = std::fabs(1.0 - w / -std::expm1(-w)) * (ax + 2.0);
        const double tol = kvt_test::form_bound_ulps(true, kappa_h) * 0x1p-52 + rel_q + rel_d;
        if (!(std::fabs(h * q - d) <= 1.01 * tol * d + 0x1p-1074)) {
            fail_form("hazard times Q = density", "hazard", x, a, b, h);
        }
    }
    if (std::isnormal(d) && std::isfinite(ld)) {
        // lnpdf = log(pdf), within both bounds
        const double tol = (3.0 * (1.0 + kappa_d) * std::fabs(ld) + 1.0 +
                            3.0 * (std::fabs(std::log(a)) + std::fabs(std::log(w)))) *
                               0x1p-52 +
                           rel_d;
        if (!(std::fabs(std::log(d) - ld) <= 1.01 * tol)) {
            fail_form("lnpdf = log(pdf)", "lnpdf", x, a, b, ld);
        }
    }
    if (w >= 0.05 && w <= 20.0 && ax < 1e6 && std::isnormal(a) && a < 0x1p500) {
        // The density against a centred difference of P, where that is well
        // conditioned: step 2^-17 / a, truncation below (a step)^2 w / 2,
        // rounding of the two P below 2^-52 3 (1 + kappa_P) / (a step)
        const double step = 0x1p-17 / a;
        const double diff = (kvt_cdf_gumbel1_P(x + step, a, b) - kvt_cdf_gumbel1_P(x - step, a, b)) /
                            ((x + step) - (x - step));
        const double kappa_p = w * (ax + 2.0);
        const double tol = 0x1p-34 * (1.0 + w * w) + 6.0 * (1.0 + kappa_p) * 0x1p-52 * 0x1p17 / w;
        if (!(std::fabs(diff - d) <= tol * d + 0x1p-1000)) {
            fail_form("density = dP/dx (centred difference)", "pdf", x, a, b, d);
        }
    }
}

void check(double p, double a, double b)
{
    check_tail(false, p, a, b);
    check_tail(true, p, a, b);
    check_cdf(p, a, b);
    check_forms(p, a, b);
    // lnPinv is Pinv's tail step: the same bits for lp = log(P), P in [0, 1]
    if (p >= 0.0 && p <= 1.0 &&
        !same_double(kvt_cdf_gumbel1_lnPinv(std::log(p), a, b), kvt_cdf_gumbel1_Pinv(p, a, b))) {
        fail("lnPinv(log P) = Pinv(P)", false, p, a, b, kvt_cdf_gumbel1_lnPinv(std::log(p), a, b));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    for (double p : kvt_test::kEdgeInputs) {
        for (double a : kvt_test::kEdgeInputs) {
            for (double b : kvt_test::kEdgeInputs) {
                check(p, a, b);
            }
        }
    }
    for (const kvt_test::HardInput& h : kvt_test::read_hard_inputs(KVT_HARD_INPUTS)) {
        if (h.distribution) {
            check_cdf(h.p, h.a, h.b);
        } else {
            check(h.p, h.a, h.b);
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size != 3 * sizeof(double)) {
        return 0;
    }
    double v[3];
    std::memcpy(v, data, sizeof v);
    check(v[0], v[1], v[2]);
    return 0;
}
