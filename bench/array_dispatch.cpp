// SPDX-License-Identifier: MIT
// Cost per call of the array functions' dispatch, side by side in one run,
// at n = 1, 4, 16 and 10^5, for P and lnQinv (the first and the last case of
// the functions' order):
//
//   public    kvt_cdf_gumbel1_F_array: the path resolved at the first call,
//             then the rounding-mode test and one indirect call
//   per_call  kvt_detail::gumbel1_array(best_path(), ...): the path asked
//             for and switched on at every call, as the public functions
//             did before
//
// Linked to the static library, so that both go without the shared
// library's call path.  Inputs: the levels of a location/scale fit (mu =
// 1200, beta = 350) where P runs from 0.01 to 0.99, and for lnQinv the logs
// of probabilities from 0.01 to 0.99.

#include "../cdf/array_paths.h"

#include <kvt_cdf.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using kvt_detail::ArrayFunction;

constexpr double kMu = 1200.0, kBeta = 350.0;

std::vector<double> inputs(ArrayFunction f, long n)
{
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> p(0.01, 0.99);
    std::vector<double> in(static_cast<std::size_t>(n));
    for (double& v : in) {
        const double q = p(rng);
        v = f == ArrayFunction::P ? kMu - kBeta * std::log(-std::log(q)) : std::log(q);
    }
    return in;
}

template <bool Public>
void run(benchmark::State& state, ArrayFunction f)
{
    const long n = state.range(0);
    const std::vector<double> in = inputs(f, n);
    std::vector<double> out(in.size());
    const double a = 1.0 / kBeta, b = std::exp(kMu / kBeta);
    for (auto _ : state) {
        if (Public) {
            if (f == ArrayFunction::P) {
                kvt_cdf_gumbel1_P_array(in.data(), out.data(), in.size(), a, b);
            } else {
                kvt_cdf_gumbel1_lnQinv_array(in.data(), out.data(), in.size(), a, b);
            }
        } else {
            kvt_detail::gumbel1_array(kvt_detail::best_path(), f, in.data(), &a, &b, 0, out.data(), in.size());
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

int main(int argc, char** argv)
{
    for (const ArrayFunction f : {ArrayFunction::P, ArrayFunction::lnQinv}) {
        const std::string name = f == ArrayFunction::P ? "P" : "lnQinv";
        for (const bool pub : {true, false}) {
            benchmark::RegisterBenchmark((name + (pub ? "/public" : "/per_call")).c_str(),
                                         [f, pub](benchmark::State& s) { pub ? run<true>(s, f) : run<false>(s, f); })
                ->Arg(1)
                ->Arg(4)
                ->Arg(16)
                ->Arg(100000);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
