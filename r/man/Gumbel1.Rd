% SPDX-License-Identifier: MIT
\name{Gumbel1}
\alias{Gumbel1}
\alias{dgumbel1}
\alias{pgumbel1}
\alias{qgumbel1}
\alias{rgumbel1}
\title{The Type-1 Gumbel Distribution}
\description{
  Density, distribution function, quantile function and random generation
  for the
  type-1 Gumbel (extreme-value type I, maximum) distribution with location
  \code{loc} and scale \code{scale}, computed by the kvt C library.
}
\usage{
dgumbel1(x, loc = 0, scale = 1, log = FALSE)
pgumbel1(q, loc = 0, scale = 1, lower.tail = TRUE, log.p = FALSE)
qgumbel1(p, loc = 0, scale = 1, lower.tail = TRUE, log.p = FALSE)
rgumbel1(n, loc = 0, scale = 1)
}
\arguments{
  \item{x, q}{vector of quantiles (levels).}
  \item{p}{vector of probabilities.}
  \item{n}{number of observations.  If \code{length(n) > 1}, the length is
    taken to be the number required.}
  \item{loc}{vector of locations \eqn{\mu}{mu}.}
  \item{scale}{vector of scales \eqn{\beta > 0}{beta > 0}.}
  \item{log}{logical; if \code{TRUE}, the logarithm of the density.}
  \item{lower.tail}{logical; if \code{TRUE} (default), probabilities are
    \eqn{P[X \le x]}{P[X <= x]}, otherwise \eqn{P[X > x]}.}
  \item{log.p}{logical; if \code{TRUE}, probabilities \eqn{p} are given as
    \eqn{\log(p)}{log(p)}.}
}
\details{
  The distribution function is
  \deqn{P(x) = \exp(-\exp(-(x - \mu)/\beta))}{P(x) = exp(-exp(-(x - mu)/beta))}
  the upper tail \eqn{Q(x) = 1 - P(x)} and the density
  \eqn{f(x) = w e^{-w}/\beta}{f(x) = w exp(-w) / beta} with
  \eqn{w = \exp(-(x - \mu)/\beta)}{w = exp(-(x - mu)/beta)}.

  Each tail and each scale is computed directly by its own library function,
  so no tail is formed as one minus the other and no logarithm is taken of
  a rounded probability: \code{lower.tail = FALSE} gives \eqn{Q} as
  \eqn{-\mathrm{expm1}(-w)}{-expm1(-w)}, never as \eqn{1 - P}, so an
  exceedance probability keeps all its digits down to the smallest double;
  \code{log.p = TRUE} gives \eqn{\ln P = -w}{ln P = -w} and \eqn{\ln Q}{ln Q},
  and \code{log = TRUE} the log-density, from \eqn{\ln w}{ln w} where
  \eqn{w} itself would overflow or underflow, so they stay finite and
  accurate far past the point where \eqn{Q} and the density underflow
  (\code{pgumbel1(1000, lower.tail = FALSE, log.p = TRUE)} is \eqn{-1000}).
  The quantiles invert each tail and each scale the same way:
  \code{qgumbel1(p, lower.tail = FALSE)} is accurate for \eqn{p} down to the
  smallest double, and \code{qgumbel1(lq, lower.tail = FALSE, log.p = TRUE)}
  gives return levels for exceedance probabilities \eqn{e^{lq}}{exp(lq)}
  that no double can hold (\eqn{lq = -921.03} is a return period of
  \eqn{10^{400}}).

  The values are those of the library's location/scale functions
  (\code{kvt_cdf_gumbel1_P_ls} and the others): the location and scale
  enter in a shifted form, \eqn{x - \mu}{x - mu} for the distribution
  function and \eqn{\mu}{mu} plus the standard quantile, so every finite
  location and every scale from the smallest subnormal double to the largest
  works, also where \eqn{\mu/\beta > 709.78}{mu/beta > 709.78} and the
  library's multiplier \eqn{b = e^{\mu/\beta}}{b = exp(mu/beta)} would
  overflow.

  The arguments (except \code{lower.tail} and \code{log.p}) are recycled to
  the length of the longest; the result is empty if any of them is empty,
  and carries the attributes of the first argument of that length.
  \code{NA} in any argument gives \code{NA}, and \code{NaN} gives \code{NaN},
  without a warning.  Parameters that are no distribution (the library's
  rule: a location that is not finite, a scale that is not positive or is
  infinite) and a probability outside \eqn{[0, 1]} (with \code{log.p =
  TRUE}, a log-probability above 0), \eqn{\pm}{+-}\code{Inf} included,
  give \code{NaN} and one warning \dQuote{NaNs produced} for the call.
  The end points 0 and 1 (with \code{log.p = TRUE}, \code{-Inf} and 0)
  give the ends of the support, \code{-Inf} and \code{Inf}.  Unlike
  \code{plogis} and \code{qlogis}, which take limits at an infinite
  location or scale and a zero scale as a point mass, the functions here
  give \code{NaN} with the warning for every such parameter.

  \code{rgumbel1} draws by inversion, \eqn{\mu}{mu} plus the upper-tail
  quantile of a uniform from R's generator, so \code{\link{set.seed}}
  reproduces the draws.  Parameters that are no distribution, by the same
  rule (a zero scale and an infinite location included), and an \code{NA}
  or \code{NaN} parameter give \code{NaN} and the warning \dQuote{NAs
  produced}.  (\code{rlogis} instead returns the location for a zero scale
  and draws for a negative one.)  As in R's own generators, those entries
  take no number from the generator.

  The values come from the library's location/scale array functions.  On x86-64
  processors with AVX2 and FMA they run on the library's own vector
  elementary functions, and a few per cent of the values (and so of the
  draws for a given seed) can differ in the last bits from those of a
  processor without them or of a build with \env{KVT_R_AVX2=no}; both are
  within the library's error bounds, and on the same kind of processor the
  results are the same bit for bit.
}
\value{
  \code{dgumbel1} gives the density, \code{pgumbel1} the distribution function, \code{qgumbel1} the
  quantile function and \code{rgumbel1} random deviates, all as double
  vectors.
}
\seealso{
  \code{\link{fgumbel1}} for fits, \link{return-levels};
  \code{\link{set.seed}} for the generator.
}
\examples{
## probability that an annual maximum of location 1200 and scale 350
## exceeds 3200, and the 100-year return level
pgumbel1(3200, 1200, 350, lower.tail = FALSE)
qgumbel1(0.01, 1200, 350, lower.tail = FALSE)

## the far upper tail keeps its digits
pgumbel1(30, lower.tail = FALSE)       # 9.357623e-14
1 - pgumbel1(30)                        # only a few digits left

## the log scale reaches where Q underflows
pgumbel1(1000, lower.tail = FALSE, log.p = TRUE)       # -1000
qgumbel1(-400 * log(10), lower.tail = FALSE, log.p = TRUE)  # T = 10^400
dgumbel1(c(-1, 0, 1))
dgumbel1(1000, log = TRUE)

## any location against the scale
qgumbel1(0.01, 310, 0.3, lower.tail = FALSE)

set.seed(1)
rgumbel1(5, 1200, 350)
}
\keyword{distribution}
