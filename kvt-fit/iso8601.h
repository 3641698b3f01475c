// SPDX-License-Identifier: MIT
// kvt-fit's times: ISO 8601 calendar dates and date-times in UTC,
//
//   YYYY-MM-DD[THH:MM[:SS[.fff...]]][Z]
//
// read strictly: four-digit years, two-digit fields, a date that exists (the
// library's proleptic Gregorian calendar), hours 00-23, minutes and seconds
// 00-59, any number of decimals (at least one after a point), 'Z' or nothing
// at the end (a time zone offset is refused: times are UTC), spaces and tabs
// around the whole.  The result is days since 1970-01-01 00:00 UTC, the
// library's time (kvt_blocks.h).
#ifndef KVT_FIT_ISO8601_H
#define KVT_FIT_ISO8601_H

#include <kvt_blocks.h>

#include <string>
#include <string_view>

namespace kvt_fit_cli {

// True with *days set; false with *why saying what is wrong and where (the
// character position from 1 within the field, spaces trimmed).
inline bool parse_iso8601(std::string_view s, double* days, std::string* why)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    std::size_t p = 0;
    auto at = [&](const std::string& what) {
        *why = what + " at character " + std::to_string(p + 1);
        return false;
    };
    // `count` digits at p, into *v; p stays at their start where they are not.
    auto digits = [&](int count, int* v) {
        *v = 0;
        const std::size_t start = p;
        for (int k = 0; k < count; ++k, ++p) {
            if (p >= s.size() || s[p] < '0' || s[p] > '9') {
                p = start;
                return false;
            }
            *v = 10 * *v + (s[p] - '0');
        }
        return true;
    };
    auto expect = [&](char c) {
        if (p < s.size() && s[p] == c) {
            ++p;
            return true;
        }
        return false;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    if (!digits(4, &y)) {
        return at("expected a four-digit year");
    }
    if (!expect('-')) {
        return at("expected '-'");
    }
    const std::size_t month_at = p;
    if (!digits(2, &mo)) {
        return at("expected a two-digit month");
    }
    if (!expect('-')) {
        return at("expected '-'");
    }
    const std::size_t day_at = p;
    if (!digits(2, &d)) {
        return at("expected a two-digit day");
    }
    long long day_count = 0;
    if (mo < 1 || mo > 12) {
        p = month_at;
        return at("no month " + std::to_string(mo));
    }
    if (kvt_blocks_days_from_civil(y, mo, d, &day_count) != KVT_BLOCKS_OK) {
        p = day_at;
        return at("no day " + std::to_string(d) + " in that month");
    }
    double seconds = 0;
    if (expect('T')) {
        const std::size_t hour_at = p;
        if (!digits(2, &h)) {
            return at("expected a two-digit hour");
        }
        if (h > 23) {
            p = hour_at;
            return at("no hour " + std::to_string(h));
        }
        if (!expect(':')) {
            return at("expected ':'");
        }
        const std::size_t minute_at = p;
        if (!digits(2, &mi)) {
            return at("expected two-digit minutes");
        }
        if (mi > 59) {
            p = minute_at;
            return at("no minute " + std::to_string(mi));
        }
        if (expect(':')) {
            const std::size_t second_at = p;
            if (!digits(2, &sec)) {
                return at("expected two-digit seconds");
            }
            if (sec > 59) {
                p = second_at;
                return at("no second " + std::to_string(sec));
            }
            seconds = sec;
            if (expect('.')) {
                // The decimals as one integer over a power of ten, both exact
                // doubles for up to 15 digits; further digits are read but
                // cannot move a time by more than its rounding.
                double num = 0, den = 1;
                const std::size_t first = p;
                for (; p < s.size() && s[p] >= '0' && s[p] <= '9'; ++p) {
                    if (p - first < 15) {
                        num = 10 * num + (s[p] - '0');
                        den *= 10;
                    }
                }
                if (p == first) {
                    return at("expected decimals after '.'");
                }
                seconds += num / den;
            }
        }
        seconds += 3600.0 * h + 60.0 * mi;
    }
    expect('Z');
    if (p != s.size()) {
        return at(p == 10 ? "expected 'T', 'Z' or the end" : "expected the end");
    }
    *days = static_cast<double>(day_count) + seconds / 86400.0;
    return true;
}

} // namespace kvt_fit_cli

#endif // KVT_FIT_ISO8601_H
