// SPDX-License-Identifier: MIT
// libFuzzer target for the location/scale functions and the moments.
//
// Input: 24 bytes, the bit patterns of (x, mu, beta); x is the level of the
// distribution side and the probability (or its logarithm) of the
// quantiles.  For every one of the eleven functions, properties that must
// hold for any input:
//   - NaN for every first argument where (mu, beta) is no distribution, with
//     invalid raised exactly where neither parameter is a NaN (signalling
//     NaNs, which raise it wherever they are compared, aside; and
//     kvt_cdf_gumbel1_valid_ls agrees); the moments alike;
//   - the two array forms give the same bits;
//   - where 1 / beta is normal and x - mu (for a quantile mu plus the
//     standard quantile) has a double, the result is the native function at
//     the standardised arguments, bit for bit: the scalar form against the
//     scalar native function, the array forms against the native array;
//   - an ordinary (normal) result raises no flag but inexact and invalid;
//   - P, Q and the densities in [0, 1] or >= 0 where not NaN; P rising and
//     Q falling in x.

#include <kvt_cdf.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

using Scalar = double (*)(double, double, double);
using Array = void (*)(const double*, double*, size_t, double, double);
using ArrayAb = void (*)(const double*, const double*, const double*, double*, size_t);

struct Entry {
    const char* name;
    bool quantile;
    Scalar ls, native;
    Array ls_array, native_array;
    ArrayAb ls_array_ab;
};

#define ENTRY(F, q)                                                                                        \
    Entry{#F, q, kvt_cdf_gumbel1_##F##_ls, kvt_cdf_gumbel1_##F, kvt_cdf_gumbel1_##F##_ls_array,          \
          kvt_cdf_gumbel1_##F##_array, kvt_cdf_gumbel1_##F##_ls_array_ab}
const Entry kEntries[] = {ENTRY(P, false),     ENTRY(Q, false),     ENTRY(lnP, false),   ENTRY(lnQ, false),
                          ENTRY(pdf, false),   ENTRY(lnpdf, false), ENTRY(hazard, false), ENTRY(Pinv, true),
                          ENTRY(Qinv, true),   ENTRY(lnPinv, true), ENTRY(lnQinv, true)};
#undef ENTRY

bool same(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

[[noreturn]] void fail(const char* property, const char* name, double x, double mu, double beta, double got)
{
    std::fprintf(stderr, "property '%s' fails: %s_ls(%a, %a, %a) = %a\n", property, name, x, mu, beta, got);
    std::abort();
}

constexpr int kOtherFlags = FE_OVERFLOW | FE_UNDERFLOW | FE_DIVBYZERO;

// A signalling NaN raises invalid wherever it is compared; the rule is
// stated for quiet ones.
bool signalling(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return std::isnan(v) && (bits & 0x0008000000000000u) == 0;
}

void check(const Entry& e, double x, double mu, double beta)
{
    const bool valid = std::isfinite(mu) && beta > 0.0 && beta <= DBL_MAX;
    const bool raises = !valid && !std::isnan(mu) && !std::isnan(beta);
    if (kvt_cdf_gumbel1_valid_ls(mu, beta) != (valid ? 1 : 0)) {
        fail("valid_ls is the rule", e.name, x, mu, beta, NAN);
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    const double s = e.ls(x, mu, beta);
    const int flags = std::fetestexcept(FE_ALL_EXCEPT);
    double a, ab;
    e.ls_array(&x, &a, 1, mu, beta);
    e.ls_array_ab(&x, &mu, &beta, &ab, 1);
    if (!same(a, ab)) {
        fail("the two array forms agree", e.name, x, mu, beta, ab);
    }
    if (!valid) {
        if (!std::isnan(s) || !std::isnan(a)) {
            fail("NaN for invalid parameters", e.name, x, mu, beta, s);
        }
        if (((flags & FE_INVALID) != 0) != raises && !signalling(mu) && !signalling(beta) && !signalling(x)) {
            fail("invalid raised exactly for non-NaN invalid parameters", e.name, x, mu, beta, s);
        }
        return;
    }
    if (std::isnormal(s) && (flags & kOtherFlags) != 0) {
        fail("an ordinary result raises only inexact", e.name, x, mu, beta, s);
    }
    // P = +inf and Q = -inf are no probabilities: NaN with invalid (the native
    // functions give -inf there)
    if ((std::strcmp(e.name, "Pinv") == 0 && x == HUGE_VAL) ||
        (std::strcmp(e.name, "Qinv") == 0 && x == -HUGE_VAL)) {
        if (!std::isnan(s) || !std::isnan(a) || (flags & FE_INVALID) == 0) {
            fail("no probability gives NaN with invalid", e.name, x, mu, beta, s);
        }
        return;
    }
    const double inv = 1.0 / beta;
    if (std::isnormal(inv) && beta > 0x1p-1024) {
        if (e.quantile) {
            const double y = e.native(x, inv, 1.0);
            double ya;
            e.native_array(&x, &ya, 1, inv, 1.0);
            if (std::isfinite(mu + y) || std::fabs(mu) < 0x1p969) {
                if (!same(s, mu + y)) {
                    fail("mu plus the native quantile", e.name, x, mu, beta, s);
                }
                if (!same(a, mu + ya)) {
                    fail("the array is mu plus the native array", e.name, x, mu, beta, a);
                }
            }
        } else {
            const double z = x - mu;
            if (!std::isinf(z) || std::isinf(x)) {
                double ya;
                e.native_array(&z, &ya, 1, inv, 1.0);
                if (!same(s, e.native(z, inv, 1.0))) {
                    fail("the native function at x - mu", e.name, x, mu, beta, s);
                }
                if (!same(a, ya)) {
                    fail("the array is the native array at x - mu", e.name, x, mu, beta, a);
                }
            }
        }
    }
    const std::string_view name = e.name;
    if ((name == "P" || name == "Q") && !std::isnan(s) && !(s >= 0.0 && s <= 1.0)) {
        fail("a probability in [0, 1]", e.name, x, mu, beta, s);
    }
    if ((name == "pdf" || name == "hazard") && s < 0.0) {
        fail("a density >= 0", e.name, x, mu, beta, s);
    }
    if ((name == "P" || name == "Q") && std::isfinite(x)) {
        const double x2 = std::nextafter(x, HUGE_VAL), s2 = e.ls(x2, mu, beta);
        if (name == "P" ? s2 < s : s2 > s) {
            fail("monotone in x", e.name, x, mu, beta, s2);
        }
    }
}

void check_moments(double mu, double beta)
{
    const bool valid = std::isfinite(mu) && beta > 0.0 && beta <= DBL_MAX;
    const bool raises = !valid && !std::isnan(mu) && !std::isnan(beta);
    double (*const summaries[])(double, double) = {
        kvt_cdf_gumbel1_mean_ls,     kvt_cdf_gumbel1_median_ls,   kvt_cdf_gumbel1_mode_ls,
        kvt_cdf_gumbel1_variance_ls, kvt_cdf_gumbel1_sd_ls,       kvt_cdf_gumbel1_skewness_ls,
        kvt_cdf_gumbel1_kurtosis_ls, kvt_cdf_gumbel1_entropy_ls,
    };
    for (auto f : summaries) {
        std::feclearexcept(FE_ALL_EXCEPT);
        const double r = f(mu, beta);
        const int flags = std::fetestexcept(FE_ALL_EXCEPT);
        if (std::isnan(r) != !valid ||
            (((flags & FE_INVALID) != 0) != raises && !signalling(mu) && !signalling(beta))) {
            fail("moments: NaN and invalid by the rule", "moment", 0.0, mu, beta, r);
        }
        if (std::isnormal(r) && (flags & kOtherFlags) != 0) {
            fail("moments: an ordinary result raises only inexact", "moment", 0.0, mu, beta, r);
        }
    }
    if (valid) {
        const double mean = kvt_cdf_gumbel1_mean_ls(mu, beta), median = kvt_cdf_gumbel1_median_ls(mu, beta);
        // mode < median < mean, as the law's are (equal where beta vanishes
        // beside mu), to the rounding of each
        if (!(mu <= std::nextafter(median, HUGE_VAL) && median <= std::nextafter(mean, HUGE_VAL))) {
            fail("mode <= median <= mean", "mean", 0.0, mu, beta, mean);
        }
        if (kvt_cdf_gumbel1_variance_ls(mu, beta) < 0.0 || kvt_cdf_gumbel1_sd_ls(mu, beta) < 0.0) {
            fail("a spread >= 0", "variance", 0.0, mu, beta, NAN);
        }
        const double m1 = kvt_cdf_gumbel1_moment_ls(1.0, mu, beta);
        if (std::isfinite(mean) && std::fabs(m1 - mean) > 0x1p-50 * (std::fabs(mu) + beta)) {
            fail("moment(1) is the mean", "moment", 1.0, mu, beta, m1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size != 3 * sizeof(double)) {
        return 0;
    }
    double v[3];
    std::memcpy(v, data, sizeof v);
    for (const Entry& e : kEntries) {
        check(e, v[0], v[1], v[2]);
    }
    check_moments(v[1], v[2]);
    return 0;
}
