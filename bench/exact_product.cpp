// SPDX-License-Identifier: MIT
// The distribution functions with an exact product a * x on the common path:
// the cost of taking the |a x| term out of their accuracy bound.
//
// w = b * exp(y) with y = fl(-a * x) loses the rounding error of y, up to
// |a x| * 2^-53 relative.  With y_lo = -a * x - y exactly,
// b * exp(-a * x) = w * exp(y_lo) = w * (1 + y_lo) to far below an ulp, so
// w is corrected as fma(w, y_lo, w) with y_lo = fma(-a, x, -y), or, where
// the target has no fused multiply-add, as w + w * y_lo with Dekker's
// product error for y_lo.  Everything
// else, the scaled path included, is the module's own code.  Compiled once
// as is (std::fma is then a call into libm on x86-64) and once with -mfma
// (exact_product_mfma.cpp), with EXACT_PREFIX naming the functions.
#ifndef EXACT_PREFIX
#define EXACT_PREFIX bench_exact
#endif
#define EXACT_CAT2(p, n) p##n
#define EXACT_CAT(p, n) EXACT_CAT2(p, n)
#define EXACT_NAME(n) EXACT_CAT(EXACT_PREFIX, n)

#define kvt_cdf_gumbel1_P EXACT_NAME(_plain_P)
#define kvt_cdf_gumbel1_Q EXACT_NAME(_plain_Q)
#define kvt_cdf_gumbel1_lnP EXACT_NAME(_plain_lnP)
#define kvt_cdf_gumbel1_lnQ EXACT_NAME(_plain_lnQ)
#define kvt_cdf_gumbel1_pdf EXACT_NAME(_plain_pdf)
#define kvt_cdf_gumbel1_lnpdf EXACT_NAME(_plain_lnpdf)
#define kvt_cdf_gumbel1_hazard EXACT_NAME(_plain_hazard)
#include "../cdf/gumbel1.cpp"
#undef kvt_cdf_gumbel1_P
#undef kvt_cdf_gumbel1_Q
#undef kvt_cdf_gumbel1_lnP
#undef kvt_cdf_gumbel1_lnQ
#undef kvt_cdf_gumbel1_pdf
#undef kvt_cdf_gumbel1_lnpdf
#undef kvt_cdf_gumbel1_hazard

namespace {

// a * x - p exactly, for p = fl(a * x), by Dekker's split into 26-bit halves.
// No overflow on the common path, where |a|, |x| < 2^522.
inline double dekker_product_error(double p, double a, double x) noexcept
{
    constexpr double kSplit = 0x1p27 + 1.0;
    const double ca = kSplit * a, cx = kSplit * x;
    const double ah = ca - (ca - a), xh = cx - (cx - x);
    const double al = a - ah, xl = x - xh;
    return ((ah * xh - p) + ah * xl + al * xh) + al * xl;
}

struct FusedError {
    static double of(double y, double a, double x) noexcept
    {
        return std::fma(-a, x, -y);
    }
    static double corrected(double w, double y_lo) noexcept
    {
        return std::fma(w, y_lo, w);
    }
};
struct DekkerError {
    static double of(double y, double a, double x) noexcept
    {
        return dekker_product_error(y, -a, x);
    }
    static double corrected(double w, double y_lo) noexcept
    {
        return w + w * y_lo; /* |w y_lo| < 2^-53 w: the rounding of the product is negligible */
    }
};

template <class Error>
inline double exact_scaled_product(double x, double a, double b, Exponents range) noexcept
{
    if (common_inputs(x, a, b)) {
        const double y = (-a) * x;
        if (std::islessequal(std::fabs(y), 638.0)) {
            const double y_lo = Error::of(y, a, x);
            const double w = b * std::exp(y);
            return Error::corrected(w, y_lo);
        }
    }
    return scaled_product_slow(x, a, b, range);
}

} // namespace

extern "C" double EXACT_NAME(_fma_P)(double x, double a, double b) noexcept
{
    return std::exp(-exact_scaled_product<FusedError>(x, a, b, kExponentsP));
}
extern "C" double EXACT_NAME(_fma_Q)(double x, double a, double b) noexcept
{
    return -std::expm1(-exact_scaled_product<FusedError>(x, a, b, kExponentsQ));
}
extern "C" double EXACT_NAME(_dekker_P)(double x, double a, double b) noexcept
{
    return std::exp(-exact_scaled_product<DekkerError>(x, a, b, kExponentsP));
}
extern "C" double EXACT_NAME(_dekker_Q)(double x, double a, double b) noexcept
{
    return -std::expm1(-exact_scaled_product<DekkerError>(x, a, b, kExponentsQ));
}
