// SPDX-License-Identifier: MIT
// Many threads calling at once get the results of a single thread, bit for
// bit.  Run under ThreadSanitizer in CI.

#include "edge_inputs.h"
#include "support.h"

#include <kvt_cdf.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace kvt_test {
namespace {

struct Call {
    double p, a, b;
};

std::vector<Call> inputs()
{
    std::vector<Call> calls;
    for (double p : kEdgeInputs) {
        for (double a : {1.0, -0.5, 0.0, kNaN}) {
            for (double b : kEdgeInputs) {
                calls.push_back({p, a, b});
            }
        }
    }
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0), log10(-300.0, 300.0);
    for (int i = 0; i < 20000; ++i) {
        calls.push_back({unit(rng), std::pow(10.0, log10(rng)), std::pow(10.0, log10(rng))});
    }
    return calls;
}

std::vector<double> evaluate(const std::vector<Call>& calls)
{
    std::vector<double> out;
    out.reserve(4 * calls.size());
    for (const Call& c : calls) {
        out.push_back(kvt_cdf_gumbel1_Pinv(c.p, c.a, c.b));
        out.push_back(kvt_cdf_gumbel1_Qinv(c.p, c.a, c.b));
        // the probability's value doubles as a level x, scaled to reach both tails
        out.push_back(kvt_cdf_gumbel1_P(800.0 * c.p - 40.0, c.a, c.b));
        out.push_back(kvt_cdf_gumbel1_Q(800.0 * c.p - 40.0, c.a, c.b));
    }
    return out;
}

TEST(Threads, ConcurrentCallsAgreeWithASingleThread)
{
    const std::vector<Call> calls = inputs();
    const std::vector<double> want = evaluate(calls);
    const unsigned n = std::max(8u, std::thread::hardware_concurrency());
    std::vector<std::vector<double>> got(n);
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < n; ++i) {
        threads.emplace_back([&, i] {
            for (int round = 0; round < 4; ++round) {
                got[i] = evaluate(calls);
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (unsigned i = 0; i < n; ++i) {
        ASSERT_EQ(got[i].size(), want.size());
        for (size_t k = 0; k < want.size(); ++k) {
            ASSERT_PRED_FORMAT2(SameDouble, got[i][k], want[k]) << "thread " << i << " call " << k;
        }
    }
}

// The array functions choose their path at the first call: threads whose
// first calls race (ctest runs each test in a process of its own, so no
// earlier call has chosen) all get the bits of a later call, and under
// ThreadSanitizer the choice shows no data race.
TEST(Threads, FirstArrayCallsFromManyThreadsAgree)
{
    std::vector<double> in;
    for (int i = 0; i < 200; ++i) {
        in.push_back(-40.0 + 0.5 * i);
    }
    const unsigned n = std::max(8u, std::thread::hardware_concurrency());
    std::vector<std::vector<double>> got(n, std::vector<double>(in.size()));
    std::atomic<unsigned> ready{0};
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < n; ++i) {
        threads.emplace_back([&, i] {
            ready.fetch_add(1);
            while (ready.load() < n) {
            }
            kvt_cdf_gumbel1_P_array(in.data(), got[i].data(), in.size(), 0.1, 2.0);
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    std::vector<double> want(in.size());
    kvt_cdf_gumbel1_P_array(in.data(), want.data(), in.size(), 0.1, 2.0);
    for (unsigned i = 0; i < n; ++i) {
        for (size_t k = 0; k < want.size(); ++k) {
            ASSERT_PRED_FORMAT2(SameDouble, got[i][k], want[k]) << "thread " << i << " element " << k;
        }
    }
}

} // namespace
} // namespace kvt_test
