% SPDX-License-Identifier: MIT
\name{GEV1}
\alias{GEV1}
\alias{dgev1}
\alias{pgev1}
\alias{qgev1}
\alias{rgev1}
\title{The Generalized Extreme-Value Distribution}
\description{
  Density, distribution function, quantile function and random generation
  for the generalized extreme-value (GEV) distribution with location
  \code{loc}, scale \code{scale} and shape \code{shape}, computed by the kvt
  C library.
}
\usage{
dgev1(x, loc = 0, scale = 1, shape = 0, log = FALSE)
pgev1(q, loc = 0, scale = 1, shape = 0, lower.tail = TRUE, log.p = FALSE)
qgev1(p, loc = 0, scale = 1, shape = 0, lower.tail = TRUE, log.p = FALSE)
rgev1(n, loc = 0, scale = 1, shape = 0)
}
\arguments{
  \item{x, q}{vector of quantiles (levels).}
  \item{p}{vector of probabilities.}
  \item{n}{number of observations.  If \code{length(n) > 1}, the length is
    taken to be the number required.}
  \item{loc}{vector of locations \eqn{\mu}{mu}.}
  \item{scale}{vector of scales \eqn{\sigma > 0}{sigma > 0}.}
  \item{shape}{vector of shapes \eqn{\xi}{xi}.}
  \item{log}{logical; if \code{TRUE}, the logarithm of the density.}
  \item{lower.tail}{logical; if \code{TRUE} (default), probabilities are
    \eqn{P[X \le x]}{P[X <= x]}, otherwise \eqn{P[X > x]}.}
  \item{log.p}{logical; if \code{TRUE}, probabilities \eqn{p} are given as
    \eqn{\log(p)}{log(p)}.}
}
\details{
  The distribution function is
  \deqn{P(x) = \exp(-(1 + \xi (x - \mu)/\sigma)^{-1/\xi})}{P(x) = exp(-(1 + xi (x - mu)/sigma)^(-1/xi))}
  where \eqn{1 + \xi (x - \mu)/\sigma > 0}{1 + xi (x - mu)/sigma > 0}, with
  the sign of the shape of evd's \code{pgev}: \eqn{\xi > 0}{xi > 0} has a
  heavy upper tail and the lower end point
  \eqn{\mu - \sigma/\xi}{mu - sigma/xi}, \eqn{\xi < 0}{xi < 0} the upper end
  point \eqn{\mu - \sigma/\xi}{mu - sigma/xi}, and \eqn{\xi = 0}{xi = 0} is
  the Gumbel law of \code{\link{pgumbel1}}, bit for bit.  SciPy's
  \code{genextreme} takes the opposite sign.  \code{qgev1(0)} and
  \code{qgev1(1)} are the end points.

  Every value is the library's (\code{kvt_cdf_gev_P} and the others, through
  their array forms): each tail is computed by its own function, never as
  one minus the other, and \code{log.p} and \code{log} by the library's
  logarithmic forms.  \code{rgev1} inverts R's uniform generator through
  \code{qgev1(u, lower.tail = FALSE)}, so \code{set.seed} reproduces it.

  The arguments are recycled to the longest length; \code{NA} gives
  \code{NA} and \code{NaN} gives \code{NaN}, silently.  Parameters that are
  no distribution (a scale that is not positive and finite, a location or
  shape that is not finite) and probabilities outside \eqn{[0, 1]} give
  \code{NaN} with a warning.  The result takes the attributes of the first
  argument of the result's length.
}
\value{
  \code{dgev1} gives the density, \code{pgev1} the distribution function,
  \code{qgev1} the quantile function and \code{rgev1} random deviates.
}
\seealso{
  \code{\link{fgev1}} to fit the law; \code{\link{Gumbel1}}.
}
\examples{
pgev1(c(1, 5), loc = 1, scale = 2, shape = -0.5)  # 5 is the upper end point
qgev1(0.99, 10, 3, 0.2)
set.seed(1); rgev1(3, 10, 3, 0.2)
}
\keyword{distribution}
