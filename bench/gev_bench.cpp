// SPDX-License-Identifier: MIT
// The GEV functions against the Gumbel location/scale ones on the same
// levels (probabilities for the quantiles): one row per function, scalar
// and array, each as kvt_cdf_gev_F at xi = 0.1, at xi = 1e-10 (the small-
// shape path) and as kvt_cdf_gumbel1_F_ls, the reference the GEV is held to
// (goal: within 1.5 times).
//
//   gev_bench [Google Benchmark options]

#include <kvt_cdf.h>
#include <kvt_gev.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// The same location and scale go to the GEV calls, to the Gumbel calls and to the quantile that
// makes the levels, so both sides work on one scale of data.
constexpr double kMu = 30.0, kSigma = 5.0;
// 4096 doubles take 32 KiB, so an array run reads 32 KiB and writes another 32 KiB per pass.
constexpr std::size_t kN = 4096;

using Gev = double (*)(double, double, double, double);
using Ls = double (*)(double, double, double);
using GevArray = void (*)(const double*, double*, size_t, double, double, double);
using LsArray = void (*)(const double*, double*, size_t, double, double);

// One function in its four forms. Both sides are called through these pointers, so the cost of an
// indirect call falls on the GEV and on its Gumbel reference alike.
struct Row {
    const char* name;
    Gev gev;
    Ls ls;
    GevArray gev_array;
    LsArray ls_array;
    // Used unchecked as the index into the three vectors of inputs(), so it must stay within 0 to
    // 2.
    int argument; // 0 level, 1 probability, 2 log-probability
};

const Row kRows[] = {
    {"P", kvt_cdf_gev_P, kvt_cdf_gumbel1_P_ls, kvt_cdf_gev_P_array, kvt_cdf_gumbel1_P_ls_array, 0},
    {"Q", kvt_cdf_gev_Q, kvt_cdf_gumbel1_Q_ls, kvt_cdf_gev_Q_array, kvt_cdf_gumbel1_Q_ls_array, 0},
    {"lnP", kvt_cdf_gev_lnP, kvt_cdf_gumbel1_lnP_ls, kvt_cdf_gev_lnP_array, kvt_cdf_gumbel1_lnP_ls_array, 0},
    {"lnQ", kvt_cdf_gev_lnQ, kvt_cdf_gumbel1_lnQ_ls, kvt_cdf_gev_lnQ_array, kvt_cdf_gumbel1_lnQ_ls_array, 0},
    {"pdf", kvt_cdf_gev_pdf, kvt_cdf_gumbel1_pdf_ls, kvt_cdf_gev_pdf_array, kvt_cdf_gumbel1_pdf_ls_array, 0},
    {"lnpdf", kvt_cdf_gev_lnpdf, kvt_cdf_gumbel1_lnpdf_ls, kvt_cdf_gev_lnpdf_array, kvt_cdf_gumbel1_lnpdf_ls_array,
     0},
    {"hazard", kvt_cdf_gev_hazard, kvt_cdf_gumbel1_hazard_ls, kvt_cdf_gev_hazard_array,
     kvt_cdf_gumbel1_hazard_ls_array, 0},
    {"Pinv", kvt_cdf_gev_Pinv, kvt_cdf_gumbel1_Pinv_ls, kvt_cdf_gev_Pinv_array, kvt_cdf_gumbel1_Pinv_ls_array, 1},
    {"Qinv", kvt_cdf_gev_Qinv, kvt_cdf_gumbel1_Qinv_ls, kvt_cdf_gev_Qinv_array, kvt_cdf_gumbel1_Qinv_ls_array, 1},
    {"lnPinv", kvt_cdf_gev_lnPinv, kvt_cdf_gumbel1_lnPinv_ls, kvt_cdf_gev_lnPinv_array,
     kvt_cdf_gumbel1_lnPinv_ls_array, 2},
    {"lnQinv", kvt_cdf_gev_lnQinv, kvt_cdf_gumbel1_lnQinv_ls, kvt_cdf_gev_lnQinv_array,
     kvt_cdf_gumbel1_lnQinv_ls_array, 2},
};

// The arguments: levels of a uniform probability of the GEV with xi = 0.1
// (inside the support of every shape benchmarked), uniform probabilities, or
// their logarithms.
const std::vector<double>& inputs(int argument)
{
    // Filled on the first call and not changed afterwards, so the references handed out stay valid
    // and later benchmarks reuse the same values. The three vectors grow together, which is why
    // testing the first is enough.
    static std::vector<double> v[3];
    if (v[0].empty()) {
        std::mt19937_64 rng(20270101);
        // The margin of 2^-20, about 1e-6, keeps p away from 0 and 1, where a logarithm or a
        // quantile can be infinite.
        std::uniform_real_distribution<double> u(0x1p-20, 1.0 - 0x1p-20);
        for (std::size_t i = 0; i < kN; ++i) {
            const double p = u(rng);
            // The levels are made with xi = 0.1 whatever shape is timed later, so the runs at
            // 1e-10 and the Gumbel runs get identical arguments.
            v[0].push_back(kvt_cdf_gev_Pinv(p, kMu, kSigma, 0.1));
            v[1].push_back(p);
            v[2].push_back(std::log(p));
        }
    }
    return v[argument];
}

void scalar_gev(benchmark::State& state, const Row* row, double xi)
{
    const std::vector<double>& in = inputs(row->argument);
    for (auto _ : state) {
        // Summing makes every result count, so no call can be dropped as unused. The addition is
        // part of the measured time, here and in scalar_ls alike.
        double s = 0.0;
        for (double x : in) {
            s += row->gev(x, kMu, kSigma, xi);
        }
        benchmark::DoNotOptimize(s);
    }
    // Counts values rather than passes: 1000 iterations report 4,096,000 items, which makes the
    // rates of scalar and array rows comparable.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void scalar_ls(benchmark::State& state, const Row* row)
{
    const std::vector<double>& in = inputs(row->argument);
    for (auto _ : state) {
        double s = 0.0;
        for (double x : in) {
            s += row->ls(x, kMu, kSigma);
        }
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void array_gev(benchmark::State& state, const Row* row, double xi)
{
    const std::vector<double>& in = inputs(row->argument);
    // Allocated before the timed loop, so the passes measure the array call without the
    // allocation.
    std::vector<double> out(in.size());
    for (auto _ : state) {
        row->gev_array(in.data(), out.data(), in.size(), kMu, kSigma, xi);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void array_ls(benchmark::State& state, const Row* row)
{
    const std::vector<double>& in = inputs(row->argument);
    std::vector<double> out(in.size());
    for (auto _ : state) {
        row->ls_array(in.data(), out.data(), in.size(), kMu, kSigma);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void register_all()
{
    // Must bind by reference: the benchmarks keep &r and run after this loop has ended, so it has
    // to point into the static table and not at a loop copy. Each row gives six benchmarks, 66 for
    // the eleven rows.
    for (const Row& r : kRows) {
        const std::string n = r.name;
        benchmark::RegisterBenchmark(("scalar/" + n + "/gev_xi_0.1").c_str(), scalar_gev, &r, 0.1);
        benchmark::RegisterBenchmark(("scalar/" + n + "/gev_xi_1e-10").c_str(), scalar_gev, &r, 1e-10);
        benchmark::RegisterBenchmark(("scalar/" + n + "/gumbel_ls").c_str(), scalar_ls, &r);
        benchmark::RegisterBenchmark(("array/" + n + "/gev_xi_0.1").c_str(), array_gev, &r, 0.1);
        benchmark::RegisterBenchmark(("array/" + n + "/gev_xi_1e-10").c_str(), array_gev, &r, 1e-10);
        benchmark::RegisterBenchmark(("array/" + n + "/gumbel_ls").c_str(), array_ls, &r);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Registration has to come before the run, which picks from the registered benchmarks those
    // that match the filter flag read by Initialize.
    register_all();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
