// SPDX-License-Identifier: MIT
// Cost of the Gumbel and GEV fits, next to the bare cost of one pass of exp over the
// same data, measured side by side in one run.
//
//   fit_bench [google-benchmark flags]
//
// Samples of n = 100 to 10^8 standard Gumbel values (mu = 10, beta = 3, a
// fixed seed), or, where the environment names a directory in
// KVT_FIT_BENCH_DATA, the raw little-endian doubles of its files x_<n>.f64
// (bench/fit_vs_scipy.py writes them, so that SciPy fits the same data).
//   exp_pass   sum of exp(-x_i / beta) over the sample: one pass of exp
//   mle        kvt_fit_gumbel1_mle: the point estimate, log-likelihood and
//              covariance
//   lmom       kvt_fit_gumbel1_lmom (sorts a copy)
//   profile    one return level (T = 1000) with its profile interval at 95%,
//              from a fit made beforehand
//   scale_profile  the profile interval of beta at 95%, likewise
//   report     the maximum-likelihood fit and the return levels for T = 2,
//              10, 100, 1000 with both intervals at 95%
//   gev_mle    kvt_fit_gev_mle on the same sample (the profile of xi on its
//              grid, then Newton)
//   gev_test   the GEV fit and the likelihood-ratio test of the Gumbel law
//   band       kvt_fit_order_statistic_band at 95%: the bands of every rank
// The ratio mle / exp_pass is the cost of the fit in passes of exp.
// The ratios mle / exp_pass and profile / exp_pass are costs in passes of
// exp.  The sizes 10^7 and 10^8 (0.8 GB of sample, 1.6 GB more for lmom) run
// only where the environment sets KVT_FIT_BENCH_LARGE.

#include <kvt_fit.h>
#include <kvt_gev_fit.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

const std::vector<double>& sample(std::size_t n)
{
    static std::map<std::size_t, std::vector<double>> cache;
    auto it = cache.find(n);
    if (it != cache.end()) {
        return it->second;
    }
    std::vector<double> x;
    if (const char* dir = std::getenv("KVT_FIT_BENCH_DATA")) {
        const std::string path = std::string(dir) + "/x_" + std::to_string(n) + ".f64";
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            x.resize(n);
            const std::size_t got = std::fread(x.data(), sizeof(double), n, f);
            std::fclose(f);
            if (got != n) {
                std::fprintf(stderr, "%s: %zu values, want %zu\n", path.c_str(), got, n);
                std::exit(1);
            }
        }
    }
    if (x.empty()) {
        x.reserve(n); // no doubling: the peak memory is the sample's and the fit's
        std::mt19937_64 rng(20261231);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        for (std::size_t i = 0; i < n; ++i) {
            x.push_back(10.0 - 3.0 * std::log(-std::log(u(rng) + 0x1p-60)));
        }
    }
    return cache.emplace(n, std::move(x)).first->second;
}

void exp_pass(benchmark::State& state)
{
    const std::vector<double>& x = sample(static_cast<std::size_t>(state.range(0)));
    double beta = 3.0;
    benchmark::DoNotOptimize(beta);
    for (auto _ : state) {
        double s = 0.0;
        for (double v : x) {
            s += std::exp(-v / beta);
        }
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(x.size()));
}

void mle(benchmark::State& state)
{
    const std::vector<double>& x = sample(static_cast<std::size_t>(state.range(0)));
    kvt_fit_gumbel1 fit;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kvt_fit_gumbel1_mle(x.data(), nullptr, x.size(), &fit));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(x.size()));
}

void lmom(benchmark::State& state)
{
    const std::vector<double>& x = sample(static_cast<std::size_t>(state.range(0)));
    kvt_fit_gumbel1 fit;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kvt_fit_gumbel1_lmom(x.data(), nullptr, x.size(), &fit));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(x.size()));
}

void profile(benchmark::State& state)
{
    const std::vector<double>& x = sample(static_cast<std::size_t>(state.range(0)));
    kvt_fit_gumbel1 fit;
    kvt_fit_gumbel1_mle(x.data(), nullptr, x.size(), &fit);
    kvt_fit_return_level r;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kvt_fit_gumbel1_return_level(
            &fit, x.data(), nullptr, x.size(), 1e-3, 0.95, KVT_FIT_INTERVAL_PROFILE, &r));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(x.size()));
}

void scale_profile(benchmark::State& state)
{
    const std::vector<double>& x = sample(static_cast<std::size_t>(state.range(0)));
    kvt_fit_gumbel1 fit;
    kvt_fit_gumbel1_mle(x.data(), nullptr, x.size(), &fit);
    kvt_fit_parameter_interval r;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kvt_fit_gumbel1_parameter_interval(
            &fit, x.data(), nullptr, x.size(), KVT_FIT_PARAMETER_BETA, 0.95,
            KVT_FIT_INTERVAL_PROFILE, &r));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(x.size()));
}

void report(benchmark::State& state)
{
    const std::vector<double>& x = sample(static_cast<std::size_t>(state.range(0)));
    kvt_fit_gumbel1 fit;
    kvt_fit_return_level r[4];
    const double periods[] = {2, 10, 100, 1000};
    for (auto _ : state) {
        kvt_fit_gumbel1_mle(x.data(), nullptr, x.size(), &fit);
        for (int i = 0; i < 4; ++i) {
            kvt_fit_gumbel1_return_level(&fit, x.data(), nullptr, x.size(), 1.0 / periods[i], 0.95,
                                         KVT_FIT_INTERVAL_BOTH, &r[i]);
        }
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
}

// The goodness-of-fit tests with 1000 simulated samples: per value of
// those samples, the cost of a fit and the statistics.
void gof(benchmark::State& state)
{
    const std::vector<double>& x = sample(static_cast<std::size_t>(state.range(0)));
    kvt_fit_gumbel1 fit;
    kvt_fit_gumbel1_mle(x.data(), nullptr, x.size(), &fit);
    kvt_fit_gof out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kvt_fit_gumbel1_gof(&fit, x.data(), x.size(), 1000, 1, &out));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1000 * static_cast<long>(x.size()));
}

void band(benchmark::State& state)
{
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    std::vector<double> lo(n), hi(n);
    for (auto _ : state) {
        benchmark::DoNotOptimize(kvt_fit_order_statistic_band(n, 0.95, 0, lo.data(), hi.data()));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(n));
}

void gev_mle(benchmark::State& state)
{
    const std::vector<double>& x = sample(static_cast<std::size_t>(state.range(0)));
    kvt_fit_gev fit;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kvt_fit_gev_mle(x.data(), nullptr, x.size(), &fit));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(x.size()));
}

void gev_test(benchmark::State& state)
{
    const std::vector<double>& x = sample(static_cast<std::size_t>(state.range(0)));
    kvt_fit_gev fit;
    kvt_fit_gev_test t;
    for (auto _ : state) {
        kvt_fit_gev_mle(x.data(), nullptr, x.size(), &fit);
        benchmark::DoNotOptimize(kvt_fit_gev_gumbel_test(&fit, x.data(), nullptr, x.size(), &t));
        benchmark::ClobberMemory();
    }
}

// The sizes: 10^7 and 10^8 only where KVT_FIT_BENCH_LARGE is set.
void sizes(benchmark::internal::Benchmark* b)
{
    for (long n : {100L, 10000L, 1000000L}) {
        b->Arg(n);
    }
    if (std::getenv("KVT_FIT_BENCH_LARGE") != nullptr) {
        b->Arg(10000000L)->Arg(100000000L);
    }
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(exp_pass)->Apply(sizes);
BENCHMARK(mle)->Apply(sizes);
BENCHMARK(lmom)->Apply(sizes);
BENCHMARK(profile)->Apply(sizes);
BENCHMARK(scale_profile)->Apply(sizes);
BENCHMARK(report)->Apply(sizes);
BENCHMARK(gof)->Arg(30)->Arg(100)->Arg(1000);
BENCHMARK(band)->Arg(100)->Arg(10000);
BENCHMARK(gev_mle)->Arg(100)->Arg(10000);
BENCHMARK(gev_test)->Arg(100)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
