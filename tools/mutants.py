#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that the test suite catches plausible faults in the library's modules.

    tools/mutants.py [--keep DIR] [--module PATH] [--only REGEX]

Copies the tracked tree to a scratch directory, builds it once (Release),
then for each mutant below edits its module (cdf/gumbel1_inverse.cpp,
cdf/gumbel1.cpp, cdf/vector_math.h, cdf/array_kernels.h, cdf/gumbel1_ls.cpp,
cdf/gumbel1_moments.cpp, cdf/gev_core.h, cdf/gev.cpp, cdf/gev_array.cpp,
fit/gumbel1_fit.cpp, fit/plotting_positions.cpp, fit/gumbel1_gof.cpp,
fit/gumbel1_conditional.cpp, fit/order_statistic_band.cpp, fit/gev_fit.cpp,
fit/gumbel1_covariates.cpp, blocks/blocks.cpp, fit/sort.h or kvt-fit/number_parser.h,
or the bindings: the Python package's python/src/ufuncs.c, python/src/fit.c and python/src/plot.c,
judged by its pytest suite alone, and the R package's r/src/distribution.c and
r/src/fit.c and r/src/plot.c, judged by its R CMD check alone),
rebuilds and runs ctest.  A mutant is CAUGHT when some test fails.  Prints one line per mutant
and exits non-zero if any non-equivalent mutant survives.  Takes a few
minutes; not part of CI.
"""
import argparse
import os
import re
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
    ("lnQinv forms exp(lq) where it underflows", "kvt_detail::in_range(lq, kvt_detail::ranges::kLogQ)",
     "representation_in(lq, kvt_detail::ranges::kLogQ.first, 0xfff0000000000000)", False),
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


def bound_steps(what, block, call, test, arg, bounds, equivalent=None, cast=False, ends=("lowest", "highest")):
    """The four one-step mutants of a range of cdf/ranges.h (bounds, its name
    as the module writes it) tested in block by `call`: the call replaced by
    the representation test `test` of `arg` with one end moved one double
    outward (widened) or inward (narrowed); the other uses of the range keep
    it.  cast writes the ends as the vector tests take them.  equivalent maps
    "lowest widened" and the like to the reason why that mutant gives the
    same results and flags for every input."""
    equivalent = equivalent or {}
    assert block.count(call) == 1, (call, block)
    first, past = bounds + ".first", bounds + ".past"
    moves = [(ends[0], "widened", first + " - 1", past), (ends[0], "narrowed", first + " + 1", past),
             (ends[1], "widened", first, past + " + 1"), (ends[1], "narrowed", first, past + " - 1")]
    def end(v):
        return "static_cast<std::int64_t>(%s)" % v if cast else v
    return [("%s %s %s one step" % (side, what, change), block,
             block.replace(call, "%s(%s, %s, %s)" % (test, arg, end(lo), end(hi))),
             equivalent.get(side + " " + change, False))
            for side, change, lo, hi in moves]


def limit_steps(what, old, widened, narrowed, equivalent=None):
    """The two one-step mutants of a limit: one double outward, one inward."""
    equivalent = equivalent or {}
    return [("%s widened one step" % what, old, widened, equivalent.get("widened", False)),
            ("%s narrowed one step" % what, old, narrowed, equivalent.get("narrowed", False))]


# The distribution functions, cdf/gumbel1.cpp.
COMMON_B = "in_range(b, ranges::kCommonB)"
COMMON_A = "magnitude_in_range(a, ranges::kCommonFactor)"
COMMON_X = "magnitude_in_range(x, ranges::kCommonFactor)"
COMMON = "return " + COMMON_B + " && " + COMMON_A + " &&\n           " + COMMON_X
REPR = "kvt_detail::representation_in"
MAGN = "kvt_detail::magnitude_in"
# the factor tests of a block with a x free to underflow or overflow
FACTORS_FROM_0 = [(COMMON_A, MAGN + "(a, 0x0000000000000000, ranges::kCommonFactor.past)"),
                  (COMMON_X, MAGN + "(x, 0x0000000000000000, ranges::kCommonFactor.past)")]
FACTORS_TO_INF = [(COMMON_A, MAGN + "(a, ranges::kCommonFactor.first, 0x7ff0000000000001)"),
                  (COMMON_X, MAGN + "(x, ranges::kCommonFactor.first, 0x7ff0000000000001)")]


def replaced(block, pairs):
    for old, new in pairs:
        assert old in block, (old, block)
        block = block.replace(old, new)
    return block
SCALED = "return scale(mb * std::exp(r), static_cast<int>(k) + eb, range);"
TO_SCALING = "return scaled_exp(std::fmin(std::fmax(y, -kSaturated), kSaturated), b, range);"
PLAIN = "return n >= range.lowest && n <= range.highest ? b * e : scale(mb * me, n, range);"
HEAD_P = "extern \"C\" double kvt_cdf_gumbel1_P(double x, double a, double b) noexcept\n{\n"
HEAD_Q = "extern \"C\" double kvt_cdf_gumbel1_Q(double x, double a, double b) noexcept\n{\n"
TAIL_Q = "            return 0.0 - std::expm1(0.0 - b * std::exp(y));"
# P and Q each run in round-to-nearest: the functions renamed, and called
# with the mode set and restored
IN_NEAREST = ("static double {0}_in_nearest(double x, double a, double b) noexcept;\n"
              "extern \"C\" double kvt_cdf_gumbel1_{0}(double x, double a, double b) noexcept\n{{\n"
              "    const int mode = std::fegetround();\n    std::fesetround(FE_TONEAREST);\n"
              "    const double r = {0}_in_nearest(x, a, b);\n    std::fesetround(mode);\n    return r;\n}}\n"
              "static double {0}_in_nearest(double x, double a, double b) noexcept\n{{\n")
LNQ_HEAD = "extern \"C\" double kvt_cdf_gumbel1_lnQ(double x, double a, double b) noexcept\n{\n"
LOG_Q_OF = "return std::isless(w, kLn2) ? std::log(-std::expm1(-w)) : std::log1p(-std::exp(-w));"
CDF_MUTANTS = [
    ("Q as 1 - P", TAIL_Q, "            return 1.0 - std::exp(0.0 - b * std::exp(y));", False),
    ("P with the sign of a dropped", "    if (common_inputs(x, a, b)) {\n        const double y = (0.0 - a) * x;\n"
     "        if (std::islessequal(std::fabs(y), ranges::kCommonProduct)) {\n            return std::exp(",
     "    if (common_inputs(x, a, b)) {\n        const double y = (0.0 + a) * x;\n"
     "        if (std::islessequal(std::fabs(y), ranges::kCommonProduct)) {\n            return std::exp(", False),
    ("product not scaled", TO_SCALING, "return b * std::exp(y);", False),
    ("ln b in the scaling", "    return scaled_exp(y, mb, eb, range);\n}",
     "    return std::exp(y + std::log(b));\n}", False),
    ("ln b and k ln 2 together", SCALED,
     "return scale(std::exp(r + std::log(mb)), static_cast<int>(k) + eb, range);", False),
    ("ln 2 not split", "const double r = (y - k * kLn2Hi) - k * kLn2Lo;",
     "const double r = y - k * kLn2;", False),
    ("no clamp before the scaling", "std::fmin(std::fmax(y, -kSaturated), kSaturated)", "y", False),
    ("range test of the common path too wide", "std::islessequal(std::fabs(y), ranges::kCommonProduct)",
     "std::islessequal(std::fabs(y), 708.0)", False),
    ("no range test on the common path", "std::islessequal(std::fabs(y), ranges::kCommonProduct)",
     "std::isfinite(y)", False),
    ("a x may underflow on the common path", COMMON, replaced(COMMON, FACTORS_FROM_0), False),
    ("a x may overflow on the common path", COMMON, replaced(COMMON, FACTORS_TO_INF), False),
    ("common path for every normal b", COMMON,
     COMMON.replace(COMMON_B, REPR + "(b, 0x0010000000000000, 0x7ff0000000000000)"), False),
    ("common path admits a negative b", COMMON, COMMON.replace(COMMON_B, "magnitude_in_range(b, ranges::kCommonB)"),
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
    ("signalling comparison on b", COMMON, COMMON.replace(COMMON_B, "b >= 0x1p-100 && b <= 0x1p100"), False),
    ("signalling comparison on a", COMMON,
     COMMON.replace(COMMON_A, "std::fabs(a) >= 0x1p-511 && std::fabs(a) <= 0x1p511"), False),
    ("domain error without invalid", "return (b - b) / (b - b);", "return NAN;", False),
    ("b = -0 not folded to +0", "    b = std::fabs(b); /* b = -0 acts as +0 */\n", "", False),
    ("b = 0 through exp(-a x)", "return finite_product ? b : b * std::exp((-a) * x);",
     "return b * std::exp((-a) * x);", False),
    ("errno cleared", HEAD_P, HEAD_P + "    errno = 0;\n", False),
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
    ("P in round-to-nearest", HEAD_P, IN_NEAREST.format("P"), False),
    ("Q in round-to-nearest", HEAD_Q, IN_NEAREST.format("Q"), False),
]

# The ranges that choose the common path of the density, its log and the
# hazard (and the log forms' common path, shared with P and Q), each end one
# double outward and one inward, and the slow path's own limits in w
# (tests/test_path_edges.cpp tests each edge).  The equivalent ones take the
# same operations on both paths for every input at the edge.
DENSITY_A = "in_range(a, ranges::kCommonFactor)"
COMMON_DENSITY = "return " + COMMON_B + " && " + DENSITY_A + " &&\n           " + COMMON_X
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
    bound_steps("b of the density's common path", COMMON_DENSITY, COMMON_B, REPR, "b", "ranges::kCommonB",
                {"highest widened": SAME_STEPS_B, "highest narrowed": SAME_STEPS_B}) +
    bound_steps("a of the density's common path", COMMON_DENSITY, DENSITY_A, REPR, "a", "ranges::kCommonFactor",
                {"lowest narrowed": SAME_STEPS_A}) +
    bound_steps("|x| of the density's common path", COMMON_DENSITY, COMMON_X, MAGN, "x", "ranges::kCommonFactor",
                {"lowest narrowed": SAME_STEPS_A}) +
    bound_steps("b of the common path of P to lnQ", COMMON, COMMON_B, REPR, "b", "ranges::kCommonB",
                {"lowest widened": SAME_LOG_W, "lowest narrowed": SAME_LOG_W,
                 "highest widened": SAME_STEPS_P, "highest narrowed": SAME_STEPS_P}) +
    bound_steps("|a| of the common path of P to lnQ", COMMON, COMMON_A, MAGN, "a", "ranges::kCommonFactor",
                {"lowest narrowed": SAME_STEPS_A}) +
    bound_steps("|x| of the common path of P to lnQ", COMMON, COMMON_X, MAGN, "x", "ranges::kCommonFactor",
                {"lowest narrowed": SAME_STEPS_A}) +
    limit_steps("|a x| of the common path", "std::islessequal(std::fabs(y), ranges::kCommonProduct)",
                "std::islessequal(std::fabs(y), 0x1.3f00000000001p+9)",
                "std::isless(std::fabs(y), ranges::kCommonProduct)") +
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
    limit_steps("w below which ln w is ln b - a x", "using ranges::kHeldBelow;",
                "constexpr double kHeldBelow = 0x1.0000000000001p-1019;",
                "constexpr double kHeldBelow = 0x1.fffffffffffffp-1020;") + [
    # the widenings that once went unseen: a NaN with invalid where lnpdf is
    # -inf, an underflow from a x for a normal result
    ("density's common path for every normal b", COMMON_DENSITY,
     COMMON_DENSITY.replace(COMMON_B, REPR + "(b, 0x0010000000000000, 0x7ff0000000000000)"), False),
    ("density's common path admits a negative b", COMMON_DENSITY,
     COMMON_DENSITY.replace(COMMON_B, "magnitude_in_range(b, ranges::kCommonB)"), False),
    ("density's common path admits a negative a", COMMON_DENSITY,
     COMMON_DENSITY.replace(DENSITY_A, "magnitude_in_range(a, ranges::kCommonFactor)"), False),
    ("a x may underflow on the density's common path", COMMON_DENSITY,
     replaced(COMMON_DENSITY, [(DENSITY_A, REPR + "(a, 0x0000000000000000, ranges::kCommonFactor.past)"),
                               FACTORS_FROM_0[1]]), False),
    ("a x may overflow on the density's common path", COMMON_DENSITY,
     replaced(COMMON_DENSITY, [(DENSITY_A, REPR + "(a, ranges::kCommonFactor.first, 0x7ff0000000000001)"),
                               FACTORS_TO_INF[1]]), False),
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
    ("no test of the product's range", "    fast &= magnitude_bits(y) <= bits(splat(bounds::kCommonProduct));\n", "",
     False),
    ("quotient range not tested", "    fast &= (d >= splat_bits(-bounds::kQuotientExponents)) & "
     "(d <= splat_bits(bounds::kQuotientExponents));\n", "", False),
    ("direct steps that never stop", "    return Direct && !all(fast);", "    return false;", False),
    ("direct steps with tiny products", "fast &= lanes_in(magnitude_bits(y), bounds::kDirectProduct);",
     "fast &= bits_in(magnitude_bits(y), 0, static_cast<std::int64_t>(bounds::kDirectProduct.past));", False),
    ("direct steps with tiny w", "static_cast<std::int64_t>(bounds::kDirectProduct.first),\n"
     "                        static_cast<std::int64_t>(representation(limit)));",
     "0,\n                        static_cast<std::int64_t>(representation(limit)));", False),
    ("direct blocks kept after a lane left",
     "                if (!all(fast)) {\n                    direct &=", "                if (false) {\n                    direct &=",
     False),
    ("guarded steps that stop after the first stage", "        stages_from<St, Direct, S + 1>(c, x, a, b, fast);\n", "",
     False),
    ("guarded steps on blocks whose lanes all qualify",
     "if (all(K::admits(args.x(j), args.pa(j), args.pb(j)) | ~real)) {", "if (false) {", True),
    ("lnPinv of b = -lp on the vector steps", " & ~(bits(b) == magnitude_bits(lp)) &\n", " &\n", False),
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
V_B = "lanes_in(bits(b), bounds::kCommonB)"
V_A = "lanes_in(magnitude_bits(a), bounds::kCommonFactor)"
V_DENSITY_A = "lanes_in(bits(a), bounds::kCommonFactor)"
V_X = "lanes_in(magnitude_bits(x), bounds::kCommonFactor)"
DISTRIBUTION_ADMITS = "return " + V_B + " & " + V_A + " &\n           " + V_X + ";"
DENSITY_ADMITS = "return " + V_B + " & " + V_DENSITY_A + " &\n           " + V_X + ";"
DIRECT_PRODUCT = "fast &= lanes_in(magnitude_bits(y), bounds::kDirectProduct);"
DIRECT_W = ("fast &= bits_in(bits(w), static_cast<std::int64_t>(bounds::kDirectProduct.first),\n"
            "                        static_cast<std::int64_t>(representation(limit)));")
QUANTILE_PARAMETERS = "return lanes_in(bits(b), bounds::kQuantileB) & lanes_in(magnitude_bits(a), bounds::kQuantileA);"
PROBABILITY = "lanes_in(bits(p), bounds::kQuantileProbability)"
LOG_P = "lanes_in(bits(lp), bounds::kQuantileLogP)"
LOG_Q = "lanes_in(bits(lq), bounds::kLogQ)"
QUOTIENT = ("fast &= (d >= splat_bits(-bounds::kQuotientExponents)) & "
            "(d <= splat_bits(bounds::kQuotientExponents));")


def vector_steps(what, block, call, arg, bounds, equivalent=None, ends=("lowest", "highest")):
    """bound_steps for a lane test of the vector kernels."""
    return bound_steps(what, block, call, "bits_in", arg, "bounds::" + bounds, equivalent, True, ends)


def tail_limit(tail, limit, widened, narrowed):
    """The one-step mutants of the limit on w of one function of w."""
    head = "struct %s {\n    static constexpr int kStages = %d;\n    static constexpr double kLimit = " % (
        tail, 2 if tail in ("LogQFromW", "HazardFromW") else 1)
    return limit_steps("w of %s on the vector steps" % tail, head + limit + ";", head + widened + ";",
                       head + narrowed + ";")


VECTOR_STEPS = (
    vector_steps("b of P to lnQ on the vector steps", DISTRIBUTION_ADMITS, V_B, "bits(b)", "kCommonB") +
    vector_steps("|a| of P to lnQ on the vector steps", DISTRIBUTION_ADMITS, V_A, "magnitude_bits(a)",
                 "kCommonFactor") +
    vector_steps("|x| of P to lnQ on the vector steps", DISTRIBUTION_ADMITS, V_X, "magnitude_bits(x)",
                 "kCommonFactor") +
    vector_steps("b of the density on the vector steps", DENSITY_ADMITS, V_B, "bits(b)", "kCommonB") +
    vector_steps("a of the density on the vector steps", DENSITY_ADMITS, V_DENSITY_A, "bits(a)",
                 "kCommonFactor") +
    vector_steps("|x| of the density on the vector steps", DENSITY_ADMITS, V_X, "magnitude_bits(x)",
                 "kCommonFactor") +
    limit_steps("|a x| of the guarded steps", "fast &= magnitude_bits(y) <= bits(splat(bounds::kCommonProduct));",
                "fast &= magnitude_bits(y) <= bits(splat(0x1.3f00000000001p+9));",
                "fast &= magnitude_bits(y) < bits(splat(bounds::kCommonProduct));") +
    vector_steps("|a x| of the direct steps", DIRECT_PRODUCT, "lanes_in(magnitude_bits(y), bounds::kDirectProduct)",
                 "magnitude_bits(y)", "kDirectProduct",
                 {"lowest widened": DIRECT_ALIKE, "lowest narrowed": DIRECT_ALIKE,
                  "highest narrowed": GUARDED_ALIKE}) +
    [("lowest w of the direct steps widened one step", DIRECT_W,
      DIRECT_W.replace("bounds::kDirectProduct.first", "bounds::kDirectProduct.first - 1"), DIRECT_ALIKE),
     ("lowest w of the direct steps narrowed one step", DIRECT_W,
      DIRECT_W.replace("bounds::kDirectProduct.first", "bounds::kDirectProduct.first + 1"), DIRECT_ALIKE)] +
    tail_limit("PFromW", "bounds::kNormalExp", "0x1.6200000000001p+9", "0x1.61fffffffffffp+9") +
    tail_limit("LogQFromW", "bounds::kNormalExp", "0x1.6200000000001p+9", "0x1.61fffffffffffp+9") +
    tail_limit("DensityFromW", "bounds::kNormalExp", "0x1.6200000000001p+9", "0x1.61fffffffffffp+9") +
    tail_limit("HazardFromW", "bounds::kFiniteExpm1", "0x1.6280000000001p+9", "0x1.627ffffffffffp+9") +
    vector_steps("b of the quantiles on the vector steps", QUANTILE_PARAMETERS,
                 "lanes_in(bits(b), bounds::kQuantileB)", "bits(b)", "kQuantileB") +
    vector_steps("|a| of the quantiles on the vector steps", QUANTILE_PARAMETERS,
                 "lanes_in(magnitude_bits(a), bounds::kQuantileA)", "magnitude_bits(a)", "kQuantileA") +
    vector_steps("probability on the vector steps", PROBABILITY, PROBABILITY, "bits(p)", "kQuantileProbability") +
    vector_steps("lp on the vector steps", LOG_P, LOG_P, "bits(lp)", "kQuantileLogP",
                 ends=("nearest 0", "farthest from 0")) +
    vector_steps("lq on the vector steps", LOG_Q, LOG_Q, "bits(lq)", "kLogQ",
                 ends=("nearest 0", "farthest from 0")) +
    limit_steps("largest exponent difference of b and t", QUOTIENT,
                QUOTIENT.replace("(d <= splat_bits(bounds::kQuotientExponents))",
                                 "(d <= splat_bits(bounds::kQuotientExponents + 1))"),
                QUOTIENT.replace("(d <= splat_bits(bounds::kQuotientExponents))",
                                 "(d <= splat_bits(bounds::kQuotientExponents - 1))")) +
    limit_steps("smallest exponent difference of b and t", QUOTIENT,
                QUOTIENT.replace("(d >= splat_bits(-bounds::kQuotientExponents))",
                                 "(d >= splat_bits(-bounds::kQuotientExponents - 1))"),
                QUOTIENT.replace("(d >= splat_bits(-bounds::kQuotientExponents))",
                                 "(d >= splat_bits(-bounds::kQuotientExponents + 1))")) + [
    # the widenings that once went unseen
    ("density on the vector steps for every normal b", DENSITY_ADMITS,
     DENSITY_ADMITS.replace(V_B, "bits_in(bits(b), 0x0010000000000000, 0x7ff0000000000000)"), False),
    ("P to lnQ on the vector steps for every normal b", DISTRIBUTION_ADMITS,
     DISTRIBUTION_ADMITS.replace(V_B, "bits_in(bits(b), 0x0010000000000000, 0x7ff0000000000000)"), False),
    ("density on the vector steps with a negative a", DENSITY_ADMITS,
     DENSITY_ADMITS.replace(V_DENSITY_A, V_A), False),
    ("a x may underflow on the density's vector steps", DENSITY_ADMITS,
     replaced(DENSITY_ADMITS, [(V_DENSITY_A, "bits_in(bits(a), 0, static_cast<std::int64_t>(bounds::kCommonFactor.past))"),
                               (V_X, "bits_in(magnitude_bits(x), 0, static_cast<std::int64_t>(bounds::kCommonFactor.past))")]),
     False),
    ("a x may underflow on the vector steps of P to lnQ", DISTRIBUTION_ADMITS,
     replaced(DISTRIBUTION_ADMITS, [(V_A, "bits_in(magnitude_bits(a), 0, static_cast<std::int64_t>(bounds::kCommonFactor.past))"),
                                    (V_X, "bits_in(magnitude_bits(x), 0, static_cast<std::int64_t>(bounds::kCommonFactor.past))")]),
     False),
    ("a x may overflow on the density's vector steps", DENSITY_ADMITS,
     replaced(DENSITY_ADMITS, [(V_DENSITY_A, "bits_in(bits(a), static_cast<std::int64_t>(bounds::kCommonFactor.first), 0x7ff0000000000001)"),
                               (V_X, "bits_in(magnitude_bits(x), static_cast<std::int64_t>(bounds::kCommonFactor.first), 0x7ff0000000000001)")]),
     False),
])
ARRAY_MUTANTS += VECTOR_STEPS

# The fits, fit/gumbel1_fit.cpp.
# the deviance's target of the return level's profile (the scale's has its own)
LEVEL_TARGET = ("const double target = std::ldexp(0.5 * z * z, -st.wexp);\n"
                "    const kvt_fit_detail::LineMoments moments = line_moments(f, 1.0 / st.b_u, st.mu_u, st.g);\n"
                "    const Profile p{")
START = ("    double b = start;\n    if (!(b > lo && b < hi)) {\n        b = 0.5 * hi;\n    }\n")
FIT_MUTANTS = [
    ("solver from a fixed guess, no bracket", START,
     "    double b = 1.0;\n    lo = -INFINITY;\n    hi = INFINITY;\n", False),
    ("solver from a fixed guess in data units", "const Mle m = solve_mle(f, start);",
     "const Mle m = solve_mle(f, 1.0 / f.inv);", True),
    ("no centring", "    f->origin = lo;\n", "    f->origin = 0.0;\n", False),
    ("expected instead of observed information", "const double g = (d - m.b) / m.b;",
     "const double g = kEulerGamma - 1.0;", False),
    ("profile from the 95% chi-square quantile", LEVEL_TARGET,
     LEVEL_TARGET.replace("0.5 * z * z", "0.5 * 3.841458820694124"), False),
    ("profile from the chi-square quantile of 2 degrees", LEVEL_TARGET,
     LEVEL_TARGET.replace("0.5 * z * z", "-std::log(std::erfc(z * 0x1.6a09e667f3bcdp-1))"), False),
    ("a plain sum", "total[j].add(block[j]);", "total[j].sum += block[j];", False),
    ("delta interval from the 1-sided quantile", "normal_upper_quantile(0.5 * (1.0 - level))",
     "normal_upper_quantile(1.0 - level)", False),
    ("L-moment scale from the biased moment", "(f.weight * (f.weight - std::ldexp(1.0, -f.wexp)))",
     "(f.weight * f.weight)", False),
    ("zero weights not skipped", "f.w[i + j] == 0.0) {\n                continue;",
     "f.w[i + j] < 0.0) {\n                continue;", False),
]

FIT_MUTANTS += [
    ("state: exponents of 1.3's packing accepted", "if (!(s.scale_exp >= -1100 && s.scale_exp <= 1100 && "
     "s.weight_exp >= 0 &&\n              s.weight_exp <= 1100 && s.weight_exp % 2 == 0)) {", "if (false) {",
     False),
    ("state: V and G not kept", "return finish(f, KVT_FIT_METHOD_MLE, m.mu, m.b, fit, m.v, g);",
     "return finish(f, KVT_FIT_METHOD_MLE, m.mu, m.b, fit);", False),
]

# The plotting positions, fit/plotting_positions.cpp.
PLOT_MUTANTS = [
    ("plotting: Gringorten's alpha as Cunnane's", "{25.0, 11.0}, // KVT_FIT_PLOT_GRINGORTEN",
     "{5.0, 2.0},   // KVT_FIT_PLOT_GRINGORTEN", False),
    ("plotting: ties not grouped", "while (hi < used && x[order[hi]] == x[order[lo]]) {",
     "while (false) {", False),
    ("plotting: a weighted value at its top repeat", "(r.k * (2.0 * before.value() + g) + c)",
     "(r.k * (2.0 * (before.value() + g) - 1.0) + c)", False),
    ("plotting: huge weights not rescaled", "wmax > 0x1p900 ? std::ilogb(wmax) : 0", "0", False),
    ("plotting: the constants not rescaled", "std::ldexp(r.k - 2.0 * r.m, -e)", "(r.k - 2.0 * r.m)", False),
]

# The L-moment fit's sort, fit/sort.h, and kvt-fit's reader of short
# decimals, kvt-fit/number_parser.h.
SORT_MUTANTS = [
    ("insertion sort moves past equal keys", "for (; j > 0 && k < key(v[j - 1]); --j) {",
     "for (; j > 0 && k <= key(v[j - 1]); --j) {", False),
    ("no insertion pass over the small parts", "only past larger keys of its own part.\n"
     "        insertion_sort(buffer + first, size, key);", "only past larger keys of its own part.", False),
]
NUMBER_MUTANTS = [
    ("ties rounded up, not to even", "(sticky || (mant & 1) != 0)", "(sticky)", False),
    ("a 20th digit accepted", "significant > 19", "significant > 20", False),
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
    ("output stride not checked", "if (contiguous(x, steps[0]) && contiguous(out, steps[3])) {",
     "if (contiguous(x, steps[0])) {", False),
    ("a moment through the wrong function", '{"std", kvt_cdf_gumbel1_sd_ls_array_ab}',
     '{"std", kvt_cdf_gumbel1_variance_ls_array_ab}', False),
]
FIT_BINDING_MUTANTS = [
    ("NaN omitted under every policy", "!(omit && v != v)", "!(v != v)", False),
    ("covariance entries swapped", "*(double *)p[FA_VAR_BETA] = fit.cov[1][1];",
     "*(double *)p[FA_VAR_BETA] = fit.cov[0][0];", False),
    ("pickle: the scale's exponent lost", "    s->scale_exp = (int)scale_exp;", "    s->scale_exp = 0;", False),
    ("1.3 pickle: exponents unpacked swapped", "    fit.state.weight_exp = (int)wexp;\n"
     "    fit.state.scale_exp = (int)(packed - 4096.0 * wexp);", "    fit.state.scale_exp = (int)wexp;\n"
     "    fit.state.weight_exp = (int)(packed - 4096.0 * wexp);", False),
]

# The R package's compiled code: the library's location/scale functions, R's
# conventions and the fit's errors.  Checked by the R package's test alone.
R_MUTANTS = [
    ("R: NA argument gives NaN", "return (ISNA(x) || ISNA(loc) || ISNA(scale)) ? NA_REAL : R_NaN;",
     "return R_NaN;", False),
    ("R: recycled elements with the first parameters", "  f->array_ab(xs, ls, ss, y, (size_t)m);",
     "  f->array(xs, y, (size_t)m, ls[0], ss[0]);", False),
    ("R: recycling restarts in each block",
     "      naflag |= gumbel1_block(", "      ix = il = is = 0;\n      naflag |= gumbel1_block(", False),
    ("R: attributes of the location first", "  if (n == nx)\n    SHALLOW_DUPLICATE_ATTRIB(sy, sx);",
     "  if (n == nl)\n    SHALLOW_DUPLICATE_ATTRIB(sy, sloc);", False),
    ("R: lower.tail ignored", "f[lower != 0][logp != 0]", "f[1][logp != 0]", False),
    ("R: quantile domain not checked", "  if (f->quantile && !(x >= f->p_end[0] && x <= f->p_end[1]))",
     "  if (0)", False),
    ("R: no warning for a NaN made from numbers", "  return ISNAN(*y);\n}", "  return 0;\n}", False),
    ("R: draws through the lower-tail quantile", "kvt_cdf_gumbel1_Qinv_ls_array_ab(u, ls, ss, y + i, (size_t)m);",
     "kvt_cdf_gumbel1_Pinv_ls_array_ab(u, ls, ss, y + i, (size_t)m);", False),
    ("R: a draw taken for invalid parameters",
     "u[j] = kvt_cdf_gumbel1_valid_ls(ls[j], ss[j]) ? unif_rand() : 0.5;", "u[j] = unif_rand();", False),
]

R_FIT_MUTANTS = [
    ("R: index of a bad value from 0", "      i = REAL_RO(sindex)[fit->index];",
     "      i = REAL_RO(sindex)[fit->index] - 1.0;", False),
    ("R: weights dropped from the fit", "  const double *w = isNull(sw) ? NULL : REAL_RO(sw);\n  int status;",
     "  const double *w = NULL;\n  int status;", False),
    ("R: the state's mean read from its weight", "  s->mean_u = st[7];", "  s->mean_u = st[8];", False),
    ("R: plotting positions as exceedance", "asLogical(sexceedance) == TRUE", "1", False),
]

# The goodness-of-fit tests, fit/gumbel1_gof.cpp.
GOF_MUTANTS = [
    ("gof: PPCC's tail the other way", "? std::islessequal(s[t], observed[t])",
     "? std::isgreaterequal(s[t], observed[t])", False),
    ("gof: p-value without the sample itself", "const double p = (1.0 + static_cast<double>(extreme)) / (1.0 + dm);",
     "const double p = std::max(static_cast<double>(extreme), 0.5) / dm;", False),
    ("gof: ln(1 - z) formed from z", "* kvt_cdf_gumbel1_lnQ(t, 1.0, 1.0));",
     "* std::log1p(-kvt_cdf_gumbel1_P(t, 1.0, 1.0)));", False),
    ("gof: replicates fitted by maximum likelihood only", "return method == KVT_FIT_METHOD_LMOM ?",
     "return false ?", False),
]

# The order statistics' bands, fit/order_statistic_band.cpp, and their bindings.
BAND_MUTANTS = [
    ("band: few terms summed from 1", "for (double k = upper ? 0.0 : a,", "for (double k = upper ? 1.0 : a,",
     False),
    ("band: q^n as a power of the rounded complement",
     "q < p ? std::pow(q, n) : std::exp(n * std::log1p(-p))", "std::pow(q, n)", False),
    ("band: exceedance ranks not reversed", "exceedance ? n - i : i + 1", "i + 1", False),
    ("band: the tails at 1 - level", "const double t = (1.0 - level) / 2.0;",
     "const double t = 1.0 - level;", False),
    ("band: the deviance's series cut short", "for (int j = 1; j < 1000; ++j) {",
     "for (int j = 1; j < 2; ++j) {", False),
]
PLOT_BINDING_MUTANTS = [
    ("Python: the band's exceedance form dropped",
     "status = kvt_fit_order_statistic_band((size_t)n, level, exceedance,",
     "status = kvt_fit_order_statistic_band((size_t)n, level, 0,", False),
]
R_PLOT_MUTANTS = [
    ("R: the band's exceedance form dropped", "asLogical(sexceedance) == TRUE,", "0,", False),
]

# The block maxima, blocks/blocks.cpp.
BLOCK_MUTANTS = [
    ("the last occurrence on a tie", "if (blk.present == 0 || x[i] > blk.max) {",
     "if (blk.present == 0 || x[i] >= blk.max) {", False),
    ("coverage strictly above the fraction", "blk.coverage >= rule->min_coverage",
     "blk.coverage > rule->min_coverage", False),
    ("expected steps truncated", "std::floor((blk.end - blk.start) / step + 0.5)",
     "std::floor((blk.end - blk.start) / step)", False),
    ("label by the first month", "blk.label = floor_div(m0 + months - 1, 12);",
     "blk.label = floor_div(m0, 12);", False),
    ("every fourth year a leap year", "return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;",
     "return y % 4 == 0;", False),
    ("400-year eras by truncation", "const i64 era = floor_div(ym, 400);",
     "const i64 era = ym / 400;", False),
    ("the upper median step", "const size_t mid = (n - 2) / 2;", "const size_t mid = (n - 1) / 2;",
     False),
    ("a season's block before the first time", "            ++k0; // the earliest time is after its cycle's season\n",
     "\n", False),
    ("sorted duplicates unnoticed", "sorted = sorted && (i == 0 || t[i] > t[i - 1]);",
     "sorted = sorted && (i == 0 || t[i] >= t[i - 1]);", False),
    ("missing values counted as present", "            if (std::isnan(x[i])) {\n                continue;\n            }\n",
     "", False),
]

# The location/scale functions and the moments (cdf/gumbel1_ls.cpp,
# cdf/gumbel1_moments.cpp).
LS_MUTANTS = [
    ("ls: no halves where x - mu overflows",
     "    if (std::isinf(z) && std::isfinite(x)) {\n        return halved(f, false, x, mu, beta);",
     "    if (false) {\n        return halved(f, false, x, mu, beta);", False),
    ("ls: log density of a tiny scale without 64 ln 2", "        return y + kTinyShiftLn2;",
     "        return y;", False),
    ("ls: invalid parameters raise nothing", "    std::feraiseexcept(FE_INVALID);\n}", "}", False),
    ("ls: NaN parameters raise invalid", "    return !std::isnan(mu) && !std::isnan(beta);\n}\n\nvoid",
     "    return true;\n}\n\nvoid", False),
    ("ls: an infinite scale accepted",
     "return std::isfinite(mu) && std::isgreater(beta, 0.0) && std::islessequal(beta, DBL_MAX);",
     "return std::isfinite(mu) && std::isgreater(beta, 0.0);", False),
    ("ls: flags of the steps kept",
     "    if ((raised & ~shown) != 0) {\n        kvt_detail::clear_result_flags(raised & ~shown);",
     "    if (false) {\n        kvt_detail::clear_result_flags(raised & ~shown);", False),
    ("ls: the caller's flags cleared", "kvt_detail::clear_result_flags(raised & ~shown);",
     "std::feclearexcept(kResultFlags);", False),
    ("ls: per-element parameters from the first element", "            f.array_ab(z, a, b, y, m);",
     "            f.array(z, y, m, a[0], 1.0);", False),
    ("ls: P = +inf through the native formula (-inf)", "X(Pinv, Kind::quantile, 0.5, HUGE_VAL)",
     "X(Pinv, Kind::quantile, 0.5, NAN)", False),
    ("ls: an infinite probability beside ordinary ones through the native array",
     "                if (any) {\n                    for (size_t j = 0; j < m; j++) {",
     "                if (false) {\n                    for (size_t j = 0; j < m; j++) {", False),
]
MOMENT_MUTANTS = [
    ("moments: the mean without the constant's low part", "return shifted(mu, beta, kEulerGamma, kEulerGammaLo);",
     "return shifted(mu, beta, kEulerGamma, 0.0);", False),
    ("moments: the entropy as ln beta + 1 + gamma everywhere", "    if (beta >= 0x1p-1000 && beta <= 0x1p1000) {",
     "    if (false) {", False),
    ("moments: the mean's overflow as NaN", "    if (std::isinf(sum)) {", "    if (false) {", False),
    ("moments: the raw moment in doubles", "    if (std::isfinite(r)) {\n        return r;\n    }",
     "    if (std::isfinite(r)) {\n        return raw_moment_in_doubles(n, mu, beta);\n    }", False),
    ("moments: order 1025 accepted", "constexpr int kMaxOrder = 1024;", "constexpr int kMaxOrder = 1025;", False),
]

R_TESTS = "-R '^r\\.package_check$'"
PY_TESTS = "-R '^python\\.pytest$'"
# The GEV fits, fit/gev_fit.cpp.
GEV_FIT_MUTANTS = [
    ("g' by its closed form near xi z = 0", "    if (std::fabs(t) < 0.125) {\n        double s = 0.0;",
     "    if (std::fabs(t) < 0.0) {\n        double s = 0.0;", False),
    ("a sign lost in the Hessian", "r2 / (s * s),                /* mu sigma */",
     "-r2 / (s * s),               /* mu sigma */", False),
    ("the one-sided p-value", "std::erfc(std::sqrt(0.5 * D))", "0.5 * std::erfc(std::sqrt(0.5 * D))",
     False),
    ("b2 without its constant term", "- 6.0 * a - 3.0 * wi + 2.0)", "- 6.0 * a - 3.0 * wi)", False),
    ("no grid: the profile bracketed around xi = 0 alone",
     "    for (int k = first; k <= last; ++k) {\n        if (ps[k] > ps[best]) {",
     "    best = room + zero;\n    for (int k = last + 1; k <= last; ++k) {\n        if (ps[k] > ps[best]) {",
     False),
    ("no Newton polish", "    for (int it = 0; it < 40; ++it) {\n        double J[3][3], C[3][3];",
     "    for (int it = 0; it < 0; ++it) {\n        double J[3][3], C[3][3];", False),
]

# The trend fits, fit/gumbel1_covariates.cpp.
NS_FIT_MUTANTS = [
    ("trend: a sign lost in the Hessian's mixed term", "lme = (E - 1.0 - t * E) * r", "lme = (1.0 - E - t * E) * r", False),
    ("trend: the one-sided chi-square tail of odd df", "p = std::erfc(std::sqrt(x));", "p = 0.5 * std::erfc(std::sqrt(x));", False),
    ("trend: the chi-square tail's last term dropped", "while (a < 0.5 * df - 0.25) {", "while (a < 0.5 * df - 1.25) {", False),
    ("trend: no collinearity check", "if (!cholesky(G, d, L, 1e-12)) {", "if (!cholesky(G, d, L, 0.0)) {", False),
    ("trend: Newton stopped early", "if (lambda == 0.0 && dec < 1e-18) {", "if (lambda == 0.0 && dec < 1e-2) {", False),
    ("trend: the level's scale gradient without beta", "    gr[1 + kl] = by;", "    gr[1 + kl] = y;", False),
    ("trend: residuals times the scale", "r[i] = ((x[i] - f[kMu0]) / f[kBeta0] - mi) * std::exp(-ei);", "r[i] = ((x[i] - f[kMu0]) / f[kBeta0] - mi) * std::exp(ei);", False),
    ("trend: no long steps towards a vanishing scale", "longer <= 0x1p30 && emin >= eta_floor;", "longer <= 0.0 && emin >= eta_floor;", False),
]
# The GEV module (cdf/gev.cpp) and its shared reduced variable (cdf/gev_core.h).
GEV_MUTANTS = [
    ("GEV: y = z below |xi z| < 2^-20 (a switch to the Gumbel)",
     "if (xi == 0.0 || std::isless(std::fabs(t), 0x1p-60)) {",
     "if (xi == 0.0 || std::isless(std::fabs(t), 0x1p-20)) {", False),
    ("GEV: 1 + xi z near the end point from the rounded z",
     "const double s = gev_one_plus_exact(x, mu, sigma, xi);", "const double s = gev_one_plus(z, xi);", False),
    ("GEV: 1 + xi z without the low part of x - mu",
     "return (std::fma(xi, dh, sigma) + xi * dl) / sigma;", "return std::fma(xi, dh, sigma) / sigma;", False),
]
GEV_MODULE_MUTANTS = [
    ("GEV: Q as 1 - P", "return kvt_cdf_gumbel1_Q(reduced(x, mu, sigma, xi), 1.0, 1.0);",
     "return 1.0 - kvt_cdf_gumbel1_P(reduced(x, mu, sigma, xi), 1.0, 1.0);", False),
    ("GEV: quantile z = y below |xi y| < 2^-20",
     "if (std::isless(std::fabs(s), 0x1p-60)) {\n        return std::fma(sigma, y, mu);",
     "if (std::isless(std::fabs(s), 0x1p-20)) {\n        return std::fma(sigma, y, mu);", False),
    ("GEV: density 0 at every upper end point",
     "return xi > -1.0 ? 0.0 : (xi == -1.0 ? 1.0 / sigma : HUGE_VAL);", "return 0.0;", False),
    ("GEV: hazard 0 above the upper end point", "return y < 0.0 ? 0.0 : HUGE_VAL;", "return 0.0;", False),
    ("GEV: an infinite sigma accepted", "if (!(sigma > 0.0) || std::isinf(sigma) || std::isinf(mu)",
     "if (!(sigma > 0.0) || std::isinf(mu)", False),
    ("GEV: a tiny sigma not rescaled", "if (sigma < 0x1p-900 &&", "if (false && sigma < 0x1p-900 &&", False),
    ("GEV: xi = 0 not handed to the Gumbel (P)",
     "    if (xi == 0.0) {\n        return kvt_cdf_gumbel1_P_ls(x, mu, sigma); /* the Gumbel law */\n    }\n", "",
     False),
    ("GEV: an infinite probability at xi = 0 handed to the Gumbel",
     "    if (outside_unit_interval(P, &r)) {\n        return r; /* +-inf too, at every shape */\n    }\n",
     "    if (xi == 0.0 && std::isinf(P)) {\n        return kvt_cdf_gumbel1_Pinv_ls(P, mu, sigma);\n    }\n"
     "    if (outside_unit_interval(P, &r)) {\n        return r; /* +-inf too, at every shape */\n    }\n",
     "Pinv_ls(+-inf) is NaN with invalid alone, the bits and flags of the shape's own test of P"),
]

GEV_ARRAY_MUTANTS = [
    ("GEV arrays: the vector path up to the end point",
     "if (std::isfinite(zj) && std::isfinite(tj) && tj >= -0.5) {",
     "if (std::isfinite(zj) && std::isfinite(tj) && tj > -1.0) {", False),
    ("GEV arrays: y = z on the vector path below |t| < 2^-20",
     "y[j] = !ordinary[j] || std::fabs(t[j]) < 0x1p-60 ?", "y[j] = !ordinary[j] || std::fabs(t[j]) < 0x1p-20 ?",
     False),
    ("GEV arrays: the quantile's expm1 past its overflow", "sj <= 709.0;", "sj <= 1e300;", False),
]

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
           ("fit/plotting_positions.cpp", PLOT_MUTANTS, LIBRARY_TESTS),
           ("fit/gumbel1_gof.cpp", GOF_MUTANTS, LIBRARY_TESTS),
           ("fit/order_statistic_band.cpp", BAND_MUTANTS, LIBRARY_TESTS),
           ("blocks/blocks.cpp", BLOCK_MUTANTS, LIBRARY_TESTS),
           ("cdf/gev_core.h", GEV_MUTANTS, LIBRARY_TESTS), ("cdf/gev.cpp", GEV_MODULE_MUTANTS, LIBRARY_TESTS),
           ("cdf/gev_array.cpp", GEV_ARRAY_MUTANTS, LIBRARY_TESTS),
           ("cdf/gumbel1_ls.cpp", LS_MUTANTS, LIBRARY_TESTS),
           ("cdf/gumbel1_moments.cpp", MOMENT_MUTANTS, LIBRARY_TESTS),
           ("fit/gev_fit.cpp", GEV_FIT_MUTANTS, LIBRARY_TESTS),
           ("fit/gumbel1_covariates.cpp", NS_FIT_MUTANTS, LIBRARY_TESTS),
           ("fit/sort.h", SORT_MUTANTS, LIBRARY_TESTS),
           ("kvt-fit/number_parser.h", NUMBER_MUTANTS, LIBRARY_TESTS),
           ("fit/gumbel1_conditional.cpp", CONDITIONAL_MUTANTS, LIBRARY_TESTS),
           ("python/src/ufuncs.c", UFUNC_MUTANTS, PY_TESTS),
           ("python/src/fit.c", FIT_BINDING_MUTANTS, PY_TESTS),
           ("python/src/plot.c", PLOT_BINDING_MUTANTS, PY_TESTS),
           ("r/src/distribution.c", R_MUTANTS, R_TESTS), ("r/src/fit.c", R_FIT_MUTANTS, R_TESTS),
           ("r/src/plot.c", R_PLOT_MUTANTS, R_TESTS)]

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
    parser.add_argument("--only", help="only the mutants whose name matches this regular expression")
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
            # a kept tree's file copied only where it differs, with a new
            # time: a module a stopped run left mutated is then rebuilt
            with open(os.path.join(root, f), "rb") as a:
                same = os.path.isfile(dst) and open(dst, "rb").read() == a.read()
            if not same:
                shutil.copy(os.path.join(root, f), dst)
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
            chosen = [m for m in mutants if not args.only or re.search(args.only, m[0])]
            survivors += run_mutants(os.path.join(src, path), chosen, tests, build, scratch)
    finally:
        if not args.keep:
            shutil.rmtree(scratch, ignore_errors=True)
    sys.exit(1 if survivors else 0)


if __name__ == "__main__":
    main()
