// SPDX-License-Identifier: MIT
/* vector_math.h - exp, expm1, log and log1p on four doubles at a time,
 * private to the library.
 *
 * Each function works lane by lane with the same operations in every lane,
 * so a result depends on its own argument alone.  The file is compiled once
 * per processor path: without KVT_VECTOR_FMA every product and sum rounds
 * separately (any SSE2 or NEON processor); with it the polynomials use fused
 * multiply-adds (the AVX2 + FMA path, a file built for those instructions).
 * Everything here has internal linkage, so the two compilations never mix.
 *
 * Method:
 *   exp(x)    1. Magnitudes above 1400 (and infinities) are clamped to 1400
 *                by sign; the result overflows or underflows all the same.
 *             2. n = round(128 x / ln 2), by adding and subtracting
 *                1.5 * 2^52 (the product and the sum fused on the AVX2
 *                path); n = 128 k + j with j in [0, 128).  r = x -
 *                n ln2_hi / 128 - n ln2_lo / 128: the first difference is
 *                exact (ln2_hi has 33 bits and |n| < 2^19), the second
 *                rounds, by at most 2^-62 (|r| <= ln 2 / 256 + 2^-40).
 *             3. exp(r) = 1 + q, q = r + r^2 (1/2 + r/6 + r^2/24 + r^3/120),
 *                the Taylor series by Estrin's scheme (the first term left
 *                out is below 2^-60); where |x| < 2^-60 (then r = x) the
 *                square is taken of 0, which keeps it from underflowing
 *                and changes no result (elsewhere |r| >= 2^-92 or r = 0).
 *             4. 2^(j/128) = T_hi + T_lo from a table (exp_table.h, made by
 *                tools/exp_table.py from 400-bit values), and
 *                2^(j/128) exp(r) = T_hi + (T_hi q + T_lo), in [0.997, 2).
 *             5. The scaling by 2^k is two exact products by powers of two,
 *                2^(k/2) and 2^(k - k/2), so that a subnormal result rounds
 *                once, in the last product (one product where the result is
 *                normal, |x| <= 708).
 *   expm1(x)  Steps 1 and 2 of exp with a step of ln 2 (n = k, j = 0) and r
 *             split into s + e exactly (two-sum), then the Taylor series of
 *             (exp(s) - 1 - s) / s^2 through s^12 by Estrin's scheme (|s|
 *             <= 0.347, where the first term left out is below 2^-60), with
 *             x clamped to [-40, 1400] (below -40 the result is -1 + e^x,
 *             which rounds to -1), give expm1(s + e) = eh + el, a
 *             double-double.  Then expm1(x) = 2^k (eh + el) +
 *             (2^k - 1): for k <= 52, 2^k - 1 is exact and is added to
 *             2^k eh by two-sum, the small terms after; for 52 < k < 60 the
 *             -1 joins the small terms; from k = 60 on the result is exp(x),
 *             the -1 being below 2^-7 ulp.
 *   log(x)    x = 2^k m with m in [sqrt(2)/2, sqrt(2)) from the
 *             representation (a subnormal x is first scaled by 2^54);
 *             f = m - 1 is exact, s = f / (2 + f), and with hfsq = f^2 / 2
 *             ln(m) = f - (hfsq - s (hfsq + R(s^2))), R(z) = z P(z) for
 *             the series 2 z / 3 + 2 z^2 / 5 + ..., P a polynomial of degree
 *             7 fitted to it over |s| <= 0.1716 (tools/log_polynomial.py:
 *             the fit's own error, in exact arithmetic, within 2^-60.6 of
 *             the result, most of it the rounding of 2/3), by Estrin's
 *             scheme.  The result
 *             is k ln2_hi + (f - (hfsq - (s (hfsq + R) + (k ln2_lo + c))))
 *             with c = 0, the products z P, s (hfsq + R) and k ln2_hi
 *             fused with the sums after them on the AVX2 path (k ln2_hi is
 *             exact).
 *   log1p(x)  u = 1 + x and its rounding error c (exact, fast two-sum in
 *             the order the magnitudes allow); then the log steps on u with
 *             the correction c / u in the last sum.  For |x| < 2^-54, u = 1
 *             and the result is c / 1 = x exactly: log1p(x) = x, also for a
 *             subnormal x.
 *
 * Special cases (values; the flags of a special lane are not kept):
 *   exp:   NaN -> NaN, +inf and x > 709.78 -> +inf, -inf and x < -745.13
 *          -> +0, subnormal results rounded once.
 *   expm1: NaN -> NaN, +inf -> +inf, x < -40 and -inf -> -1, |x| < 2^-60
 *          -> x (+-0 -> +-0).
 *   log:   NaN -> NaN, x < 0 -> NaN, +-0 -> -inf, +inf -> +inf, subnormals
 *          accurate.
 *   log1p: NaN -> NaN, x < -1 -> NaN, -1 -> -inf, +inf -> +inf, |x| < 2^-60
 *          -> x (+-0 -> +-0).
 *
 * Floating-point environment: the functions are meant for round-to-nearest.
 * On the arguments that the array functions give them (exp and expm1 of
 * results that stay normal, log and log1p of normal positive arguments and
 * u = 1 + x normal) they raise inexact and nothing else; on special lanes
 * they may raise anything, so the array functions never give them such
 * lanes.
 *
 * Accuracy (round-to-nearest), measured against MPFR over every binade of
 * the domain (tools/accuracy_report --functions vector, 10^6 arguments per
 * function; docs/vector.md):
 *   exp and expm1 within 1 ulp, log within 0.99 ulp and log1p within 0.99
 *   ulp with log1p(y) = y for |y| < 2^-1022: the premises of the accuracy
 *   bounds of P, Q, the log forms and the quantiles.  Worst measured,
 *   portable | AVX2 + FMA:
 *     exp    0.506 ulp at -0x1.28c1c034728e9p+3 | 0.505 at 0x1.0bc05bb5dceaap-1
 *     expm1  0.816 ulp at 0x1.7319f09d4f0b5p-2  | 0.903 at 0x1.79af6fd5166b2p-2
 *            (k = 1: 2 expm1(r) + 1 doubles the error of the small term;
 *            Q takes expm1 of x <= 0 only)
 *     log    0.718 ulp at 0x1.691719a2a34e7p+0  | 0.719 at 0x1.a425dc4de1286p+0
 *     log1p  0.750 ulp at -0x1.7930a17a3962ap-2 | 0.730 at -0x1.77008e16876a6p-2
 */
#ifndef KVT_CDF_VECTOR_MATH_H
#define KVT_CDF_VECTOR_MATH_H

#include "exp_table.h"

#include <cstddef>
#include <cstdint>

#if defined(KVT_VECTOR_FMA)
#include <immintrin.h>
#endif

// Every function of the vector code is inlined into the loops that use it,
// so that the parts of the vectors stay in registers.  Under a sanitizer the
// forced inlining is dropped: the instrumented kernels, inlined whole, take
// the compiler minutes per file, and the sanitizer builds check the values
// and the memory accesses, which inlining does not change, not the speed.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) /* g++ */
#define KVT_VECTOR_SANITIZED 1
#elif defined(__has_feature) /* clang */
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KVT_VECTOR_SANITIZED 1
#endif
#endif
#if defined(KVT_VECTOR_SANITIZED)
#define KVT_VECTOR_INLINE inline
#else
#define KVT_VECTOR_INLINE inline __attribute__((always_inline))
#endif

namespace kvt_detail {
namespace {

// The lanes are held as kParts parts of four (an AVX2 register, or two SSE2
// or NEON registers, each); every operation below works on the parts in
// turn, so that each part keeps the processor's own four-lane operations
// (comparisons of 64-bit integers included), which a generic wider vector
// would lose.  Two parts measured fastest here, the two chains of
// dependent steps overlapping: about 0.9 of the time of one part, four
// parts no faster than two (bench/array_bench, docs/vector.md).
typedef double vd4 __attribute__((vector_size(32)));
typedef std::int64_t vi4 __attribute__((vector_size(32)));
constexpr int kParts = 2;
constexpr int kLanes = 4 * kParts;

struct vd {
    vd4 p[kParts];
    double operator[](int j) const noexcept { return p[j / 4][j % 4]; }
};

struct vi {
    vi4 p[kParts];
    std::int64_t operator[](int j) const noexcept { return p[j / 4][j % 4]; }
};

#define KVT_VECTOR_BINARY(T, op)                                                                             \
    KVT_VECTOR_INLINE T operator op(T x, T y) noexcept                                                                  \
    {                                                                                                        \
        T r;                                                                                                 \
        for (int k = 0; k < kParts; ++k) {                                                                   \
            r.p[k] = x.p[k] op y.p[k];                                                                       \
        }                                                                                                    \
        return r;                                                                                            \
    }
KVT_VECTOR_BINARY(vd, +)
KVT_VECTOR_BINARY(vd, -)
KVT_VECTOR_BINARY(vd, *)
KVT_VECTOR_BINARY(vd, /)
KVT_VECTOR_BINARY(vi, &)
KVT_VECTOR_BINARY(vi, |)
#undef KVT_VECTOR_BINARY

// Sums and differences of integer lanes wrap around, as representations
// shifted by a constant need (done on unsigned lanes, where C++ defines it).
typedef std::uint64_t vu4 __attribute__((vector_size(32)));
#define KVT_VECTOR_WRAPPING(op)                                                                              \
    KVT_VECTOR_INLINE vi operator op(vi x, vi y) noexcept                                                    \
    {                                                                                                        \
        vi r;                                                                                                \
        for (int k = 0; k < kParts; ++k) {                                                                   \
            r.p[k] = (vi4)((vu4)x.p[k] op(vu4) y.p[k]);                                                      \
        }                                                                                                    \
        return r;                                                                                            \
    }
KVT_VECTOR_WRAPPING(+)
KVT_VECTOR_WRAPPING(-)
#undef KVT_VECTOR_WRAPPING

// Comparisons of integer lanes: all ones where true.
#define KVT_VECTOR_COMPARE(op)                                                                               \
    KVT_VECTOR_INLINE vi operator op(vi x, vi y) noexcept                                                               \
    {                                                                                                        \
        vi r;                                                                                                \
        for (int k = 0; k < kParts; ++k) {                                                                   \
            r.p[k] = x.p[k] op y.p[k];                                                                       \
        }                                                                                                    \
        return r;                                                                                            \
    }
KVT_VECTOR_COMPARE(<)
KVT_VECTOR_COMPARE(<=)
KVT_VECTOR_COMPARE(>)
KVT_VECTOR_COMPARE(>=)
KVT_VECTOR_COMPARE(==)
#undef KVT_VECTOR_COMPARE

KVT_VECTOR_INLINE vd operator-(vd x) noexcept
{
    vd r;
    for (int k = 0; k < kParts; ++k) {
        r.p[k] = -x.p[k];
    }
    return r;
}

KVT_VECTOR_INLINE vi operator~(vi x) noexcept
{
    vi r;
    for (int k = 0; k < kParts; ++k) {
        r.p[k] = ~x.p[k];
    }
    return r;
}

KVT_VECTOR_INLINE vi operator>>(vi x, int n) noexcept
{
    vi r;
    for (int k = 0; k < kParts; ++k) {
        r.p[k] = x.p[k] >> n;
    }
    return r;
}

// x >> n with zeros shifted in (the operators shift signed lanes
// arithmetically, which AVX2 lacks for 64-bit lanes).
KVT_VECTOR_INLINE vi shift_right_logical(vi x, int n) noexcept
{
    vi r;
    for (int k = 0; k < kParts; ++k) {
        r.p[k] = (vi4)((vu4)x.p[k] >> n);
    }
    return r;
}

KVT_VECTOR_INLINE vi operator<<(vi x, int n) noexcept
{
    vi r;
    for (int k = 0; k < kParts; ++k) {
        r.p[k] = (vi4)((vu4)x.p[k] << n);
    }
    return r;
}

KVT_VECTOR_INLINE vi &operator&=(vi &x, vi y) noexcept
{
    x = x & y;
    return x;
}

KVT_VECTOR_INLINE vi splat_bits(std::int64_t c) noexcept
{
    vi r;
    for (int k = 0; k < kParts; ++k) {
        r.p[k] = vi4{c, c, c, c};
    }
    return r;
}

KVT_VECTOR_INLINE vd splat(double c) noexcept
{
    vd r;
    for (int k = 0; k < kParts; ++k) {
        r.p[k] = vd4{c, c, c, c};
    }
    return r;
}

// The representation of each lane, and back (bit casts of the same size).
KVT_VECTOR_INLINE vi bits(vd x) noexcept
{
    vi r;
    for (int k = 0; k < kParts; ++k) {
        r.p[k] = (vi4)x.p[k];
    }
    return r;
}

KVT_VECTOR_INLINE vd from_bits(vi x) noexcept
{
    vd r;
    for (int k = 0; k < kParts; ++k) {
        r.p[k] = (vd4)x.p[k];
    }
    return r;
}

// Lanes of mask (all ones or all zeros) take a, the others b.
KVT_VECTOR_INLINE vd select(vi mask, vd a, vd b) noexcept
{
    return from_bits((mask & bits(a)) | (~mask & bits(b)));
}

KVT_VECTOR_INLINE vi select_bits(vi mask, vi a, vi b) noexcept
{
    return (mask & a) | (~mask & b);
}

KVT_VECTOR_INLINE vi magnitude_bits(vd x) noexcept
{
    return bits(x) & splat_bits(0x7fffffffffffffff);
}

// All ones in the lanes whose representation, as a signed integer, lies in
// [lo, hi): for magnitudes, and for positive values, the order of the
// doubles.  Integer comparisons raise no flag.
KVT_VECTOR_INLINE vi bits_in(vi k, std::int64_t lo, std::int64_t hi) noexcept
{
    // k - lo < hi - lo as unsigned numbers: one wrapping sum and one
    // signed comparison, both sides offset by 2^63
    constexpr std::uint64_t kOffset = std::uint64_t{1} << 63;
    const vi t = k + splat_bits(static_cast<std::int64_t>(kOffset - static_cast<std::uint64_t>(lo)));
    const std::uint64_t width = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
    return splat_bits(static_cast<std::int64_t>(kOffset + width)) > t;
}

KVT_VECTOR_INLINE bool any(vi mask) noexcept
{
#if defined(KVT_VECTOR_FMA)
    int m = 0;
    for (int k = 0; k < kParts; ++k) {
        m |= _mm256_movemask_pd((__m256d)mask.p[k]);
    }
    return m != 0;
#else
    std::int64_t m = 0;
    for (int j = 0; j < kLanes; ++j) {
        m |= mask[j];
    }
    return m != 0;
#endif
}

KVT_VECTOR_INLINE bool all(vi mask) noexcept
{
#if defined(KVT_VECTOR_FMA)
    int m = 0xf;
    for (int k = 0; k < kParts; ++k) {
        m &= _mm256_movemask_pd((__m256d)mask.p[k]);
    }
    return m == 0xf;
#else
    std::int64_t m = -1;
    for (int j = 0; j < kLanes; ++j) {
        m &= mask[j];
    }
    return m != 0;
#endif
}

// All ones in the first `count` lanes.
KVT_VECTOR_INLINE vi first_lanes(std::size_t count) noexcept
{
    vi index;
    for (int k = 0; k < kParts; ++k) {
        index.p[k] = vi4{4 * k, 4 * k + 1, 4 * k + 2, 4 * k + 3};
    }
    return index < splat_bits(static_cast<std::int64_t>(count));
}

KVT_VECTOR_INLINE vd mul_add(vd a, vd b, vd c) noexcept
{
    vd r;
    for (int k = 0; k < kParts; ++k) {
#if defined(KVT_VECTOR_FMA)
        r.p[k] = (vd4)_mm256_fmadd_pd((__m256d)a.p[k], (__m256d)b.p[k], (__m256d)c.p[k]);
#else
        r.p[k] = a.p[k] * b.p[k] + c.p[k];
#endif
    }
    return r;
}

// 2^k for integer lanes k in [-1022, 1023].
KVT_VECTOR_INLINE vd power_of_two(vi k) noexcept
{
    return from_bits((k + splat_bits(1023)) << 52);
}

// ln 2 = kVLn2Hi + kVLn2Lo to about 2^-86; kVLn2Hi has 33 significant bits,
// so k * kVLn2Hi is exact for |k| < 2^20.
constexpr double kVLn2Hi = 0x1.62e42fee00000p-1;
constexpr double kVLn2Lo = 0x1.a39ef35793c76p-33;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;
constexpr double kShifter = 0x1.8p52;

// (exp(s) - 1 - s) / s^2 = sum of s^(n-2) / n!, n = 2 .. 14, each
// coefficient the double nearest 1 / n!, by Estrin's scheme (pairs, then
// powers s^2, s^4 and s^8): four levels of products in place of twelve.
KVT_VECTOR_INLINE vd exp_tail(vd s) noexcept
{
    const vd s2 = s * s;
    const vd s4 = s2 * s2;
    const vd s8 = s4 * s4;
    const vd c01 = mul_add(s, splat(0x1.5555555555555p-3), splat(0x1.0000000000000p-1));
    const vd c23 = mul_add(s, splat(0x1.1111111111111p-7), splat(0x1.5555555555555p-5));
    const vd c45 = mul_add(s, splat(0x1.a01a01a01a01ap-13), splat(0x1.6c16c16c16c17p-10));
    const vd c67 = mul_add(s, splat(0x1.71de3a556c734p-19), splat(0x1.a01a01a01a01ap-16));
    const vd c89 = mul_add(s, splat(0x1.ae64567f544e4p-26), splat(0x1.27e4fb7789f5cp-22));
    const vd c1011 = mul_add(s, splat(0x1.6124613a86d09p-33), splat(0x1.1eed8eff8d898p-29));
    const vd c0_3 = mul_add(s2, c23, c01);
    const vd c4_7 = mul_add(s2, c67, c45);
    const vd c8_12 = mul_add(s2, mul_add(s2, splat(0x1.93974a8c07c9dp-37), c1011), c89);
    return mul_add(s8, c8_12, mul_add(s4, c4_7, c0_3));
}

// The reduction of expm1: x = k ln 2 + s + e, with k an integer (as a
// double kd and in the lanes of ki), s + e exact, and p = s^2 q(s) (0 where
// |s| < 2^-60).
struct Reduced {
    vd kd;
    vi ki;
    vd s, e, p;
};

KVT_VECTOR_INLINE Reduced reduce_exp(vd x) noexcept
{
    Reduced r;
    const vd shifted = x * splat(kInvLn2) + splat(kShifter);
    r.kd = shifted - splat(kShifter);
    r.ki = bits(shifted) - bits(splat(kShifter));
    const vd hi = x - r.kd * splat(kVLn2Hi); /* exact */
    const vd lo = -(r.kd * splat(kVLn2Lo));
    // two-sum: s + e = hi + lo exactly
    r.s = hi + lo;
    const vd bb = r.s - hi;
    r.e = (hi - (r.s - bb)) + (lo - bb);
    const vi tiny = magnitude_bits(r.s) < splat_bits(0x3c30000000000000); /* 2^-60 */
    const vd sp = select(tiny, splat(0.0), r.s);
    r.p = sp * sp * exp_tail(sp);
    return r;
}

// Clamps the magnitude of x to 1400 keeping its sign (NaN lanes too): then
// |k| <= 2020, and 2^(k/2) and 2^(k - k/2) are normal.
KVT_VECTOR_INLINE vd clamp_1400(vd x) noexcept
{
    const vi big = magnitude_bits(x) > bits(splat(1400.0));
    const vd clamped = from_bits((bits(x) & splat_bits(INT64_MIN)) | bits(splat(1400.0)));
    return select(big, clamped, x);
}

KVT_VECTOR_INLINE vi nan_lanes(vd x) noexcept
{
    return magnitude_bits(x) > splat_bits(0x7ff0000000000000);
}

// x where x is NaN, else `result`; the sum that quiets a NaN is taken on
// the NaN lanes alone (0 + 0 elsewhere), so that it raises nothing there.
KVT_VECTOR_INLINE vd keep_nan(vd x, vd result) noexcept
{
    const vi nan = nan_lanes(x);
    const vd m = select(nan, x, splat(0.0));
    return select(nan, m + m, result);
}

// hi = kExp2[2 j] and lo = kExp2[2 j + 1] in each lane, for indices j in
// [0, kExpTableSize): one 16-byte load per lane, its halves then sorted
// into the two vectors (on AVX2; elsewhere a load per value).  Measured
// faster here than two AVX2 gathers.
KVT_VECTOR_INLINE void table_lookup(vi j, vd &hi, vd &lo) noexcept
{
#if defined(KVT_VECTOR_FMA)
    for (int k = 0; k < kParts; ++k) {
        const __m128d e0 = _mm_load_pd(kExp2 + 2 * j.p[k][0]);
        const __m128d e1 = _mm_load_pd(kExp2 + 2 * j.p[k][1]);
        const __m128d e2 = _mm_load_pd(kExp2 + 2 * j.p[k][2]);
        const __m128d e3 = _mm_load_pd(kExp2 + 2 * j.p[k][3]);
        const __m256d e02 = _mm256_insertf128_pd(_mm256_castpd128_pd256(e0), e2, 1);
        const __m256d e13 = _mm256_insertf128_pd(_mm256_castpd128_pd256(e1), e3, 1);
        hi.p[k] = (vd4)_mm256_unpacklo_pd(e02, e13);
        lo.p[k] = (vd4)_mm256_unpackhi_pd(e02, e13);
    }
#else
    for (int l = 0; l < kLanes; ++l) {
        hi.p[l / 4][l % 4] = kExp2[2 * j[l]];
        lo.p[l / 4][l % 4] = kExp2[2 * j[l] + 1];
    }
#endif
}

// ln 2 / 128 split as ln 2 is (the parts scaled by 2^-7, exactly): the
// product by an integer below 2^20 in magnitude is exact.
constexpr double kStepHi = kVLn2Hi / kExpTableSize;
constexpr double kStepLo = kVLn2Lo / kExpTableSize;
constexpr double kInvStep = 0x1.71547652b82fep+7; /* 128 / ln 2 */

// The exp reduction on the table: x = k ln 2 + j ln 2 / 128 + r, with
// n = 128 k + j = round(128 x / ln 2), so |r| <= ln 2 / 256 (plus 2^-40).
// Returns m = 2^(j/128) exp(r), in [0.997, 2), and 128 k in the lanes of k128.
// GuardTiny false is for callers whose every |x| is at least 2^-60, where the
// test below changes nothing: it leaves the test out.
template <bool GuardTiny = true>
KVT_VECTOR_INLINE vd exp_mantissa(vd x, vi &k128) noexcept
{
    const vd shifted = mul_add(x, splat(kInvStep), splat(kShifter));
    const vd nd = shifted - splat(kShifter);
    const vi n = bits(shifted) - bits(splat(kShifter));
    // x - n ln2_hi / 128 is exact; its sum with -n ln2_lo / 128 rounds by
    // at most 2^-62, which moves the result by 0.003 ulp
    const vd r = mul_add(nd, splat(-kStepLo), mul_add(nd, splat(-kStepHi), x));
    const vi j = n & splat_bits(kExpTableSize - 1);
    k128 = n - j;
    // exp(r) - 1 = r + r^2 (1/2 + r/6 + r^2/24 + r^3/120), the Taylor series
    // (the first term left out is below 2^-60).  The square is taken of 0
    // where |x| < 2^-60, so that it cannot underflow: r = x there (n = 0),
    // and elsewhere r is 0 or above 2^-100 in magnitude (a multiple of the
    // last place of n ln2_lo / 128), where r^2 (...) is below the last
    // place of r.  The test reads x, off the chain of dependent steps.
    const vd rs = GuardTiny ? select(magnitude_bits(x) < splat_bits(0x3c30000000000000), splat(0.0), r) : r;
    const vd r2 = rs * rs;
    const vd c = mul_add(r2, mul_add(rs, splat(0x1.1111111111111p-7), splat(0x1.5555555555555p-5)),
                         mul_add(rs, splat(0x1.5555555555555p-3), splat(0x1.0000000000000p-1)));
    const vd q = mul_add(r2, c, r);
    // 2^(j/128) (1 + q) = hi + (hi q + lo), the small terms summed first
    vd hi, lo;
    table_lookup(j, hi, lo);
    return hi + mul_add(hi, q, lo);
}

// exp(x) for |x| <= 708: the result is normal and one product scales it,
// 2^k made from 128 k directly (as (k + 1023) 2^52, wrapping).  GuardTiny
// false for |x| in [2^-60, 708] only (the same bits there, one test fewer).
template <bool GuardTiny = true>
KVT_VECTOR_INLINE vd vexp_ordinary(vd x) noexcept
{
    vi k128;
    const vd m = exp_mantissa<GuardTiny>(x, k128);
    return m * from_bits((k128 << (52 - kExpTableBits)) + splat_bits(std::int64_t{1023} << 52));
}

KVT_VECTOR_INLINE vd vexp(vd x) noexcept
{
    const vd xc = clamp_1400(x);
    vi k128;
    const vd m = exp_mantissa(xc, k128);
    const vi k = k128 >> kExpTableBits;
    const vi k1 = k >> 1;
    // two exact products by powers of two, so that a subnormal result
    // rounds once, in the last
    const vd result = m * power_of_two(k1) * power_of_two(k - k1);
    return keep_nan(x, result);
}

// expm1(x) = hi + lo for -2^1023 < x <= 0 (x = -0 included, the sign of a
// zero aside), hi the sum of 2^k - 1 and 2^k eh and lo what that sum and
// the small terms leave: then k <= 0, and 2^k - 1 is exact (for x >= -36.7)
// or within 2^-5 ulp of the result.  For x >= -36.7 the pair carries
// expm1(x) to a few units of 2^-56 2^k (the rounding of the polynomial's
// small term), a fraction of an ulp of e^x, which is what ln(1 - e^x)
// needs (log_one_minus_exp in array_kernels.h).
KVT_VECTOR_INLINE void expm1_nonpositive_parts(vd x, vd &hi, vd &lo) noexcept
{
    const vd xc = select(bits(x) > bits(splat(-40.0)), splat(-40.0), x);
    const Reduced r = reduce_exp(xc);
    const vd c = r.e + r.p;
    const vd eh = r.s + c;
    const vd el = c - (eh - r.s);
    const vd two = power_of_two(r.ki);
    const vd t = two - splat(1.0);
    const vd h = two * eh;
    const vd sum = t + h;
    const vd sb = sum - t;
    const vd err = (t - (sum - sb)) + (h - sb);
    hi = sum;
    lo = err + two * el;
}

KVT_VECTOR_INLINE vd vexpm1_nonpositive(vd x) noexcept
{
    vd hi, lo;
    expm1_nonpositive_parts(x, hi, lo);
    return hi + lo;
}

KVT_VECTOR_INLINE vd vexpm1(vd x) noexcept
{
    // clamp to [-40, 1400]
    /* x < -40 or -NaN: negative representations above that of -40 */
    const vi below = (bits(x) > bits(splat(-40.0))) & (bits(x) < splat_bits(0));
    vd xc = clamp_1400(x);
    xc = select(below, splat(-40.0), xc);
    const Reduced r = reduce_exp(xc);
    // expm1(s + e) = s + e + p = eh + el
    const vd c = r.e + r.p;
    const vd eh = r.s + c;
    const vd el = c - (eh - r.s); /* fast two-sum: |c| < |s| or c = 0 */
    // 2^k (eh + el) + 2^k - 1, for k < 60
    const vi ks = select_bits(r.ki < splat_bits(59), r.ki, splat_bits(59));
    const vd two = power_of_two(ks);
    const vi exact = ks <= splat_bits(52);
    const vd t = select(exact, two - splat(1.0), two);
    const vd minus_one = select(exact, splat(0.0), splat(-1.0));
    const vd h = two * eh;
    const vd sum = t + h;
    const vd sb = sum - t;
    const vd err = (t - (sum - sb)) + (h - sb);
    const vd moderate = sum + ((err + minus_one) + two * el);
    // from k = 60 on: exp(x)
    const vd hi = splat(1.0) + eh;
    const vd lo = (splat(1.0) - hi) + eh;
    const vd m = hi + (lo + el);
    const vi k1 = r.ki >> 1;
    const vd large = m * power_of_two(k1) * power_of_two(r.ki - k1);
    const vd result = select(r.ki < splat_bits(60), moderate, large);
    // |x| < 2^-60: x itself (keeps the sign of a zero)
    const vd small = select(magnitude_bits(x) < splat_bits(0x3c30000000000000), x, result);
    return keep_nan(x, small);
}

// P(z), the degree-7 fit of 2/3 + 2 z/5 + 2 z^2/7 + ... made by
// tools/log_polynomial.py (R(z) = z P(z)), by Estrin's scheme (pairs, then
// z^2 and z^4).
KVT_VECTOR_INLINE vd log_tail(vd z) noexcept
{
    const vd z2 = z * z;
    const vd z4 = z2 * z2;
    const vd c01 = mul_add(z, splat(0x1.9999999999a37p-2), splat(0x1.5555555555555p-1));
    const vd c23 = mul_add(z, splat(0x1.c71c720151c2fp-3), splat(0x1.2492492476d1cp-2));
    const vd c45 = mul_add(z, splat(0x1.3b1c34eaa19f5p-3), splat(0x1.745cf90711497p-3));
    const vd c67 = mul_add(z, splat(0x1.0c034c78ef5c4p-3), splat(0x1.0fbe9f5abf44ap-3));
    const vd c0_3 = mul_add(z2, c23, c01);
    const vd c4_7 = mul_add(z2, c67, c45);
    return mul_add(z4, c4_7, c0_3);
}

// ln(u) + cu for a positive normal u, or for u 2^54 (and k_adjust -54) for
// a subnormal u; Corrected false for cu = 0, which leaves out its sum (k
// ln2_lo + 0 is k ln2_lo: the product is never -0).
template <bool Corrected = true>
KVT_VECTOR_INLINE vd log_kernel_normal(vd u, vd cu, vi k_adjust) noexcept
{
    const vi ub = bits(u);
    /* k = floor(log2(u / (sqrt(2) / 2))), from the representation shifted
       by 2^62 so that the logical shift sees a positive number */
    const vi shifted = ub - splat_bits(0x3fe6a09e667f3bcd) + splat_bits(0x4000000000000000);
    const vi k0 = shift_right_logical(shifted, 52) - splat_bits(1024);
    const vi k = k0 + k_adjust;
    const vd m = from_bits(ub - (k0 << 52));
    const vd kd = from_bits(k + bits(splat(kShifter))) - splat(kShifter);
    const vd f = m - splat(1.0); /* exact */
    const vd s = f / (splat(2.0) + f);
    const vd hfsq = splat(0.5) * f * f;
    const vd z = s * s;
    const vd low = Corrected ? kd * splat(kVLn2Lo) + cu : kd * splat(kVLn2Lo);
    // k ln2_hi is exact, so that the fused form rounds as the sum does
    return mul_add(kd, splat(kVLn2Hi), f - (hfsq - mul_add(s, mul_add(log_tail(z), z, hfsq), low)));
}

// ln(u) + c / u... for a positive normal or subnormal u: the steps of log
// with the correction term cu = c / u in the last sum.
KVT_VECTOR_INLINE vd log_kernel(vd u, vd cu) noexcept
{
    const vi sub = bits(u) < splat_bits(0x0010000000000000);
    const vd us = select(sub, select(sub, u, splat(0.0)) * splat(0x1p54), u);
    return log_kernel_normal(us, cu, sub & splat_bits(-54));
}

// log(x) for a positive normal x.
KVT_VECTOR_INLINE vd vlog_normal(vd x) noexcept
{
    return log_kernel_normal<false>(x, splat(0.0), splat_bits(0));
}

// log1p(x) for -1 < x <= -DBL_MIN (then 1 + x is normal).
KVT_VECTOR_INLINE vd vlog1p_negative(vd x) noexcept
{
    const vd u = splat(1.0) + x;
    const vd c = x - (u - splat(1.0)); /* exact */
    return log_kernel_normal(u, c / u, splat_bits(0));
}

// The special values of log at u: -inf at +-0, NaN below 0 and at NaN, +inf
// at +inf; `result` elsewhere.
KVT_VECTOR_INLINE vd log_special(vd u, vd result) noexcept
{
    const vi ub = bits(u);
    const vi ordinary = bits_in(ub, 1, 0x7ff0000000000000);
    const vi zero = magnitude_bits(u) == splat_bits(0);
    const vi pinf = ub == splat_bits(0x7ff0000000000000);
    vd special = from_bits(splat_bits(0x7ff8000000000000));
    special = select(zero, splat(-__builtin_inf()), special);
    special = select(pinf, u, special);
    special = keep_nan(u, special);
    return select(ordinary, result, special);
}

KVT_VECTOR_INLINE vd vlog(vd x) noexcept
{
    const vi ordinary = bits_in(bits(x), 1, 0x7ff0000000000000);
    const vd xs = select(ordinary, x, splat(1.0));
    return log_special(x, log_kernel(xs, splat(0.0)));
}

KVT_VECTOR_INLINE vd vlog1p(vd x) noexcept
{
    const vd u = splat(1.0) + x;
    // c = the rounding error of 1 + x, exact: for x > 1 (as a signed
    // representation: NaN and +inf too) 1 - (u - x), else x - (u - 1).
    const vi above_one = bits(x) > bits(splat(1.0));
    const vd c = select(above_one, splat(1.0) - (u - x), x - (u - splat(1.0)));
    const vi ordinary = bits_in(bits(u), 1, 0x7ff0000000000000);
    const vd us = select(ordinary, u, splat(1.0));
    const vd cs = select(ordinary, c, splat(0.0));
    const vd result = log_special(u, log_kernel(us, cs / us));
    // |x| < 2^-60: x itself (keeps the sign of a zero)
    return select(magnitude_bits(x) < splat_bits(0x3c30000000000000), x, result);
}

} // namespace
} // namespace kvt_detail

#endif
