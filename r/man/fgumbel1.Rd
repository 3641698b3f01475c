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
\alias{fitted.fgumbel1}
\alias{residuals.fgumbel1}
\alias{simulate.fgumbel1}
\alias{predict.fgumbel1}
\alias{profile.fgumbel1}
\alias{plot.profile.fgumbel1}
\title{Fit the Type-1 Gumbel Distribution}
\description{
  Maximum-likelihood or L-moment fit of the type-1 Gumbel distribution to a
  sample of block maxima (annual maxima of river flow, sea level, wind
  speed), by the kvt library's fitting module, with the methods of R's
  model generics.
}
\usage{
fgumbel1(x, method = c("mle", "lmom"), weights = NULL, na.action = stats::na.omit)

\method{print}{fgumbel1}(x, digits = max(3L, getOption("digits") - 3L), \dots)
\method{summary}{fgumbel1}(object, period = c(10, 100, 1000), level = 0.95, \dots)
\method{coef}{fgumbel1}(object, \dots)
\method{vcov}{fgumbel1}(object, \dots)
\method{logLik}{fgumbel1}(object, \dots)
\method{nobs}{fgumbel1}(object, \dots)
\method{confint}{fgumbel1}(object, parm, level = 0.95, method = c("profile", "wald", "exact"), \dots)
\method{predict}{fgumbel1}(object, period = c(2, 10, 100, 1000),
        interval = c("none", "profile", "delta"), level = 0.95, \dots)
\method{fitted}{fgumbel1}(object, position = c("gringorten", "weibull", "cunnane", "hazen", "blom"), \dots)
\method{residuals}{fgumbel1}(object, position = c("gringorten", "weibull", "cunnane", "hazen", "blom"), \dots)
\method{simulate}{fgumbel1}(object, nsim = 1, seed = NULL, \dots)
\method{profile}{fgumbel1}(fitted, which = c("loc", "scale"), level = 0.99, n = 12L, \dots)
\method{plot}{profile.fgumbel1}(x, level = 0.95, \dots)
\method{plot}{fgumbel1}(x, which = 1:4, level = 0.95,
     position = c("gringorten", "weibull", "cunnane", "hazen", "blom"),
     interval = c("profile", "delta"),
     ask = prod(par("mfcol")) < length(which) && dev.interactive(), \dots)
}
\arguments{
  \item{x}{for \code{fgumbel1}, a numeric vector of finite values (missing
    ones go to \code{na.action}), at least two of them distinct; for the
    methods, a fit.}
  \item{weights}{\code{NULL}, or frequency weights: finite, non-negative
    numbers, one per value, each the number of times its value occurs (they
    need not be integers).}
  \item{na.action}{what to do with missing values (\code{NA}, \code{NaN})
    in \code{x} or \code{weights}: \code{\link[stats]{na.omit}} (the
    default) and \code{\link[stats]{na.exclude}} leave those entries out,
    \code{na.exclude} padding \code{fitted} and \code{residuals} with
    \code{NA} at them; \code{\link[stats]{na.fail}} stops;
    \code{\link[stats]{na.pass}} passes them to the library, which stops
    with its message.}
  \item{object}{a fit from \code{fgumbel1}.}
  \item{digits}{significant digits to print.}
  \item{period}{return periods, in blocks, for the summary's return levels
    (\code{NA} where a level or interval end is beyond the range of
    doubles) or for \code{predict}'s.}
  \item{level}{confidence level, in (0, 1); for \code{plot}, that of the
    bands; for \code{profile}, that of
    the profile's outer points; for the plot of a profile, that of the
    cut-off line.}
  \item{parm}{parameters (names or indices) for \code{confint}; all by default.}
  \item{method}{for \code{fgumbel1}, \code{"mle"} for maximum likelihood,
    \code{"lmom"} for L-moments; for \code{confint},
    \code{"profile"} for profile-likelihood intervals (the default for a
    maximum-likelihood fit) or \code{"wald"} for estimate \eqn{\pm z}{+- z}
    standard error (the only intervals, and the default, of an L-moment
    fit).}
  \item{nsim}{the number of samples to simulate.}
  \item{seed}{\code{NULL}, or an integer for \code{\link{set.seed}}, as for
    \code{\link[stats]{simulate}}.}
  \item{which}{for \code{plot}, the panels: 1 the P-P plot, 2 the Q-Q
    plot, 3 the return-level plot, 4 the density plot; for \code{profile},
    the parameters (names or indices).}
  \item{fitted}{a maximum-likelihood fit from \code{fgumbel1}.}
  \item{n}{the number of points of the profile on each side of the
    estimate.}
  \item{position}{the plotting position of the data, the library's
    (\code{kvt_fit_plotting_positions}): Gringorten's
    \eqn{(i - 0.44)/(n + 0.12)}, Weibull's \eqn{i/(n + 1)}, Cunnane's
    \eqn{(i - 0.4)/(n + 0.2)}, Hazen's \eqn{(i - 0.5)/n} or Blom's
    \eqn{(i - 0.375)/(n + 0.25)}, with \eqn{i} the rank and \eqn{n} the
    sample size.  Equal values share the mean of their positions; for a
    weighted fit a value of weight \eqn{G} with weight \eqn{B} below it and
    \eqn{W} in all is at \eqn{(B + (G + 1)/2 - \alpha)/(W + 1 - 2\alpha)}{(B + (G + 1)/2 - alpha)/(W + 1 - 2 alpha)}
    (\eqn{\alpha}{alpha} the rule's 0.44, 0, 0.4, 0.5 or 0.375), the mean
    of the positions of its \eqn{G} repeats, so integer weights give the
    positions of the sample with those repeats.}
  \item{interval}{for \code{plot}, the return-level band: profile-likelihood (maximum
    likelihood only; an L-moment fit always shows the delta-method band) or
    delta-method interval; for \code{predict}, the interval of the return
    levels: none, profile-likelihood (maximum likelihood only) or
    delta-method.}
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

  The fit is made once: the object keeps the library's numbers and its
  state (\code{state}, the frame and estimates from which the library
  computes the intervals), and \code{return_level}, \code{summary},
  \code{confint}, \code{profile}, \code{predict} and \code{plot} pass them
  back instead of fitting again.  The data kept (\code{x},
  \code{weights}) are read only for the profile-likelihood intervals,
  which the library checks against the state: altered data stop with its
  message that the sample is not the one the fit was made from.

  The methods follow R's generics: \code{coef} gives \code{loc} and
  \code{scale}, \code{vcov} their covariance, \code{logLik} the
  log-likelihood at the estimate with 2 degrees of freedom and
  \code{nobs} (the sum of the weights), so \code{\link{AIC}} and
  \code{\link{BIC}} work.  For an L-moment fit the log-likelihood is the
  one at the L-moment estimate, which lies below the maximum, so its AIC is
  not comparable with that of a maximum-likelihood fit.

  \code{confint} gives, for a maximum-likelihood fit, profile-likelihood
  intervals by default (Coles, 2001, section 2.6.6): the values of a
  parameter at which the log-likelihood, maximised over the other, lies
  \eqn{\chi^2_1(\mathrm{level})/2}{qchisq(level, 1)/2} below its maximum.
  For a short record they are not symmetric: that of \code{scale} reaches
  further above the estimate than below it.  \code{method = "wald"} gives
  estimate \eqn{\pm z}{+- z} standard error with \eqn{z} the normal
  quantile of \eqn{(1 + \mathrm{level})/2}{(1 + level)/2}, from
  \code{coef} and the library's standard errors (the square roots of the
  diagonal of \code{vcov}, finite also where \code{vcov} overflows).
  \code{method = "exact"} gives the exact conditional intervals
  (\code{kvt_fit_gumbel1_exact_interval}), of coverage \code{level} at
  every sample size, for an unweighted fit by either method.  An
  L-moment fit has no profile intervals.  All come from the library and are
  laid out as \code{\link{confint.default}} lays them out.

  \code{profile} traces the profile log-likelihood of each parameter
  through the library's profile intervals: the ends of the interval of
  level \eqn{L} lie \eqn{z^2/2} below the maximum, \eqn{z} the normal
  quantile of \eqn{(1 + L)/2}, so \code{n} equal steps of \eqn{z} up to
  that of \code{level} give \code{n} points on each side of the estimate.
  It returns an object of class \code{"profile.fgumbel1"}, a list with a
  data frame per parameter (\code{value}, the signed root \code{z} and the
  profile \code{loglik}, the estimate in the middle row); its
  \code{plot} method draws each curve with the cut-off of \code{level}'s
  interval.

  \code{predict} gives the return levels of new periods, as
  \code{\link{return_level}} computes them: a vector, or with an interval a
  matrix with the columns \code{fit}, \code{lwr} and \code{upr} as
  \code{predict} methods give one.  \code{fitted} gives, for each value,
  the fitted quantile at its plotting position (what the Q-Q plot draws it
  against; \code{NA} for a value of weight 0), and \code{residuals} the
  value less it.  \code{simulate} draws samples of the size of the data
  from the fitted law with \code{\link{rgumbel1}}, as a data frame with
  the columns \code{sim_1}, \ldots and the attribute \code{seed}, as
  \code{\link[stats]{simulate}} describes.

  \code{plot} draws, in base graphics, the four diagnostic panels of a
  fit, on one page (a 2 by 2 layout, restored afterwards) when the device
  shows one plot at a time: 1 the P-P plot (the fitted distribution
  function at the data against their plotting positions), 2 the Q-Q plot
  (the data against the fitted quantiles at their plotting positions), both
  with the pointwise band of the order statistics at \code{level}: the
  \eqn{i}-th smallest of \eqn{N} uniforms follows
  \eqn{\mathrm{Beta}(i, N + 1 - i)}{Beta(i, N + 1 - i)}, whose quantiles at
  \eqn{(1 \mp \mathrm{level})/2}{(1 -+ level)/2} (the library's
  \code{kvt_fit_order_statistic_band}) bound the fitted probability of the
  \eqn{i}-th smallest value on the P-P plot and, through the fitted
  quantile function, the value itself on the Q-Q plot (\eqn{N} the sample
  size, or a weighted fit's total weight rounded, at most \eqn{10^6}), 3
  the return-level plot (the fitted return level against the return period
  on a logarithmic axis, with its confidence band and the data at their
  plotting positions; the curve spans \code{xlim} where it is given, else
  periods up to 1000 or beyond the largest value's), 4 the density plot
  (the fitted density over a histogram of the data, weighted for a
  weighted fit; no band).  Every panel has a legend naming its elements,
  the band and its level among them.  Further arguments such as \code{main}, \code{xlab},
  \code{ylim}, \code{xlim}, \code{pch} and \code{col} apply to every panel
  drawn; in the return-level plot \code{pch} and \code{col} are those of
  the data points.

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
  \code{method}, \code{state} (the library's nine numbers of
  \code{kvt_fit_gumbel1_state}, by name: \code{origin}, \code{scale_exp},
  \code{weight_exp}, \code{mu_u}, \code{beta_u}, \code{v}, \code{g},
  \code{mean_u}, \code{weight_u}), the data \code{x} and \code{weights},
  and the \code{call}.
}
\references{
  Coles, S. (2001). \emph{An Introduction to Statistical Modeling of Extreme
  Values}. Springer, London.  (Section 2.6.6: profile likelihood; section
  3.4: the P-P, Q-Q, return-level and density plots.)

  Gumbel, E. J. (1958). \emph{Statistics of Extremes}. Columbia University
  Press, New York.

  Hosking, J. R. M. (1990). L-moments: analysis and estimation of
  distributions using linear combinations of order statistics.
  \emph{Journal of the Royal Statistical Society, Series B}, 52, 105--124.
}
\seealso{
  \code{\link{return_level}}, \link{return-levels}, \code{\link{pgumbel1}},
  \link{kvt-package}.
}
\examples{
## 40 annual maximum floods of the Ocmulgee River at Macon, Georgia
## (1000 cubic feet per second), shipped with the package
flood <- read.csv(system.file("extdata", "ocmulgee.csv", package = "kvt"))
f <- fgumbel1(flood$macon)
f
summary(f)
coef(f); vcov(f); logLik(f); AIC(f); nobs(f)
confint(f)                      # profile likelihood
confint(f, method = "wald")
plot(profile(f))
predict(f, c(50, 100), interval = "profile")
head(cbind(x = flood$macon, fitted = fitted(f), residual = residuals(f)))
sims <- simulate(f, nsim = 2, seed = 1)
fgumbel1(flood$macon, "lmom")
fgumbel1(c(flood$macon, NA))    # the NA left out
plot(f)
plot(f, which = 3, xlim = c(1.1, 1e4), pch = 1, col = "blue")
}
\keyword{models}
\keyword{distribution}
