# SPDX-License-Identifier: MIT
# Fits of the type-1 Gumbel law and their methods.  Every estimate,
# standard error, covariance, log-likelihood, return level and interval
# comes from the library's fitting module; R arranges and draws them.

fgumbel1 <- function(x, method = c("mle", "lmom"), weights = NULL) {
  method <- match.arg(method)
  f <- .Call(C_fit, x, weights, method)
  names <- c("loc", "scale")
  structure(list(estimate = stats::setNames(c(f$mu, f$beta), names),
                 se = stats::setNames(f$se, names),
                 cov = matrix(f$cov, 2, 2, dimnames = list(names, names)),
                 loglik = f$loglik, a = f$a, ln_b = f$ln_b, nobs = f$weight,
                 n = length(x), method = method, x = as.double(x),
                 weights = if (!is.null(weights)) as.double(weights),
                 call = match.call()),
            class = "fgumbel1")
}

method_name <- function(method)
  c(mle = "maximum likelihood", lmom = "L-moments")[[method]]

print.fgumbel1 <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
  cat("\nCall: ", paste(deparse(x$call), collapse = "\n"), "\n\n", sep = "")
  cat("Type-1 Gumbel fit by ", method_name(x$method), ", n = ", x$n,
      if (!is.null(x$weights)) paste0(" (weight ", format(x$nobs), ")"), "\n\n", sep = "")
  print(rbind(Estimate = x$estimate, "Std. Error" = x$se), digits = digits, ...)
  cat("\nLog-likelihood:", format(x$loglik, digits = digits), "\n")
  invisible(x)
}

coef.fgumbel1 <- function(object, ...) object$estimate

vcov.fgumbel1 <- function(object, ...) object$cov

logLik.fgumbel1 <- function(object, ...)
  structure(object$loglik, df = 2L, nobs = object$nobs, class = "logLik")

nobs.fgumbel1 <- function(object, ...) object$nobs

# Wald intervals from the library's estimates and standard errors, laid out
# as confint.default's (the library has profile intervals for return levels
# only, see return_level).  The standard errors are the library's, finite
# also where the covariance overflows.
confint.fgumbel1 <- function(object, parm, level = 0.95, ...) {
  cf <- coef(object)
  if (missing(parm))
    parm <- names(cf)
  else if (is.numeric(parm))
    parm <- names(cf)[parm]
  a <- (1 - level) / 2
  a <- c(a, 1 - a)
  pct <- paste(format(100 * a, trim = TRUE, scientific = FALSE, digits = 3), "%")
  ci <- array(NA_real_, dim = c(length(parm), 2L), dimnames = list(parm, pct))
  ci[] <- cf[parm] + object$se[parm] %o% stats::qnorm(a)
  ci
}

return_level <- function(object, period = c(2, 10, 100, 1000), level = 0.95,
                         interval = c("both", "delta", "profile", "none"), q = 1 / period) {
  if (!inherits(object, "fgumbel1"))
    stop("'object' must be a fit from fgumbel1")
  if (!missing(period) && !missing(q))
    stop("give 'period' or 'q', not both")
  interval <- match.arg(interval)
  bits <- c(none = 0L, delta = 1L, profile = 2L, both = 3L)[[interval]]
  return_level_table(object, if (missing(q)) period else 1 / q, q, level, bits, FALSE,
                     sys.call())
}

# The data frame of return_level; beyond_na: a level beyond the doubles gives
# a row of NA (for the summary) instead of the library's error, which is
# reported as an error of call.
return_level_table <- function(object, period, q, level, bits, beyond_na, call) {
  r <- tryCatch(.Call(C_return_level, object$x, object$weights, object$method, q, level, bits,
                      beyond_na),
                error = function(e) stop(simpleError(conditionMessage(e), call)))
  colnames(r) <- c("q", "level", "se", "delta.lower", "delta.upper",
                   "profile.lower", "profile.upper")
  out <- data.frame(period = period, r)
  attr(out, "conf.level") <- level
  out
}

summary.fgumbel1 <- function(object, period = c(10, 100, 1000), level = 0.95, ...) {
  structure(list(call = object$call, method = object$method, n = object$n,
                 nobs = object$nobs, weights = !is.null(object$weights),
                 coefficients = cbind(Estimate = object$estimate, "Std. Error" = object$se),
                 cov = object$cov, loglik = object$loglik,
                 AIC = stats::AIC(object), BIC = stats::BIC(object),
                 return_levels = return_level_table(object, period, 1 / period, level, 3L,
                                                    TRUE, sys.call())),
            class = "summary.fgumbel1")
}

print.summary.fgumbel1 <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
  cat("\nCall: ", paste(deparse(x$call), collapse = "\n"), "\n\n", sep = "")
  cat("Type-1 Gumbel fit by ", method_name(x$method), ", n = ", x$n,
      if (isTRUE(x$weights)) paste0(" (weight ", format(x$nobs), ")"), "\n\n", sep = "")
  print(x$coefficients, digits = digits, ...)
  cat("\nCovariance of the estimates:\n")
  print(x$cov, digits = digits, ...)
  cat("\nLog-likelihood: ", format(x$loglik, digits = digits),
      ",  AIC: ", format(x$AIC, digits = digits),
      ",  BIC: ", format(x$BIC, digits = digits), "\n", sep = "")
  cat("\nReturn levels with ", 100 * attr(x$return_levels, "conf.level"),
      "% intervals (delta method",
      if (x$method == "mle") " and profile likelihood", "):\n", sep = "")
  rl <- x$return_levels
  keep <- vapply(rl, function(col) !all(is.nan(col)), TRUE)
  print(rl[, keep, drop = FALSE], digits = digits, row.names = FALSE, ...)
  if (anyNA(rl$level))
    cat("(NA: the level or an interval end is beyond the range of doubles)\n")
  invisible(x)
}

# Plotting positions of the sorted sample (with weights, of the cumulative
# weights), as non-exceedance probabilities.  Weights whose sum overflows are
# taken in units of a power of two (exact), the constants with them: the
# same positions, where the plain sums would give 0 and NaN.
plotting_position <- function(x, weights, position) {
  o <- order(x)
  w <- if (is.null(weights)) rep(1, length(x)) else weights[o]
  keep <- w > 0
  unit <- 1
  if (!is.finite(sum(w)))
    unit <- 2^floor(log2(max(w)))
  w <- w / unit
  rank <- cumsum(w)[keep]
  total <- sum(w)
  p <- switch(position,
              gringorten = (rank - 0.44 / unit) / (total + 0.12 / unit),
              weibull = rank / (total + 1 / unit),
              hazen = (rank - 0.5 / unit) / total)
  list(x = x[o][keep], p = p)
}

plot.fgumbel1 <- function(x, which = c(1L, 2L), level = 0.95,
                          position = c("gringorten", "weibull", "hazen"),
                          interval = c("profile", "delta"),
                          ask = prod(par("mfcol")) < length(which) &&
                            dev.interactive(), ...) {
  if (!is.numeric(which) || !all(which %in% 1:2))
    stop("'which' must be in 1:2")
  position <- match.arg(position)
  interval <- match.arg(interval)
  if (x$method != "mle")
    interval <- "delta"
  pp <- plotting_position(x$x, x$weights, position)
  if (ask && length(which) > 1L) {
    old <- grDevices::devAskNewPage(TRUE)
    on.exit(grDevices::devAskNewPage(old))
  }
  if (1L %in% which) {
    top <- max(1000, 10 / (1 - max(pp$p)))
    period <- exp(seq(log(1.01), log(top), length.out = 60))
    rl <- return_level(x, period, level, interval)
    lo <- rl[[paste0(interval, ".lower")]]
    hi <- rl[[paste0(interval, ".upper")]]
    plot_frame(period, rl$level, list(log = "x", type = "n",
                                      ylim = range(lo, hi, pp$x, finite = TRUE),
                                      xlab = "Return period", ylab = "Return level",
                                      main = "Return level plot"), ...)
    graphics::polygon(c(period, rev(period)), c(lo, rev(hi)), col = "grey85", border = NA)
    graphics::lines(period, rl$level, lwd = 2)
    graphics::points(1 / (1 - pp$p), pp$x, pch = 20)
    graphics::legend("topleft", bty = "n",
                     legend = c("fit", sprintf("%g%% %s interval", 100 * level, interval),
                                sprintf("data (%s plotting positions)", position_label(position))),
                     lwd = c(2, 8, NA), col = c("black", "grey85", "black"), pch = c(NA, NA, 20))
  }
  if (2L %in% which) {
    model <- qgumbel1(pp$p, x$estimate[["loc"]], x$estimate[["scale"]])
    plot_frame(model, pp$x, list(xlab = "Model quantile", ylab = "Empirical quantile",
                                 main = sprintf("Q-Q plot (%s plotting positions)",
                                                position_label(position)), pch = 20), ...)
    graphics::abline(0, 1)
  }
  invisible(x)
}

# plot() with the given defaults, each of which the caller's arguments in
# ... override (main, xlab, ylim, pch, ...).
plot_frame <- function(x, y, defaults, ...) {
  dots <- list(...)
  do.call(graphics::plot, c(list(x, y), dots, defaults[setdiff(names(defaults), names(dots))]))
}

position_label <- function(position)
  c(gringorten = "Gringorten", weibull = "Weibull", hazen = "Hazen")[[position]]
