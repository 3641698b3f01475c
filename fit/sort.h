// SPDX-License-Identifier: MIT
/* sort.h
 *
 * A stable sort of records by a 64-bit key, for the L-moment fit, and the
 * map of doubles to keys that order as they do.
 *
 * Method: the first digit is the top 11 bits of k - k_min (one count and
 *   one stable scatter into a buffer of the input's size).  A bucket of 64
 *   to 2^13 records then takes a second digit, the next bits below, as
 *   many as make about one record a value (up to 11): a stable scatter into
 *   its place in the input array, copied back, all in the cache; a larger
 *   bucket is one part.  Each part of 64 records or more is sorted by a
 *   least-significant-digit radix sort on the 8-bit digits below (a digit
 *   that all its keys share skipped, each other one a stable scatter), and
 *   one insertion pass over the bucket sorts the small parts, whose records
 *   are out of order only within their part.  So the sort needs that buffer
 *   and 2^12 + 2^11 + 1792 counts, nothing that grows with n log n.  Below 256
 *   records insertion (no allocation, and nothing from the C++ runtime
 *   library).
 *
 * Special cases: order_key maps -0 before +0 (they compare equal as
 *   doubles, so the callers, which group equal values, see one group); NaN
 *   is never a key (the fits refuse it before).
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

// The double whose order_key is k.
inline double from_order_key(std::uint64_t k) {
    const std::uint64_t bits = (k >> 63) != 0 ? k & ~(std::uint64_t{1} << 63) : ~k;
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Insertion sort of v[0..n) by key, stable (a record moves only past
// larger keys).
template <class T, class Key>
void insertion_sort(T* v, std::size_t n, Key& key) {
    for (std::size_t i = 1; i < n; ++i) {
        const T t = v[i];
        const std::uint64_t k = key(t);
        std::size_t j = i;
        for (; j > 0 && k < key(v[j - 1]); --j) {
            v[j] = v[j - 1];
        }
        v[j] = t;
    }
}

// Sorts the n records of a by key(record) (a std::uint64_t), stably, with
// buffer[n] as scratch; returns the array that holds the sorted records (a
// or buffer), or nullptr where the counts cannot be allocated (a untouched).
template <class T, class Key>
T* radix_sort(T* a, T* buffer, std::size_t n, Key key) {
    if (n < 256) {
        insertion_sort(a, n, key);
        return a;
    }
    std::uint64_t lo = key(a[0]);
    std::uint64_t hi = lo;
    for (std::size_t i = 1; i < n; ++i) {
        lo = std::min(lo, key(a[i]));
        hi = std::max(hi, key(a[i]));
    }
    if (lo == hi) {
        return a;
    }
    int bits = 64;
    while (((hi - lo) >> (bits - 1)) == 0) {
        --bits;
    }
    constexpr int kTop = 11;
    const int shift = bits > kTop ? bits - kTop : 0; // the bits below the first digit
    const std::size_t buckets = static_cast<std::size_t>((hi - lo) >> shift) + 1;
    constexpr int kBits = 8;
    constexpr std::size_t kDigit = std::size_t{1} << kBits;
    constexpr int kSecond = 11; // the widest second digit
    std::size_t* start = static_cast<std::size_t*>(std::calloc(
        2 * buckets + 1 + kDigit * 7 + (std::size_t{1} << kSecond) + 1, sizeof(std::size_t)));
    if (start == nullptr) {
        return nullptr;
    }
    std::size_t* next = start + buckets + 1; // the bucket starts, as the scatter moves them
    std::size_t* count = next + buckets;     // [digit][value] within a part of a bucket
    std::size_t* part = count + kDigit * 7;  // the starts of a bucket's parts
    for (std::size_t i = 0; i < n; ++i) {
        ++start[((key(a[i]) - lo) >> shift) + 1];
    }
    for (std::size_t b = 1; b <= buckets; ++b) {
        start[b] += start[b - 1];
    }
    std::copy(start, start + buckets, next);
    for (std::size_t i = 0; i < n; ++i) {
        buffer[next[static_cast<std::size_t>((key(a[i]) - lo) >> shift)]++] = a[i];
    }
    for (std::size_t b = 0; b < buckets; ++b) {
        const std::size_t first = start[b];
        const std::size_t size = start[b + 1] - first;
        if (size < 64) {
            insertion_sort(buffer + first, size, key);
            continue;
        }
        if (shift == 0) {
            continue; // the first digit is the whole key
        }
        // The second digit: about one record a value, up to kSecond bits
        // and no more than the bits below the first digit; a stable scatter
        // into the input array and back.
        // A bucket too large for that goes whole to the radix sort below.
        int width = size > (std::size_t{4} << kSecond) ? 0 : 1;
        while (width != 0 && width < kSecond && width < shift && (std::size_t{1} << width) < size) {
            ++width;
        }
        const int low = shift - width; // the bits below the second digit
        const std::size_t values = std::size_t{1} << width;
        if (width == 0) {
            part[0] = size;
        } else {
            std::fill(part, part + values + 1, std::size_t{0});
            for (std::size_t i = first; i < first + size; ++i) {
                ++part[(((key(buffer[i]) - lo) >> low) & (values - 1)) + 1];
            }
            for (std::size_t v = 1; v <= values; ++v) {
                part[v] += part[v - 1];
            }
            for (std::size_t i = first; i < first + size; ++i) {
                a[first + part[((key(buffer[i]) - lo) >> low) & (values - 1)]++] = buffer[i];
            }
            std::copy(a + first, a + first + size, buffer + first);
        }
        // part[v] is now the end of part v.
        const int digits = (low + kBits - 1) / kBits;
        for (std::size_t v = 0, from_at = 0; v < values; from_at = part[v], ++v) {
            const std::size_t psize = part[v] - from_at;
            T* here = buffer + first + from_at;
            if (psize < 64 || low == 0) {
                continue; // by the insertion sort of the bucket below
            }
            std::fill(count, count + kDigit * digits, std::size_t{0});
            for (std::size_t i = 0; i < psize; ++i) {
                const std::uint64_t k = key(here[i]) - lo;
                for (int d = 0; d < digits; ++d) {
                    ++count[d * kDigit + ((k >> (d * kBits)) & (kDigit - 1))];
                }
            }
            T* from = here;
            T* to = a + first + from_at;
            for (int d = 0; d < digits; ++d) {
                std::size_t* c = count + d * kDigit;
                if (c[((key(from[0]) - lo) >> (d * kBits)) & (kDigit - 1)] == psize) {
                    continue; // every key of the part has this digit
                }
                std::size_t at = 0;
                for (std::size_t u = 0; u < kDigit; ++u) {
                    const std::size_t h = c[u];
                    c[u] = at;
                    at += h;
                }
                for (std::size_t i = 0; i < psize; ++i) {
                    to[c[((key(from[i]) - lo) >> (d * kBits)) & (kDigit - 1)]++] = from[i];
                }
                std::swap(from, to);
            }
            if (from != here) {
                std::copy(from, from + psize, here);
            }
        }
        // The small parts: the records are out of order only within their
        // part, so one pass over the bucket sorts them, each record moving
        // only past larger keys of its own part.
        insertion_sort(buffer + first, size, key);
    }
    std::free(start);
    return buffer;
}

} // namespace kvt_fit_detail

#endif
