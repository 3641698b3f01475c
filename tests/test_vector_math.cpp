// SPDX-License-Identifier: MIT
// The library's vector exp, expm1, log and log1p on each processor path,
// against MPFR: the ulp bounds that the accuracy bounds of P, Q and the
// quantiles assume, over every binade of each domain, at the hard cases and
// at the special values.

#include "vector_paths.h"
#include "edge_inputs.h"
#include "oracle.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

namespace {

using kvt_detail::Path;
using kvt_oracle::Elementary;
using kvt_test::hex;
using kvt_test::kInf;
using kvt_test::kNaN;
using kvt_test::kTrueMin;

using kvt_test::available_paths;
using kvt_test::path_name;

std::vector<double> evaluate(Path path, Elementary f, const std::vector<double>& x)
{
    std::vector<double> out(x.size());
    kvt_detail::elementary(path, static_cast<kvt_detail::Elementary>(f), x.data(), out.data(), x.size());
    return out;
}

// The bounds that the accuracy derivations of P and Q (exp, expm1 within 1
// ulp) and of the quantiles (log, log1p within 0.99 ulp) assume.
double bound_of(Elementary f)
{
    return f == Elementary::exp || f == Elementary::expm1 ? 1.0 : 0.99;
}

class VectorMath : public testing::TestWithParam<std::tuple<Path, Elementary>> {};

TEST_P(VectorMath, WithinItsBoundOverTheDomain)
{
    const Path path = std::get<0>(GetParam());
    const Elementary f = std::get<1>(GetParam());
#if defined(KVT_EMULATED)
    const int samples = 20000;
#else
    const int samples = 200000;
#endif
    std::mt19937_64 rng(0x5eed0000 + static_cast<int>(f));
    std::vector<double> x(samples);
    for (double& v : x) {
        v = kvt_oracle::draw_elementary(f, rng);
    }
    const std::vector<double> got = evaluate(path, f, x);
    double worst = 0.0, worst_x = 0.0;
    for (int i = 0; i < samples; ++i) {
        const double want = kvt_oracle::elementary_rounded(f, x[i]);
        if (!std::isfinite(want)) {
            EXPECT_PRED_FORMAT2(kvt_test::SameDouble, got[i], want) << name_of(f) << "(" << hex(x[i]) << ")";
            continue;
        }
        ASSERT_TRUE(std::isfinite(got[i])) << name_of(f) << "(" << hex(x[i]) << ") = " << hex(got[i]);
        const double ulps = kvt_oracle::elementary_ulps(f, x[i], got[i]);
        if (ulps > worst) {
            worst = ulps;
            worst_x = x[i];
        }
    }
    RecordProperty("worst_ulps", std::to_string(worst));
    std::printf("%s %s: worst %.3f ulps at %a\n", path_name(path), name_of(f), worst, worst_x);
    EXPECT_LE(worst, bound_of(f)) << name_of(f) << "(" << hex(worst_x) << ")";
}

// Special values, the ends of the ranges and the hard cases of each
// reduction: exactly the correctly rounded value where the function is exact
// or saturates, within the bound elsewhere.
TEST_P(VectorMath, EdgesAndHardCases)
{
    const Path path = std::get<0>(GetParam());
    const Elementary f = std::get<1>(GetParam());
    std::vector<double> x(std::begin(kvt_test::kEdgeInputs), std::end(kvt_test::kEdgeInputs));
    const double more[] = {
        0x1p-60, -0x1p-60, 0x1p-54, -0x1p-54, 0x1.62e42fefa39efp-1, -0x1.62e42fefa39efp-1,
        0x1.62e42fefa39efp-2, -0x1.62e42fefa39efp-2, // the edges of the reduction, +-ln2 / 2
        0x1.62e42fefa39efp+9,                       // 709.78: exp overflows just above
        0x1.62e42fefa39eep+9, -0x1.74385446d71c3p+9, // -745.13: exp just above the smallest subnormal
        -0x1.74910d52d3051p+9, -0x1.6232bdd7abcd2p+9, // -708.4: exp near DBL_MIN
        -40.0, -37.4, 37.5, 0x1.5p5, 60.0 * 0x1.62e42fefa39efp-1, // the steps of expm1
        0x1.6a09e667f3bcdp-1, 0x1.6a09e667f3bccp-1, 0x1.6a09e667f3bcdp+0, // sqrt 2 / 2 and sqrt 2
        1.0 - 0x1p-53, -0.5, -1.0 + 0x1p-53, -0x1.ffffffffffffep-1, 0x1p-1022, 0x1p-1023, 1e-310,
        0x1p+53, 0x1p+1023, 2.718281828459045, 0x1.0000000000001p+0, 0x1.fffffffffffffp-1,
        // the worst cases of the accuracy report (10^6 arguments per function)
        -0x1.1f23c131afa32p+2, 0x1.7f90ca4bb395p+4, 0x1.7319f09d4f0b5p-2, 0x1.79af6fd5166b2p-2,
        0x1.691719a2a34e7p+0, 0x1.a425dc4de1286p+0, -0x1.7930a17a3962ap-2, -0x1.3dd832ef3c076p-1,
        // and those of the table-driven exp and the Estrin-scheme log
        -0x1.28c1c034728e9p+3, 0x1.0bc05bb5dceaap-1, 0x1.4de134e00a04dp+1, -0x1.77008e16876a6p-2,
    };
    x.insert(x.end(), std::begin(more), std::end(more));
    const std::vector<double> got = evaluate(path, f, x);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double want = kvt_oracle::elementary_rounded(f, x[i]);
        const bool exact_or_special = !std::isfinite(want) || want == 0.0 || want == x[i] ||
                                      std::fabs(want) == 1.0 || std::isnan(x[i]);
        if (exact_or_special) {
            EXPECT_PRED_FORMAT2(kvt_test::SameDouble, got[i], want) << name_of(f) << "(" << hex(x[i]) << ")";
        } else {
            EXPECT_LE(kvt_oracle::elementary_ulps(f, x[i], got[i]), bound_of(f))
                << name_of(f) << "(" << hex(x[i]) << ") = " << hex(got[i]) << ", want " << hex(want);
        }
    }
}

// The restricted forms that the array functions use give the bits of the
// general functions over their domains (measured against MPFR above):
// exp for |x| <= 708, expm1 for x <= 0, log for normal x, log1p for
// -1 < x <= -DBL_MIN.
TEST_P(VectorMath, RestrictedFormAgreesWithTheGeneralOne)
{
    const Path path = std::get<0>(GetParam());
    const Elementary f = std::get<1>(GetParam());
    std::mt19937_64 rng(0x4e57 + static_cast<int>(f));
    std::vector<double> x;
    while (x.size() < 50000) {
        double v = kvt_oracle::draw_elementary(f, rng);
        if (f == Elementary::expm1 && rng() % 4 == 0) {
            v = -std::ldexp(1.0 + (rng() >> 12) * 0x1p-52, static_cast<int>(rng() % 1024)); /* down to -2^1023 */
        }
        const bool inside = f == Elementary::exp     ? std::fabs(v) <= 708.0
                            : f == Elementary::expm1 ? v <= 0.0
                            : f == Elementary::log   ? v >= DBL_MIN
                                                     : v > -1.0 && v <= -DBL_MIN;
        if (inside) {
            x.push_back(v);
        }
    }
    const std::vector<double> general = evaluate(path, f, x);
    std::vector<double> restricted(x.size());
    kvt_detail::elementary(path, static_cast<kvt_detail::Elementary>(static_cast<int>(f) + 4), x.data(),
                           restricted.data(), x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        ASSERT_PRED_FORMAT2(kvt_test::SameDouble, restricted[i], general[i]) << name_of(f) << "(" << hex(x[i]) << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, VectorMath,
                         testing::Combine(testing::ValuesIn(available_paths()),
                                          testing::Values(Elementary::exp, Elementary::expm1, Elementary::log,
                                                          Elementary::log1p)),
                         [](const auto& info) {
                             return std::string(path_name(std::get<0>(info.param))) + "_" +
                                    name_of(std::get<1>(info.param));
                         });

} // namespace
