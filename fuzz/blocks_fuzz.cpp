// SPDX-License-Identifier: MIT
// The block maxima on arbitrary records: times and values from the input
// (times on a coarse grid, so that duplicates, ties and empty blocks come
// often; values with NaN and infinities), every kind of block, any step and
// coverage, the rule parser on the input's text, and the calendar's round
// trip.  Each result is checked against what the header promises: blocks in
// order and adjacent (calendar), counts and maxima as a direct pass over the
// record finds them, coverage and kept as defined, the maxima array the
// kept blocks' maxima.
#include <kvt_blocks.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void require(bool ok)
{
    if (!ok) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4) {
        return 0;
    }
    // The rule parser on the whole input as text: a success is a valid rule.
    const std::string text(reinterpret_cast<const char*>(data), size);
    kvt_blocks_rule parsed;
    if (kvt_blocks_rule_parse(text.c_str(), &parsed) == KVT_BLOCKS_OK) {
        require(parsed.first_month >= 1 && parsed.first_month <= 12 && parsed.months >= 1 &&
                parsed.months <= 12);
    }
    kvt_blocks_rule rule{};
    rule.kind = data[0] % 4;
    rule.first_month = data[1] % 12 + 1;
    rule.months = data[2] % 12 + 1;
    rule.min_coverage = (data[3] % 11) / 10.0;
    rule.step = (data[3] / 11) % 3 == 0 ? 0.0 : 0.25 * ((data[3] / 11) % 3);
    const double bounds[] = {-400.0, -30.5, 0.0, 59.0, 365.0, 1000.0};
    rule.bounds = bounds;
    rule.n_bounds = 6;
    std::vector<double> t, x;
    for (std::size_t i = 4; i + 3 <= size && t.size() < 256; i += 3) {
        // A time in 4 years around 1970 on a quarter-day grid; a value of 64
        // levels, NaN or an infinity now and then.
        const int q = (data[i] | (data[i + 1] << 8)) % (4 * 1461) - 2 * 1461;
        t.push_back(q / 4.0);
        const int v = data[i + 2];
        x.push_back(v == 255 ? INFINITY : v >= 240 ? NAN : v % 64);
    }
    kvt_blocks out;
    const int status = kvt_blocks_maxima(t.data(), x.data(), t.size(), &rule, &out);
    if (status != KVT_BLOCKS_OK) {
        require(out.n_blocks == 0 && out.blocks == nullptr && out.maxima == nullptr);
        kvt_blocks_free(&out);
        return 0;
    }
    std::size_t kept = 0;
    for (std::size_t b = 0; b < out.n_blocks; ++b) {
        const kvt_block& g = out.blocks[b];
        require(g.start < g.end && g.expected >= 1 && g.expected == std::floor(g.expected));
        if (b > 0 && rule.kind != KVT_BLOCKS_SEASON) {
            require(out.blocks[b - 1].end == g.start);
        }
        std::size_t present = 0;
        double mx = NAN, when = NAN;
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (t[i] >= g.start && t[i] < g.end && !std::isnan(x[i])) {
                if (present++ == 0 || x[i] > mx || (x[i] == mx && t[i] < when)) {
                    mx = x[i];
                    when = t[i];
                }
            }
        }
        require(g.present == present);
        require(present == 0 ? std::isnan(g.max) && std::isnan(g.time) : g.max == mx && g.time == when);
        require(present == 0 || (g.index < t.size() && t[g.index] == when && x[g.index] == mx));
        require(g.coverage == static_cast<double>(present) / g.expected);
        require(g.kept == (present > 0 && g.coverage >= rule.min_coverage));
        if (g.kept) {
            require(kept < out.n_kept && out.maxima[kept] == g.max);
            ++kept;
        }
    }
    require(kept == out.n_kept);
    kvt_blocks_free(&out);
    // The calendar: a day count and back, from the input's first bytes.
    std::int64_t z = 0;
    std::memcpy(&z, data, size >= 8 ? 8 : 4);
    z %= 400000000000LL;
    long long y = 0, days = 0;
    int m = 0, d = 0;
    if (kvt_blocks_civil_from_days(z, &y, &m, &d) == KVT_BLOCKS_OK) {
        require(kvt_blocks_days_from_civil(y, m, d, &days) == KVT_BLOCKS_OK && days == z);
    }
    return 0;
}
