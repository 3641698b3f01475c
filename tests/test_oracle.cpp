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

#include "edge_inputs.h"
#include "hard_inputs.h"
#include "oracle.h"
#include "support.h"

#include <kvt_cdf.h>

#include <algorithm>
#include <cmath>
#include <cfloat>
#include <cstdlib>
#include <iostream>

namespace kvt_oracle {
// Test names show the regime, not its bytes.
void PrintTo(const Regime& r, std::ostream* os)
{
    *os << r.name;
}
// Google Test finds PrintTo by argument-dependent lookup, so this overload has to stay in the
// namespace of CdfRegime. Moved into kvt_test it would not be found, and the parameter would be
// printed some other way.
void PrintTo(const CdfRegime& r, std::ostream* os)
{
    *os << r.name;
}
} // namespace kvt_oracle

namespace kvt_test {
namespace {

using kvt_oracle::Tail;

// Unset, the variable leaves 100000. atol turns text without a leading number into 0, and the
// maximum lifts zero and negative counts to 1, so the loops that use the count directly run at
// least once.
long samples_per_regime()
{
    const char* env = std::getenv("KVT_ORACLE_SAMPLES");
    return env ? std::max(1L, std::atol(env)) : 100000L;
}

// Running totals of one quantile test. misrounded counts the calls left out of the bitwise
// comparison, checked_accuracy those that gave a usable error, and worst is in units, not as a
// share of the bound. failures is shared by all checks of a call, so one call can add more than
// one.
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
    // A lambda, so the text is put together only when a failure is printed and not on every
    // passing call.
    const auto where = [&] {
        return std::string(kvt_oracle::name_of(tail)) + "(" + hex(in.p) + ", " + hex(in.a) + ", " +
               hex(in.b) + ")";
    };
    // The stepwise reference assumes correctly rounded logarithms. Where the platform's differ, a
    // mismatch would say nothing about the code under test, so the call is only counted here; the
    // accuracy check below still applies to it.
    if (!s.platform_cr) {
        ++tally.misrounded;
    } else if (!same_double(got, s.x)) {
        // The increment sits inside the condition so that the sixth and later failures still count
        // while their messages are dropped.
        if (++tally.failures <= 5) {
            ADD_FAILURE() << where() << " = " << hex(got) << ", stepwise " << hex(s.x);
        }
    }
    // An exact quantile to measure against needs p strictly between 0 and 1 and a positive finite
    // b. A NaN in p or b fails these comparisons too, and such calls rest on the bitwise check
    // alone.
    if (in.b > 0.0 && std::isfinite(in.b) && in.p > 0.0 && in.p < 1.0) {
        const kvt_oracle::Measure m = kvt_oracle::measure(tail, in.p, in.a, in.b, got);
        const double e = m.units;
        // A NaN error means there was nothing to measure. It would slip through the comparison
        // with the bound unnoticed, so it must not raise checked_accuracy, which is there to show
        // how many calls were really judged.
        if (!std::isnan(e)) {
            ++tally.checked_accuracy;
            tally.worst = std::max(tally.worst, e);
            const double allowed =
                quantile_bound_units(m.want, in.a, s.split ? kBoundSplit : kBoundCommon);
            // The order of the operands matters: failures goes up only when the bound is exceeded.
            // The bound itself depends on the exact quantile, on a, and on whether the stepwise
            // evaluation took the split path.
            if (e > allowed && ++tally.failures <= 5) {
                ADD_FAILURE() << where() << " = " << hex(got) << " is " << e
                              << " units from the exact quantile" << (s.split ? " (split)" : "");
            }
        }
    }
}

class Regimes : public testing::TestWithParam<kvt_oracle::Regime> {};

// Two passes over the same inputs: the first checks both tails against the reference, the second
// compares lnPinv with Pinv. They share one tally, so 50 failures in the first pass skip the
// second altogether.
TEST_P(Regimes, BitExactStepwiseAndWithinTheBound)
{
    const kvt_oracle::Regime& regime = GetParam();
    // The name selects the random stream, so renaming a regime changes its inputs. std::hash is
    // implementation-defined, so another standard library may draw different samples as well.
    const std::uint64_t stream = std::hash<std::string>{}(regime.name);
    const long n = samples_per_regime();
    Tally tally;
    for (long i = 0; i < n && tally.failures < 50; ++i) {
        // A fresh generator for each index makes sample i independent of how many random numbers
        // earlier draws used. A failing index can be replayed alone, and a larger sample count
        // only adds inputs after the existing ones.
        std::mt19937_64 rng(
            kvt_oracle::sample_seed(0x6b7674, stream, static_cast<std::uint64_t>(i)));
        const kvt_oracle::Sample in = regime.draw(rng);
        check_call(Tail::lower, in, tally);
        check_call(Tail::upper, in, tally);
    }
    // lnPinv is Pinv's tail step with t = lp: the same result for lp = log(P).
    for (long i = 0; i < n && tally.failures < 50; ++i) {
        // The seed must match that of the first pass, which makes these the same inputs again
        // without storing them.
        std::mt19937_64 rng(
            kvt_oracle::sample_seed(0x6b7674, stream, static_cast<std::uint64_t>(i)));
        const kvt_oracle::Sample in = regime.draw(rng);
        const double got = kvt_cdf_gumbel1_lnPinv(std::log(in.p), in.a, in.b);
        const double want = kvt_cdf_gumbel1_Pinv(in.p, in.a, in.b);
        // This is a comparison of two library results, not with the reference, so it needs no
        // exception for misrounded logarithms and holds to the last bit.
        if (!same_double(got, want) && ++tally.failures <= 5) {
            ADD_FAILURE() << "lnPinv(log(" << hex(in.p) << "), " << hex(in.a) << ", " << hex(in.b)
                          << ") = " << hex(got) << ", Pinv " << hex(want);
        }
    }
    EXPECT_EQ(tally.failures, 0);
    // The bit-exact check must not be vacuous.
    EXPECT_GT(tally.calls - tally.misrounded, tally.calls / 2) << "too few correctly rounded paths";
    // With 100000 samples and two tails there are 200000 calls, of which more than 50000 must take
    // the split path. The regime is recognised by its name, so a rename has to be repeated here or
    // the check silently lapses.
    if (std::string(regime.name) == "out_of_range") {
        EXPECT_GT(tally.split, tally.calls / 4) << "the regime rarely reaches the split logarithm";
    }
    std::cout << regime.name << ": " << tally.calls << " calls, " << tally.misrounded
              << " with a misrounded platform logarithm, " << tally.split << " split, worst error "
              << tally.worst << " units of 2^-53 (|x| + 1/|a|) over " << tally.checked_accuracy
              << "\n";
}

// Google Test accepts only letters, digits and underscores in these generated names and requires
// them to be unique within the suite, which binds the names given to regimes.
INSTANTIATE_TEST_SUITE_P(Oracle, Regimes, testing::ValuesIn(kvt_oracle::regimes()),
                         [](const testing::TestParamInfo<kvt_oracle::Regime>& info) {
                             return std::string(info.param.name);
                         });

// --- P and Q ----------------------------------------------------------------

using kvt_oracle::Cdf;

// Unlike in Tally, worst is a fraction of the allowed error here, so a value above 1 means that
// some call broke its bound.
struct CdfTally {
    long calls = 0, misrounded = 0, scaled = 0, checked_accuracy = 0;
    double worst = 0.0;
    int failures = 0;
};

// Runs three checks that do not depend on each other: bits, accuracy and floating-point
// environment. None returns early, so a single call can add up to three failures.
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
    // As for the quantiles, a misrounded platform function, here exp or expm1, rules out a bitwise
    // comparison but not the two checks that follow.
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
        // The bound grows with kappa, so raw ulps of different inputs cannot be ranked against
        // each other. With the bound 3 (1 + kappa), an error of 7.5 ulps at kappa 4 is half of the
        // 15 allowed and is recorded as 0.5.
        tally.worst = std::max(tally.worst, m.ulps / cdf_bound_ulps(m.kappa));
        if (m.ulps > cdf_bound_ulps(m.kappa) && ++tally.failures <= 5) {
            ADD_FAILURE() << where() << " = " << hex(got) << " is " << m.ulps
                          << " ulps from the exact value " << hex(m.want) << ", kappa " << m.kappa;
        }
    }
    // A null pointer means that the rule was kept; otherwise the text describes the breach. The
    // check receives the arguments rather than got, and it also runs for inputs whose accuracy
    // could not be measured.
    if (const char* fault = kvt_oracle::cdf_environment_fault(tail, in.x, in.a, in.b)) {
        if (++tally.failures <= 5) {
            ADD_FAILURE() << where() << ": " << fault;
        }
    }
}

class CdfRegimes : public testing::TestWithParam<kvt_oracle::CdfRegime> {};

// The same seeding and cut-off as for the quantiles, with P and Q both evaluated on each sample so
// that the two tails see identical inputs.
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
    // Calls with a NaN measurement pass the accuracy check by default, so more than half must have
    // been measured for the result to mean anything.
    EXPECT_GT(tally.checked_accuracy, tally.calls / 2) << "too few calls measured";
    const std::string name = regime.name;
    // These two regimes are meant to reach the scaled product, and more than one call in eight
    // must do so. The match is by name, so it has to follow any rename.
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

// --- lnP, lnQ, pdf, lnpdf, hazard ---------------------------------------------

using kvt_oracle::FormEntry;

// There is no misrounded count because these functions have no bitwise comparison: they are held
// to an error bound and the flag rule only.
struct FormTally {
    long calls = 0, measured = 0;
    double worst = 0.0;
    int failures = 0;
};

void check_form_call(const FormEntry& e, const kvt_oracle::CdfSample& in, FormTally& tally)
{
    const double got = e.f(in.x, in.a, in.b);
    ++tally.calls;
    const auto where = [&] {
        return std::string(e.name) + "(" + hex(in.x) + ", " + hex(in.a) + ", " + hex(in.b) + ")";
    };
    // The measurement brings its own limit in allowed, since the bound differs with the form and
    // the input. The tally again keeps the worst error as a fraction of that limit.
    const kvt_oracle::FormMeasure m = kvt_oracle::form_measure(e.form, in.x, in.a, in.b, got);
    if (!std::isnan(m.ulps)) {
        ++tally.measured;
        tally.worst = std::max(tally.worst, m.ulps / m.allowed);
        if (m.ulps > m.allowed && ++tally.failures <= 5) {
            ADD_FAILURE() << where() << " = " << hex(got) << " is " << m.ulps
                          << " ulps from the exact value " << hex(m.want) << ", kappa " << m.kappa
                          << ", allowed " << m.allowed;
        }
    }
    if (const char* fault = kvt_oracle::form_environment_fault(e.form, in.x, in.a, in.b)) {
        if (++tally.failures <= 5) {
            ADD_FAILURE() << where() << " = " << hex(got) << ": " << fault;
        }
    }
}

// Puts the regimes made for these forms after those of P and Q, so each form is tried on both
// sets. The names become test names of one suite, so no name may occur in both lists.
std::vector<kvt_oracle::CdfRegime> all_form_regimes()
{
    std::vector<kvt_oracle::CdfRegime> all = kvt_oracle::cdf_regimes();
    for (const kvt_oracle::CdfRegime& r : kvt_oracle::form_regimes()) {
        all.push_back(r);
    }
    return all;
}

class FormRegimes : public testing::TestWithParam<kvt_oracle::CdfRegime> {};

TEST_P(FormRegimes, WithinTheBoundAndFlagRule)
{
    const kvt_oracle::CdfRegime& regime = GetParam();
    const std::uint64_t stream = std::hash<std::string>{}(regime.name);
    // Each sample is evaluated by every form in turn, so a quarter of the usual count keeps the
    // running time in proportion.
    const long n = samples_per_regime() / 4;
    for (const FormEntry& e : kvt_oracle::forms()) {
        // A new tally for each form, so one that reaches 50 failures neither stops the others nor
        // uses up their messages. The seeds do not depend on the form, so all forms get the same
        // inputs.
        FormTally tally;
        for (long i = 0; i < n && tally.failures < 50; ++i) {
            std::mt19937_64 rng(
                kvt_oracle::sample_seed(0x6b7674, stream, static_cast<std::uint64_t>(i)));
            check_form_call(e, regime.draw(rng), tally);
        }
        EXPECT_EQ(tally.failures, 0) << e.name;
        EXPECT_GT(tally.measured, tally.calls / 3) << e.name << ": too few calls measured";
        std::cout << regime.name << " " << e.name << ": " << tally.calls << " calls, worst error "
                  << tally.worst << " of the bound over " << tally.measured << "\n";
    }
}

INSTANTIATE_TEST_SUITE_P(Oracle, FormRegimes, testing::ValuesIn(all_form_regimes()),
                         [](const testing::TestParamInfo<kvt_oracle::CdfRegime>& info) {
                             return std::string(info.param.name);
                         });

// --- lnPinv, lnQinv ---------------------------------------------------------

kvt_oracle::Quantile log_quantile(Tail tail)
{
    return tail == Tail::lower ? kvt_cdf_gumbel1_lnPinv : kvt_cdf_gumbel1_lnQinv;
}

class LogRegimes : public testing::TestWithParam<kvt_oracle::Regime> {};

// In these samples p holds the logarithm of the probability, not the probability. Each tail has
// its own tally and its own pass over the same inputs.
TEST_P(LogRegimes, WithinTheBound)
{
    const kvt_oracle::Regime& regime = GetParam();
    const std::uint64_t stream = std::hash<std::string>{}(regime.name);
    const long n = samples_per_regime();
    for (Tail tail : {Tail::lower, Tail::upper}) {
        Tally tally;
        for (long i = 0; i < n && tally.failures < 50; ++i) {
            std::mt19937_64 rng(
                kvt_oracle::sample_seed(0x6b7674, stream, static_cast<std::uint64_t>(i)));
            const kvt_oracle::Sample in = regime.draw(rng);
            const double got = log_quantile(tail)(in.p, in.a, in.b);
            ++tally.calls;
            // The flag rule covers improper arguments as well, so this check has to come before
            // the filter that skips them.
            if (const char* fault =
                    kvt_oracle::log_quantile_environment_fault(tail, in.p, in.a, in.b)) {
                if (++tally.failures <= 5) {
                    ADD_FAILURE() << (tail == Tail::lower ? "lnPinv(" : "lnQinv(") << hex(in.p)
                                  << ", " << hex(in.a) << ", " << hex(in.b) << "): " << fault;
                }
            }
            // Only a finite negative logarithm with a positive finite b has a finite quantile to
            // measure: a logarithm of 0 is a probability of 1. The condition is written as a
            // negation so that NaN arguments are skipped too.
            if (!(in.b > 0.0 && std::isfinite(in.b) && in.p < 0.0 && std::isfinite(in.p))) {
                continue;
            }
            const kvt_oracle::Measure m = kvt_oracle::log_measure(tail, in.p, in.a, in.b, got);
            if (std::isnan(m.units)) {
                continue;
            }
            ++tally.checked_accuracy;
            tally.worst = std::max(tally.worst, m.units);
            // the split bound wherever the quotient may leave the normal range
            const double c = tail == Tail::lower ? kBoundSplit : kBoundLogSplit;
            if (m.units > quantile_bound_units(m.want, in.a, c) && ++tally.failures <= 5) {
                ADD_FAILURE() << (tail == Tail::lower ? "lnPinv(" : "lnQinv(") << hex(in.p) << ", "
                              << hex(in.a) << ", " << hex(in.b) << ") = " << hex(got) << " is "
                              << m.units << " units from " << hex(m.want);
            }
        }
        EXPECT_EQ(tally.failures, 0);
        // Skipped samples were already counted in calls, so this also fails if a regime draws
        // mostly improper inputs.
        EXPECT_GT(tally.checked_accuracy, tally.calls / 2) << "too few calls measured";
        std::cout << regime.name << (tail == Tail::lower ? " lnPinv" : " lnQinv") << ": "
                  << tally.calls << " calls, worst error " << tally.worst
                  << " units of 2^-53 (|x| + 1/|a|) over " << tally.checked_accuracy << "\n";
    }
}

INSTANTIATE_TEST_SUITE_P(Oracle, LogRegimes, testing::ValuesIn(kvt_oracle::log_regimes()),
                         [](const testing::TestParamInfo<kvt_oracle::Regime>& info) {
                             return std::string(info.param.name);
                         });

// Every classification boundary of every argument, each side of it, in
// every rounding mode: the flag rule of each function, also where the
// result is 0, 1, infinite or NaN.  b: 0, the subnormals, DBL_MIN,
// 2^-100 and 2^100 (the common path), DBL_MAX, inf; |a| and |x|: 2^-511
// and 2^511, and products a x at 2^-1020, 638, 708, 709 and 2^1023; for
// the log quantiles lp and lq at 0, -2^-60, -ln 2, -708 and -inf.
std::vector<double> both_sides(std::initializer_list<double> points)
{
    std::vector<double> all;
    for (double p : points) {
        // Each point gives six values: itself, its two neighbours, and the negatives of all three.
        // From 1 come 1, 1 - 2^-53, 1 + 2^-52 and their negatives; from DBL_MAX the upper
        // neighbour is infinity, and from 0 both signed zeros and the smallest subnormals appear.
        // Repeated values do no harm.
        for (double v : {p, std::nextafter(p, -HUGE_VAL), std::nextafter(p, HUGE_VAL)}) {
            all.push_back(v);
            all.push_back(-v);
        }
    }
    return all;
}

TEST(Boundaries, EveryFunctionKeepsItsFlagRuleOnBothSidesOfEachClassification)
{
    // Nine points for b and six for a make 54 and 36 values, hence 1944 pairs. Adding a point here
    // multiplies the work of all the inner loops.
    const std::vector<double> bs =
        both_sides({0.0, kTrueMin, DBL_MIN, 0x1p-100, 0x1p100, DBL_MAX, kInf, 1.0, 0x1p-1019});
    const std::vector<double> as = both_sides({1.0, 0x1p-511, 0x1p511, DBL_MAX, 0.0, kInf});
    const std::vector<double> ys = {0x1p-1020, 638.0, 708.0, 709.0, 745.0, 1500.0, 0x1p1023};
    int failures = 0;
    long calls = 0;
    for (double b : bs) {
        for (double a : as) {
            std::vector<double> xs = both_sides({0.0, 1.0, 0x1p-511, 0x1p511, DBL_MAX, kInf});
            // A zero or infinite a has no x that brings the product a x to a chosen size, so such
            // an a keeps only the fixed points.
            if (a != 0.0 && std::isfinite(a)) {
                for (double y : ys) {
                    // Dividing by |a| puts x where |a x| is about y. For a = 1 and y = 708 this
                    // adds 708, its two neighbours and their negatives, so both signs of the
                    // product are covered.
                    for (double v : both_sides({y / std::fabs(a)})) {
                        xs.push_back(v);
                    }
                }
            }
            for (double x : xs) {
                // The count is captured by reference and shared with the log quantiles below, so
                // the limit of 40 messages holds for the whole test.
                const auto report = [&](const char* name, const char* fault) {
                    if (fault != nullptr && ++failures <= 40) {
                        ADD_FAILURE() << name << "(" << hex(x) << ", " << hex(a) << ", " << hex(b)
                                      << "): " << fault;
                    }
                };
                report("P", kvt_oracle::cdf_environment_fault(Cdf::lower, x, a, b));
                report("Q", kvt_oracle::cdf_environment_fault(Cdf::upper, x, a, b));
                for (const FormEntry& e : kvt_oracle::forms()) {
                    report(e.name, kvt_oracle::form_environment_fault(e.form, x, a, b));
                }
                // P, Q and the five forms. The number is not taken from forms(), so it has to be
                // changed along with that list; it affects only the printed total.
                calls += 7;
            }
            // The points are written as positive numbers, and both_sides supplies the negative
            // logarithms. The positive ones stay in as arguments outside the domain.
            for (double lp : both_sides({0.0, 0x1p-60, 0x1.62e42fefa39efp-1, 708.0, 1e300, kInf})) {
                for (Tail tail : {Tail::lower, Tail::upper}) {
                    const char* fault = kvt_oracle::log_quantile_environment_fault(tail, lp, a, b);
                    if (fault != nullptr && ++failures <= 40) {
                        ADD_FAILURE() << (tail == Tail::lower ? "lnPinv(" : "lnQinv(") << hex(lp)
                                      << ", " << hex(a) << ", " << hex(b) << "): " << fault;
                    }
                    ++calls;
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
    std::cout << calls << " calls on the boundaries, each in four rounding modes\n";
}

TEST(HardInputs, MatchTheReference)
{
    const auto inputs = read_hard_inputs(KVT_HARD_INPUTS);
    // With no inputs the loop would check nothing and the test would pass, so an empty list ends
    // it here.
    ASSERT_FALSE(inputs.empty());
    Tally tally;
    CdfTally cdf_tally;
    for (const HardInput& h : inputs) {
        // Adds the input's file, line and comment to any failure reported inside the check
        // functions, which know only the numbers.
        SCOPED_TRACE(std::string(KVT_HARD_INPUTS) + ":" + std::to_string(h.line) + h.comment);
        // One table serves both kinds of function. For a distribution entry the field p carries x,
        // the first argument of P or Q.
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
