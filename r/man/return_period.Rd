% SPDX-License-Identifier: MIT
\name{return_period}
\alias{return_period}
\alias{design_level}
\title{Return Periods of Levels and Design Levels of a Type-1 Gumbel Fit}
\description{
  How often given levels are exceeded under a fit from
  \code{\link{fgumbel1}}, with delta-method and exact intervals of the
  return period and of the risk within a design life; and the level
  exceeded with a given risk within a design life, all from the kvt library.
}
\usage{
return_period(object, x, blocks = 1, level = 0.95)
design_level(object, risk, blocks, level = 0.95)
}
\arguments{
  \item{object}{a fit from \code{\link{fgumbel1}}.}
  \item{x}{levels (finite).}
  \item{blocks}{the design life \eqn{L \ge 1}{L >= 1} in blocks (years for
    annual maxima); need not be an integer.}
  \item{level}{confidence level of the intervals, in (0, 1).}
  \item{risk}{probabilities in (0, 1) of an exceedance within \code{blocks}
    blocks.}
}
\details{
  \code{return_period} calls \code{kvt_fit_gumbel1_exceedance} for each
  level: \eqn{q = Q(x)} per block, the period \eqn{1/q}, and the risk
  \eqn{1 - P(x)^L}.  The delta interval carries the delta-method interval
  of \eqn{(x - \mu)/\beta}{(x - mu)/beta} through \eqn{Q}; the exact one
  inverts the exact conditional interval of the return level (see
  \code{\link{return_level}}), and a weighted fit refuses it with the
  library's message.  The period of the \eqn{T}-block return level is
  \eqn{T}.

  \code{design_level} takes \eqn{q = 1 - (1 - \mathrm{risk})^{1/L}}{q = 1 -
  (1 - risk)^(1/L)} from \code{kvt_fit_design_probability} and gives the
  return level of \eqn{q} with all its intervals (for an L-moment fit the
  delta and exact ones); with \code{blocks = 1} and \code{risk = 1/T} that
  is the \eqn{T}-block return level.  A risk outside (0, 1) or
  \code{blocks} below 1 stop with the library's message.
}
\value{
  \code{return_period}: a data frame with one row per level: \code{x},
  \code{q}, \code{period}, \code{delta.lower}, \code{delta.upper},
  \code{exact.lower} and \code{exact.upper} (bounds of the period), and for
  \code{blocks > 1} also \code{risk}, \code{risk.delta.lower},
  \code{risk.delta.upper}, \code{risk.exact.lower} and
  \code{risk.exact.upper}; attributes \code{conf.level} and \code{blocks}.

  \code{design_level}: a data frame with \code{risk}, \code{blocks} and the
  columns of \code{\link{return_level}} after its \code{period}.
}
\seealso{
  \code{\link{return_level}}, \code{\link{fgumbel1}}.
}
\examples{
flood <- read.csv(system.file("extdata", "ocmulgee.csv", package = "kvt"))
f <- fgumbel1(flood$macon)
return_period(f, c(40000, 60000), blocks = 50)
design_level(f, risk = 0.1, blocks = 50)
}
