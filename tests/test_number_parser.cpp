// SPDX-License-Identifier: MIT
// kvt-fit's reader of short decimals (kvt-fit/number_parser.h) against
// std::from_chars, the general reader it stands in for: the same double, bit
// for bit, on a large table of decimal strings, and a refusal for every
// string outside its form.

#include "../kvt-fit/number_parser.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

#ifdef KVT_TESTS_REDUCED
constexpr int kScale = 1; // under an emulator or the sanitizers
#else
constexpr int kScale = 10;
#endif

std::uint64_t bits(double v)
{
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The double std::from_chars reads from s (after one sign, as kvt-fit
// takes it), or false where it does not read all of s.
bool general(const std::string& s, double* out)
{
    std::size_t start = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        start = 1;
    }
    double v = 0;
    const auto r = std::from_chars(s.data() + start, s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
        return false;
    }
    *out = negative ? -v : v;
    return true;
}

// Where the short reader takes s, the general reader must take it too and
// give the same bits; returns whether the short reader took it.
bool agrees(const std::string& s)
{
    double fast = 0;
    if (!kvt_fit_cli::parse_short_decimal(s, &fast)) {
        return false;
    }
    double want = 0;
    EXPECT_TRUE(general(s, &want)) << s;
    EXPECT_EQ(bits(fast), bits(want)) << s << ": " << fast << " vs " << want;
    return true;
}

std::string digits(std::mt19937_64& rng, int count)
{
    std::string d;
    for (int i = 0; i < count; ++i) {
        d += static_cast<char>('0' + rng() % 10);
    }
    return d;
}

#ifdef KVT_FIT_SHORT_DECIMALS

TEST(ShortDecimal, RandomDigitsAndExponents)
{
    std::mt19937_64 rng(20270101);
    std::size_t taken = 0;
    const std::size_t count = 20000 * kScale;
    for (std::size_t i = 0; i < count; ++i) {
        const int total = 1 + static_cast<int>(rng() % 19);
        const std::string d = digits(rng, total);
        const int point = static_cast<int>(rng() % (total + 1)); // digits before the point
        std::string s = rng() % 4 == 0 ? "-" : (rng() % 8 == 0 ? "+" : "");
        s += d.substr(0, point == 0 ? 1 : point);
        if (point < total && point > 0) {
            s += "." + d.substr(point);
        }
        if (rng() % 2 == 0) {
            const int e = static_cast<int>(rng() % 45) - 22;
            s += (rng() % 2 ? "e" : "E") + std::to_string(e);
        }
        taken += agrees(s);
    }
    // Most of the table is of the short form; a reader that refused all
    // would pass the comparison vacuously.
    EXPECT_GT(taken, count / 2);
}

// The shortest texts of random doubles (what most programs write) and of
// doubles near the powers of ten, in both notations.
TEST(ShortDecimal, ShortestTextsOfDoubles)
{
    std::mt19937_64 rng(7);
    std::size_t taken = 0;
    std::size_t tried = 0;
    for (int i = 0; i < 10000 * kScale; ++i) {
        const double scale[] = {1e-6, 1e-3, 1.0, 10.0, 1e3, 1e6, 1e12};
        double v = std::ldexp(static_cast<double>(rng() >> 11), -53) * scale[rng() % 7];
        if (rng() % 2) {
            v = -v;
        }
        for (auto format : {std::chars_format::general, std::chars_format::fixed,
                            std::chars_format::scientific}) {
            char buf[64];
            const auto r = std::to_chars(buf, buf + sizeof buf, v, format);
            taken += agrees(std::string(buf, r.ptr));
            ++tried;
        }
    }
    EXPECT_GT(taken, tried / 2);
}

// Decimals exactly halfway between two doubles (m 10^e with an odd part of
// 54 bits: ties go to the even neighbour) and a unit either side, at
// every power of ten the product path takes; the quotient path near the
// same values, and at its own ties (m / 10^k with 5^k dividing m).
TEST(ShortDecimal, HalfwayCasesAndNeighbours)
{
    std::size_t taken = 0;
    std::uint64_t p5 = 1;
    for (int e = 1; e <= 19; ++e) {
        p5 *= 5;
        // Odd n with n 5^e of exactly 54 bits.
        const kvt_fit_cli::uint128 low = static_cast<kvt_fit_cli::uint128>(1) << 53;
        std::uint64_t n = static_cast<std::uint64_t>((low + p5 - 1) / p5) | 1;
        for (int k = 0; k < 40; ++k, n += 2) {
            const kvt_fit_cli::uint128 product = static_cast<kvt_fit_cli::uint128>(n) * p5;
            if (product >> 54 != 0) {
                break;
            }
            for (std::uint64_t m : {n, n - 1, n + 1}) {
                // m 10^e = (m 5^e) 2^e: shifts of the tie by powers of two.
                taken += agrees(std::to_string(m) + "e" + std::to_string(e));
                taken += agrees(std::to_string(m) + "e-" + std::to_string(e));
                taken += agrees(std::to_string(m) + "0e" + std::to_string(e - 1));
            }
        }
    }
    // Ties of the quotient path: t 2^-j with t odd of 54 bits is
    // (t 5^j) / 10^j, 19 digits at most for j <= 4.
    std::mt19937_64 rng(11);
    for (int j = 1; j <= 4; ++j) {
        std::uint64_t p = 1;
        for (int i = 0; i < j; ++i) {
            p *= 5;
        }
        for (int i = 0; i < 500; ++i) {
            const std::uint64_t t = ((std::uint64_t{1} << 53) | (rng() >> 11)) | 1;
            const std::uint64_t m = t * p;
            for (std::uint64_t v : {m, m - 1, m + 1}) {
                taken += agrees(std::to_string(v) + "e-" + std::to_string(j));
            }
        }
    }
    EXPECT_GT(taken, 7000u);
}

TEST(ShortDecimal, EdgesOfTheForm)
{
    // Taken, with the general reader's value.
    for (const char* s :
         {"0", "-0", "+0", "0.0", "-0.0e-19", "000", "0000.000", "1", "-1", "9007199254740993",
          "1844674407370955161", "9999999999999999999", "9999999999999999999e19",
          "1e19", "1e-19", "1.5e+3", "00000000000000000000001", "0.000000000000001234",
          "4.9406564584124654e-1", "1.7976931348623157e3", "2.2250738585072014", "12.345e-7",
          "1E5", "0e999", "123456789012345678e5", "14.238035434355426",
          "-0.052345678901234567"}) {
        EXPECT_TRUE(agrees(s)) << s;
    }
    // Refused: outside the form or its bounds (the general reader decides).
    for (const char* s :
         {"", "-", "+", ".5", "5.", "1e", "1e+", "1e-", " 1", "1 ", "1e20", "1e-20",
          "12345678901234567890", "1.2345678901234567890", "0x1p3", "--1", "+-1", "1.2.3",
          "1e5e5", "inf", "nan", "1,5", "1_000", "1e1001", "1.5e-20", "0e99999",
          "18446744073709551615", "0.0000000000000000000000001234"}) {
        double v = 42.0;
        EXPECT_FALSE(kvt_fit_cli::parse_short_decimal(s, &v)) << s;
        EXPECT_EQ(v, 42.0) << s;
    }
}

#else

TEST(ShortDecimal, RefusesWhereTheBuildHasNoExactPath)
{
    double v = 42.0;
    EXPECT_FALSE(kvt_fit_cli::parse_short_decimal("1.5", &v));
    EXPECT_EQ(v, 42.0);
}

#endif

} // namespace
