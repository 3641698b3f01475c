% SPDX-License-Identifier: MIT
\name{block_maxima}
\alias{block_maxima}
\alias{print.block_maxima}
\title{Block Maxima of a Raw Record}
\description{
  The maximum of each calendar year, water year or season of a raw record
  (daily, hourly, with gaps), the blocks with too few of their time steps
  present dropped, by the kvt library's \code{kvt_blocks_maxima}: the
  sample that \code{\link{fgumbel1}} fits.
}
\usage{
block_maxima(x, time, block = "year", min_coverage = 0.8, step = NULL)

\method{print}{block_maxima}(x, digits = max(3L, getOption("digits") - 3L), \dots)
}
\arguments{
  \item{x}{for \code{block_maxima}, the values, \code{NA} where missing
    (no infinite value); for \code{print}, a result.}
  \item{time}{their times, a \code{Date} or \code{POSIXct} vector (of UTC
    instants, as POSIXct always is), in any order, no two equal.}
  \item{block}{\code{"year"}, \code{"water-year:M"} (twelve months from
    month \code{M}: \code{"water-year:10"} runs from October to September),
    \code{"season:DJF"} (initials of consecutive months) or
    \code{"season:12,1,2"}.}
  \item{min_coverage}{the least fraction, in [0, 1], of a block's expected
    time steps that must be present for it to be kept.}
  \item{step}{the record's time step in days, or \code{NULL}: the lower
    median of the differences between consecutive times.}
  \item{digits}{significant digits printed.}
  \item{\dots}{passed to \code{print}.}
}
\details{
  A block runs from 00:00 UTC of the first day of its first month to 00:00
  UTC of the first day of the month after its last, on the proleptic
  Gregorian calendar, and is labelled by the year of its last month: the
  water year from October 2000 and the winter from December 2000 are both
  2001.  Its expected steps are its length over the step, rounded; its
  coverage the values present over that (a year of 365 days needs 292 daily
  values at 0.8).  A maximum occurring more than once is timed by its first
  occurrence.  The blocks listed run from the one holding the first time to
  the one holding the last.
}
\value{
  An object of class \code{"block_maxima"}: a list with \code{maxima} (the
  kept blocks' maxima, named by label), \code{blocks} (a data frame of every
  block: \code{block}, \code{start}, \code{end}, \code{expected},
  \code{present}, \code{coverage}, \code{kept}, \code{max}, \code{time} of
  the maximum and its \code{index} in \code{x}), \code{dropped} (label and
  coverage of the blocks not kept), \code{step} (days), \code{min_coverage}
  and \code{block}.
}
\seealso{\code{\link{fgumbel1}}}
\examples{
days <- seq(as.Date("2001-01-01"), as.Date("2004-12-31"), by = "day")
set.seed(1)
flow <- 50 + 10 * rgumbel1(length(days))
flow[format(days, "\%Y") == "2003" & format(days, "\%m") < "07"] <- NA
b <- block_maxima(flow, days)
b
fgumbel1(b$maxima)
}
