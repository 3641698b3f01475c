# SPDX-License-Identifier: MIT
# Block maxima of a raw record.  The blocks, their coverage, which are kept
# and their maxima are the library's (kvt_blocks_maxima); R turns Date and
# POSIXct times into its day counts and back.

block_maxima <- function(x, time, block = "year", min_coverage = 0.8, step = NULL) {
  if (!is.numeric(x))
    stop("'x' must be a numeric vector")
  if (inherits(time, "Date")) {
    days <- as.double(unclass(time))
    back <- function(d) as.Date(d, origin = "1970-01-01")
  } else if (inherits(time, "POSIXct")) {
    days <- as.double(unclass(time)) / 86400
    tz <- attr(time, "tzone")
    back <- function(d) .POSIXct(d * 86400, tz = if (is.null(tz)) "" else tz)
  } else {
    stop("'time' must be a Date or POSIXct vector")
  }
  if (length(time) != length(x))
    stop("'time' and 'x' must have the same length")
  if (!is.numeric(min_coverage) || length(min_coverage) != 1L)
    stop("'min_coverage' must be one number in [0, 1]")
  if (!is.null(step) && (!is.numeric(step) || length(step) != 1L || !(step > 0)))
    stop("'step' must be NULL or one positive number of days")
  r <- .Call(C_block_maxima, days, as.double(x), as.character(block), as.double(min_coverage),
             if (is.null(step)) 0 else as.double(step))
  blocks <- data.frame(block = r$block, start = back(r$start), end = back(r$end),
                       expected = r$expected, present = r$present, coverage = r$coverage,
                       kept = r$kept, max = r$max, time = back(r$time), index = r$index)
  kept <- blocks[blocks$kept, ]
  structure(list(maxima = stats::setNames(kept$max, kept$block), blocks = blocks,
                 dropped = blocks[!blocks$kept, c("block", "coverage")],
                 step = r$step, min_coverage = r$min_coverage, block = block),
            class = "block_maxima")
}

print.block_maxima <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
  cat("Block maxima (", x$block, "): ", length(x$maxima), " blocks used, ", nrow(x$dropped),
      " dropped (coverage below ", format(x$min_coverage), " of steps of ",
      format(x$step, digits = digits), " days)\n", sep = "")
  if (nrow(x$dropped))
    cat("Dropped:", paste0(x$dropped$block, " (", format(x$dropped$coverage, digits = digits), ")",
                           collapse = ", "), "\n")
  print(x$maxima, digits = digits, ...)
  invisible(x)
}
