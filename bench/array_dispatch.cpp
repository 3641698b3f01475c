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
// and the portable path against the scalar functions element by element,
// per element, for each function at n = 4096 with scalar parameters
// (`portable`, `scalar`): the figures of the path choice in docs/vector.md.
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

const struct {
    const char* name;
    ArrayFunction f;
    int input; // 0 levels, 1 probabilities, 2 their logs
} kAll[] = {{"P", ArrayFunction::P, 0},         {"Q", ArrayFunction::Q, 0},         {"Pinv", ArrayFunction::Pinv, 1},
            {"Qinv", ArrayFunction::Qinv, 1},   {"lnP", ArrayFunction::lnP, 0},     {"lnQ", ArrayFunction::lnQ, 0},
            {"pdf", ArrayFunction::pdf, 0},     {"lnpdf", ArrayFunction::lnpdf, 0}, {"hazard", ArrayFunction::hazard, 0},
            {"lnPinv", ArrayFunction::lnPinv, 2}, {"lnQinv", ArrayFunction::lnQinv, 2}};

void per_element(benchmark::State& state, ArrayFunction f, int input, kvt_detail::Path path)
{
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> p(0.01, 0.99);
    std::vector<double> in(4096), out(in.size());
    for (double& v : in) {
        const double q = p(rng);
        v = input == 0 ? kMu - kBeta * std::log(-std::log(q)) : input == 1 ? q : std::log(q);
    }
    const double a = 1.0 / kBeta, b = std::exp(kMu / kBeta);
    for (auto _ : state) {
        kvt_detail::gumbel1_array(path, f, in.data(), &a, &b, 0, out.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(in.size()));
}

} // namespace

int main(int argc, char** argv)
{
    for (const auto& fn : kAll) {
        for (const kvt_detail::Path path : {kvt_detail::Path::scalar, kvt_detail::Path::portable}) {
            if (!kvt_detail::path_available(path)) {
                continue;
            }
            const std::string name =
                std::string(fn.name) + (path == kvt_detail::Path::scalar ? "/scalar/4096" : "/portable/4096");
            const ArrayFunction f = fn.f;
            const int input = fn.input;
            benchmark::RegisterBenchmark(name.c_str(), [f, input, path](benchmark::State& s) {
                per_element(s, f, input, path);
            });
        }
    }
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
