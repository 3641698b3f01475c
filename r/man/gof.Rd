% SPDX-License-Identifier: MIT
\name{gof}
\alias{gof}
\title{Goodness of Fit of a Type-1 Gumbel Fit}
\description{
  The Anderson-Darling, Cramer-von Mises and Kolmogorov-Smirnov tests and the
  probability-plot correlation test of a fit from \code{\link{fgumbel1}},
  with p-values for parameters estimated from the same sample, all from the
  kvt library.
}
\usage{
gof(object, replicates = 10000, seed = 1)
}
\arguments{
  \item{object}{an unweighted fit from \code{\link{fgumbel1}}.}
  \item{replicates}{the simulated samples behind the p-values.}
  \item{seed}{the seed of the library's generator (a whole number below
    \eqn{2^{53}}): the same seed gives the same p-values.}
}
\details{
  The statistics are those of \eqn{z_i = P(x_i)} under the fit
  (\eqn{A^2}, \eqn{W^2}, \eqn{D}; large values speak against the law) and
  the correlation \eqn{r} of the sorted values with the standard Gumbel
  quantiles of the Gringorten positions (small values speak against it).
  The law is a location-scale family and both estimators are equivariant,
  so under the null each statistic's distribution depends on \eqn{n} and the
  estimator only: the library simulates it with \code{replicates} standard
  samples of the same size fitted by the same method, and gives
  \eqn{p = (1 + k)/(1 + M)}{p = (1 + k) / (1 + M)}, \eqn{k} of the \eqn{M}
  replicates being at least as extreme as the sample, with its Monte Carlo
  standard error \eqn{\sqrt{p(1-p)/M}}{sqrt(p (1 - p) / M)}.  A weighted fit
  stops with the library's message.
}
\value{
  A data frame with one row per test: \code{test}, \code{statistic},
  \code{p.value} and \code{p.value.error}, and the attribute
  \code{replicates}.
}
\references{
  Stephens, M. A. (1977). Goodness of fit for the extreme value
  distribution. \emph{Biometrika} 64, 583--588.
}
\seealso{
  \code{\link{fgumbel1}}, \code{\link{plot.fgumbel1}}.
}
\examples{
flood <- read.csv(system.file("extdata", "ocmulgee.csv", package = "kvt"))
gof(fgumbel1(flood$macon), replicates = 2000)
}
\keyword{htest}
