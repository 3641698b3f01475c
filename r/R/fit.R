# SPDX-License-Identifier: MIT
# Fits of the type-1 Gumbel law and their methods.  Every estimate,
# standard error, covariance, log-likelihood, return level and interval
# comes from the library's fitting module; R arranges and draws them.  The
# fit is made once: the object keeps the library's numbers and its state,
# which the methods pass back (x and the weights only for the profile
# intervals, which the library checks against the state).

# The numbers of kvt_fit.h (interval bits, parameters, plotting rules), from
# the library's header through the C code, read once.
fit_constants <- local({
  values <- NULL
  function(name) {
    if (is.null(values))
      values <<- .Call(C_fit_constants)
    values[[name]]
  }
})

fgumbel1 <- function(x, method = c("mle", "lmom"), weights = NULL, na.action = stats::na.omit) {
  method <- match.arg(method)
  if (!is.numeric(x))
    stop("'x' must be a numeric vector")
  if (!is.null(weights) && (!is.numeric(weights) || length(weights) != length(x)))
    stop("'weights' must be NULL or a numeric vector of the length of 'x'")
  # The missing values (NA, NaN; in x or in the weights) go to na.action;
  # the infinite ones stay and stop the fit with the library's message, which
  # names the entry by its position in the data given.
  d <- data.frame(x = as.double(x), i = seq_along(x))
  if (!is.null(weights))
    d$w <- as.double(weights)
  d <- match.fun(na.action)(d)
  omitted <- attr(d, "na.action")
  w <- if (!is.null(weights)) d$w
  f <- .Call(C_fit, d$x, w, method, as.double(d$i))
  names <- c("loc", "scale")
  structure(list(estimate = stats::setNames(c(f$mu, f$beta), names),
                 se = stats::setNames(f$se, names),
                 cov = matrix(f$cov, 2, 2, dimnames = list(names, names)),
                 loglik = f$loglik, a = f$a, ln_b = f$ln_b, nobs = f$weight,
                 n = nrow(d), method = method, state = f$state, x = d$x, weights = w,
                 na.action = if (!is.null(omitted)) stats::setNames(omitted, NULL),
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
  if (length(x$na.action))
    cat("(", stats::naprint(x$na.action), ")\n", sep = "")
  invisible(x)
}

coef.fgumbel1 <- function(object, ...) object$estimate

vcov.fgumbel1 <- function(object, ...) object$cov

logLik.fgumbel1 <- function(object, ...)
  structure(object$loglik, df = 2L, nobs = object$nobs, class = "logLik")

nobs.fgumbel1 <- function(object, ...) object$nobs

# The library's numbers of the parameters named "loc" and "scale".
parameter_codes <- function(parm)
  vapply(parm, function(p) fit_constants(c(loc = "PARAMETER_MU", scale = "PARAMETER_BETA")[[p]]),
         1L, USE.NAMES = FALSE)

# Profile-likelihood (maximum likelihood only), Wald or exact conditional
# intervals, all the library's, laid out as confint.default's.  The Wald standard errors are
# the library's, finite also where the covariance overflows.
confint.fgumbel1 <- function(object, parm, level = 0.95, method = c("profile", "wald", "exact"), ...) {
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
    stop("'parm' must name or number 'loc' and 'scale'")
  a <- (1 - level) / 2
  a <- c(a, 1 - a)
  pct <- paste(format(100 * a, trim = TRUE, scientific = FALSE, digits = 3), "%")
  ci <- array(NA_real_, dim = c(length(parm), 2L), dimnames = list(parm, pct))
  if (length(parm) && method == "exact") {
    for (p in parm)
      ci[p, ] <- exact_ends(object, p, 0.5, level, sys.call())
  } else if (length(parm)) {
    call <- sys.call()
    r <- tryCatch(.Call(C_parameter_interval, object, parameter_codes(parm), level,
                        fit_constants(if (method == "profile") "INTERVAL_PROFILE"
                                      else "INTERVAL_DELTA")),
                  error = function(e) stop(simpleError(conditionMessage(e), call)))
    ci[] <- if (method == "profile") r[, 5:6] else r[, 3:4]
  }
  ci
}

# The profile log-likelihood of each parameter, traced through the library's
# profile intervals: at level L the ends are the values whose profile lies
# qchisq(L, 1) / 2 = z^2 / 2 below the maximum, z = qnorm((1 + L) / 2), so a
# grid of z gives points of the curve on both sides of the estimate.
profile.fgumbel1 <- function(fitted, which = c("loc", "scale"), level = 0.99, n = 12L, ...) {
  if (fitted$method != "mle")
    stop("profile likelihood is that of a maximum-likelihood fit")
  cf <- coef(fitted)
  if (is.numeric(which))
    which <- names(cf)[which]
  if (!length(which) || anyNA(which) || !all(which %in% names(cf)))
    stop("'which' must name or number 'loc' and 'scale'")
  if (!is.numeric(level) || length(level) != 1L || !(level > 0 && level < 1))
    stop("'level' must be one number in (0, 1)")
  if (!is.numeric(n) || length(n) != 1L || !(n >= 1))
    stop("'n' must be a count of at least 1")
  z <- stats::qnorm((1 + level) / 2) * seq_len(n) / n
  call <- sys.call()
  out <- lapply(stats::setNames(which, which), function(parm) {
    ends <- vapply(2 * stats::pnorm(z) - 1, function(l)
      tryCatch(.Call(C_parameter_interval, fitted, parameter_codes(parm), l,
                     fit_constants("INTERVAL_PROFILE"))[1L, 5:6],
               error = function(e) stop(simpleError(conditionMessage(e), call))), c(0, 0))
    data.frame(value = c(rev(ends[1L, ]), cf[[parm]], ends[2L, ]), z = c(-rev(z), 0, z),
               loglik = fitted$loglik - c(rev(z), 0, z)^2 / 2)
  })
  structure(out, loglik = fitted$loglik, class = "profile.fgumbel1")
}

# The profile log-likelihood of each parameter, with the cut-off of the
# level's interval.
plot.profile.fgumbel1 <- function(x, level = 0.95, ...) {
  cut <- attr(x, "loglik") - stats::qchisq(level, 1) / 2
  for (parm in names(x)) {
    p <- x[[parm]]
    plot_frame(p$value, p$loglik, list(type = "l", xlab = parm, ylab = "Profile log-likelihood",
                                       main = sprintf("Profile log-likelihood of %s", parm)),
               ...)
    graphics::abline(h = cut, lty = 2)
  }
  invisible(x)
}

return_level <- function(object, period = c(2, 10, 100, 1000), level = 0.95,
                         interval = c("both", "delta", "profile", "exact", "all", "none"),
                         q = 1 / period) {
  if (!inherits(object, c("fgumbel1", "fgev1")))
    stop("'object' must be a fit from fgumbel1 or fgev1")
  if (!missing(period) && !missing(q))
    stop("give 'period' or 'q', not both")
  interval <- match.arg(interval)
  exact <- interval %in% c("exact", "all")
  if (exact && inherits(object, "fgev1"))
    stop("exact intervals are those of a Gumbel fit (fgumbel1)")
  bits <- fit_constants(paste0("INTERVAL_", toupper(switch(interval, exact = "none", all = "both",
                                                             interval))))
  if (missing(q)) {
    if (!is.numeric(period))
      stop("'period' must be numeric")
    bad <- which(!is.na(period) & !(period > 1))
    if (length(bad))
      stop(sprintf("a return period must be greater than 1 (block): period[%d] is %s",
                   bad[1], format(period[bad[1]])))
  }
  out <- return_level_table(object, if (missing(q)) period else 1 / q, if (missing(q)) 1 / period else q,
                            level, bits, FALSE, sys.call())
  if (exact) {
    ends <- exact_ends(object, "level", out$q, level, sys.call())
    out$exact.lower <- ends[, 1]
    out$exact.upper <- ends[, 2]
  }
  out
}

# The library's exact conditional intervals (kvt_fit_gumbel1_exact_interval)
# of parameter ("loc", "scale" or "level") at the probabilities q (read for
# the level): a matrix of lower and upper ends, NA where q is missing; the
# library's errors reported as errors of call.
exact_ends <- function(object, parameter, q, level, call) {
  code <- fit_constants(c(loc = "PARAMETER_MU", scale = "PARAMETER_BETA",
                          level = "PARAMETER_LEVEL")[[parameter]])
  r <- matrix(NA_real_, length(q), 2L)
  known <- !is.na(q)
  if (any(known))
    r[known, ] <- tryCatch(.Call(C_exact_interval, object, rep(code, sum(known)), q[known], level),
                           error = function(e) stop(simpleError(conditionMessage(e), call)))
  r
}

# How often the levels x are exceeded (kvt_fit_gumbel1_exceedance): the
# exceedance probability per block, the return period with its delta and
# exact bounds, and for blocks > 1 the risk of an exceedance within blocks
# blocks with its bounds.
return_period <- function(object, x, blocks = 1, level = 0.95) {
  if (!inherits(object, "fgumbel1"))
    stop("'object' must be a fit from fgumbel1")
  if (!is.numeric(x))
    stop("'x' must be numeric")
  if (!is.numeric(blocks) || length(blocks) != 1L)
    stop("'blocks' must be one number")
  call <- sys.call()
  bits <- fit_constants("INTERVAL_DELTA") + fit_constants("INTERVAL_EXACT")
  r <- tryCatch(.Call(C_exceedance, object, as.double(x), as.double(blocks), level, bits),
                error = function(e) stop(simpleError(conditionMessage(e), call)))
  out <- data.frame(x = x, q = exp(r[, 1]), period = r[, 2],
                    delta.lower = r[, 3], delta.upper = r[, 4],
                    exact.lower = r[, 5], exact.upper = r[, 6])
  if (blocks > 1) {
    out$risk <- r[, 7]
    out$risk.delta.lower <- r[, 8]
    out$risk.delta.upper <- r[, 9]
    out$risk.exact.lower <- r[, 10]
    out$risk.exact.upper <- r[, 11]
  }
  attr(out, "conf.level") <- level
  attr(out, "blocks") <- blocks
  out
}

# The levels exceeded with probability risk within blocks blocks: the
# per-block probability q of kvt_fit_design_probability, then the return
# level of q with all its intervals (return_level's table, with risk first).
design_level <- function(object, risk, blocks, level = 0.95) {
  if (!inherits(object, "fgumbel1"))
    stop("'object' must be a fit from fgumbel1")
  if (!is.numeric(risk) || !is.numeric(blocks) || length(blocks) != 1L)
    stop("'risk' must be numeric and 'blocks' one number")
  q <- .Call(C_design_probability, as.double(risk), as.double(blocks))
  messages <- .Call(C_fit_status_messages)
  if (!(blocks >= 1 && is.finite(blocks)))
    stop(messages[fit_constants("BAD_BLOCKS") + 1L])
  if (any(is.nan(q) & !is.na(risk)))
    stop(messages[fit_constants("BAD_PROBABILITY") + 1L])
  out <- return_level(object, q = q, level = level, interval = "all")
  out$period <- NULL
  data.frame(risk = risk, blocks = blocks, out)
}

# The data frame of return_level; a missing period or q gives a row of NA;
# beyond_na: a level beyond the doubles gives a row of NA (for the summary)
# instead of the library's error, which is reported as an error of call.
return_level_table <- function(object, period, q, level, bits, beyond_na, call) {
  if (!is.numeric(q))
    stop(simpleError("'q' must be numeric", call))
  r <- matrix(NA_real_, length(q), 7L)
  known <- !is.na(q)
  if (any(known))
    r[known, ] <- tryCatch(if (inherits(object, "fgev1"))
                             .Call(C_gev_return_level, object, q[known], level, bits, beyond_na)
                           else .Call(C_return_level, object, q[known], level, bits, beyond_na),
                           error = function(e) stop(simpleError(conditionMessage(e), call)))
  colnames(r) <- c("q", "level", "se", "delta.lower", "delta.upper",
                   "profile.lower", "profile.upper")
  out <- data.frame(period = period, r)
  attr(out, "conf.level") <- level
  out
}

# The library's goodness-of-fit tests of a fit: a data frame with one row
# per test (statistic, p-value for parameters estimated from the sample,
# simulated at its n by the fit's method, and that p-value's Monte Carlo
# standard error).
gof <- function(object, replicates = 10000, seed = 1) {
  if (!inherits(object, "fgumbel1"))
    stop("'object' must be a fit from fgumbel1")
  r <- .Call(C_gof, object, replicates, seed)
  out <- data.frame(test = c("Anderson-Darling", "Cramer-von Mises", "Kolmogorov-Smirnov",
                             "probability-plot correlation"),
                    statistic = r[, 1], p.value = r[, 2], p.value.error = r[, 3])
  attr(out, "replicates") <- replicates
  out
}

# Return levels for new periods, as predict methods give values: a vector,
# or with an interval a matrix with the columns fit, lwr and upr.
predict.fgumbel1 <- function(object, period = c(2, 10, 100, 1000),
                             interval = c("none", "profile", "delta"), level = 0.95, ...) {
  interval <- match.arg(interval)
  if (interval == "profile" && object$method != "mle")
    stop("profile-likelihood intervals are those of a maximum-likelihood fit")
  rl <- return_level(object, period, level, if (interval == "none") "none" else interval)
  if (interval == "none")
    return(stats::setNames(rl$level, format(period)))
  cbind(fit = rl$level, lwr = rl[[paste0(interval, ".lower")]],
        upr = rl[[paste0(interval, ".upper")]])[, , drop = FALSE]
}

# The fitted value of each observation is the fit's quantile at its
# plotting position (the Q-Q plot's model quantile), NA for a weight of 0;
# the residuals are the observations less these.  na.exclude pads both.
fitted.fgumbel1 <- function(object,
                            position = c("gringorten", "weibull", "cunnane", "hazen", "blom"), ...)
  stats::naresid(object$na.action, fitted_values(object, match.arg(position)))

residuals.fgumbel1 <- function(object, position = c("gringorten", "weibull", "cunnane", "hazen", "blom"),
                               ...)
  stats::naresid(object$na.action, object$x - fitted_values(object, match.arg(position)))

fitted_values <- function(object, position) {
  pp <- plotting_position(object$x, object$weights, position)
  out <- rep(NA_real_, length(object$x))
  out[pp$index] <- qgumbel1(pp$p, object$estimate[["loc"]], object$estimate[["scale"]])
  out
}

# Samples of the size of the data from the fit, laid out as simulate's
# methods in stats lay them out (a data frame, the RNG state as "seed").
simulate.fgumbel1 <- function(object, nsim = 1, seed = NULL, ...) {
  if (!exists(".Random.seed", envir = .GlobalEnv, inherits = FALSE))
    stats::runif(1)
  if (is.null(seed)) {
    state <- get(".Random.seed", envir = .GlobalEnv)
  } else {
    saved <- get(".Random.seed", envir = .GlobalEnv)
    set.seed(seed)
    state <- structure(seed, kind = as.list(RNGkind()))
    on.exit(assign(".Random.seed", saved, envir = .GlobalEnv))
  }
  n <- object$n
  y <- rgumbel1(n * nsim, object$estimate[["loc"]], object$estimate[["scale"]])
  out <- as.data.frame(matrix(y, n, nsim, dimnames = list(NULL, paste0("sim_", seq_len(nsim)))))
  attr(out, "seed") <- state
  out
}

summary.fgumbel1 <- function(object, period = c(10, 100, 1000), level = 0.95, ...) {
  structure(list(call = object$call, method = object$method, n = object$n,
                 nobs = object$nobs, weights = !is.null(object$weights),
                 coefficients = cbind(Estimate = object$estimate, "Std. Error" = object$se),
                 cov = object$cov, loglik = object$loglik,
                 AIC = stats::AIC(object), BIC = stats::BIC(object),
                 return_levels = return_level_table(object, period, 1 / period, level,
                                                    fit_constants("INTERVAL_BOTH"), TRUE,
                                                    sys.call())),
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

# The library's plotting positions (kvt_fit_plotting_positions) as
# non-exceedance probabilities, of the sample sorted, the entries of weight
# 0 left out: a value of weight G with weight B below it, W in all, at
# (B + (G + 1) / 2 - alpha) / (W + 1 - 2 alpha), the mean of the positions
# of its G repeats, equal values at the mean of theirs.
plotting_position <- function(x, weights, position) {
  p <- .Call(C_plotting_positions, x, weights, fit_constants(paste0("PLOT_", toupper(position))),
             FALSE)
  o <- order(x)
  o <- o[!is.nan(p[o])]
  list(x = x[o], p = p[o], index = o)
}
