// SPDX-License-Identifier: MIT
/*
 * kvt_blocks.h - block maxima of a raw record (daily, hourly, with gaps),
 * the sample that kvt_fit.h fits.
 *
 * This header is plain C99 and C++11; it declares functions with C linkage.
 *
 *   kvt_blocks_maxima           the maximum of each block of a record, with the
 *                               completeness rule applied (since 1.4)
 *   kvt_blocks_free             frees what kvt_blocks_maxima allocated
 *   kvt_blocks_rule_parse       a block rule from text: "year", "water-year:10",
 *                               "season:DJF" or "season:12,1,2"
 *   kvt_blocks_days_from_civil  days since 1970-01-01 of a proleptic Gregorian date
 *   kvt_blocks_civil_from_days  the date of a day count
 *   kvt_blocks_status_message   a message for each status code
 *
 * Times.  A time is a double count of days since 1970-01-01 00:00 UTC: day d
 * starts at d, noon of that day is d + 0.5, an hour is 1/24.  Dates are of the
 * proleptic Gregorian calendar (the Gregorian rules carried back before 1582,
 * year 0 = 1 BC), without leap seconds.  Times must be finite and within
 * KVT_BLOCKS_MAX_TIME of 0 (years -25409 to 29349).
 *
 * Blocks.  Calendar blocks are runs of whole months, from 00:00 UTC of the
 * first day of their first month to 00:00 UTC of the first day of the month
 * after their last, half-open [start, end):
 *   KVT_BLOCKS_YEAR        January to December;
 *   KVT_BLOCKS_WATER_YEAR  twelve months from first_month (10: October to
 *                          September);
 *   KVT_BLOCKS_SEASON      `months` consecutive months from first_month,
 *                          crossing the year end where they do (first_month
 *                          12, months 3: December, January, February); times
 *                          outside the season belong to no block;
 *   KVT_BLOCKS_BOUNDS      the caller's boundaries b[0] < b[1] < ... < b[m-1]:
 *                          blocks [b[i], b[i+1]), i = 0 .. m-2; times outside
 *                          [b[0], b[m-1]) belong to no block.
 * A calendar block's label is the calendar year of its last month: a water
 * year from October 2000 to September 2001 is 2001, the season DJF from
 * December 2000 to February 2001 is 2001.  A block of KVT_BLOCKS_BOUNDS is
 * labelled by its index i.  The calendar blocks listed are those from the one
 * holding the earliest time to the one holding the latest (a season's first
 * block is the first ending after the earliest time, its last the last
 * starting at or before the latest time), each listed also where it holds
 * no value; every block of KVT_BLOCKS_BOUNDS is listed.
 *
 * Missing values.  A value NaN is missing: its time is part of the record
 * (it takes part in finding the step) but not a value present.  An infinite
 * value is refused (KVT_BLOCKS_BAD_VALUE).
 *
 * Completeness.  A block's expected number of time steps is
 * (end - start) / step rounded to the nearest whole number (halves up, at least 1),
 * its coverage the number of values present in it divided by that; the block
 * is kept where it holds a value and coverage >= min_coverage (a block of 365
 * days with min_coverage 0.8 needs 292 daily values; 291 drop it).  The step
 * is rule->step where that is positive; with rule->step 0 it is inferred from
 * the record: the lower median of the differences between consecutive
 * distinct times, missing values' times included (a record with gaps keeps
 * the step of its regular part).  A record finer than the step gives
 * coverages above 1.
 *
 * Maxima.  A block's maximum is the largest value present in it; where it
 * occurs more than once, the earliest occurrence gives its time and index.
 *
 * Order.  Times need not be sorted (the function sorts a copy of the order);
 * two entries with the same time are refused (KVT_BLOCKS_DUPLICATE_TIME),
 * as a record holds one value per time.
 *
 * Errors: every function returns a kvt_blocks_status; on anything but
 * KVT_BLOCKS_OK the result holds no blocks (NULL arrays, counts 0) and, for
 * an offending entry, its index in `index`.
 *
 * Floating-point environment: round-to-nearest is assumed; the flags are
 * left as the arithmetic leaves them.  Thread safety: reentrant; no state is
 * kept.  kvt_blocks_maxima allocates the result's arrays and, for an
 * unsorted record or an inferred step, a work array of n entries.
 */
#ifndef KVT_BLOCKS_H
#define KVT_BLOCKS_H

#include <stddef.h>

#include "kvt_cdf.h" /* KVT_API, KVT_NOEXCEPT */

#if defined(__cplusplus)
extern "C" {
#endif

/* Status codes.  The numbers are part of the interface. */
typedef enum kvt_blocks_status {
    KVT_BLOCKS_OK = 0,
    KVT_BLOCKS_NULL_POINTER = 1,   /* a required pointer is NULL */
    KVT_BLOCKS_BAD_TIME = 2,       /* t[index] is NaN, infinite or beyond KVT_BLOCKS_MAX_TIME */
    KVT_BLOCKS_DUPLICATE_TIME = 3, /* t[index] equals an earlier entry's time */
    KVT_BLOCKS_BAD_VALUE = 4,      /* x[index] is infinite */
    KVT_BLOCKS_BAD_RULE = 5,       /* unknown kind, a month outside 1..12, months outside
                                      1..12, min_coverage not in [0, 1], step negative,
                                      NaN or infinite; or text not a block rule */
    KVT_BLOCKS_BAD_BOUNDS = 6,     /* fewer than 2 boundaries, or bounds[index] not finite,
                                      beyond KVT_BLOCKS_MAX_TIME or not above bounds[index-1] */
    KVT_BLOCKS_NO_STEP = 7,        /* the step is to be inferred but the record has fewer
                                      than two distinct times */
    KVT_BLOCKS_NO_MEMORY = 8,      /* an allocation failed */
    KVT_BLOCKS_BAD_DATE = 9        /* no such date: month outside 1..12, day outside the
                                      month, or a year beyond KVT_BLOCKS_MAX_YEAR */
} kvt_blocks_status;

/* The message for a status code, a static string ("unknown status" for a
 * number not listed above).  Never NULL. */
KVT_API const char* kvt_blocks_status_message(int status) KVT_NOEXCEPT;

/* The kinds of block. */
#define KVT_BLOCKS_YEAR 0
#define KVT_BLOCKS_WATER_YEAR 1
#define KVT_BLOCKS_SEASON 2
#define KVT_BLOCKS_BOUNDS 3

/* The default completeness: blocks with at least 80% of their time steps. */
#define KVT_BLOCKS_DEFAULT_COVERAGE 0.8

/* The largest |time| accepted, in days (27 379 years). */
#define KVT_BLOCKS_MAX_TIME 1e7

/* The largest |year| that kvt_blocks_days_from_civil accepts. */
#define KVT_BLOCKS_MAX_YEAR 1000000000LL

/* How to cut a record into blocks and which blocks to keep. */
typedef struct kvt_blocks_rule {
    int kind;             /* KVT_BLOCKS_YEAR, _WATER_YEAR, _SEASON or _BOUNDS */
    int first_month;      /* _WATER_YEAR and _SEASON: the first month, 1..12 */
    int months;           /* _SEASON: its length in months, 1..12 */
    const double* bounds; /* _BOUNDS: n_bounds >= 2 increasing times (days) */
    size_t n_bounds;
    double step;          /* the record's time step in days, or 0 to infer it */
    double min_coverage;  /* in [0, 1]: the least coverage of a kept block */
} kvt_blocks_rule;

/* One block of the record. */
typedef struct kvt_block {
    long long label;  /* the calendar year of its last month; _BOUNDS: its index */
    double start;     /* its first time (days), inclusive */
    double end;       /* the time after it (days), exclusive */
    double expected;  /* its expected number of time steps, a whole number >= 1 */
    size_t present;   /* the values present (not NaN) at times in it */
    double coverage;  /* present / expected */
    int kept;         /* 1 where present > 0 and coverage >= min_coverage, else 0 */
    double max;       /* the largest value present; NaN where present == 0 */
    double time;      /* the time of its first occurrence; NaN where present == 0 */
    size_t index;     /* the entry of t and x it is; (size_t)-1 where present == 0 */
} kvt_block;

/* The blocks of a record. */
typedef struct kvt_blocks {
    size_t n_blocks;     /* blocks listed, kept and dropped */
    kvt_block* blocks;   /* n_blocks of them, in time order */
    size_t n_kept;       /* blocks kept */
    double* maxima;      /* the kept blocks' maxima in time order (n_kept): the
                            sample for kvt_fit_gumbel1_mle */
    double step;         /* the step used, in days */
    int step_inferred;   /* 1 where it was inferred from the record */
    double min_coverage; /* the rule's */
    size_t index;        /* on an error about an entry, its index */
} kvt_blocks;

/* The maxima of the blocks of a record.
 *   t     times, days since 1970-01-01 UTC (finite, any order, no two equal)
 *   x     values, NaN where missing (no infinity)
 *   n     entries of t and x (0 gives no blocks, with a step given)
 *   rule  how to cut the record and which blocks to keep (required)
 *   out   the result (required); its earlier contents are overwritten, not
 *         freed.  Free it with kvt_blocks_free, after any status.
 * Returns KVT_BLOCKS_OK, or KVT_BLOCKS_NULL_POINTER (rule or out NULL, or t
 * or x NULL with n > 0), KVT_BLOCKS_BAD_RULE, KVT_BLOCKS_BAD_BOUNDS,
 * KVT_BLOCKS_BAD_TIME, KVT_BLOCKS_BAD_VALUE, KVT_BLOCKS_DUPLICATE_TIME
 * (checked in this order; the first bad entry's index in out->index, for a
 * duplicate the later entry in time order of the input),
 * KVT_BLOCKS_NO_STEP or KVT_BLOCKS_NO_MEMORY. */
KVT_API int kvt_blocks_maxima(const double* t, const double* x, size_t n,
                              const kvt_blocks_rule* rule, kvt_blocks* out) KVT_NOEXCEPT;

/* Frees the arrays of a result of kvt_blocks_maxima and sets it to no blocks.
 * NULL, and a result already freed, are accepted. */
KVT_API void kvt_blocks_free(kvt_blocks* blocks) KVT_NOEXCEPT;

/* A block rule from text, ASCII and case-sensitive:
 *   "year"               KVT_BLOCKS_YEAR
 *   "water-year:M"       KVT_BLOCKS_WATER_YEAR from month M, 1..12 ("water-year:10")
 *   "season:LETTERS"     KVT_BLOCKS_SEASON: the initials of consecutive months
 *                        (JFMAMJJASOND), which must match one run only
 *                        ("DJF", "JJA", "MAM", "SON"; "J", "M" or "A" alone would not)
 *   "season:M,M,..."     KVT_BLOCKS_SEASON: consecutive month numbers ("12,1,2")
 * Sets every field of *rule: step 0 (inferred), min_coverage
 * KVT_BLOCKS_DEFAULT_COVERAGE, bounds NULL.  Returns KVT_BLOCKS_OK,
 * KVT_BLOCKS_NULL_POINTER or KVT_BLOCKS_BAD_RULE (*rule then unchanged). */
KVT_API int kvt_blocks_rule_parse(const char* text, kvt_blocks_rule* rule) KVT_NOEXCEPT;

/* The day count (days since 1970-01-01) of year y, month m (1..12), day d
 * (1 to the month's length, February 29 in leap years: divisible by 4 and
 * not by 100, or by 400), for |y| <= KVT_BLOCKS_MAX_YEAR.  Returns
 * KVT_BLOCKS_OK, KVT_BLOCKS_NULL_POINTER or KVT_BLOCKS_BAD_DATE (*days then
 * unchanged).  Exact: integer arithmetic. */
KVT_API int kvt_blocks_days_from_civil(long long y, int m, int d, long long* days) KVT_NOEXCEPT;

/* The date of day count `days` (the inverse of kvt_blocks_days_from_civil),
 * for the days from -KVT_BLOCKS_MAX_YEAR-01-01 to KVT_BLOCKS_MAX_YEAR-12-31,
 * the dates that kvt_blocks_days_from_civil accepts.  Returns
 * KVT_BLOCKS_OK, KVT_BLOCKS_NULL_POINTER or KVT_BLOCKS_BAD_DATE. */
KVT_API int kvt_blocks_civil_from_days(long long days, long long* y, int* m,
                                       int* d) KVT_NOEXCEPT;

#if defined(__cplusplus)
}
#endif

#endif /* KVT_BLOCKS_H */
