// Cost of a type-1 Gumbel quantile call, next to the bare arithmetic and a
// peer, measured side by side in one run.
//
//   gumbel1_bench [google-benchmark flags]       time, then a table of ratios
//   gumbel1_bench --instructions N REGION        N calls of each variant, for
//                                                 bench/instruction_ratios.sh
//
// Variants of each quantile (Pinv, Qinv):
//   kvt        the exported function, called through the shared library
//   local      the same source compiled into this program as an ordinary
//              function in another translation unit (no PLT, not inlined)
//   inline     the same source compiled into this translation unit, inlined
//   div_form   ln(-b / ln P) / a: the documented divisions, inline, without
//              the end-point tests and the range test
//   mul_form   mu - beta * ln(-ln P): the multiplying form, likewise
//   boost      Boost.Math extreme_value_distribution, default policy
//   boost_nopromote  the same with promote_double<false> (no long double)
//   log_floor  log(-log P), or log(-log1p(-Q)): just the two logarithms
// Modes: throughput (independent calls) and latency (each probability
// depends on the previous result).  Regions: ordinary probabilities, tiny
// tail probabilities, probabilities near 1, and the out-of-range quotient.
// Last, throughput of the exported functions on 1, 2, 4, ... threads.

#include <kvt_cdf.h>

#include <benchmark/benchmark.h>
#include <boost/math/distributions/extreme_value.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

// The module's own source, renamed, so that the "inline" variant is exactly
// the library's arithmetic and visible to the optimiser here.
#define kvt_cdf_gumbel1_Pinv inline_Pinv
#define kvt_cdf_gumbel1_Qinv inline_Qinv
#include "../cdf/gumbel1_inverse.cpp"
#undef kvt_cdf_gumbel1_Pinv
#undef kvt_cdf_gumbel1_Qinv

// The same source again, compiled as its own translation unit (local.cpp).
extern "C" double bench_local_Pinv(double, double, double) noexcept;
extern "C" double bench_local_Qinv(double, double, double) noexcept;

namespace {

constexpr std::size_t kCalls = 1024; // calls per benchmark iteration

struct Inputs {
    std::vector<double> p;
    double a, b;
};

struct Region {
    const char* name;
    Inputs lower, upper; // for Pinv and for Qinv
};

std::vector<double> draw(std::size_t n, std::uint64_t seed, double (*one)(std::mt19937_64&))
{
    std::mt19937_64 rng(seed);
    std::vector<double> v(n);
    for (double& x : v) {
        x = one(rng);
    }
    return v;
}

double uniform(std::mt19937_64& r)
{
    return std::uniform_real_distribution<double>(0.01, 0.99)(r);
}
double tiny(std::mt19937_64& r)
{
    return std::pow(10.0, std::uniform_real_distribution<double>(-300.0, -8.0)(r));
}
double near_one(std::mt19937_64& r)
{
    return 1.0 - std::pow(10.0, std::uniform_real_distribution<double>(-15.0, -3.0)(r));
}
double subnormal(std::mt19937_64& r)
{
    return std::pow(10.0, std::uniform_real_distribution<double>(-320.0, -309.0)(r));
}

// Annual maxima with location 1200 and scale 350: a = 1/350, b = e^(1200/350).
const double kA = 1.0 / 350.0;
const double kB = std::exp(1200.0 / 350.0);

const std::vector<Region>& regions()
{
    static const std::vector<Region> all = {
        {"ordinary", {draw(kCalls, 1, uniform), kA, kB}, {draw(kCalls, 2, uniform), kA, kB}},
        {"tiny_tail", {draw(kCalls, 3, tiny), kA, kB}, {draw(kCalls, 4, tiny), kA, kB}},
        {"near_one", {draw(kCalls, 5, near_one), kA, kB}, {draw(kCalls, 6, near_one), kA, kB}},
        // Pinv: b subnormal makes -b / ln P subnormal; Qinv: a subnormal Q
        // makes it overflow.  Both take the split logarithm.
        {"out_of_range",
         {draw(kCalls, 7, uniform), 1.0, 1e-310},
         {draw(kCalls, 8, subnormal), 1.0, 1.0}},
    };
    return all;
}

// --- variants --------------------------------------------------------------

using boost_default = boost::math::extreme_value_distribution<double>;
using nopromote = boost::math::policies::policy<boost::math::policies::promote_double<false>>;
using boost_nopromote = boost::math::extreme_value_distribution<double, nopromote>;

// Location and scale from a and b: beta = 1/a, mu = ln(b)/a.
struct LocationScale {
    double mu, beta;
    LocationScale(double a, double b) : mu(std::log(b) / a), beta(1.0 / a) {}
};

// Each variant is a small struct with an inlinable call operator; the kernels
// below are templates over it, so inline variants really inline.
// A call of one of the three builds of the module's own code.
template <double (*F)(double, double, double) noexcept> struct Call {
    double a, b;
    double operator()(double p) const
    {
        return F(p, a, b);
    }
};
struct DivFormP {
    double a, b;
    double operator()(double p) const
    {
        return std::log((-b) / std::log(p)) / a;
    }
};
struct DivFormQ {
    double a, b;
    double operator()(double q) const
    {
        return std::log((-b) / std::log1p(-q)) / a;
    }
};
struct MulFormP {
    LocationScale ls;
    double operator()(double p) const
    {
        return ls.mu - ls.beta * std::log(-std::log(p));
    }
};
struct MulFormQ {
    LocationScale ls;
    double operator()(double q) const
    {
        return ls.mu - ls.beta * std::log(-std::log1p(-q));
    }
};
template <class D> struct BoostP {
    D d;
    double operator()(double p) const
    {
        return boost::math::quantile(d, p);
    }
};
template <class D> struct BoostQ {
    D d;
    double operator()(double q) const
    {
        return boost::math::quantile(boost::math::complement(d, q));
    }
};
struct FloorP {
    double operator()(double p) const
    {
        return std::log(-std::log(p));
    }
};
struct FloorQ {
    double operator()(double q) const
    {
        return std::log(-std::log1p(-q));
    }
};

template <class F> void throughput(benchmark::State& state, const F f, const std::vector<double>& p)
{
    std::vector<double> out(p.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < p.size(); ++i) {
            out[i] = f(p[i]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * p.size()));
}

// Each probability depends on the previous result through an exact no-op
// (p + 0 * x, with x finite), so calls cannot overlap.
template <class F> void latency(benchmark::State& state, const F f, const std::vector<double>& p)
{
    double x = 0.0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < p.size(); ++i) {
            x = f(p[i] + 0.0 * x);
        }
    }
    benchmark::DoNotOptimize(x);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * p.size()));
}

// Runs fn(name, functor) for every variant of one tail.
template <class Fn> void for_each_variant(bool upper, const Inputs& in, Fn fn)
{
    const LocationScale ls(in.a, in.b);
    if (!upper) {
        fn("kvt", Call<kvt_cdf_gumbel1_Pinv>{in.a, in.b});
        fn("local", Call<bench_local_Pinv>{in.a, in.b});
        fn("inline", Call<inline_Pinv>{in.a, in.b});
        fn("div_form", DivFormP{in.a, in.b});
        fn("mul_form", MulFormP{ls});
        fn("boost", BoostP<boost_default>{boost_default(ls.mu, ls.beta)});
        fn("boost_nopromote", BoostP<boost_nopromote>{boost_nopromote(ls.mu, ls.beta)});
        fn("log_floor", FloorP{});
    } else {
        fn("kvt", Call<kvt_cdf_gumbel1_Qinv>{in.a, in.b});
        fn("local", Call<bench_local_Qinv>{in.a, in.b});
        fn("inline", Call<inline_Qinv>{in.a, in.b});
        fn("div_form", DivFormQ{in.a, in.b});
        fn("mul_form", MulFormQ{ls});
        fn("boost", BoostQ<boost_default>{boost_default(ls.mu, ls.beta)});
        fn("boost_nopromote", BoostQ<boost_nopromote>{boost_nopromote(ls.mu, ls.beta)});
        fn("log_floor", FloorQ{});
    }
}

void register_all()
{
    for (const char* mode : {"throughput", "latency"}) {
        for (const Region& r : regions()) {
            for (bool upper : {false, true}) {
                const Inputs& in = upper ? r.upper : r.lower;
                for_each_variant(upper, in, [&](const char* variant, auto f) {
                    const std::string name = std::string(mode) + "/" + (upper ? "Qinv" : "Pinv") +
                                             "/" + r.name + "/" + variant;
                    const std::vector<double>* p = &in.p;
                    if (std::strcmp(mode, "throughput") == 0) {
                        benchmark::RegisterBenchmark(
                            name.c_str(), [f, p](benchmark::State& s) { throughput(s, f, *p); });
                    } else {
                        benchmark::RegisterBenchmark(
                            name.c_str(), [f, p](benchmark::State& s) { latency(s, f, *p); });
                    }
                });
            }
        }
    }
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (bool upper : {false, true}) {
        const Region& r = regions().front();
        const Inputs& in = upper ? r.upper : r.lower;
        const std::string name = std::string("threads/") + (upper ? "Qinv" : "Pinv") + "/kvt";
        auto* bm = benchmark::RegisterBenchmark(name.c_str(), [upper, &in](benchmark::State& s) {
            if (upper) {
                throughput(s, Call<kvt_cdf_gumbel1_Qinv>{in.a, in.b}, in.p);
            } else {
                throughput(s, Call<kvt_cdf_gumbel1_Pinv>{in.a, in.b}, in.p);
            }
        });
        bm->UseRealTime();
        for (unsigned t = 1; t < cores; t *= 2) {
            bm->Threads(static_cast<int>(t));
        }
        bm->Threads(static_cast<int>(cores));
    }
}

// --- ratios ----------------------------------------------------------------

// Keeps the median of each benchmark and prints the ratios after the run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // The median of repeated runs; a single run stands for itself.
        for (const Run& r : runs) {
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
            const auto it = r.counters.find("items_per_second");
            if ((median || single) && it != r.counters.end()) {
                per_call_ns[r.run_name.function_name][r.threads] = 1e9 / it->second.value;
            }
        }
    }

    void print_ratios() const
    {
        std::printf("\nRatios of medians, per call (lower is cheaper for kvt).\n");
        std::printf("%-10s %-5s %-13s %8s %9s %9s %9s %9s %9s\n", "mode", "fn", "region", "kvt ns",
                    "/local", "/inline", "/boost", "/boost_np", "/floor");
        for (const char* mode : {"throughput", "latency"}) {
            for (const char* fn : {"Pinv", "Qinv"}) {
                for (const Region& r : regions()) {
                    const std::string base = std::string(mode) + "/" + fn + "/" + r.name + "/";
                    const double kvt = get(base + "kvt");
                    std::printf("%-10s %-5s %-13s %8.2f %9.3f %9.3f %9.3f %9.3f %9.3f\n", mode, fn,
                                r.name, kvt, kvt / get(base + "local"), kvt / get(base + "inline"),
                                kvt / get(base + "boost"), kvt / get(base + "boost_nopromote"),
                                kvt / get(base + "log_floor"));
                }
            }
        }
        std::printf("\nWhat the documented form costs, throughput: the tests (inline / div_form)\n"
                    "and two divisions in place of a multiplication (div_form / mul_form):\n");
        for (const char* fn : {"Pinv", "Qinv"}) {
            for (const Region& r : regions()) {
                const std::string base = std::string("throughput/") + fn + "/" + r.name + "/";
                std::printf("  %-5s %-13s tests %6.3f   divisions %6.3f\n", fn, r.name,
                            get(base + "inline") / get(base + "div_form"),
                            get(base + "div_form") / get(base + "mul_form"));
            }
        }
        std::printf("\nThread scaling (per-thread throughput relative to one thread):\n");
        for (const char* fn : {"Pinv", "Qinv"}) {
            const std::string name = std::string("threads/") + fn + "/kvt";
            const auto it = per_call_ns.find(name);
            if (it == per_call_ns.end() || it->second.count(1) == 0) {
                continue;
            }
            const double one = it->second.at(1);
            std::printf("  %s:", fn);
            for (const auto& [threads, ns] : it->second) {
                // ns is wall time per call over all threads together
                std::printf("  %d: %.3f", threads, one / (ns * threads));
            }
            std::printf("\n");
        }
    }

  private:
    double get(const std::string& function_name) const
    {
        const auto it = per_call_ns.find(function_name);
        return it == per_call_ns.end() || it->second.count(1) == 0 ? NAN : it->second.at(1);
    }

    std::map<std::string, std::map<int, double>> per_call_ns;
};

// --- instruction counts ----------------------------------------------------

// One instantiation per variant, which callgrind_annotate lists by the name
// of the variant's struct (and function, for Call).
template <class F> __attribute__((noinline)) double repeat(const F& f, const Inputs& in, long n)
{
    double sum = 0.0;
    for (long k = 0; k < n; ++k) {
        sum += f(in.p[static_cast<std::size_t>(k) % in.p.size()]);
    }
    return sum;
}

int count_instructions(long n, const char* region)
{
    const auto it = std::find_if(regions().begin(), regions().end(),
                                 [&](const Region& r) { return std::strcmp(r.name, region) == 0; });
    if (it == regions().end()) {
        std::fprintf(stderr, "unknown region %s\n", region);
        return 2;
    }
    const Region& r = *it;
    double sink = 0.0;
    for (bool upper : {false, true}) {
        const Inputs& in = upper ? r.upper : r.lower;
        for_each_variant(upper, in, [&](const char* variant, auto f) {
            (void)variant;
            sink += repeat(f, in, n);
        });
    }
    std::printf("%g\n", sink);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--instructions") == 0) {
        return count_instructions(std::atol(argv[2]), argv[3]);
    }
    // Medians of repeated runs unless asked otherwise.
    std::vector<char*> args(argv, argv + argc);
    bool has_repetitions = false, has_min_time = false;
    for (int i = 1; i < argc; ++i) {
        has_repetitions |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
        has_min_time |= std::strncmp(argv[i], "--benchmark_min_time", 20) == 0;
    }
    static char repetitions[] = "--benchmark_repetitions=5";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    static char min_time[] = "--benchmark_min_time=0.05";
    if (!has_repetitions) {
        args.push_back(repetitions);
        args.push_back(aggregates);
    }
    if (!has_min_time) {
        args.push_back(min_time);
    }
    int n = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) {
        return 2;
    }
    register_all();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios();
    benchmark::Shutdown();
    return 0;
}
