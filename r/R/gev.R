# SPDX-License-Identifier: MIT
# The generalized extreme-value (GEV) law: the d/p/q/r functions and the fit,
# thin calls into the compiled code over the library (src/gev.c).  Every
# number is the library's; R arranges them.

dgev1 <- function(x, loc = 0, scale = 1, shape = 0, log = FALSE)
  .Call(C_dgev1, x, loc, scale, shape, log)

pgev1 <- function(q, loc = 0, scale = 1, shape = 0, lower.tail = TRUE, log.p = FALSE)
  .Call(C_pgev1, q, loc, scale, shape, lower.tail, log.p)

qgev1 <- function(p, loc = 0, scale = 1, shape = 0, lower.tail = TRUE, log.p = FALSE)
  .Call(C_qgev1, p, loc, scale, shape, lower.tail, log.p)

rgev1 <- function(n, loc = 0, scale = 1, shape = 0)
  .Call(C_rgev1, n, loc, scale, shape)

fgev1 <- function(x, method = c("mle", "lmom"), weights = NULL, na.action = stats::na.omit) {
  method <- match.arg(method)
  if (!is.numeric(x))
    stop("'x' must be a numeric vector")
  if (!is.null(weights) && (!is.numeric(weights) || length(weights) != length(x)))
    stop("'weights' must be NULL or a numeric vector of the length of 'x'")
  # missing values to na.action, as fgumbel1 does; infinite ones stop the
  # fit with the library's message and their position in the data given
  d <- data.frame(x = as.double(x), i = seq_along(x))
  if (!is.null(weights))
    d$w <- as.double(weights)
  d <- match.fun(na.action)(d)
  omitted <- attr(d, "na.action")
  w <- if (!is.null(weights)) d$w
  f <- .Call(C_gev_fit, d$x, w, method, as.double(d$i))
  names <- c("loc", "scale", "shape")
  structure(list(estimate = stats::setNames(f$estimate, names),
                 se = stats::setNames(f$se, names),
                 cov = matrix(f$cov, 3, 3, dimnames = list(names, names)),
                 loglik = f$loglik, nobs = f$weight, n = nrow(d), method = method,
                 range = f$range, x = d$x, weights = w,
                 na.action = if (!is.null(omitted)) stats::setNames(omitted, NULL),
                 call = match.call()),
            class = "fgev1")
}

print.fgev1 <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
  cat("\nCall: ", paste(deparse(x$call), collapse = "\n"), "\n\n", sep = "")
  cat("GEV fit by ", method_name(x$method), ", n = ", x$n,
      if (!is.null(x$weights)) paste0(" (weight ", format(x$nobs), ")"), "\n\n", sep = "")
  print(rbind(Estimate = x$estimate, "Std. Error" = x$se), digits = digits, ...)
  cat("\nLog-likelihood:", format(x$loglik, digits = digits), "\n")
  if (length(x$na.action))
    cat("(", stats::naprint(x$na.action), ")\n", sep = "")
  invisible(x)
}

coef.fgev1 <- function(object, ...) object$estimate

vcov.fgev1 <- function(object, ...) object$cov

logLik.fgev1 <- function(object, ...)
  structure(object$loglik, df = 3L, nobs = object$nobs, class = "logLik")

nobs.fgev1 <- function(object, ...) object$nobs

# Wald intervals of every parameter from the library's standard errors, and
# for the shape the library's profile-likelihood interval
# (kvt_fit_gev_xi_interval; maximum likelihood only), laid out as
# confint.default's.  The library has profile intervals of the shape alone:
# method "profile" gives NA for loc and scale.
confint.fgev1 <- function(object, parm, level = 0.95, method = c("profile", "wald"), ...) {
  lmom <- object$method != "mle"
  if (missing(method) && lmom)
    method <- "wald"
  method <- match.arg(method)
  if (method == "profile" && lmom)
    stop("profile-likelihood intervals are those of a maximum-likelihood fit")
  cf <- coef(object)
  if (missing(parm))
    parm <- names(cf)
  else if (is.numeric(parm))
    parm <- names(cf)[parm]
  if (anyNA(parm) || !all(parm %in% names(cf)))
    stop("'parm' must name or number 'loc', 'scale' and 'shape'")
  a <- (1 - level) / 2
  a <- c(a, 1 - a)
  pct <- paste(format(100 * a, trim = TRUE, scientific = FALSE, digits = 3), "%")
  ci <- array(NA_real_, dim = c(length(parm), 2L), dimnames = list(parm, pct))
  if (method == "wald") {
    z <- stats::qnorm(a)
    for (p in setdiff(parm, "shape"))
      ci[p, ] <- cf[[p]] + z * object$se[[p]]
  }
  if ("shape" %in% parm) {
    call <- sys.call()
    r <- tryCatch(.Call(C_gev_xi_interval, object, level,
                        fit_constants(if (method == "profile") "INTERVAL_PROFILE" else "INTERVAL_DELTA")),
                  error = function(e) stop(simpleError(conditionMessage(e), call)))
    ci["shape", ] <- if (method == "profile") r[5:6] else r[3:4]
  }
  ci
}

summary.fgev1 <- function(object, period = c(10, 100, 1000), level = 0.95, ...) {
  structure(list(call = object$call, method = object$method, n = object$n,
                 nobs = object$nobs, weights = !is.null(object$weights),
                 coefficients = cbind(Estimate = object$estimate, "Std. Error" = object$se),
                 cov = object$cov, loglik = object$loglik,
                 AIC = stats::AIC(object), BIC = stats::BIC(object),
                 return_levels = return_level_table(object, period, 1 / period, level,
                                                    fit_constants("INTERVAL_BOTH"), TRUE,
                                                    sys.call())),
            class = "summary.fgev1")
}

print.summary.fgev1 <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
  cat("\nCall: ", paste(deparse(x$call), collapse = "\n"), "\n\n", sep = "")
  cat("GEV fit by ", method_name(x$method), ", n = ", x$n,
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

# The likelihood-ratio test of the Gumbel law (shape 0) against the GEV
# fitted to the same sample (kvt_fit_gev_gumbel_test), laid out as anova's
# tables: one row per model.
anova.fgev1 <- function(object, ...) {
  others <- list(...)
  gumbel <- Filter(function(m) inherits(m, "fgumbel1"), others)
  if (length(others) != 1L || length(gumbel) != 1L)
    stop("anova compares an fgev1 fit with one fgumbel1 fit of the same sample")
  gev_gumbel_anova(gumbel[[1L]], object)
}

anova.fgumbel1 <- function(object, ...) {
  others <- list(...)
  if (length(others) != 1L || !inherits(others[[1L]], "fgev1"))
    stop("anova compares an fgumbel1 fit with one fgev1 fit of the same sample")
  gev_gumbel_anova(object, others[[1L]])
}

gev_gumbel_anova <- function(gumbel, gev) {
  if (gev$method != "mle" || gumbel$method != "mle")
    stop("the likelihood-ratio test compares two maximum-likelihood fits")
  if (!identical(gumbel$x, gev$x) || !identical(gumbel$weights, gev$weights))
    stop("the two fits are not of the same sample")
  t <- .Call(C_gev_gumbel_test, gev)
  table <- data.frame(Df = c(2L, 3L), logLik = t[c("loglik_gumbel", "loglik_gev")],
                      AIC = t[c("aic_gumbel", "aic_gev")], Deviance = c(NA, t[["deviance"]]),
                      "Chi Df" = c(NA, 1L), "Pr(>Chi)" = c(NA, t[["p_value"]]),
                      row.names = c("Gumbel", "GEV"), check.names = FALSE)
  structure(table, heading = "Likelihood-ratio test of the Gumbel law (shape 0) against the GEV\n",
            class = c("anova", "data.frame"))
}
