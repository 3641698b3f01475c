#!/usr/bin/env python3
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
    ("directed overflow to DBL_MAX not split", "std::isnormal(u) && std::isless(std::fabs(u), DBL_MAX)",
     "std::isnormal(u)", False),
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
    ("quotient test admits subnormals", "representation_in(u, 0x0010000000000000,",
     "representation_in(u, 0x0000000000000001,", False),
    ("quotient test admits +inf", "0x0010000000000000, 0x7fefffffffffffff)",
     "0x0010000000000000, 0x7ff0000000000001)", False),
    ("quotient test admits DBL_MAX", "0x0010000000000000, 0x7fefffffffffffff)",
     "0x0010000000000000, 0x7ff0000000000000)", False),
]

# The distribution functions, cdf/gumbel1.cpp.
COMMON = ("std::isgreaterequal(b, DBL_MIN) && std::islessequal(b, DBL_MAX) &&\n"
          "           std::isgreaterequal(std::fabs(a), 0x1p-511) &&\n"
          "           std::isgreaterequal(std::fabs(x), 0x1p-511)")
SCALED = "return std::ldexp(mb * std::exp(r), static_cast<int>(k) + eb);"
CDF_MUTANTS = [
    ("Q as 1 - P", "return -std::expm1(-scaled_product(x, a, b));",
     "return 1.0 - std::exp(-scaled_product(x, a, b));", False),
    ("product not scaled", "return std::isinf(y) ? b * std::exp(y) : scaled_exp(y, b);",
     "return b * std::exp(y);", False),
    ("ln b in the scaling", SCALED, "return std::exp(y + std::log(b));", False),
    ("ln b and k ln 2 together", SCALED,
     "return std::ldexp(std::exp(r + std::log(mb)), static_cast<int>(k) + eb);", False),
    ("ln 2 not split", "const double r = (y - k * kLn2Hi) - k * kLn2Lo;",
     "const double r = y - k * kLn2;", False),
    ("no clamp before the scaling", "y = std::fmin(std::fmax(y, -2000.0), 2000.0);", "", False),
    ("range test of the common path too wide", "std::islessequal(std::fabs(y), 708.0)",
     "std::islessequal(std::fabs(y), 745.0)", False),
    ("no range test on the common path", "std::islessequal(std::fabs(y), 708.0)",
     "std::isfinite(y)", False),
    ("a x may underflow on the common path", COMMON,
     "std::isgreaterequal(b, DBL_MIN) && std::islessequal(b, DBL_MAX)", False),
    ("a flag raised on the way",
     "    if (std::isnan(x) || std::isnan(a) || std::isnan(b)) {\n        return x + a + b;",
     "    volatile double probe = std::exp((-a) * x);\n    (void)probe;\n"
     "    if (std::isnan(x) || std::isnan(a) || std::isnan(b)) {\n        return x + a + b;",
     False),
    ("signalling comparison on b", "std::isgreaterequal(b, DBL_MIN) && std::islessequal(b, DBL_MAX)",
     "b >= DBL_MIN && b <= DBL_MAX", False),
    ("signalling comparison on a", "std::isgreaterequal(std::fabs(a), 0x1p-511)",
     "std::fabs(a) >= 0x1p-511", False),
    ("domain error without invalid", "return (b - b) / (b - b);", "return NAN;", False),
    ("b = -0 not folded to +0", "    b = std::fabs(b); /* b = -0 acts as +0 */\n", "", False),
    ("b = 0 through exp(-a x)", "return finite_product ? b : b * std::exp((-a) * x);",
     "return b * std::exp((-a) * x);", False),
    ("errno cleared", "    return std::exp(-scaled_product(x, a, b));",
     "    errno = 0;\n    return std::exp(-scaled_product(x, a, b));", False),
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
