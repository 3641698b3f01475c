// SPDX-License-Identifier: MIT
/* sort.h
 *
 * A stable sort of records by a double key, for the L-moment fit.
 *
 * Method: a least-significant-digit radix sort on the key's bit pattern,
 *   mapped to an unsigned integer that orders as the doubles do (the sign
 *   bit set: all bits inverted; else the sign bit set), in six digits of 11
 *   bits.  One pass counts every digit; a digit that all keys share is
 *   skipped; each other digit is one stable scatter between the array and a
 *   buffer of the same size, so the sort needs that buffer and 96 KiB of
 *   counts, nothing that grows with n log n.  Below 256 records a
 *   comparison sort on the same integers (stable too).
 *
 * Special cases: -0 sorts before +0 (they compare equal as doubles, so the
 *   callers, which group equal values, see one group); NaN is never a key
 *   (the fits refuse it before).
 */
#ifndef KVT_FIT_SORT_H
#define KVT_FIT_SORT_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kvt_fit_detail {

// An unsigned integer that orders as the double v does (NaN aside).
inline std::uint64_t order_key(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

// Sorts the n records of a by key(record) (a double), stably, with
// buffer[n] as scratch; returns the array that holds the sorted records (a
// or buffer), or nullptr where the counts cannot be allocated (a untouched).
template <class T, class Key>
T* radix_sort(T* a, T* buffer, std::size_t n, Key key) {
    if (n < 256) {
        std::stable_sort(a, a + n, [&key](const T& p, const T& q) {
            return order_key(key(p)) < order_key(key(q));
        });
        return a;
    }
    constexpr int kBits = 11;
    constexpr int kDigits = 6; // 66 bits >= 64
    constexpr std::size_t kBuckets = std::size_t{1} << kBits;
    std::size_t* count =
        static_cast<std::size_t*>(std::calloc(kDigits * kBuckets, sizeof(std::size_t)));
    if (count == nullptr) {
        return nullptr;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t k = order_key(key(a[i]));
        for (int d = 0; d < kDigits; ++d) {
            ++count[d * kBuckets + ((k >> (d * kBits)) & (kBuckets - 1))];
        }
    }
    T* from = a;
    T* to = buffer;
    for (int d = 0; d < kDigits; ++d) {
        std::size_t* c = count + d * kBuckets;
        const std::uint64_t first = (order_key(key(from[0])) >> (d * kBits)) & (kBuckets - 1);
        if (c[first] == n) {
            continue; // every key has this digit
        }
        std::size_t start = 0;
        for (std::size_t b = 0; b < kBuckets; ++b) {
            const std::size_t here = c[b];
            c[b] = start;
            start += here;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t k = order_key(key(from[i]));
            to[c[(k >> (d * kBits)) & (kBuckets - 1)]++] = from[i];
        }
        std::swap(from, to);
    }
    std::free(count);
    return from;
}

} // namespace kvt_fit_detail

#endif
