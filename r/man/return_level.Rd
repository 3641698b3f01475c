% SPDX-License-Identifier: MIT
\name{return_level}
\alias{return_level}
\title{Return Levels of a Type-1 Gumbel Fit}
\description{
  The level exceeded with probability \eqn{q = 1/T} per block under a fit
  from \code{\link{fgumbel1}} (the \eqn{T}-block return level), with its
  delta-method standard error and interval and, for a maximum-likelihood
  fit, its profile-likelihood interval, all from the kvt library.
}
\usage{
return_level(object, period = c(2, 10, 100, 1000), level = 0.95,
             interval = c("both", "delta", "profile", "exact", "all", "none"),
             q = 1 / period)
}
\arguments{
  \item{object}{a fit from \code{\link{fgumbel1}} or \code{\link{fgev1}}.}
  \item{period}{return periods \eqn{T > 1}, in blocks (years for annual
    maxima).}
  \item{level}{confidence level of the intervals, in (0, 1).}
  \item{interval}{which intervals to compute: \code{"both"} (delta and
    profile), one of them, \code{"exact"} (the exact conditional interval,
    for an unweighted \code{fgumbel1} fit), \code{"all"} (the three) or
    \code{"none"}.}
  \item{q}{exceedance probabilities per block, in (0, 1), in place of
    \code{period}: for periods beyond what \code{1 / period} resolves, or
    for probabilities that are not reciprocals of a period.  Give
    \code{period} or \code{q}, not both.}
}
\details{
  The level is \eqn{x_q = \mu + \beta\, y_q}{x_q = mu + beta y_q} with
  \eqn{y_q} the standard upper-tail quantile, computed by the library's
  upper-tail quantile, so small \eqn{q} keep their digits.  The delta-method
  interval is \eqn{x_q \pm z\,\mathrm{se}}{x_q +- z se} with \eqn{z} the
  normal quantile of \eqn{(1 + \mathrm{level})/2}{(1 + level)/2}; the
  profile-likelihood interval is the set of levels whose profile
  log-likelihood lies within \eqn{\chi^2_1(\mathrm{level})/2}{qchisq(level, 1)/2}
  of the maximum, and is not symmetric: it reaches further up, where the
  data say less.  The exact conditional interval
  (\code{kvt_fit_gumbel1_exact_interval}) covers the true level with
  probability \code{level} at every sample size, given the configuration of
  the sample; a weighted fit refuses it with the library's message.  Intervals not computed, and the profile interval of an
  L-moment fit, are \code{NaN}.  A missing period or \code{q} gives a row of \code{NA},
  the others their levels; a period that is not greater than 1 stops with
  a message that names it.  A probability or level outside (0, 1),
  and a return level or interval end beyond the range of doubles, stop
  with the library's message (the summary of a fit shows such a level as
  \code{NA}).
}
\value{
  A data frame with one row per period: \code{period}, \code{q},
  \code{level} (the return level), \code{se}, \code{delta.lower},
  \code{delta.upper}, \code{profile.lower} and \code{profile.upper}, for
  \code{"exact"} and \code{"all"} also \code{exact.lower} and
  \code{exact.upper}, and the attribute \code{conf.level}.
}
\references{
  Coles, S. (2001). \emph{An Introduction to Statistical Modeling of Extreme
  Values}. Springer, London.  (Sections 2.6.6 and 3.3.3: profile
  likelihood and return levels.)
}
\seealso{
  \link{return-levels} for a worked example; \code{\link{fgumbel1}}.
}
\examples{
flood <- read.csv(system.file("extdata", "ocmulgee.csv", package = "kvt"))
f <- fgumbel1(flood$macon)
return_level(f)
return_level(f, c(50, 500), level = 0.9, interval = "profile")
return_level(f, c(10, NA))            # a row of NA for the missing period
return_level(fgumbel1(flood$macon, "lmom"), 100)
}
\keyword{models}
