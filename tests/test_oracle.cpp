// SPDX-License-Identifier: MIT
// The quantiles and the distribution functions against the MPFR reference,
// over random inputs in several regimes and over the hard inputs collected in
// data/hard_inputs.txt.
//
// Two checks per call:
//   - where the platform's logarithms on the call's path are correctly
//     rounded, the result equals the correctly rounded stepwise evaluation
//     of the documented algorithm bit for bit (this is what exposes a
//     rearranged formula, a product with 1/a or a different tail step);
//   - for proper parameters (b > 0) the result is within the documented
//     bound of the exact quantile, or of the exact P or Q.
// For P and Q each call is also checked against the documented rule for the
// floating-point flags and errno.
//
// KVT_ORACLE_SAMPLES overrides the number of samples per regime.

#include "hard_inputs.h"
#include "oracle.h"
#include "support.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <iostream>

namespace kvt_oracle {
// Test names show the regime, not its bytes.
void PrintTo(const Regime& r, std::ostream* os)
{
    *os << r.name;
}
void PrintTo(const CdfRegime& r, std::ostream* os)
{
    *os << r.name;
}
} // namespace kvt_oracle

namespace kvt_test {
namespace {

using kvt_oracle::Tail;

long samples_per_regime()
{
    const char* env = std::getenv("KVT_ORACLE_SAMPLES");
    return env ? std::max(1L, std::atol(env)) : 100000L;
}

struct Tally {
    long calls = 0, misrounded = 0, split = 0, checked_accuracy = 0;
    double worst = 0.0;
    int failures = 0;
};

// Checks one call; reports at most a few failures per test to keep the log
// readable, but counts them all.
void check_call(Tail tail, const kvt_oracle::Sample& in, Tally& tally)
{
    const double got = kvt_oracle::function_of(tail)(in.p, in.a, in.b);
    const kvt_oracle::Stepwise s = kvt_oracle::stepwise(tail, in.p, in.a, in.b);
    ++tally.calls;
    tally.split += s.split;
    const auto where = [&] {
        return std::string(kvt_oracle::name_of(tail)) + "(" + hex(in.p) + ", " + hex(in.a) + ", " +
               hex(in.b) + ")";
    };
    if (!s.platform_cr) {
        ++tally.misrounded;
    } else if (!same_double(got, s.x)) {
        if (++tally.failures <= 5) {
            ADD_FAILURE() << where() << " = " << hex(got) << ", stepwise " << hex(s.x);
        }
    }
    if (in.b > 0.0 && std::isfinite(in.b) && in.p > 0.0 && in.p < 1.0) {
        const kvt_oracle::Measure m = kvt_oracle::measure(tail, in.p, in.a, in.b, got);
        const double e = m.units;
        if (!std::isnan(e)) {
            ++tally.checked_accuracy;
            tally.worst = std::max(tally.worst, e);
            const double allowed =
                quantile_bound_units(m.want, in.a, s.split ? kBoundSplit : kBoundCommon);
            if (e > allowed && ++tally.failures <= 5) {
                ADD_FAILURE() << where() << " = " << hex(got) << " is " << e
                              << " units from the exact quantile" << (s.split ? " (split)" : "");
            }
        }
    }
}

class Regimes : public testing::TestWithParam<kvt_oracle::Regime> {};

TEST_P(Regimes, BitExactStepwiseAndWithinTheBound)
{
    const kvt_oracle::Regime& regime = GetParam();
    const std::uint64_t stream = std::hash<std::string>{}(regime.name);
    const long n = samples_per_regime();
    Tally tally;
    for (long i = 0; i < n && tally.failures < 50; ++i) {
        std::mt19937_64 rng(
            kvt_oracle::sample_seed(0x6b7674, stream, static_cast<std::uint64_t>(i)));
        const kvt_oracle::Sample in = regime.draw(rng);
        check_call(Tail::lower, in, tally);
        check_call(Tail::upper, in, tally);
    }
    EXPECT_EQ(tally.failures, 0);
    // The bit-exact check must not be vacuous.
    EXPECT_GT(tally.calls - tally.misrounded, tally.calls / 2) << "too few correctly rounded paths";
    if (std::string(regime.name) == "out_of_range") {
        EXPECT_GT(tally.split, tally.calls / 4) << "the regime rarely reaches the split logarithm";
    }
    std::cout << regime.name << ": " << tally.calls << " calls, " << tally.misrounded
              << " with a misrounded platform logarithm, " << tally.split << " split, worst error "
              << tally.worst << " units of 2^-53 (|x| + 1/|a|) over " << tally.checked_accuracy
              << "\n";
}

INSTANTIATE_TEST_SUITE_P(Oracle, Regimes, testing::ValuesIn(kvt_oracle::regimes()),
                         [](const testing::TestParamInfo<kvt_oracle::Regime>& info) {
                             return std::string(info.param.name);
                         });

// --- P and Q ----------------------------------------------------------------

using kvt_oracle::Cdf;

struct CdfTally {
    long calls = 0, misrounded = 0, scaled = 0, checked_accuracy = 0;
    double worst = 0.0;
    int failures = 0;
};

void check_cdf_call(Cdf tail, const kvt_oracle::CdfSample& in, CdfTally& tally)
{
    const double got = kvt_oracle::function_of(tail)(in.x, in.a, in.b);
    const kvt_oracle::CdfStepwise s = kvt_oracle::cdf_stepwise(tail, in.x, in.a, in.b);
    ++tally.calls;
    tally.scaled += s.scaled;
    const auto where = [&] {
        return std::string(kvt_oracle::name_of(tail)) + "(" + hex(in.x) + ", " + hex(in.a) + ", " +
               hex(in.b) + ")";
    };
    if (!s.platform_cr) {
        ++tally.misrounded;
    } else if (!same_double(got, s.r)) {
        if (++tally.failures <= 5) {
            ADD_FAILURE() << where() << " = " << hex(got) << ", stepwise " << hex(s.r);
        }
    }
    const kvt_oracle::CdfMeasure m = kvt_oracle::cdf_measure(tail, in.x, in.a, in.b, got);
    if (!std::isnan(m.ulps)) {
        ++tally.checked_accuracy;
        tally.worst = std::max(tally.worst, m.ulps / cdf_bound_ulps(m.kappa));
        if (m.ulps > cdf_bound_ulps(m.kappa) && ++tally.failures <= 5) {
            ADD_FAILURE() << where() << " = " << hex(got) << " is " << m.ulps
                          << " ulps from the exact value " << hex(m.want) << ", kappa " << m.kappa;
        }
    }
    if (const char* fault = kvt_oracle::cdf_environment_fault(tail, in.x, in.a, in.b)) {
        if (++tally.failures <= 5) {
            ADD_FAILURE() << where() << ": " << fault;
        }
    }
}

class CdfRegimes : public testing::TestWithParam<kvt_oracle::CdfRegime> {};

TEST_P(CdfRegimes, BitExactStepwiseWithinTheBoundAndFlagRule)
{
    const kvt_oracle::CdfRegime& regime = GetParam();
    const std::uint64_t stream = std::hash<std::string>{}(regime.name);
    const long n = samples_per_regime();
    CdfTally tally;
    for (long i = 0; i < n && tally.failures < 50; ++i) {
        std::mt19937_64 rng(
            kvt_oracle::sample_seed(0x6b7674, stream, static_cast<std::uint64_t>(i)));
        const kvt_oracle::CdfSample in = regime.draw(rng);
        check_cdf_call(Cdf::lower, in, tally);
        check_cdf_call(Cdf::upper, in, tally);
    }
    EXPECT_EQ(tally.failures, 0);
    EXPECT_GT(tally.calls - tally.misrounded, tally.calls / 2) << "too few correctly rounded paths";
    EXPECT_GT(tally.checked_accuracy, tally.calls / 2) << "too few calls measured";
    const std::string name = regime.name;
    if (name == "cdf_b_range" || name == "cdf_extreme_a") {
        EXPECT_GT(tally.scaled, tally.calls / 8) << "the regime rarely reaches the scaled product";
    }
    std::cout << regime.name << ": " << tally.calls << " calls, " << tally.misrounded
              << " with a misrounded platform exp/expm1, " << tally.scaled
              << " scaled, worst error " << tally.worst << " of the bound 3 (1 + kappa) over "
              << tally.checked_accuracy << "\n";
}

INSTANTIATE_TEST_SUITE_P(Oracle, CdfRegimes, testing::ValuesIn(kvt_oracle::cdf_regimes()),
                         [](const testing::TestParamInfo<kvt_oracle::CdfRegime>& info) {
                             return std::string(info.param.name);
                         });

TEST(HardInputs, MatchTheReference)
{
    const auto inputs = read_hard_inputs(KVT_HARD_INPUTS);
    ASSERT_FALSE(inputs.empty());
    Tally tally;
    CdfTally cdf_tally;
    for (const HardInput& h : inputs) {
        SCOPED_TRACE(std::string(KVT_HARD_INPUTS) + ":" + std::to_string(h.line) + h.comment);
        if (h.distribution) {
            check_cdf_call(h.upper ? Cdf::upper : Cdf::lower, {h.p, h.a, h.b}, cdf_tally);
        } else {
            check_call(h.upper ? Tail::upper : Tail::lower, {h.p, h.a, h.b}, tally);
        }
    }
    EXPECT_EQ(tally.failures, 0);
    EXPECT_EQ(cdf_tally.failures, 0);
}

} // namespace
} // namespace kvt_test
