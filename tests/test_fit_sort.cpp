// SPDX-License-Identifier: MIT
// The L-moment fit's sort (fit/sort.h) against std::stable_sort on the
// doubles themselves: the same records in the same order, ties in their
// input order, for sizes on either side of each of the sort's thresholds.

#include "../fit/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

struct Record {
    std::uint64_t key;
    std::size_t index; // the input position, to check stability
};

TEST(FitSort, OrderKeyOrdersAsTheDoubles)
{
    const double v[] = {-INFINITY, -1e300, -1.0, -0x1p-1074, -0.0, 0.0, 0x1p-1074, 0x1p-1022, 1.0,
                        1.0 + 0x1p-52, 1e300, INFINITY};
    for (std::size_t i = 0; i + 1 < sizeof v / sizeof v[0]; ++i) {
        EXPECT_LT(kvt_fit_detail::order_key(v[i]), kvt_fit_detail::order_key(v[i + 1])) << v[i];
        EXPECT_EQ(std::signbit(kvt_fit_detail::from_order_key(kvt_fit_detail::order_key(v[i]))),
                  std::signbit(v[i]));
        EXPECT_EQ(kvt_fit_detail::from_order_key(kvt_fit_detail::order_key(v[i])), v[i]);
    }
}

TEST(FitSort, StableAndOrderedLikeTheComparisonSort)
{
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // Kinds: smooth Gumbel values; a few distinct values (long runs of
    // ties); both signs and both zeros; values spread over the exponents;
    // a cluster far from one outlier (one bucket holds nearly all); values
    // a few ulps apart, within 2^11 (the first digit is the whole key) and
    // within 2^17 (the digits below the first are few).
    for (int kind = 0; kind < 7; ++kind) {
#ifdef KVT_TESTS_REDUCED
        const std::size_t large = 20000; // under an emulator or the sanitizers
#else
        const std::size_t large = 200000;
#endif
        for (std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{63}, std::size_t{64},
                              std::size_t{255}, std::size_t{256}, std::size_t{257},
                              std::size_t{5000}, large}) {
            std::vector<double> x(n);
            for (std::size_t i = 0; i < n; ++i) {
                const double g = -std::log(-std::log(u(rng) + 0x1p-60));
                switch (kind) {
                case 0: x[i] = 10.0 + 3.0 * g; break;
                case 1: x[i] = std::round(g); break;
                case 2: x[i] = rng() % 7 == 0 ? (rng() % 2 ? 0.0 : -0.0) : g; break;
                case 3: x[i] = std::ldexp(u(rng), static_cast<int>(rng() % 2000) - 1000); break;
                case 4: x[i] = i == n / 2 ? 1e6 : 1.0 + 1e-9 * g; break;
                case 5: x[i] = 1.0 + static_cast<double>(rng() % 1500) * 0x1p-52; break;
                default: x[i] = 1.0 + static_cast<double>(rng() % 100000) * 0x1p-52; break;
                }
            }
            std::vector<Record> r(n), buffer(n);
            for (std::size_t i = 0; i < n; ++i) {
                r[i] = Record{kvt_fit_detail::order_key(x[i]), i};
            }
            const Record* got = kvt_fit_detail::radix_sort(
                r.data(), buffer.data(), n, [](const Record& v) { return v.key; });
            ASSERT_NE(got, nullptr);
            std::vector<std::size_t> want(n);
            for (std::size_t i = 0; i < n; ++i) {
                want[i] = i;
            }
            // By value, -0 before +0 (the order keys' order), ties by position.
            std::stable_sort(want.begin(), want.end(), [&x](std::size_t a, std::size_t b) {
                return x[a] < x[b] || (x[a] == 0.0 && x[b] == 0.0 && std::signbit(x[a]) &&
                                       !std::signbit(x[b]));
            });
            for (std::size_t i = 0; i < n; ++i) {
                ASSERT_EQ(got[i].index, want[i]) << "kind " << kind << ", n " << n << ", at " << i;
            }
        }
    }
}

} // namespace
