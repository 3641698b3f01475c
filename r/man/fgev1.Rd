% SPDX-License-Identifier: MIT
\name{fgev1}
\alias{fgev1}
\alias{print.fgev1}
\alias{summary.fgev1}
\alias{print.summary.fgev1}
\alias{coef.fgev1}
\alias{vcov.fgev1}
\alias{logLik.fgev1}
\alias{nobs.fgev1}
\alias{confint.fgev1}
\alias{anova.fgev1}
\alias{anova.fgumbel1}
\title{Fit the Generalized Extreme-Value Distribution}
\description{
  Fits the GEV law (\code{\link{pgev1}}) to a sample of block maxima by
  maximum likelihood or L-moments, with the kvt C library, and tests the
  Gumbel law against it.
}
\usage{
fgev1(x, method = c("mle", "lmom"), weights = NULL, na.action = stats::na.omit)
\method{confint}{fgev1}(object, parm, level = 0.95, method = c("profile", "wald"), ...)
\method{summary}{fgev1}(object, period = c(10, 100, 1000), level = 0.95, ...)
\method{anova}{fgev1}(object, ...)
\method{anova}{fgumbel1}(object, ...)
}
\arguments{
  \item{x}{numeric vector of block maxima.}
  \item{method}{for \code{fgev1}, \code{"mle"} (maximum likelihood over
    \eqn{\xi > -1}{xi > -1}) or \code{"lmom"} (L-moments); for
    \code{confint}, \code{"profile"} or \code{"wald"}.}
  \item{weights}{\code{NULL} or frequency weights (finite, \eqn{\ge 0}).}
  \item{na.action}{what to do with missing values, as for \code{\link{fgumbel1}}.}
  \item{object}{a fit from \code{fgev1} (for \code{anova.fgumbel1}, one
    from \code{\link{fgumbel1}}).}
  \item{parm}{names or numbers of the parameters, of \code{"loc"},
    \code{"scale"} and \code{"shape"}.}
  \item{level}{confidence level.}
  \item{period}{return periods of the summary's return levels.}
  \item{...}{for \code{anova}, the other fit: an \code{fgumbel1} fit of the
    same sample for \code{anova.fgev1}, an \code{fgev1} fit for
    \code{anova.fgumbel1}; otherwise unused.}
}
\details{
  The estimates, standard errors, covariance (the inverse observed
  information; \code{NaN} for L-moments), log-likelihood, return levels and
  intervals are the library's (\code{kvt_fit_gev_mle},
  \code{kvt_fit_gev_lmom}, \code{kvt_fit_gev_return_level},
  \code{kvt_fit_gev_xi_interval}, \code{kvt_fit_gev_gumbel_test}).  Besides
  the refusals of \code{\link{fgumbel1}}, the fit stops with the library's
  message for fewer than three distinct values and for a sample piled up
  against its maximum (the likelihood rising towards \eqn{\xi = -1}{xi = -1}).

  The object has the methods \code{print}, \code{coef}, \code{vcov},
  \code{logLik} (3 degrees of freedom), \code{nobs}, \code{summary} and
  \code{confint}, and \code{\link{return_level}} takes it as it takes an
  \code{fgumbel1} fit (delta and profile-likelihood intervals, the profile
  for maximum likelihood and exceedance probabilities of at least
  \eqn{10^{-6}}{1e-6}).  \code{confint} gives the library's profile-likelihood
  and Wald intervals of the shape; its profile intervals are of the shape
  alone (\code{NA} for \code{loc} and \code{scale}), and the Wald intervals
  of \code{loc} and \code{scale} are the estimate \eqn{\mp z}{-+ z} times the
  library's standard error.

  \code{anova(gumbel_fit, gev_fit)} (in either order) is the
  likelihood-ratio test of the Gumbel law, \eqn{\xi = 0}{xi = 0}, against
  the GEV, both fitted by maximum likelihood to the same sample: the
  deviance \eqn{2 (\ell_{GEV} - \ell_{Gumbel})}{2 (loglik GEV - loglik Gumbel)}, its
  chi-square p-value on 1 degree of freedom and the AIC of both, from
  \code{kvt_fit_gev_gumbel_test}.
}
\value{
  \code{fgev1} returns an object of class \code{"fgev1"}: a list with
  \code{estimate}, \code{se}, \code{cov}, \code{loglik}, \code{nobs} (the
  weight total), \code{n}, \code{method}, \code{x}, \code{weights},
  \code{range} (the sample's extremes, which the library checks), \code{na.action} and
  \code{call}.  \code{anova} returns an
  \code{"anova"} data frame with the rows \code{Gumbel} and \code{GEV}.
}
\seealso{
  \code{\link{pgev1}}, \code{\link{fgumbel1}}, \code{\link{return_level}}.
}
\examples{
set.seed(3)
y <- rgev1(80, 10, 3, 0.1)
f <- fgev1(y)
f
confint(f)
return_level(f, c(10, 100))
anova(fgumbel1(y), f)
}
\keyword{models}
