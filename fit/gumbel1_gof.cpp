// SPDX-License-Identifier: MIT
/* gumbel1_gof.cpp
 *
 * Goodness of fit of a fitted type-1 Gumbel law: the Anderson-Darling,
 * Cramer-von Mises and Kolmogorov-Smirnov statistics with the parameters
 * estimated from the sample, the probability-plot correlation coefficient,
 * and their p-values from the simulated null distribution at the sample's
 * own n and estimator.
 *
 * Method:
 *   1. Statistics.  The sample is sorted; t_i = (x_i - mu) / beta, and ln z_i
 *      = lnP(t_i), ln(1 - z_i) = lnQ(t_i), z_i = P(t_i) come from the
 *      library's functions at a = b = 1, so the logarithms keep their digits
 *      in both tails (ln(1 - z_i) is not formed from z_i).  A^2 is -n minus a
 *      sum of terms of order n: the sum is compensated (TwoSum), which keeps
 *      A^2's relative error near 2^-52 times the condition n / A^2 of that
 *      subtraction instead of n^2 / A^2.  W^2 is a sum of squares, D a
 *      maximum; r is the correlation of the x_i, centred on their mean, with
 *      the centred Gringorten quantiles m_i.
 *   2. Null distribution.  For the maximum-likelihood and the L-moment
 *      estimators, (mu^ - mu) / beta and beta^ / beta do not depend on (mu,
 *      beta), nor then do the z_i: the statistics' law under the null is that
 *      of standard Gumbel samples of the same n fitted the same way.  Each
 *      replicate draws a sorted standard sample directly: n + 1 standard
 *      exponentials E_j (xoshiro256** seeded through splitmix64, E = -ln U with
 *      U uniform on (0, 1) in steps of 2^-53), whose normalised partial sums
 *      C_i / S are the order statistics of n uniforms.  The lower half takes
 *      x_i = Pinv(C_i / S) and the upper half x_i = Qinv(R_i / S) with R_i = S -
 *      C_i summed from the top, so the largest values keep their tail
 *      probabilities' digits.  Each replicate is fitted by kvt_fit_gumbel1_mle
 *      or _lmom and its statistics computed by step 1 (the PPCC needs no fit).
 *   3. p-values.  p = (1 + k) / (1 + M) with k of the M replicates at least as
 *      extreme (statistic >= the sample's; r <= the sample's for the PPCC):
 *      the Monte Carlo test, whose size never exceeds its nominal level, and
 *      an estimate of the exact p-value with standard error sqrt(p (1 - p) /
 *      M).  M = 10^4 gives p within 0.005 (one standard error at p = 1/2).
 *
 * Special cases:
 *   a fit that failed (method NONE)      -> KVT_FIT_BAD_FIT
 *   a weighted fit (weight total != n)   -> KVT_FIT_WEIGHTED
 *   x not the fitted sample              -> KVT_FIT_DATA_MISMATCH (the refit of x
 *                                           by the fit's method differs)
 *   a value beyond 745 scales below mu   -> A^2 = +inf (ln z underflows), p = 1 / (1 + M)
 *   replicate fits that fail             -> never for continuous samples; such a
 *                                           replicate counts as at least as extreme
 *
 * Accuracy: the statistics within a few units of 2^-52 relative (A^2 within
 * 2^-52 n / A^2 relative), the p-values within their stated standard error
 * of the exact p-value of the test; tests/test_gof.cpp checks the simulated
 * critical points against the published asymptotic ones for the
 * maximum-likelihood estimator, the p-values' calibration under the null,
 * and the statistics against an independent long-double evaluation.
 */
#include "gumbel1_gof.h"

#include "../cdf/ieee_guard.h"

#include <kvt_cdf.h>
#include <kvt_fit.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

namespace kvt_gof {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Memory from malloc (the library needs no C++ runtime), freed on scope exit.
struct Free {
    void operator()(void* p) const
    {
        std::free(p);
    }
};
template <class T> std::unique_ptr<T[], Free> allocate(std::size_t count)
{
    return std::unique_ptr<T[], Free>(static_cast<T*>(std::malloc(count * sizeof(T))));
}

// A running sum with a TwoSum correction.
struct Sum {
    double sum = 0.0, err = 0.0;
    void add(double v)
    {
        const double t = sum + v;
        const double bp = t - sum;
        err += (sum - (t - bp)) + (v - bp);
        sum = t;
    }
    double value() const
    {
        return std::isfinite(sum) ? sum + err : sum;
    }
};

// xoshiro256**, seeded by splitmix64.
class Generator {
  public:
    explicit Generator(std::uint64_t seed)
    {
        for (std::uint64_t& s : state_) {
            seed += 0x9e3779b97f4a7c15u;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
            s = z ^ (z >> 31);
        }
    }
    // Uniform on (0, 1): (k + 1/2) 2^-53 for k uniform in [0, 2^53).
    double uniform()
    {
        return (static_cast<double>(next() >> 11) + 0.5) * 0x1p-53;
    }

  private:
    static std::uint64_t rotl(std::uint64_t x, int k)
    {
        return (x << k) | (x >> (64 - k));
    }
    std::uint64_t next()
    {
        const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
        const std::uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = rotl(state_[3], 45);
        return result;
    }
    std::uint64_t state_[4];
};

// A sorted standard Gumbel sample of n into x, with e (n + 1 doubles) as
// scratch.
void draw_sorted(Generator& g, std::size_t n, double* x, double* e)
{
    for (std::size_t j = 0; j <= n; ++j) {
        e[j] = -std::log(g.uniform());
    }
    // R_i = E_(i+1) + ... + E_(n+1) from the top, into x for now
    double above = 0.0;
    for (std::size_t i = n; i-- > 0;) {
        above += e[i + 1];
        x[i] = above;
    }
    const double total = above + e[0];
    double below = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        below += e[i];
        const double upper = x[i];
        x[i] = below <= upper ? kvt_cdf_gumbel1_Pinv(below / total, 1.0, 1.0)
                              : kvt_cdf_gumbel1_Qinv(upper / total, 1.0, 1.0);
    }
}

int fit_by(int method, const double* x, std::size_t n, kvt_fit_gumbel1* fit)
{
    return method == KVT_FIT_METHOD_LMOM ? kvt_fit_gumbel1_lmom(x, nullptr, n, fit)
                                         : kvt_fit_gumbel1_mle(x, nullptr, n, fit);
}

} // namespace

double ppcc_reference(std::size_t n, double* m)
{
    Sum mean;
    for (std::size_t i = 0; i < n; ++i) {
        const double p = (static_cast<double>(i + 1) - 0.44) / (static_cast<double>(n) + 0.12);
        m[i] = kvt_cdf_gumbel1_Pinv(p, 1.0, 1.0);
        mean.add(m[i]);
    }
    const double centre = mean.value() / static_cast<double>(n);
    Sum squares;
    for (std::size_t i = 0; i < n; ++i) {
        m[i] -= centre;
        squares.add(m[i] * m[i]);
    }
    return squares.value();
}

Statistics statistics(const double* x, std::size_t n, double mu, double beta, const double* m,
                      double squares)
{
    const double dn = static_cast<double>(n);
    // x - mu can overflow only for |x| and |mu| near the end of the doubles;
    // there all three are taken a quarter as large (beta is then near the
    // spread, so a quarter of it is normal)
    double largest = std::fabs(mu);
    for (std::size_t i = 0; i < n; ++i) {
        largest = std::max(largest, std::fabs(x[i]));
    }
    const double quarter = largest > 0x1p1020 ? 0.25 : 1.0;
    Sum ad, cvm;
    double ks = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = (x[i] * quarter - mu * quarter) / (beta * quarter);
        const double z = kvt_cdf_gumbel1_P(t, 1.0, 1.0);
        const double di = static_cast<double>(i);
        ad.add((2.0 * di + 1.0) * kvt_cdf_gumbel1_lnP(t, 1.0, 1.0));
        ad.add((2.0 * dn - 1.0 - 2.0 * di) * kvt_cdf_gumbel1_lnQ(t, 1.0, 1.0));
        const double d = z - (2.0 * di + 1.0) / (2.0 * dn);
        cvm.add(d * d);
        ks = std::max(ks, std::max((di + 1.0) / dn - z, z - di / dn));
    }
    // r is scale-free: the x are taken in units of the power of two 2^e
    // nearest below their largest magnitude (2^-1000 at the least, so that
    // 2^-e is a double), so that neither the centred values nor their
    // squares overflow, nor, for tiny samples, underflow
    const double unit =
        largest > 0.0 ? std::ldexp(1.0, -std::max(std::ilogb(largest), -1000)) : 1.0;
    Sum mean;
    for (std::size_t i = 0; i < n; ++i) {
        mean.add(x[i] * unit);
    }
    const double centre = mean.value() / dn;
    Sum xy, xx;
    for (std::size_t i = 0; i < n; ++i) {
        const double c = x[i] * unit - centre;
        xy.add(c * m[i]);
        xx.add(c * c);
    }
    Statistics s;
    s[KVT_FIT_GOF_ANDERSON_DARLING] = -dn - ad.value() / dn;
    s[KVT_FIT_GOF_CRAMER_VON_MISES] = 1.0 / (12.0 * dn) + cvm.value();
    s[KVT_FIT_GOF_KOLMOGOROV_SMIRNOV] = ks;
    s[KVT_FIT_GOF_PPCC] = xy.value() / std::sqrt(xx.value() * squares);
    return s;
}

bool null_statistics(int method, std::size_t n, std::size_t replicates, std::uint64_t seed,
                     Statistics* out)
{
    // x, the exponentials and the reference quantiles
    const auto buffer = allocate<double>(3 * n + 1);
    if (!buffer) {
        return false;
    }
    double* const x = buffer.get();
    double* const e = x + n;
    double* const m = e + n + 1;
    const double squares = ppcc_reference(n, m);
    Generator g(seed);
    for (std::size_t r = 0; r < replicates; ++r) {
        draw_sorted(g, n, x, e);
        kvt_fit_gumbel1 fit;
        if (fit_by(method, x, n, &fit) != KVT_FIT_OK) {
            // never seen for continuous samples: counted as extreme
            out[r] = {HUGE_VAL, HUGE_VAL, HUGE_VAL, -HUGE_VAL};
            continue;
        }
        out[r] = statistics(x, n, fit.mu, fit.beta, m, squares);
    }
    return true;
}

} // namespace kvt_gof

extern "C" int kvt_fit_gumbel1_gof(const kvt_fit_gumbel1* fit, const double* x, std::size_t n,
                                   std::size_t replicates, unsigned long long seed,
                                   kvt_fit_gof* out) noexcept
{
    using kvt_gof::Statistics;
    if (out == nullptr) {
        return KVT_FIT_NULL_POINTER;
    }
    for (int t = 0; t < KVT_FIT_GOF_TESTS; ++t) {
        out->statistic[t] = out->p_value[t] = out->p_value_error[t] = kvt_gof::kNaN;
    }
    out->replicates = 0;
    if (fit == nullptr || (x == nullptr && n > 0)) {
        return KVT_FIT_NULL_POINTER;
    }
    if (fit->method != KVT_FIT_METHOD_MLE && fit->method != KVT_FIT_METHOD_LMOM) {
        return KVT_FIT_BAD_FIT;
    }
    if (!(fit->weight == static_cast<double>(fit->n))) {
        return KVT_FIT_WEIGHTED;
    }
    kvt_fit_gumbel1 refit;
    const int status = kvt_gof::fit_by(fit->method, x, n, &refit);
    if (status != KVT_FIT_OK) {
        return status;
    }
    if (refit.n != fit->n || refit.mu != fit->mu || refit.beta != fit->beta) {
        return KVT_FIT_DATA_MISMATCH;
    }
    const std::size_t m = replicates == 0 ? KVT_FIT_GOF_DEFAULT_REPLICATES : replicates;
    // the sorted sample and its reference quantiles, then the null statistics
    auto sorted = kvt_gof::allocate<double>(2 * n);
    const auto null = kvt_gof::allocate<Statistics>(m);
    if (!sorted || !null) {
        return KVT_FIT_NO_MEMORY;
    }
    std::copy(x, x + n, sorted.get());
    std::sort(sorted.get(), sorted.get() + n);
    const double squares = kvt_gof::ppcc_reference(n, sorted.get() + n);
    const Statistics observed =
        kvt_gof::statistics(sorted.get(), n, fit->mu, fit->beta, sorted.get() + n, squares);
    sorted.reset();
    if (!kvt_gof::null_statistics(fit->method, n, m, seed, null.get())) {
        return KVT_FIT_NO_MEMORY;
    }
    const double dm = static_cast<double>(m);
    for (int t = 0; t < KVT_FIT_GOF_TESTS; ++t) {
        std::size_t extreme = 0;
        for (std::size_t r = 0; r < m; ++r) {
            const Statistics& s = null[r];
            // quiet comparisons; a NaN statistic (never seen) is not extreme
            extreme += t == KVT_FIT_GOF_PPCC ? std::islessequal(s[t], observed[t])
                                             : std::isgreaterequal(s[t], observed[t]);
        }
        const double p = (1.0 + static_cast<double>(extreme)) / (1.0 + dm);
        out->statistic[t] = observed[t];
        out->p_value[t] = p;
        out->p_value_error[t] = std::sqrt(p * (1.0 - p) / dm);
    }
    out->replicates = m;
    return KVT_FIT_OK;
}
