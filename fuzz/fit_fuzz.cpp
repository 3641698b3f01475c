// SPDX-License-Identifier: MIT
// libFuzzer target for the Gumbel and GEV fits.
//
// Input: one flag byte, then the bit patterns of up to 64 doubles.  Flag bit
// 0 makes every second double a weight of the one before it (its magnitude
// folded into [0, 4]; a NaN or negative pattern stays as it is, to exercise
// the weight checks); bit 1 asks for the profile interval, bit 2 (unweighted
// samples) for the exact intervals of beta and the 100-block level and the
// exact exceedance interval of the largest value.  Both fits run on
// the sample; the checks hold for any input:
//   - a status that says what is wrong: KVT_FIT_TOO_FEW, KVT_FIT_SMALL_WEIGHT,
//     KVT_FIT_BAD_VALUE
//     and KVT_FIT_BAD_WEIGHT with the first offending index, KVT_FIT_ALL_EQUAL,
//     exactly where the sample has that fault, KVT_FIT_OUT_OF_RANGE only for a
//     spread beyond 2^+-1000, a tiny weight's share of the spread below
//     2^-1000 or weights 2^900 apart, and KVT_FIT_OK otherwise;
//   - on success no NaN anywhere: finite mu, beta > 0 and standard errors;
//     a and ln_b finite unless beta is subnormal; a covariance that is a
//     number (+inf or 0 only where beta^2 leaves the range); return levels
//     with finite x, se and intervals around x, or KVT_FIT_OUT_OF_RANGE for
//     an extreme sample or a profile end of a weighted one beyond the doubles;
//   - exact intervals: finite, ascending ends, or KVT_FIT_OUT_OF_RANGE for
//     an extreme sample, never another status; the exceedance's exact ln q
//     interval ascending and finite (or KVT_FIT_OUT_OF_RANGE where the
//     covariance is infinite);
//   - invariance to the order of the data: the reversed sample gives mu and
//     beta within 1e-12 (|mu| + beta);
//   - exact equivariance: scaling the sample by 2^3 and 2^-3, where it keeps
//     every value, every difference from the smallest and beta normal, scales
//     mu and beta exactly;
//   - the plotting positions of the sample (every rule): the status of its
//     first bad value or weight, else every position of positive weight in
//     [0, 1] (1 only for a weight below 2^-53 of the total), NaN for weight
//     0, in the order of the values, and the exceedance form 1 less the
//     other within 1e-13;
//   - the order statistics' bands of n values at the first value as the
//     level: KVT_FIT_BAD_LEVEL exactly outside (0, 1), else ordered ends in
//     [0, 1] rising with the rank, the exceedance form their complement.
// The GEV fits run on the same sample: a documented status, and on success
// finite mu, log-likelihood and return level, sigma > 0 and xi > -1 (in
// (-60, 1) for L-moments), and a maximum-likelihood log-likelihood not below the Gumbel
// fit's by more than rounding (xi = 0 is inside the space searched).
// The trend fits run on it too, the entry's index as the covariate of the
// location, then of the log-scale as well: a documented status, and on
// success finite coefficients and standard errors, a log-likelihood not
// below the stationary fit's by more than rounding (the search starts there
// and only climbs), a deviance >= 0 with a p-value in [0, 1], and a finite
// return level at the last index or KVT_FIT_OUT_OF_RANGE.

#include <kvt_fit.h>
#include <kvt_gev_fit.h>
#include <kvt_nonstationary.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what, double got)
{
    std::fprintf(stderr, "property '%s' fails: %a\n", what, got);
    std::abort();
}

void require(bool ok, const char* what, double got = 0.0)
{
    if (!ok) {
        fail(what, got);
    }
}

using Fit = int (*)(const double*, const double*, std::size_t, kvt_fit_gumbel1*);

// The status the sample should get.
int expected_status(const std::vector<double>& x, const std::vector<double>& w, bool weighted,
                    std::size_t* index)
{
    *index = 0;
    if (x.size() < 2) {
        return KVT_FIT_TOO_FEW;
    }
    double total = 0.0;
    double lo = INFINITY, hi = -INFINITY;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!std::isfinite(x[i])) {
            *index = i;
            return KVT_FIT_BAD_VALUE;
        }
        if (weighted && !(w[i] >= 0.0 && std::isfinite(w[i]))) {
            *index = i;
            return KVT_FIT_BAD_WEIGHT;
        }
        const double wi = weighted ? w[i] : 1.0;
        if (wi != 0.0) {
            total += wi;
            lo = std::min(lo, x[i]);
            hi = std::max(hi, x[i]);
        }
    }
    if (!(total >= 2.0)) {
        return weighted ? KVT_FIT_SMALL_WEIGHT : KVT_FIT_TOO_FEW;
    }
    return hi > lo ? KVT_FIT_OK : KVT_FIT_ALL_EQUAL;
}

// The spread of the values of positive weight is beyond 2^1000, or small
// enough that beta, which can be as small as the spread times the smallest
// weight's share, may fall below 2^-1000: beta can then leave the doubles.
bool extreme_spread(const std::vector<double>& x, const std::vector<double>& w, bool weighted)
{
    double lo = INFINITY, hi = -INFINITY, wmin = INFINITY, total = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double wi = weighted ? w[i] : 1.0;
        if (wi > 0.0) {
            lo = std::min(lo, x[i]);
            hi = std::max(hi, x[i]);
            wmin = std::min(wmin, wi);
            total += wi;
        }
    }
    const double spread = hi / 2 - lo / 2;
    return hi > lo && (spread > 0x1p1000 || spread * (wmin / total) < 0x1p-1000);
}

// Positive weights more than 2^900 apart: nearly all the weight on a few
// values can make beta smaller than the spread by as much.
bool extreme_weights(const std::vector<double>& w)
{
    double lo = INFINITY, hi = 0.0;
    for (double v : w) {
        if (v > 0.0) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    return hi > 0.0 && lo < 0x1p-900 * hi;
}

// Every value and every difference from the smallest stays normal (or 0)
// under scaling by 2^-3 and 2^3.
bool scalable(const std::vector<double>& x)
{
    const double lo = *std::min_element(x.begin(), x.end());
    for (double v : x) {
        const double d = std::fabs(v - lo);
        for (double m : {std::fabs(v), d}) {
            if (m != 0.0 && !(m >= 0x1p-1000 && m <= 0x1p1000)) {
                return false;
            }
        }
    }
    return true;
}

void check_exact(const kvt_fit_gumbel1& fit, const std::vector<double>& x, bool extreme)
{
    for (int parameter : {KVT_FIT_PARAMETER_BETA, KVT_FIT_PARAMETER_LEVEL}) {
        double ends[2];
        const int s = kvt_fit_gumbel1_exact_interval(&fit, x.data(), nullptr, x.size(), parameter,
                                                     0.01, 0.95, ends);
        if (s == KVT_FIT_OUT_OF_RANGE && extreme) {
            require(std::isnan(ends[0]) && std::isnan(ends[1]), "NaN after a failure");
            continue;
        }
        require(s == KVT_FIT_OK, "exact interval status", s);
        require(std::isfinite(ends[0]) && std::isfinite(ends[1]) && ends[0] < ends[1],
                "exact ends", ends[0]);
    }
    const double top = *std::max_element(x.begin(), x.end());
    kvt_fit_exceedance e;
    const int s = kvt_fit_gumbel1_exceedance(&fit, x.data(), nullptr, x.size(), top, 50.0, 0.95,
                                             KVT_FIT_INTERVAL_EXACT, &e);
    if (s == KVT_FIT_OUT_OF_RANGE && (extreme || !std::isfinite(fit.cov[0][1]))) {
        return;
    }
    require(s == KVT_FIT_OK, "exceedance status", s);
    require(e.exact_ln_q[0] <= e.exact_ln_q[1] && std::isfinite(e.exact_ln_q[0]),
            "exact ln q interval", e.exact_ln_q[0]);
}

void check_fit(Fit f, const std::vector<double>& x, const std::vector<double>& w, bool weighted,
               bool profile, bool exact)
{
    const double* wp = weighted ? w.data() : nullptr;
    kvt_fit_gumbel1 fit;
    const int status = f(x.data(), wp, x.size(), &fit);
    std::size_t index = 0;
    const int want = expected_status(x, w, weighted, &index);
    // A sum of weights can round across 2 for fractional weights; accept either side there.
    const bool extreme = extreme_spread(x, w, weighted) || (weighted && extreme_weights(w));
    require(status == want || (status == KVT_FIT_SMALL_WEIGHT && want == KVT_FIT_OK) ||
                (status == KVT_FIT_OK && want == KVT_FIT_SMALL_WEIGHT) ||
                (status == KVT_FIT_OUT_OF_RANGE && want == KVT_FIT_OK && extreme),
            "status", status);
    if (status == KVT_FIT_BAD_VALUE || status == KVT_FIT_BAD_WEIGHT) {
        require(fit.index == index, "index", static_cast<double>(fit.index));
    }
    if (status != KVT_FIT_OK) {
        require(std::isnan(fit.mu) && std::isnan(fit.beta), "NaN after a failure");
        return;
    }
    for (double v : {fit.mu, fit.se_mu, fit.se_beta}) {
        require(std::isfinite(v), "finite estimates", v);
    }
    // a = 1 / beta and mu / beta overflow only for a subnormal beta.
    require(!std::isnan(fit.a) && !std::isnan(fit.ln_b), "a and ln b numbers", fit.a);
    require(std::isfinite(fit.a) || fit.beta < 0x1p-1022, "a finite", fit.a);
    require(fit.beta > 0.0 && std::isfinite(fit.beta), "beta > 0", fit.beta);
    require(!std::isnan(fit.loglik), "loglik a number", fit.loglik);
    for (int i = 0; i < 4; ++i) {
        require(!std::isnan(fit.cov[i / 2][i % 2]), "cov a number", fit.cov[i / 2][i % 2]);
    }
    require(fit.cov[0][0] >= 0.0 && fit.cov[1][1] >= 0.0, "variances >= 0");

    // Values within 2^-3 of the end of the doubles leave no room for an
    // interval end beyond them.
    double largest = 0.0;
    for (double v : x) {
        largest = std::max(largest, std::fabs(v));
    }
    // The 100-block level and one far beyond any record (q = 1e-300).
    for (double q : {0.01, 1e-300}) {
        kvt_fit_return_level r;
        const unsigned bits = profile ? KVT_FIT_INTERVAL_BOTH : KVT_FIT_INTERVAL_DELTA;
        const int level_status =
            kvt_fit_gumbel1_return_level(&fit, x.data(), wp, x.size(), q, 0.95, bits, &r);
        // A profile end can lie beyond the doubles for a sample of a few
        // effective observations (weights far from 1), and far in the tail
        // for a spread near the ends of the doubles.
        if (level_status == KVT_FIT_OUT_OF_RANGE &&
            (extreme || (weighted && profile) || (q < 0.01 && fit.beta > 0x1p1000) ||
             largest > 0x1p1021)) {
            require(std::isnan(r.x) && std::isnan(r.se) && std::isnan(r.delta[0]) &&
                        std::isnan(r.profile[1]),
                    "NaN after a failure");
            continue;
        }
        require(level_status == KVT_FIT_OK, "return level status", level_status);
        require(std::isfinite(r.x) && std::isfinite(r.se), "finite level", r.x);
        require(r.delta[0] <= r.x && r.x <= r.delta[1], "delta interval around x", r.delta[0]);
        if (r.intervals & KVT_FIT_INTERVAL_PROFILE) {
            require(std::isfinite(r.profile[0]) && std::isfinite(r.profile[1]), "finite profile",
                    r.profile[0]);
            require(r.profile[0] <= r.x && r.x <= r.profile[1], "profile interval around x",
                    r.profile[0]);
        }
    }

    // The parameters' intervals, under the same conditions as the levels'.
    for (int parameter : {KVT_FIT_PARAMETER_MU, KVT_FIT_PARAMETER_BETA}) {
        kvt_fit_parameter_interval p;
        const unsigned bits = profile ? KVT_FIT_INTERVAL_BOTH : KVT_FIT_INTERVAL_DELTA;
        const int s = kvt_fit_gumbel1_parameter_interval(&fit, x.data(), wp, x.size(), parameter,
                                                         0.95, bits, &p);
        if (s == KVT_FIT_OUT_OF_RANGE &&
            (extreme || (weighted && profile) || largest > 0x1p1021)) {
            require(std::isnan(p.estimate) && std::isnan(p.delta[0]), "NaN after a failure");
            continue;
        }
        require(s == KVT_FIT_OK, "parameter interval status", s);
        require(p.delta[0] <= p.estimate && p.estimate <= p.delta[1], "Wald interval", p.delta[0]);
        if (p.intervals & KVT_FIT_INTERVAL_PROFILE) {
            require(p.profile[0] <= p.estimate && p.estimate <= p.profile[1],
                    "profile interval around the estimate", p.profile[0]);
        }
    }

    // The goodness-of-fit tests: refused for weights, otherwise statistics
    // that are numbers (A^2 may be +inf for a value far below mu) and
    // p-values in (0, 1].
    {
        kvt_fit_gof g;
        const int s = kvt_fit_gumbel1_gof(&fit, x.data(), x.size(), 8, 1, &g);
        if (weighted && fit.weight != static_cast<double>(x.size())) {
            require(s == KVT_FIT_WEIGHTED, "gof of a weighted fit", s);
        } else if (weighted && s == KVT_FIT_DATA_MISMATCH) {
            // weights summing to n that are not all 1: the unweighted refit differs
        } else {
            require(s == KVT_FIT_OK, "gof status", s);
            for (int t = 0; t < KVT_FIT_GOF_TESTS; ++t) {
                require(!std::isnan(g.statistic[t]), "gof statistic a number", t);
                require(g.p_value[t] > 0.0 && g.p_value[t] <= 1.0, "gof p-value", g.p_value[t]);
            }
        }
    }
    if (exact && !weighted) {
        check_exact(fit, x, extreme);
    }

    std::vector<double> xr(x.rbegin(), x.rend()), wr(w.rbegin(), w.rend());
    kvt_fit_gumbel1 other;
    require(f(xr.data(), weighted ? wr.data() : nullptr, xr.size(), &other) == KVT_FIT_OK,
            "reversed status");
    const double scale = std::fabs(fit.mu) + fit.beta;
    require(std::fabs(other.mu - fit.mu) <= 1e-12 * scale, "order: mu", other.mu - fit.mu);
    require(std::fabs(other.beta - fit.beta) <= 1e-12 * scale, "order: beta",
            other.beta - fit.beta);

    if (scalable(x) && fit.beta >= 0x1p-1000 && fit.beta <= 0x1p1000) {
        for (int e : {-3, 3}) {
            std::vector<double> xs(x);
            for (double& v : xs) {
                v = std::ldexp(v, e);
            }
            require(f(xs.data(), wp, xs.size(), &other) == KVT_FIT_OK, "scaled status");
            require(other.mu == std::ldexp(fit.mu, e), "scaling: mu", other.mu);
            require(other.beta == std::ldexp(fit.beta, e), "scaling: beta", other.beta);
        }
    }
}

void check_positions(const std::vector<double>& x, const std::vector<double>& w, bool weighted)
{
    const std::size_t n = x.size();
    const double* wp = weighted ? w.data() : nullptr;
    int want = KVT_FIT_OK;
    std::size_t at = 0;
    for (std::size_t i = 0; i < n && want == KVT_FIT_OK; ++i) {
        at = i;
        if (!std::isfinite(x[i])) {
            want = KVT_FIT_BAD_VALUE;
        } else if (weighted && !(w[i] >= 0.0 && std::isfinite(w[i]))) {
            want = KVT_FIT_BAD_WEIGHT;
        }
    }
    for (int rule = KVT_FIT_PLOT_WEIBULL; rule <= KVT_FIT_PLOT_BLOM; ++rule) {
        std::vector<double> p(n + 1), q(n + 1);
        std::size_t index = 0;
        const int s = kvt_fit_plotting_positions(x.data(), wp, n, rule, 0, p.data(), &index);
        require(s == want, "positions: status", s);
        if (s != KVT_FIT_OK) {
            require(index == at, "positions: index", static_cast<double>(index));
            continue;
        }
        require(kvt_fit_plotting_positions(x.data(), wp, n, rule, 1, q.data(), nullptr) == KVT_FIT_OK,
                "positions: exceedance status");
        double total = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            total += weighted ? w[i] : 1.0;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const bool part = !weighted || w[i] > 0.0;
            const bool light = weighted && w[i] < 0x1p-52 * total; // the bound with room for rounding
            require(part ? p[i] >= 0.0 && (p[i] < 1.0 || light) : std::isnan(p[i]), "positions: range",
                    p[i]);
            require(!part || std::fabs(p[i] + q[i] - 1.0) <= 1e-13, "positions: 1 - exceedance", q[i]);
            for (std::size_t j = 0; part && j < n; ++j) {
                if ((!weighted || w[j] > 0.0) && x[j] < x[i]) {
                    require(p[j] <= p[i], "positions: order", p[j] - p[i]);
                }
            }
        }
    }
}

// The order statistics' bands of n = the sample's size at the level of the
// first value's bit pattern: KVT_FIT_BAD_LEVEL exactly where it is not in
// (0, 1), else ends in [0, 1] with lo <= hi, rising with the rank, and the
// exceedance form the complement of the other within 1e-12.
void check_band(const std::vector<double>& x)
{
    if (x.empty())
        return;
    const std::size_t n = x.size();
    const double level = x[0];
    std::vector<double> lo(n), hi(n), elo(n), ehi(n);
    const int s = kvt_fit_order_statistic_band(n, level, 0, lo.data(), hi.data());
    const int e = kvt_fit_order_statistic_band(n, level, 1, elo.data(), ehi.data());
    if (!(level > 0.0 && level < 1.0)) {
        require(s == KVT_FIT_BAD_LEVEL && e == KVT_FIT_BAD_LEVEL, "band status of a bad level", s);
        require(std::isnan(lo[0]) && std::isnan(ehi[n - 1]), "band NaN after a failure");
        return;
    }
    require(s == KVT_FIT_OK && e == KVT_FIT_OK, "band status", s);
    for (std::size_t i = 0; i < n; ++i) {
        require(lo[i] >= 0.0 && lo[i] <= hi[i] && hi[i] <= 1.0, "band ends", lo[i]);
        require(i == 0 || (lo[i] > lo[i - 1] && hi[i] > hi[i - 1]), "band rising", lo[i]);
        require(std::fabs(elo[i] - (1.0 - hi[i])) <= 1e-12 && std::fabs(ehi[i] - (1.0 - lo[i])) <= 1e-12,
                "exceedance band the complement", elo[i]);
    }
}

void check_gev(const std::vector<double>& x, const std::vector<double>& w, bool weighted)
{
    const double* wp = weighted ? w.data() : nullptr;
    for (int method = 0; method < 2; ++method) {
        kvt_fit_gev fit;
        const int s = method == 0 ? kvt_fit_gev_mle(x.data(), wp, x.size(), &fit)
                                  : kvt_fit_gev_lmom(x.data(), wp, x.size(), &fit);
        require(s >= KVT_FIT_OK && s <= KVT_FIT_END_AT_MAXIMUM && s != KVT_FIT_NULL_POINTER &&
                    s != KVT_FIT_BAD_PROBABILITY && s != KVT_FIT_BAD_LEVEL,
                "gev status", s);
        if (s != KVT_FIT_OK) {
            require(std::isnan(fit.mu) && std::isnan(fit.sigma) && std::isnan(fit.xi),
                    "gev: numbers on failure");
            continue;
        }
        require(std::isfinite(fit.mu) && fit.sigma > 0.0 && std::isfinite(fit.sigma),
                "gev: mu, sigma", fit.sigma);
        require(method == 0 ? fit.xi > -1.0 : (fit.xi > -60.0 && fit.xi < 1.0), "gev: xi", fit.xi);
        kvt_fit_return_level r;
        const int sr = kvt_fit_gev_return_level(&fit, x.data(), wp, x.size(), 0.01, 0.95,
                                                KVT_FIT_INTERVAL_DELTA, &r);
        require(sr == KVT_FIT_OK || sr == KVT_FIT_OUT_OF_RANGE, "gev level status", sr);
        require(sr != KVT_FIT_OK || std::isfinite(r.x), "gev level", r.x);
        if (method == 0) {
            require(std::isfinite(fit.loglik), "gev loglik", fit.loglik);
            kvt_fit_gumbel1 g;
            if (kvt_fit_gumbel1_mle(x.data(), wp, x.size(), &g) == KVT_FIT_OK &&
                std::isfinite(g.loglik)) {
                require(fit.loglik >= g.loglik - 1e-9 * (std::fabs(g.loglik) + fit.weight),
                        "gev loglik below the Gumbel's", fit.loglik - g.loglik);
            }
        }
    }
}

void check_trend(const std::vector<double>& x, const std::vector<double>& w, bool weighted)
{
    const double* wp = weighted ? w.data() : nullptr;
    std::vector<double> z(x.size());
    for (std::size_t i = 0; i < z.size(); ++i) {
        z[i] = (double)i;
    }
    for (std::size_t ks = 0; ks < 2; ++ks) {
        kvt_fit_ns fit;
        const int s = kvt_fit_gumbel1_ns_mle(x.data(), wp, x.size(), z.data(), 1, z.data(), ks,
                                             &fit);
        require(s >= KVT_FIT_OK && s <= KVT_FIT_UNBOUNDED && s != KVT_FIT_NULL_POINTER &&
                    s != KVT_FIT_BAD_PROBABILITY && s != KVT_FIT_BAD_LEVEL &&
                    s != KVT_FIT_BAD_PARAMETER,
                "trend status", s);
        if (s != KVT_FIT_OK) {
            require(std::isnan(fit.coef[0]) && std::isnan(fit.loglik), "trend: numbers on failure");
            continue;
        }
        for (std::size_t a = 0; a < fit.npar; ++a) {
            require(std::isfinite(fit.coef[a]) && std::isfinite(fit.se[a]), "trend: coefficient",
                    fit.coef[a]);
        }
        require(fit.loglik >= fit.loglik_stationary -
                                  1e-9 * (std::fabs(fit.loglik_stationary) + fit.weight),
                "trend loglik below the stationary", fit.loglik - fit.loglik_stationary);
        require(fit.deviance >= 0.0 && fit.p_value >= 0.0 && fit.p_value <= 1.0, "trend test",
                fit.p_value);
        kvt_fit_return_level r;
        const double at = (double)(x.size() - 1);
        const int sr = kvt_fit_gumbel1_ns_return_level(&fit, &at, &at, 0.01, 0.95,
                                                       KVT_FIT_INTERVAL_DELTA, &r);
        require(sr == KVT_FIT_OK || sr == KVT_FIT_OUT_OF_RANGE, "trend level status", sr);
        require(sr != KVT_FIT_OK || std::isfinite(r.x), "trend level", r.x);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    const bool weighted = (data[0] & 1) != 0;
    const bool profile = (data[0] & 2) != 0;
    const bool exact = (data[0] & 4) != 0;
    std::vector<double> values;
    for (std::size_t at = 1; at + 8 <= size && values.size() < 64; at += 8) {
        double v;
        std::memcpy(&v, data + at, 8);
        values.push_back(v);
    }
    std::vector<double> x, w;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!weighted) {
            x.push_back(values[i]);
        } else if (i % 2 == 0) {
            x.push_back(values[i]);
            double wi = i + 1 < values.size() ? values[i + 1] : 1.0;
            if (std::isfinite(wi) && wi > 0.0) {
                wi = std::fmod(wi, 4.0);
            }
            w.push_back(wi);
        }
    }
    check_fit(kvt_fit_gumbel1_mle, x, w, weighted, profile, exact);
    check_fit(kvt_fit_gumbel1_lmom, x, w, weighted, profile, exact);
    check_positions(x, w, weighted);
    check_band(x);
    check_gev(x, w, weighted);
    check_trend(x, w, weighted);
    return 0;
}
