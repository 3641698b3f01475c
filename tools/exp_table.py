#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Writes cdf/exp_table.h, the table of 2^(j/128) that the vector exp reads.

Each entry is a pair hi + lo: hi the double nearest 2^(j/128), lo the double
nearest 2^(j/128) - hi, both from 400-bit values (mpmath), so that hi + lo
is within 2^-106 of 2^(j/128) relative.

    /usr/bin/python3 tools/exp_table.py > cdf/exp_table.h
"""

import mpmath

BITS = 7
SIZE = 1 << BITS


def main():
    mpmath.mp.prec = 400
    hi, lo = [], []
    for j in range(SIZE):
        exact = mpmath.power(2, mpmath.mpf(j) / SIZE)
        h = float(exact)  # rounded to nearest
        l = float(exact - mpmath.mpf(h))
        assert mpmath.mpf(h) + mpmath.mpf(l) - exact < mpmath.mpf(2) ** -105
        hi.append(h)
        lo.append(l)

    rows = []
    for j in range(0, SIZE, 2):
        rows.append("    " + ", ".join(f"{hi[i].hex()}, {lo[i].hex()}" for i in (j, j + 1)) + ",")
    rows = "\n".join(rows)

    print(f"""// SPDX-License-Identifier: MIT
/* exp_table.h - 2^(j/{SIZE}) = kExp2[2 j] + kExp2[2 j + 1] for j = 0 .. {SIZE - 1}, for the
 * vector exp (vector_math.h): hi the double nearest the value, lo the double
 * nearest the rest, from 400-bit values.
 *
 * Generated; do not edit.  To remake it:
 *     /usr/bin/python3 tools/exp_table.py > cdf/exp_table.h
 */
#ifndef KVT_CDF_EXP_TABLE_H
#define KVT_CDF_EXP_TABLE_H

namespace kvt_detail {{
namespace {{

constexpr int kExpTableBits = {BITS};
constexpr int kExpTableSize = {SIZE};

// hi, lo for j = 0, 1, ...: one 16-byte load gives both parts of an entry.
alignas(64) constexpr double kExp2[2 * {SIZE}] = {{
{rows}
}};

}} // namespace
}} // namespace kvt_detail

#endif""")


if __name__ == "__main__":
    main()
