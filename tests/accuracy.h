// SPDX-License-Identifier: MIT
// The accuracy the quantiles document, for tests, the fuzz target and the
// accuracy report:
//
//   |x_computed - x| <= c * 2^-53 * (|x| + 1/|a|), plus 2^-1075 where |x| < 2^-1022,
//
// for x the exact quantile, with c = kBoundCommon on the common path and
// c = kBoundSplit where the logarithm of an out-of-range quotient is split.
// docs/accuracy.md derives both from the accuracy of the platform's log and
// log1p.
#ifndef KVT_TESTS_ACCURACY_H
#define KVT_TESTS_ACCURACY_H

#include <cmath>

namespace kvt_test {

inline constexpr double kBoundCommon = 3.0;
inline constexpr double kBoundSplit = 6.5;

// The bound as an absolute error, for comparing a result with a reference x
// rounded to double: where |x| < 2^-1022 it allows 2^-1074, the bound's own
// 2^-1075 (which a double cannot hold) plus the reference's rounding.
inline double quantile_tolerance(double x, double a, double c = kBoundCommon)
{
    return c * 0x1p-53 * (std::fabs(x) + 1.0 / std::fabs(a)) +
           (std::fabs(x) < 0x1p-1022 ? 0x1p-1074 : 0.0);
}

// The bound exactly, in the oracle's unit of error 2^-53 * (|x| + 1/|a|),
// for the exact quantile x: c, plus 2^-1075 in that unit where |x| < 2^-1022.
inline double quantile_bound_units(double x, double a, double c)
{
    // 2^-1075 / (2^-53 * (|x| + 1/|a|))
    return c + (std::fabs(x) < 0x1p-1022 ? 0x1p-1022 / (std::fabs(x) + 1.0 / std::fabs(a)) : 0.0);
}

// The accuracy the distribution functions document: within
// kCdfBound * (1 + kappa) ulps of the exact P or Q (an ulp of a subnormal
// being 2^-1074), kappa_P = w (|a x| + 2), kappa_Q = w / (e^w - 1) (|a x| + 2)
// for the exact w = b exp(-a x).
inline constexpr double kCdfBound = 3.0;

inline double cdf_bound_ulps(double kappa)
{
    return kCdfBound * (1.0 + kappa);
}

// The log forms, the density and the hazard: within c (1 + kappa) ulps
// with c = kFormBound for lnP, lnQ and lnpdf and c = kDensityBound for the
// density and the hazard, whose results take two more roundings; lnpdf
// adds kLnpdfAbsolute * 2^-53 (|ln a| + |ln w|) absolutely, the roundings
// of its two logarithms where the three terms cancel.
inline constexpr double kFormBound = 3.0;
inline constexpr double kDensityBound = 4.0;
inline constexpr double kLnpdfAbsolute = 3.0;

inline double form_bound_ulps(bool density, double kappa)
{
    return (density ? kDensityBound : kFormBound) * (1.0 + kappa);
}

// lnQinv adds the rounding of exp(lq) or expm1(lq) to the bound of Qinv:
// up to 2.89 units more (docs/accuracy.md).
inline constexpr double kBoundLogCommon = 6.0;
inline constexpr double kBoundLogSplit = 9.5;

// The GEV functions (kvt_gev.h): the distribution side within
// kGevBound (1 + kappa) ulps, lnpdf adding kGevLnpdfAbsolute * 2^-53
// (|ln sigma| + |(1 + xi) y| + w); the quantiles within kGevQuantileBound *
// 2^-53 (|mu| + sigma (|z| + (1 + |y|) (1 + xi z))).
inline constexpr double kGevBound = 4.0;
inline constexpr double kGevLnpdfAbsolute = 4.0;
inline constexpr double kGevQuantileBound = 6.0;

} // namespace kvt_test

#endif
