// SPDX-License-Identifier: MIT
/* array_kernels.h - the loops of the array functions over the vector
 * elementary functions, compiled once per processor path (array_paths.h).
 *
 * Method:
 *   1. The data go kLanes (eight: two vectors of four) elements at a time
 *      through one block, kRunBlocks blocks to a run (step 3); the elements
 *      after the last whole run (up to 63) are copied into a run of their
 *      own, its last block padded with ordinary arguments whose results are
 *      not stored.  Every lane does the same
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
 *   3. The direct steps of each function are cut into stages where a step
 *      waits for a slow one (an exp, a log, a division), and a run of
 *      kRunBlocks blocks goes through each stage before the next: the
 *      blocks' chains are then independent work that the processor
 *      overlaps, where one block's whole chain at a time left it waiting.
 *      The order of the blocks changes nothing in a lane's operations.
 *   4. P and Q: the common path of the scalar functions, w = b exp(-a x)
 *      for b in [2^-100, 2^100], |a| and |x| in [2^-511, 2^511] and
 *      |a x| <= 638, then P = exp(-w) where w < 708 (P normal) and
 *      Q = -expm1(-w) for every such w.  The log forms, the density and
 *      the hazard likewise (a > 0 for the last three): lnP = -w; lnQ =
 *      ln(1 - e^-w) for w < 708 (one_minus_exp_parts and
 *      log_one_minus_exp: the log of the two parts of -expm1(-w), or
 *      -(E + E^2/2) with E = e^-w past w = 32);
 *      pdf = a (w exp(-w)) for w < 708; lnpdf = (log a + log w) - w;
 *      hazard = a (w / expm1(w)) for w < 709.
 *   5. Pinv and Qinv: t = log(P) or log1p(-Q) for a probability in
 *      [DBL_MIN, 1), u = -b / t, x = log(u) / a, for b in [DBL_MIN, DBL_MAX],
 *      |a| in [2^-1000, 2^512), and exponents of b and t that differ by at
 *      most 1021, so that u is normal and finite and x neither overflows
 *      nor underflows.
 *   6. lnPinv and lnQinv: the tail step of Pinv and Qinv (one function for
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
#include "ranges.h"
#include "representation.h"
#include "vector_math.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

namespace kvt_detail {
namespace {

typedef double (*ScalarFunction)(double, double, double);

namespace bounds = kvt_detail::ranges;

// The lanes whose (magnitude) representation lies in the range r.
KVT_VECTOR_INLINE vi lanes_in(vi k, Range r) noexcept
{
    return bits_in(k, static_cast<std::int64_t>(r.first), static_cast<std::int64_t>(r.past));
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
// b in [2^-100, 2^100], |a| and |x| in [2^-511, 2^511] (ranges.h).
KVT_VECTOR_INLINE vi distribution_admits(vd x, vd a, vd b) noexcept
{
    return lanes_in(bits(b), bounds::kCommonB) & lanes_in(magnitude_bits(a), bounds::kCommonFactor) &
           lanes_in(magnitude_bits(x), bounds::kCommonFactor);
}

// The lanes of the density, its log and the hazard that may take the vector
// steps: those of P and Q with a > 0.
KVT_VECTOR_INLINE vi density_admits(vd x, vd a, vd b) noexcept
{
    return lanes_in(bits(b), bounds::kCommonB) & lanes_in(bits(a), bounds::kCommonFactor) &
           lanes_in(magnitude_bits(x), bounds::kCommonFactor);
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

// What one stage of a function's vector steps hands to the next (below):
// a value t, and for ln(1 - e^z) the two parts of expm1(z) (for the
// hazard, expm1(w) in hi).
struct Carry {
    vd t, hi, lo;
};

// w = b exp(-a x) on the lanes of `fast`, which it narrows to |a x| <= 638.
template <bool Direct>
KVT_VECTOR_INLINE vd product(vd x, vd a, vd b, vi &fast) noexcept
{
    const vd one = splat(1.0);
    x = guard<Direct>(fast, x, one);
    a = guard<Direct>(fast, a, one);
    b = guard<Direct>(fast, b, one);
    const vd y = (-a) * x;
    if (Direct) {
        // also |a x| >= 2^-60, so that exp can leave out its test of tiny
        // arguments; a lane below goes to the guarded steps, which keep it
        fast &= lanes_in(magnitude_bits(y), bounds::kDirectProduct);
    } else {
        fast &= magnitude_bits(y) <= bits(splat(bounds::kCommonProduct));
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
        fast &= bits_in(bits(w), static_cast<std::int64_t>(bounds::kDirectProduct.first),
                        static_cast<std::int64_t>(representation(limit)));
    } else {
        fast &= bits(w) < bits(splat(limit));
    }
    return guard<Direct>(fast, w, splat(1.0));
}

// ln(1 - e^z) for z in [-708, 0), the t of lnQ (z = -w) and of lnQinv
// (z = lq), in two stages.  From z = -32 up it is ln(-(hi + lo)) for
// expm1(z) = hi + lo, the log of -hi with the correction lo / hi: one form
// from the upper tail (where 1 - e^z is small and expm1 keeps its digits)
// to the lower one (where 1 - e^z is near 1 and the low part keeps the
// digits of e^z that its rounding would lose).  Below -32, where
// e^z < 2^-46, it is -(E + E^2 / 2) with E = e^z, the series of log1p(-E)
// to within 2^-92; that form is computed only for blocks with such a lane,
// each lane taking its own form.  The other lanes of each form get
// arguments that raise nothing: -1 for expm1, -32 for exp.
//
// The first stage: z in c.t, the parts of expm1(z) in c.hi and c.lo.
KVT_VECTOR_INLINE void one_minus_exp_parts(vd z, Carry &c) noexcept
{
    const vi far = bits(z) > bits(splat(-bounds::kFarOneMinusExp)); /* z < -32, as negative representations */
    c.t = z;
    expm1_nonpositive_parts(select(far, splat(-1.0), z), c.hi, c.lo);
}

// The second: ln(1 - e^z) in c.t.
KVT_VECTOR_INLINE void log_one_minus_exp(Carry &c) noexcept
{
    const vd z = c.t;
    const vi far = bits(z) > bits(splat(-bounds::kFarOneMinusExp));
    c.t = log_kernel_normal(-c.hi, c.lo / c.hi, splat_bits(0));
    if (any(far)) {
        const vd e = vexp_ordinary<false>(select(far, z, splat(-bounds::kFarOneMinusExp)));
        // E^2 / 2 taken as 0 below E = 2^-60, where it is below 2^-61 E
        // and changes no sum, so that the square cannot underflow
        const vd es = select(bits(e) < bits(splat(0x1p-60)), splat(0.0), e);
        c.t = select(far, -(e + (splat(0.5) * es) * es), c.t);
    }
}

// The parameters of the lanes of the quantiles that may take the vector
// steps, by representation: b in [DBL_MIN, DBL_MAX], |a| in
// [2^-1000, 2^512).
KVT_VECTOR_INLINE vi quantile_parameters_admit(vd a, vd b) noexcept
{
    return lanes_in(bits(b), bounds::kQuantileB) & lanes_in(magnitude_bits(a), bounds::kQuantileA);
}

// The lanes of Pinv and Qinv that may take the vector steps: probability
// in [DBL_MIN, 1), and the parameters above.
KVT_VECTOR_INLINE vi quantile_admits(vd p, vd a, vd b) noexcept
{
    return lanes_in(bits(p), bounds::kQuantileProbability) & quantile_parameters_admit(a, b);
}

// The lanes of lnPinv: lp negative with magnitude in [DBL_MIN, DBL_MAX]
// (representations 0x8010000000000000 to 0xffefffffffffffff), and b != -lp.
// For b = -lp the quantile is exactly 0 (u = 1, log(u) = 0) and the scalar
// function raises nothing, while the other lanes of its block, their
// arguments replaced, would raise inexact; every other admitted lane
// raises inexact in log(u) itself.
KVT_VECTOR_INLINE vi log_p_quantile_admits(vd lp, vd a, vd b) noexcept
{
    return lanes_in(bits(lp), bounds::kQuantileLogP) & ~(bits(b) == magnitude_bits(lp)) &
           quantile_parameters_admit(a, b);
}

// The lanes of lnQinv: lq in [-708, -2^-60] (representations
// 0xbc30000000000000 to 0xc086200000000000), where exp(lq) and expm1(lq)
// are normal.
KVT_VECTOR_INLINE vi log_q_quantile_admits(vd lq, vd a, vd b) noexcept
{
    return lanes_in(bits(lq), bounds::kLogQ) & quantile_parameters_admit(a, b);
}

// The tail step shared by the four quantiles, x = log(-b / t) / a for
// t = ln P negative and normal, in two stages.  The first, u = -b / t on the
// lanes of `fast`, which it narrows to those whose quotient stays normal
// (the test reads representations only, so it raises nothing on any lane);
// the lanes outside `fast` get u = 1.
template <bool Direct>
KVT_VECTOR_INLINE vd quotient(vd t, vd b, vi &fast) noexcept
{
    // u = -b / t lies in (2^(d-1), 2^(d+1)) for d the difference of the
    // exponents of b and t
    const vd one = splat(1.0);
    const vi d = shift_right_logical(bits(b), 52) - shift_right_logical(magnitude_bits(t), 52);
    fast &= (d >= splat_bits(-bounds::kQuotientExponents)) & (d <= splat_bits(bounds::kQuotientExponents));
    if (stop<Direct>(fast)) {
        return t;
    }
    return (-guard<Direct>(fast, b, one)) / guard<Direct>(fast, t, -one);
}

// The second: log(u) / a (u = 1 and a = 1 outside `fast`).
template <bool Direct>
KVT_VECTOR_INLINE vd log_quotient(vd u, vd a, vi fast) noexcept
{
    return vlog_normal(u) / guard<Direct>(fast, a, splat(1.0));
}

// Each function's vector steps as a sequence of stages: stage S of kStages
// takes the arguments, narrows `fast` (the direct form returning early when
// a lane leaves it) and updates the carry, the last stage leaving the
// result in c.t.  A stage ends where the next step must wait for the slow
// step before it (a log, an exp, a division): the loop below runs each
// stage over a run of blocks before the next stage, so that the processor
// overlaps the blocks' chains instead of waiting out each one.
template <ArrayFunction F>
struct Steps;

// The functions of w: stage 0 forms w = b exp(-a x); the stages of Tail
// follow, from w in c.t (a is 1 outside `fast` in the guarded form), the
// first of them keeping w below the function's limit where it has one
// (narrowing `fast`).
template <class Tail>
struct StepsFromW {
    static constexpr int kStages = 1 + Tail::kStages;
    template <int S, bool Direct>
    static KVT_VECTOR_INLINE void stage(Carry &c, vd x, vd a, vd b, vi &fast) noexcept
    {
        if constexpr (S == 0) {
            c.t = product<Direct>(x, a, b, fast);
        } else {
            if (S == 1 && Tail::kLimit > 0.0) {
                c.t = product_below<Direct>(c.t, Tail::kLimit, fast);
                if (stop<Direct>(fast)) {
                    return;
                }
            }
            Tail::template stage<S - 1, Direct>(c, guard<Direct>(fast, a, splat(1.0)));
        }
    }
};

// P = exp(-w) for w < 708 (P normal); Q = -expm1(-w).
struct PFromW {
    static constexpr int kStages = 1;
    static constexpr double kLimit = bounds::kNormalExp;
    template <int S, bool Direct>
    static KVT_VECTOR_INLINE void stage(Carry &c, vd) noexcept
    {
        c.t = vexp_ordinary<!Direct>(-c.t);
    }
};

struct QFromW {
    static constexpr int kStages = 1;
    static constexpr double kLimit = 0.0;
    template <int S, bool Direct>
    static KVT_VECTOR_INLINE void stage(Carry &c, vd) noexcept
    {
        c.t = -vexpm1_nonpositive(-c.t);
    }
};

// lnQ = ln(1 - e^-w) for w below 708 (beyond, e^-w is not normal).
struct LogQFromW {
    static constexpr int kStages = 2;
    static constexpr double kLimit = bounds::kNormalExp;
    template <int S, bool Direct>
    static KVT_VECTOR_INLINE void stage(Carry &c, vd) noexcept
    {
        if (S == 0) {
            one_minus_exp_parts(-c.t, c);
        } else {
            log_one_minus_exp(c);
        }
    }
};

// The density a (w exp(-w)) for w below 708, its log (log a + log w) - w
// and the hazard a (w / expm1(w)) for w below 709.
struct DensityFromW {
    static constexpr int kStages = 1;
    static constexpr double kLimit = bounds::kNormalExp;
    template <int S, bool Direct>
    static KVT_VECTOR_INLINE void stage(Carry &c, vd a) noexcept
    {
        c.t = a * (c.t * vexp_ordinary<!Direct>(-c.t));
    }
};

struct LogDensityFromW {
    static constexpr int kStages = 1;
    static constexpr double kLimit = 0.0;
    template <int S, bool Direct>
    static KVT_VECTOR_INLINE void stage(Carry &c, vd a) noexcept
    {
        c.t = (vlog_normal(a) + vlog_normal(c.t)) - c.t;
    }
};

struct HazardFromW {
    static constexpr int kStages = 2;
    static constexpr double kLimit = bounds::kFiniteExpm1;
    template <int S, bool Direct>
    static KVT_VECTOR_INLINE void stage(Carry &c, vd a) noexcept
    {
        if (S == 0) {
            c.hi = vexpm1(c.t);
        } else {
            c.t = a * (c.t / c.hi);
        }
    }
};

template <>
struct Steps<ArrayFunction::P> : StepsFromW<PFromW> {
};

template <>
struct Steps<ArrayFunction::Q> : StepsFromW<QFromW> {
};

template <>
struct Steps<ArrayFunction::lnQ> : StepsFromW<LogQFromW> {
};

template <>
struct Steps<ArrayFunction::pdf> : StepsFromW<DensityFromW> {
};

template <>
struct Steps<ArrayFunction::lnpdf> : StepsFromW<LogDensityFromW> {
};

template <>
struct Steps<ArrayFunction::hazard> : StepsFromW<HazardFromW> {
};

// lnP = -w, in one stage.
template <>
struct Steps<ArrayFunction::lnP> {
    static constexpr int kStages = 1;
    template <int S, bool Direct>
    static KVT_VECTOR_INLINE void stage(Carry &c, vd x, vd a, vd b, vi &fast) noexcept
    {
        c.t = -product<Direct>(x, a, b, fast);
    }
};

// Pinv (Upper false) and Qinv (Upper true): t = log(P) or log1p(-Q), then
// the tail step.
template <bool Upper>
struct QuantileSteps {
    static constexpr int kStages = 3;
    template <int S, bool Direct>
    static KVT_VECTOR_INLINE void stage(Carry &c, vd p, vd a, vd b, vi &fast) noexcept
    {
        if (S == 0) {
            p = guard<Direct>(fast, p, splat(0.5));
            c.t = Upper ? vlog1p_negative(-p) : vlog_normal(p);
        } else if (S == 1) {
            c.t = quotient<Direct>(c.t, b, fast);
        } else {
            c.t = log_quotient<Direct>(c.t, a, fast);
        }
    }
};

template <>
struct Steps<ArrayFunction::Pinv> : QuantileSteps<false> {
};

template <>
struct Steps<ArrayFunction::Qinv> : QuantileSteps<true> {
};

// lnPinv: the tail step with t = lp.
template <>
struct Steps<ArrayFunction::lnPinv> {
    static constexpr int kStages = 2;
    template <int S, bool Direct>
    static KVT_VECTOR_INLINE void stage(Carry &c, vd lp, vd a, vd b, vi &fast) noexcept
    {
        if (S == 0) {
            c.t = quotient<Direct>(guard<Direct>(fast, lp, splat(-0.5)), b, fast);
        } else {
            c.t = log_quotient<Direct>(c.t, a, fast);
        }
    }
};

// lnQinv: t = ln(1 - e^lq), then the tail step.  For lq in [-708, -2^-60],
// t is negative and normal (|t| >= e^-708 > DBL_MIN).
template <>
struct Steps<ArrayFunction::lnQinv> {
    static constexpr int kStages = 4;
    template <int S, bool Direct>
    static KVT_VECTOR_INLINE void stage(Carry &c, vd lq, vd a, vd b, vi &fast) noexcept
    {
        if (S == 0) {
            one_minus_exp_parts(guard<Direct>(fast, lq, splat(-1.0)), c);
        } else if (S == 1) {
            log_one_minus_exp(c);
        } else if (S == 2) {
            c.t = quotient<Direct>(c.t, b, fast);
        } else {
            c.t = log_quotient<Direct>(c.t, a, fast);
        }
    }
};

// The stages from S on, one after the other: the whole of the vector steps
// from S = 0.
template <class St, bool Direct, int S = 0>
KVT_VECTOR_INLINE void stages_from(Carry &c, vd x, vd a, vd b, vi &fast) noexcept
{
    if constexpr (S < St::kStages) {
        St::template stage<S, Direct>(c, x, a, b, fast);
        if (stop<Direct>(fast)) {
            return;
        }
        stages_from<St, Direct, S + 1>(c, x, a, b, fast);
    }
}

template <ArrayFunction F>
struct Kernel;

// Each function's kernel: the argument of its padding lanes (one that takes
// the vector steps and raises nothing but inexact), its lane test, its
// stages and its scalar function.
#define KVT_KERNEL(F, pad, admit, scalar_function)                                                       \
    template <>                                                                                          \
    struct Kernel<ArrayFunction::F> : Steps<ArrayFunction::F> {                                          \
        static constexpr double kPad = pad;                                                              \
        static KVT_VECTOR_INLINE vi admits(vd x, vd a, vd b) noexcept { return admit(x, a, b); }         \
        static double scalar(double x, double a, double b) noexcept { return scalar_function(x, a, b); } \
    };
KVT_KERNEL(P, 1.0, distribution_admits, kvt_cdf_gumbel1_P)
KVT_KERNEL(Q, 1.0, distribution_admits, kvt_cdf_gumbel1_Q)
KVT_KERNEL(lnP, 1.0, distribution_admits, kvt_cdf_gumbel1_lnP)
KVT_KERNEL(lnQ, 1.0, distribution_admits, kvt_cdf_gumbel1_lnQ)
KVT_KERNEL(pdf, 1.0, density_admits, kvt_cdf_gumbel1_pdf)
KVT_KERNEL(lnpdf, 1.0, density_admits, kvt_cdf_gumbel1_lnpdf)
KVT_KERNEL(hazard, 1.0, density_admits, kvt_cdf_gumbel1_hazard)
KVT_KERNEL(Pinv, 0.5, quantile_admits, kvt_cdf_gumbel1_Pinv)
KVT_KERNEL(Qinv, 0.5, quantile_admits, kvt_cdf_gumbel1_Qinv)
KVT_KERNEL(lnPinv, -0.5, log_p_quantile_admits, kvt_cdf_gumbel1_lnPinv)
KVT_KERNEL(lnQinv, -1.0, log_q_quantile_admits, kvt_cdf_gumbel1_lnQinv)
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
    Carry c;
    c.t = x;
    if (any(fast & real)) {
        stages_from<K, false>(c, x, a, b, fast);
    } else {
        fast = splat_bits(0);
    }
    for (std::size_t j = 0; j < count; ++j) {
        out[j] = fast[j] != 0 ? c.t[j] : K::scalar(x[j], a[j], b[j]);
    }
}

// The blocks of a run go through the stages together (at most 32: a bit
// each in the mask of the blocks on the direct steps).
constexpr std::size_t kRunBlocks = 8;
static_assert(kRunBlocks <= 32, "one bit per block in a std::uint32_t");
constexpr std::size_t kRun = kRunBlocks * kLanes;

// The arguments of block j of a run.
template <bool Arrays>
struct Arguments {
    const double *in, *a, *b;
    vd as, bs;
    KVT_VECTOR_INLINE vd x(std::size_t j) const noexcept { return load(in + j * kLanes); }
    KVT_VECTOR_INLINE vd pa(std::size_t j) const noexcept { return Arrays ? load(a + j * kLanes) : as; }
    KVT_VECTOR_INLINE vd pb(std::size_t j) const noexcept { return Arrays ? load(b + j * kLanes) : bs; }
};

// Stage S of the direct steps over the blocks of a run that are still on
// them (the bits of `direct`), then the stages after it; a block one of
// whose lanes leaves the direct steps drops out of `direct`.
template <class K, bool Arrays, int S = 0>
KVT_VECTOR_INLINE void direct_stages(const Arguments<Arrays> &args, Carry *carry, std::size_t blocks,
                                     std::uint32_t &direct) noexcept
{
    if constexpr (S < K::kStages) {
        for (std::size_t j = 0; j < blocks; ++j) {
            if ((direct >> j) & 1) {
                vi fast = splat_bits(-1);
                K::template stage<S, true>(carry[j], args.x(j), args.pa(j), args.pb(j), fast);
                if (!all(fast)) {
                    direct &= ~(std::uint32_t{1} << j);
                }
            }
        }
        direct_stages<K, Arrays, S + 1>(args, carry, blocks, direct);
    }
}

// A run is inlined into the loop over whole runs on the AVX2 path; on the
// portable path, which the public functions do not take (array_paths.h), it
// is one function out of line, for half the code and the compile time.
#if defined(KVT_VECTOR_FMA)
#define KVT_RUN_INLINE KVT_VECTOR_INLINE
#else
#define KVT_RUN_INLINE [[gnu::noinline]]
#endif

// A run of `blocks` (1 to kRunBlocks) blocks, the last with `last` (1 to
// kLanes) elements and the rest padded.  The blocks whose lanes all qualify
// throughout (the padding lanes always do) take the direct steps; the
// others, the guarded block.
template <class K, bool Arrays>
KVT_RUN_INLINE void run_blocks(const Arguments<Arrays> &args, double *out, std::size_t blocks,
                                  std::size_t last) noexcept
{
    Carry carry[kRunBlocks];
    std::uint32_t direct = 0;
    for (std::size_t j = 0; j < blocks; ++j) {
        const vi real = j + 1 < blocks ? splat_bits(-1) : first_lanes(last);
        if (all(K::admits(args.x(j), args.pa(j), args.pb(j)) | ~real)) {
            direct |= std::uint32_t{1} << j;
        }
    }
    direct_stages<K, Arrays>(args, carry, blocks, direct);
    for (std::size_t j = 0; j < blocks; ++j) {
        const std::size_t count = j + 1 < blocks ? kLanes : last;
        if ((direct >> j) & 1) {
            if (count == kLanes) {
                store(out + j * kLanes, carry[j].t);
            } else {
                for (std::size_t l = 0; l < count; ++l) {
                    out[j * kLanes + l] = carry[j].t[l];
                }
            }
        } else {
            guarded_block<K>(args.x(j), args.pa(j), args.pb(j), out + j * kLanes, count);
        }
    }
}

// The last `count` (1 to kRun - 1) elements, padded to whole blocks, the
// parameters a[j * step] and b[j * step] in arrays (the padding lanes take
// a = b = 1).  Out of line: one copy serves both forms.
template <class K>
[[gnu::noinline]] void run_last(const double *in, const double *a, const double *b, std::size_t step,
                                double *out, std::size_t count) noexcept
{
    double x[kRun], pa[kRun], pb[kRun];
    const std::size_t blocks = (count + kLanes - 1) / kLanes;
    for (std::size_t j = 0; j < blocks * kLanes; ++j) {
        x[j] = j < count ? in[j] : K::kPad;
        pa[j] = j < count ? a[j * step] : 1.0;
        pb[j] = j < count ? b[j * step] : 1.0;
    }
    const Arguments<true> args{x, pa, pb, splat(1.0), splat(1.0)};
    run_blocks<K, true>(args, out, blocks, count - (blocks - 1) * kLanes);
}

template <class K, bool Arrays>
void run(const double *in, const double *a, const double *b, double *out, std::size_t n) noexcept
{
    std::size_t i = 0;
    for (; i + kRun <= n; i += kRun) {
        const Arguments<Arrays> args{in + i, a + (Arrays ? i : 0), b + (Arrays ? i : 0), splat(a[0]), splat(b[0])};
        run_blocks<K, Arrays>(args, out + i, kRunBlocks, kLanes);
    }
    if (i < n) {
        run_last<K>(in + i, a + (Arrays ? i : 0), b + (Arrays ? i : 0), Arrays ? 1 : 0, out + i, n - i);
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

// The entry of one function for a table indexed by ArrayFunction.
template <ArrayFunction F>
void array_entry(const double *in, const double *a, const double *b, std::size_t step, double *out,
                 std::size_t n) noexcept
{
    if (n != 0) {
        run_any<Kernel<F>>(in, a, b, step, out, n);
    }
}

template <std::size_t... I>
constexpr std::array<ArrayEntry, sizeof...(I)> entries_of(std::index_sequence<I...>) noexcept
{
    return {{array_entry<static_cast<ArrayFunction>(I)>...}};
}

// The path's entries, in the order of ArrayFunction.
constexpr std::array<ArrayEntry, kArrayFunctions> kEntriesHere =
    entries_of(std::make_index_sequence<kArrayFunctions>{});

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
