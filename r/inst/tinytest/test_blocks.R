# SPDX-License-Identifier: MIT
# block_maxima against blocks found with R's own calendar (format() of the
# dates, seq() of the days of each block), on a daily record with gaps and
# missing values, sorted and shuffled; POSIXct times as Date ones.
set.seed(7)
days <- seq(as.Date("1999-08-15"), as.Date("2004-03-10"), by = "day")
days <- days[!(days >= as.Date("2001-02-01") & days < as.Date("2001-07-01"))]
x <- round(rgumbel1(length(days), 50, 10))
x[sample(length(x), 40)] <- NA
y <- as.integer(format(days, "%Y"))
m <- as.integer(format(days, "%m"))

reference <- function(label, first, months, coverage = 0.8) {
  # label: each day's block; first, months: the block's first month and length
  keep <- !is.na(label)
  labels <- sort(unique(label[keep]))
  do.call(rbind, lapply(labels, function(L) {
    ly <- L - ((first + months - 2) %/% 12)     # the year of the first month
    start <- as.Date(sprintf("%04d-%02d-01", ly, first))
    end <- seq(start, by = paste(months, "months"), length.out = 2)[2]
    inb <- keep & label == L & !is.na(x)
    mx <- if (any(inb)) max(x[inb]) else NA
    data.frame(block = L, start = start, end = end, present = sum(inb), max = mx,
               time = if (any(inb)) days[inb][which.max(x[inb])] else as.Date(NA),
               kept = sum(inb) >= coverage * as.numeric(end - start))
  }))
}

cases <- list(
  list(block = "year", label = y, first = 1, months = 12),
  list(block = "water-year:10", label = y + (m >= 10), first = 10, months = 12),
  list(block = "season:DJF", label = ifelse(m == 12, y + 1, ifelse(m <= 2, y, NA)), first = 12, months = 3),
  list(block = "season:6,7,8", label = ifelse(m >= 6 & m <= 8, y, NA), first = 6, months = 3))
for (k in cases) {
  want <- reference(k$label, k$first, k$months)
  for (order in list(seq_along(x), rev(seq_along(x)))) {
    got <- block_maxima(x[order], days[order], k$block)
    g <- got$blocks
    expect_equal(g$block, want$block, info = k$block)
    expect_equal(g$start, want$start, info = k$block)
    expect_equal(g$end, want$end, info = k$block)
    expect_equal(g$present, want$present, info = k$block)
    expect_equal(g$max, want$max, info = k$block)
    expect_equal(g$time, want$time, info = k$block)
    expect_equal(g$kept, want$kept, info = k$block)
    expect_equal(unname(got$maxima), want$max[want$kept], info = k$block)
    expect_equal(got$step, 1)
  }
}

# POSIXct at midnight UTC: the same blocks as the dates.
ct <- as.POSIXct(format(days), tz = "UTC")
expect_equal(block_maxima(x, ct, "water-year:10")$maxima, block_maxima(x, days, "water-year:10")$maxima)
# The coverage edge: 292 of 365 days kept at 0.8, 291 dropped.
d2001 <- seq(as.Date("2001-01-01"), by = "day", length.out = 292)
expect_true(block_maxima(seq_along(d2001), d2001, step = 1)$blocks$kept)
expect_false(block_maxima(seq_along(d2001)[-1], d2001[-1], step = 1)$blocks$kept)
# Errors: the library's messages, with the R index of the entry at fault.
expect_error(block_maxima(c(1, 2, 3), as.Date(c("2001-01-01", "2001-01-02", "2001-01-01"))),
             "same time \\(entry 3\\)")
expect_error(block_maxima(c(1, Inf), as.Date(c("2001-01-01", "2001-01-02"))), "infinite \\(entry 2\\)")
expect_error(block_maxima(1:2, as.Date(c("2001-01-01", "2001-01-02")), "season:J"), "not year")
expect_error(block_maxima(1:2, 1:2), "Date or POSIXct")
