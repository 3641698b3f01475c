// SPDX-License-Identifier: MIT
/* normal_quantile.h - the standard normal quantile of an upper tail, for the
 * fits' confidence intervals: a rational start (absolute error below 5e-4)
 * and three Halley steps on erfc, to rounding for p in (DBL_MIN, 1/2]. */
#ifndef KVT_FIT_NORMAL_QUANTILE_H
#define KVT_FIT_NORMAL_QUANTILE_H

#include <cmath>

namespace kvt_fit_detail {

// z with Q(z) = p, p in (0, 1/2].
inline double normal_upper_quantile(double p)
{
    constexpr double kPi = 3.14159265358979323846;
    const double t = std::sqrt(-2.0 * std::log(p));
    double z = t - (2.515517 + t * (0.802853 + t * 0.010328)) /
                       (1.0 + t * (1.432788 + t * (0.189269 + t * 0.001308)));
    for (int i = 0; i < 3; ++i) {
        const double g = 0.5 * std::erfc(z / std::sqrt(2.0)) - p;
        const double phi = std::exp(-0.5 * z * z) / std::sqrt(2.0 * kPi);
        const double u = g / phi;
        z += u / (1.0 - 0.5 * z * u);
    }
    return z;
}

} // namespace kvt_fit_detail

#endif
