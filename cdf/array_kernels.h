// SPDX-License-Identifier: MIT
/* array_kernels.h - the loops of the array functions over the vector
 * elementary functions, compiled once per processor path (array_paths.h).
 *
 * Method:
 *   1. The data go kLanes (eight: two vectors of four) elements at a time
 *      through one block; the last one to seven go through the same block,
 *      padded with ordinary arguments whose results are not stored.  Every lane does the same
 *      operations, so a result depends on its own arguments alone: not on
 *      its position, the length, the alignment or the other elements.  The
 *      scalar-parameter form is the array form with a and b repeated, the
 *      same block, so both give the same bits.
 *   2. Each element's own arguments decide whether it takes the vector
 *      steps: first by its representation, then by the intermediate values
 *      of the vector steps themselves (the same for every lane with the same
 *      arguments).  A lane that does not qualify has its arguments replaced
 *      by ordinary ones for the rest of the vector steps, which then raise
 *      nothing but inexact, and gets the scalar function's result instead.
 *      A block none of whose elements qualify skips the vector steps.  A
 *      block all of whose lanes qualify throughout takes the same steps
 *      without the replacements (the direct steps, below), its tests
 *      feeding branches instead of the chain of dependent steps; it gives
 *      the same bits.
 *   3. P and Q: the common path of the scalar functions, w = b exp(-a x)
 *      for b in [2^-100, 2^100], |a| and |x| in [2^-511, 2^511] and
 *      |a x| <= 638, then P = exp(-w) where w < 708 (P normal) and
 *      Q = -expm1(-w) for every such w.  The log forms, the density and
 *      the hazard likewise (a > 0 for the last three): lnP = -w; lnQ =
 *      ln(1 - e^-w) for w < 708 (log_one_minus_exp: the log of the two
 *      parts of -expm1(-w), or -(E + E^2/2) with E = e^-w past w = 32);
 *      pdf = a (w exp(-w)) for w < 708; lnpdf = (log a + log w) - w;
 *      hazard = a (w / expm1(w)) for w < 709.
 *   4. Pinv and Qinv: t = log(P) or log1p(-Q) for a probability in
 *      [DBL_MIN, 1), u = -b / t, x = log(u) / a, for b in [DBL_MIN, DBL_MAX],
 *      |a| in [2^-1000, 2^512), and exponents of b and t that differ by at
 *      most 1021, so that u is normal and finite and x neither overflows
 *      nor underflows.
 *   5. lnPinv and lnQinv: the tail step of Pinv and Qinv (one function for
 *      the four) with t = lp for lp negative and normal, or, for lq in
 *      [-708, -2^-60], t = ln(1 - e^lq) as for lnQ, the parameters as for
 *      Pinv and Qinv (and b != -lp for lnPinv, whose quantile is then
 *      exactly 0).
 *   Everything else (out-of-range products, the split quotient, end points,
 *   lq outside [-708, -2^-60], subnormals, zeros, infinities, NaN, b < 0) is the scalar function's.
 */
#ifndef KVT_CDF_ARRAY_KERNELS_H
#define KVT_CDF_ARRAY_KERNELS_H

#include "array_paths.h"
#include "kvt_cdf.h"
#include "vector_math.h"

#include <cstddef>
#include <cstring>

namespace kvt_detail {
namespace {

typedef double (*ScalarFunction)(double, double, double);

// The representation of a double.
inline std::int64_t representation(double v) noexcept
{
    std::int64_t r;
    std::memcpy(&r, &v, sizeof r);
    return r;
}

// Loads and stores part by part: one copy of the whole would go through
// memory in pieces and stall the wider reads that follow.
KVT_VECTOR_INLINE vd load(const double *p) noexcept
{
    vd v;
    for (int k = 0; k < kParts; ++k) {
        std::memcpy(&v.p[k], p + 4 * k, sizeof v.p[k]);
    }
    return v;
}

KVT_VECTOR_INLINE void store(double *p, vd v) noexcept
{
    for (int k = 0; k < kParts; ++k) {
        std::memcpy(p + 4 * k, &v.p[k], sizeof v.p[k]);
    }
}

// The lanes of P and Q that may take the vector steps, by representation:
// b in [2^-100, 2^100], |a| and |x| in [2^-511, 2^511].
KVT_VECTOR_INLINE vi distribution_admits(vd x, vd a, vd b) noexcept
{
    return bits_in(bits(b), 0x39b0000000000000, 0x4630000000000001) &
           bits_in(magnitude_bits(a), 0x2000000000000000, 0x5fe0000000000001) &
           bits_in(magnitude_bits(x), 0x2000000000000000, 0x5fe0000000000001);
}

// The lanes of the density, its log and the hazard that may take the vector
// steps: those of P and Q with a > 0.
KVT_VECTOR_INLINE vi density_admits(vd x, vd a, vd b) noexcept
{
    return bits_in(bits(b), 0x39b0000000000000, 0x4630000000000001) &
           bits_in(bits(a), 0x2000000000000000, 0x5fe0000000000001) &
           bits_in(magnitude_bits(x), 0x2000000000000000, 0x5fe0000000000001);
}

// The vector steps come in two forms, chosen by Direct.  The guarded form
// (Direct false) replaces the arguments of the lanes outside `fast` by
// ordinary ones before each step, so that a block with any mix of lanes
// raises nothing but inexact.  The direct form runs only on blocks every
// lane of which qualifies by representation, and leaves the arguments as
// they are: at each narrowing of `fast` it stops (with `fast` no longer all
// ones) unless every lane still qualifies, so each step it takes is one
// that the guarded form takes on the same values, and the lanes' results
// are the same bits.  Its tests feed branches, not the chain of dependent
// steps, which is why it is faster.
//
// The guarded form's choice between a lane's value and an ordinary one;
// the direct form keeps the value.
template <bool Direct>
KVT_VECTOR_INLINE vd guard(vi fast, vd v, vd ordinary) noexcept
{
    return Direct ? v : select(fast, v, ordinary);
}

// True where the direct form must stop: some lane left `fast`.
template <bool Direct>
KVT_VECTOR_INLINE bool stop(vi fast) noexcept
{
    return Direct && !all(fast);
}

// w = b exp(-a x) on the lanes of `fast`, which it narrows to |a x| <= 638;
// a holds the lanes' a, 1 where they do not qualify.
template <bool Direct>
KVT_VECTOR_INLINE vd product(vd x, vd &a, vd b, vi &fast) noexcept
{
    const vd one = splat(1.0);
    x = guard<Direct>(fast, x, one);
    a = guard<Direct>(fast, a, one);
    b = guard<Direct>(fast, b, one);
    const vd y = (-a) * x;
    if (Direct) {
        // also |a x| >= 2^-60, so that exp can leave out its test of tiny
        // arguments; a lane below goes to the guarded steps, which keep it
        fast &= bits_in(magnitude_bits(y), 0x3c30000000000000, 0x4083f00000000001);
    } else {
        fast &= magnitude_bits(y) <= bits(splat(638.0));
    }
    if (stop<Direct>(fast)) {
        return one;
    }
    return b * vexp_ordinary<!Direct>(guard<Direct>(fast, y, splat(0.0)));
}

// w where the lanes of `fast` qualify and w < limit (both positive, so the
// representations compare as the values), which narrows `fast`; 1 elsewhere.
// The direct steps also keep w >= 2^-60, for exp(-w) without its test of
// tiny arguments.
template <bool Direct>
KVT_VECTOR_INLINE vd product_below(vd w, double limit, vi &fast) noexcept
{
    if (Direct) {
        fast &= bits_in(bits(w), 0x3c30000000000000, representation(limit));
    } else {
        fast &= bits(w) < bits(splat(limit));
    }
    return guard<Direct>(fast, w, splat(1.0));
}

// P (Upper false) or Q (Upper true) on the lanes of `fast`, which it
// narrows to those that kept to the vector steps.
template <bool Direct, bool Upper>
KVT_VECTOR_INLINE vd distribution(vd x, vd a, vd b, vi &fast) noexcept
{
    const vd w = product<Direct>(x, a, b, fast);
    if (stop<Direct>(fast)) {
        return w;
    }
    if (Upper) {
        return -vexpm1_nonpositive(-w);
    }
    const vd wb = product_below<Direct>(w, 708.0, fast);
    if (stop<Direct>(fast)) {
        return w;
    }
    return vexp_ordinary<!Direct>(-wb); /* P = exp(-w) normal */
}

// The log forms, the density and the hazard from w, as the scalar
// functions' common path computes them.
template <bool Direct>
KVT_VECTOR_INLINE vd log_p(vd x, vd a, vd b, vi &fast) noexcept
{
    return -product<Direct>(x, a, b, fast);
}

// w below the limit on the lanes of `fast`, which it narrows; true where
// the direct form must stop.
template <bool Direct>
KVT_VECTOR_INLINE bool product_within(vd x, vd &a, vd b, double limit, vi &fast, vd &w) noexcept
{
    w = product<Direct>(x, a, b, fast);
    if (stop<Direct>(fast)) {
        return true;
    }
    w = product_below<Direct>(w, limit, fast);
    return stop<Direct>(fast);
}

// ln(1 - e^z) for z in [-708, 0), the t of lnQ (z = -w) and of lnQinv
// (z = lq).  From z = -32 up it is ln(-(hi + lo)) for expm1(z) = hi + lo,
// the log of -hi with the correction lo / hi: one form from the upper tail
// (where 1 - e^z is small and expm1 keeps its digits) to the lower one
// (where 1 - e^z is near 1 and the low part keeps the digits of e^z that
// its rounding would lose).  Below -32, where e^z < 2^-46, it is
// -(E + E^2 / 2) with E = e^z, the series of log1p(-E) to within 2^-92;
// that form is computed only for blocks with such a lane, each lane taking
// its own form.  The other lanes of each form get arguments that raise
// nothing: -1 for expm1, -32 for exp.
KVT_VECTOR_INLINE vd log_one_minus_exp(vd z) noexcept
{
    const vi far = bits(z) > bits(splat(-32.0)); /* z < -32, as negative representations */
    vd hi, lo;
    expm1_nonpositive_parts(select(far, splat(-1.0), z), hi, lo);
    vd t = log_kernel_normal(-hi, lo / hi, splat_bits(0));
    if (any(far)) {
        const vd e = vexp_ordinary<false>(select(far, z, splat(-32.0)));
        // E^2 / 2 taken as 0 below E = 2^-60, where it is below 2^-61 E
        // and changes no sum, so that the square cannot underflow
        const vd es = select(bits(e) < bits(splat(0x1p-60)), splat(0.0), e);
        t = select(far, -(e + (splat(0.5) * es) * es), t);
    }
    return t;
}

// ln Q = ln(1 - e^-w) for w below 708 (beyond, e^-w is not normal).
template <bool Direct>
KVT_VECTOR_INLINE vd log_q(vd x, vd a, vd b, vi &fast) noexcept
{
    vd w;
    if (product_within<Direct>(x, a, b, 708.0, fast, w)) {
        return w;
    }
    return log_one_minus_exp(-w);
}

template <bool Direct>
KVT_VECTOR_INLINE vd density(vd x, vd a, vd b, vi &fast) noexcept
{
    vd w;
    if (product_within<Direct>(x, a, b, 708.0, fast, w)) {
        return w;
    }
    return a * (w * vexp_ordinary<!Direct>(-w));
}

template <bool Direct>
KVT_VECTOR_INLINE vd log_density(vd x, vd a, vd b, vi &fast) noexcept
{
    const vd w = product<Direct>(x, a, b, fast);
    if (stop<Direct>(fast)) {
        return w;
    }
    return (vlog_normal(a) + vlog_normal(w)) - w;
}

template <bool Direct>
KVT_VECTOR_INLINE vd hazard(vd x, vd a, vd b, vi &fast) noexcept
{
    vd w;
    if (product_within<Direct>(x, a, b, 709.0, fast, w)) {
        return w;
    }
    return a * (w / vexpm1(w));
}

// The parameters of the lanes of the quantiles that may take the vector
// steps, by representation: b in [DBL_MIN, DBL_MAX], |a| in
// [2^-1000, 2^512).
KVT_VECTOR_INLINE vi quantile_parameters_admit(vd a, vd b) noexcept
{
    return bits_in(bits(b), 0x0010000000000000, 0x7fefffffffffffff + 1) &
           bits_in(magnitude_bits(a), 0x0170000000000000, 0x5ff0000000000000);
}

// The lanes of Pinv and Qinv that may take the vector steps: probability
// in [DBL_MIN, 1), and the parameters above.
KVT_VECTOR_INLINE vi quantile_admits(vd p, vd a, vd b) noexcept
{
    return bits_in(bits(p), 0x0010000000000000, 0x3ff0000000000000) & quantile_parameters_admit(a, b);
}

// The lanes of lnPinv: lp negative with magnitude in [DBL_MIN, DBL_MAX]
// (representations 0x8010000000000000 to 0xffefffffffffffff), and b != -lp.
// For b = -lp the quantile is exactly 0 (u = 1, log(u) = 0) and the scalar
// function raises nothing, while the other lanes of its block, their
// arguments replaced, would raise inexact; every other admitted lane
// raises inexact in log(u) itself.
KVT_VECTOR_INLINE vi log_p_quantile_admits(vd lp, vd a, vd b) noexcept
{
    return bits_in(bits(lp), static_cast<std::int64_t>(0x8010000000000000),
                   static_cast<std::int64_t>(0xffefffffffffffff) + 1) &
           ~(bits(b) == magnitude_bits(lp)) & quantile_parameters_admit(a, b);
}

// The lanes of lnQinv: lq in [-708, -2^-60] (representations
// 0xbc30000000000000 to 0xc086200000000000), where exp(lq) and expm1(lq)
// are normal.
KVT_VECTOR_INLINE vi log_q_quantile_admits(vd lq, vd a, vd b) noexcept
{
    return bits_in(bits(lq), static_cast<std::int64_t>(0xbc30000000000000),
                   static_cast<std::int64_t>(0xc086200000000000) + 1) &
           quantile_parameters_admit(a, b);
}

// The tail step shared by the four quantiles: log(-b / t) / a for t = ln P
// negative and normal, on the lanes of `fast`, which it narrows to those
// whose quotient stays normal.  The lanes outside `fast` hold t = ln 0.5
// (or any negative normal t), a = 1 and b = 1 on entry.
template <bool Direct>
KVT_VECTOR_INLINE vd quantile_from_log(vd t, vd a, vd b, vi &fast) noexcept
{
    const vd one = splat(1.0);
    // u = -b / t lies in (2^(d-1), 2^(d+1)) for d the difference of the
    // exponents of b and t
    const vi d = shift_right_logical(bits(b), 52) - shift_right_logical(magnitude_bits(t), 52);
    fast &= (d >= splat_bits(-1021)) & (d <= splat_bits(1021));
    if (stop<Direct>(fast)) {
        return t;
    }
    const vd u = (-guard<Direct>(fast, b, one)) / guard<Direct>(fast, t, -one);
    return vlog_normal(u) / a;
}

// Pinv (Upper false) or Qinv (Upper true) on the lanes of `fast`, which it
// narrows: t = ln P, then the tail step.
template <bool Direct, bool Upper>
KVT_VECTOR_INLINE vd quantile(vd p, vd a, vd b, vi &fast) noexcept
{
    const vd one = splat(1.0);
    p = guard<Direct>(fast, p, splat(0.5));
    a = guard<Direct>(fast, a, one);
    b = guard<Direct>(fast, b, one);
    const vd t = Upper ? vlog1p_negative(-p) : vlog_normal(p);
    return quantile_from_log<Direct>(t, a, b, fast);
}

// lnPinv on the lanes of `fast`: the tail step with t = lp.
template <bool Direct>
KVT_VECTOR_INLINE vd log_p_quantile(vd lp, vd a, vd b, vi &fast) noexcept
{
    const vd one = splat(1.0);
    return quantile_from_log<Direct>(guard<Direct>(fast, lp, splat(-0.5)), guard<Direct>(fast, a, one),
                                     guard<Direct>(fast, b, one), fast);
}

// lnQinv on the lanes of `fast`: t = ln(1 - e^lq), then the tail step.  For
// lq in [-708, -2^-60], t is negative and normal (|t| >= e^-708 > DBL_MIN).
template <bool Direct>
KVT_VECTOR_INLINE vd log_q_quantile(vd lq, vd a, vd b, vi &fast) noexcept
{
    const vd one = splat(1.0);
    lq = guard<Direct>(fast, lq, -one);
    return quantile_from_log<Direct>(log_one_minus_exp(lq), guard<Direct>(fast, a, one),
                                     guard<Direct>(fast, b, one), fast);
}

template <ArrayFunction F>
struct Kernel;

// Each function's kernel: the argument of its padding lanes (one that takes
// the vector steps and raises nothing but inexact), its lane test, its
// vector steps and its scalar function.
#define KVT_KERNEL(F, pad, admit, formula, scalar_function)                                              \
    template <>                                                                                          \
    struct Kernel<ArrayFunction::F> {                                                                    \
        static constexpr double kPad = pad;                                                              \
        static KVT_VECTOR_INLINE vi admits(vd x, vd a, vd b) noexcept { return admit(x, a, b); }         \
        template <bool Direct>                                                                           \
        static KVT_VECTOR_INLINE vd evaluate(vd x, vd a, vd b, vi &fast) noexcept                        \
        {                                                                                                \
            return formula(x, a, b, fast);                                                               \
        }                                                                                                \
        static double scalar(double x, double a, double b) noexcept { return scalar_function(x, a, b); } \
    };
KVT_KERNEL(P, 1.0, distribution_admits, (distribution<Direct, false>), kvt_cdf_gumbel1_P)
KVT_KERNEL(Q, 1.0, distribution_admits, (distribution<Direct, true>), kvt_cdf_gumbel1_Q)
KVT_KERNEL(lnP, 1.0, distribution_admits, log_p<Direct>, kvt_cdf_gumbel1_lnP)
KVT_KERNEL(lnQ, 1.0, distribution_admits, log_q<Direct>, kvt_cdf_gumbel1_lnQ)
KVT_KERNEL(pdf, 1.0, density_admits, density<Direct>, kvt_cdf_gumbel1_pdf)
KVT_KERNEL(lnpdf, 1.0, density_admits, log_density<Direct>, kvt_cdf_gumbel1_lnpdf)
KVT_KERNEL(hazard, 1.0, density_admits, hazard<Direct>, kvt_cdf_gumbel1_hazard)
KVT_KERNEL(Pinv, 0.5, quantile_admits, (quantile<Direct, false>), kvt_cdf_gumbel1_Pinv)
KVT_KERNEL(Qinv, 0.5, quantile_admits, (quantile<Direct, true>), kvt_cdf_gumbel1_Qinv)
KVT_KERNEL(lnPinv, -0.5, log_p_quantile_admits, log_p_quantile<Direct>, kvt_cdf_gumbel1_lnPinv)
KVT_KERNEL(lnQinv, -1.0, log_q_quantile_admits, log_q_quantile<Direct>, kvt_cdf_gumbel1_lnQinv)
#undef KVT_KERNEL

// One block of `count` (1 to kLanes) elements whose arguments are in the lanes
// of x, a and b (padded beyond count), on the guarded steps, each lane
// outside the vector steps through the scalar function.  Out of line: it is
// taken by blocks with a special element, and kept apart it leaves the
// registers to the direct steps of the loop.
template <class K>
[[gnu::noinline]] void guarded_block(vd x, vd a, vd b, double *out, std::size_t count) noexcept
{
    const vi real = first_lanes(count);
    vi fast = K::admits(x, a, b) | ~real;
    vd r = x;
    if (any(fast & real)) {
        r = K::template evaluate<false>(x, a, b, fast);
    } else {
        fast = splat_bits(0);
    }
    for (std::size_t j = 0; j < count; ++j) {
        out[j] = fast[j] != 0 ? r[j] : K::scalar(x[j], a[j], b[j]);
    }
}

// One block: the direct steps where every lane qualifies throughout (the
// padding lanes always do), the guarded block otherwise.
template <class K>
KVT_VECTOR_INLINE void block(vd x, vd a, vd b, double *out, std::size_t count) noexcept
{
    vi fast = K::admits(x, a, b) | ~first_lanes(count);
    if (all(fast)) {
        const vd r = K::template evaluate<true>(x, a, b, fast);
        if (all(fast)) {
            if (count == kLanes) {
                store(out, r);
            } else {
                for (std::size_t j = 0; j < count; ++j) {
                    out[j] = r[j];
                }
            }
            return;
        }
    }
    guarded_block<K>(x, a, b, out, count);
}

template <class K, bool Arrays>
void run(const double *in, const double *a, const double *b, double *out, std::size_t n) noexcept
{
    const vd as = splat(a[0]);
    const vd bs = splat(b[0]);
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        block<K>(load(in + i), Arrays ? load(a + i) : as, Arrays ? load(b + i) : bs, out + i, kLanes);
    }
    if (i < n) {
        const std::size_t count = n - i;
        double x[kLanes], pa[kLanes], pb[kLanes];
        for (std::size_t j = 0; j < kLanes; ++j) {
            x[j] = j < count ? in[i + j] : K::kPad;
            pa[j] = j < count ? (Arrays ? a[i + j] : a[0]) : 1.0;
            pb[j] = j < count ? (Arrays ? b[i + j] : b[0]) : 1.0;
        }
        block<K>(load(x), load(pa), load(pb), out + i, count);
    }
}

template <class K>
void run_any(const double *in, const double *a, const double *b, std::size_t step, double *out,
             std::size_t n) noexcept
{
    if (step == 0) {
        run<K, false>(in, a, b, out, n);
    } else {
        run<K, true>(in, a, b, out, n);
    }
}

KVT_VECTOR_INLINE void gumbel1_array_here(ArrayFunction f, const double *in, const double *a, const double *b,
                               std::size_t step, double *out, std::size_t n) noexcept
{
    if (n == 0) {
        return;
    }
    switch (f) {
    case ArrayFunction::P:
        run_any<Kernel<ArrayFunction::P>>(in, a, b, step, out, n);
        break;
    case ArrayFunction::Q:
        run_any<Kernel<ArrayFunction::Q>>(in, a, b, step, out, n);
        break;
    case ArrayFunction::Pinv:
        run_any<Kernel<ArrayFunction::Pinv>>(in, a, b, step, out, n);
        break;
    case ArrayFunction::Qinv:
        run_any<Kernel<ArrayFunction::Qinv>>(in, a, b, step, out, n);
        break;
    case ArrayFunction::lnP:
        run_any<Kernel<ArrayFunction::lnP>>(in, a, b, step, out, n);
        break;
    case ArrayFunction::lnQ:
        run_any<Kernel<ArrayFunction::lnQ>>(in, a, b, step, out, n);
        break;
    case ArrayFunction::pdf:
        run_any<Kernel<ArrayFunction::pdf>>(in, a, b, step, out, n);
        break;
    case ArrayFunction::lnpdf:
        run_any<Kernel<ArrayFunction::lnpdf>>(in, a, b, step, out, n);
        break;
    case ArrayFunction::hazard:
        run_any<Kernel<ArrayFunction::hazard>>(in, a, b, step, out, n);
        break;
    case ArrayFunction::lnPinv:
        run_any<Kernel<ArrayFunction::lnPinv>>(in, a, b, step, out, n);
        break;
    case ArrayFunction::lnQinv:
        run_any<Kernel<ArrayFunction::lnQinv>>(in, a, b, step, out, n);
        break;
    }
}

template <vd (*Fn)(vd)>
void elementary_loop(const double *in, double *out, std::size_t n) noexcept
{
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        store(out + i, Fn(load(in + i)));
    }
    if (i < n) {
        double x[kLanes];
        for (double &v : x) {
            v = 0.5;
        }
        std::memcpy(x, in + i, (n - i) * sizeof(double));
        const vd r = Fn(load(x));
        std::memcpy(out + i, &r, (n - i) * sizeof(double));
    }
}

KVT_VECTOR_INLINE void elementary_here(Elementary e, const double *in, double *out, std::size_t n) noexcept
{
    switch (e) {
    case Elementary::exp:
        elementary_loop<vexp>(in, out, n);
        break;
    case Elementary::expm1:
        elementary_loop<vexpm1>(in, out, n);
        break;
    case Elementary::log:
        elementary_loop<vlog>(in, out, n);
        break;
    case Elementary::log1p:
        elementary_loop<vlog1p>(in, out, n);
        break;
    case Elementary::exp_ordinary:
        elementary_loop<vexp_ordinary<true>>(in, out, n);
        break;
    case Elementary::expm1_nonpositive:
        elementary_loop<vexpm1_nonpositive>(in, out, n);
        break;
    case Elementary::log_normal:
        elementary_loop<vlog_normal>(in, out, n);
        break;
    case Elementary::log1p_negative:
        elementary_loop<vlog1p_negative>(in, out, n);
        break;
    }
}

} // namespace
} // namespace kvt_detail

#endif
