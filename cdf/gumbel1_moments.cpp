// SPDX-License-Identifier: MIT
/* gumbel1_moments.cpp
 *
 * Moments and summaries of the type-1 Gumbel law with location mu and
 * scale beta, P(x) = exp(-exp(-(x - mu) / beta)): mean, median, mode,
 * variance, standard deviation, skewness, excess kurtosis, entropy and the
 * raw moments E[X^n], as kvt_cdf_gumbel1_M_ls(mu, beta) with an array form
 * kvt_cdf_gumbel1_M_ls_array_ab(mu, beta, out, n).
 *
 * Method:
 *   1. The validity rule of the location/scale functions (gumbel1_ls.cpp):
 *      mu finite and 0 < beta <= DBL_MAX, elsewhere NaN, raising invalid
 *      unless a parameter is a quiet NaN.
 *   2. mean = mu + gamma beta and median = mu - ln(ln 2) beta (gamma being
 *      Euler's constant), each as mu plus the product of beta and the
 *      constant as a double-double c_hi + c_lo: p = c_hi beta, its error
 *      fma(c_hi, beta, -p) + c_lo beta, and mu + p with its own error by a
 *      two-sum, added last.  So a mu that nearly cancels the product keeps
 *      its digits.  mode = mu.
 *   3. standard deviation (pi / sqrt(6)) beta, variance ((pi^2 / 6) beta)
 *      beta, the constants correctly rounded; skewness 12 sqrt(6) zeta(3) /
 *      pi^3 and excess kurtosis 12 / 5, the doubles nearest them.
 *   4. entropy ln beta + 1 + gamma = ln(beta / z0), z0 = exp(-1 - gamma)
 *      its zero: for beta in [2^-1000, 2^1000] the quotient beta / z0 as a
 *      double-double q_hi + q_lo (z0 to 2^-106), and the entropy ln q_hi +
 *      q_lo / q_hi, one logarithm's error even near the zero; beyond,
 *      ln beta + (1 + gamma), |ln beta| > 693 leaving no cancellation.
 *   5. E[X^n] for a whole order n in [0, 1024], from the cumulants of X
 *      (kappa_1 = mu + gamma beta, kappa_k = (k - 1)! zeta(k) beta^k) by the
 *      recursion u_n = (1 / n) sum_k w_k u_(n-k), u_0 = 1, of u_n = E[X^n]
 *      / n!, with w_1 = kappa_1 and w_k = zeta(k) beta^k; E[X^n] = n! u_n.
 *      All in double-double arithmetic, zeta(k) to 2^-106 from a table.
 *      Where a term overflows, the same recursion in doubles gives the
 *      infinity and its sign.
 *
 * Special cases: invalid parameters give NaN in every function (step 1);
 * an order that is not a whole number in [0, 1024] gives NaN and raises
 * invalid (a NaN order raises nothing); E[X^0] = 1.
 *
 * Floating-point flags: overflow, underflow and divide-by-zero are kept
 * only where the result shows them (infinite, or below DBL_MIN in
 * magnitude); the products of step 2 and 5 may raise them on the way to an
 * ordinary result.  An ordinary result raises inexact alone.
 *
 * Accuracy: mean and median within 1 ulp plus 2^-104 beta absolutely (the
 * rounding of the constant), standard deviation within 1 ulp, variance 1.5
 * ulps, entropy 1.5 ulps (one log within 1 ulp), the raw moments within a few
 * ulps where no term overflows or falls below DBL_MIN on the way (worst
 * measured against MPFR in tests/test_location_scale.cpp over 10^5
 * parameters: mean, median, sd, variance and entropy 1 ulp from the
 * correctly rounded value, the raw moments of orders 1 to 40 correctly
 * rounded in each of 10^4 samples).
 */

#include "ieee_guard.h"
#include "kvt_cdf.h"
#include "status_flags.h"

#include <cfenv>
#include <cfloat>
#include <cmath>

namespace {

// Double-double numbers hi + lo, |lo| <= ulp(hi) / 2.
struct DoubleDouble {
    double hi, lo;
};

constexpr double kEulerGamma = 0x1.2788cfc6fb619p-1; // 0.57721566490153286061
constexpr double kEulerGammaLo = -0x1.6cb90701fbfabp-58;
constexpr double kMedianShift = 0x1.774f29bdd6b9fp-2; // -ln(ln 2) = 0.36651292058166432701
constexpr double kMedianShiftLo = -0x1.7c1fc8982991dp-56;
constexpr double kStdOfStandard = 0x1.48552f88091a8p+0; // pi / sqrt(6) = 1.28254983016186409554
constexpr double kVarOfStandard = 0x1.a51a6625307d3p+0; // pi^2 / 6 = 1.64493406684822643647
constexpr double kSkewness = 0x1.23b95bd431d31p+0;      // 12 sqrt(6) zeta(3) / pi^3 = 1.13954709940464865749
constexpr double kExcessKurtosis = 2.4;                 // 12 / 5
// 1 + gamma and exp(-1 - gamma) = 0.206549401054992319731, each as hi + lo
constexpr double kEntropyShiftHi = 0x1.93c467e37db0cp+0;
constexpr double kEntropyShiftLo = 0x1.e9346f8fe0405p-54;
constexpr double kEntropyZeroHi = 0x1.a7035f54510f4p-3;
constexpr double kEntropyZeroLo = 0x1.6cb52cc3e126bp-57;

using kvt_detail::kResultFlags;

bool valid(double mu, double beta) noexcept
{
    return std::isfinite(mu) && std::isgreater(beta, 0.0) && std::islessequal(beta, DBL_MAX);
}

// NaN for invalid parameters, raising invalid unless one is a NaN.
double invalid_parameters(double mu, double beta) noexcept
{
    if (!std::isnan(mu) && !std::isnan(beta)) {
        std::feraiseexcept(FE_INVALID);
    }
    return NAN;
}

// Clears the flags of kResultFlags raised since `before` that r does not show.
double keep_shown_flags(int before, double r) noexcept
{
    const int raised = kvt_detail::result_flags_raised() & ~before;
    if (raised != 0) {
        int shown = 0;
        if (std::isinf(r)) {
            shown = FE_OVERFLOW | FE_DIVBYZERO;
        } else if (std::isless(std::fabs(r), DBL_MIN)) {
            shown = FE_UNDERFLOW;
        }
        if ((raised & ~shown) != 0) {
            kvt_detail::clear_result_flags(raised & ~shown);
        }
    }
    return r;
}

DoubleDouble two_sum(double a, double b) noexcept
{
    const double s = a + b, v = s - a;
    return {s, (a - (s - v)) + (b - v)};
}

DoubleDouble dd_add(DoubleDouble a, DoubleDouble b) noexcept
{
    DoubleDouble s = two_sum(a.hi, b.hi), t = two_sum(a.lo, b.lo);
    s.lo += t.hi;
    s = two_sum(s.hi, s.lo);
    s.lo += t.lo;
    return two_sum(s.hi, s.lo);
}

DoubleDouble dd_mul(DoubleDouble a, DoubleDouble b) noexcept
{
    const double p = a.hi * b.hi;
    const double e = std::fma(a.hi, b.hi, -p) + (a.hi * b.lo + a.lo * b.hi);
    return two_sum(p, e);
}

DoubleDouble dd_div_d(DoubleDouble a, double d) noexcept
{
    const double q = a.hi / d;
    const double r = (std::fma(-q, d, a.hi) + a.lo) / d; // a - q d, exactly in its high part
    return two_sum(q, r);
}

// Step 2: mu + (c_hi + c_lo) beta.
double shifted(double mu, double beta, double c_hi, double c_lo) noexcept
{
    const double p = c_hi * beta;
    const double e = std::fma(c_hi, beta, -p) + c_lo * beta;
    const double sum = mu + p;
    if (std::isinf(sum)) { // beyond DBL_MAX: the two-sum's error term would be NaN, raising invalid
        return sum;
    }
    const DoubleDouble s = two_sum(mu, p);
    return s.hi + (s.lo + e);
}

double mean(double mu, double beta) noexcept
{
    return shifted(mu, beta, kEulerGamma, kEulerGammaLo);
}

double median(double mu, double beta) noexcept
{
    return shifted(mu, beta, kMedianShift, kMedianShiftLo);
}

double mode(double mu, double) noexcept
{
    return mu;
}

double variance(double, double beta) noexcept
{
    return (kVarOfStandard * beta) * beta;
}

double sd(double, double beta) noexcept
{
    return kStdOfStandard * beta;
}

double skewness(double, double) noexcept
{
    return kSkewness;
}

double kurtosis(double, double) noexcept
{
    return kExcessKurtosis;
}

double entropy(double, double beta) noexcept
{
    if (beta >= 0x1p-1000 && beta <= 0x1p1000) {
        // ln(beta / z0), beta / z0 = q_hi + q_lo: ln q_hi + q_lo / q_hi
        const double q = beta / kEntropyZeroHi;
        const double q_lo = (std::fma(-q, kEntropyZeroHi, beta) - q * kEntropyZeroLo) / kEntropyZeroHi;
        return std::log(q) + q_lo / q;
    }
    return (std::log(beta) + kEntropyShiftHi) + kEntropyShiftLo;
}

/* zeta(k) for k = 2 .. 106 as hi + lo; beyond, zeta(k) - 1 < 2^-106. */
constexpr DoubleDouble kZeta[] = {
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

constexpr int kZetaLast = 2 + static_cast<int>(sizeof kZeta / sizeof kZeta[0]) - 1;

// Orders above this are refused (NaN): the recursion costs n^2 / 2 steps,
// and n! u_n overflows past n = 170 for every beta >= 1.
constexpr int kMaxOrder = 1024;

// The recursion of step 5 in plain doubles: where a term of the
// double-double one overflows, its infinity (of the sign that this one gives).
double raw_moment_in_doubles(int n, double mu, double beta) noexcept
{
    double w[kMaxOrder + 1], u[kMaxOrder + 1], power = beta;
    w[1] = mu + kEulerGamma * beta;
    for (int k = 2; k <= n; k++) {
        power *= beta;
        w[k] = k <= kZetaLast ? kZeta[k - 2].hi * power : power;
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

// Step 5 for a valid (mu, beta) and a whole order n in [1, kMaxOrder].
double raw_moment(int n, double mu, double beta) noexcept
{
    const int invalid_before = std::fetestexcept(FE_INVALID);
    DoubleDouble w[kMaxOrder + 1], u[kMaxOrder + 1];
    w[1] = dd_add(dd_mul({kEulerGamma, kEulerGammaLo}, {beta, 0.0}), {mu, 0.0});
    DoubleDouble power = {beta, 0.0};
    for (int k = 2; k <= n; k++) {
        power = dd_mul(power, {beta, 0.0});
        w[k] = k <= kZetaLast ? dd_mul(kZeta[k - 2], power) : power;
    }
    u[0] = {1.0, 0.0};
    for (int j = 1; j <= n; j++) {
        DoubleDouble sum = {0.0, 0.0};
        for (int k = 1; k <= j; k++) {
            sum = dd_add(sum, dd_mul(w[k], u[j - k]));
        }
        u[j] = dd_div_d(sum, static_cast<double>(j));
    }
    DoubleDouble m = u[n];
    for (int j = 2; j <= n; j++) {
        m = dd_mul(m, {static_cast<double>(j), 0.0});
    }
    const double r = m.hi + m.lo;
    if (std::isfinite(r)) {
        return r;
    }
    // an infinite term's hi - hi was NaN in the double-double sums: that
    // invalid is not the result's
    if (!invalid_before) {
        std::feclearexcept(FE_INVALID);
    }
    return raw_moment_in_doubles(n, mu, beta);
}

double moment_ls(double order, double mu, double beta) noexcept
{
    volatile double arguments[3] = {order, mu, beta};
    const int before = kvt_detail::result_flags_raised();
    order = arguments[0];
    mu = arguments[1];
    beta = arguments[2];
    if (!valid(mu, beta)) {
        return invalid_parameters(mu, beta);
    }
    if (std::isnan(order)) {
        return order;
    }
    if (!(order >= 0.0 && order <= kMaxOrder && order == std::floor(order))) {
        std::feraiseexcept(FE_INVALID);
        return NAN;
    }
    const int n = static_cast<int>(order);
    if (n == 0) {
        return 1.0;
    }
    volatile double r = raw_moment(n, mu, beta);
    return keep_shown_flags(before, r);
}

// A summary of (mu, beta): the validity rule, then f, with the flags that
// its result shows.
double summary(double (*f)(double, double) noexcept, double mu, double beta) noexcept
{
    volatile double arguments[2] = {mu, beta};
    const int before = kvt_detail::result_flags_raised();
    mu = arguments[0];
    beta = arguments[1];
    if (!valid(mu, beta)) {
        return invalid_parameters(mu, beta);
    }
    volatile double r = f(mu, beta);
    return keep_shown_flags(before, r);
}

} // namespace

// The summaries: one line each.
#define KVT_LS_SUMMARIES(X) X(mean) X(median) X(mode) X(variance) X(sd) X(skewness) X(kurtosis) X(entropy)

#define KVT_LS_DEFINE(M)                                                                                   \
    extern "C" KVT_API double kvt_cdf_gumbel1_##M##_ls(double mu, double beta) noexcept                    \
    {                                                                                                      \
        return summary(M, mu, beta);                                                                       \
    }                                                                                                      \
    extern "C" KVT_API void kvt_cdf_gumbel1_##M##_ls_array_ab(const double* mu, const double* beta,        \
                                                              double* out, size_t n) noexcept              \
    {                                                                                                      \
        for (size_t i = 0; i < n; i++) {                                                                   \
            out[i] = summary(M, mu[i], beta[i]);                                                           \
        }                                                                                                  \
    }
KVT_LS_SUMMARIES(KVT_LS_DEFINE)
#undef KVT_LS_DEFINE

extern "C" KVT_API double kvt_cdf_gumbel1_moment_ls(double n, double mu, double beta) noexcept
{
    return moment_ls(n, mu, beta);
}

extern "C" KVT_API void kvt_cdf_gumbel1_moment_ls_array_ab(const double* n, const double* mu,
                                                           const double* beta, double* out,
                                                           size_t count) noexcept
{
    for (size_t i = 0; i < count; i++) {
        out[i] = moment_ls(n[i], mu[i], beta[i]);
    }
}
