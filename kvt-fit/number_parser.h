// SPDX-License-Identifier: MIT
// The short decimal numbers of kvt-fit's input without std::from_chars.
//
// Method: a number of the form
//
//   [+|-] digits [. digits] [(e|E) [+|-] digits]
//
// (nothing before or after it) whose digits, leading zeros aside, are at
// most 19, an integer m < 10^19 (read eight digits at a time where it can),
// and whose power of ten 10^e (the exponent less the digits after the
// point) has |e| <= 19, is rounded once, to nearest, ties to even:
//   - m <= 2^53: m * 10^e or m / 10^-e in one operation on doubles (both
//     exact: 5^19 < 2^53), correctly rounded;
//   - e >= 0: the exact product m 10^e (below 2^128) rounded to 53 bits;
//   - e < 0: the top 128 bits of m times a truncated 128-bit reciprocal of
//     10^-e, less than two units of their last bit below the exact quotient,
//     rounded where those units cannot matter, else (at or next to a
//     halfway point) the exact quotient and remainder of m 2^t by 10^-e.
// So the result is the correctly rounded value, the same double as
// std::from_chars gives.  That needs 128-bit integers, a little-endian
// processor and doubles evaluated in double precision (FLT_EVAL_METHOD ==
// 0; elsewhere, e.g. x87 code, this path is off and every number goes to
// std::from_chars), and the default rounding mode, which kvt-fit never
// changes.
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

#if defined(__SIZEOF_INT128__) && defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0 && \
    defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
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
// floor(2^(127 + b) / 10^k) for k = 1..19, b the bits of 10^k: a 128-bit
// number with its top bit set.
struct Reciprocals {
    uint128 r[20];
    int b[20];
    constexpr Reciprocals() : r(), b()
    {
        std::uint64_t d = 1;
        for (int k = 1; k <= 19; ++k) {
            d *= 10;
            int bits = 0;
            while (bits < 64 && (d >> bits) != 0) {
                ++bits;
            }
            b[k] = bits;
            // Long division of 2^(127 + bits) by d, a bit at a time.
            uint128 q = 0;
            uint128 rest = 0;
            for (int i = 127 + bits; i >= 0; --i) {
                rest = (rest << 1) | (i == 127 + bits ? 1 : 0);
                q <<= 1;
                if (rest >= d) {
                    rest -= d;
                    q |= 1;
                }
            }
            r[k] = q;
        }
    }
};

// m / 10^k rounded to the nearest double (1 <= k <= 19) from the top 128
// bits of the product of m (normalised) and the truncated reciprocal,
// which lie less than two units of their last bit below the exact
// quotient's: true with the double in *out unless those units could decide
// the rounding (a value at or within them of a halfway point), where the
// caller divides exactly.
inline bool divide_by_power(std::uint64_t m, int k, double* out)
{
    static constexpr Reciprocals kR{};
    const int c = __builtin_clzll(m);
    const std::uint64_t mn = m << c;
    const uint128 r = kR.r[k];
    const uint128 low = static_cast<uint128>(mn) * static_cast<std::uint64_t>(r);
    const uint128 high = static_cast<uint128>(mn) * static_cast<std::uint64_t>(r >> 64);
    // The top 128 bits of the 192-bit product mn r.
    const uint128 top = high + (low >> 64);
    const std::uint64_t hi = static_cast<std::uint64_t>(top >> 64);
    const std::uint64_t lo = static_cast<std::uint64_t>(top);
    // m / 10^k = (top + t) 2^(64 - 127 - b - c), 0 <= t < 2.
    const int scale = 64 - 127 - kR.b[k] - c;
    const int shift = (hi >> 63) != 0 ? 11 : 10; // 53 bits from the top bit, 63 or 62
    const std::uint64_t mask = (std::uint64_t{1} << shift) - 1;
    const std::uint64_t below = hi & mask;
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    std::uint64_t mant = hi >> shift;
    bool up = false;
    if (below > half || (below == half && lo != 0)) {
        up = true;
    } else if (below == half || (below == half - 1 && lo >= ~std::uint64_t{0} - 1)) {
        return false; // the two units below could make it a tie or pass it
    }
    int e = 64 + scale + shift + 52; // the exponent of the mantissa's top bit
    if (up && ++mant == std::uint64_t{1} << 53) {
        mant >>= 1;
        ++e;
    }
    const std::uint64_t bits =
        (static_cast<std::uint64_t>(e + 1023) << 52) | (mant & ((std::uint64_t{1} << 52) - 1));
    std::memcpy(out, &bits, sizeof bits);
    return true;
}

// Eight decimal digits at p (true, their value in *out) or not.
inline bool eight_digits(const char* p, std::uint64_t* out)
{
    std::uint64_t v = 0;
    std::memcpy(&v, p, sizeof v); // little-endian: p[0] in the low byte
    if ((((v & 0xF0F0F0F0F0F0F0F0) | (((v + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) >> 4)) !=
         0x3333333333333333)) {
        return false;
    }
    v -= 0x3030303030303030;
    v = v * 10 + (v >> 8); // pairs
    v = (((v & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
         (((v >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
        32;
    *out = v;
    return true;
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
    std::uint64_t eight = 0;
    for (; end - p >= 8 && eight_digits(p, &eight); p += 8) {
        m = 100000000 * m + eight;
    }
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
        for (; end - p >= 8 && eight_digits(p, &eight); p += 8) {
            m = 100000000 * m + eight;
        }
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
        if (m <= (std::uint64_t{1} << 53)) {
            // m and 10^|e| exact doubles (5^19 < 2^53, so 10^19 and below are):
            // one correctly rounded operation.
            const double p = static_cast<double>(kPowers[exponent < 0 ? -exponent : exponent]);
            v = exponent < 0 ? static_cast<double>(m) / p : static_cast<double>(m) * p;
        } else if (exponent >= 0) {
            // m 10^e exactly, below 2^128.
            v = round_scaled(static_cast<uint128>(m) * kPowers[exponent], false, 0);
        } else if (!divide_by_power(m, -exponent, &v)) {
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
