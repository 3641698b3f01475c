// SPDX-License-Identifier: MIT
// Identity of doubles as results: bit equality, except that any NaN equals
// any NaN.  +0 and -0 differ.  Shared by the tests, the oracle, the fuzz
// target and the tools.
#ifndef KVT_TESTS_SAME_DOUBLE_H
#define KVT_TESTS_SAME_DOUBLE_H

#include <cmath>
#include <cstring>

namespace kvt_test {

inline bool same_double(double x, double y)
{
    if (std::isnan(x) || std::isnan(y)) {
        return std::isnan(x) && std::isnan(y);
    }
    return std::memcmp(&x, &y, sizeof x) == 0;
}

} // namespace kvt_test

#endif
