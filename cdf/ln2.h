// SPDX-License-Identifier: MIT
/* ln2.h - ln 2 for the modules' reductions by powers of two.
 *
 * kLn2 is ln 2 rounded to double; kLn2Hi + kLn2Lo is ln 2 to about 2^-86.
 * kLn2Hi has 33 significant bits (its low 20 bits are zero), so k * kLn2Hi
 * is exact for every integer |k| < 2^20, and so is its difference with any
 * double of comparable magnitude that is a multiple of 2^-33.
 */
#ifndef KVT_CDF_LN2_H
#define KVT_CDF_LN2_H

namespace kvt_detail {

constexpr double kLn2 = 0x1.62e42fefa39efp-1;
constexpr double kLn2Hi = 0x1.62e42fee00000p-1;
constexpr double kLn2Lo = 0x1.a39ef35793c76p-33;

} // namespace kvt_detail

#endif
