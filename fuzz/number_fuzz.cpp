// SPDX-License-Identifier: MIT
// libFuzzer target for kvt-fit's reader of short decimals
// (kvt-fit/number_parser.h): every string it takes, std::from_chars must
// read in full (after one sign) as the same double, bit for bit.

#include "../kvt-fit/number_parser.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view s(reinterpret_cast<const char*>(data), size);
    double fast = 0;
    if (!kvt_fit_cli::parse_short_decimal(s, &fast)) {
        return 0;
    }
    std::size_t start = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
    double want = 0;
    const auto r = std::from_chars(s.data() + start, s.data() + s.size(), want);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
        std::fprintf(stderr, "taken but not a number in full: '%.*s'\n", static_cast<int>(size),
                     s.data());
        std::abort();
    }
    if (start == 1 && s[0] == '-') {
        want = -want;
    }
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::memcpy(&a, &fast, sizeof a);
    std::memcpy(&b, &want, sizeof b);
    if (a != b) {
        std::fprintf(stderr, "'%.*s': %a, std::from_chars %a\n", static_cast<int>(size), s.data(),
                     fast, want);
        std::abort();
    }
    return 0;
}
