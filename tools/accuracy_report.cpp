// SPDX-License-Identifier: MIT
// Accuracy report for the type-1 Gumbel quantiles and distribution
// functions.
//
//   accuracy_report [--samples N] [--threads T] [--seed S] [--plot FILE]
//                   [--plot-cdf FILE] [--plot-forms FILE]
//                   [--functions all|quantiles|cdf|forms|vector|gev]
//
// Draws N samples (default 10^7) in each input regime of the test oracle,
// calls both quantiles on each, and prints, per regime and tail, the largest
// error against the exact quantile (MPFR, 320 bits) in units of
// 2^-53 * (|x| + 1/|a|), the input where it occurs with the result and the
// correctly rounded exact value, how often a platform logarithm on the path
// was not correctly rounded, how often the result differed from the
// correctly rounded stepwise evaluation on those paths, and how often the
// logarithm was split.
//
// For P and Q, per regime of the oracle's distribution-function regimes and
// tail: the largest error in ulps of the exact value (MPFR, 320 bits) as a
// fraction of the documented bound 3 (1 + kappa), on the common and on the
// scaled path, with input, got and want; the largest error in ulps where
// kappa <= 1; the largest absolute error of a subnormal result in units of
// 2^-1074 with its kappa; the stepwise mismatches and the calls breaking
// the documented flag and errno rule in any of the four rounding modes.
//
// With --functions vector, on each processor path of this machine: the
// largest error in ulps of the library's vector exp, expm1, log and log1p
// over N samples of each domain (every binade equally), with input, got and
// want; and for the array forms of P, Q, Pinv, Qinv, lnP, lnQ, pdf, lnpdf,
// hazard, lnPinv and lnQinv, per regime (the forms also in their far-tail
// regime, lnPinv and lnQinv over the log-probability regimes), how often an
// element differs from the scalar result and the largest error of such an
// element as a fraction of the scalar function's common-path bound.
// For the log forms, the density and the hazard, one row per function and
// regime (those of P and Q and the far tails): the largest error as a
// fraction of the function's bound, with input, got and want, the calls
// over the bound and those breaking the flag rule; for lnPinv and lnQinv
// the same in units of 2^-53 * (|x| + 1/|a|) over the log-probability
// regimes.
//
// With --functions gev, for each GEV function (kvt_gev.h) and each GEV
// regime of the oracle: the largest error as a fraction of the documented
// bound (ulps for the distribution side, 2^-53 (|mu| + sigma (|z| + (1 +
// |y|) (1 + xi z))) for the quantiles, whose argument is the probability of
// the sampled level), with input, got and want, and the calls over the
// bound.
//
// With --plot, it also writes FILE: the largest error per bin of P for
// a = b = 1, for docs/plot_accuracy.gp.  With --plot-cdf, the same for P
// and Q against x, with the bound, for the same script.  With --plot-forms,
// the same for lnP, lnQ, pdf, lnpdf and hazard against x (lnQ, lnpdf and
// hazard also in the far upper tail), with their bounds, and for lnPinv and
// lnQinv against the log-probability.

#include "../cdf/array_paths.h"
#include "accuracy.h"
#include "oracle.h"
#include "same_double.h"

#include <kvt_cdf.h>
#include <kvt_gev.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using kvt_oracle::Tail;
using kvt_test::same_double;

// The largest error of a set of calls: key is what is maximised (the error
// in the report's unit, or its fraction of the bound), with the input and
// the got and want values.  P and Q also keep the error in ulps and kappa.
template <class Input> struct WorstOf {
    double key = -1.0;
    std::int64_t index = -1; // of the sample: ties go to the first
    Input at{};
    double got = 0.0, want = 0.0, ulps = 0.0, kappa = 0.0;

    bool worse_than(const WorstOf& o) const
    {
        return key > o.key || (key == o.key && index >= 0 && index < o.index);
    }
    void keep(const WorstOf& o)
    {
        if (o.worse_than(*this)) {
            *this = o;
        }
    }
};

// What both reports count per regime and tail.
struct Counts {
    std::int64_t calls = 0, measured = 0, misrounded = 0, stepwise_mismatch = 0, over_bound = 0;

    void merge(const Counts& o)
    {
        calls += o.calls;
        measured += o.measured;
        misrounded += o.misrounded;
        stepwise_mismatch += o.stepwise_mismatch;
        over_bound += o.over_bound;
    }
    // One call against the stepwise reference, compared bit for bit only
    // where every platform call on its path was correctly rounded.
    void count_call(bool platform_cr, double got, double stepwise)
    {
        ++calls;
        if (!platform_cr) {
            ++misrounded;
        } else if (!same_double(got, stepwise)) {
            ++stepwise_mismatch;
        }
    }
};

// "at name(x, a, b)" and the got and want values on the next line.
void print_where(const char* name, double x, double a, double b, double got, double want,
                 int indent)
{
    std::printf("  at %s(%a, %a, %a)\n%*sgot %.17g  want %.17g\n", name, x, a, b, indent, "", got,
                want);
}

using Worst = WorstOf<kvt_oracle::Sample>;

struct Tally : Counts {
    std::int64_t split = 0;
    double worst_log_ulps = 0.0, worst_log1p_ulps = 0.0; // of misrounded platform logarithms
    Worst worst, worst_split;

    void merge(const Tally& o)
    {
        Counts::merge(o);
        split += o.split;
        worst_log_ulps = std::max(worst_log_ulps, o.worst_log_ulps);
        worst_log1p_ulps = std::max(worst_log1p_ulps, o.worst_log1p_ulps);
        worst.keep(o.worst);
        worst_split.keep(o.worst_split);
    }
};

void record(Tail tail, const kvt_oracle::Sample& in, std::int64_t index, Tally& t)
{
    const double got = kvt_oracle::function_of(tail)(in.p, in.a, in.b);
    const kvt_oracle::Stepwise s = kvt_oracle::stepwise(tail, in.p, in.a, in.b);
    t.count_call(s.platform_cr, got, s.x);
    t.split += s.split;
    t.worst_log_ulps = std::max(t.worst_log_ulps, s.worst_log_ulps);
    t.worst_log1p_ulps = std::max(t.worst_log1p_ulps, s.worst_log1p_ulps);
    if (!(in.b > 0.0) || !std::isfinite(in.b) || !(in.p > 0.0) || !(in.p < 1.0)) {
        return;
    }
    const kvt_oracle::Measure m = kvt_oracle::measure(tail, in.p, in.a, in.b, got);
    if (std::isnan(m.units)) {
        return;
    }
    ++t.measured;
    const double c = s.split ? kvt_test::kBoundSplit : kvt_test::kBoundCommon;
    t.over_bound += m.units > kvt_test::quantile_bound_units(m.want, in.a, c);
    (s.split ? t.worst_split : t.worst).keep(Worst{m.units, index, in, got, m.want});
}

// Runs body(thread_index, rng, sample_index) for every sample index in
// [0, n), on T threads.  Each sample has its own generator, seeded from the
// seed, the stream and its index, so the samples and every figure derived
// from them are the same for any number of threads.
template <class Body>
void parallel(std::int64_t n, unsigned threads, std::uint64_t seed, std::uint64_t stream, Body body)
{
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i) {
        pool.emplace_back([=, &body] {
            for (std::int64_t k = i; k < n; k += threads) {
                std::mt19937_64 rng(
                    kvt_oracle::sample_seed(seed, stream, static_cast<std::uint64_t>(k)));
                body(i, rng, k);
            }
            kvt_oracle::release_thread_caches();
        });
    }
    for (std::thread& th : pool) {
        th.join();
    }
}

// Draws the n samples of one regime, records each in both tails (0 the
// lower, 1 the upper) and returns the two tails' totals.
template <class TallyT, class Draw, class Record>
std::array<TallyT, 2> both_tails(std::int64_t n, unsigned threads, std::uint64_t seed,
                                 std::uint64_t stream, Draw draw, Record record)
{
    std::vector<TallyT> lower(threads), upper(threads);
    parallel(n, threads, seed, stream, [&](unsigned i, std::mt19937_64& rng, std::int64_t k) {
        const auto s = draw(rng);
        record(0, s, k, lower[i]);
        record(1, s, k, upper[i]);
    });
    std::array<TallyT, 2> total;
    for (const TallyT& t : lower) {
        total[0].merge(t);
    }
    for (const TallyT& t : upper) {
        total[1].merge(t);
    }
    return total;
}

void print_worst(const char* label, const Worst& w, const char* tail)
{
    if (w.key < 0) {
        std::printf("  %-6s -\n", label);
        return;
    }
    std::printf("  %-6s %.3f", label, w.key);
    print_where(tail, w.at.p, w.at.a, w.at.b, w.got, w.want, 9);
}

// --- P and Q ---------------------------------------------------------------

using kvt_oracle::Cdf;

using CdfWorst = WorstOf<kvt_oracle::CdfSample>;

struct CdfTally : Counts {
    std::int64_t scaled = 0, environment_faults = 0, subnormal = 0, subnormal_over_flat = 0;
    double worst_exp_ulps = 0.0, worst_expm1_ulps = 0.0;
    CdfWorst common, scaled_path, conditioned, subnormal_result;
    std::string fault; // the first break of the flag rule

    void merge(const CdfTally& o)
    {
        Counts::merge(o);
        scaled += o.scaled;
        environment_faults += o.environment_faults;
        subnormal += o.subnormal;
        subnormal_over_flat += o.subnormal_over_flat;
        worst_exp_ulps = std::max(worst_exp_ulps, o.worst_exp_ulps);
        worst_expm1_ulps = std::max(worst_expm1_ulps, o.worst_expm1_ulps);
        common.keep(o.common);
        scaled_path.keep(o.scaled_path);
        conditioned.keep(o.conditioned);
        subnormal_result.keep(o.subnormal_result);
        fault = fault.empty() ? o.fault : fault;
    }
};

void record_cdf(Cdf tail, const kvt_oracle::CdfSample& in, std::int64_t index, CdfTally& t)
{
    const double got = kvt_oracle::function_of(tail)(in.x, in.a, in.b);
    const kvt_oracle::CdfStepwise s = kvt_oracle::cdf_stepwise(tail, in.x, in.a, in.b);
    t.count_call(s.platform_cr, got, s.r);
    t.scaled += s.scaled;
    t.worst_exp_ulps = std::max(t.worst_exp_ulps, s.worst_exp_ulps);
    t.worst_expm1_ulps = std::max(t.worst_expm1_ulps, s.worst_expm1_ulps);
    if (const char* fault = kvt_oracle::cdf_environment_fault(tail, in.x, in.a, in.b)) {
        ++t.environment_faults;
        if (t.fault.empty()) {
            t.fault = fault; // copied: the oracle's message lives until its next call
        }
    }
    const kvt_oracle::CdfMeasure m = kvt_oracle::cdf_measure(tail, in.x, in.a, in.b, got);
    if (std::isnan(m.ulps)) {
        return;
    }
    ++t.measured;
    const double ratio = m.ulps / kvt_test::cdf_bound_ulps(m.kappa);
    t.over_bound += ratio > 1.0;
    const auto keep = [&](CdfWorst& w, double key) {
        w.keep(CdfWorst{key, index, in, got, m.want, m.ulps, m.kappa});
    };
    keep(s.scaled ? t.scaled_path : t.common, ratio);
    if (m.kappa <= 1.0) {
        keep(t.conditioned, m.ulps);
    }
    if (m.want != 0.0 && std::fabs(m.want) < DBL_MIN) {
        ++t.subnormal;
        t.subnormal_over_flat += m.ulps > 3.0; // ulps are 2^-1074 here
        keep(t.subnormal_result, m.ulps);
    }
}

void print_cdf_worst(const char* label, const CdfWorst& w, const char* name, bool ratio)
{
    if (w.key < 0) {
        std::printf("  %-11s -\n", label);
        return;
    }
    if (ratio) {
        std::printf("  %-11s %.4f of the bound (%.3f ulps, kappa %.4g)", label, w.key, w.ulps,
                    w.kappa);
    } else {
        std::printf("  %-11s %.3f ulps (kappa %.4g)", label, w.ulps, w.kappa);
    }
    print_where(name, w.at.x, w.at.a, w.at.b, w.got, w.want, 14);
}

bool report_cdf(std::int64_t n, unsigned threads, std::uint64_t seed)
{
    std::printf("kvt type-1 Gumbel distribution functions P and Q: accuracy against MPFR (%d "
                "bits)\n",
                kvt_oracle::kExactBits);
    std::printf("%" PRId64 " samples per regime, %u threads, seed %" PRIu64 "\n", n, threads, seed);
    std::printf("error unit: ulps of the exact value (2^-1074 below DBL_MIN); documented bound %g "
                "(1 + kappa)\n\n",
                kvt_test::kCdfBound);
    bool ok = true;
    CdfTally all;
    std::uint64_t stream = 100;
    for (const kvt_oracle::CdfRegime& regime : kvt_oracle::cdf_regimes()) {
        const std::array<CdfTally, 2> totals = both_tails<CdfTally>(
            n, threads, seed, ++stream, regime.draw,
            [](int tail, const kvt_oracle::CdfSample& s, std::int64_t k, CdfTally& t) {
                record_cdf(tail ? Cdf::upper : Cdf::lower, s, k, t);
            });
        std::printf("== %s: %s\n", regime.name, regime.description);
        for (int tail = 0; tail < 2; ++tail) {
            const CdfTally& total = totals[tail];
            const char* name = tail ? "Q" : "P";
            std::printf("%s: %" PRId64 " calls, %" PRId64 " measured, %" PRId64
                        " with a misrounded platform exp/expm1 (%.2f%%), %" PRId64
                        " stepwise mismatches, %" PRId64 " scaled, %" PRId64
                        " over the bound, %" PRId64 " breaking the flag rule%s%s\n",
                        name, total.calls, total.measured, total.misrounded,
                        100.0 * total.misrounded / std::max<std::int64_t>(1, total.calls),
                        total.stepwise_mismatch, total.scaled, total.over_bound,
                        total.environment_faults, total.fault.empty() ? "" : ": ",
                        total.fault.c_str());
            std::printf("  platform on these paths: exp within %.3f ulp, expm1 within %.3f ulp "
                        "(0 where all were correctly rounded)\n",
                        total.worst_exp_ulps, total.worst_expm1_ulps);
            print_cdf_worst("common", total.common, name, true);
            print_cdf_worst("scaled", total.scaled_path, name, true);
            print_cdf_worst("kappa <= 1", total.conditioned, name, false);
            std::printf("  %" PRId64 " subnormal results, %" PRId64
                        " off by more than 3 * 2^-1074\n",
                        total.subnormal, total.subnormal_over_flat);
            print_cdf_worst("subnormal", total.subnormal_result, name, false);
            all.merge(total);
            ok = ok && total.stepwise_mismatch == 0 && total.over_bound == 0 &&
                 total.environment_faults == 0;
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("All P and Q regimes: %" PRId64 " calls, %.2f%% with a misrounded platform "
                "exp/expm1; worst platform exp %.3f ulp, expm1 %.3f ulp\n\n",
                all.calls, 100.0 * all.misrounded / std::max<std::int64_t>(1, all.calls),
                all.worst_exp_ulps, all.worst_expm1_ulps);
    return ok;
}

// --- the log forms, the density, the hazard and the log quantiles -----------
//
// One row per function of the oracle's tables: per regime, the largest error
// as a fraction of the function's bound with its input, got and want, the
// calls over the bound and those breaking the flag rule.

struct FormTally {
    std::int64_t calls = 0, measured = 0, over_bound = 0, environment_faults = 0;
    CdfWorst worst;
    Worst worst_quantile;
    std::string fault;

    void merge(const FormTally& o)
    {
        calls += o.calls;
        measured += o.measured;
        over_bound += o.over_bound;
        environment_faults += o.environment_faults;
        worst.keep(o.worst);
        worst_quantile.keep(o.worst_quantile);
        fault = fault.empty() ? o.fault : fault;
    }
    void note(const char* f)
    {
        if (f != nullptr) {
            ++environment_faults;
            if (fault.empty()) {
                fault = f;
            }
        }
    }
};

template <class Sample, class Record>
FormTally run_rows(std::int64_t n, unsigned threads, std::uint64_t seed, std::uint64_t stream,
                   Sample (*draw)(std::mt19937_64&), Record record)
{
    std::vector<FormTally> mine(threads);
    parallel(n, threads, seed, stream, [&](unsigned i, std::mt19937_64& rng, std::int64_t k) {
        record(draw(rng), k, mine[i]);
    });
    FormTally total;
    for (const FormTally& t : mine) {
        total.merge(t);
    }
    return total;
}

void print_form_row(const char* name, const FormTally& t, bool quantile)
{
    std::printf("%-7s %" PRId64 " calls, %" PRId64 " measured, %" PRId64 " over the bound, %" PRId64
                " breaking the flag rule%s%s\n",
                name, t.calls, t.measured, t.over_bound, t.environment_faults,
                t.fault.empty() ? "" : ": ", t.fault.c_str());
    if (quantile) {
        print_worst("worst", t.worst_quantile, name);
    } else if (t.worst.key >= 0) {
        std::printf("  worst  %.4f of the bound (%.3f ulps, kappa %.4g)", t.worst.key, t.worst.ulps,
                    t.worst.kappa);
        print_where(name, t.worst.at.x, t.worst.at.a, t.worst.at.b, t.worst.got, t.worst.want, 9);
    }
}

// One call of a form, with its measure against the oracle.
struct FormCall {
    double got;
    kvt_oracle::FormMeasure m;
};

FormCall call_form(const kvt_oracle::FormEntry& e, double x, double a, double b)
{
    const double got = e.f(x, a, b);
    return {got, kvt_oracle::form_measure(e.form, x, a, b, got)};
}

// The quantiles of a log-probability, one entry each: the function, its
// name and its documented bound in units of 2^-53 (|x| + 1/|a|), on the
// common path and where the quotient leaves the normal range.
struct LogQuantile {
    Tail tail;
    const char* name;
    double (*f)(double, double, double);
    double bound_common, bound_split;
};

const LogQuantile kLogQuantiles[] = {
    {Tail::lower, "lnPinv", kvt_cdf_gumbel1_lnPinv, kvt_test::kBoundCommon, kvt_test::kBoundSplit},
    {Tail::upper, "lnQinv", kvt_cdf_gumbel1_lnQinv, kvt_test::kBoundLogCommon,
     kvt_test::kBoundLogSplit},
};

// One call of a log quantile, with its measure (NaN where lp, a, b have no
// finite quantile to measure against).
struct LogQuantileCall {
    double got;
    kvt_oracle::Measure m;
};

LogQuantileCall call_log_quantile(const LogQuantile& q, double lp, double a, double b)
{
    const double got = q.f(lp, a, b);
    if (!(b > 0.0) || !std::isfinite(b) || !(lp < 0.0)) {
        return {got, {NAN, NAN, NAN}};
    }
    return {got, kvt_oracle::log_measure(q.tail, lp, a, b, got)};
}

bool report_forms(std::int64_t n, unsigned threads, std::uint64_t seed)
{
    std::printf("kvt log forms, density and hazard: accuracy against MPFR (%d bits)\n",
                kvt_oracle::kExactBits);
    std::printf("%" PRId64 " samples per regime, %u threads, seed %" PRIu64 "\n", n, threads, seed);
    std::printf("error unit: the fraction of each function's bound c (1 + kappa) ulps (lnpdf: "
                "plus its absolute term)\n\n");
    bool ok = true;
    std::vector<kvt_oracle::CdfRegime> regimes = kvt_oracle::cdf_regimes();
    for (const kvt_oracle::CdfRegime& r : kvt_oracle::form_regimes()) {
        regimes.push_back(r);
    }
    std::uint64_t stream = 300;
    for (const kvt_oracle::CdfRegime& regime : regimes) {
        std::printf("== %s: %s\n", regime.name, regime.description);
        for (const kvt_oracle::FormEntry& e : kvt_oracle::forms()) {
            const FormTally t =
                run_rows(n, threads, seed, ++stream, regime.draw,
                         [&e](const kvt_oracle::CdfSample& in, std::int64_t k, FormTally& t) {
                             ++t.calls;
                             t.note(kvt_oracle::form_environment_fault(e.form, in.x, in.a, in.b));
                             const FormCall c = call_form(e, in.x, in.a, in.b);
                             const kvt_oracle::FormMeasure& m = c.m;
                             if (std::isnan(m.ulps)) {
                                 return;
                             }
                             ++t.measured;
                             t.over_bound += m.ulps > m.allowed;
                             t.worst.keep(CdfWorst{m.ulps / m.allowed, k, in, c.got, m.want, m.ulps,
                                                   m.kappa});
                         });
            print_form_row(e.name, t, false);
            ok = ok && t.over_bound == 0 && t.environment_faults == 0;
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("lnPinv and lnQinv: error unit 2^-53 * (|x| + 1/|a|); bounds %g and %g (split), "
                "lnQinv %g and %g\n\n",
                kvt_test::kBoundCommon, kvt_test::kBoundSplit, kvt_test::kBoundLogCommon,
                kvt_test::kBoundLogSplit);
    for (const kvt_oracle::Regime& regime : kvt_oracle::log_regimes()) {
        std::printf("== %s: %s\n", regime.name, regime.description);
        for (const LogQuantile& q : kLogQuantiles) {
            const FormTally t = run_rows(
                n, threads, seed, ++stream, regime.draw,
                [&q](const kvt_oracle::Sample& in, std::int64_t k, FormTally& t) {
                    ++t.calls;
                    t.note(kvt_oracle::log_quantile_environment_fault(q.tail, in.p, in.a, in.b));
                    const LogQuantileCall c = call_log_quantile(q, in.p, in.a, in.b);
                    const kvt_oracle::Measure& m = c.m;
                    if (std::isnan(m.units)) {
                        return;
                    }
                    ++t.measured;
                    t.over_bound +=
                        m.units > kvt_test::quantile_bound_units(m.want, in.a, q.bound_split);
                    t.worst_quantile.keep(Worst{m.units, k, in, c.got, m.want});
                });
            print_form_row(q.name, t, true);
            ok = ok && t.over_bound == 0 && t.environment_faults == 0;
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return ok;
}

// --- the GEV -----------------------------------------------------------------

struct GevWorst {
    double key = -1.0; // error / allowed
    std::int64_t index = -1;
    kvt_oracle::GevSample at{};
    double v = 0.0, got = 0.0, want = 0.0, error = 0.0, kappa = 0.0;

    void keep(const GevWorst& o)
    {
        if (o.key > key || (o.key == key && o.index >= 0 && o.index < index)) {
            *this = o;
        }
    }
};

struct GevTally {
    std::int64_t calls = 0, measured = 0, over_bound = 0;
    GevWorst worst;

    void merge(const GevTally& o)
    {
        calls += o.calls;
        measured += o.measured;
        over_bound += o.over_bound;
        worst.keep(o.worst);
    }
};

bool report_gev(std::int64_t n, unsigned threads, std::uint64_t seed)
{
    std::printf("kvt GEV functions: accuracy against MPFR (%d bits)\n", kvt_oracle::kExactBits);
    std::printf("%" PRId64 " samples per regime, %u threads, seed %" PRIu64 "\n", n, threads, seed);
    std::printf("error unit: the fraction of each function's bound: %g (1 + kappa) ulps (lnpdf: "
                "plus its absolute term); quantiles %g * 2^-53 (|mu| + sigma (|z| + (1 + |y|) "
                "(1 + xi z)))\n\n",
                kvt_test::kGevBound, kvt_test::kGevQuantileBound);
    bool ok = true;
    std::uint64_t stream = 900;
    for (const kvt_oracle::GevRegime& regime : kvt_oracle::gev_regimes()) {
        std::printf("== %s: %s\n", regime.name, regime.description);
        for (const kvt_oracle::GevEntry& e : kvt_oracle::gev_functions()) {
            std::vector<GevTally> mine(threads);
            parallel(n, threads, seed, ++stream, [&](unsigned i, std::mt19937_64& rng, std::int64_t k) {
                const kvt_oracle::GevSample s = regime.draw(rng);
                const double v = kvt_oracle::gev_argument(e.f, s);
                const double got = e.fn(v, s.mu, s.sigma, s.xi);
                GevTally& t = mine[i];
                ++t.calls;
                const kvt_oracle::GevMeasure m = kvt_oracle::gev_measure(e.f, v, s.mu, s.sigma, s.xi, got);
                if (std::isnan(m.error)) {
                    return;
                }
                ++t.measured;
                t.over_bound += m.error > m.allowed;
                t.worst.keep(GevWorst{m.error / m.allowed, k, s, v, got, m.want, m.error, m.kappa});
            });
            GevTally t;
            for (const GevTally& o : mine) {
                t.merge(o);
            }
            std::printf("%-10s %" PRId64 " calls, %" PRId64 " measured, %" PRId64 " over the bound\n",
                        e.name, t.calls, t.measured, t.over_bound);
            if (t.worst.key >= 0) {
                const GevWorst& w = t.worst;
                if (e.quantile) {
                    std::printf("  worst  %.4f of the bound (%.3f units)", w.key, w.error);
                } else {
                    std::printf("  worst  %.4f of the bound (%.3f ulps, kappa %.4g)", w.key, w.error, w.kappa);
                }
                std::printf("\n  at %s(%a, %a, %a, %a)\n         got %.17g  want %.17g\n", e.name, w.v,
                            w.at.mu, w.at.sigma, w.at.xi, w.got, w.want);
            }
            ok = ok && t.over_bound == 0;
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return ok;
}

// --- plot data -------------------------------------------------------------

struct Bin {
    double units = 0.0, ulps = 0.0;
    std::int64_t count = 0;

    void merge(const Bin& o)
    {
        units = std::max(units, o.units);
        ulps = std::max(ulps, o.ulps);
        count += o.count;
    }
};

// The bins of all threads, merged.
template <class BinT> std::vector<BinT> merged(const std::vector<std::vector<BinT>>& bins)
{
    std::vector<BinT> all(bins[0].size());
    for (const auto& mine : bins) {
        for (size_t k = 0; k < all.size(); ++k) {
            all[k].merge(mine[k]);
        }
    }
    return all;
}

FILE* open_plot_file(const char* path)
{
    FILE* f = std::fopen(path, "w");
    if (!f) {
        std::perror(path);
        std::exit(1);
    }
    return f;
}

// Panel 0: P uniform in (0, 1), bins of 1/200.  Panel 1: the tail
// probability log-uniform down to 2^-1074, bins of 4 in log10.
constexpr int kLinearBins = 200;
constexpr int kLogBins = 82; // log10 from -328 to 0

void write_plot(const char* path, std::int64_t n, unsigned threads, std::uint64_t seed)
{
    std::vector<std::vector<Bin>> bins(threads, std::vector<Bin>(2 * (kLinearBins + kLogBins)));
    auto add = [](Bin& b, const kvt_oracle::Measure& m) {
        if (!std::isnan(m.units)) {
            b.units = std::max(b.units, m.units);
            b.ulps = std::max(b.ulps, m.ulps);
            ++b.count;
        }
    };
    parallel(n, threads, seed, 1000, [&](unsigned i, std::mt19937_64& rng, std::int64_t) {
        std::vector<Bin>& mine = bins[i];
        // uniform P
        const double p = std::ldexp(static_cast<double>((rng() >> 11) | 1), -53);
        const int lin = std::min(kLinearBins - 1, static_cast<int>(p * kLinearBins));
        for (int tail = 0; tail < 2; ++tail) {
            const Tail t = tail ? Tail::upper : Tail::lower;
            const double got = kvt_oracle::function_of(t)(p, 1.0, 1.0);
            add(mine[tail * kLinearBins + lin], kvt_oracle::measure(t, p, 1.0, 1.0, got));
        }
        // log-uniform tail probability
        const double q = kvt_oracle::log_uniform_probability(rng, 1, 1074);
        const int lb = std::min(kLogBins - 1, static_cast<int>((std::log10(q) + 328.0) / 4.0));
        for (int tail = 0; tail < 2; ++tail) {
            const Tail t = tail ? Tail::upper : Tail::lower;
            const double got = kvt_oracle::function_of(t)(q, 1.0, 1.0);
            add(mine[2 * kLinearBins + tail * kLogBins + lb],
                kvt_oracle::measure(t, q, 1.0, 1.0, got));
        }
    });
    const std::vector<Bin> all = merged(bins);
    FILE* f = open_plot_file(path);
    std::fprintf(f, "# Largest error per bin for a = b = 1, %" PRId64 " samples per panel.\n", n);
    std::fprintf(f, "# columns: bin centre, Pinv units, Pinv ulps, Qinv units, Qinv ulps\n");
    std::fprintf(f, "# units: |x_computed - x| / (2^-53 (|x| + 1/|a|)); ulps: relative error\n");
    std::fprintf(f, "# block 0: P (or Q) uniform in (0, 1)\n");
    for (int k = 0; k < kLinearBins; ++k) {
        const Bin& lo = all[k];
        const Bin& up = all[kLinearBins + k];
        std::fprintf(f, "%.5f %.4g %.4g %.4g %.4g\n", (k + 0.5) / kLinearBins, lo.units, lo.ulps,
                     up.units, up.ulps);
    }
    std::fprintf(f, "\n\n# block 1: log10 of P (or Q), log-uniform down to 2^-1074\n");
    for (int k = 0; k < kLogBins; ++k) {
        const Bin& lo = all[2 * kLinearBins + k];
        const Bin& up = all[2 * kLinearBins + kLogBins + k];
        if (lo.count + up.count == 0) {
            continue;
        }
        std::fprintf(f, "%.1f %.4g %.4g %.4g %.4g\n", -328.0 + 4.0 * k + 2.0, lo.units, lo.ulps,
                     up.units, up.ulps);
    }
    std::fclose(f);
    std::printf("plot data written to %s\n", path);
}

// P and Q against x for a = b = 1: x in [-7, 8] in bins of 0.05 (block 0)
// and x in [8, 746] in bins of 2 (block 1, the far upper tail).
constexpr double kNearLo = -7.0, kNearHi = 8.0, kFarHi = 746.0;
constexpr int kNearBins = 300, kFarBins = 369;
constexpr double kNearWidth = (kNearHi - kNearLo) / kNearBins;
constexpr double kFarWidth = (kFarHi - kNearHi) / kFarBins;

struct CdfBin {
    double ulps = 0.0, bound = 0.0; // largest error, smallest bound 3 (1 + kappa)
    std::int64_t count = 0;

    void merge(const CdfBin& o)
    {
        if (o.count == 0) {
            return;
        }
        bound = count == 0 ? o.bound : std::min(bound, o.bound);
        ulps = std::max(ulps, o.ulps);
        count += o.count;
    }
};

void write_cdf_plot(const char* path, std::int64_t n, unsigned threads, std::uint64_t seed)
{
    constexpr int kBins = kNearBins + kFarBins;
    std::vector<std::vector<CdfBin>> bins(threads, std::vector<CdfBin>(2 * kBins));
    parallel(n, threads, seed, 2000, [&](unsigned i, std::mt19937_64& rng, std::int64_t) {
        std::uniform_real_distribution<double> near(kNearLo, kNearHi), far(kNearHi, kFarHi);
        const double xs[2] = {near(rng), far(rng)};
        for (int part = 0; part < 2; ++part) {
            const double x = xs[part];
            const int bin =
                part == 0 ? std::min(kNearBins - 1, static_cast<int>((x - kNearLo) / kNearWidth))
                          : kNearBins +
                                std::min(kFarBins - 1, static_cast<int>((x - kNearHi) / kFarWidth));
            for (int tail = 0; tail < 2; ++tail) {
                const Cdf t = tail ? Cdf::upper : Cdf::lower;
                const double got = kvt_oracle::function_of(t)(x, 1.0, 1.0);
                const kvt_oracle::CdfMeasure m = kvt_oracle::cdf_measure(t, x, 1.0, 1.0, got);
                bins[i][tail * kBins + bin].merge(
                    CdfBin{m.ulps, kvt_test::cdf_bound_ulps(m.kappa), 1});
            }
        }
    });
    const std::vector<CdfBin> all = merged(bins);
    FILE* f = open_plot_file(path);
    std::fprintf(f, "# P and Q against x for a = b = 1, %" PRId64 " samples per block.\n", n);
    std::fprintf(f, "# columns: bin centre, P ulps, P bound 3 (1 + kappa) (smallest in the bin), "
                    "Q ulps, Q bound\n");
    for (int block = 0; block < 2; ++block) {
        std::fprintf(f, "%s# block %d: x uniform in [%g, %g]\n", block ? "\n\n" : "", block,
                     block ? kNearHi : kNearLo, block ? kFarHi : kNearHi);
        const int first = block ? kNearBins : 0, count = block ? kFarBins : kNearBins;
        for (int k = first; k < first + count; ++k) {
            const CdfBin& lo = all[k];
            const CdfBin& up = all[kBins + k];
            if (lo.count + up.count == 0) {
                continue;
            }
            const double centre =
                block ? kNearHi + (k - first + 0.5) * kFarWidth : kNearLo + (k + 0.5) * kNearWidth;
            std::fprintf(f, "%.3f %.4g %.4g %.4g %.4g\n", centre, lo.ulps, lo.bound, up.ulps,
                         up.bound);
        }
    }
    std::fclose(f);
    std::printf("plot data written to %s\n", path);
}

// The log forms, the density and the hazard against x for a = b = 1: x in
// [-7, 8] as for P and Q (block 0) and x log-uniform in [8, 1000] in 200
// bins of equal ratio (block 1, the far upper tail, for the functions that
// do not underflow there; beyond x = 40 they round to -x, -x and 1); and
// lnPinv and lnQinv against log10(-lp), uniform in [-323, 3] in bins of 1
// (block 2).  One entry per function of the blocks 0 and 1, in the order of
// kvt_oracle::forms().
struct PlotForm {
    kvt_oracle::Form form;
    bool far; // in block 1
};

const PlotForm kPlotForms[] = {
    {kvt_oracle::Form::lnP, false},   {kvt_oracle::Form::lnQ, true},
    {kvt_oracle::Form::pdf, false},   {kvt_oracle::Form::lnpdf, true},
    {kvt_oracle::Form::hazard, true},
};

constexpr double kFormFarHi = 1000.0, kLogLo = -323.0, kLogHi = 3.0;
constexpr int kFormFarBins = 200, kLogQuantileBins = 326;

void write_forms_plot(const char* path, std::int64_t n, unsigned threads, std::uint64_t seed)
{
    constexpr int kFormBins = kNearBins + kFormFarBins; // per function: block 0, then block 1
    constexpr int kForms = sizeof kPlotForms / sizeof kPlotForms[0];
    constexpr int kQuantiles = sizeof kLogQuantiles / sizeof kLogQuantiles[0];
    const double far_lo = std::log(kNearHi), far_hi = std::log(kFormFarHi);
    const double far_width = (far_hi - far_lo) / kFormFarBins;
    std::vector<std::vector<CdfBin>> form_bins(threads, std::vector<CdfBin>(kForms * kFormBins));
    std::vector<std::vector<Bin>> quantile_bins(threads,
                                                std::vector<Bin>(kQuantiles * kLogQuantileBins));
    parallel(n, threads, seed, 2500, [&](unsigned i, std::mt19937_64& rng, std::int64_t) {
        std::uniform_real_distribution<double> near(kNearLo, kNearHi), far(far_lo, far_hi),
            log10_lp(kLogLo, kLogHi);
        const double x_near = near(rng), ln_far = far(rng);
        const double xs[2] = {x_near, std::exp(ln_far)};
        const double u = log10_lp(rng);
        for (int block = 0; block < 2; ++block) {
            const double x = xs[block];
            const int bin =
                block == 0 ? std::min(kNearBins - 1, static_cast<int>((x - kNearLo) / kNearWidth))
                           : kNearBins + std::min(kFormFarBins - 1,
                                                  static_cast<int>((ln_far - far_lo) / far_width));
            for (int f = 0; f < kForms; ++f) {
                if (block == 1 && !kPlotForms[f].far) {
                    continue;
                }
                const kvt_oracle::FormEntry& e =
                    kvt_oracle::forms()[static_cast<int>(kPlotForms[f].form)];
                const kvt_oracle::FormMeasure m = call_form(e, x, 1.0, 1.0).m;
                if (!std::isnan(m.ulps)) {
                    form_bins[i][f * kFormBins + bin].merge(CdfBin{m.ulps, m.allowed, 1});
                }
            }
        }
        const double lp = -std::pow(10.0, u);
        const int bin = std::min(kLogQuantileBins - 1, static_cast<int>(u - kLogLo));
        for (int q = 0; q < kQuantiles; ++q) {
            const kvt_oracle::Measure m = call_log_quantile(kLogQuantiles[q], lp, 1.0, 1.0).m;
            if (!std::isnan(m.units)) {
                quantile_bins[i][q * kLogQuantileBins + bin].merge(Bin{m.units, m.ulps, 1});
            }
        }
    });
    const std::vector<CdfBin> forms = merged(form_bins);
    const std::vector<Bin> quantiles = merged(quantile_bins);
    const auto name_of = [](const PlotForm& p) {
        return kvt_oracle::forms()[static_cast<int>(p.form)].name;
    };
    FILE* f = open_plot_file(path);
    std::fprintf(f,
                 "# The log forms, the density and the hazard against x, and lnPinv and lnQinv "
                 "against lp, for a = b = 1, %" PRId64 " samples per block.\n",
                 n);
    std::fprintf(f, "# blocks 0 and 1, per function: the largest error in ulps of the exact "
                    "value (2^-1074 below DBL_MIN), and the documented bound in the same ulps "
                    "(smallest in the bin)\n");
    std::fprintf(f,
                 "# bounds: c (1 + kappa) ulps, c = %g for lnP, lnQ and lnpdf, %g for pdf and "
                 "hazard; lnpdf adds %g * 2^-53 (|ln a| + |ln w|) absolutely; NaN where "
                 "nothing was measured\n",
                 kvt_test::kFormBound, kvt_test::kDensityBound, kvt_test::kLnpdfAbsolute);
    for (int block = 0; block < 2; ++block) {
        std::fprintf(f, "%s# block %d: x %s in [%g, %g]\n# columns: bin centre%s",
                     block ? "\n\n" : "", block, block ? "log-uniform" : "uniform",
                     block ? kNearHi : kNearLo, block ? kFormFarHi : kNearHi,
                     block ? " (geometric)" : "");
        for (const PlotForm& p : kPlotForms) {
            if (block == 0 || p.far) {
                std::fprintf(f, ", %s ulps, %s bound", name_of(p), name_of(p));
            }
        }
        std::fprintf(f, "\n");
        const int first = block ? kNearBins : 0, count = block ? kFormFarBins : kNearBins;
        for (int k = first; k < first + count; ++k) {
            const double centre = block ? std::exp(far_lo + (k - first + 0.5) * far_width)
                                        : kNearLo + (k + 0.5) * kNearWidth;
            std::fprintf(f, "%.3f", centre);
            for (int fi = 0; fi < kForms; ++fi) {
                if (block == 1 && !kPlotForms[fi].far) {
                    continue;
                }
                const CdfBin& b = forms[fi * kFormBins + k];
                if (b.count == 0) {
                    std::fprintf(f, " NaN NaN");
                } else {
                    std::fprintf(f, " %.4g %.4g", b.ulps, b.bound);
                }
            }
            std::fprintf(f, "\n");
        }
    }
    std::fprintf(f,
                 "\n\n# block 2: log10(-lp) uniform in [%g, %g], lp the log-probability "
                 "(ln P for lnPinv, ln Q for lnQinv)\n",
                 kLogLo, kLogHi);
    std::fprintf(f,
                 "# units: |x_computed - x| / (2^-53 (|x| + 1/|a|)); ulps: relative error; "
                 "bounds in units: lnPinv %g, lnQinv %g (%g and %g where -b / lp leaves the "
                 "normal range)\n",
                 kLogQuantiles[0].bound_common, kLogQuantiles[1].bound_common,
                 kLogQuantiles[0].bound_split, kLogQuantiles[1].bound_split);
    std::fprintf(f, "# columns: bin centre");
    for (const LogQuantile& q : kLogQuantiles) {
        std::fprintf(f, ", %s units, %s ulps", q.name, q.name);
    }
    std::fprintf(f, "\n");
    for (int k = 0; k < kLogQuantileBins; ++k) {
        std::fprintf(f, "%.1f", kLogLo + k + 0.5);
        for (int q = 0; q < kQuantiles; ++q) {
            const Bin& b = quantiles[q * kLogQuantileBins + k];
            if (b.count == 0) {
                std::fprintf(f, " NaN NaN");
            } else {
                std::fprintf(f, " %.4g %.4g", b.units, b.ulps);
            }
        }
        std::fprintf(f, "\n");
    }
    std::fclose(f);
    std::printf("plot data written to %s\n", path);
}

} // namespace

// The vector elementary functions and the array functions on each path.
bool report_vector(std::int64_t n, unsigned threads, std::uint64_t seed)
{
    using kvt_detail::Path;
    using kvt_oracle::Elementary;
    std::printf("kvt vector elementary functions and array functions: accuracy against MPFR (%d bits)\n",
                kvt_oracle::kExactBits);
    std::printf("%" PRId64 " samples per function (per regime for the array functions), %u threads, seed %" PRIu64
                "\n\n",
                n, threads, seed);
    bool ok = true;
    struct Worst {
        double key = -1.0, x = 0, a = 0, b = 0, got = 0, want = 0;
        std::int64_t index = -1, differ = 0;
        void keep(const Worst& o)
        {
            if (o.key > key || (o.key == key && o.index >= 0 && (index < 0 || o.index < index))) {
                const std::int64_t d = differ;
                *this = o;
                differ = d;
            }
        }
    };
    std::uint64_t stream = 3000;
    for (const Path path : {Path::portable, Path::avx2}) {
        if (!kvt_detail::path_available(path)) {
            continue;
        }
        const char* path_name = path == Path::avx2 ? "avx2" : "portable";
        for (const Elementary f : {Elementary::exp, Elementary::expm1, Elementary::log, Elementary::log1p}) {
            std::vector<Worst> worst(threads);
            parallel(n, threads, seed, ++stream, [&](unsigned i, std::mt19937_64& rng, std::int64_t k) {
                const double x = kvt_oracle::draw_elementary(f, rng);
                double got = 0.0;
                kvt_detail::elementary(path, static_cast<kvt_detail::Elementary>(f), &x, &got, 1);
                const double want = kvt_oracle::elementary_rounded(f, x);
                const double ulps = std::isfinite(want) ? kvt_oracle::elementary_ulps(f, x, got)
                                                        : (same_double(got, want) ? 0.0 : HUGE_VAL);
                worst[i].keep(Worst{ulps, x, 0, 0, got, want, k});
            });
            Worst all;
            for (const Worst& w : worst) {
                all.keep(w);
            }
            const double bound = f == Elementary::exp || f == Elementary::expm1 ? 1.0 : 0.99;
            std::printf("%-8s %-5s within %.3f ulp (bound %.2f) at %a: got %.17g, want %.17g\n", path_name,
                        kvt_oracle::name_of(f), all.key, bound, all.x, all.got, all.want);
            ok = ok && all.key <= bound;
        }
        using kvt_detail::ArrayFunction;
        const char* const names[] = {"P",   "Q",     "Pinv",   "Qinv",   "lnP",   "lnQ",
                                     "pdf", "lnpdf", "hazard", "lnPinv", "lnQinv"};
        // lnPinv and lnQinv draw from streams of their own, so that the
        // other functions' samples stay those of the reports before them
        std::uint64_t log_stream = path == Path::avx2 ? 5100 : 5000;
        for (const ArrayFunction f : {ArrayFunction::P, ArrayFunction::Q, ArrayFunction::Pinv, ArrayFunction::Qinv,
                                      ArrayFunction::lnP, ArrayFunction::lnQ, ArrayFunction::pdf,
                                      ArrayFunction::lnpdf, ArrayFunction::hazard, ArrayFunction::lnPinv,
                                      ArrayFunction::lnQinv}) {
            const int fi = static_cast<int>(f);
            const bool log_quantile = f == ArrayFunction::lnPinv || f == ArrayFunction::lnQinv;
            const bool form = fi >= 4 && !log_quantile;
            const bool cdf = fi < 2 || form;
            const Tail tail = f == ArrayFunction::Qinv || f == ArrayFunction::lnQinv ? Tail::upper : Tail::lower;
            const std::vector<kvt_oracle::Regime>& quantile_regimes =
                log_quantile ? kvt_oracle::log_regimes() : kvt_oracle::regimes();
            std::vector<kvt_oracle::CdfRegime> cdf_regimes = kvt_oracle::cdf_regimes();
            if (form) {
                const auto& far = kvt_oracle::form_regimes();
                cdf_regimes.insert(cdf_regimes.end(), far.begin(), far.end());
            }
            const std::size_t regimes = cdf ? cdf_regimes.size() : quantile_regimes.size();
            for (std::size_t r = 0; r < regimes; ++r) {
                std::vector<Worst> worst(threads);
                const std::uint64_t this_stream = log_quantile ? ++log_stream : ++stream;
                parallel(n, threads, seed, this_stream, [&](unsigned i, std::mt19937_64& rng, std::int64_t k) {
                    double x, a, b;
                    if (cdf) {
                        const auto s = cdf_regimes[r].draw(rng);
                        x = s.x, a = s.a, b = s.b;
                    } else {
                        const auto s = quantile_regimes[r].draw(rng);
                        x = s.p, a = s.a, b = s.b;
                    }
                    double got = 0.0;
                    kvt_detail::gumbel1_array(path, f, &x, &a, &b, 1, &got, 1);
                    const double scalar =
                        form  ? kvt_oracle::forms()[fi - 4].f(x, a, b)
                        : cdf ? kvt_oracle::function_of(fi ? kvt_oracle::Cdf::upper : kvt_oracle::Cdf::lower)(x, a, b)
                        : log_quantile ? (tail == Tail::upper ? kvt_cdf_gumbel1_lnQinv : kvt_cdf_gumbel1_lnPinv)(x, a, b)
                              : kvt_oracle::function_of(tail)(x, a, b);
                    if (same_double(got, scalar)) {
                        return;
                    }
                    ++worst[i].differ;
                    double fraction, want;
                    if (form) {
                        const auto m = kvt_oracle::form_measure(kvt_oracle::forms()[fi - 4].form, x, a, b, got);
                        fraction = m.ulps / m.allowed;
                        want = m.want;
                    } else if (cdf) {
                        const auto m = kvt_oracle::cdf_measure(fi ? kvt_oracle::Cdf::upper : kvt_oracle::Cdf::lower,
                                                               x, a, b, got);
                        fraction = m.ulps / kvt_test::cdf_bound_ulps(m.kappa);
                        want = m.want;
                    } else if (log_quantile) {
                        // a vector lane is on the common path: c = 3 for
                        // lnPinv, 6 for lnQinv
                        const auto m = kvt_oracle::log_measure(tail, x, a, b, got);
                        const double c = tail == Tail::upper ? kvt_test::kBoundLogCommon : kvt_test::kBoundCommon;
                        fraction = m.units / kvt_test::quantile_bound_units(m.want, a, c);
                        want = m.want;
                    } else {
                        const auto m = kvt_oracle::measure(tail, x, a, b, got);
                        fraction = m.units / kvt_test::quantile_bound_units(m.want, a, kvt_test::kBoundCommon);
                        want = m.want;
                    }
                    worst[i].keep(Worst{std::isnan(fraction) ? HUGE_VAL : fraction, x, a, b, got, want, k});
                });
                Worst all;
                std::int64_t differ = 0;
                for (const Worst& w : worst) {
                    all.keep(w);
                    differ += w.differ;
                }
                const char* regime = cdf ? cdf_regimes[r].name : quantile_regimes[r].name;
                std::printf("%-8s %-4s %-16s %.3f%% differ from the scalar result", path_name, names[fi], regime,
                            100.0 * differ / std::max<std::int64_t>(1, n));
                if (differ > 0) {
                    std::printf("; worst %.3f of the bound at %s(%a, %a, %a): got %.17g, want %.17g", all.key,
                                names[fi], all.x, all.a, all.b, all.got, all.want);
                }
                std::printf("\n");
                ok = ok && all.key <= 1.0;
            }
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return ok;
}

int main(int argc, char** argv)
{
    std::int64_t n = 10000000;
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::uint64_t seed = 20261231;
    const char* plot = nullptr;
    const char* plot_cdf = nullptr;
    const char* plot_forms = nullptr;
    std::string functions = "all";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--samples" && has_value) {
            n = std::strtoll(argv[++i], nullptr, 10);
        } else if (arg == "--threads" && has_value) {
            threads = static_cast<unsigned>(std::max(1L, std::strtol(argv[++i], nullptr, 10)));
        } else if (arg == "--seed" && has_value) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--plot" && has_value) {
            plot = argv[++i];
        } else if (arg == "--plot-cdf" && has_value) {
            plot_cdf = argv[++i];
        } else if (arg == "--plot-forms" && has_value) {
            plot_forms = argv[++i];
        } else if (arg == "--functions" && has_value) {
            functions = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: %s [--samples N] [--threads T] [--seed S] [--plot FILE] "
                         "[--plot-cdf FILE] [--plot-forms FILE] "
                         "[--functions all|quantiles|cdf|forms|vector|gev]\n",
                         argv[0]);
            return 2;
        }
    }
    if (functions != "all" && functions != "quantiles" && functions != "cdf" &&
        functions != "forms" && functions != "vector" && functions != "gev") {
        std::fprintf(stderr, "--functions: all, quantiles, cdf, forms, vector or gev\n");
        return 2;
    }
    if (functions == "gev") {
        return report_gev(n, threads, seed) ? 0 : 1;
    }
    if (functions == "vector") {
        return report_vector(n, threads, seed) ? 0 : 1;
    }
    bool ok = true;
    if (functions == "all" || functions == "forms") {
        ok = report_forms(n, threads, seed);
        if (plot_forms) {
            write_forms_plot(plot_forms, n, threads, seed);
        }
    }
    if (functions == "forms") {
        return ok ? 0 : 1;
    }
    if (functions != "quantiles") {
        ok = report_cdf(n, threads, seed) && ok;
    }
    if (plot_cdf) {
        write_cdf_plot(plot_cdf, n, threads, seed);
    }
    if (functions == "cdf") {
        return ok ? 0 : 1;
    }

    std::printf("kvt type-1 Gumbel quantiles: accuracy against MPFR (%d bits)\n",
                kvt_oracle::kExactBits);
    std::printf("%" PRId64 " samples per regime, %u threads, seed %" PRIu64 "\n", n, threads, seed);
    std::printf("error unit: 2^-53 * (|x| + 1/|a|); documented bound %g (common path), %g "
                "(split logarithm)\n\n",
                kvt_test::kBoundCommon, kvt_test::kBoundSplit);

    Tally all;
    std::uint64_t stream = 0;
    for (const kvt_oracle::Regime& regime : kvt_oracle::regimes()) {
        const std::array<Tally, 2> totals =
            both_tails<Tally>(n, threads, seed, ++stream, regime.draw,
                              [](int tail, const kvt_oracle::Sample& s, std::int64_t k, Tally& t) {
                                  record(tail ? Tail::upper : Tail::lower, s, k, t);
                              });
        std::printf("== %s: %s\n", regime.name, regime.description);
        for (int tail = 0; tail < 2; ++tail) {
            const Tally& total = totals[tail];
            const char* name = tail ? "Qinv" : "Pinv";
            std::printf("%s: %" PRId64 " calls, %" PRId64 " measured, %" PRId64
                        " with a misrounded platform log (%.2f%%), %" PRId64
                        " stepwise mismatches, %" PRId64 " split, %" PRId64 " over the bound\n",
                        name, total.calls, total.measured, total.misrounded,
                        100.0 * total.misrounded / std::max<std::int64_t>(1, total.calls),
                        total.stepwise_mismatch, total.split, total.over_bound);
            std::printf("  platform logarithms on these paths: log within %.3f ulp, log1p within "
                        "%.3f ulp (0 where all were correctly rounded)\n",
                        total.worst_log_ulps, total.worst_log1p_ulps);
            all.merge(total);
            print_worst("common", total.worst, name);
            print_worst("split", total.worst_split, name);
            ok = ok && total.stepwise_mismatch == 0 && total.over_bound == 0;
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("All regimes: %" PRId64 " calls, %.2f%% with a misrounded platform logarithm; "
                "worst platform log %.3f ulp, log1p %.3f ulp\n",
                all.calls, 100.0 * all.misrounded / std::max<std::int64_t>(1, all.calls),
                all.worst_log_ulps, all.worst_log1p_ulps);
    if (plot) {
        write_plot(plot, n, threads, seed);
    }
    return ok ? 0 : 1;
}
