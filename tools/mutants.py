#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that the test suite catches plausible faults in the library's modules.

    tools/mutants.py [--keep DIR] [--module PATH]

Copies the tracked tree to a scratch directory, builds it once (Release),
then for each mutant below edits its module (cdf/gumbel1_inverse.cpp,
cdf/gumbel1.cpp, cdf/vector_math.h, cdf/array_kernels.h, fit/gumbel1_fit.cpp or
fit/gumbel1_conditional.cpp,
or the bindings: the Python package's python/src/ufuncs.c and python/src/fit.c,
judged by its pytest suite alone, and the R package's r/src/distribution.c and
r/src/fit.c, judged by its R CMD check alone),
rebuilds and runs ctest.  A mutant is CAUGHT when some test fails.  Prints one line per mutant
and exits non-zero if any non-equivalent mutant survives.  Takes a few
minutes; not part of CI.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

SPLIT = "quotient_out_of_range(u, t, b) ? std::log(b) - std::log(-t) : std::log(u)"
TAIL_LOG = "ordinary_quotient(u) ? std::log(u) : log_of_unusual_quotient(u, t, b)"
TAIL = ("    const double u = (-b) / t;\n"
        "    const double v = ordinary_quotient(u) ? std::log(u) : log_of_unusual_quotient(u, t, b);")
RANGE = "return !normal && std::isgreater(b, 0.0) && std::isfinite(b) && std::isfinite(t);"

LOG_P_OF_LOG_Q = ("return std::isgreater(lq, -kLn2) ? std::log(-std::expm1(lq)) : "
                  "std::log1p(-std::exp(lq));")

# (name, old text, new text, equivalent): an equivalent mutant gives the same
# results and flags for every input, so no test can catch it.
MUTANTS = [
    ("rearranged: -ln(-t / b)", TAIL_LOG,
     "ordinary_quotient(u) ? -std::log(-t / b) : log_of_unusual_quotient(u, t, b)", False),
    ("rearranged: -ln(-t / b) off the common path", SPLIT,
     "quotient_out_of_range(u, t, b) ? std::log(b) - std::log(-t) : -std::log(-t / b)", False),
    ("rearranged: ln b - ln(-t) everywhere", TAIL_LOG,
     "std::isgreater(b, 0.0) && std::isfinite(b) && std::isfinite(t) ? "
     "std::log(b) - std::log(-t) : std::log(u)", False),
    ("product with 1/a", "return v / a;", "return v * (1.0 / a);", False),
    ("tail step log(1 - Q)", "quantile_from_log(std::log1p(-Q), a, b)",
     "quantile_from_log(std::log(1.0 - Q), a, b)", False),
    ("tolerance at the end point P = 1", "if (P == 1.0) {",
     "if (std::fabs(P - 1.0) <= 0x1p-53) {", False),
    ("tolerance at the end point Q = 0", "if (Q == 0.0) {", "if (std::fabs(Q) < 1e-300) {", False),
    ("domain check on P", "    return quantile_from_log(std::log(P), a, b);",
     "    if (P < 0.0 || P > 1.0) {\n        return NAN;\n    }\n"
     "    return quantile_from_log(std::log(P), a, b);", False),
    ("domain check on b", "    const double u = (-b) / t;",
     "    if (!(b >= 0.0)) {\n        return NAN;\n    }\n    const double u = (-b) / t;", False),
    ("signalling comparison in the range test", "std::isgreater(b, 0.0)", "b > 0.0", False),
    ("a flag cleared", "    return v / a;",
     "    const double r = v / a;\n    std::feclearexcept(FE_UNDERFLOW);\n    return r;", False),
    ("a flag raised", "    return v / a;",
     "    volatile double z = 0.0;\n    volatile double w = 1.0 / z;\n    (void)w;\n"
     "    return v / a;", False),
    ("errno cleared", "    const double u = (-b) / t;", "    errno = 0;\n    const double u = (-b) / t;",
     False),
    ("no split logarithm", SPLIT, "std::log(u)", False),
    ("split only on overflow", "return !normal &&", "return std::isinf(u) &&", False),
    ("directed overflow to DBL_MAX not split", "magnitude_in(u, kOrdinaryLo, kOrdinaryHi)",
     "magnitude_in(u, kOrdinaryLo, 0x7ff0000000000000)", False),
    ("quotient negated after the division", "const double u = (-b) / t;",
     "const double u = -(b / t);", False),
    ("rounding mode ignored by the tail step", TAIL,
     "    const int mode = std::fegetround();\n    std::fesetround(FE_TONEAREST);\n" + TAIL +
     "\n    const double r = v / a;\n    std::fesetround(mode);\n    return r;", False),
    ("split without the test on t", " && std::isfinite(t);", ";", False),
    ("split without the test on b", RANGE,
     "return !normal && std::isfinite(t) && !std::isnan(u);", False),
    ("inside test admits +0", "representation_in(p, 1, 0x3ff0000000000000)",
     "representation_in(p, 0, 0x3ff0000000000000)", False),
    ("inside test admits 1", "representation_in(p, 1, 0x3ff0000000000000)",
     "representation_in(p, 1, 0x3ff0000000000001)", False),
    ("inside test as signalling comparisons", "return representation_in(p, 1, 0x3ff0000000000000);",
     "return p > 0.0 && p < 1.0;", False),
    ("quotient test admits subnormals", "representation_in(u, kOrdinaryLo, kOrdinaryHi)",
     "representation_in(u, 1, kOrdinaryHi)", False),
    ("quotient test admits +inf", "representation_in(u, kOrdinaryLo, kOrdinaryHi)",
     "representation_in(u, kOrdinaryLo, 0x7ff0000000000001)", False),
    ("quotient test admits DBL_MAX", "representation_in(u, kOrdinaryLo, kOrdinaryHi)",
     "representation_in(u, kOrdinaryLo, 0x7ff0000000000000)", False),
    # the quantiles of log-probabilities
    ("lnPinv through Pinv(exp(lp))", "        return quantile_from_log(lp, a, b);\n    }\n    if (lp == 0.0)",
     "        return kvt_cdf_gumbel1_Pinv(std::exp(lp), a, b);\n    }\n    if (lp == 0.0)", False),
    ("lnQinv through Qinv(exp(lq))", "        return quantile_from_log(log_p_of_log_q(lq), a, b);",
     "        return kvt_cdf_gumbel1_Qinv(std::exp(lq), a, b);", False),
    ("lnQinv forms 1 - exp(lq)", "std::log1p(-std::exp(lq))", "std::log(1.0 - std::exp(lq))", False),
    ("lnQinv forms exp(lq) where it underflows", "representation_in(lq, 0xbc30000000000000, 0xc086200000000001)",
     "representation_in(lq, 0xbc30000000000000, 0xfff0000000000000)", False),
    ("lnQinv as log(-expm1(lq)) everywhere", LOG_P_OF_LOG_Q, "return std::log(-std::expm1(lq));", False),
    ("lnQinv far tail as ln b - lq", "const double v = std::log(mb) + ((eb * kLn2Hi - lq) + eb * kLn2Lo);",
     "const double v = std::log(b) - lq;", False),
    ("lnQinv of a tiny lq through expm1", "        return quantile_from_log(std::log(-lq), a, b);",
     "        return quantile_from_log(log_p_of_log_q(lq), a, b);", False),
    ("log-probability above 0 not a domain error", "return (lp - lp) / (lp - lp);", "return NAN;", False),
]


def step(block, line, old, new):
    """block with old replaced by new on its line number `line`."""
    lines = block.split("\n")
    assert old in lines[line], (old, lines[line])
    lines[line] = lines[line].replace(old, new)
    return "\n".join(lines)


def range_steps(what, block, line, lo, hi, equivalent=None, last=None):
    """The four one-step mutants of a range of representations [lo, hi) tested
    on line `line` of block: each end moved one double outward (widened) and
    one inward (narrowed).  hi is written as last + 1 where the code does so.
    equivalent maps "lowest widened" and the like to the reason why that
    mutant gives the same results and flags for every input."""
    equivalent = equivalent or {}
    hex_of = "0x{:016x}".format
    high = hex_of(hi) if last is None else hex_of(last) + " + 1"
    moves = [("lowest", "widened", hex_of(lo), hex_of(lo - 1)),
             ("lowest", "narrowed", hex_of(lo), hex_of(lo + 1)),
             ("highest", "widened", high, hex_of(hi + 1) if last is None else hex_of(last) + " + 2"),
             ("highest", "narrowed", high, hex_of(hi - 1) if last is None else hex_of(last))]
    return [("%s %s %s one step" % (end, what, change), block, step(block, line, old, new),
             equivalent.get(end + " " + change, False))
            for end, change, old, new in moves]


def limit_steps(what, old, widened, narrowed, equivalent=None):
    """The two one-step mutants of a limit: one double outward, one inward."""
    equivalent = equivalent or {}
    return [("%s widened one step" % what, old, widened, equivalent.get("widened", False)),
            ("%s narrowed one step" % what, old, narrowed, equivalent.get("narrowed", False))]


# The distribution functions, cdf/gumbel1.cpp.
COMMON_B = "representation_in(b, 0x39b0000000000000, 0x4630000000000001)"
COMMON_A = "magnitude_in(a, 0x2000000000000000, 0x5fe0000000000001)"
COMMON_X = "magnitude_in(x, 0x2000000000000000, 0x5fe0000000000001)"
COMMON = COMMON_B + " &&\n           " + COMMON_A + " &&\n           " + COMMON_X
SCALED = "return scale(mb * std::exp(r), static_cast<int>(k) + eb, range);"
TO_SCALING = "return scaled_exp(std::fmin(std::fmax(y, -kSaturated), kSaturated), b, range);"
PLAIN = "return n >= range.lowest && n <= range.highest ? b * e : scale(mb * me, n, range);"
TAIL_P = "    return std::exp(-scaled_product(x, a, b, kExponentsP));"
TAIL_Q = "    return -std::expm1(-scaled_product(x, a, b, kExponentsQ));"
TAILS = ("extern \"C\" double kvt_cdf_gumbel1_P(double x, double a, double b) noexcept\n{\n" + TAIL_P +
         "\n}\n\nextern \"C\" double kvt_cdf_gumbel1_Q(double x, double a, double b) noexcept\n{\n" +
         TAIL_Q + "\n}\n")
LNQ_HEAD = "extern \"C\" double kvt_cdf_gumbel1_lnQ(double x, double a, double b) noexcept\n{\n"
LOG_Q_OF = "return std::isless(w, kLn2) ? std::log(-std::expm1(-w)) : std::log1p(-std::exp(-w));"
IN_NEAREST = "    const int mode = std::fegetround();\n    std::fesetround(FE_TONEAREST);\n"
CDF_MUTANTS = [
    ("Q as 1 - P", TAIL_Q, "    return 1.0 - std::exp(-scaled_product(x, a, b, kExponentsQ));", False),
    ("product not scaled", TO_SCALING, "return b * std::exp(y);", False),
    ("ln b in the scaling", "    return scaled_exp(y, mb, eb, range);\n}",
     "    return std::exp(y + std::log(b));\n}", False),
    ("ln b and k ln 2 together", SCALED,
     "return scale(std::exp(r + std::log(mb)), static_cast<int>(k) + eb, range);", False),
    ("ln 2 not split", "const double r = (y - k * kLn2Hi) - k * kLn2Lo;",
     "const double r = y - k * kLn2;", False),
    ("no clamp before the scaling", "std::fmin(std::fmax(y, -kSaturated), kSaturated)", "y", False),
    ("range test of the common path too wide", "std::islessequal(std::fabs(y), 638.0)",
     "std::islessequal(std::fabs(y), 708.0)", False),
    ("no range test on the common path", "std::islessequal(std::fabs(y), 638.0)",
     "std::isfinite(y)", False),
    ("a x may underflow on the common path", COMMON,
     COMMON.replace("0x2000000000000000", "0x0000000000000000"), False),
    ("a x may overflow on the common path", COMMON,
     COMMON.replace("0x5fe0000000000001", "0x7ff0000000000001"), False),
    ("common path for every normal b", COMMON_B,
     "representation_in(b, 0x0010000000000000, 0x7ff0000000000000)", False),
    ("common path admits a negative b", COMMON_B, COMMON_B.replace("representation_in", "magnitude_in"),
     False),
    ("plain product may leave the range", PLAIN, "return b * e;", False),
    ("P's exponent not held below", "kExponentsP = {-1000, 1000};", "kExponentsP = {INT_MIN, 1000};",
     False),
    ("P's exponent not held above", "kExponentsP = {-1000, 1000};", "kExponentsP = {-1000, INT_MAX};",
     False),
    ("Q's exponent not held above", "kExponentsQ = {INT_MIN, 1000};",
     "kExponentsQ = {INT_MIN, INT_MAX};", False),
    ("Q's exponent held below", "kExponentsQ = {INT_MIN, 1000};", "kExponentsQ = {-1000, 1000};",
     False),
    ("a x overflows instead of saturating",
     "    if (s > 1024 && saturated < HUGE_VAL) {\n"
     "        return m < 0.0 ? -saturated : saturated; /* |a x| >= 2^1023 */\n    }\n",
     "", False),
    ("a flag raised on the way",
     "    if (std::isnan(x) || std::isnan(a) || std::isnan(b)) {\n        return x + a + b;",
     "    volatile double probe = std::exp((-a) * x);\n    (void)probe;\n"
     "    if (std::isnan(x) || std::isnan(a) || std::isnan(b)) {\n        return x + a + b;",
     False),
    ("signalling comparison on b", COMMON_B, "b >= 0x1p-100 && b <= 0x1p100", False),
    ("signalling comparison on a", COMMON_A, "std::fabs(a) >= 0x1p-511 && std::fabs(a) <= 0x1p511", False),
    ("domain error without invalid", "return (b - b) / (b - b);", "return NAN;", False),
    ("b = -0 not folded to +0", "    b = std::fabs(b); /* b = -0 acts as +0 */\n", "", False),
    ("b = 0 through exp(-a x)", "return finite_product ? b : b * std::exp((-a) * x);",
     "return b * std::exp((-a) * x);", False),
    ("errno cleared", TAIL_P, "    errno = 0;\n" + TAIL_P, False),
    # the log forms, the density and the hazard
    ("lnQ as log(Q)", LNQ_HEAD, LNQ_HEAD + "    return std::log(kvt_cdf_gumbel1_Q(x, a, b));\n", False),
    ("lnQ as log(-expm1(-w)) everywhere", LOG_Q_OF, "return std::log(-std::expm1(-w));", False),
    ("lnQ as log1p(-exp(-w)) everywhere", LOG_Q_OF, "return std::log1p(-std::exp(-w));", False),
    ("lnQ switches at w = 10, not ln 2", LOG_Q_OF, LOG_Q_OF.replace("kLn2", "10.0"), False),
    ("lnQ takes ln w through w",
     "return std::isless(w, kHeldBelow) ? log_of_small_product(w, x, a, b) : log_q_of(w);",
     "return log_q_of(w);", False),
    ("lnpdf takes ln w through w",
     "const double log_w = w < kHeldBelow ? log_of_small_product(w, x, a, b) : std::log(w);",
     "const double log_w = std::log(w);", False),
    ("w subnormal on the way to lnQ and the density", "kExponentsLogQ = {-1020, 1000};",
     "kExponentsLogQ = {INT_MIN, 1000};", False),
    ("lnP with P's held exponents", "return -scaled_product(x, a, b, kExponentsAll);",
     "return -scaled_product(x, a, b, kExponentsP);", False),
    ("lnpdf as log(pdf)", "return (std::log(a) + std::log(w)) - w;",
     "return std::log(kvt_cdf_gumbel1_pdf(x, a, b));", False),
    ("density overflows on the way: (a w) exp(-w)", "return a * (w * std::exp(-w));",
     "return (a * w) * std::exp(-w);", False),
    ("density of a large w not scaled", "    return density_of_large_w(a, w);\n}",
     "    return a * (w * std::exp(-w));\n}", False),
    ("density of a tiny w as a * w", "        return scaled_exp(std::fmax(y, -2.0 * kSaturated), ma * mb, ea + eb, kExponentsAll);",
     "        return a * w;", False),
    ("hazard as pdf / Q", "return a * (w / std::expm1(w));",
     "return kvt_cdf_gumbel1_pdf(x, a, b) / kvt_cdf_gumbel1_Q(x, a, b);", False),
    ("density for a < 0 as |a| w e^-w", "    if (std::isless(a, 0.0)) {\n        *r = (a - a) / (a - a);",
     "    if (false) {\n        *r = (a - a) / (a - a);", False),
    ("P and Q in round-to-nearest", TAILS,
     TAILS.replace(TAIL_P, IN_NEAREST + TAIL_P.replace("return", "const double r =") +
                   "\n    std::fesetround(mode);\n    return r;")
          .replace(TAIL_Q, IN_NEAREST + TAIL_Q.replace("return", "const double r =") +
                   "\n    std::fesetround(mode);\n    return r;"), False),
]

# The ranges that choose the common path of the density, its log and the
# hazard (and the log forms' common path, shared with P and Q), each end one
# double outward and one inward, and the slow path's own limits in w
# (tests/test_path_edges.cpp tests each edge).  The equivalent ones take the
# same operations on both paths for every input at the edge.
COMMON_DENSITY = ("representation_in(b, 0x39b0000000000000, 0x4630000000000001) &&\n"
                  "           representation_in(a, 0x2000000000000000, 0x5fe0000000000001) &&\n"
                  "           magnitude_in(x, 0x2000000000000000, 0x5fe0000000000001)")
SAME_STEPS_B = ("b near 2^100 keeps w >= 2^-820: the slow path's plain product is the same b exp(y), "
                "and each function the same formula (pdf and hazard of w above their limit are slow either way)")
SAME_STEPS_A = ("|a x| <= 1 at |a| or |x| = 2^-511 keeps w >= b / e > 2^-1019: the plain product "
                "and every formula are those of the common path")
SAME_STEPS_P = ("P, Q and lnP take the same steps on the plain product; for lnQ b near 2^100 keeps "
                "w above 2^-1019, and where w is held P, Q and lnQ do not depend on it")
SAME_LOG_W = ("P, Q and lnP take the same steps on the plain product; lnQ of a w below 2^-1019 is log(w) "
              "on one side and ln b - a x on the other, and at b = 2^-100 and the double below, ln b lies "
              "0.36 ulp of ln w off the grid of y, so both round alike in every mode")
DENSITY_STEPS = (
    range_steps("b of the density's common path", COMMON_DENSITY, 0, 0x39b0000000000000, 0x4630000000000001,
                {"highest widened": SAME_STEPS_B, "highest narrowed": SAME_STEPS_B}) +
    range_steps("a of the density's common path", COMMON_DENSITY, 1, 0x2000000000000000, 0x5fe0000000000001,
                {"lowest narrowed": SAME_STEPS_A}) +
    range_steps("|x| of the density's common path", COMMON_DENSITY, 2, 0x2000000000000000, 0x5fe0000000000001,
                {"lowest narrowed": SAME_STEPS_A}) +
    range_steps("b of the common path of P to lnQ", COMMON, 0, 0x39b0000000000000, 0x4630000000000001,
                {"lowest widened": SAME_LOG_W, "lowest narrowed": SAME_LOG_W,
                 "highest widened": SAME_STEPS_P, "highest narrowed": SAME_STEPS_P}) +
    range_steps("|a| of the common path of P to lnQ", COMMON, 1, 0x2000000000000000, 0x5fe0000000000001,
                {"lowest narrowed": SAME_STEPS_A}) +
    range_steps("|x| of the common path of P to lnQ", COMMON, 2, 0x2000000000000000, 0x5fe0000000000001,
                {"lowest narrowed": SAME_STEPS_A}) +
    limit_steps("|a x| of the common path", "std::islessequal(std::fabs(y), 638.0)",
                "std::islessequal(std::fabs(y), 0x1.3f00000000001p+9)", "std::isless(std::fabs(y), 638.0)") +
    limit_steps("w of the density's common path", "std::islessequal(w, kNormalExp)",
                "std::islessequal(w, 0x1.6200000000001p+9)", "std::isless(w, kNormalExp)",
                {"narrowed": "at w = 708 the slow path takes the same steps, a (w exp(-w))"}) +
    limit_steps("w of the hazard's common path", "std::islessequal(w, kFiniteExpm1)",
                "std::islessequal(w, 0x1.6280000000001p+9)", "std::isless(w, kFiniteExpm1)",
                {"narrowed": "at w = 709 the slow path takes the same steps, a (w / expm1(w))"}) +
    limit_steps("w of the density's slow path", "if (w <= kNormalExp) {",
                "if (w <= 0x1.6200000000001p+9) {", "if (w < kNormalExp) {") +
    limit_steps("w of the hazard's slow path", "if (w <= kFiniteExpm1) {",
                "if (w <= 0x1.6280000000001p+9) {", "if (w < kFiniteExpm1) {") +
    limit_steps("w below which ln w is ln b - a x", "constexpr double kHeldBelow = 0x1p-1019;",
                "constexpr double kHeldBelow = 0x1.0000000000001p-1019;",
                "constexpr double kHeldBelow = 0x1.fffffffffffffp-1020;") + [
    # the widenings that once went unseen: a NaN with invalid where lnpdf is
    # -inf, an underflow from a x for a normal result
    ("density's common path for every normal b", COMMON_DENSITY,
     step(COMMON_DENSITY, 0, "representation_in(b, 0x39b0000000000000, 0x4630000000000001)",
          "representation_in(b, 0x0010000000000000, 0x7ff0000000000000)"), False),
    ("density's common path admits a negative b", COMMON_DENSITY,
     step(COMMON_DENSITY, 0, "representation_in(b,", "magnitude_in(b,"), False),
    ("density's common path admits a negative a", COMMON_DENSITY,
     step(COMMON_DENSITY, 1, "representation_in(a,", "magnitude_in(a,"), False),
    ("a x may underflow on the density's common path", COMMON_DENSITY,
     COMMON_DENSITY.replace("0x2000000000000000", "0x0000000000000000"), False),
    ("a x may overflow on the density's common path", COMMON_DENSITY,
     COMMON_DENSITY.replace("0x5fe0000000000001", "0x7ff0000000000001"), False),
])
CDF_MUTANTS += DENSITY_STEPS

# The vector elementary functions, cdf/vector_math.h, and the array loops,
# cdf/array_kernels.h.
EXP_TOP = "    const vd c8_12 = mul_add(s2, mul_add(s2, splat(0x1.93974a8c07c9dp-37), c1011), c89);\n"
EXP_TABLE_TOP = "mul_add(rs, splat(0x1.1111111111111p-7), splat(0x1.5555555555555p-5))"
LOG_TOP = "    return mul_add(z4, c4_7, c0_3);\n"
VECTOR_MUTANTS = [
    ("lane mask off by one", "return index < splat_bits(static_cast<std::int64_t>(count));",
     "return index <= splat_bits(static_cast<std::int64_t>(count));", False),
    ("expm1 polynomial three terms shorter", EXP_TOP, "    const vd c8_12 = c89;\n", False),
    ("exp polynomial one term shorter", EXP_TABLE_TOP, "splat(0x1.5555555555555p-5)", False),
    ("log polynomial four terms shorter", LOG_TOP, "    return c0_3;\n", False),
    ("reduction without its ln2_lo step", "const vd lo = -(r.kd * splat(kVLn2Lo));",
     "const vd lo = splat(0.0);", False),
    ("exp reduction without its ln2_lo step",
     "const vd r = mul_add(nd, splat(-kStepLo), mul_add(nd, splat(-kStepHi), x));",
     "const vd r = mul_add(nd, splat(-kStepHi), x);", False),
    ("exp table index off by one", "const vi j = n & splat_bits(kExpTableSize - 1);",
     "const vi j = (n + splat_bits(1)) & splat_bits(kExpTableSize - 1);", False),
    ("exp square taken of r where x is tiny",
     "const vd rs = GuardTiny ? select(magnitude_bits(x) < splat_bits(0x3c30000000000000), splat(0.0), r) : r;",
     "const vd rs = r;", False),
    ("reduction without the two-sum error", "r.e = (hi - (r.s - bb)) + (lo - bb);", "r.e = splat(0.0);",
     False),
    ("scaling by 2^k in one product", "const vd result = m * power_of_two(k1) * power_of_two(k - k1);",
     "const vd result = m * power_of_two(k);", False),
    ("log1p without its correction", "log_kernel(us, cs / us)", "log_kernel(us, splat(0.0))", False),
    ("log1p of the quantiles without its correction", "return log_kernel_normal(u, c / u, splat_bits(0));",
     "return log_kernel_normal(u, splat(0.0), splat_bits(0));", False),
    ("expm1 of Q without the two-sum of 2^k - 1", "    lo = err + two * el;", "    lo = two * el;", False),
    ("log without f^2 / 2 in the inner sum", "mul_add(log_tail(z), z, hfsq)", "log_tail(z) * z", False),
    ("subnormal log argument not scaled", "const vd us = select(sub, select(sub, u, splat(0.0)) * splat(0x1p54), u);",
     "const vd us = u;", False),
    ("expm1 small argument not kept", "const vd small = select(magnitude_bits(x) < splat_bits(0x3c30000000000000), x, result);",
     "const vd small = result;", False),
]
ARRAY_MUTANTS = [
    ("last element of a guarded block not written", "for (std::size_t j = 0; j < count; ++j) {",
     "for (std::size_t j = 0; j + 1 < count; ++j) {", False),
    ("last element of a direct partial block not written", "for (std::size_t l = 0; l < count; ++l) {",
     "for (std::size_t l = 0; l + 1 < count; ++l) {", False),
    ("direct steps that stop after the first stage",
     "        direct_stages<K, Arrays, S + 1>(args, carry, blocks, direct);\n", "", False),
    ("last full run through the remainder code", "for (; i + kRun <= n; i += kRun) {",
     "for (; i + kRun < n; i += kRun) {", True),
    ("out-of-range product through exp", "return b * vexp_ordinary<!Direct>(guard<Direct>(fast, y, splat(0.0)));",
     "return b * vexp_ordinary<!Direct>(y);", False),
    ("P, pdf, lnQ and hazard for every w", "c.t = product_below<Direct>(c.t, Tail::kLimit, fast);",
     "", False),
    ("ln(1 - e^z) without the low part", "c.t = log_kernel_normal(-c.hi, c.lo / c.hi, splat_bits(0));",
     "c.t = log_kernel_normal(-c.hi, splat(0.0), splat_bits(0));", False),
    ("ln(1 - e^z) without its far form", "    if (any(far)) {", "    if (false) {", False),
    ("ln(1 - e^z) without E^2 / 2", "c.t = select(far, -(e + (splat(0.5) * es) * es), c.t);",
     "c.t = select(far, -e, c.t);", False),
    ("square of a tiny E in ln(1 - e^z)",
     "const vd es = select(bits(e) < bits(splat(0x1p-60)), splat(0.0), e);", "const vd es = e;", False),
    ("no test of the product's range", "    fast &= magnitude_bits(y) <= bits(splat(638.0));\n", "", False),
    ("quotient range not tested",
     "    fast &= (d >= splat_bits(-1021)) & (d <= splat_bits(1021));\n", "", False),
    ("direct steps that never stop", "    return Direct && !all(fast);", "    return false;", False),
    ("direct steps with tiny products",
     "fast &= bits_in(magnitude_bits(y), 0x3c30000000000000, 0x4083f00000000001);",
     "fast &= bits_in(magnitude_bits(y), 0x0000000000000000, 0x4083f00000000001);", False),
    ("direct steps with tiny w", "fast &= bits_in(bits(w), 0x3c30000000000000, static_cast<std::int64_t>(representation(limit)));",
     "fast &= bits_in(bits(w), 0x0000000000000000, static_cast<std::int64_t>(representation(limit)));", False),
    ("direct blocks kept after a lane left",
     "                if (!all(fast)) {\n                    direct &=", "                if (false) {\n                    direct &=",
     False),
    ("guarded steps that stop after the first stage", "        stages_from<St, Direct, S + 1>(c, x, a, b, fast);\n", "",
     False),
    ("guarded steps on blocks whose lanes all qualify",
     "if (all(K::admits(args.x(j), args.pa(j), args.pb(j)) | ~real)) {", "if (false) {", True),
    ("lnPinv of b = -lp on the vector steps", "           ~(bits(b) == magnitude_bits(lp)) & quantile_parameters_admit(a, b);",
     "           quantile_parameters_admit(a, b);", False),
    ("blocks without a vector lane computed all the same", "    if (any(fast & real)) {", "    if (true) {",
     False),
    ("parameters not repeated in the remainder", "pa[j] = j < count ? a[j * step] : 1.0;",
     "pa[j] = j < count ? a[j] : 1.0;", False),
]

# The ranges that send an element through the vector steps, each end one
# double outward and one inward, and the limits of the direct steps inside
# them (tests/test_path_edges.cpp tests each edge).  The direct and the
# guarded steps give the same bits, so moving the direct steps' own lower
# limits (2^-60, where exp leaves out its test of tiny arguments) changes
# nothing.
DIRECT_ALIKE = ("a lane at the edge moves between the direct and the guarded steps, which give the same "
                "bits: exp(r) of |r| within a step of 2^-60 is the same with or without the square of r")
GUARDED_ALIKE = ("a lane at |a x| = 638 leaves the direct steps for the guarded ones, which keep it and give "
                 "the same bits")
DISTRIBUTION_ADMITS = ("bits_in(bits(b), 0x39b0000000000000, 0x4630000000000001) &\n"
                       "           bits_in(magnitude_bits(a), 0x2000000000000000, 0x5fe0000000000001) &\n"
                       "           bits_in(magnitude_bits(x), 0x2000000000000000, 0x5fe0000000000001)")
DENSITY_ADMITS = ("bits_in(bits(b), 0x39b0000000000000, 0x4630000000000001) &\n"
                  "           bits_in(bits(a), 0x2000000000000000, 0x5fe0000000000001) &\n"
                  "           bits_in(magnitude_bits(x), 0x2000000000000000, 0x5fe0000000000001)")
DIRECT_PRODUCT = "fast &= bits_in(magnitude_bits(y), 0x3c30000000000000, 0x4083f00000000001);"
DIRECT_W = ("fast &= bits_in(bits(w), 0x3c30000000000000, "
            "static_cast<std::int64_t>(representation(limit)));")
QUANTILE_PARAMETERS = ("bits_in(bits(b), 0x0010000000000000, 0x7fefffffffffffff + 1) &\n"
                       "           bits_in(magnitude_bits(a), 0x0170000000000000, 0x5ff0000000000000);")
PROBABILITY = "bits_in(bits(p), 0x0010000000000000, 0x3ff0000000000000)"
LOG_P = ("bits_in(bits(lp), static_cast<std::int64_t>(0x8010000000000000),\n"
         "                   static_cast<std::int64_t>(0xffefffffffffffff) + 1)")
LOG_Q = ("bits_in(bits(lq), static_cast<std::int64_t>(0xbc30000000000000),\n"
         "                   static_cast<std::int64_t>(0xc086200000000000) + 1)")
QUOTIENT = "fast &= (d >= splat_bits(-1021)) & (d <= splat_bits(1021));"


def signed_range_steps(what, block, nearest, farthest):
    """The one-step mutants of a range of negative log-probabilities, from
    the representation of the one nearest 0 to that of the one farthest
    from it, written static_cast<std::int64_t>(farthest) + 1."""
    def moved(hexa, k):
        return "0x{:016x}".format(int(hexa, 16) + k)
    return [("%s nearest 0 on the vector steps widened one step" % what, block,
             block.replace(nearest, moved(nearest, -1)), False),
            ("%s nearest 0 on the vector steps narrowed one step" % what, block,
             block.replace(nearest, moved(nearest, 1)), False),
            ("%s farthest from 0 on the vector steps widened one step" % what, block,
             block.replace(farthest + ") + 1", farthest + ") + 2"), False),
            ("%s farthest from 0 on the vector steps narrowed one step" % what, block,
             block.replace(farthest + ") + 1", farthest + ")"), False)]


def tail_limit(tail, limit, widened, narrowed):
    """The one-step mutants of the limit on w of one function of w."""
    head = "struct %s {\n    static constexpr int kStages = %d;\n    static constexpr double kLimit = " % (
        tail, 2 if tail in ("LogQFromW", "HazardFromW") else 1)
    return limit_steps("w of %s on the vector steps" % tail, head + limit + ";", head + widened + ";",
                       head + narrowed + ";")


VECTOR_STEPS = (
    range_steps("b of P to lnQ on the vector steps", DISTRIBUTION_ADMITS, 0, 0x39b0000000000000,
                0x4630000000000001) +
    range_steps("|a| of P to lnQ on the vector steps", DISTRIBUTION_ADMITS, 1, 0x2000000000000000,
                0x5fe0000000000001) +
    range_steps("|x| of P to lnQ on the vector steps", DISTRIBUTION_ADMITS, 2, 0x2000000000000000,
                0x5fe0000000000001) +
    range_steps("b of the density on the vector steps", DENSITY_ADMITS, 0, 0x39b0000000000000,
                0x4630000000000001) +
    range_steps("a of the density on the vector steps", DENSITY_ADMITS, 1, 0x2000000000000000,
                0x5fe0000000000001) +
    range_steps("|x| of the density on the vector steps", DENSITY_ADMITS, 2, 0x2000000000000000,
                0x5fe0000000000001) +
    limit_steps("|a x| of the guarded steps", "fast &= magnitude_bits(y) <= bits(splat(638.0));",
                "fast &= magnitude_bits(y) <= bits(splat(0x1.3f00000000001p+9));",
                "fast &= magnitude_bits(y) < bits(splat(638.0));") +
    range_steps("|a x| of the direct steps", DIRECT_PRODUCT, 0, 0x3c30000000000000, 0x4083f00000000001,
                {"lowest widened": DIRECT_ALIKE, "lowest narrowed": DIRECT_ALIKE,
                 "highest narrowed": GUARDED_ALIKE}) +
    [("lowest w of the direct steps widened one step", DIRECT_W,
      DIRECT_W.replace("0x3c30000000000000", "0x3c2fffffffffffff"), DIRECT_ALIKE),
     ("lowest w of the direct steps narrowed one step", DIRECT_W,
      DIRECT_W.replace("0x3c30000000000000", "0x3c30000000000001"), DIRECT_ALIKE)] +
    tail_limit("PFromW", "708.0", "0x1.6200000000001p+9", "0x1.61fffffffffffp+9") +
    tail_limit("LogQFromW", "708.0", "0x1.6200000000001p+9", "0x1.61fffffffffffp+9") +
    tail_limit("DensityFromW", "708.0", "0x1.6200000000001p+9", "0x1.61fffffffffffp+9") +
    tail_limit("HazardFromW", "709.0", "0x1.6280000000001p+9", "0x1.627ffffffffffp+9") +
    range_steps("b of the quantiles on the vector steps", QUANTILE_PARAMETERS, 0, 0x0010000000000000,
                0x7ff0000000000000, last=0x7fefffffffffffff) +
    range_steps("|a| of the quantiles on the vector steps", QUANTILE_PARAMETERS, 1, 0x0170000000000000,
                0x5ff0000000000000) +
    range_steps("probability on the vector steps", PROBABILITY, 0, 0x0010000000000000, 0x3ff0000000000000) +
    signed_range_steps("lp", LOG_P, "0x8010000000000000", "0xffefffffffffffff") +
    signed_range_steps("lq", LOG_Q, "0xbc30000000000000", "0xc086200000000000") +
    limit_steps("largest exponent difference of b and t", QUOTIENT,
                "fast &= (d >= splat_bits(-1021)) & (d <= splat_bits(1022));",
                "fast &= (d >= splat_bits(-1021)) & (d <= splat_bits(1020));") +
    limit_steps("smallest exponent difference of b and t", QUOTIENT,
                "fast &= (d >= splat_bits(-1022)) & (d <= splat_bits(1021));",
                "fast &= (d >= splat_bits(-1020)) & (d <= splat_bits(1021));") + [
    # the widenings that once went unseen
    ("density on the vector steps for every normal b", DENSITY_ADMITS,
     step(DENSITY_ADMITS, 0, "bits_in(bits(b), 0x39b0000000000000, 0x4630000000000001)",
          "bits_in(bits(b), 0x0010000000000000, 0x7ff0000000000000)"), False),
    ("P to lnQ on the vector steps for every normal b", DISTRIBUTION_ADMITS,
     step(DISTRIBUTION_ADMITS, 0, "bits_in(bits(b), 0x39b0000000000000, 0x4630000000000001)",
          "bits_in(bits(b), 0x0010000000000000, 0x7ff0000000000000)"), False),
    ("density on the vector steps with a negative a", DENSITY_ADMITS,
     step(DENSITY_ADMITS, 1, "bits_in(bits(a),", "bits_in(magnitude_bits(a),"), False),
    ("a x may underflow on the density's vector steps", DENSITY_ADMITS,
     DENSITY_ADMITS.replace("0x2000000000000000", "0x0000000000000000"), False),
    ("a x may underflow on the vector steps of P to lnQ", DISTRIBUTION_ADMITS,
     DISTRIBUTION_ADMITS.replace("0x2000000000000000", "0x0000000000000000"), False),
    ("a x may overflow on the density's vector steps", DENSITY_ADMITS,
     DENSITY_ADMITS.replace("0x5fe0000000000001", "0x7ff0000000000001"), False),
])
ARRAY_MUTANTS += VECTOR_STEPS

# The fits, fit/gumbel1_fit.cpp.
START = ("    double b = start;\n    if (!(b > lo && b < hi)) {\n        b = 0.5 * hi;\n    }\n")
FIT_MUTANTS = [
    ("solver from a fixed guess, no bracket", START,
     "    double b = 1.0;\n    lo = -INFINITY;\n    hi = INFINITY;\n", False),
    ("solver from a fixed guess in data units", "const Mle m = solve_mle(f, start);",
     "const Mle m = solve_mle(f, 1.0 / f.inv);", True),
    ("no centring", "    f->origin = lo;\n", "    f->origin = 0.0;\n", False),
    ("expected instead of observed information", "const double g = (d - m.b) / m.b;",
     "const double g = kEulerGamma - 1.0;", False),
    ("profile from the 95% chi-square quantile", "const double target = 0.5 * z * z;",
     "const double target = 0.5 * 3.841458820694124;", False),
    ("profile from the chi-square quantile of 2 degrees", "const double target = 0.5 * z * z;",
     "const double target = -std::log(1.0 - level);", False),
    ("a plain sum", "total[j].add(block[j]);", "total[j].sum += block[j];", False),
    ("delta interval from the 1-sided quantile", "normal_upper_quantile(0.5 * (1.0 - level))",
     "normal_upper_quantile(1.0 - level)", False),
    ("L-moment scale from the biased moment", "(f.weight * (f.weight - 1.0))",
     "(f.weight * f.weight)", False),
    ("zero weights not skipped", "                if (wi == 0.0) {\n                    continue;\n"
     "                }\n", "", False),
]

# The exact conditional intervals, fit/gumbel1_conditional.cpp.
CONDITIONAL_MUTANTS = [
    ("law of T with t^(n-1)", "return {(nn - 1.0) * v - t * c.bsum", "return {nn * v - t * c.bsum",
     False),
    ("one-sided tails", "const double alpha = 0.5 * (1.0 - level);",
     "const double alpha = 1.0 - level;", False),
    ("levels' panels never halved",
     "if (g.smooth(lo, hi, std::fabs(g.edge_l[p + 1] - g.edge_l[p]))) {", "if (true) {", False),
    ("panels 2 sigma wide", "std::fmin(std::fmin(sigma, 3.0", "std::fmin(std::fmin(2.0 * sigma, 3.0",
     False),
    ("gamma shape n - 1", "g->shape = {nn, stirling_rest(nn), stirling_rest(nn - 1.0),",
     "g->shape = {nn - 1.0, stirling_rest(nn - 1.0), stirling_rest(nn - 2.0),", False),
    ("exceedance ends from the level's tails", "level_inverse(g, xi, 1.0 - alpha,",
     "level_inverse(g, xi, alpha,", False),
]

# The Python package's bindings (caught by the python.pytest test, which
# rebuilds the package from the mutated tree).
UFUNC_MUTANTS = [
    ("strided block one element short", "gather(xs, x + i * steps[0], steps[0], m);\n"
     "            loop->scalar_parameters", "gather(xs, x + i * steps[0], steps[0], m - 1);\n"
     "            loop->scalar_parameters", False),
    ("b read from a", "memcpy(&bv, b, sizeof bv);", "memcpy(&bv, a, sizeof bv);", False),
    ("output stride not checked", "if (steps[0] == dsize && steps[3] == dsize) {",
     "if (steps[0] == dsize) {", False),
]
FIT_BINDING_MUTANTS = [
    ("NaN omitted under every policy", "if (!(omit && v != v)) {", "if (!(v != v)) {", False),
    ("covariance entries swapped", "*(double *)p[FA_VAR_BETA] = fit.cov[1][1];",
     "*(double *)p[FA_VAR_BETA] = fit.cov[0][0];", False),
]

# The R package's compiled code: the conversion to the library's parameters,
# R's conventions and the fit's errors.  Checked by the R package's test alone.
R_MUTANTS = [
    ("R: P through b = exp(loc / scale)", "    f->array(y, y, (size_t)n, a, 1.0);",
     "    f->array(x, y, (size_t)n, a, exp(loc * a));", False),
    ("R: quantile through b = exp(loc / scale)", "    f->array(x, y, (size_t)n, a, 1.0);\n"
     "    for (R_xlen_t i = 0; i < n; i++)\n      y[i] = loc + y[i];",
     "    f->array(x, y, (size_t)n, a, exp(loc * a));\n"
     "    for (R_xlen_t i = 0; i < n; i++)\n      y[i] = 0.0 + y[i];", False),
    ("R: NA argument gives NaN", "return (ISNA(x) || ISNA(loc) || ISNA(scale)) ? NA_REAL : R_NaN;",
     "return R_NaN;", False),
    ("R: zero scale accepted in the element loop", "    } else if (!(si > 0.0)) {",
     "    } else if (si < 0.0) {", False),
    ("R: recycling restarts in each block",
     "      naflag |= gumbel1_block(", "      ix = il = is = 0;\n      naflag |= gumbel1_block(", False),
    ("R: attributes of the location first", "  if (n == nx)\n    SHALLOW_DUPLICATE_ATTRIB(sy, sx);",
     "  if (n == nl)\n    SHALLOW_DUPLICATE_ATTRIB(sy, sloc);", False),
    ("R: lower.tail ignored", "f[lower != 0][logp != 0]", "f[1][logp != 0]", False),
    ("R: draws through the lower-tail quantile", "qinv = GUMBEL1(Qinv, QUANTILE, 0.5);",
     "qinv = GUMBEL1(Pinv, QUANTILE, 0.5);", False),
    ("R: draws without the location", "          y[i + j] = ls[j] + y[i + j];",
     "          y[i + j] = y[i + j];", False),
    ("R: subnormal scale through a = inf", "  if (!(a <= DBL_MAX)) {\n    for", "  if (0) {\n    for", False),
    ("R: log density of a subnormal scale without ln 2^64",
     "    return y + TINY_SHIFT * 0x1.62e42fefa39efp-1;", "    return y;", False),
]

R_FIT_MUTANTS = [
    ("R: index of a bad value from 0", "(double)fit->index + 1.0);\n  if (status == KVT_FIT_BAD_WEIGHT)",
     "(double)fit->index);\n  if (status == KVT_FIT_BAD_WEIGHT)", False),
    ("R: weights dropped from the fit", "  const double *w = isNull(sw) ? NULL : REAL_RO(sw);\n  int status;",
     "  const double *w = NULL;\n  int status;", False),
]

R_TESTS = "-R '^r\\.package_check$'"
PY_TESTS = "-R '^python\\.pytest$'"
# The library's own tests: not the packages' checks, nor the snippets of the
# README and the guide that run on the installed packages (they need the
# packages' checks as fixtures, so without them they fail whatever the
# mutant).
LIBRARY_TESTS = ("-E 'refuses|smoke|^r\\.package_check$|^python\\.pytest$|\\.py$|\\.R$"
                 "|^guide\\.return_level_plot$'")

# (module, mutants, the ctest selection that judges them)
MODULES = [("cdf/gumbel1_inverse.cpp", MUTANTS, LIBRARY_TESTS),
           ("cdf/gumbel1.cpp", CDF_MUTANTS, LIBRARY_TESTS),
           ("cdf/vector_math.h", VECTOR_MUTANTS, LIBRARY_TESTS),
           ("cdf/array_kernels.h", ARRAY_MUTANTS, LIBRARY_TESTS),
           ("fit/gumbel1_fit.cpp", FIT_MUTANTS, LIBRARY_TESTS),
           ("fit/gumbel1_conditional.cpp", CONDITIONAL_MUTANTS, LIBRARY_TESTS),
           ("python/src/ufuncs.c", UFUNC_MUTANTS, PY_TESTS),
           ("python/src/fit.c", FIT_BINDING_MUTANTS, PY_TESTS),
           ("r/src/distribution.c", R_MUTANTS, R_TESTS), ("r/src/fit.c", R_FIT_MUTANTS, R_TESTS)]

HEADERS = "#include <cmath>\n#include <cerrno>\n#include <cfenv>\n"


def run(cmd, cwd):
    return subprocess.run(cmd, cwd=cwd, shell=True, capture_output=True, text=True)


def run_mutants(module, mutants, tests, build, scratch):
    """Applies each mutant to module in turn; returns the number of survivors."""
    original = open(module).read()
    survivors = 0
    try:
        for name, old, new, equivalent in mutants:
            if old not in original:
                print(f"{name:42s} NOT APPLICABLE (the source changed; update the mutant)")
                survivors += 1
                continue
            open(module, "w").write(original.replace(old, new).replace("#include <cmath>\n",
                                                                       HEADERS))
            r = run(f"cmake --build {build}", scratch)
            if r.returncode:
                print(f"{name:42s} DOES NOT BUILD")
                survivors += 1
                continue
            r = run(f"ctest --test-dir {build} -j4 {tests}", scratch)
            failed = [line.split(" - ", 1)[1].split(" (")[0].split("  #")[0].strip()
                      for line in r.stdout.splitlines() if " - " in line and "(Failed" in line]
            if r.returncode:
                verdict = "CAUGHT by " + ", ".join(failed[:4]) + (" ..." if len(failed) > 4 else "")
            else:
                verdict = "survives (equivalent)" if equivalent else "SURVIVES"
                survivors += not equivalent
            print(f"{name:42s} {verdict}", flush=True)
    finally:
        open(module, "w").write(original)
    return survivors


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--keep", help="scratch directory to use and keep")
    parser.add_argument("--module", help="only the mutants of this module (e.g. cdf/vector_math.h)")
    args = parser.parse_args()
    root = subprocess.run(["git", "rev-parse", "--show-toplevel"], capture_output=True,
                          text=True, check=True).stdout.strip()
    scratch = args.keep or tempfile.mkdtemp(prefix="kvt-mutants-")
    src = os.path.join(scratch, "src")
    build = os.path.join(scratch, "build")
    files = subprocess.run(["git", "ls-files"], cwd=root, capture_output=True, text=True,
                           check=True).stdout.split()
    for f in files:
        os.makedirs(os.path.dirname(os.path.join(src, f)), exist_ok=True)
        # symbolic links (the packages' links to the library) stay links; a
        # kept scratch tree's old link is replaced
        dst = os.path.join(src, f)
        if os.path.islink(dst):
            os.remove(dst)
        if os.path.islink(os.path.join(root, f)):
            os.symlink(os.readlink(os.path.join(root, f)), dst)
        elif os.path.isfile(os.path.join(root, f)):
            shutil.copy2(os.path.join(root, f), dst)
    r = run(f"cmake -S {src} -B {build} -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVT_PYTHON_TESTS=ON "
            f"-DKVT_R_CHECK=ON "
            f"&& cmake --build {build}", scratch)
    if r.returncode:
        sys.exit("the unmutated tree does not build:\n" + r.stdout[-2000:] + r.stderr[-2000:])

    survivors = 0
    try:
        for path, mutants, tests in MODULES:
            if args.module and path != args.module:
                continue
            print(f"== {path}", flush=True)
            survivors += run_mutants(os.path.join(src, path), mutants, tests, build, scratch)
    finally:
        if not args.keep:
            shutil.rmtree(scratch, ignore_errors=True)
    sys.exit(1 if survivors else 0)


if __name__ == "__main__":
    main()
