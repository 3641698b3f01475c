% SPDX-License-Identifier: MIT
\name{fgumbel1}
\alias{fgumbel1}
\alias{print.fgumbel1}
\alias{summary.fgumbel1}
\alias{print.summary.fgumbel1}
\alias{coef.fgumbel1}
\alias{vcov.fgumbel1}
\alias{logLik.fgumbel1}
\alias{nobs.fgumbel1}
\alias{confint.fgumbel1}
\alias{plot.fgumbel1}
\title{Fit the Type-1 Gumbel Distribution}
\description{
  Maximum-likelihood or L-moment fit of the type-1 Gumbel distribution to a
  sample of block maxima (annual maxima of river flow, sea level, wind
  speed), by the kvt library's fitting module, with the methods of R's
  model generics.
}
\usage{
fgumbel1(x, method = c("mle", "lmom"), weights = NULL)

\method{print}{fgumbel1}(x, digits = max(3L, getOption("digits") - 3L), \dots)
\method{summary}{fgumbel1}(object, period = c(10, 100, 1000), level = 0.95, \dots)
\method{coef}{fgumbel1}(object, \dots)
\method{vcov}{fgumbel1}(object, \dots)
\method{logLik}{fgumbel1}(object, \dots)
\method{nobs}{fgumbel1}(object, \dots)
\method{confint}{fgumbel1}(object, parm, level = 0.95, \dots)
\method{plot}{fgumbel1}(x, which = c(1L, 2L), level = 0.95,
     position = c("gringorten", "weibull", "hazen"),
     interval = c("profile", "delta"),
     ask = prod(par("mfcol")) < length(which) && dev.interactive(), \dots)
}
\arguments{
  \item{x}{for \code{fgumbel1}, a numeric vector of finite values, at least
    two of them distinct; for the methods, a fit.}
  \item{method}{\code{"mle"} for maximum likelihood, \code{"lmom"} for
    L-moments.}
  \item{weights}{\code{NULL}, or frequency weights: finite, non-negative
    numbers, one per value, each the number of times its value occurs (they
    need not be integers).}
  \item{object}{a fit from \code{fgumbel1}.}
  \item{digits}{significant digits to print.}
  \item{period}{return periods, in blocks, for the summary's return levels
    (\code{NA} where a level or interval end is beyond the range of doubles).}
  \item{level}{confidence level, in (0, 1).}
  \item{parm}{parameters (names or indices) for \code{confint}; all by default.}
  \item{which}{the plots: 1 the return-level plot, 2 the Q-Q plot.}
  \item{position}{the plotting position of the data: Gringorten's
    \eqn{(i - 0.44)/(n + 0.12)}, Weibull's \eqn{i/(n + 1)} or Hazen's
    \eqn{(i - 0.5)/n}, with \eqn{i} the rank (the cumulative weight, for a
    weighted fit) and \eqn{n} the sample size.}
  \item{interval}{the return-level band: profile-likelihood (maximum
    likelihood only; an L-moment fit always shows the delta-method band) or
    delta-method interval.}
  \item{ask}{logical; ask before each new plot (by default, when the plots
    do not fit on one page of an interactive device).}
  \item{\dots}{further arguments, passed to \code{\link{print}} or to the
    plotting functions.}
}
\details{
  The model is \eqn{P(x) = \exp(-\exp(-(x - \mu)/\beta))}{P(x) = exp(-exp(-(x - mu)/beta))}.

  \strong{Maximum likelihood} solves the likelihood equation of the scale by
  a bracketed, safeguarded iteration on a bracket taken from the sample, so
  it converges for every sample with two distinct values; the values are
  taken relative to the sample, so data far from 0 lose nothing.  The
  covariance of the estimates is the inverse observed information.
  \strong{L-moments} come from the unbiased probability-weighted moments of
  the sorted sample; their covariance is the asymptotic one.

  The methods follow R's generics: \code{coef} gives \code{loc} and
  \code{scale}, \code{vcov} their covariance, \code{logLik} the
  log-likelihood at the estimate with 2 degrees of freedom and
  \code{nobs} (the sum of the weights), so \code{\link{AIC}} and
  \code{\link{BIC}} work.  For an L-moment fit the log-likelihood is the
  one at the L-moment estimate, which lies below the maximum, so its AIC is
  not comparable with that of a maximum-likelihood fit.

  \code{confint} gives Wald intervals, estimate \eqn{\pm z}{+- z} standard
  error with \eqn{z} the normal quantile of \eqn{(1 + \mathrm{level})/2}{(1 + level)/2},
  from \code{coef} and the library's standard errors (the square roots of
  the diagonal of \code{vcov}, finite also where \code{vcov} overflows),
  laid out as \code{\link{confint.default}} does: the library gives no
  other interval for the parameters.  They are
  symmetric, while for a short record the likelihood of \code{scale} is
  not (it falls off more slowly above the estimate); the library's profile-likelihood intervals are those of return
  levels (\code{\link{return_level}}, \link{return-levels}).  The location
  is the return level of exceedance probability \eqn{1 - e^{-1}}{1 - exp(-1)},
  so \code{return_level(fit, q = -expm1(-1))} gives its profile interval
  (to within about \eqn{10^{-16}}{1e-16} times the scale).

  \code{plot} draws the return-level plot (the fitted return level against
  the return period on a logarithmic axis, with its confidence band and the
  data at their plotting positions) and the Q-Q plot (the data against the
  fitted quantiles at their plotting positions), in base graphics.

  Bad data stop with the library's message for its status, in the
  library's own words: fewer than two values or weights that sum to less
  than 2, a value that is \code{NA}, \code{NaN} or infinite (the message
  names its index), a negative or non-finite weight (likewise), or all
  values equal (no maximum-likelihood estimate exists, and the L-moment
  scale would be 0).
}
\value{
  \code{fgumbel1} returns an object of class \code{"fgumbel1"}, a list
  with \code{estimate} (\code{loc} and \code{scale}), their standard
  errors \code{se}, \code{cov}, \code{loglik},
  the library's native parameters \code{a} \eqn{= 1/\beta}{= 1/beta} and
  \code{ln_b} \eqn{= \mu/\beta}{= mu/beta}, \code{nobs}, \code{n},
  \code{method}, the data \code{x} and \code{weights}, and the \code{call}.
}
\seealso{
  \code{\link{return_level}}, \link{return-levels}, \code{\link{pgumbel1}}.
}
\examples{
set.seed(1)
x <- rgumbel1(60, loc = 1200, scale = 350)   # 60 annual maxima
f <- fgumbel1(x)
f
summary(f)
coef(f); vcov(f); logLik(f); AIC(f)
confint(f)
fgumbel1(x, "lmom")
plot(f)
}
\keyword{models}
\keyword{distribution}
