// SPDX-License-Identifier: MIT
/* plotting_positions.cpp
 *
 * Plotting positions of a weighted sample: the empirical probability at
 * which each value is drawn against a fitted law.
 *
 * Method:
 *   The rules place the i-th smallest of n values at (i - alpha) /
 *   (n + 1 - 2 alpha), alpha = m / k a small fraction: Weibull 0 / 1,
 *   Gringorten 11 / 25, Cunnane 2 / 5, Hazen 1 / 2, Blom 3 / 8.  A value
 *   of integer weight G, with weight B below it and A above it (W in all),
 *   stands for G repeats at the ranks B + 1 .. B + G; the position is
 *   affine in the rank, so the mean of the repeats' positions is the
 *   position of the mean rank B + (G + 1) / 2:
 *     (B + (G + 1) / 2 - alpha) / (W + 1 - 2 alpha)
 *       = (k (2B + G) + (k - 2m)) / (2 (k W + (k - 2m))),
 *   and the same with A for the exceedance form (the ranks counted from the
 *   top).  The same formula serves any weights; equal values form one group
 *   whose G is their total weight, so the result does not depend on how
 *   ties are ordered.  In the second form every term is non-negative (k >=
 *   2m), so nothing cancels, and for integer sums below 2^47 every step is
 *   exact but the division: the result is the rational rounded once.
 *   The entries of positive weight are sorted through a permutation (by
 *   value); B comes from a running sum upwards, A from one downwards, W
 *   from a sum over the sample, all compensated (TwoSum).
 *
 * Special cases:
 *   n = 0                                -> KVT_FIT_OK, nothing written
 *   x or p NULL with n > 0               -> KVT_FIT_NULL_POINTER
 *   rule not a KVT_FIT_PLOT_ rule        -> KVT_FIT_BAD_RULE
 *   x[i] NaN or infinite                 -> KVT_FIT_BAD_VALUE, index i (first)
 *   w[i] negative, NaN or infinite       -> KVT_FIT_BAD_WEIGHT, index i (first)
 *   w[i] = 0                             -> p[i] = NaN
 *   largest weight beyond 2^900          -> all weights and the constants
 *                                           k - 2m in units of 2^e, e its
 *                                           exponent (exact)
 *   n = 1 (one value of positive weight) -> 1/2 for every rule
 *
 * Accuracy (tests/test_plotting_positions.cpp against exact rationals, and
 * python/tests/test_plot.py against Python's fractions at arbitrary
 * weights): correctly rounded for integer weights summing below 2^47;
 * within 4 ulps otherwise.  Worst measured: 2.6 ulps (decimal weights of
 * 1 to 3 places, 2000 random samples of up to 24 values, every rule and
 * both forms, against Python's fractions as the test computes them).
 */
#include "../cdf/ieee_guard.h"
#include "kvt_fit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kNaN = __builtin_nan("");

// Sum with the rounding error of each addition kept (TwoSum).
struct Sum {
    double hi = 0.0, lo = 0.0;
    void add(double v) {
        const double s = hi + v;
        const double t = s - hi;
        lo += (hi - (s - t)) + (v - t);
        hi = s;
    }
    double value() const { return hi + lo; }
};

struct Rule {
    double k, m; // alpha = m / k
};

constexpr Rule kRules[] = {
    {1.0, 0.0},   // KVT_FIT_PLOT_WEIBULL
    {25.0, 11.0}, // KVT_FIT_PLOT_GRINGORTEN
    {5.0, 2.0},   // KVT_FIT_PLOT_CUNNANE
    {2.0, 1.0},   // KVT_FIT_PLOT_HAZEN
    {8.0, 3.0},   // KVT_FIT_PLOT_BLOM
};

void fill_nan(double* p, std::size_t n) {
    if (p != nullptr) {
        std::fill(p, p + n, kNaN);
    }
}

} // namespace

extern "C" {

KVT_API int kvt_fit_plotting_positions(const double* x, const double* w, std::size_t n, int rule,
                                       int exceedance, double* p, std::size_t* index) noexcept {
    if (index != nullptr) {
        *index = 0;
    }
    if (n == 0) {
        return KVT_FIT_OK;
    }
    if (x == nullptr || p == nullptr) {
        fill_nan(p, n);
        return KVT_FIT_NULL_POINTER;
    }
    fill_nan(p, n);
    if (rule < KVT_FIT_PLOT_WEIBULL || rule > KVT_FIT_PLOT_BLOM) {
        return KVT_FIT_BAD_RULE;
    }
    double wmax = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        int status = KVT_FIT_OK;
        if (!std::isfinite(x[i])) {
            status = KVT_FIT_BAD_VALUE;
        } else if (w != nullptr && (!(w[i] >= 0.0) || !std::isfinite(w[i]))) {
            status = KVT_FIT_BAD_WEIGHT;
        }
        if (status != KVT_FIT_OK) {
            if (index != nullptr) {
                *index = i;
            }
            return status;
        }
        wmax = std::max(wmax, w == nullptr ? 1.0 : w[i]);
    }
    std::size_t* order = static_cast<std::size_t*>(std::malloc(n * sizeof(std::size_t)));
    if (order == nullptr) {
        return KVT_FIT_NO_MEMORY;
    }
    // Weights beyond 2^900: in units of 2^e, the largest then in [1, 2), so
    // that k W stays finite; the constants are divided alike.
    const int e = wmax > 0x1p900 ? std::ilogb(wmax) : 0;
    auto weight = [w, e](std::size_t i) { return w == nullptr ? 1.0 : std::ldexp(w[i], -e); };
    std::size_t used = 0;
    Sum total;
    for (std::size_t i = 0; i < n; ++i) {
        if (weight(i) > 0.0 || (w != nullptr && w[i] > 0.0)) {
            order[used++] = i;
            total.add(weight(i));
        }
    }
    // (std::sort: nothing allocated behind the caller's back; equal values
    // share their position, so their order does not matter.)
    std::sort(order, order + used, [x](std::size_t a, std::size_t b) { return x[a] < x[b]; });
    const Rule r = kRules[rule];
    const double c = std::ldexp(r.k - 2.0 * r.m, -e); // k - 2m, exact
    const double denominator = 2.0 * (r.k * total.value() + c);
    // One group of equal values [lo, hi) of the sorted entries at a time,
    // upwards from the smallest (B) or downwards from the largest (A).
    Sum before;
    std::size_t done = 0;
    while (done < used) {
        std::size_t lo = 0, hi = 0;
        if (exceedance == 0) {
            lo = done;
            hi = lo + 1;
            while (hi < used && x[order[hi]] == x[order[lo]]) {
                ++hi;
            }
        } else {
            hi = used - done;
            lo = hi - 1;
            while (lo > 0 && x[order[lo - 1]] == x[order[hi - 1]]) {
                --lo;
            }
        }
        Sum group;
        for (std::size_t j = lo; j < hi; ++j) {
            group.add(weight(order[j]));
        }
        const double g = group.value();
        const double position = (r.k * (2.0 * before.value() + g) + c) / denominator;
        for (std::size_t j = lo; j < hi; ++j) {
            p[order[j]] = position;
        }
        for (std::size_t j = lo; j < hi; ++j) {
            before.add(weight(order[j]));
        }
        done += hi - lo;
    }
    std::free(order);
    return KVT_FIT_OK;
}

} // extern "C"
