% SPDX-License-Identifier: MIT
\name{return-levels}
\alias{return-levels}
\title{Return Levels from Annual Maxima: a Worked Example}
\description{
  From a series of annual maxima to the 10-, 100- and 1000-year return
  levels with their uncertainty, with the kvt package.
}
\details{
  \strong{The model.}  The largest value in each block (a year, for annual
  maxima) follows, for many processes, the type-1 Gumbel law
  \eqn{P(x) = \exp(-\exp(-(x - \mu)/\beta))}{P(x) = exp(-exp(-(x - mu)/beta))}.
  The \eqn{T}-year return level \eqn{x_T} is the level exceeded with
  probability \eqn{q = 1/T} in any one year: \code{qgumbel1(1/T, loc, scale,
  lower.tail = FALSE)}.  Ask for the upper tail directly rather than for
  \code{qgumbel1(1 - 1/T, loc, scale)}: \eqn{1 - q} loses the digits of a
  small \eqn{q}, and all of them once \eqn{q < 2^{-54}}{q < 2^-54}.

  \strong{Fitting.}  \code{\link{fgumbel1}} fits \eqn{\mu}{mu} and
  \eqn{\beta}{beta} by maximum likelihood (the default) or by L-moments,
  with the covariance of the estimates; \code{confint} gives their
  profile-likelihood intervals.

  \strong{Uncertainty.}  \code{\link{return_level}} gives each return level
  with two intervals.  The delta-method interval is symmetric about the
  estimate.  The profile-likelihood interval follows the likelihood: for
  long return periods it is wider above the estimate than below, which
  matches what a short record can say about rare floods, and it is the one
  to report for maximum-likelihood fits.

  \strong{Checking the fit.}  \code{plot(fit)} draws four panels: the P-P
  and Q-Q plots, the return-level plot with the data at their plotting
  positions (Gringorten's by default) and the confidence band, and the
  fitted density over a histogram of the data.  Points far outside the
  band in the return-level plot, or curved P-P and Q-Q plots, say that the
  Gumbel law does not describe the series.  The vignette
  \code{vignette("return-levels", package = "kvt")} goes through the same
  steps with their output and plots.

  \strong{Probabilities beyond double precision.}  An exceedance
  probability below the smallest double cannot be passed as \code{q}; pass
  its logarithm to \code{qgumbel1} with \code{log.p = TRUE} and
  \code{lower.tail = FALSE}, which never forms the probability itself.
}
\examples{
## 40 years of annual maximum floods of the Ocmulgee River at Macon
## (1000 cubic feet per second), shipped with the package
flow <- read.csv(system.file("extdata", "ocmulgee.csv", package = "kvt"))$macon

fit <- fgumbel1(flow)
summary(fit)

## return levels for 10, 100 and 1000 years with 95\% intervals
rl <- return_level(fit, c(10, 100, 1000))
rl[, c("period", "level", "profile.lower", "profile.upper")]
confint(fit)

## the probability that the 100-year level of the fit is exceeded in a
## given year, and in at least one of the next 30 years
q100 <- pgumbel1(rl$level[2], coef(fit)[["loc"]], coef(fit)[["scale"]],
                 lower.tail = FALSE)
q100
-expm1(30 * log1p(-q100))

## a return period of 10^400 years, beyond any double probability
qgumbel1(-400 * log(10), coef(fit)[["loc"]], coef(fit)[["scale"]],
         lower.tail = FALSE, log.p = TRUE)

## the L-moment fit for comparison
return_level(fgumbel1(flow, "lmom"), c(10, 100, 1000))

plot(fit)
}
\keyword{models}
