// SPDX-License-Identifier: MIT
/* blocks.cpp
 *
 * Block maxima of a raw record: the maximum of each calendar year, water
 * year, season or caller-given interval, with the blocks too incomplete to
 * count dropped, and the proleptic Gregorian calendar that cuts them.
 *
 * Method:
 *   1. Calendar.  A date is turned into a day count with the year started in
 *      March (so that the leap day ends it) and split into 400-year eras of
 *      146097 days: within an era, day of era = 365 yoe + yoe/4 - yoe/100 +
 *      day of year, the day of year of month mp (March = 0) being
 *      (153 mp + 2) / 5 + d - 1, the lengths 31 30 31 30 31 of each five
 *      months from March spread evenly.  The inverse divides the day of era
 *      back into years, the corrections for the 4-, 100- and 400-year rules
 *      removed first.  Integer arithmetic only, floor division for
 *      negative years: exact for every date it accepts.
 *   2. Blocks.  Months are counted from year 0 (M = 12 y + m - 1); a
 *      calendar block k is the months [12 k + first - 1, 12 k + first - 1 +
 *      months), so years, water years and seasons are one case, and a time's
 *      block follows from its month by floor division.  Their ends are the
 *      day counts of the months' first days, whole numbers, which every time
 *      compares with exactly.
 *   3. One pass over the times in increasing order (the order of the input
 *      where it is sorted, else a sorted copy of the indices) assigns each to
 *      its block, counts the values present and keeps the first largest.
 *   4. Step.  rule->step, or the lower median of the positive differences of
 *      consecutive times (nth_element on a copy): the regular spacing of a
 *      record with gaps, as long as at most half its differences are gaps.
 *   5. Completeness.  expected = max(1, round((end - start) / step)),
 *      coverage = present / expected, kept where coverage >= min_coverage:
 *      at an exact fraction (292 / 365 = 0.8) the rounded quotient and the
 *      rounded fraction are the same double, so the edge is kept.
 *
 * Special cases:
 *   n = 0 with a step given: no blocks (with step 0: KVT_BLOCKS_NO_STEP).
 *   a value NaN: missing; its time counts for the step only.
 *   a season's time outside its months, a time outside the bounds: ignored.
 *   a block without values: listed, dropped, coverage 0, max NaN.
 *
 * Accuracy: exact.  Dates are integers; boundaries are whole days compared
 * with the times as given; coverage is one division of two whole numbers.
 */
#include "../cdf/ieee_guard.h"
#include "kvt_blocks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

typedef long long i64;

i64 floor_div(i64 a, i64 b)
{
    const i64 q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

bool is_leap(i64 y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int month_length(i64 y, int m)
{
    static const unsigned char lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return lengths[m - 1] + (m == 2 && is_leap(y));
}

// Days since 1970-01-01 of a valid date.
i64 days_from_civil(i64 y, int m, int d)
{
    const i64 ym = y - (m <= 2);            // the year, started in March
    const i64 era = floor_div(ym, 400);
    const i64 yoe = ym - era * 400;         // [0, 399]
    const i64 mp = (m + 9) % 12;            // March = 0
    const i64 doy = (153 * mp + 2) / 5 + d - 1;
    const i64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;     // 719468: 0000-03-01 to 1970-01-01
}

void civil_from_days(i64 z, i64* y, int* m, int* d)
{
    z += 719468;
    const i64 era = floor_div(z, 146097);
    const i64 doe = z - era * 146097;                                      // [0, 146096]
    const i64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365; // [0, 399]
    const i64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const i64 mp = (5 * doy + 2) / 153;
    *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *y = yoe + era * 400 + (*m <= 2);
}

// The first day of month M counted from January of year 0.
double month_start(i64 M)
{
    const i64 y = floor_div(M, 12);
    return static_cast<double>(days_from_civil(y, static_cast<int>(M - 12 * y + 1), 1));
}

// The month count of the day holding time t.
i64 month_of(double t)
{
    i64 y = 0;
    int m = 0, d = 0;
    civil_from_days(static_cast<i64>(std::floor(t)), &y, &m, &d);
    return 12 * y + m - 1;
}

bool bad_time(double t)
{
    return !(std::fabs(t) <= KVT_BLOCKS_MAX_TIME); // NaN too
}

void clear(kvt_blocks* out)
{
    out->n_blocks = 0;
    out->blocks = nullptr;
    out->n_kept = 0;
    out->maxima = nullptr;
    out->step = NAN;
    out->step_inferred = 0;
    out->min_coverage = NAN;
    out->index = 0;
}

int fail(kvt_blocks* out, int status, size_t index)
{
    kvt_blocks_free(out);
    out->index = index;
    return status;
}

int check_rule(const kvt_blocks_rule* r)
{
    if (!(r->min_coverage >= 0 && r->min_coverage <= 1) || !(r->step >= 0) ||
        !std::isfinite(r->step)) {
        return KVT_BLOCKS_BAD_RULE;
    }
    switch (r->kind) {
    case KVT_BLOCKS_YEAR:
    case KVT_BLOCKS_BOUNDS:
        return KVT_BLOCKS_OK;
    case KVT_BLOCKS_WATER_YEAR:
        return r->first_month >= 1 && r->first_month <= 12 ? KVT_BLOCKS_OK : KVT_BLOCKS_BAD_RULE;
    case KVT_BLOCKS_SEASON:
        return r->first_month >= 1 && r->first_month <= 12 && r->months >= 1 && r->months <= 12
                   ? KVT_BLOCKS_OK
                   : KVT_BLOCKS_BAD_RULE;
    default:
        return KVT_BLOCKS_BAD_RULE;
    }
}

} // namespace

extern "C" {

KVT_API const char* kvt_blocks_status_message(int status) KVT_NOEXCEPT
{
    switch (status) {
    case KVT_BLOCKS_OK: return "success";
    case KVT_BLOCKS_NULL_POINTER: return "a required pointer is NULL";
    case KVT_BLOCKS_BAD_TIME: return "a time is NaN, infinite or out of range";
    case KVT_BLOCKS_DUPLICATE_TIME: return "two entries have the same time";
    case KVT_BLOCKS_BAD_VALUE: return "a value is infinite";
    case KVT_BLOCKS_BAD_RULE: return "not a block rule";
    case KVT_BLOCKS_BAD_BOUNDS: return "block boundaries not increasing finite times (at least two)";
    case KVT_BLOCKS_NO_STEP: return "fewer than two distinct times: the time step cannot be inferred";
    case KVT_BLOCKS_NO_MEMORY: return "out of memory";
    case KVT_BLOCKS_BAD_DATE: return "no such date";
    default: return "unknown status";
    }
}

KVT_API void kvt_blocks_free(kvt_blocks* blocks) KVT_NOEXCEPT
{
    if (blocks == nullptr) {
        return;
    }
    std::free(blocks->blocks);
    std::free(blocks->maxima);
    clear(blocks);
}

KVT_API int kvt_blocks_days_from_civil(long long y, int m, int d, long long* days) KVT_NOEXCEPT
{
    if (days == nullptr) {
        return KVT_BLOCKS_NULL_POINTER;
    }
    if (y < -KVT_BLOCKS_MAX_YEAR || y > KVT_BLOCKS_MAX_YEAR || m < 1 || m > 12 || d < 1 ||
        d > month_length(y, m)) {
        return KVT_BLOCKS_BAD_DATE;
    }
    *days = days_from_civil(y, m, d);
    return KVT_BLOCKS_OK;
}

KVT_API int kvt_blocks_civil_from_days(long long days, long long* y, int* m, int* d) KVT_NOEXCEPT
{
    if (y == nullptr || m == nullptr || d == nullptr) {
        return KVT_BLOCKS_NULL_POINTER;
    }
    if (days < days_from_civil(-KVT_BLOCKS_MAX_YEAR, 1, 1) ||
        days > days_from_civil(KVT_BLOCKS_MAX_YEAR, 12, 31)) {
        return KVT_BLOCKS_BAD_DATE;
    }
    civil_from_days(days, y, m, d);
    return KVT_BLOCKS_OK;
}

KVT_API int kvt_blocks_rule_parse(const char* text, kvt_blocks_rule* rule) KVT_NOEXCEPT
{
    if (text == nullptr || rule == nullptr) {
        return KVT_BLOCKS_NULL_POINTER;
    }
    kvt_blocks_rule r;
    r.kind = KVT_BLOCKS_YEAR;
    r.first_month = 1;
    r.months = 12;
    r.bounds = nullptr;
    r.n_bounds = 0;
    r.step = 0;
    r.min_coverage = KVT_BLOCKS_DEFAULT_COVERAGE;
    // A month number 1..12 at *p, without sign or leading zero beyond "0M";
    // advances p.
    auto month_number = [](const char** p) {
        int v = 0, digits = 0;
        while (**p >= '0' && **p <= '9' && digits < 3) {
            v = 10 * v + (**p - '0');
            ++*p;
            ++digits;
        }
        return digits > 0 && digits <= 2 && v >= 1 && v <= 12 ? v : 0;
    };
    if (std::strcmp(text, "year") == 0) {
        *rule = r;
        return KVT_BLOCKS_OK;
    }
    if (std::strncmp(text, "water-year:", 11) == 0) {
        const char* p = text + 11;
        const int m = month_number(&p);
        if (m == 0 || *p != '\0') {
            return KVT_BLOCKS_BAD_RULE;
        }
        r.kind = KVT_BLOCKS_WATER_YEAR;
        r.first_month = m;
        *rule = r;
        return KVT_BLOCKS_OK;
    }
    if (std::strncmp(text, "season:", 7) != 0) {
        return KVT_BLOCKS_BAD_RULE;
    }
    const char* p = text + 7;
    r.kind = KVT_BLOCKS_SEASON;
    if (*p >= '0' && *p <= '9') {
        // Month numbers, each the one after the previous.
        int first = 0, last = 0, count = 0;
        for (;;) {
            const int m = month_number(&p);
            if (m == 0 || (count > 0 && m != last % 12 + 1) || count == 12) {
                return KVT_BLOCKS_BAD_RULE;
            }
            first = count == 0 ? m : first;
            last = m;
            ++count;
            if (*p == '\0') {
                break;
            }
            if (*p != ',') {
                return KVT_BLOCKS_BAD_RULE;
            }
            ++p;
        }
        r.first_month = first;
        r.months = count;
        *rule = r;
        return KVT_BLOCKS_OK;
    }
    // Initials: the one start in the year's cycle at which they match.
    static const char initials[] = "JFMAMJJASOND";
    const size_t len = std::strlen(p);
    if (len < 1 || len > 12) {
        return KVT_BLOCKS_BAD_RULE;
    }
    int found = 0, matches = 0;
    for (int start = 0; start < 12; ++start) {
        bool ok = true;
        for (size_t k = 0; k < len && ok; ++k) {
            ok = p[k] == initials[(static_cast<size_t>(start) + k) % 12];
        }
        if (ok) {
            found = start + 1;
            ++matches;
        }
    }
    if (matches != 1) {
        return KVT_BLOCKS_BAD_RULE;
    }
    r.first_month = found;
    r.months = static_cast<int>(len);
    *rule = r;
    return KVT_BLOCKS_OK;
}

KVT_API int kvt_blocks_maxima(const double* t, const double* x, size_t n,
                              const kvt_blocks_rule* rule, kvt_blocks* out) KVT_NOEXCEPT
{
    if (out == nullptr) {
        return KVT_BLOCKS_NULL_POINTER;
    }
    clear(out);
    if (rule == nullptr || (n > 0 && (t == nullptr || x == nullptr))) {
        return KVT_BLOCKS_NULL_POINTER;
    }
    if (check_rule(rule) != KVT_BLOCKS_OK) {
        return KVT_BLOCKS_BAD_RULE;
    }
    const bool by_bounds = rule->kind == KVT_BLOCKS_BOUNDS;
    if (by_bounds) {
        if (rule->bounds == nullptr && rule->n_bounds > 0) {
            return KVT_BLOCKS_NULL_POINTER;
        }
        if (rule->n_bounds < 2) {
            return fail(out, KVT_BLOCKS_BAD_BOUNDS, 0);
        }
        for (size_t i = 0; i < rule->n_bounds; ++i) {
            if (bad_time(rule->bounds[i]) || (i > 0 && !(rule->bounds[i] > rule->bounds[i - 1]))) {
                return fail(out, KVT_BLOCKS_BAD_BOUNDS, i);
            }
        }
    }
    bool sorted = true;
    for (size_t i = 0; i < n; ++i) {
        if (bad_time(t[i])) {
            return fail(out, KVT_BLOCKS_BAD_TIME, i);
        }
        sorted = sorted && (i == 0 || t[i] > t[i - 1]);
    }
    for (size_t i = 0; i < n; ++i) {
        if (std::isinf(x[i])) {
            return fail(out, KVT_BLOCKS_BAD_VALUE, i);
        }
    }
    // The order of the times: the input's, or a sorted copy of the indices.
    size_t* order = nullptr;
    if (!sorted) {
        order = static_cast<size_t*>(std::malloc(n * sizeof(size_t)));
        if (order == nullptr) {
            return fail(out, KVT_BLOCKS_NO_MEMORY, 0);
        }
        for (size_t i = 0; i < n; ++i) {
            order[i] = i;
        }
        std::sort(order, order + n, [t](size_t a, size_t b) {
            return t[a] < t[b] || (t[a] == t[b] && a < b);
        });
        for (size_t i = 1; i < n; ++i) {
            if (t[order[i]] == t[order[i - 1]]) {
                const size_t later = order[i];
                std::free(order);
                return fail(out, KVT_BLOCKS_DUPLICATE_TIME, later);
            }
        }
    }
    auto at = [order](size_t k) { return order ? order[k] : k; };

    double step = rule->step;
    if (step == 0) {
        if (n < 2) {
            std::free(order);
            return fail(out, KVT_BLOCKS_NO_STEP, 0);
        }
        double* gaps = static_cast<double*>(std::malloc((n - 1) * sizeof(double)));
        if (gaps == nullptr) {
            std::free(order);
            return fail(out, KVT_BLOCKS_NO_MEMORY, 0);
        }
        for (size_t k = 1; k < n; ++k) {
            gaps[k - 1] = t[at(k)] - t[at(k - 1)];
        }
        const size_t mid = (n - 2) / 2; // the lower median of n - 1 differences
        std::nth_element(gaps, gaps + mid, gaps + (n - 1));
        step = gaps[mid];
        std::free(gaps);
        out->step_inferred = 1;
    }

    // The blocks from the earliest time to the latest (calendar), or the bounds.
    const int first = rule->kind == KVT_BLOCKS_YEAR ? 1 : rule->first_month;
    const int months = rule->kind == KVT_BLOCKS_SEASON ? rule->months : 12;
    i64 k0 = 0, k1 = -1;
    if (by_bounds) {
        k1 = static_cast<i64>(rule->n_bounds) - 2;
    } else if (n > 0) {
        const i64 off = first - 1;
        k0 = floor_div(month_of(t[at(0)]) - off, 12);
        if (month_start(12 * k0 + off + months) <= t[at(0)]) {
            ++k0; // the earliest time is after its cycle's season
        }
        k1 = floor_div(month_of(t[at(n - 1)]) - off, 12);
    }
    const size_t count = k1 >= k0 ? static_cast<size_t>(k1 - k0 + 1) : 0;
    kvt_block* blocks = nullptr;
    double* maxima = nullptr;
    if (count > 0) {
        blocks = static_cast<kvt_block*>(std::malloc(count * sizeof(kvt_block)));
        maxima = static_cast<double*>(std::malloc(count * sizeof(double)));
        if (blocks == nullptr || maxima == nullptr) {
            std::free(blocks);
            std::free(maxima);
            std::free(order);
            return fail(out, KVT_BLOCKS_NO_MEMORY, 0);
        }
    }
    size_t k = 0; // the next time in increasing order
    size_t kept = 0;
    for (size_t b = 0; b < count; ++b) {
        kvt_block& blk = blocks[b];
        if (by_bounds) {
            blk.label = static_cast<long long>(b);
            blk.start = rule->bounds[b];
            blk.end = rule->bounds[b + 1];
        } else {
            const i64 m0 = 12 * (k0 + static_cast<i64>(b)) + first - 1;
            blk.label = floor_div(m0 + months - 1, 12);
            blk.start = month_start(m0);
            blk.end = month_start(m0 + months);
        }
        blk.present = 0;
        blk.max = NAN;
        blk.time = NAN;
        blk.index = static_cast<size_t>(-1);
        while (k < n && t[at(k)] < blk.start) {
            ++k; // before the block: outside the season or the bounds
        }
        for (; k < n && t[at(k)] < blk.end; ++k) {
            const size_t i = at(k);
            if (std::isnan(x[i])) {
                continue;
            }
            if (blk.present == 0 || x[i] > blk.max) {
                blk.max = x[i];
                blk.time = t[i];
                blk.index = i;
            }
            ++blk.present;
        }
        blk.expected = std::max(1.0, std::floor((blk.end - blk.start) / step + 0.5));
        blk.coverage = static_cast<double>(blk.present) / blk.expected;
        blk.kept = blk.present > 0 && blk.coverage >= rule->min_coverage;
        if (blk.kept) {
            maxima[kept++] = blk.max;
        }
    }
    std::free(order);
    out->n_blocks = count;
    out->blocks = blocks;
    out->n_kept = kept;
    out->maxima = maxima;
    out->step = step;
    out->min_coverage = rule->min_coverage;
    return KVT_BLOCKS_OK;
}

} // extern "C"
