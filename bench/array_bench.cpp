// SPDX-License-Identifier: MIT
// Cost per element of the array functions, side by side in one run, at
// 10^3, 10^5 and 10^7 elements:
//
//   array    kvt_cdf_gumbel1_F_array through the shared library
//   scalar   a loop of kvt_cdf_gumbel1_F calls through the shared library
//   libmvec  the closed form vectorised onto glibc's vector math library
//            (array_libmvec.cpp; x86-64 only)
//   copy     memcpy of the same bytes (n doubles in, n doubles out)
//   ls       kvt_cdf_gumbel1_F_ls_array(x, out, n, mu, beta), the
//            location/scale form of the same job (x - mu or mu + the
//            quantile around the native array call)
//   ls_scalar a loop of kvt_cdf_gumbel1_F_ls calls
//
//   array_bench [google-benchmark flags]     then a table of median ratios
//
// Inputs as in gumbel1_bench: for P, Q, the log forms, the density and the
// hazard the levels of a location/scale fit (mu = 1200, beta = 350) where P
// runs from 0.01 to 0.99, for the quantiles probabilities from 0.01 to 0.99
// (their logarithms for lnPinv and lnQinv), in random order.  The libmvec
// form is written for P, Q, Pinv and Qinv.

#include <kvt_cdf.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#if defined(KVT_BENCH_LIBMVEC)
extern "C" {
void mvec_P(const double*, double*, std::size_t, double, double);
void mvec_Q(const double*, double*, std::size_t, double, double);
void mvec_Pinv(const double*, double*, std::size_t, double, double);
void mvec_Qinv(const double*, double*, std::size_t, double, double);
}
#endif

namespace {

constexpr double kMu = 1200.0, kBeta = 350.0;
const double kA = 1.0 / kBeta, kB = std::exp(kMu / kBeta);

using ArrayFn = void (*)(const double*, double*, size_t, double, double);
using ScalarFn = double (*)(double, double, double);

// What the first argument holds.
enum class Input { level, probability, log_probability };

struct Function {
    const char* name;
    Input input;
    ArrayFn array;
    ScalarFn scalar;
    ArrayFn mvec;
    ArrayFn ls;
    ScalarFn ls_scalar;
};

#define KVT_LS(F) kvt_cdf_gumbel1_##F##_ls_array, kvt_cdf_gumbel1_##F##_ls

const Function kFunctions[] = {
#if defined(KVT_BENCH_LIBMVEC)
    {"P", Input::level, kvt_cdf_gumbel1_P_array, kvt_cdf_gumbel1_P, mvec_P, KVT_LS(P)},
    {"Q", Input::level, kvt_cdf_gumbel1_Q_array, kvt_cdf_gumbel1_Q, mvec_Q, KVT_LS(Q)},
    {"Pinv", Input::probability, kvt_cdf_gumbel1_Pinv_array, kvt_cdf_gumbel1_Pinv, mvec_Pinv, KVT_LS(Pinv)},
    {"Qinv", Input::probability, kvt_cdf_gumbel1_Qinv_array, kvt_cdf_gumbel1_Qinv, mvec_Qinv, KVT_LS(Qinv)},
#else
    {"P", Input::level, kvt_cdf_gumbel1_P_array, kvt_cdf_gumbel1_P, nullptr, KVT_LS(P)},
    {"Q", Input::level, kvt_cdf_gumbel1_Q_array, kvt_cdf_gumbel1_Q, nullptr, KVT_LS(Q)},
    {"Pinv", Input::probability, kvt_cdf_gumbel1_Pinv_array, kvt_cdf_gumbel1_Pinv, nullptr, KVT_LS(Pinv)},
    {"Qinv", Input::probability, kvt_cdf_gumbel1_Qinv_array, kvt_cdf_gumbel1_Qinv, nullptr, KVT_LS(Qinv)},
#endif
    {"lnP", Input::level, kvt_cdf_gumbel1_lnP_array, kvt_cdf_gumbel1_lnP, nullptr, KVT_LS(lnP)},
    {"lnQ", Input::level, kvt_cdf_gumbel1_lnQ_array, kvt_cdf_gumbel1_lnQ, nullptr, KVT_LS(lnQ)},
    {"pdf", Input::level, kvt_cdf_gumbel1_pdf_array, kvt_cdf_gumbel1_pdf, nullptr, KVT_LS(pdf)},
    {"lnpdf", Input::level, kvt_cdf_gumbel1_lnpdf_array, kvt_cdf_gumbel1_lnpdf, nullptr, KVT_LS(lnpdf)},
    {"hazard", Input::level, kvt_cdf_gumbel1_hazard_array, kvt_cdf_gumbel1_hazard, nullptr, KVT_LS(hazard)},
    {"lnPinv", Input::log_probability, kvt_cdf_gumbel1_lnPinv_array, kvt_cdf_gumbel1_lnPinv, nullptr, KVT_LS(lnPinv)},
    {"lnQinv", Input::log_probability, kvt_cdf_gumbel1_lnQinv_array, kvt_cdf_gumbel1_lnQinv, nullptr, KVT_LS(lnQinv)},
};

std::vector<double> inputs(Input input, std::size_t n)
{
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> p(0.01, 0.99);
    std::vector<double> v(n);
    for (double& x : v) {
        const double prob = p(rng);
        x = input == Input::probability       ? prob
            : input == Input::log_probability ? std::log(prob)
                                              : kMu - kBeta * std::log(-std::log(prob));
    }
    return v;
}

enum class Variant { array, scalar, libmvec, copy, ls, ls_scalar };
const char* const kVariantNames[] = {"array", "scalar", "libmvec", "copy", "ls", "ls_scalar"};

void run(benchmark::State& state, const Function& f, Variant v)
{
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const std::vector<double> in = inputs(f.input, n);
    std::vector<double> out(n);
    for (auto _ : state) {
        switch (v) {
        case Variant::array:
            f.array(in.data(), out.data(), n, kA, kB);
            break;
        case Variant::scalar:
            for (std::size_t i = 0; i < n; ++i) {
                out[i] = f.scalar(in[i], kA, kB);
            }
            break;
        case Variant::libmvec:
            f.mvec(in.data(), out.data(), n, kA, kB);
            break;
        case Variant::copy:
            std::memcpy(out.data(), in.data(), n * sizeof(double));
            break;
        case Variant::ls:
            f.ls(in.data(), out.data(), n, kMu, kBeta);
            break;
        case Variant::ls_scalar:
            for (std::size_t i = 0; i < n; ++i) {
                out[i] = f.ls_scalar(in[i], kMu, kBeta);
            }
            break;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
    state.counters["ns_per_element"] = benchmark::Counter(
        static_cast<double>(state.iterations() * n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Keeps the median (or, without repetitions, the only) time per element of
// every benchmark, then prints the ratios.
class Ratios : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const std::string name = r.run_name.function_name + "/" + r.run_name.args;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (median || (r.run_type == Run::RT_Iteration && r.repetitions <= 1)) {
                const auto c = r.counters.find("ns_per_element");
                if (c != r.counters.end()) {
                    per_element_[name] = c->second.value * 1e9;
                }
            }
        }
    }
    void print() const
    {
        std::printf("\nns per element (median), and ratios: scalar loop / array (goal >= 3), array / libmvec form "
                    "(goal <= 1.2 for P and Pinv), array / copy, location/scale array / native array, "
                    "location/scale scalar loop / native scalar loop\n");
        std::printf("%-6s %9s %8s %8s %8s %8s %8s %9s %14s %14s %12s %9s %15s\n", "fn", "n", "array", "scalar",
                    "libmvec", "copy", "ls", "ls_scalar", "scalar/array", "array/libmvec", "array/copy", "ls/array",
                    "ls_scalar/scalar");
        for (const Function& f : kFunctions) {
            for (const long n : {1000L, 100000L, 10000000L}) {
                auto get = [&](Variant v) {
                    const auto it = per_element_.find(std::string(f.name) + "/" + kVariantNames[int(v)] + "/" +
                                                      std::to_string(n));
                    return it == per_element_.end() ? NAN : it->second;
                };
                const double a = get(Variant::array), s = get(Variant::scalar), m = get(Variant::libmvec),
                             c = get(Variant::copy), l = get(Variant::ls), ls = get(Variant::ls_scalar);
                if (std::isnan(a)) {
                    continue;
                }
                std::printf("%-6s %9ld %8.3f %8.3f %8.3f %8.3f %8.3f %9.3f %14.2f %14.2f %12.2f %9.2f %15.2f\n",
                            f.name, n, a, s, m, c, l, ls, s / a, a / m, a / c, l / a, ls / s);
            }
        }
    }

  private:
    std::map<std::string, double> per_element_;
};

} // namespace

int main(int argc, char** argv)
{
    for (const Function& f : kFunctions) {
        for (const Variant v :
             {Variant::array, Variant::scalar, Variant::libmvec, Variant::copy, Variant::ls, Variant::ls_scalar}) {
            if (v == Variant::libmvec && f.mvec == nullptr) {
                continue;
            }
            const std::string name = std::string(f.name) + "/" + kVariantNames[int(v)];
            benchmark::RegisterBenchmark(name.c_str(), [&f, v](benchmark::State& s) { run(s, f, v); })
                ->Arg(1000)
                ->Arg(100000)
                ->Arg(10000000)
                ->UseRealTime();
        }
    }
    benchmark::Initialize(&argc, argv);
    Ratios reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print();
    benchmark::Shutdown();
    return 0;
}
