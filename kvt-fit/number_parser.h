// SPDX-License-Identifier: MIT
// The short decimal numbers of kvt-fit's input without std::from_chars.
//
// Method: a number of the form
//
//   [+|-] digits [. digits] [(e|E) [+|-] digits]
//
// (nothing before or after it) whose digits, leading zeros aside, are at
// most 19 and make an integer m <= 2^53, and whose power of ten 10^e (the
// exponent less the digits after the point) has |e| <= 22, is m * 10^e or
// m / 10^-e in one rounded operation: m and 10^|e| (5^22 < 2^53) are exact
// doubles, so the result is the correctly rounded value, the same double as
// std::from_chars gives.  That needs round-to-nearest in double precision
// (FLT_EVAL_METHOD == 0; elsewhere this path is off) and the default
// rounding mode, which kvt-fit never changes.
//
// Special cases: anything else, or a string of this form beyond those
// bounds (more digits, larger exponents, a point without digits after it,
// blanks, hexadecimal), returns false and is left to the general reader,
// which also decides whether it is a number at all.  Zero keeps its sign.

#ifndef KVT_FIT_NUMBER_PARSER_H
#define KVT_FIT_NUMBER_PARSER_H

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kvt_fit_cli {

// The value of s in *out and true where s is a short decimal as above;
// false (and *out untouched) otherwise.
#if defined(__SIZEOF_INT128__) && defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
#define KVT_FIT_SHORT_DECIMALS 1

__extension__ typedef unsigned __int128 uint128; // (a GNU extension: no -Wpedantic note)

// The number of bits of v > 0.
inline int bit_length(uint128 v)
{
    const std::uint64_t hi = static_cast<std::uint64_t>(v >> 64);
    return hi != 0 ? 128 - __builtin_clzll(hi)
                   : 64 - __builtin_clzll(static_cast<std::uint64_t>(v));
}

// v 2^scale rounded to the nearest double, ties to even, where `sticky`
// says that a fraction below v's last bit was dropped (v then has more than
// 53 bits) and the result is a normal double.
inline double round_scaled(uint128 v, bool sticky, int scale)
{
    const int shift = bit_length(v) - 53;
    if (shift <= 0) {
        // Exact in 53 bits (scale is then 0).
        return static_cast<double>(static_cast<std::uint64_t>(v));
    }
    std::uint64_t mant = static_cast<std::uint64_t>(v >> shift);
    const uint128 low = v & ((static_cast<uint128>(1) << shift) - 1);
    const uint128 half = static_cast<uint128>(1) << (shift - 1);
    int e = shift + scale + 52; // of the leading bit
    if (low > half || (low == half && (sticky || (mant & 1) != 0))) {
        if (++mant == std::uint64_t{1} << 53) {
            mant >>= 1;
            ++e;
        }
    }
    const std::uint64_t bits =
        (static_cast<std::uint64_t>(e + 1023) << 52) | (mant & ((std::uint64_t{1} << 52) - 1));
    double r = 0;
    std::memcpy(&r, &bits, sizeof r);
    return r;
}

// n / d and n % d where n < d 2^64 (the quotient fits in 64 bits).
inline std::uint64_t divide(uint128 n, std::uint64_t d, std::uint64_t* rest)
{
#if defined(__x86_64__)
    std::uint64_t q = 0;
    std::uint64_t r = 0;
    __asm__("divq %4"
            : "=a"(q), "=d"(r)
            : "a"(static_cast<std::uint64_t>(n)), "d"(static_cast<std::uint64_t>(n >> 64)), "r"(d));
    *rest = r;
    return q;
#else
    *rest = static_cast<std::uint64_t>(n % d);
    return static_cast<std::uint64_t>(n / d);
#endif
}
#endif

// The value of s in *out and true where s is a short decimal as above;
// false (and *out untouched) otherwise.
inline bool parse_short_decimal(std::string_view s, double* out)
{
#ifdef KVT_FIT_SHORT_DECIMALS
    static constexpr std::uint64_t kPowers[] = {
        1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull,
        100000000ull, 1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull,
        10000000000000ull, 100000000000000ull, 1000000000000000ull, 10000000000000000ull,
        100000000000000000ull, 1000000000000000000ull, 10000000000000000000ull};
    const char* p = s.data();
    const char* const end = p + s.size();
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    auto digit = [](char c) { return static_cast<unsigned char>(c - '0') <= 9u; };
    if (p == end || !digit(*p)) {
        return false;
    }
    // The digits as an integer m (wrapping past 19 digits: refused below),
    // the count of those after the leading zeros, and the power of ten.
    std::uint64_t m = 0;
    while (p != end && *p == '0') {
        ++p;
    }
    const char* first = p;
    for (; p != end && digit(*p); ++p) {
        m = 10 * m + static_cast<unsigned char>(*p - '0');
    }
    long significant = p - first;
    int exponent = 0;
    if (p != end && *p == '.') {
        ++p;
        if (p == end || !digit(*p)) {
            return false;
        }
        const char* fraction = p;
        if (m == 0) {
            while (p != end && *p == '0') {
                ++p;
            }
        }
        first = p;
        for (; p != end && digit(*p); ++p) {
            m = 10 * m + static_cast<unsigned char>(*p - '0');
        }
        significant += p - first;
        exponent -= static_cast<int>(p - fraction);
        if (p - fraction > 1000) {
            return false;
        }
    }
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool minus = false;
        if (p != end && (*p == '+' || *p == '-')) {
            minus = *p == '-';
            ++p;
        }
        if (p == end || !digit(*p)) {
            return false;
        }
        int e = 0;
        for (; p != end && digit(*p); ++p) {
            if (e > 1000) {
                return false;
            }
            e = 10 * e + (*p - '0');
        }
        exponent += minus ? -e : e;
    }
    if (p != end || significant > 19) {
        return false;
    }
    double v = 0.0;
    if (m != 0) {
        if (exponent < -19 || exponent > 19) {
            return false;
        }
        if (exponent >= 0) {
            // m 10^e exactly, below 2^128.
            v = round_scaled(static_cast<uint128>(m) * kPowers[exponent], false, 0);
        } else {
            // m / 10^k: m 2^t below 10^k 2^64, at least 2^62 10^k, divided:
            // a quotient of 63 or 64 bits, the remainder decides a tie.
            const std::uint64_t d = kPowers[-exponent];
            const int t = 63 + bit_length(d) - bit_length(m);
            std::uint64_t rest = 0;
            const std::uint64_t q = divide(static_cast<uint128>(m) << t, d, &rest);
            v = round_scaled(q, rest != 0, -t);
        }
    }
    *out = negative ? -v : v;
    return true;
#else
    (void)s;
    (void)out;
    return false;
#endif
}

} // namespace kvt_fit_cli

#endif
