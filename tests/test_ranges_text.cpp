// SPDX-License-Identifier: MIT
// The ranges that choose a path, as the header, the docs and the modules'
// comments state them, read back from the text and compared with
// cdf/ranges.h, the one source the code reads: a figure changed on either
// side alone fails here.
#include "../cdf/ranges.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace r = kvt_detail::ranges;
using kvt_detail::Range;

// The text of a file with each line break, and the comment marks and
// indentation after it, read as one space.
std::string normalised(const std::string& relative)
{
    std::ifstream in(std::string(KVT_SOURCE_DIR) + "/" + relative);
    EXPECT_TRUE(in) << relative;
    std::string out, line;
    while (std::getline(in, line)) {
        std::size_t i = 0;
        while (i < line.size() && (std::isspace(static_cast<unsigned char>(line[i])) || line[i] == '*' ||
                                   line[i] == '/')) {
            ++i;
        }
        if (!out.empty()) {
            out += ' ';
        }
        out += line.substr(i);
    }
    return out;
}

// One figure: 2^k, DBL_MIN, DBL_MAX or a decimal, with an optional sign.
bool parse_number(const std::string& s, std::size_t& i, double& v)
{
    double sign = 1.0;
    if (i < s.size() && s[i] == '-') {
        sign = -1.0;
        ++i;
    }
    if (s.compare(i, 7, "DBL_MIN") == 0 || s.compare(i, 7, "DBL_MAX") == 0) {
        v = sign * (s[i + 5] == 'I' ? DBL_MIN : DBL_MAX);
        i += 7;
        return true;
    }
    if (s.compare(i, 2, "2^") == 0) {
        i += 2;
        char* end = nullptr;
        const long k = std::strtol(s.c_str() + i, &end, 10);
        if (end == s.c_str() + i) {
            return false;
        }
        i = static_cast<std::size_t>(end - s.c_str());
        v = sign * std::ldexp(1.0, static_cast<int>(k));
        return true;
    }
    std::size_t j = i;
    while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) ||
                            (s[j] == '.' && j + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[j + 1]))))) {
        ++j;
    }
    if (j == i) {
        return false;
    }
    v = sign * std::strtod(s.substr(i, j - i).c_str(), nullptr);
    i = j;
    return true;
}

// What stands at an '@' of a pattern: a closed range, or a number.
struct Slot {
    bool is_range;
    Range range;
    double value;
};
Slot of(Range x) { return {true, x, 0.0}; }
Slot of(double x) { return {false, {}, x}; }

// Matches the pattern at s[i]: its text literally, each '@' a figure (for a
// range "[lo, hi]", or "[lo, hi)" with hi the double above the range's end)
// equal to the slot's.  Returns an empty string or what differs.
std::string match(const std::string& s, std::size_t i, const std::string& pattern, const std::vector<Slot>& slots)
{
    std::size_t k = 0;
    for (const char c : pattern) {
        if (c != '@') {
            if (i >= s.size() || s[i] != c) {
                return "text after the figures differs near: " + s.substr(i, 40);
            }
            ++i;
            continue;
        }
        const Slot& slot = slots.at(k++);
        std::ostringstream got;
        if (slot.is_range) {
            double lo = 0.0, hi = 0.0;
            if (s[i] != '[' || !parse_number(s, ++i, lo) || s.compare(i, 2, ", ") != 0 ||
                !parse_number(s, i += 2, hi) || (s[i] != ']' && s[i] != ')')) {
                return "no range at: " + s.substr(i, 40);
            }
            const double end = s[i] == ']' ? slot.range.hi : std::nextafter(slot.range.hi, HUGE_VAL);
            ++i;
            if (lo != slot.range.lo || hi != end) {
                got << "range [" << lo << ", " << hi << "], ranges.h has [" << slot.range.lo << ", "
                    << slot.range.hi << "]";
                return got.str();
            }
        } else {
            double v = 0.0;
            if (!parse_number(s, i, v)) {
                return "no figure at: " + s.substr(i, 40);
            }
            if (v != slot.value) {
                got << "figure " << v << ", ranges.h has " << slot.value;
                return got.str();
            }
        }
    }
    return "";
}

struct Statement {
    const char* file;
    const char* pattern; // text before the first '@' located, the rest matched
    std::vector<Slot> slots;
};

TEST(RangesText, FiguresInTheDocsAreThoseOfTheHeader)
{
    const Statement statements[] = {
        {"include/kvt_cdf.h", "(for P and Q: b in @, |a| and |x| in @, |a x| <= @,",
         {of(r::kCommonB), of(r::kCommonFactor), of(r::kCommonProduct)}},
        {"include/kvt_cdf.h", "quantiles: a probability in @, b in @, |a| in @ and",
         {of(r::kQuantileProbability), of(r::kQuantileB), of(r::kQuantileA)}},
        {"include/kvt_cdf.h", "for lnQinv with lq in @;", {of(r::kLogQ)}},
        {"include/kvt_cdf.h", "w below @ for lnQ and pdf and below @ for hazard",
         {of(r::kNormalExp), of(r::kFiniteExpm1)}},
        {"docs/reference.md", "[2^-100, 2^100], |a| and |x| are in @ and |a x| <= @,",
         {of(r::kCommonFactor), of(r::kCommonProduct)}},
        {"docs/accuracy.md", "Common path** (b in @, |a| and |x| in @, and",
         {of(r::kCommonB), of(r::kCommonFactor)}},
        {"docs/vector.md", "normal, b in @ and |a| in @;", {of(r::kQuantileB), of(r::kQuantileA)}},
        {"docs/vector.md", "differ by more than @ (", {of(double(r::kQuotientExponents))}},
        {"docs/vector.md", "for a probability in @.", {of(r::kQuantileProbability)}},
        {"docs/vector.md", "lnQinv takes, for lq in @,", {of(r::kLogQ)}},
        {"docs/vector.md", "(z = -w, w below @)", {of(r::kNormalExp)}},
        {"docs/vector.md", "one form for z from @ to 0", {of(-r::kFarOneMinusExp)}},
        {"cdf/gumbel1.cpp", "after one classification: b in @, |a| and |x| in @ (", 
         {of(r::kCommonB), of(r::kCommonFactor)}},
        {"cdf/gumbel1.cpp", "2^1022), and |y| <= @ for y = -a * x", {of(r::kCommonProduct)}},
        {"cdf/array_kernels.h", "w = b exp(-a x) for b in @, |a| and |x| in @ and |a x| <= @,",
         {of(r::kCommonB), of(r::kCommonFactor), of(r::kCommonProduct)}},
        {"cdf/array_kernels.h", "x = log(u) / a, for b in @, |a| in @, and exponents",
         {of(r::kQuantileB), of(r::kQuantileA)}},
    };
    for (const Statement& st : statements) {
        const std::string text = normalised(st.file);
        const std::string pattern = st.pattern;
        const std::string head = pattern.substr(0, pattern.find('@'));
        int found = 0;
        for (std::size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
            ++found;
            EXPECT_EQ(match(text, at, pattern, st.slots), "") << st.file << ": " << pattern;
        }
        EXPECT_GE(found, 1) << st.file << " no longer says: " << pattern;
    }
}

// The reader itself: a figure that differs is reported, one that agrees is not.
TEST(RangesText, ReaderTellsAFigureThatDiffers)
{
    const std::vector<Slot> common = {of(r::kCommonB), of(r::kCommonProduct)};
    EXPECT_EQ(match("b in [2^-100, 2^100] and 638.", 0, "b in @ and @.", common), "");
    EXPECT_NE(match("b in [2^-99, 2^100] and 638.", 0, "b in @ and @.", common), "");
    EXPECT_NE(match("b in [2^-100, 2^100) and 638.", 0, "b in @ and @.", common), "");
    EXPECT_NE(match("b in [2^-100, 2^100] and 639.", 0, "b in @ and @.", common), "");
    EXPECT_EQ(match("|a| in [2^-1000, 2^512)", 0, "|a| in @", {of(r::kQuantileA)}), "");
    EXPECT_NE(match("|a| in [2^-1000, 2^512]", 0, "|a| in @", {of(r::kQuantileA)}), "");
    EXPECT_EQ(match("lq in [-708, -2^-60]", 0, "lq in @", {of(r::kLogQ)}), "");
    EXPECT_EQ(match("p in [DBL_MIN, 1)", 0, "p in @", {of(r::kQuantileProbability)}), "");
}

} // namespace
