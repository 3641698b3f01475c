// SPDX-License-Identifier: MIT
// The array forms of P, Q, Pinv, Qinv, lnP, lnQ, pdf, lnpdf, hazard, lnPinv
// and lnQinv on each processor path: within the
// scalar functions' bounds against MPFR in every sampling regime, the same
// bits whatever the position, length, alignment and neighbours of an element
// and for both forms, and the flags of the scalar calls together in every
// rounding mode.

#include "vector_paths.h"
#include "edge_inputs.h"
#include "oracle.h"
#include "support.h"

#include <kvt_cdf.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using kvt_detail::ArrayFunction;
using kvt_detail::Path;
using kvt_test::hex;
using kvt_test::same_double;

constexpr ArrayFunction kFunctions[] = {ArrayFunction::P,   ArrayFunction::Q,     ArrayFunction::Pinv,
                                        ArrayFunction::Qinv, ArrayFunction::lnP,   ArrayFunction::lnQ,
                                        ArrayFunction::pdf,  ArrayFunction::lnpdf, ArrayFunction::hazard,
                                        ArrayFunction::lnPinv, ArrayFunction::lnQinv};

const char* name_of(ArrayFunction f)
{
    static const char* const names[] = {"P",   "Q",     "Pinv",   "Qinv",   "lnP",   "lnQ",
                                          "pdf", "lnpdf", "hazard", "lnPinv", "lnQinv"};
    return names[static_cast<int>(f)];
}

using Scalar = double (*)(double, double, double);

Scalar scalar_of(ArrayFunction f)
{
    static const Scalar all[] = {kvt_cdf_gumbel1_P,   kvt_cdf_gumbel1_Q,     kvt_cdf_gumbel1_Pinv,
                                 kvt_cdf_gumbel1_Qinv, kvt_cdf_gumbel1_lnP,   kvt_cdf_gumbel1_lnQ,
                                 kvt_cdf_gumbel1_pdf,  kvt_cdf_gumbel1_lnpdf, kvt_cdf_gumbel1_hazard,
                                 kvt_cdf_gumbel1_lnPinv, kvt_cdf_gumbel1_lnQinv};
    return all[static_cast<int>(f)];
}

// The quantiles of log-probabilities take lp or lq.
bool is_log_quantile(ArrayFunction f)
{
    return f == ArrayFunction::lnPinv || f == ArrayFunction::lnQinv;
}

// Every function but the four quantiles takes a level x.
bool is_distribution(ArrayFunction f)
{
    return f != ArrayFunction::Pinv && f != ArrayFunction::Qinv && !is_log_quantile(f);
}

// lnP, lnQ, pdf, lnpdf and hazard, in the order of kvt_oracle::Form.
bool is_form(ArrayFunction f)
{
    return static_cast<int>(f) >= static_cast<int>(ArrayFunction::lnP) &&
           static_cast<int>(f) <= static_cast<int>(ArrayFunction::hazard);
}

// An ordinary first argument: a level, a probability or a log-probability.
double ordinary_argument(ArrayFunction f)
{
    return is_distribution(f) ? 0.75 : is_log_quantile(f) ? -1.2 : 0.3;
}

using kvt_test::available_paths;
using kvt_test::path_name;

struct Args {
    std::vector<double> in, a, b;
};

// The _ab form on a path, with out at the given offset (in doubles) from an
// aligned buffer, so that every alignment of a vector load and store occurs.
std::vector<double> run_ab(Path path, ArrayFunction f, const Args& args, std::size_t offset = 0)
{
    const std::size_t n = args.in.size();
    std::vector<double> in(offset + n), a(offset + n), b(offset + n), out(offset + n);
    std::copy(args.in.begin(), args.in.end(), in.begin() + offset);
    std::copy(args.a.begin(), args.a.end(), a.begin() + offset);
    std::copy(args.b.begin(), args.b.end(), b.begin() + offset);
    kvt_detail::gumbel1_array(path, f, in.data() + offset, a.data() + offset, b.data() + offset, 1,
                              out.data() + offset, n);
    return {out.begin() + offset, out.end()};
}

std::vector<double> run_scalar_parameters(Path path, ArrayFunction f, const std::vector<double>& in, double a,
                                          double b)
{
    std::vector<double> out(in.size());
    kvt_detail::gumbel1_array(path, f, in.data(), &a, &b, 0, out.data(), in.size());
    return out;
}

class ArrayOnPath : public testing::TestWithParam<std::tuple<Path, ArrayFunction>> {};

// Every element within the scalar function's bound for its arguments, over
// every regime of the oracle, at an unaligned output and a length that
// leaves a remainder; and the rate at which the bits differ from the scalar
// result, for the header and docs/vector.md.
TEST_P(ArrayOnPath, WithinTheScalarBoundsInEveryRegime)
{
    const Path path = std::get<0>(GetParam());
    const ArrayFunction f = std::get<1>(GetParam());
#if defined(KVT_EMULATED)
    const int samples = 2003;
#else
    const int samples = 20003;
#endif
    std::size_t total = 0, differ = 0;
    auto check_regime = [&](const char* regime, auto draw, auto measure) {
        std::mt19937_64 rng(kvt_oracle::sample_seed(0xa77a7, static_cast<int>(f), total));
        Args args;
        for (int i = 0; i < samples; ++i) {
            double p = 0, a = 0, b = 0;
            draw(rng, p, a, b);
            args.in.push_back(p);
            args.a.push_back(a);
            args.b.push_back(b);
        }
        const std::vector<double> got = run_ab(path, f, args, 1 + total % 3);
        int failures = 0;
        for (int i = 0; i < samples && failures < 5; ++i) {
            const double p = args.in[i], a = args.a[i], b = args.b[i];
            const double scalar = scalar_of(f)(p, a, b);
            ++total;
            if (same_double(got[i], scalar)) {
                continue; /* the scalar function's own result */
            }
            ++differ;
            const char* fault = measure(p, a, b, got[i]);
            if (fault != nullptr) {
                ++failures;
                ADD_FAILURE() << regime << ": " << name_of(f) << "(" << hex(p) << ", " << hex(a) << ", "
                              << hex(b) << ") = " << hex(got[i]) << ", scalar " << hex(scalar) << ": "
                              << fault;
            }
        }
    };
    if (is_form(f)) {
        const auto form = static_cast<kvt_oracle::Form>(static_cast<int>(f) - static_cast<int>(ArrayFunction::lnP));
        std::vector<kvt_oracle::CdfRegime> all = kvt_oracle::cdf_regimes();
        const auto& far = kvt_oracle::form_regimes();
        all.insert(all.end(), far.begin(), far.end());
        for (const auto& regime : all) {
            check_regime(
                regime.name,
                [&](std::mt19937_64& rng, double& x, double& a, double& b) {
                    const auto s = regime.draw(rng);
                    x = s.x, a = s.a, b = s.b;
                },
                [&](double x, double a, double b, double got) -> const char* {
                    const auto m = kvt_oracle::form_measure(form, x, a, b, got);
                    return m.ulps <= m.allowed ? nullptr : "outside the bound";
                });
        }
    } else if (is_log_quantile(f)) {
        const auto tail = f == ArrayFunction::lnPinv ? kvt_oracle::Tail::lower : kvt_oracle::Tail::upper;
        for (const auto& regime : kvt_oracle::log_regimes()) {
            check_regime(
                regime.name,
                [&](std::mt19937_64& rng, double& lp, double& a, double& b) {
                    const auto s = regime.draw(rng);
                    lp = s.p, a = s.a, b = s.b;
                },
                [&](double lp, double a, double b, double got) -> const char* {
                    // a vector lane is on the common path: c = 3 (lnPinv) or
                    // 6 (lnQinv, the rounding of exp(lq) or expm1(lq) added)
                    const auto m = kvt_oracle::log_measure(tail, lp, a, b, got);
                    const double c = tail == kvt_oracle::Tail::lower ? kvt_test::kBoundCommon
                                                                      : kvt_test::kBoundLogCommon;
                    return m.units <= kvt_test::quantile_bound_units(m.want, a, c) ? nullptr
                                                                                   : "outside the common-path bound";
                });
        }
    } else if (is_distribution(f)) {
        const auto tail = f == ArrayFunction::P ? kvt_oracle::Cdf::lower : kvt_oracle::Cdf::upper;
        for (const auto& regime : kvt_oracle::cdf_regimes()) {
            check_regime(
                regime.name,
                [&](std::mt19937_64& rng, double& x, double& a, double& b) {
                    const auto s = regime.draw(rng);
                    x = s.x, a = s.a, b = s.b;
                },
                [&](double x, double a, double b, double got) -> const char* {
                    const auto m = kvt_oracle::cdf_measure(tail, x, a, b, got);
                    return m.ulps <= kvt_test::cdf_bound_ulps(m.kappa) ? nullptr : "outside the bound";
                });
        }
    } else {
        const auto tail = f == ArrayFunction::Pinv ? kvt_oracle::Tail::lower : kvt_oracle::Tail::upper;
        for (const auto& regime : kvt_oracle::regimes()) {
            check_regime(
                regime.name,
                [&](std::mt19937_64& rng, double& p, double& a, double& b) {
                    const auto s = regime.draw(rng);
                    p = s.p, a = s.a, b = s.b;
                },
                [&](double p, double a, double b, double got) -> const char* {
                    // a vector lane is on the common path: c = 3
                    const auto m = kvt_oracle::measure(tail, p, a, b, got);
                    const double bound = kvt_test::quantile_bound_units(m.want, a, kvt_test::kBoundCommon);
                    return m.units <= bound ? nullptr : "outside the common-path bound";
                });
        }
    }
    std::printf("%s %s: %zu of %zu results differ from the scalar ones (%.2f%%)\n", path_name(path), name_of(f),
                differ, total, 100.0 * differ / total);
}

// Arguments of every kind, ordinary and special, for one function: one
// element in two special (an edge input in one of its arguments) where
// `sparse` is false, one in twenty where it is true, so that a run of
// blocks holds blocks of both kinds.
Args mixed_arguments(ArrayFunction f, std::size_t n, std::uint64_t seed, bool sparse = false)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<std::size_t> edge(0, std::size(kvt_test::kEdgeInputs) - 1);
    Args args;
    for (std::size_t i = 0; i < n; ++i) {
        double p = is_distribution(f) ? 4.0 * unit(rng) - 1.0 : is_log_quantile(f) ? -8.0 * unit(rng) : unit(rng);
        double a = 0.5 + unit(rng), b = 0.5 + unit(rng);
        switch (rng() % (sparse ? 60 : 6)) {
        case 0:
            p = kvt_test::kEdgeInputs[edge(rng)];
            break;
        case 1:
            a = kvt_test::kEdgeInputs[edge(rng)];
            break;
        case 2:
            b = kvt_test::kEdgeInputs[edge(rng)];
            break;
        default:
            break;
        }
        args.in.push_back(p);
        args.a.push_back(a);
        args.b.push_back(b);
    }
    return args;
}

void expect_own_arguments_alone(Path path, ArrayFunction f, const Args& all)
{
    std::vector<double> alone(all.in.size());
    for (std::size_t i = 0; i < all.in.size(); ++i) {
        kvt_detail::gumbel1_array(path, f, &all.in[i], &all.a[i], &all.b[i], 1, &alone[i], 1);
    }
    std::vector<std::size_t> lengths;
    for (std::size_t n = 1; n <= 13; ++n) {
        lengths.push_back(n);
    }
    lengths.insert(lengths.end(), {63, 64, 65, 71, 127, 128, 129});
    for (const std::size_t n : lengths) {
        for (std::size_t start = 0; start + n <= all.in.size(); start += n < 64 ? 5 : 7) {
            Args part;
            part.in.assign(all.in.begin() + start, all.in.begin() + start + n);
            part.a.assign(all.a.begin() + start, all.a.begin() + start + n);
            part.b.assign(all.b.begin() + start, all.b.begin() + start + n);
            const std::vector<double> got = run_ab(path, f, part, (start + n) % 4);
            for (std::size_t i = 0; i < n; ++i) {
                ASSERT_PRED_FORMAT2(kvt_test::SameDouble, got[i], alone[start + i])
                    << name_of(f) << " element " << i << " of " << n << " at " << start;
            }
        }
    }
    // in place: out is in, then a, then b
    for (int which = 0; which < 3; ++which) {
        Args copy = all;
        std::vector<double>& out = which == 0 ? copy.in : which == 1 ? copy.a : copy.b;
        kvt_detail::gumbel1_array(path, f, copy.in.data(), copy.a.data(), copy.b.data(), 1, out.data(),
                                  out.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            ASSERT_PRED_FORMAT2(kvt_test::SameDouble, out[i], alone[i]) << name_of(f) << " in place " << which;
        }
    }
    // scalar parameters against the same a and b in arrays, special a and b
    // included
    for (const double a : {1.0, -0.75, 0x1p-600, 0.0, kvt_test::kNaN}) {
        for (const double b : {1.0, 1e-310, 1e300, -1.0}) {
            Args args;
            args.in = all.in;
            args.a.assign(all.in.size(), a);
            args.b.assign(all.in.size(), b);
            const std::vector<double> ab = run_ab(path, f, args);
            const std::vector<double> scalar_parameters = run_scalar_parameters(path, f, all.in, a, b);
            for (std::size_t i = 0; i < ab.size(); ++i) {
                ASSERT_PRED_FORMAT2(kvt_test::SameDouble, scalar_parameters[i], ab[i])
                    << name_of(f) << "(" << hex(all.in[i]) << ", " << hex(a) << ", " << hex(b) << ")";
            }
        }
    }
}

// An element's result is the same bits whatever the array around it: alone,
// at every position and alignment of arrays of lengths 1 to 13 and of
// lengths about one and two runs of blocks (64 elements), in place, and
// through the scalar-parameter form; over arguments mostly special and
// mostly ordinary.
TEST_P(ArrayOnPath, ResultsDependOnTheirOwnArgumentsAlone)
{
    const Path path = std::get<0>(GetParam());
    const ArrayFunction f = std::get<1>(GetParam());
    for (const bool sparse : {false, true}) {
        SCOPED_TRACE(sparse ? "mostly ordinary" : "mostly special");
        expect_own_arguments_alone(path, f, mixed_arguments(f, 150, 0x1a40 + static_cast<int>(f), sparse));
    }
}

constexpr int kModes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
constexpr int kFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT;

// The flags of an array call are those of the scalar calls on its elements
// together, and errno is set where a scalar call sets it, in every rounding
// mode: for arrays of ordinary elements with one special element (each edge
// input in each argument, at each position of a block and in the remainder,
// in a short array and in a run of blocks) and for the mixed arrays, short
// and over two runs of blocks.  Special elements on the scalar path get the
// scalar result exactly.
TEST_P(ArrayOnPath, FlagsOfTheScalarCallsTogether)
{
    const Path path = std::get<0>(GetParam());
    const ArrayFunction f = std::get<1>(GetParam());
    std::vector<Args> cases;
    const double ordinary_in = ordinary_argument(f);
    for (const double edge : kvt_test::kEdgeInputs) {
        for (int which = 0; which < 3; ++which) {
            for (std::size_t at : {0, 3, 5}) {
                Args args;
                args.in.assign(6, ordinary_in);
                args.a.assign(6, 1.25);
                args.b.assign(6, 0.8);
                (which == 0 ? args.in : which == 1 ? args.a : args.b)[at] = edge;
                cases.push_back(args);
            }
        }
        Args alone; /* the special element by itself: a block with no vector lane */
        alone.in = {edge};
        alone.a = {1.0};
        alone.b = {1.0};
        cases.push_back(alone);
    }
    for (std::uint64_t seed = 0; seed < 8; ++seed) {
        cases.push_back(mixed_arguments(f, 11, seed));
    }
    // runs of blocks some of which take the direct steps and some not
    for (std::uint64_t seed = 0; seed < 4; ++seed) {
        cases.push_back(mixed_arguments(f, 150, 100 + seed, true));
    }
    // one special element in a whole run of ordinary ones and its padded
    // remainder (blocks 0, 3 and 7 of the run, the remainder's first and
    // last element): the edge inputs, and ordinary arguments that leave the
    // direct steps at a later stage (w >= 708 from b = 1000, a quotient
    // -b / t out of range from b = DBL_MAX, a tiny product a x = 2^-600)
    struct Special {
        int which; /* 0: in, 1: a, 2: b */
        double value;
    };
    std::vector<Special> specials;
    for (const double edge : kvt_test::kEdgeInputs) {
        for (int which = 0; which < 3; ++which) {
            specials.push_back({which, edge});
        }
    }
    specials.push_back({2, 1000.0});
    specials.push_back({2, DBL_MAX});
    for (const Special& special : specials) {
        for (std::size_t at : {0, 27, 63, 64, 70}) {
            Args args;
            args.in.assign(71, ordinary_in);
            args.a.assign(71, 1.25);
            args.b.assign(71, 0.8);
            (special.which == 0 ? args.in : special.which == 1 ? args.a : args.b)[at] = special.value;
            cases.push_back(args);
        }
    }
    for (std::size_t at : {0, 27, 63, 64, 70}) {
        Args args;
        args.in.assign(71, ordinary_in);
        args.a.assign(71, 1.25);
        args.b.assign(71, 0.8);
        args.in[at] = 0x1p-300;
        args.a[at] = 0x1p-300;
        cases.push_back(args);
    }
    // ordinary arguments whose product leaves the range of the vector steps:
    // b exp(-a x) as written overflows (b = 2^90, a x = -700) or underflows
    // (b = 2^-90, a x = 700), or |a x| is just above 638
    for (const double x : {-700.0, 700.0, -638.5, 638.5}) {
        Args args;
        args.in.assign(5, ordinary_argument(f));
        args.a.assign(5, 1.25);
        args.b.assign(5, 0.8);
        args.in[2] = x;
        args.a[2] = 1.0;
        args.b[2] = x < 0 ? 0x1p90 : 0x1p-90;
        cases.push_back(args);
    }
    // ordinary arguments whose vector steps pass through tiny values, where
    // a square in the exp steps would underflow: a x = 2^-600 (the first
    // exp), w = 2^-90 exp(-600) (the second)
    for (const double x : {0x1p-300, 600.0}) {
        Args args;
        args.in.assign(5, ordinary_argument(f));
        args.a.assign(5, 1.25);
        args.b.assign(5, 0.8);
        args.in[2] = x;
        args.a[2] = x < 1.0 ? 0x1p-300 : 1.0;
        args.b[2] = x < 1.0 ? 0.8 : 0x1p-90;
        cases.push_back(args);
    }
    // log-probabilities on each side of the limits of the vector steps
    // (-2^-60, -ln 2 and -708 for lnQinv, -DBL_MIN and -DBL_MAX for lnPinv),
    // and where the quotient -b / lp leaves the normal range
    if (is_log_quantile(f)) {
        for (const double limit : {-0x1p-60, -0x1.62e42fefa39efp-1, -708.0, -DBL_MIN, -DBL_MAX}) {
            Args args;
            for (const double lp : {std::nextafter(limit, 0.0), limit, std::nextafter(limit, -HUGE_VAL)}) {
                args.in.push_back(lp);
                args.a.push_back(1.25);
                args.b.push_back(0.8);
            }
            cases.push_back(args);
        }
        for (const double b : {0x1p1000, 0x1p-1000}) {
            Args args;
            args.in = {-1.0, -0x1p-30, -0x1p-300, -600.0, -0x1p600, -1.0};
            args.a.assign(6, 1.25);
            args.b.assign(6, b);
            cases.push_back(args);
        }
    }
    for (const int mode : kModes) {
        for (const Args& args : cases) {
            const std::size_t n = args.in.size();
            std::vector<double> want(n), got(n);
            ASSERT_EQ(std::fesetround(mode), 0);
            int want_flags = 0;
            bool want_errno = false;
            for (std::size_t i = 0; i < n; ++i) {
                std::feclearexcept(FE_ALL_EXCEPT);
                errno = 0;
                volatile double r = scalar_of(f)(args.in[i], args.a[i], args.b[i]);
                want[i] = r;
                want_flags |= std::fetestexcept(kFlags);
                want_errno = want_errno || errno != 0;
            }
            std::feclearexcept(FE_ALL_EXCEPT);
            errno = 0;
            kvt_detail::gumbel1_array(path, f, args.in.data(), args.a.data(), args.b.data(), 1, got.data(), n);
            const int got_flags = std::fetestexcept(kFlags);
            const bool got_errno = errno != 0;
            std::fesetround(FE_TONEAREST);
            std::string where = std::string(name_of(f)) + " mode " + std::to_string(mode) + ", elements:";
            for (std::size_t i = 0; i < n; ++i) {
                where += " (" + hex(args.in[i]) + ", " + hex(args.a[i]) + ", " + hex(args.b[i]) + ")";
            }
            EXPECT_EQ(got_flags, want_flags) << where;
            EXPECT_EQ(got_errno, want_errno) << where;
            for (std::size_t i = 0; i < n; ++i) {
                const bool ordinary = std::isfinite(want[i]) && want[i] != 0.0 &&
                                      std::fabs(want[i]) >= 0x1p-1022 && (mode == FE_TONEAREST);
                if (!ordinary) {
                    EXPECT_PRED_FORMAT2(kvt_test::SameDouble, got[i], want[i]) << where << " element " << i;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, ArrayOnPath,
                         testing::Combine(testing::ValuesIn(available_paths()), testing::ValuesIn(kFunctions)),
                         [](const auto& info) {
                             return std::string(path_name(std::get<0>(info.param))) + "_" +
                                    name_of(std::get<1>(info.param));
                         });

class LogQuantileOnPath : public testing::TestWithParam<Path> {};

// lnPinv is Pinv's tail step with t = lp, in the arrays as in the scalar
// functions: lnPinv_array of log(P) is Pinv_array of P bit for bit, for P
// in [DBL_MIN, 1) and the end points 0 and 1, over every regime of the
// oracle, wherever the path's own log of P is the standard library's (the
// t of the vector lanes of Pinv, and the premise of the scalar identity).
TEST_P(LogQuantileOnPath, LnPinvOfLogPIsPinv)
{
    const Path path = GetParam();
    std::size_t drawn = 0, compared = 0;
    for (const auto& regime : kvt_oracle::regimes()) {
        std::mt19937_64 rng(kvt_oracle::sample_seed(0x1d3e, drawn, 0));
        Args probabilities;
        std::vector<double> lp;
        for (int i = 0; i < 4001; ++i) {
            const auto s = regime.draw(rng);
            const double p = i % 97 == 0 ? 0.0 : i % 89 == 0 ? 1.0 : s.p;
            ++drawn;
            if (!(p == 0.0 || p == 1.0 || (p >= DBL_MIN && p < 1.0))) {
                continue;
            }
            double own = 0;
            kvt_detail::elementary(path, kvt_detail::Elementary::log, &p, &own, 1);
            if (!same_double(own, std::log(p))) {
                continue;
            }
            probabilities.in.push_back(p);
            probabilities.a.push_back(s.a);
            probabilities.b.push_back(s.b);
            lp.push_back(std::log(p));
        }
        Args logs = probabilities;
        logs.in = lp;
        const std::vector<double> want = run_ab(path, ArrayFunction::Pinv, probabilities);
        const std::vector<double> got = run_ab(path, ArrayFunction::lnPinv, logs, 1 + compared % 3);
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_PRED_FORMAT2(kvt_test::SameDouble, got[i], want[i])
                << regime.name << ": lnPinv(" << hex(lp[i]) << ", " << hex(logs.a[i]) << ", " << hex(logs.b[i])
                << ") against Pinv(" << hex(probabilities.in[i]) << ")";
        }
        compared += got.size();
    }
    EXPECT_GT(compared, drawn / 2) << "too few probabilities compared";
}

INSTANTIATE_TEST_SUITE_P(Paths, LogQuantileOnPath, testing::ValuesIn(available_paths()),
                         [](const auto& info) { return std::string(path_name(info.param)); });

class FarLogQOnPath : public testing::TestWithParam<Path> {};

// ln Q for an exact w in [32, 35] (x = 2^-500, a = 1, b = w, so that
// w = b exp(-a x) = b exactly), where the vector steps take ln(1 - e^-w) as
// -(E + E^2 / 2) with E = e^-w: within 4 ulps of the scalar function's
// log1p(-exp(-w)).  Both are within about 2 ulps of the true value here,
// since w is exact; -E alone would be up to 64 ulps off, which the bound,
// made for a w that carries the rounding of a x, would not see.
TEST_P(FarLogQOnPath, KeepsTheSquareTerm)
{
    const Path path = GetParam();
    Args args;
    for (double w = 32.0; w <= 35.0; w += 1.0 / 64) {
        args.in.push_back(0x1p-500);
        args.a.push_back(1.0);
        args.b.push_back(w);
    }
    const std::vector<double> got = run_ab(path, ArrayFunction::lnQ, args);
    for (std::size_t i = 0; i < got.size(); ++i) {
        const double want = kvt_cdf_gumbel1_lnQ(args.in[i], 1.0, args.b[i]);
        const double ulp = std::ldexp(DBL_EPSILON, std::ilogb(want));
        EXPECT_LE(std::fabs(got[i] - want), 4 * ulp) << "w = " << hex(args.b[i]) << ": got " << hex(got[i])
                                                     << ", scalar " << hex(want);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, FarLogQOnPath, testing::ValuesIn(available_paths()),
                         [](const auto& info) { return std::string(path_name(info.param)); });

// The public functions run the best path of this processor, and the
// scalar-parameter and array-parameter forms agree.
TEST(ArrayDispatch, PublicFunctionsTakeTheBestPath)
{
    using Form = void (*)(const double*, double*, size_t, double, double);
    using FormAb = void (*)(const double*, const double*, const double*, double*, size_t);
    const Form forms[] = {kvt_cdf_gumbel1_P_array,      kvt_cdf_gumbel1_Q_array,     kvt_cdf_gumbel1_Pinv_array,
                          kvt_cdf_gumbel1_Qinv_array,   kvt_cdf_gumbel1_lnP_array,   kvt_cdf_gumbel1_lnQ_array,
                          kvt_cdf_gumbel1_pdf_array,    kvt_cdf_gumbel1_lnpdf_array, kvt_cdf_gumbel1_hazard_array,
                          kvt_cdf_gumbel1_lnPinv_array, kvt_cdf_gumbel1_lnQinv_array};
    const FormAb forms_ab[] = {kvt_cdf_gumbel1_P_array_ab,     kvt_cdf_gumbel1_Q_array_ab,
                               kvt_cdf_gumbel1_Pinv_array_ab,  kvt_cdf_gumbel1_Qinv_array_ab,
                               kvt_cdf_gumbel1_lnP_array_ab,   kvt_cdf_gumbel1_lnQ_array_ab,
                               kvt_cdf_gumbel1_pdf_array_ab,   kvt_cdf_gumbel1_lnpdf_array_ab,
                               kvt_cdf_gumbel1_hazard_array_ab, kvt_cdf_gumbel1_lnPinv_array_ab,
                               kvt_cdf_gumbel1_lnQinv_array_ab};
    for (const ArrayFunction f : kFunctions) {
        const Args args = mixed_arguments(f, 37, 99);
        const std::vector<double> best = run_ab(kvt_detail::best_path(), f, args);
        std::vector<double> got(args.in.size());
        forms_ab[static_cast<int>(f)](args.in.data(), args.a.data(), args.b.data(), got.data(), got.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_PRED_FORMAT2(kvt_test::SameDouble, got[i], best[i]) << name_of(f);
        }
        forms[static_cast<int>(f)](args.in.data(), got.data(), got.size(), 1.25, 0.8);
        const std::vector<double> scalar_parameters =
            run_scalar_parameters(kvt_detail::best_path(), f, args.in, 1.25, 0.8);
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_PRED_FORMAT2(kvt_test::SameDouble, got[i], scalar_parameters[i]) << name_of(f);
        }
        forms[static_cast<int>(f)](nullptr, nullptr, 0, 1.0, 1.0); /* n = 0 touches nothing */
    }
#if defined(__x86_64__)
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    EXPECT_EQ(kvt_detail::best_path(), avx2 ? Path::avx2 : Path::scalar);
#else
    EXPECT_EQ(kvt_detail::best_path(), Path::scalar);
#endif
}

} // namespace
