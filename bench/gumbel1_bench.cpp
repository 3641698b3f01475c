// SPDX-License-Identifier: MIT
// Cost of the type-1 Gumbel functions (quantiles Pinv, Qinv; distribution
// functions P, Q; the log forms, the density and the hazard, one table row
// each), next to the bare arithmetic and a peer, measured side by side in
// one run.
//
//   gumbel1_bench [google-benchmark flags]            time, then tables of ratios
//   gumbel1_bench --instructions N FN REGION VARIANT  N calls of one variant, for
//                                                     bench/instruction_ratios.sh
//   gumbel1_bench --list                              the FN REGION VARIANT triples
//
// Variants of every function:
//   kvt        the exported function, called through the shared library
//   local      the same source compiled into this program as an ordinary
//              function in another translation unit (no PLT, not inlined)
//   inline     the same source compiled into this translation unit, inlined
//   default_fp, strict_fp  as local, compiled with the compiler's default
//              floating-point model and with the strict one (-frounding-math
//              for g++, -ffp-model=strict for clang)
//   boost      Boost.Math extreme_value_distribution, default policy
//   boost_nopromote  the same with promote_double<false> (no long double)
//   floor      the bare library calls: log(-log P) or log(-log1p(-Q)) for the
//              quantiles, exp(-b * exp(-a * x)) and -expm1(-b * exp(-a * x))
//              for P and Q
// Quantiles only:
//   div_form   ln(-b / ln P) / a: the documented divisions, inline, without
//              the end-point tests and the range test
//   mul_form   mu - beta * ln(-ln P): the multiplying form, likewise
// P and Q only, the exact product a * x on the common path (exact_product.cpp):
//   exact_fma     std::fma, a call into libm without -mfma
//   exact_dekker  Dekker's product error, no fused multiply-add
//   exact_mfma    std::fma compiled with -mfma (only where the processor has it)
// Modes: throughput (independent calls) and latency (each input depends on
// the previous result).  Regions: for the quantiles ordinary probabilities,
// tiny tail probabilities, probabilities near 1 and the out-of-range
// quotient; for P and Q ordinary levels of a location/scale fit (P from 0.01
// to 0.99), the far upper tail (Q from 1e-300 to 1e-8) and the out-of-range
// product (the scaled path).  Last, throughput of the exported functions on
// 1, 2, 4, ... threads.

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

// The modules' own sources, renamed, so that the "inline" variant is exactly
// the library's arithmetic and visible to the optimiser here.
#define kvt_cdf_gumbel1_Pinv inline_Pinv
#define kvt_cdf_gumbel1_Qinv inline_Qinv
#define kvt_cdf_gumbel1_P inline_P
#define kvt_cdf_gumbel1_Q inline_Q
#define kvt_cdf_gumbel1_lnP inline_lnP
#define kvt_cdf_gumbel1_lnQ inline_lnQ
#define kvt_cdf_gumbel1_pdf inline_pdf
#define kvt_cdf_gumbel1_lnpdf inline_lnpdf
#define kvt_cdf_gumbel1_hazard inline_hazard
#define kvt_cdf_gumbel1_lnPinv inline_lnPinv
#define kvt_cdf_gumbel1_lnQinv inline_lnQinv
#include "../cdf/gumbel1.cpp"
#include "../cdf/gumbel1_inverse.cpp"
#undef kvt_cdf_gumbel1_Pinv
#undef kvt_cdf_gumbel1_Qinv
#undef kvt_cdf_gumbel1_P
#undef kvt_cdf_gumbel1_Q
#undef kvt_cdf_gumbel1_lnP
#undef kvt_cdf_gumbel1_lnQ
#undef kvt_cdf_gumbel1_pdf
#undef kvt_cdf_gumbel1_lnpdf
#undef kvt_cdf_gumbel1_hazard
#undef kvt_cdf_gumbel1_lnPinv
#undef kvt_cdf_gumbel1_lnQinv

// The same sources again, compiled as translation units of their own:
// local.cpp, local_default_fp.cpp, local_strict_fp.cpp, exact_product*.cpp.
#define BENCH_COPY(prefix)                                                                         \
    extern "C" double prefix##_Pinv(double, double, double) noexcept;                              \
    extern "C" double prefix##_Qinv(double, double, double) noexcept;                              \
    extern "C" double prefix##_P(double, double, double) noexcept;                                 \
    extern "C" double prefix##_Q(double, double, double) noexcept;                                 \
    extern "C" double prefix##_lnP(double, double, double) noexcept;                               \
    extern "C" double prefix##_lnQ(double, double, double) noexcept;                               \
    extern "C" double prefix##_pdf(double, double, double) noexcept;                               \
    extern "C" double prefix##_lnpdf(double, double, double) noexcept;                             \
    extern "C" double prefix##_hazard(double, double, double) noexcept;                            \
    extern "C" double prefix##_lnPinv(double, double, double) noexcept;                            \
    extern "C" double prefix##_lnQinv(double, double, double) noexcept;
BENCH_COPY(bench_local)
BENCH_COPY(bench_default_fp)
BENCH_COPY(bench_strict_fp)
#undef BENCH_COPY
#define BENCH_EXACT(prefix)                                                                        \
    extern "C" double prefix##_fma_P(double, double, double) noexcept;                             \
    extern "C" double prefix##_fma_Q(double, double, double) noexcept;                             \
    extern "C" double prefix##_dekker_P(double, double, double) noexcept;                          \
    extern "C" double prefix##_dekker_Q(double, double, double) noexcept;
BENCH_EXACT(bench_exact)
#if KVT_BENCH_MFMA
BENCH_EXACT(bench_mfma)
#endif
#undef BENCH_EXACT

namespace {

constexpr std::size_t kCalls = 1024; // calls per benchmark iteration

enum class Fn { Pinv, Qinv, P, Q };
constexpr Fn kFns[] = {Fn::Pinv, Fn::Qinv, Fn::P, Fn::Q};

const char* fn_name(Fn f)
{
    switch (f) {
    case Fn::Pinv:
        return "Pinv";
    case Fn::Qinv:
        return "Qinv";
    case Fn::P:
        return "P";
    case Fn::Q:
        return "Q";
    }
    return "?";
}

bool is_quantile(Fn f)
{
    return f == Fn::Pinv || f == Fn::Qinv;
}

// The first argument of each call (a probability or a level) and the
// parameters.
struct Inputs {
    std::vector<double> p;
    double a, b;
};

struct Case {
    Fn fn;
    const char* region;
    Inputs in;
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
constexpr double kMu = 1200.0, kBeta = 350.0;
const double kA = 1.0 / kBeta;
const double kB = std::exp(kMu / kBeta);

// Levels of that fit: x = mu - beta ln(-ln P) for P in (0.01, 0.99), and
// x = mu - beta ln(-log1p(-Q)) for Q from 1e-300 to 1e-8 (x up to 2.4e5).
double level(std::mt19937_64& r)
{
    return kMu - kBeta * std::log(-std::log(uniform(r)));
}
double far_level(std::mt19937_64& r)
{
    return kMu - kBeta * std::log(-std::log1p(-tiny(r)));
}
// With a = 1 and b = 1e300, x in (710, 1380) makes |a x| > 708, where the
// product takes the scaled path, while w = 1e300 e^-x stays normal
// (Q from about 1e-300 to 4e-9).
double beyond_exp(std::mt19937_64& r)
{
    return std::uniform_real_distribution<double>(710.0, 1380.0)(r);
}

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {Fn::Pinv, "ordinary", {draw(kCalls, 1, uniform), kA, kB}},
        {Fn::Qinv, "ordinary", {draw(kCalls, 2, uniform), kA, kB}},
        {Fn::Pinv, "tiny_tail", {draw(kCalls, 3, tiny), kA, kB}},
        {Fn::Qinv, "tiny_tail", {draw(kCalls, 4, tiny), kA, kB}},
        {Fn::Pinv, "near_one", {draw(kCalls, 5, near_one), kA, kB}},
        {Fn::Qinv, "near_one", {draw(kCalls, 6, near_one), kA, kB}},
        // Pinv: b subnormal makes -b / ln P subnormal; Qinv: a subnormal Q
        // makes it overflow.  Both take the split logarithm.
        {Fn::Pinv, "out_of_range", {draw(kCalls, 7, uniform), 1.0, 1e-310}},
        {Fn::Qinv, "out_of_range", {draw(kCalls, 8, subnormal), 1.0, 1.0}},
        {Fn::P, "ordinary", {draw(kCalls, 9, level), kA, kB}},
        {Fn::Q, "ordinary", {draw(kCalls, 10, level), kA, kB}},
        {Fn::P, "far_tail", {draw(kCalls, 11, far_level), kA, kB}},
        {Fn::Q, "far_tail", {draw(kCalls, 12, far_level), kA, kB}},
        {Fn::P, "out_of_range", {draw(kCalls, 13, beyond_exp), 1.0, 1e300}},
        {Fn::Q, "out_of_range", {draw(kCalls, 14, beyond_exp), 1.0, 1e300}},
    };
    return all;
}

bool has_mfma()
{
#if KVT_BENCH_MFMA
    return __builtin_cpu_supports("fma");
#else
    return false;
#endif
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
// A call of one of the builds of the library's own code.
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
template <class D> struct BoostPinv {
    D d;
    double operator()(double p) const
    {
        return boost::math::quantile(d, p);
    }
};
template <class D> struct BoostQinv {
    D d;
    double operator()(double q) const
    {
        return boost::math::quantile(boost::math::complement(d, q));
    }
};
template <class D> struct BoostP {
    D d;
    double operator()(double x) const
    {
        return boost::math::cdf(d, x);
    }
};
template <class D> struct BoostQ {
    D d;
    double operator()(double x) const
    {
        return boost::math::cdf(boost::math::complement(d, x));
    }
};
struct FloorPinv {
    double operator()(double p) const
    {
        return std::log(-std::log(p));
    }
};
struct FloorQinv {
    double operator()(double q) const
    {
        return std::log(-std::log1p(-q));
    }
};
struct FloorP {
    double a, b;
    double operator()(double x) const
    {
        return std::exp(-b * std::exp(-a * x));
    }
};
struct FloorQ {
    double a, b;
    double operator()(double x) const
    {
        return -std::expm1(-b * std::exp(-a * x));
    }
};

// The variants of every function, in the order of the tables.
template <Fn F> struct Builds;
#define BENCH_BUILDS(name)                                                                         \
    template <> struct Builds<Fn::name> {                                                          \
        using Kvt = Call<kvt_cdf_gumbel1_##name>;                                                  \
        using Local = Call<bench_local_##name>;                                                    \
        using Inline = Call<inline_##name>;                                                        \
        using DefaultFp = Call<bench_default_fp_##name>;                                           \
        using StrictFp = Call<bench_strict_fp_##name>;                                             \
    };
BENCH_BUILDS(Pinv)
BENCH_BUILDS(Qinv)
BENCH_BUILDS(P)
BENCH_BUILDS(Q)
#undef BENCH_BUILDS

// Runs fn(name, functor) for every variant of one function.
template <Fn F, class Visit> void variants_of(const Inputs& in, Visit visit)
{
    using B = Builds<F>;
    const LocationScale ls(in.a, in.b);
    visit("kvt", typename B::Kvt{in.a, in.b});
    visit("local", typename B::Local{in.a, in.b});
    visit("inline", typename B::Inline{in.a, in.b});
    visit("default_fp", typename B::DefaultFp{in.a, in.b});
    visit("strict_fp", typename B::StrictFp{in.a, in.b});
    const boost_default d(ls.mu, ls.beta);
    const boost_nopromote dn(ls.mu, ls.beta);
    if constexpr (F == Fn::Pinv) {
        visit("boost", BoostPinv<boost_default>{d});
        visit("boost_nopromote", BoostPinv<boost_nopromote>{dn});
        visit("floor", FloorPinv{});
        visit("div_form", DivFormP{in.a, in.b});
        visit("mul_form", MulFormP{ls});
    } else if constexpr (F == Fn::Qinv) {
        visit("boost", BoostQinv<boost_default>{d});
        visit("boost_nopromote", BoostQinv<boost_nopromote>{dn});
        visit("floor", FloorQinv{});
        visit("div_form", DivFormQ{in.a, in.b});
        visit("mul_form", MulFormQ{ls});
    } else if constexpr (F == Fn::P) {
        visit("boost", BoostP<boost_default>{d});
        visit("boost_nopromote", BoostP<boost_nopromote>{dn});
        visit("floor", FloorP{in.a, in.b});
        visit("exact_fma", Call<bench_exact_fma_P>{in.a, in.b});
        visit("exact_dekker", Call<bench_exact_dekker_P>{in.a, in.b});
#if KVT_BENCH_MFMA
        if (has_mfma()) {
            visit("exact_mfma", Call<bench_mfma_fma_P>{in.a, in.b});
        }
#endif
    } else {
        visit("boost", BoostQ<boost_default>{d});
        visit("boost_nopromote", BoostQ<boost_nopromote>{dn});
        visit("floor", FloorQ{in.a, in.b});
        visit("exact_fma", Call<bench_exact_fma_Q>{in.a, in.b});
        visit("exact_dekker", Call<bench_exact_dekker_Q>{in.a, in.b});
#if KVT_BENCH_MFMA
        if (has_mfma()) {
            visit("exact_mfma", Call<bench_mfma_fma_Q>{in.a, in.b});
        }
#endif
    }
}

template <class Visit> void for_each_variant(Fn f, const Inputs& in, Visit visit)
{
    switch (f) {
    case Fn::Pinv:
        return variants_of<Fn::Pinv>(in, visit);
    case Fn::Qinv:
        return variants_of<Fn::Qinv>(in, visit);
    case Fn::P:
        return variants_of<Fn::P>(in, visit);
    case Fn::Q:
        return variants_of<Fn::Q>(in, visit);
    }
}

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

// Each input depends on the previous result through an exact no-op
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

std::string bench_name(const char* mode, Fn f, const char* region, const char* variant)
{
    return std::string(mode) + "/" + fn_name(f) + "/" + region + "/" + variant;
}

template <class F> void thread_benchmark(Fn f, const Inputs& in, F call)
{
    const std::string name = std::string("threads/") + fn_name(f) + "/kvt";
    auto* bm = benchmark::RegisterBenchmark(
        name.c_str(), [call, &in](benchmark::State& s) { throughput(s, call, in.p); });
    bm->UseRealTime();
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned t = 1; t < cores; t *= 2) {
        bm->Threads(static_cast<int>(t));
    }
    bm->Threads(static_cast<int>(cores));
}

const Case& first_case(Fn f)
{
    return *std::find_if(cases().begin(), cases().end(), [f](const Case& c) { return c.fn == f; });
}

void register_all()
{
    for (const char* mode : {"throughput", "latency"}) {
        for (const Case& c : cases()) {
            for_each_variant(c.fn, c.in, [&](const char* variant, auto f) {
                const std::string name = bench_name(mode, c.fn, c.region, variant);
                const std::vector<double>* p = &c.in.p;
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
    for (Fn f : kFns) {
        const Inputs& in = first_case(f).in;
        for_each_variant(f, in, [&](const char* variant, auto call) {
            if (std::strcmp(variant, "kvt") == 0) {
                thread_benchmark(f, in, call);
            }
        });
    }
}

// --- the log forms, the density and the hazard: one row per function -------
//
// A row names the function and how it is measured: the exported function
// (kvt), the same source as a local function (local) and inlined (inline),
// the textbook formula inlined (formula: what a caller would write with P,
// Q and log), and the peer, Boost.Math at the converted location and scale
// (its pdf for the density; log of its cdf, pdf or quantile of exp(lp)
// where it has no log form).  Regions: the ordinary levels of the fit (for
// the quantiles lp, lq = log of a probability in (0.01, 0.99)) and the far
// upper tail (Q from 1e-300 to 1e-8; lq from -690 to -18).

struct FormRow {
    const char* name;
    bool quantile;
};
constexpr FormRow kFormRows[] = {{"lnP", false},   {"lnQ", false},    {"pdf", false},
                                 {"lnpdf", false}, {"hazard", false}, {"lnPinv", true},
                                 {"lnQinv", true}};

double log_uniform_p(std::mt19937_64& r)
{
    return std::log(uniform(r));
}
double log_tiny(std::mt19937_64& r)
{
    return std::log(tiny(r));
}

struct FormCase {
    int row;
    const char* region;
    Inputs in;
};

const std::vector<FormCase>& form_cases()
{
    static const std::vector<FormCase> all = [] {
        std::vector<FormCase> v;
        for (int i = 0; i < static_cast<int>(std::size(kFormRows)); ++i) {
            const bool q = kFormRows[i].quantile;
            v.push_back({i, "ordinary", {draw(kCalls, 30 + i, q ? log_uniform_p : level), kA, kB}});
            v.push_back({i, "far_tail", {draw(kCalls, 40 + i, q ? log_tiny : far_level), kA, kB}});
        }
        return v;
    }();
    return all;
}

#define FORM_BUILDS(name)                                                                          \
    visit("kvt", Call<kvt_cdf_gumbel1_##name>{in.a, in.b});                                        \
    visit("local", Call<bench_local_##name>{in.a, in.b});                                          \
    visit("inline", Call<inline_##name>{in.a, in.b})

// Runs visit(variant, functor) for every variant of one row.
template <class Visit> void form_variants(int row, const Inputs& in, Visit visit)
{
    const LocationScale ls(in.a, in.b);
    const boost_default d(ls.mu, ls.beta);
    const double a = in.a, b = in.b;
    switch (row) {
    case 0:
        FORM_BUILDS(lnP);
        visit("formula", [a, b](double x) { return -(b * std::exp(-a * x)); });
        visit("boost", [d](double x) { return std::log(boost::math::cdf(d, x)); });
        return;
    case 1:
        FORM_BUILDS(lnQ);
        visit("formula", [a, b](double x) { return std::log(-std::expm1(-b * std::exp(-a * x))); });
        visit("boost",
              [d](double x) { return std::log(boost::math::cdf(boost::math::complement(d, x))); });
        return;
    case 2:
        FORM_BUILDS(pdf);
        visit("formula", [a, b](double x) {
            const double w = b * std::exp(-a * x);
            return a * w * std::exp(-w);
        });
        visit("boost", [d](double x) { return boost::math::pdf(d, x); });
        return;
    case 3:
        FORM_BUILDS(lnpdf);
        visit("formula", [a, b](double x) {
            const double w = b * std::exp(-a * x);
            return std::log(a) + std::log(w) - w;
        });
        visit("boost", [d](double x) { return std::log(boost::math::pdf(d, x)); });
        return;
    case 4:
        FORM_BUILDS(hazard);
        visit("formula", [a, b](double x) {
            const double w = b * std::exp(-a * x);
            return a * w / std::expm1(w);
        });
        visit("boost", [d](double x) { return boost::math::hazard(d, x); });
        return;
    case 5:
        FORM_BUILDS(lnPinv);
        visit("formula", [a, b](double lp) { return std::log(-b / lp) / a; });
        visit("boost", [d](double lp) { return boost::math::quantile(d, std::exp(lp)); });
        return;
    default:
        FORM_BUILDS(lnQinv);
        visit("formula", [a, b](double lq) { return std::log(-b / std::log1p(-std::exp(lq))) / a; });
        visit("boost", [d](double lq) {
            return boost::math::quantile(boost::math::complement(d, std::exp(lq)));
        });
        return;
    }
}
#undef FORM_BUILDS

std::string form_bench_name(const char* mode, const FormCase& c, const char* variant)
{
    return std::string(mode) + "/" + kFormRows[c.row].name + "/" + c.region + "/" + variant;
}

void register_forms()
{
    for (const char* mode : {"throughput", "latency"}) {
        for (const FormCase& c : form_cases()) {
            form_variants(c.row, c.in, [&](const char* variant, auto f) {
                const std::string name = form_bench_name(mode, c, variant);
                const std::vector<double>* p = &c.in.p;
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
            for (Fn f : kFns) {
                for (const Case& c : cases()) {
                    if (c.fn != f) {
                        continue;
                    }
                    const auto v = [&](const char* variant) {
                        return get(bench_name(mode, f, c.region, variant));
                    };
                    const double kvt = v("kvt");
                    std::printf("%-10s %-5s %-13s %8.2f %9.3f %9.3f %9.3f %9.3f %9.3f\n", mode,
                                fn_name(f), c.region, kvt, kvt / v("local"), kvt / v("inline"),
                                kvt / v("boost"), kvt / v("boost_nopromote"), kvt / v("floor"));
                }
            }
        }
        std::printf(
            "\nThe strict floating-point model (-frounding-math for g++, -ffp-model=strict\n"
            "for clang): strict_fp / default_fp, the same code in other translation units:\n");
        std::printf("  %-5s %-13s %10s %8s\n", "fn", "region", "throughput", "latency");
        for (const Case& c : cases()) {
            std::printf("  %-5s %-13s %10.3f %8.3f\n", fn_name(c.fn), c.region,
                        ratio("throughput", c, "strict_fp", "default_fp"),
                        ratio("latency", c, "strict_fp", "default_fp"));
        }
        std::printf(
            "\nWhat the documented quantile form costs, throughput: the tests (inline /\n"
            "div_form) and two divisions in place of a multiplication (div_form / mul_form):\n");
        for (const Case& c : cases()) {
            if (is_quantile(c.fn)) {
                std::printf("  %-5s %-13s tests %6.3f   divisions %6.3f\n", fn_name(c.fn), c.region,
                            ratio("throughput", c, "inline", "div_form"),
                            ratio("throughput", c, "div_form", "mul_form"));
            }
        }
        std::printf(
            "\nAn exact product a * x in P and Q, per call against local (the plain module):\n"
            "std::fma (a libm call without -mfma), Dekker's split, std::fma with -mfma:\n");
        std::printf("  %-5s %-13s %-10s %8s %8s %8s\n", "fn", "region", "mode", "fma", "dekker",
                    "mfma");
        for (const char* mode : {"throughput", "latency"}) {
            for (const Case& c : cases()) {
                if (!is_quantile(c.fn)) {
                    std::printf("  %-5s %-13s %-10s %8.3f %8.3f %8.3f\n", fn_name(c.fn), c.region,
                                mode, ratio(mode, c, "exact_fma", "local"),
                                ratio(mode, c, "exact_dekker", "local"),
                                ratio(mode, c, "exact_mfma", "local"));
                }
            }
        }
        std::printf("\nThe log forms, the density and the hazard (kvt ns, then kvt / variant):\n");
        std::printf("%-10s %-7s %-9s %8s %9s %9s %9s %9s\n", "mode", "fn", "region", "kvt ns",
                    "/local", "/inline", "/formula", "/boost");
        for (const char* mode : {"throughput", "latency"}) {
            for (const FormCase& c : form_cases()) {
                const auto v = [&](const char* variant) {
                    return get(form_bench_name(mode, c, variant));
                };
                const double kvt = v("kvt");
                std::printf("%-10s %-7s %-9s %8.2f %9.3f %9.3f %9.3f %9.3f\n", mode,
                            kFormRows[c.row].name, c.region, kvt, kvt / v("local"),
                            kvt / v("inline"), kvt / v("formula"), kvt / v("boost"));
            }
        }
        std::printf("\nThread scaling (per-thread throughput relative to one thread):\n");
        for (Fn f : kFns) {
            const std::string name = std::string("threads/") + fn_name(f) + "/kvt";
            const auto it = per_call_ns.find(name);
            if (it == per_call_ns.end() || it->second.count(1) == 0) {
                continue;
            }
            const double one = it->second.at(1);
            std::printf("  %-4s:", fn_name(f));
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
    double ratio(const char* mode, const Case& c, const char* num, const char* den) const
    {
        return get(bench_name(mode, c.fn, c.region, num)) /
               get(bench_name(mode, c.fn, c.region, den));
    }

    std::map<std::string, std::map<int, double>> per_call_ns;
};

// --- instruction counts ----------------------------------------------------

// The loop that callgrind measures (bench/instruction_ratios.sh collects
// inside it only).
template <class F>
__attribute__((noinline)) double measured_repeat(const F& f, const Inputs& in, long n)
{
    double sum = 0.0;
    for (long k = 0; k < n; ++k) {
        sum += f(in.p[static_cast<std::size_t>(k) % in.p.size()]);
    }
    return sum;
}

int list_variants()
{
    for (const Case& c : cases()) {
        for_each_variant(c.fn, c.in, [&](const char* variant, auto) {
            std::printf("%s %s %s\n", fn_name(c.fn), c.region, variant);
        });
    }
    return 0;
}

int count_instructions(long n, const char* fn, const char* region, const char* variant)
{
    for (const Case& c : cases()) {
        if (std::strcmp(fn_name(c.fn), fn) != 0 || std::strcmp(c.region, region) != 0) {
            continue;
        }
        bool found = false;
        double sink = 0.0;
        for_each_variant(c.fn, c.in, [&](const char* v, auto f) {
            if (std::strcmp(v, variant) == 0) {
                found = true;
                sink += measured_repeat(f, c.in, n);
            }
        });
        if (found) {
            std::printf("%g\n", sink);
            return 0;
        }
    }
    std::fprintf(stderr, "unknown function, region or variant: %s %s %s\n", fn, region, variant);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::strcmp(argv[1], "--instructions") == 0) {
        return count_instructions(std::atol(argv[2]), argv[3], argv[4], argv[5]);
    }
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        return list_variants();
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
    register_forms();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios();
    benchmark::Shutdown();
    return 0;
}
