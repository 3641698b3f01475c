// SPDX-License-Identifier: MIT
// Block maxima and the calendar under them.  The reference is a calendar of
// its own: day by day from 1970-01-01 with the month lengths and the leap
// rule, and the blocks found by walking that calendar, not by the closed
// forms of the module.
#include <kvt_blocks.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

// Checks kvt_blocks by computing calendar dates and block maxima a second, slower way and
// comparing the results field by field. Date steps one day at a time through next and previous;
// month_starts records the day count at which each month begins, and reference builds the wanted
// RefBlocks from those counts and a Record. The calendar tests call the conversions directly,
// while the maxima tests fill a kvt_blocks_rule, call kvt_blocks_maxima, inspect the result and
// then release it with kvt_blocks_free. Day counts have 1970-01-01 as day 0 throughout, and blocks
// are half-open, from start up to but not including end.
struct Date {
    long long y;
    int m, d;
};

// The 400-year test has to override the 100-year one: 1900 is divisible by 100 but not by 400 and
// is common, while 2000 passes through the last term.
bool leap(long long y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Days in month m, which must be 1 to 12 since it indexes the table unchecked. The condition adds
// 1 as an integer, so February 2000 gives 28 + 1 = 29.
int length(long long y, int m)
{
    const int l[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return l[m - 1] + (m == 2 && leap(y));
}

// The day after a, which is a copy, so the caller's date is unchanged. The carry runs from day to
// month to year: 1999-12-31 becomes day 32, then month 13, then 2000-01-01.
Date next(Date a)
{
    if (++a.d > length(a.y, a.m)) {
        a.d = 1;
        if (++a.m > 12) {
            a.m = 1;
            ++a.y;
        }
    }
    return a;
}

// The day before a. The month and year are stepped back before the length is read, because the new
// day is the last of the earlier month: from 2000-03-01 the day falls to 0, the month to 2, and
// the day becomes 29.
Date previous(Date a)
{
    if (--a.d < 1) {
        if (--a.m < 1) {
            a.m = 12;
            --a.y;
        }
        a.d = length(a.y, a.m);
    }
    return a;
}

// The day count of the first of each month, by walking the days, for the
// years the block tests use.
const std::map<std::pair<long long, int>, long long>& month_starts()
{
    // Filled by the lambda on the first call and kept for the rest of the run, so the long walk is
    // done once however many tests look months up.
    static const std::map<std::pair<long long, int>, long long> starts = [] {
        std::map<std::pair<long long, int>, long long> s;
        Date a{1970, 1, 1};
        // Day 0 is the epoch, and z and a move together. The walk ends after 2030-12-31, so
        // December 2030 is the last month stored.
        for (long long z = 0; a.y < 2031; ++z, a = next(a)) {
            if (a.d == 1) {
                s[{a.y, a.m}] = z;
            }
        }
        // Back to the epoch for the walk down to 1890-01-01. Both walks store January 1970, each
        // time as 0.
        a = {1970, 1, 1};
        for (long long z = 0; a.y >= 1890; --z, a = previous(a)) {
            if (a.d == 1) {
                s[{a.y, a.m}] = z;
            }
        }
        return s;
    }();
    return starts;
}

// Day count of the first of a month as a double, the type of the block bounds; counts this small
// convert exactly. A month outside 1890 to 2030 makes at() throw rather than give a wrong bound.
double first_of(long long y, int m)
{
    return static_cast<double>(month_starts().at({y, m}));
}

// The two conversions are checked as inverses on each day from the year -500 to 2500. The
// assertions stop the test at the first mismatch, since one slip would shift the days after it and
// flood the log.
TEST(BlocksCalendar, AgreesWithADayByDayWalk)
{
    // Both directions from the epoch, across the 100- and 400-year rules
    // (1700, 1800, 1900 common, 1600 and 2000 leap) and year 0.
    for (int dir : {1, -1}) {
        Date a{1970, 1, 1};
        // The step of z has the sign of dir, so the count falls below 0 for dates before 1970.
        for (long long z = 0; dir > 0 ? a.y <= 2500 : a.y >= -500; z += dir) {
            long long days = 0;
            ASSERT_EQ(kvt_blocks_days_from_civil(a.y, a.m, a.d, &days), KVT_BLOCKS_OK);
            ASSERT_EQ(days, z) << a.y << "-" << a.m << "-" << a.d;
            long long y = 0;
            int m = 0, d = 0;
            ASSERT_EQ(kvt_blocks_civil_from_days(z, &y, &m, &d), KVT_BLOCKS_OK);
            ASSERT_TRUE(y == a.y && m == a.m && d == a.d) << z;
            a = dir > 0 ? next(a) : previous(a);
        }
    }
    // Far years: 400-year eras of 146097 days.
    long long d0 = 0, d1 = 0;
    // Both dates are 1 March, 400 years apart, so the span holds 97 leap days wherever it starts:
    // 400 * 365 + 97 = 146097.
    ASSERT_EQ(kvt_blocks_days_from_civil(-KVT_BLOCKS_MAX_YEAR, 3, 1, &d0), KVT_BLOCKS_OK);
    ASSERT_EQ(kvt_blocks_days_from_civil(-KVT_BLOCKS_MAX_YEAR + 400, 3, 1, &d1), KVT_BLOCKS_OK);
    EXPECT_EQ(d1 - d0, 146097);
    long long y = 0;
    int m = 0, d = 0;
    ASSERT_EQ(kvt_blocks_civil_from_days(d0, &y, &m, &d), KVT_BLOCKS_OK);
    EXPECT_TRUE(y == -KVT_BLOCKS_MAX_YEAR && m == 3 && d == 1);
}

// Refusals on both sides: impossible dates going in, and day counts beyond the year limits coming
// out.
TEST(BlocksCalendar, RefusesDatesThatDoNotExist)
{
    struct Case {
        long long y;
        int m, d, status;
    } cases[] = {
        {2000, 2, 29, KVT_BLOCKS_OK},        {1900, 2, 29, KVT_BLOCKS_BAD_DATE},
        {2004, 2, 29, KVT_BLOCKS_OK},        {2001, 2, 29, KVT_BLOCKS_BAD_DATE},
        {2001, 4, 31, KVT_BLOCKS_BAD_DATE},  {2001, 12, 31, KVT_BLOCKS_OK},
        {2001, 0, 1, KVT_BLOCKS_BAD_DATE},   {2001, 13, 1, KVT_BLOCKS_BAD_DATE},
        {2001, 1, 0, KVT_BLOCKS_BAD_DATE},   {KVT_BLOCKS_MAX_YEAR + 1, 1, 1, KVT_BLOCKS_BAD_DATE},
        {-KVT_BLOCKS_MAX_YEAR - 1, 1, 1, KVT_BLOCKS_BAD_DATE},
    };
    for (const Case& c : cases) {
        // A marker value: a refused date must leave the output as it was, so 12345 has to survive
        // the call.
        long long days = 12345;
        EXPECT_EQ(kvt_blocks_days_from_civil(c.y, c.m, c.d, &days), c.status)
            << c.y << "-" << c.m << "-" << c.d;
        if (c.status != KVT_BLOCKS_OK) {
            EXPECT_EQ(days, 12345);
        }
    }
    long long y;
    int m, d;
    long long last = 0, first = 0;
    // The first and last representable days come from the module itself; one day further on either
    // side must then be refused, which pins the limits to the exact day.
    ASSERT_EQ(kvt_blocks_days_from_civil(KVT_BLOCKS_MAX_YEAR, 12, 31, &last), KVT_BLOCKS_OK);
    ASSERT_EQ(kvt_blocks_days_from_civil(-KVT_BLOCKS_MAX_YEAR, 1, 1, &first), KVT_BLOCKS_OK);
    EXPECT_EQ(kvt_blocks_civil_from_days(last, &y, &m, &d), KVT_BLOCKS_OK);
    EXPECT_EQ(kvt_blocks_civil_from_days(last + 1, &y, &m, &d), KVT_BLOCKS_BAD_DATE);
    EXPECT_EQ(kvt_blocks_civil_from_days(first, &y, &m, &d), KVT_BLOCKS_OK);
    EXPECT_EQ(kvt_blocks_civil_from_days(first - 1, &y, &m, &d), KVT_BLOCKS_BAD_DATE);
    EXPECT_EQ(kvt_blocks_days_from_civil(2000, 1, 1, nullptr), KVT_BLOCKS_NULL_POINTER);
    EXPECT_EQ(kvt_blocks_civil_from_days(0, &y, nullptr, &d), KVT_BLOCKS_NULL_POINTER);
}

// Initials and month numbers both describe one run of consecutive months, which may wrap past
// December: DJF starts at 12 and lasts 3. A run that skips a month (12,2), exceeds twelve months
// or fits more than one place in the year is refused.
TEST(BlocksRule, ParsesTheBlockNames)
{
    struct Case {
        const char* text;
        int status, kind, first, months;
    } cases[] = {
        {"year", KVT_BLOCKS_OK, KVT_BLOCKS_YEAR, 1, 12},
        {"water-year:10", KVT_BLOCKS_OK, KVT_BLOCKS_WATER_YEAR, 10, 12},
        {"water-year:1", KVT_BLOCKS_OK, KVT_BLOCKS_WATER_YEAR, 1, 12},
        {"water-year:09", KVT_BLOCKS_OK, KVT_BLOCKS_WATER_YEAR, 9, 12},
        {"season:DJF", KVT_BLOCKS_OK, KVT_BLOCKS_SEASON, 12, 3},
        {"season:JJA", KVT_BLOCKS_OK, KVT_BLOCKS_SEASON, 6, 3},
        {"season:ND", KVT_BLOCKS_OK, KVT_BLOCKS_SEASON, 11, 2},
        {"season:JFMAMJJASOND", KVT_BLOCKS_OK, KVT_BLOCKS_SEASON, 1, 12},
        {"season:12,1,2", KVT_BLOCKS_OK, KVT_BLOCKS_SEASON, 12, 3},
        {"season:7", KVT_BLOCKS_OK, KVT_BLOCKS_SEASON, 7, 1},
        {"water-year:13", KVT_BLOCKS_BAD_RULE, 0, 0, 0},
        {"water-year:0", KVT_BLOCKS_BAD_RULE, 0, 0, 0},
        {"water-year:", KVT_BLOCKS_BAD_RULE, 0, 0, 0},
        {"water-year:010", KVT_BLOCKS_BAD_RULE, 0, 0, 0},
        {"water-year:10x", KVT_BLOCKS_BAD_RULE, 0, 0, 0},
        {"Year", KVT_BLOCKS_BAD_RULE, 0, 0, 0},
        {"year ", KVT_BLOCKS_BAD_RULE, 0, 0, 0},
        {"season:J", KVT_BLOCKS_BAD_RULE, 0, 0, 0},   // January, June or July
        {"season:A", KVT_BLOCKS_BAD_RULE, 0, 0, 0},   // April or August
        {"season:DJ F", KVT_BLOCKS_BAD_RULE, 0, 0, 0},
        {"season:djf", KVT_BLOCKS_BAD_RULE, 0, 0, 0},
        {"season:DFJ", KVT_BLOCKS_BAD_RULE, 0, 0, 0},
        {"season:12,2", KVT_BLOCKS_BAD_RULE, 0, 0, 0},
        {"season:12,1,", KVT_BLOCKS_BAD_RULE, 0, 0, 0},
        {"season:1,2,3,4,5,6,7,8,9,10,11,12,1", KVT_BLOCKS_BAD_RULE, 0, 0, 0},
        {"season:", KVT_BLOCKS_BAD_RULE, 0, 0, 0},
        {"", KVT_BLOCKS_BAD_RULE, 0, 0, 0},
    };
    for (const Case& c : cases) {
        kvt_blocks_rule r{};
        // A marker no accepted rule has; a failed parse must leave it in place.
        r.kind = -7;
        ASSERT_EQ(kvt_blocks_rule_parse(c.text, &r), c.status) << c.text;
        if (c.status != KVT_BLOCKS_OK) {
            EXPECT_EQ(r.kind, -7) << c.text;
            // The zeros in the refused rows are fillers and are not compared.
            continue;
        }
        EXPECT_EQ(r.kind, c.kind) << c.text;
        EXPECT_EQ(r.first_month, c.first) << c.text;
        // The months field is compared for seasons alone; for the year kinds 12 stands in, so the
        // test makes no demand on what the parser leaves there.
        EXPECT_EQ(r.kind == KVT_BLOCKS_SEASON ? r.months : 12, c.months) << c.text;
        EXPECT_EQ(r.step, 0.0);
        EXPECT_EQ(r.min_coverage, KVT_BLOCKS_DEFAULT_COVERAGE);
    }
    kvt_blocks_rule r;
    EXPECT_EQ(kvt_blocks_rule_parse(nullptr, &r), KVT_BLOCKS_NULL_POINTER);
    EXPECT_EQ(kvt_blocks_rule_parse("year", nullptr), KVT_BLOCKS_NULL_POINTER);
}

// A daily record with gaps and missing values, values from a small
// generator; entries in `order` permuted where asked.
struct Record {
    // Parallel arrays: x[i] is the value at time t[i], a day count. A missing value is an entry
    // with NaN in x, whereas a gap has no entry at all.
    std::vector<double> t, x;
};

Record daily_record(long long y0, int m0, int d0, int days, bool shuffle)
{
    long long start = 0;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns a Record.
    EXPECT_EQ(kvt_blocks_days_from_civil(y0, m0, d0, &start), KVT_BLOCKS_OK);
    Record r;
    std::uint32_t s = 12345;
    for (int k = 0; k < days; ++k) {
        // Advanced before the gap test, so skipped days use up a number too. The fixed seed and
        // the wrapping unsigned arithmetic give the same record on each run.
        s = s * 1664525u + 1013904223u;
        // Drops the fifth stretch of 40 days in each 360: days 160 to 199, then 520 to 559, and so
        // on.
        if ((k / 40) % 9 == 4) {
            continue; // a gap of 40 days now and then
        }
        // Days inside a gap never reach this point, so t holds distinct times, as the maxima call
        // requires.
        r.t.push_back(static_cast<double>(start + k));
        // Ties on purpose: values on a coarse grid.
        r.x.push_back((s >> 29) == 0 ? NAN : static_cast<double>((s >> 8) % 50));
    }
    // A Fisher-Yates shuffle that swaps t and x at the same positions, so each value stays with
    // its time. The starting index needs a non-empty record.
    if (shuffle) {
        for (std::size_t i = r.t.size() - 1; i > 0; --i) {
            s = s * 1664525u + 1013904223u;
            const std::size_t j = s % (i + 1);
            std::swap(r.t[i], r.t[j]);
            std::swap(r.x[i], r.x[j]);
        }
    }
    return r;
}

// One expected block. present counts the values that are not NaN; while it is 0, max and time stay
// NaN, which is what the module must report for an empty block.
struct RefBlock {
    long long label;
    double start, end;
    std::size_t present = 0;
    double max = NAN, time = NAN;
};

// The blocks of `months` months from first_month: each cycle's months
// walked one by one, the label the year of the last; listed where they end
// after the earliest time and start at or before the latest.
std::vector<RefBlock> reference(const Record& r, int first, int months)
{
    // The range is searched for because the record may be shuffled. Times whose value is NaN count
    // towards it as well.
    double lo = INFINITY, hi = -INFINITY;
    for (double t : r.t) {
        lo = std::min(lo, t);
        hi = std::max(hi, t);
    }
    std::vector<RefBlock> out;
    // A range of years wide enough for the records used, yet inside the months that month_starts
    // holds, including blocks that run into the following year.
    for (long long y = 1895; y < 2025; ++y) {
        long long ly = y;
        int lm = first;
        // Takes months - 1 steps to reach the last month. For DJF of y = 1999 it goes 12, 1, 2, so
        // lm is 2 and the label ly is 2000.
        for (int k = 1; k < months; ++k) {
            if (++lm > 12) {
                lm = 1;
                ++ly;
            }
        }
        // The end is the first day after the block, so the month after the last one: February
        // gives 1 March of the same year, December gives 1 January of the next.
        const long long ey = lm == 12 ? ly + 1 : ly;
        const int em = lm == 12 ? 1 : lm + 1;
        RefBlock b;
        b.label = ly;
        b.start = first_of(y, first);
        b.end = first_of(ey, em);
        // Drops blocks outside the record. A block inside the range that has no values is still
        // listed, since the module is expected to report it.
        if (b.end <= lo || b.start > hi) {
            continue;
        }
        // Earliest first among equal maxima: visit in time order.
        std::vector<std::pair<double, double>> in;
        for (std::size_t i = 0; i < r.t.size(); ++i) {
            if (r.t[i] >= b.start && r.t[i] < b.end && !std::isnan(r.x[i])) {
                in.push_back({r.t[i], r.x[i]});
            }
        }
        // Pairs sort by time first, and the times are distinct, so the values do not affect the
        // order.
        std::sort(in.begin(), in.end());
        for (const auto& p : in) {
            // The first value is taken unconditionally, because a comparison with the initial NaN
            // is false. After that the strict comparison leaves the earlier of two equal maxima in
            // place.
            if (b.present++ == 0 || p.second > b.max) {
                b.max = p.second;
                b.time = p.first;
            }
        }
        out.push_back(b);
    }
    return out;
}

// Runs each record under each rule. The shuffled records must give the same blocks as a
// time-ordered walk, with index still pointing into the caller's own order.
TEST(BlocksMaxima, AgreeWithAWalkOfTheCalendar)
{
    struct Case {
        const char* rule;
        int first, months;
    } cases[] = {
        {"year", 1, 12},       {"water-year:10", 10, 12}, {"season:DJF", 12, 3},
        {"season:JJA", 6, 3},  {"season:2", 2, 1},        {"water-year:3", 3, 12},
    };
    // Starting mid-season and in January, sorted and not; 1900 (not a leap
    // year) and 2000 (one) inside.
    const Record records[] = {daily_record(1999, 7, 20, 2300, false),
                              daily_record(1899, 1, 15, 900, true),
                              daily_record(2000, 2, 10, 700, true)};
    for (const Record& rec : records) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.rule) + " from day " + std::to_string(rec.t[0]));
            kvt_blocks_rule rule;
            ASSERT_EQ(kvt_blocks_rule_parse(c.rule, &rule), KVT_BLOCKS_OK);
            // Replaces the default set by the parser, so that the cut-off can be checked in whole
            // numbers below.
            rule.min_coverage = 0.7;
            kvt_blocks got;
            ASSERT_EQ(kvt_blocks_maxima(rec.t.data(), rec.x.data(), rec.t.size(), &rule, &got),
                      KVT_BLOCKS_OK);
            // Neighbouring days dominate the differences, so the gaps of 40 days do not move the
            // median from 1.
            EXPECT_EQ(got.step, 1.0);
            EXPECT_EQ(got.step_inferred, 1);
            const std::vector<RefBlock> want = reference(rec, c.first, c.months);
            // Must stop the test on a mismatch, as the loop below indexes got.blocks by the wanted
            // count.
            ASSERT_EQ(got.n_blocks, want.size());
            std::size_t kept = 0;
            for (std::size_t b = 0; b < want.size(); ++b) {
                const kvt_block& g = got.blocks[b];
                const RefBlock& w = want[b];
                SCOPED_TRACE("block " + std::to_string(w.label));
                EXPECT_EQ(g.label, w.label);
                EXPECT_EQ(g.start, w.start);
                EXPECT_EQ(g.end, w.end);
                // With a step of one day the expected count is simply the length in days.
                EXPECT_EQ(g.expected, w.end - w.start);
                EXPECT_EQ(g.present, w.present);
                EXPECT_EQ(g.coverage, static_cast<double>(w.present) / (w.end - w.start));
                // present / days >= 0.7 in whole numbers
                const bool keep = 10 * static_cast<double>(w.present) >= 7 * (w.end - w.start);
                // For a year of 365 days the limit is 7 * 365 = 2555: 256 values give 2560 and are
                // kept, 255 give 2550 and are dropped.
                EXPECT_EQ(g.kept, keep ? 1 : 0);
                if (w.present == 0) {
                    EXPECT_TRUE(std::isnan(g.max) && std::isnan(g.time));
                    // An empty block has no entry to point to, so index is the largest size_t. The
                    // checks after the continue would use it as a subscript.
                    EXPECT_EQ(g.index, static_cast<std::size_t>(-1));
                    continue;
                }
                EXPECT_EQ(g.max, w.max);
                EXPECT_EQ(g.time, w.time);
                ASSERT_LT(g.index, rec.t.size());
                // Ties the index to the input as passed in, not to a sorted copy; the shuffled
                // records would expose the difference.
                EXPECT_EQ(rec.t[g.index], w.time);
                if (keep) {
                    // maxima holds the kept blocks alone, in block order, so kept runs behind b
                    // whenever a block is dropped.
                    ASSERT_LT(kept, got.n_kept);
                    EXPECT_EQ(got.maxima[kept++], w.max);
                }
            }
            EXPECT_EQ(kept, got.n_kept);
            kvt_blocks_free(&got);
        }
    }
}

// The completeness rule at its edge: a block of 365 or 366 days with
// exactly the fraction of its days present is kept, with one day fewer
// dropped.
TEST(BlocksMaxima, CoverageAtTheEdge)
{
    struct Case {
        long long year;
        int present;
        double min_coverage;
        int kept;
    } cases[] = {
        {2001, 292, 0.8, 1}, {2001, 291, 0.8, 0},  // 292 / 365 = 0.8
        {2004, 293, 0.8, 1}, {2004, 292, 0.8, 0},  // 0.8 * 366 = 292.8
        {2004, 183, 0.5, 1}, {2004, 182, 0.5, 0},  // 183 / 366 = 0.5
        {2001, 365, 1.0, 1}, {2001, 364, 1.0, 0},
        {2001, 1, 0.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + ": " + std::to_string(c.present));
        long long first = 0;
        ASSERT_EQ(kvt_blocks_days_from_civil(c.year, 1, 1, &first), KVT_BLOCKS_OK);
        std::vector<double> t, x;
        for (int k = 0; k < c.present; ++k) {
            // Doubling k modulo an odd number visits distinct days out of order. With 5 present
            // the offsets are 0, 2, 4, 1, 3; with 4 the modulus is still 5 and they are 0, 2, 4,
            // 1, leaving out day 3. The offsets stay within the year, so the record has exactly
            // c.present days in one block.
            t.push_back(static_cast<double>(first + 2 * k % (c.present | 1)));
            x.push_back(k);
        }
        kvt_blocks_rule rule{};
        rule.kind = KVT_BLOCKS_YEAR;
        // Given rather than inferred, because the row with a single day has no difference to infer
        // a step from.
        rule.step = 1;
        rule.min_coverage = c.min_coverage;
        kvt_blocks got;
        ASSERT_EQ(kvt_blocks_maxima(t.data(), x.data(), t.size(), &rule, &got), KVT_BLOCKS_OK);
        ASSERT_EQ(got.n_blocks, 1u);
        EXPECT_EQ(got.blocks[0].expected, leap(c.year) ? 366 : 365);
        EXPECT_EQ(got.blocks[0].kept, c.kept);
        EXPECT_EQ(got.n_kept, static_cast<std::size_t>(c.kept));
        EXPECT_EQ(got.step_inferred, 0);
        kvt_blocks_free(&got);
    }
}

// An hourly record: the step inferred as 1/24 day from a record with gaps,
// each day's blocks of 24 steps, and a tie kept at its first time.
TEST(BlocksMaxima, HourlyRecordAndGivenBounds)
{
    std::vector<double> t, x;
    for (int h = 0; h < 24 * 4; ++h) {
        // Removes hours 20 to 23 of days 0 and 1; days 2 and 3 stay whole.
        if (h % 24 >= 20 && h < 48) {
            continue; // the first two days lose 4 hours each: 20 of 24 present
        }
        t.push_back(10957.0 + h / 24.0); // from 2000-01-01
        // The maximum 7 occurs at hours 5 and 9 of each day, above the other values of 0 to 2, to
        // test the tie.
        x.push_back(h % 24 == 5 || h % 24 == 9 ? 7.0 : h % 3);
    }
    // Six bounds make five blocks. The record ends before 10961, so the last block is empty, and
    // it must still be listed.
    const double bounds[] = {10957.0, 10958.0, 10959.0, 10960.0, 10961.0, 10962.0};
    kvt_blocks_rule rule{};
    rule.kind = KVT_BLOCKS_BOUNDS;
    rule.bounds = bounds;
    rule.n_bounds = 6;
    // Exactly the coverage of the first two days, which are therefore kept at equality.
    rule.min_coverage = 20.0 / 24.0;
    kvt_blocks got;
    ASSERT_EQ(kvt_blocks_maxima(t.data(), x.data(), t.size(), &rule, &got), KVT_BLOCKS_OK);
    // The differences of the times carry their rounding (a few 1e-12).
    EXPECT_NEAR(got.step, 1.0 / 24.0, 1e-9);
    ASSERT_EQ(got.n_blocks, 5u);
    const int kept[] = {1, 1, 1, 1, 0}; // the last has no values
    for (int b = 0; b < 5; ++b) {
        // Blocks from given bounds have no year, so the label is the position, counted from 0.
        EXPECT_EQ(got.blocks[b].label, b);
        // Wanted exactly, although the inferred step is only close to 1/24.
        EXPECT_EQ(got.blocks[b].expected, 24.0);
        EXPECT_EQ(got.blocks[b].kept, kept[b]) << b;
    }
    EXPECT_EQ(got.blocks[0].present, 20u);
    EXPECT_EQ(got.blocks[2].present, 24u);
    EXPECT_EQ(got.blocks[1].time, 10957.0 + 29 / 24.0); // hour 5 of day 1, not hour 9
    EXPECT_EQ(got.n_kept, 4u);
    // The next double above 20/24. The two days with 20 hours now fall short, and the kept count
    // drops from 4 to 2.
    rule.min_coverage = std::nextafter(20.0 / 24.0, 1.0);
    // The first result is released before got is filled again.
    kvt_blocks_free(&got);
    ASSERT_EQ(kvt_blocks_maxima(t.data(), x.data(), t.size(), &rule, &got), KVT_BLOCKS_OK);
    EXPECT_EQ(got.n_kept, 2u);
    kvt_blocks_free(&got);
}

// The step: the lower median of the differences, or the one given.
TEST(BlocksMaxima, StepIsTheLowerMedianOfTheDifferences)
{
    struct Case {
        std::vector<double> t;
        double given, step;
    } cases[] = {
        {{0, 1, 3}, 0, 1},           // differences 1, 2
        {{0, 1, 3, 6}, 0, 2},        // 1, 2, 3
        {{6, 0, 3, 1}, 0, 2},        // the same, unsorted
        {{0, 1, 3, 6, 10}, 0, 2},    // 1, 2, 3, 4
        {{0, 1, 3}, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        // Zeroed fields suffice here: the rule acts as the calendar year, as the label 1972 below
        // confirms, and a step of 0 asks for inference.
        kvt_blocks_rule rule{};
        rule.step = c.given;
        const std::vector<double> x(c.t.size(), 1.0);
        std::vector<double> t = c.t;
        // Moves the times inside one leap year without changing their differences, so the median
        // is unaffected.
        for (double& v : t) {
            v += 730; // 1972-01-01, a year of 366 days
        }
        kvt_blocks got;
        ASSERT_EQ(kvt_blocks_maxima(t.data(), x.data(), t.size(), &rule, &got), KVT_BLOCKS_OK);
        EXPECT_EQ(got.step, c.step) << c.t.size();
        EXPECT_EQ(got.step_inferred, c.given == 0 ? 1 : 0);
        ASSERT_EQ(got.n_blocks, 1u);
        EXPECT_EQ(got.blocks[0].label, 1972);
        // The steps in the table divide 366 evenly, giving 366, 183 or 732, so no rounding enters.
        EXPECT_EQ(got.blocks[0].expected, 366 / c.step);
        kvt_blocks_free(&got);
    }
    // 365 days of steps of 3 days: 121.67 steps, expected 122.
    const double t[] = {365, 368};
    kvt_blocks_rule rule{};
    rule.step = 3;
    kvt_blocks got;
    // The times serve as values too, since only the expected count matters here.
    ASSERT_EQ(kvt_blocks_maxima(t, t, 2, &rule, &got), KVT_BLOCKS_OK);
    ASSERT_EQ(got.n_blocks, 1u);
    EXPECT_EQ(got.blocks[0].expected, 122);
    kvt_blocks_free(&got);
}

// Each row breaks one rule. For a bad time, value or bound, index names the offending position;
// for a duplicate it is the later one in the caller's order, so {5, 1, 3, 1} gives 3.
TEST(BlocksMaxima, RefusesBadInput)
{
    const double nan = NAN, inf = INFINITY;
    struct Case {
        const char* what;
        std::vector<double> t, x;
        int kind;
        double step, min_coverage;
        std::vector<double> bounds;
        int status;
        std::size_t index;
    } cases[] = {
        {"NaN time", {1, nan, 3}, {1, 2, 3}, KVT_BLOCKS_YEAR, 0, 0.8, {}, KVT_BLOCKS_BAD_TIME, 1},
        {"infinite time", {1, 2, -inf}, {1, 2, 3}, KVT_BLOCKS_YEAR, 0, 0.8, {}, KVT_BLOCKS_BAD_TIME, 2},
        {"far time", {1, 1.0000001e7}, {1, 2}, KVT_BLOCKS_YEAR, 0, 0.8, {}, KVT_BLOCKS_BAD_TIME, 1},
        {"infinite value", {1, 2, 3}, {1, inf, 3}, KVT_BLOCKS_YEAR, 0, 0.8, {}, KVT_BLOCKS_BAD_VALUE, 1},
        {"duplicate", {5, 1, 3, 1}, {1, 2, 3, 4}, KVT_BLOCKS_YEAR, 0, 0.8, {}, KVT_BLOCKS_DUPLICATE_TIME, 3},
        {"sorted duplicate", {1, 2, 2, 3}, {1, 2, 3, 4}, KVT_BLOCKS_YEAR, 0, 0.8, {}, KVT_BLOCKS_DUPLICATE_TIME, 2},
        {"one time", {1}, {1}, KVT_BLOCKS_YEAR, 0, 0.8, {}, KVT_BLOCKS_NO_STEP, 0},
        {"coverage above 1", {1, 2}, {1, 2}, KVT_BLOCKS_YEAR, 0, 1.5, {}, KVT_BLOCKS_BAD_RULE, 0},
        {"coverage NaN", {1, 2}, {1, 2}, KVT_BLOCKS_YEAR, 0, nan, {}, KVT_BLOCKS_BAD_RULE, 0},
        {"negative step", {1, 2}, {1, 2}, KVT_BLOCKS_YEAR, -1, 0.8, {}, KVT_BLOCKS_BAD_RULE, 0},
        {"infinite step", {1, 2}, {1, 2}, KVT_BLOCKS_YEAR, inf, 0.8, {}, KVT_BLOCKS_BAD_RULE, 0},
        {"unknown kind", {1, 2}, {1, 2}, 9, 0, 0.8, {}, KVT_BLOCKS_BAD_RULE, 0},
        {"one bound", {1, 2}, {1, 2}, KVT_BLOCKS_BOUNDS, 0, 0.8, {0}, KVT_BLOCKS_BAD_BOUNDS, 0},
        {"equal bounds", {1, 2}, {1, 2}, KVT_BLOCKS_BOUNDS, 0, 0.8, {0, 3, 3}, KVT_BLOCKS_BAD_BOUNDS, 2},
        {"NaN bound", {1, 2}, {1, 2}, KVT_BLOCKS_BOUNDS, 0, 0.8, {0, nan}, KVT_BLOCKS_BAD_BOUNDS, 1},
    };
    for (const Case& c : cases) {
        kvt_blocks_rule rule{};
        rule.kind = c.kind;
        rule.step = c.step;
        rule.min_coverage = c.min_coverage;
        rule.bounds = c.bounds.data();
        rule.n_bounds = c.bounds.size();
        kvt_blocks got;
        EXPECT_EQ(kvt_blocks_maxima(c.t.data(), c.x.data(), c.t.size(), &rule, &got), c.status)
            << c.what;
        EXPECT_EQ(got.index, c.index) << c.what;
        // A refusal must leave an empty result with null pointers, even though got was not
        // initialised, and freeing it afterwards must be allowed.
        EXPECT_TRUE(got.n_blocks == 0 && got.blocks == nullptr && got.maxima == nullptr) << c.what;
        kvt_blocks_free(&got);
    }
    kvt_blocks_rule bad_month{};
    // A season longer than a year, built by hand because the parser would not produce it.
    bad_month.kind = KVT_BLOCKS_SEASON;
    bad_month.first_month = 12;
    bad_month.months = 13;
    kvt_blocks got;
    const double t[] = {1, 2};
    EXPECT_EQ(kvt_blocks_maxima(t, t, 2, &bad_month, &got), KVT_BLOCKS_BAD_RULE);
    // The rule is still the bad one, so these calls also fix the order of the checks: a null
    // pointer is reported ahead of a bad rule.
    EXPECT_EQ(kvt_blocks_maxima(nullptr, t, 2, &bad_month, &got), KVT_BLOCKS_NULL_POINTER);
    EXPECT_EQ(kvt_blocks_maxima(t, t, 2, nullptr, &got), KVT_BLOCKS_NULL_POINTER);
    EXPECT_EQ(kvt_blocks_maxima(t, t, 2, &bad_month, nullptr), KVT_BLOCKS_NULL_POINTER);
    // No entries with a step given: no blocks, a success.
    kvt_blocks_rule year{};
    year.step = 1;
    // Null arrays are accepted when the count is 0. The step has to be given, as there are no
    // times to infer it from.
    EXPECT_EQ(kvt_blocks_maxima(nullptr, nullptr, 0, &year, &got), KVT_BLOCKS_OK);
    EXPECT_EQ(got.n_blocks, 0u);
    kvt_blocks_free(&got);
    kvt_blocks_free(nullptr);
    // Relies on the status codes being consecutive from KVT_BLOCKS_OK to KVT_BLOCKS_BAD_DATE; a
    // code added after the last one needs this bound and the check below moved.
    for (int s = KVT_BLOCKS_OK; s <= KVT_BLOCKS_BAD_DATE; ++s) {
        EXPECT_STRNE(kvt_blocks_status_message(s), "unknown status") << s;
    }
    EXPECT_STREQ(kvt_blocks_status_message(KVT_BLOCKS_BAD_DATE + 1), "unknown status");
}

} // namespace
