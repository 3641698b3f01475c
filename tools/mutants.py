#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that the test suite catches plausible faults in the library's modules.

    tools/mutants.py [--keep DIR]

Copies the tracked tree to a scratch directory, builds it once (Release),
then for each mutant below edits its module (cdf/gumbel1_inverse.cpp or
cdf/gumbel1.cpp), rebuilds and runs ctest.  A mutant is CAUGHT when some test fails.  Prints one line per mutant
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
]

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
IN_NEAREST = "    const int mode = std::fegetround();\n    std::fesetround(FE_TONEAREST);\n"
CDF_MUTANTS = [
    ("Q as 1 - P", TAIL_Q, "    return 1.0 - std::exp(-scaled_product(x, a, b, kExponentsQ));", False),
    ("product not scaled", TO_SCALING, "return b * std::exp(y);", False),
    ("ln b in the scaling", SCALED, "return std::exp(y + std::log(b));", False),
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
     "    if (s > 1024) {\n        return m < 0.0 ? -kSaturated : kSaturated; /* |a x| >= 2^1023 */\n    }\n",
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
    ("P and Q in round-to-nearest", TAILS,
     TAILS.replace(TAIL_P, IN_NEAREST + TAIL_P.replace("return", "const double r =") +
                   "\n    std::fesetround(mode);\n    return r;")
          .replace(TAIL_Q, IN_NEAREST + TAIL_Q.replace("return", "const double r =") +
                   "\n    std::fesetround(mode);\n    return r;"), False),
]

MODULES = [("cdf/gumbel1_inverse.cpp", MUTANTS), ("cdf/gumbel1.cpp", CDF_MUTANTS)]

HEADERS = "#include <cmath>\n#include <cerrno>\n#include <cfenv>\n"


def run(cmd, cwd):
    return subprocess.run(cmd, cwd=cwd, shell=True, capture_output=True, text=True)


def run_mutants(module, mutants, build, scratch):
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
            r = run(f"ctest --test-dir {build} -j4 -E 'refuses|smoke'", scratch)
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
        shutil.copy2(os.path.join(root, f), os.path.join(src, f))
    r = run(f"cmake -S {src} -B {build} -G Ninja -DCMAKE_BUILD_TYPE=Release "
            f"&& cmake --build {build}", scratch)
    if r.returncode:
        sys.exit("the unmutated tree does not build:\n" + r.stdout[-2000:] + r.stderr[-2000:])

    survivors = 0
    try:
        for path, mutants in MODULES:
            print(f"== {path}", flush=True)
            survivors += run_mutants(os.path.join(src, path), mutants, build, scratch)
    finally:
        if not args.keep:
            shutil.rmtree(scratch, ignore_errors=True)
    sys.exit(1 if survivors else 0)


if __name__ == "__main__":
    main()
