// SPDX-License-Identifier: MIT
// kvt_fit_plotting_positions against exact rationals: each expected position
// is the mean of the positions (k j - m) / (k (W + 1) - 2m) of the ranks j
// that a value's repeats take (alpha = m / k), formed in integers and
// rounded once by a division, with the ranks counted here by brute force.
// Then ties, weights as repeats, weight 0, huge weights, n = 1, bad input.

#include "same_double.h"

#include <kvt_fit.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kvt_test {
namespace {

struct RuleFraction {
    int rule;
    const char* name;
    std::int64_t k, m; // alpha = m / k
};

const RuleFraction kRules[] = {
    {KVT_FIT_PLOT_WEIBULL, "Weibull", 1, 0},    {KVT_FIT_PLOT_GRINGORTEN, "Gringorten", 25, 11},
    {KVT_FIT_PLOT_CUNNANE, "Cunnane", 5, 2},    {KVT_FIT_PLOT_HAZEN, "Hazen", 2, 1},
    {KVT_FIT_PLOT_BLOM, "Blom", 8, 3},
};

// The exact position of x[i] for integer weights (w empty: all 1): the
// mean over the ranks j = first .. first + G - 1 of its group of equal
// values of (k j - m) / (k (W + 1) - 2m), ranks counted from the bottom, or
// from the top for the exceedance form.  NaN for weight 0.
double exact(const std::vector<double>& x, const std::vector<std::int64_t>& w, std::size_t i,
             const RuleFraction& r, bool exceedance)
{
    auto weight = [&w](std::size_t j) { return w.empty() ? std::int64_t{1} : w[j]; };
    if (weight(i) == 0) {
        return NAN;
    }
    std::int64_t before = 0, group = 0, total = 0;
    for (std::size_t j = 0; j < x.size(); ++j) {
        total += weight(j);
        if (x[j] == x[i]) {
            group += weight(j);
        } else if (exceedance ? x[j] > x[i] : x[j] < x[i]) {
            before += weight(j);
        }
    }
    const std::int64_t denominator = r.k * (total + 1) - 2 * r.m;
    if (group > 1000) {
        // the mean of the arithmetic series, twice over: (first + last)
        const std::int64_t twice = (r.k * (before + 1) - r.m) + (r.k * (before + group) - r.m);
        return static_cast<double>(twice) / static_cast<double>(2 * denominator);
    }
    std::int64_t numerator = 0;
    for (std::int64_t j = before + 1; j <= before + group; ++j) {
        numerator += r.k * j - r.m;
    }
    return static_cast<double>(numerator) / static_cast<double>(group * denominator);
}

std::vector<double> positions(const std::vector<double>& x, const double* w, int rule,
                              bool exceedance, int expected_status = KVT_FIT_OK)
{
    std::vector<double> p(x.size(), -1.0);
    std::size_t index = 99;
    EXPECT_EQ(kvt_fit_plotting_positions(x.data(), w, x.size(), rule, exceedance, p.data(), &index),
              expected_status);
    return p;
}

struct Sample {
    const char* name;
    std::vector<double> x;
    std::vector<std::int64_t> w; // empty: no weights
};

TEST(PlottingPositions, ExactRationals)
{
    const Sample samples[] = {
        {"one value", {3.5}, {}},
        {"two values", {2.0, -1.0}, {}},
        {"distinct, unordered", {4.0, 1.0, 9.0, -3.0, 2.5, 7.0, 0.0}, {}},
        {"ties", {2.0, 1.0, 2.0, 3.0, 2.0, 1.0}, {}},
        {"signed zeros tie", {0.0, -0.0, 1.0}, {}},
        {"all equal", {5.0, 5.0, 5.0, 5.0}, {}},
        {"one value, weight 3", {1.0}, {3}},
        {"integer weights", {3.0, 1.0, 2.0, 5.0}, {2, 1, 4, 3}},
        {"weights and ties", {1.0, 2.0, 1.0, 3.0, 2.0}, {2, 1, 3, 1, 5}},
        {"weight 0 entries", {1.0, 2.0, 3.0, 0.5, 4.0}, {1, 0, 2, 0, 1}},
        {"large integer weights", {1.0, 2.0, 3.0}, {1, std::int64_t{1} << 45, 7}},
    };
    for (const Sample& s : samples) {
        std::vector<double> w(s.w.begin(), s.w.end());
        for (const RuleFraction& r : kRules) {
            for (bool exceedance : {false, true}) {
                SCOPED_TRACE(std::string(s.name) + ", " + r.name + (exceedance ? ", exceedance" : ""));
                const std::vector<double> p =
                    positions(s.x, s.w.empty() ? nullptr : w.data(), r.rule, exceedance);
                for (std::size_t i = 0; i < s.x.size(); ++i) {
                    const double want = exact(s.x, s.w, i, r, exceedance);
                    EXPECT_TRUE(same_double(p[i], want)) << "entry " << i << ": " << p[i] << " != " << want;
                    if (!std::isnan(want)) {
                        EXPECT_TRUE(p[i] > 0.0 && p[i] < 1.0);
                    }
                }
            }
        }
    }
}

// Integer weights give the positions of the sample with each value repeated:
// those of the expanded sample, entry by entry.
TEST(PlottingPositions, WeightsAsRepeats)
{
    const std::vector<double> x = {0.3, -2.0, 0.3, 8.0, 1.0};
    const std::vector<double> w = {3.0, 1.0, 2.0, 0.0, 4.0};
    std::vector<double> expanded;
    std::vector<std::size_t> from;
    for (std::size_t i = 0; i < x.size(); ++i) {
        for (int j = 0; j < static_cast<int>(w[i]); ++j) {
            expanded.push_back(x[i]);
            from.push_back(i);
        }
    }
    for (const RuleFraction& r : kRules) {
        for (bool exceedance : {false, true}) {
            SCOPED_TRACE(std::string(r.name) + (exceedance ? ", exceedance" : ""));
            const std::vector<double> weighted = positions(x, w.data(), r.rule, exceedance);
            const std::vector<double> repeated = positions(expanded, nullptr, r.rule, exceedance);
            for (std::size_t j = 0; j < expanded.size(); ++j) {
                EXPECT_TRUE(same_double(weighted[from[j]], repeated[j])) << j;
            }
            EXPECT_TRUE(std::isnan(weighted[3]));
        }
    }
}

// Dyadic weights sum exactly: four times everything is integer, so the
// position is again a rational rounded once.
TEST(PlottingPositions, DyadicWeights)
{
    const std::vector<double> x = {2.0, 1.0, 3.0};
    const std::vector<double> w = {0.25, 1.5, 0.75};
    const std::int64_t w4[] = {1, 6, 3}; // 4 w
    for (const RuleFraction& r : kRules) {
        SCOPED_TRACE(r.name);
        const std::vector<double> p = positions(x, w.data(), r.rule, false);
        // 4 (B + G / 2 + 1/2 - alpha) / 4 (W + 1 - 2 alpha), times 2k
        const std::int64_t below[] = {6, 0, 7};
        for (int i = 0; i < 3; ++i) {
            const std::int64_t num = r.k * (2 * below[i] + w4[i]) + 4 * (r.k - 2 * r.m);
            const std::int64_t den = 2 * (r.k * 10 + 4 * (r.k - 2 * r.m));
            EXPECT_TRUE(same_double(p[i], static_cast<double>(num) / static_cast<double>(den))) << i;
        }
    }
}

// Weights beyond the doubles' sum: the constants vanish beside them, the
// positions are those of (B + G / 2) / W, finite and in order.
TEST(PlottingPositions, HugeWeights)
{
    const std::vector<double> x = {3.0, 1.0, 2.0};
    const std::vector<double> w = {9e307, 9e307, 9e307};
    for (const RuleFraction& r : kRules) {
        SCOPED_TRACE(r.name);
        const std::vector<double> p = positions(x, w.data(), r.rule, false);
        const double want[] = {5.0 / 6.0, 1.0 / 6.0, 3.0 / 6.0};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(p[i], want[i], 2e-16) << i;
        }
    }
}

TEST(PlottingPositions, BadInput)
{
    const double x[] = {1.0, 2.0, 3.0};
    const double nan_x[] = {1.0, NAN, 3.0};
    const double inf_x[] = {1.0, 2.0, -INFINITY};
    const double w[] = {1.0, 1.0, 1.0};
    const double negative_w[] = {1.0, 1.0, -1.0};
    const double nan_w[] = {NAN, 1.0, 1.0};
    const double inf_w[] = {1.0, INFINITY, 1.0};
    struct Row {
        const char* name;
        const double* x;
        const double* w;
        int rule;
        int status;
        std::size_t index;
    };
    const Row rows[] = {
        {"x NaN", nan_x, nullptr, KVT_FIT_PLOT_HAZEN, KVT_FIT_BAD_VALUE, 1},
        {"x infinite", inf_x, w, KVT_FIT_PLOT_HAZEN, KVT_FIT_BAD_VALUE, 2},
        {"w negative", x, negative_w, KVT_FIT_PLOT_WEIBULL, KVT_FIT_BAD_WEIGHT, 2},
        {"w NaN", x, nan_w, KVT_FIT_PLOT_WEIBULL, KVT_FIT_BAD_WEIGHT, 0},
        {"w infinite", x, inf_w, KVT_FIT_PLOT_WEIBULL, KVT_FIT_BAD_WEIGHT, 1},
        {"rule -1", x, w, -1, KVT_FIT_BAD_RULE, 0},
        {"rule past Blom", x, w, KVT_FIT_PLOT_BLOM + 1, KVT_FIT_BAD_RULE, 0},
        {"x null", nullptr, w, KVT_FIT_PLOT_WEIBULL, KVT_FIT_NULL_POINTER, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        double p[3] = {0.5, 0.5, 0.5};
        std::size_t index = 99;
        EXPECT_EQ(kvt_fit_plotting_positions(row.x, row.w, 3, row.rule, 0, p, &index), row.status);
        EXPECT_EQ(index, row.index);
        for (double v : p) {
            EXPECT_TRUE(std::isnan(v));
        }
    }
    EXPECT_EQ(kvt_fit_plotting_positions(x, w, 3, KVT_FIT_PLOT_WEIBULL, 0, nullptr, nullptr),
              KVT_FIT_NULL_POINTER);
    // n = 0 needs no arrays; index may be NULL.
    EXPECT_EQ(kvt_fit_plotting_positions(nullptr, nullptr, 0, KVT_FIT_PLOT_WEIBULL, 1, nullptr, nullptr),
              KVT_FIT_OK);
    // Every weight 0: no value takes part.
    const double zero[] = {0.0, 0.0, 0.0};
    double p[3];
    EXPECT_EQ(kvt_fit_plotting_positions(x, zero, 3, KVT_FIT_PLOT_GRINGORTEN, 1, p, nullptr), KVT_FIT_OK);
    for (double v : p) {
        EXPECT_TRUE(std::isnan(v));
    }
}

} // namespace
} // namespace kvt_test
