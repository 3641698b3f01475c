// SPDX-License-Identifier: MIT
/* line_moments.h
 *
 * The profile deviance of a return level from a few moments of the sample,
 * without a pass over the data for each point of the search.
 *
 * Method:
 *   With the fit's weights omega_i = w_i exp(-s_i) (s_i = (u_i - mu^) / b^)
 *   and the values about their tilted mean, d_i = s_i - G, every exponent of
 *   the level's deviance on a line is delta_i = a - r d_i (a and r the same
 *   for the whole sample).  Where |delta_i| <= 1 for every value, the sums
 *     P_k = sum omega delta^k = sum_j C(k, j) a^(k-j) (-r)^j M_j,
 *     M_j = sum omega d^j,
 *   give sum omega psi(delta) = sum_(k>=2) P_k / k!, sum omega expm1(delta)
 *   = sum_(k>=1) P_k / k! and the like, truncated after k = kOrder.  The
 *   moments M_j come from one pass over the data (with the absolute moments
 *   A_j = sum omega |d|^j and the range of d); every point of the search is
 *   then a few hundred operations.
 *
 * Special cases: a point where some |delta_i| may exceed 1, where a moment
 *   is not finite, or where the bound below exceeds 2^-46 of the deviance
 *   (or of the target, whichever is larger) is refused: the caller then sums
 *   over the data.
 *
 * Accuracy: for the sum S = sum omega psi(delta) the bound is the Lagrange
 *   remainder, e sum omega |delta|^(kOrder+1) / (kOrder+1)! <=
 *   e |P|_(kOrder+1) / (kOrder+1)!, plus (3 kOrder + 8) 2^-53 times the sum
 *   of the absolute values of the series' terms (|P|_k: a, r, M_j replaced
 *   by |a|, |r|, A_j), which covers the rounding of the moments (each within
 *   a few ulps of its terms: the exponential, j products, compensated
 *   blocks) and of the series.  The derivatives that steer the searches are
 *   the same series without a bound of their own: an error there moves a
 *   Newton step, not the point where the deviance meets its target.
 */
#ifndef KVT_FIT_LINE_MOMENTS_H
#define KVT_FIT_LINE_MOMENTS_H

#include <cmath>

namespace kvt_fit_detail {

struct LineMoments {
    static constexpr int kOrder = 14;          // the series' last power of delta
    static constexpr int kCount = kOrder + 3;  // M_0 .. M_(kOrder+2)
    double m[kCount];   // M_j = sum omega d^j
    double abs[kCount]; // A_j = sum omega |d|^j
    double d_min, d_max; // the range of d over the values of positive weight
    bool usable;        // every moment finite

    // The sums of a line: psi = sum omega psi(delta), em1 = sum omega
    // expm1(delta), em1_d = sum omega expm1(delta) d, e = sum omega e^delta,
    // e_d = sum omega e^delta d, e_d2 = sum omega e^delta d^2.
    struct Sums {
        double psi, em1, em1_d, e, e_d, e_d2;
    };

    // The sums at delta_i = a - r d_i; false where the series cannot be
    // trusted to 2^-46 max(floor, its psi + extra) (the deviance is extra +
    // psi: the caller's closed-form term).
    bool sums(double a, double r, double extra, double floor, Sums* out) const {
        if (!usable) {
            return false;
        }
        const double reach = std::fmax(std::fabs(a - r * d_min), std::fabs(a - r * d_max));
        if (!(reach <= 1.0)) {
            return false;
        }
        // pa[i] = a^i, pr[j] = (-r)^j.
        double pa[kCount], pr[kCount];
        pa[0] = pr[0] = 1.0;
        for (int i = 1; i < kCount; ++i) {
            pa[i] = pa[i - 1] * a;
            pr[i] = pr[i - 1] * -r;
        }
        // binom[j] = C(k, j) for the current k, updated row by row.
        double binom[kCount] = {1.0};
        double inv_fact = 1.0; // 1 / k!
        Sums s{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
        double bound = 0.0; // sum over k >= 2 of |P|_k / k!
        for (int k = 0; k <= kOrder + 1; ++k) {
            if (k > 0) {
                for (int j = k; j > 0; --j) {
                    binom[j] += binom[j - 1];
                }
                inv_fact /= k;
            }
            double p = 0.0, q = 0.0, t = 0.0, pabs = 0.0;
            for (int j = 0; j <= k; ++j) {
                const double c = binom[j] * pa[k - j] * pr[j];
                p += c * m[j];
                pabs += std::fabs(c) * abs[j];
                if (k <= kOrder) {
                    q += c * m[j + 1];
                    t += c * m[j + 2];
                }
            }
            if (k == kOrder + 1) {
                // The remainder of the truncated series, e^reach <= e.
                bound += 2.718281828459045 * pabs * inv_fact;
                break;
            }
            if (k >= 2) {
                s.psi += p * inv_fact;
                bound += (3 * kOrder + 8) * 0x1p-53 * pabs * inv_fact;
            }
            if (k >= 1) {
                s.em1 += p * inv_fact;
                s.em1_d += q * inv_fact;
            }
            s.e += p * inv_fact;
            s.e_d += q * inv_fact;
            s.e_d2 += t * inv_fact;
        }
        const double value = extra + s.psi;
        if (!(bound <= 0x1p-46 * std::fmax(floor, value)) || !std::isfinite(s.em1) ||
            !std::isfinite(s.e_d2) || !std::isfinite(s.em1_d)) {
            return false;
        }
        *out = s;
        return true;
    }
};

} // namespace kvt_fit_detail

#endif
