// SPDX-License-Identifier: MIT
// Many threads calling at once get the results of a single thread, bit for
// bit.  Run under ThreadSanitizer in CI.

#include "edge_inputs.h"
#include "support.h"

#include <kvt_cdf.h>

#include <algorithm>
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

} // namespace
} // namespace kvt_test
