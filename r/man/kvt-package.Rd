% SPDX-License-Identifier: MIT
\name{kvt-package}
\alias{kvt-package}
\alias{kvt}
\docType{package}
\title{kvt: the Type-1 Gumbel Distribution and its Fits}
\description{
  The type-1 Gumbel (extreme-value type I) law
  \eqn{P(x) = \exp(-\exp(-(x - \mu)/\beta))}{P(x) = exp(-exp(-(x - mu)/beta))}
  with R's conventions, on the kvt C library: every number comes from the
  library, and R converts the arguments, recycles them, applies its policy
  for missing values and warns.
}
\details{
  \describe{
    \item{Distribution}{\code{\link{dgumbel1}}, \code{\link{pgumbel1}},
      \code{\link{qgumbel1}} and \code{\link{rgumbel1}}, with both tails
      and log scales computed directly, so that the far upper tail keeps
      all its digits.}
    \item{Fits}{\code{\link{fgumbel1}}: maximum likelihood or L-moments,
      with frequency weights, and the methods of R's model generics
      (\code{coef}, \code{vcov}, \code{logLik}, \code{nobs}, \code{AIC},
      \code{confint} with profile-likelihood intervals, \code{profile},
      \code{predict},
      \code{fitted}, \code{residuals}, \code{simulate}, \code{summary} and
      \code{plot} with four diagnostic panels).}
    \item{Return levels}{\code{\link{return_level}}, with delta-method
      and profile-likelihood intervals; \link{return-levels} is a worked
      example.}
  }
  The package ships a real series, the 40 annual maximum floods
  (1910--1949) of the Ocmulgee River at Hawkinsville and Macon, Georgia,
  in 1000 cubic feet per second (Gumbel and Goldstein, 1964), as
  \code{system.file("extdata", "ocmulgee.csv", package = "kvt")}; its
  provenance and licence are in the \file{README.md} beside it.
}
\references{
  Coles, S. (2001). \emph{An Introduction to Statistical Modeling of Extreme
  Values}. Springer, London.

  Gumbel, E. J. (1958). \emph{Statistics of Extremes}. Columbia University
  Press, New York.

  Gumbel, E. J. and Goldstein, N. (1964). Analysis of empirical bivariate
  extremal distributions. \emph{Journal of the American Statistical
  Association}, 59, 794--816.

  Hosking, J. R. M. (1990). L-moments: analysis and estimation of
  distributions using linear combinations of order statistics.
  \emph{Journal of the Royal Statistical Society, Series B}, 52, 105--124.
}
\examples{
flood <- read.csv(system.file("extdata", "ocmulgee.csv", package = "kvt"))
fit <- fgumbel1(flood$macon)
confint(fit)
return_level(fit, c(10, 100))
citation("kvt")
}
\keyword{package}
