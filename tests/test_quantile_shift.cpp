// SPDX-License-Identifier: MIT
// Location and scale through the shift: b = exp(mu / beta) is a positive
// normal double only for -708.39 < mu / beta < 709.78, but b only shifts the
// quantile by ln(b) / a = mu, so
//
//   x = mu + Pinv(P, 1 / beta, 1)    (Qinv alike)
//
// serves every fit.  For finite mu and 1 / beta normal, evaluated in
// double, it is within
//
//   (c + 2) * 2^-53 * (|x| + |mu| + beta)
//
// of the exact quantile mu - beta ln(-ln P), with c the constant of the call
// Pinv(P, 1 / beta, 1) (3 on the common path): the call errs by c units of
// 2^-53 (|y| + beta) for y = x - mu, rounding 1 / beta moves y by 2^-53 |y|,
// and the addition rounds once; |y| <= |x| + |mu| gives the sum.  This is a
// few ulps of x unless mu and y nearly cancel, and then a few ulps of mu.
// The tests measure the sum against MPFR at 320 bits.

#include "edge_inputs.h"
#include "oracle.h"
#include "support.h"

#include <kvt_cdf.h>

#include <mpfr.h>

#include <cfloat>
#include <cmath>
#include <random>

namespace kvt_test {
namespace {

using kvt_oracle::Tail;

// mu - beta ln(-t), t = ln P or log1p(-Q), at 320 bits, rounded to double.
double exact_location_scale_quantile(Tail tail, double p, double mu, double beta)
{
    mpfr_t x, m, s;
    mpfr_inits2(kvt_oracle::kExactBits, x, m, s, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(x, p, MPFR_RNDN);
    if (tail == Tail::lower) {
        mpfr_log(x, x, MPFR_RNDN);
    } else {
        mpfr_neg(x, x, MPFR_RNDN);
        mpfr_log1p(x, x, MPFR_RNDN);
    }
    mpfr_neg(x, x, MPFR_RNDN);
    mpfr_log(x, x, MPFR_RNDN);
    mpfr_set_d(s, beta, MPFR_RNDN);
    mpfr_mul(x, x, s, MPFR_RNDN);
    mpfr_set_d(m, mu, MPFR_RNDN);
    mpfr_sub(x, m, x, MPFR_RNDN);
    const double r = mpfr_get_d(x, MPFR_RNDN);
    mpfr_clears(x, m, s, static_cast<mpfr_ptr>(nullptr));
    return r;
}

double shifted_quantile(Tail tail, double p, double mu, double beta)
{
    return mu + kvt_oracle::function_of(tail)(p, 1.0 / beta, 1.0);
}

// Error of the shifted form in units of 2^-53 (|x| + |mu| + beta).  The
// exact quantile rounded to double stands in for x: its rounding is at most
// half a unit of this measure.
double shift_units(Tail tail, double p, double mu, double beta)
{
    const double want = exact_location_scale_quantile(tail, p, mu, beta);
    const double got = shifted_quantile(tail, p, mu, beta);
    return std::fabs(got - want) / (0x1p-53 * (std::fabs(want) + std::fabs(mu) + beta));
}

TEST(QuantileShift, ServesFitsWhoseMultiplierOverflows)
{
    // mu / beta = 1033: exp(mu / beta) is +inf, and so is the quantile
    // through b, while the shift gives the 100-year level, 311.38.
    const double mu = 310.0, beta = 0.3;
    EXPECT_PRED_FORMAT2(SameDouble, kvt_cdf_gumbel1_Qinv(0.01, 1.0 / beta, std::exp(mu / beta)),
                        kInf);
    EXPECT_LE(shift_units(Tail::upper, 0.01, mu, beta), kBoundCommon + 2);
    // Just inside the range of b both forms agree.
    const double near_limit = 700.0 * beta;
    EXPECT_NEAR(kvt_cdf_gumbel1_Qinv(0.01, 1.0 / beta, std::exp(near_limit / beta)),
                shifted_quantile(Tail::upper, 0.01, near_limit, beta), 1e-12 * near_limit);
}

TEST(QuantileShift, WithinTheBoundOverRandomFits)
{
    // Probabilities down to 2^-1000 keep Pinv(P, 1 / beta, 1) on the common
    // path (c = 3); mu / beta spans both sides of the limits of b.
    std::mt19937_64 rng(20261231);
    std::uniform_real_distribution<double> log10_beta(-3.0, 3.0), log10_ratio(-3.0, 5.0);
    const double bound = kBoundCommon + 2;
    for (Tail tail : {Tail::lower, Tail::upper}) {
        double worst = 0.0, worst_p = 0.0, worst_mu = 0.0, worst_beta = 0.0;
        for (int i = 0; i < 50000; ++i) {
            const double beta = std::pow(10.0, log10_beta(rng));
            const double ratio = std::pow(10.0, log10_ratio(rng));
            const double mu = (rng() & 1 ? -1 : 1) * ratio * beta;
            const double p = rng() & 1 ? kvt_oracle::log_uniform_probability(rng, 1, 1000)
                                       : std::ldexp(static_cast<double>(rng() >> 11), -53);
            if (p == 0.0) {
                continue;
            }
            const double units = shift_units(tail, p, mu, beta);
            if (!(units <= worst)) {
                worst = units;
                worst_p = p;
                worst_mu = mu;
                worst_beta = beta;
            }
        }
        EXPECT_LE(worst, bound) << kvt_oracle::name_of(tail) << " p=" << hex(worst_p)
                                << " mu=" << hex(worst_mu) << " beta=" << hex(worst_beta);
    }
}

} // namespace
} // namespace kvt_test
