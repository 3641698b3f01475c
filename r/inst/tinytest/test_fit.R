# SPDX-License-Identifier: MIT
# fgumbel1 and its methods: the estimates against evd and against their
# defining properties, the methods' R conventions, weights, return levels
# and their intervals, and the library's errors.

set.seed(20261231)
x <- qgumbel1(runif(67), 1200, 350)
f <- fgumbel1(x)
g <- fgumbel1(x, "lmom")

# The methods give what R's generics expect.
expect_identical(names(coef(f)), c("loc", "scale"))
expect_identical(dimnames(vcov(f)), list(c("loc", "scale"), c("loc", "scale")))
expect_true(isSymmetric(vcov(f)))
ll <- logLik(f)
expect_inherits(ll, "logLik")
expect_identical(attr(ll, "df"), 2L)
expect_identical(nobs(f), 67)
expect_equal(AIC(f), -2 * as.numeric(ll) + 4, tolerance = 1e-15)
expect_equal(BIC(f), -2 * as.numeric(ll) + 2 * log(67), tolerance = 1e-15)
ci <- confint(f, method = "wald")
expect_identical(dim(ci), c(2L, 2L))
expect_true(all(ci[, 1] < coef(f) & coef(f) < ci[, 2]))
expect_equal(unname(ci[, 2] - coef(f)), unname(qnorm(0.975) * sqrt(diag(vcov(f)))), tolerance = 1e-14)
# The Wald interval of the location is the library's delta interval of the
# return level at exceedance probability 1 - 1/e, which is the location.
r0 <- return_level(f, q = -expm1(-1), level = 0.9)
expect_equal(r0$level, coef(f)[["loc"]], tolerance = 1e-15)
expect_equal(unname(confint(f, "loc", level = 0.9, method = "wald")[1, ]),
             c(r0$delta.lower, r0$delta.upper),
             tolerance = 1e-14)
expect_identical(confint(g, 2), confint(g)["scale", , drop = FALSE])
# Near the end of the doubles the covariance (of order scale^2) overflows;
# the library's standard errors, and so print, summary and confint, do not.
# Return levels beyond the doubles stop return_level with the library's
# message and are NA in the summary.
fx <- fgumbel1(c(-1e308, 1e308, 0))
expect_true(all(is.infinite(vcov(fx))))
expect_true(all(is.finite(fx$se)) && all(fx$se > 1e307))
expect_true(all(is.finite(confint(fx, method = "wald"))))
expect_error(return_level(fx, 100), "beyond the range of doubles")
expect_stdout(print(summary(fx)), "NA: the level or an interval end is beyond")
expect_true(all(is.na(summary(fx)$return_levels$level)))
expect_stdout(print(f), "maximum likelihood")
expect_stdout(print(summary(f)), "profile likelihood")
expect_stdout(print(g), "L-moments")
expect_identical(summary(f)$coefficients[, 1], coef(f))

# Profile-likelihood intervals, confint's default for a maximum-likelihood
# fit: at each end the likelihood maximised over the other parameter lies
# qchisq(level, 1) / 2 below the maximum.  Given the scale b the location
# that maximises it is -b log(mean(exp(-x / b))); given the location, the
# scale is found by optimize.
profile_drop <- function(x, parm, value) {
  ll <- if (parm == "scale") {
    sum(dgumbel1(x, -value * log(mean(exp(-x / value))), value, log = TRUE))
  } else {
    optimize(function(b) sum(dgumbel1(x, value, b, log = TRUE)), c(1e-3, 1e4) * sd(x),
             maximum = TRUE, tol = 1e-10 * sd(x))$objective
  }
  as.numeric(logLik(fgumbel1(x))) - ll
}
for (level in c(0.9, 0.95, 0.99)) {
  cp <- confint(f, level = level)
  cw <- confint(f, level = level, method = "wald")
  for (parm in c("loc", "scale")) for (end in 1:2)
    expect_equal(profile_drop(x, parm, cp[parm, end]), qchisq(level, 1) / 2, tolerance = 1e-7)
  # the scale's interval leans up, where a short record says less
  expect_true(cp["scale", 2] - coef(f)[["scale"]] > coef(f)[["scale"]] - cp["scale", 1])
  expect_identical(dimnames(cp), dimnames(cw))
}
expect_identical(confint(f, "scale"), confint(f)["scale", , drop = FALSE])
# profile: points of the profile log-likelihood on both sides of the
# estimate, each z^2 / 2 below the maximum by the same property.
pr <- profile(f, level = 0.95, n = 3)
expect_identical(names(pr), c("loc", "scale"))
for (parm in names(pr)) {
  p <- pr[[parm]]
  expect_identical(p$value[4], coef(f)[[parm]])
  expect_true(all(diff(p$value) > 0))
  expect_equal(p$loglik, as.numeric(ll) - p$z^2 / 2, tolerance = 1e-15)
  for (k in c(1, 2, 6, 7))
    expect_equal(profile_drop(x, parm, p$value[k]), p$z[k]^2 / 2, tolerance = 1e-7)
  # its outer points are confint's ends at that level
  expect_equal(p$value[c(1, 7)], unname(confint(f, parm, level = 0.95)[1, ]), tolerance = 1e-15)
}
expect_identical(names(profile(f, "scale", n = 1)), "scale")
expect_identical(names(profile(f, 1, n = 1)), "loc")
expect_error(profile(g), "maximum-likelihood fit")
expect_error(profile(f, "shape"), "'which'")
expect_error(profile(f, level = 1), "'level'")
expect_identical(confint(g), confint(g, method = "wald"))   # L-moments: Wald only
expect_error(confint(g, method = "profile"), "maximum-likelihood fit")
expect_error(confint(f, "shape"), "'parm'")
expect_error(confint(f, level = 1), "confidence level")

# Maximum likelihood: the scale solves its likelihood equation, and the
# location follows from it.
b <- coef(f)[["scale"]]
m <- coef(f)[["loc"]]
expect_equal(b, mean(x) - sum(x * exp(-x / b)) / sum(exp(-x / b)), tolerance = 1e-13)
expect_equal(m, -b * log(mean(exp(-x / b))), tolerance = 1e-13)
# and the log-likelihood is that of the sample at the estimate
expect_equal(as.numeric(ll), sum(dgumbel1(x, m, b, log = TRUE)), tolerance = 1e-13)
# and the covariance is the inverse of the observed information, whose
# entries at the estimate are (n, S1; S1, n + S2) / scale^2 with
# Sk = sum z^k exp(-z), z = (x - loc) / scale.
zs <- (x - m) / b
info <- matrix(c(67, sum(zs * exp(-zs)), sum(zs * exp(-zs)), 67 + sum(zs^2 * exp(-zs))), 2) / b^2
expect_equal(unname(vcov(f)), solve(info), tolerance = 1e-12)

# L-moments from the unbiased probability-weighted moments of the sorted sample.
s <- sort(x)
n <- length(s)
l2 <- 2 * sum((seq_len(n) - 1) / (n - 1) * s) / n - mean(s)
expect_equal(coef(g)[["scale"]], l2 / log(2), tolerance = 1e-13)
expect_equal(coef(g)[["loc"]], mean(s) - 0.57721566490153286 * l2 / log(2), tolerance = 1e-13)

# Against evd's optimiser, which stops a few digits short of the maximum: the
# same estimate to those digits, and never a higher likelihood.
if (requireNamespace("evd", quietly = TRUE)) {
  e <- suppressWarnings(evd::fgumbel(x))
  expect_equal(coef(f), e$estimate[c("loc", "scale")], tolerance = 1e-2)
  expect_true(as.numeric(logLik(e)) <= as.numeric(ll) + 1e-9)
  expect_equal(sqrt(diag(vcov(f))), e$std.err[c("loc", "scale")], tolerance = 1e-2)
}

# Data far from 0: shifting the sample by 1e9 shifts the location and keeps
# the scale.
f9 <- fgumbel1(x + 1e9)
expect_equal(coef(f9)[["loc"]] - 1e9, m, tolerance = 1e-9)
expect_equal(coef(f9)[["scale"]], b, tolerance = 1e-8)
# and scaling by a power of two scales both estimates exactly
expect_identical(coef(fgumbel1(x * 2^-20)), coef(f) * 2^-20)

# Frequency weights are repeated values.
w <- rep(1:3, length.out = n)
fw <- fgumbel1(x, weights = w)
fr <- fgumbel1(rep(x, w))
expect_equal(coef(fw), coef(fr), tolerance = 1e-13)
expect_equal(vcov(fw), vcov(fr), tolerance = 1e-12)
expect_equal(as.numeric(logLik(fw)), as.numeric(logLik(fr)), tolerance = 1e-13)
expect_identical(nobs(fw), sum(as.double(w)))

# Return levels: the level is the fitted upper-tail quantile, the delta
# interval is symmetric about it, the profile interval contains it and
# leans towards the long upper tail.
rl <- return_level(f, c(10, 100, 1000))
expect_identical(rl$period, c(10, 100, 1000))
expect_equal(rl$level, qgumbel1(1 / rl$period, m, b, lower.tail = FALSE), tolerance = 1e-14)
expect_equal(rl$delta.upper - rl$level, qnorm(0.975) * rl$se, tolerance = 1e-13)
expect_equal(rl$level - rl$delta.lower, qnorm(0.975) * rl$se, tolerance = 1e-13)
expect_true(all(rl$profile.lower < rl$level & rl$level < rl$profile.upper))
expect_true(all(rl$profile.upper - rl$level > rl$level - rl$profile.lower))
expect_true(all(return_level(f, 100, level = 0.99)$profile.upper > rl$profile.upper[2]))
expect_true(all(is.nan(return_level(g, 100)$profile.lower)))
expect_true(all(is.nan(return_level(f, 100, interval = "delta")$profile.lower)))
expect_equal(return_level(f, q = 0.01)$level, rl$level[2], tolerance = 0)
expect_error(return_level(f, 0.5), "return period must be greater than 1 \\(block\\): period\\[1\\] is 0.5")
expect_error(return_level(f, c(10, 1)), "period\\[2\\] is 1$")
expect_error(return_level(f, q = 2), "not in \\(0, 1\\)")
expect_error(return_level(f, 100, level = 1), "confidence level")
expect_error(return_level(f, 100, q = 0.01), "not both")
expect_stdout(print(summary(fw)), "weight 133")

# Missing values go to na.action (na.omit by default, as in evd): the fit is
# that of the values left, x[i] in a message the entry of the data given,
# and na.exclude pads fitted and residuals.
xm <- c(x[1:5], NA, x[6:10], NaN)
wm <- c(1, 2, NA, rep(1, 9))
cases <- list(list(args = list(xm), keep = !is.na(xm)),
              list(args = list(xm, weights = wm), keep = !is.na(xm) & !is.na(wm)),
              list(args = list(xm, na.action = na.exclude), keep = !is.na(xm)))
for (case in cases) {
  fm <- do.call(fgumbel1, case$args)
  w <- case$args$weights
  expect_identical(coef(fm), coef(fgumbel1(xm[case$keep], weights = w[case$keep])))
  expect_identical(nobs(fm), as.double(if (is.null(w)) sum(case$keep) else sum(w[case$keep])))
  expect_stdout(print(fm), sprintf("%d observations deleted", sum(!case$keep)))
}
expect_identical(length(fitted(fm)), length(xm))
expect_identical(is.na(residuals(fm)), is.na(xm))
expect_identical(length(fitted(fgumbel1(xm))), 10L)
expect_error(fgumbel1(xm, na.action = na.fail), "missing values")
expect_error(fgumbel1(c(1, NA, 2, Inf, 3)), "NaN or infinite: x\\[4\\]")
expect_error(fgumbel1(c(1, NA, 2, 3, 4), weights = c(1, 1, 1, Inf, 1)), "weights\\[4\\]")

# fitted: the fit's quantiles at the plotting positions of the data, in the
# data's order; residuals: the data less them.
alphas <- c(gringorten = 0.44, weibull = 0, cunnane = 0.4, hazen = 0.5, blom = 0.375)
for (position in names(alphas)) {
  p <- (rank(x) - alphas[[position]]) / (n + 1 - 2 * alphas[[position]])
  expect_equal(fitted(f, position), qgumbel1(p, m, b), tolerance = 1e-14)
  expect_equal(residuals(f, position), x - qgumbel1(p, m, b), tolerance = 1e-12)
}
expect_true(is.na(fitted(fgumbel1(1:4, weights = c(1, 0, 1, 1)))[2]))

# simulate: samples of the data's size from the fit, as rgumbel1 draws them;
# the seed reproduces them and leaves the caller's stream as it was.
set.seed(3)
s1 <- simulate(f, nsim = 3, seed = 11)
after <- runif(1)
set.seed(3)
expect_identical(after, runif(1))
set.seed(11)
expect_identical(unname(as.matrix(s1)), matrix(rgumbel1(3 * n, m, b), n, 3))
expect_identical(names(s1), paste0("sim_", 1:3))
expect_identical(simulate(f, 3, seed = 11), s1)
expect_identical(attr(s1, "seed")[1], 11)

# predict: the return levels for new periods, with an interval as predict
# methods give one (fit, lwr, upr).
pr <- predict(f, c(5, 50), interval = "profile", level = 0.9)
r5 <- return_level(f, c(5, 50), level = 0.9)
expect_identical(unname(pr), unname(as.matrix(r5[, c("level", "profile.lower", "profile.upper")])))
expect_identical(colnames(pr), c("fit", "lwr", "upr"))
expect_identical(unname(predict(g, 100)), return_level(g, 100)$level)
expect_identical(unname(predict(g, 100, interval = "delta")[, "lwr"]), return_level(g, 100)$delta.lower)
expect_error(predict(g, 100, interval = "profile"), "maximum-likelihood fit")

# A missing period or q gives a row of NA, the others their levels.
rn <- return_level(f, c(10, NA, 100))
expect_equal(rn[c(1, 3), -1], return_level(f, c(10, 100))[, -1], tolerance = 0, check.attributes = FALSE)
expect_true(all(is.na(rn[2, ])))
expect_true(all(is.na(return_level(f, q = NA_real_)[1, -1])))

# Bad data stop with the library's message.
expect_error(fgumbel1(c(1, NA, 3), na.action = na.pass), "NaN or infinite: x\\[2\\]")
expect_error(fgumbel1(c(1, 2, Inf)), "NaN or infinite: x\\[3\\]")
expect_error(fgumbel1(1), "fewer than two")
expect_error(fgumbel1(c(2, 2, 2)), "all values are equal")
expect_error(fgumbel1(c(2, 2, 2), "lmom"), "all values are equal")
expect_error(fgumbel1(1:3, weights = c(1, -1, 1)), "weights\\[2\\]")
expect_error(fgumbel1(1:3, weights = 1:2), "length")
# Every refusal of the library, in the fits and the return levels, stops with
# the library's own message for its status (and the index of an entry at
# fault), as kvt_fit_status_message gives it, whatever the status.
messages <- .Call(kvt:::C_fit_status_messages)[-1]   # [1] is the message of success
library_message <- function(call) {
  m <- tryCatch({
    call
    "no error"
  }, error = function(e) sub(": (x|weights)\\[[0-9]+\\]$", "", conditionMessage(e)))
  m %in% messages
}
expect_true(library_message(fgumbel1(1)))
expect_true(library_message(fgumbel1(c(1, NA, 3), na.action = na.pass)))
expect_true(library_message(fgumbel1(c(2, 2, 2), "lmom")))
expect_true(library_message(fgumbel1(1:3, weights = c(1, -1, 1))))
expect_true(library_message(fgumbel1(1:3, weights = c(0.5, 0.5, 0.5))))   # weights sum to 1.5
expect_true(library_message(return_level(f, q = 1)))
expect_true(library_message(return_level(f, 100, level = 0)))
expect_true(library_message(return_level(fx, 100)))
expect_false(library_message(fgumbel1(1:3, weights = 1:2)))   # an R argument check
# Plotting positions: integer weights give those of the sample with the
# repeats (equal values at the mean of theirs, as rank's average), weight 0
# none; weights whose sum overflows give (B + G / 2) / W in the limit.
xw <- c(3, 1, 2, 5)
ww <- c(2, 1, 0, 3)
rep_x <- rep(xw, ww)
for (position in names(alphas)) {
  a <- alphas[[position]]
  pp <- kvt:::plotting_position(xw, ww, position)
  expect_identical(pp$index, c(2L, 1L, 4L))
  expect_equal(pp$p, unique((rank(rep_x) - a) / (length(rep_x) + 1 - 2 * a))[c(2, 1, 3)],
               tolerance = 1e-15)
}
pp <- kvt:::plotting_position(c(3, 1, 2), c(9e307, 9e307, 9e307), "gringorten")
expect_identical(pp$x, c(1, 2, 3))
expect_equal(pp$p, c(1, 3, 5) / 6, tolerance = 1e-15)
expect_error(kvt:::plotting_position(c(1, NaN), NULL, "hazen"), "NaN or infinite: x\\[2\\]")
expect_error(fgumbel1("a"), "numeric")
expect_error(fgumbel1(1:3, method = "moments"))

# The fit is made once: the methods pass back the library's state that the
# object keeps.  With the data kept altered to values no fit takes (all
# equal), the L-moment fit's methods and the maximum-likelihood fit's delta
# and Wald intervals are unchanged; the profile intervals, which read the
# data, stop with the library's message that it is not the fit's sample.
expect_identical(names(f$state), c("origin", "scale_exp", "weight_exp", "mu_u", "beta_u", "v", "g",
                                   "mean_u", "weight_u"))
expect_true(is.nan(g$state[["v"]]) && !is.nan(f$state[["v"]]))
for (object in list(f, g)) {
  altered <- object
  altered$x[] <- altered$x[1]
  expect_identical(return_level(altered, c(10, 100), interval = "delta"),
                   return_level(object, c(10, 100), interval = "delta"))
  expect_identical(confint(altered, method = "wald"), confint(object, method = "wald"))
  expect_identical(predict(altered, 50, interval = "delta"), predict(object, 50, interval = "delta"))
}
altered_g <- g
altered_g$x[] <- 0
expect_identical(summary(altered_g)$return_levels, summary(g)$return_levels)
altered <- f
altered$x[] <- altered$x[1]
expect_error(confint(altered), "not the one the fit was made from")
expect_error(return_level(altered, 100), "not the one the fit was made from")
expect_error(profile(altered), "not the one the fit was made from")
# a state tampered with or lost is refused, never used
altered <- f
altered$state[["scale_exp"]] <- 1e9
expect_error(return_level(altered, 100, interval = "delta"), "holds no successful fit")
altered$state <- NULL
expect_error(return_level(altered, 100), "lost its 'state'")
# the status numbers and interval bits are the library's
expect_identical(kvt:::fit_constants("INTERVAL_BOTH"),
                 bitwOr(kvt:::fit_constants("INTERVAL_DELTA"), kvt:::fit_constants("INTERVAL_PROFILE")))

# The plots draw.
grDevices::pdf(NULL)
expect_silent(plot(f))
expect_silent(plot(g, which = 3, position = "weibull"))
expect_silent(plot(fw, which = c(2, 4)))
# the caller's labels and symbols replace the defaults
expect_silent(plot(f, which = 3, main = "Peak flows", ylab = "m^3/s", ylim = c(0, 1e4)))
expect_silent(plot(f, which = 2, xlab = "Gumbel quantile", pch = 1, col = "red"))
expect_error(plot(f, which = 5), "'which' must be in 1:4")
# several panels on one page, the device's layout restored afterwards; a
# layout the caller set is kept
for (which in list(1:4, c(1, 3), 2)) {
  grDevices::dev.control("enable")
  plot(f, which = which)
  expect_identical(par("mfrow"), c(1L, 1L))
  expect_identical(length(recordPlot()[[1]]) > 0, TRUE)
}
old_par <- par(mfrow = c(3, 1))
plot(f, which = 1:2)
expect_identical(par("mfrow"), c(3L, 1L))
par(old_par)
expect_silent(plot(pr))
expect_silent(plot(profile(f, "scale", n = 4), level = 0.9, main = "beta"))
# What the return-level plot drew, from the device's display list: the
# curve (type "l") spans the x range asked for, the data (type "p") take
# the caller's symbols and colours.
drawn <- function(...) {
  grDevices::dev.control("enable")
  plot(f, which = 3, ...)
  xy <- Filter(function(k) identical(k[[2]][[1]]$name, "C_plotXY"), recordPlot()[[1]])
  lapply(xy, function(k) list(x = k[[2]][[2]]$x, type = k[[2]][[3]], pch = k[[2]][[4]],
                              col = k[[2]][[6]]))
}
for (xlim in list(c(2, 1e5), c(1.5, 20))) {
  curve <- Filter(function(d) d$type == "l", drawn(xlim = xlim))[[1]]
  expect_equal(range(curve$x), xlim, tolerance = 1e-14)
}
expect_true(max(Filter(function(d) d$type == "l", drawn())[[1]]$x) >= 1000)
data_points <- Filter(function(d) d$type == "p", drawn(pch = 2, col = "red"))[[1]]
expect_equal(list(data_points$pch, data_points$col, length(data_points$x)),
             list(2, "red", length(x)))
grDevices::dev.off()

# A real series: 40 annual maximum floods of the Ocmulgee River at Macon
# (evd's data set).  evd's optimiser falls short of the maximum; kvt's
# estimate solves the likelihood equation.
if (requireNamespace("evd", quietly = TRUE)) {
  macon <- local({ data("ocmulgee", package = "evd", envir = environment()); ocmulgee$macon })
  fm <- fgumbel1(macon)
  em <- suppressWarnings(evd::fgumbel(macon))
  expect_equal(coef(fm), em$estimate[c("loc", "scale")], tolerance = 1e-2)
  expect_true(as.numeric(logLik(em)) <= as.numeric(logLik(fm)) + 1e-9)
  bm <- coef(fm)[["scale"]]
  expect_equal(bm, mean(macon) - sum(macon * exp(-macon / bm)) / sum(exp(-macon / bm)),
               tolerance = 1e-13)
  # evd's profile intervals, from a grid and its optimiser, to their digits
  utils::capture.output(pe <- suppressWarnings(confint(profile(em))))
  expect_equal(unname(confint(fm)), unname(pe[c("loc", "scale"), ]), tolerance = 1e-3)
  # Port Pirie's annual maximum sea levels: the scale's profile interval is
  # evd's (0.163, 0.238), where the Wald interval (0.158, 0.232) is not
  pirie <- local({ data("portpirie", package = "evd", envir = environment())
                   as.numeric(portpirie) })
  fp <- fgumbel1(pirie)
  utils::capture.output(pp <- suppressWarnings(confint(profile(evd::fgumbel(pirie)))))
  expect_equal(unname(confint(fp)), unname(pp[c("loc", "scale"), ]), tolerance = 1e-3)
  expect_true(abs(confint(fp, method = "wald")["scale", 1] - pp["scale", 1]) > 3e-3)
  # and the series that the package ships is this one
  shipped <- read.csv(system.file("extdata", "ocmulgee.csv", package = "kvt"))
  expect_identical(shipped$macon, as.double(macon))
}

# The citation names the authors as one body, with a year.
expect_true(grepl("^The kvt authors \\([0-9]{4}\\)\\. ",
                  format(citation("kvt"), style = "text")))

# The goodness-of-fit tests: A^2 and W^2 as their definitions give them in
# R, p-values of the library's simulation, the same for the same seed, and
# weighted fits refused.
local({
  x <- c(28.8, 8.5, 44.8, 51.0, 4.8, 19.1, 47.8, 25.4, 14.3, 31.0, 66.2, 37.0, 48.6, 28.3, 21.0)
  f <- fgumbel1(x)
  g <- gof(f, replicates = 500, seed = 3)
  z <- exp(-exp(-(sort(x) - coef(f)[["loc"]]) / coef(f)[["scale"]]))
  n <- length(x)
  i <- seq_len(n)
  a2 <- -n - sum((2 * i - 1) * log(z) + (2 * n + 1 - 2 * i) * log1p(-z)) / n
  w2 <- 1 / (12 * n) + sum((z - (2 * i - 1) / (2 * n))^2)
  expect_equal(g$statistic[1:2], c(a2, w2), tolerance = 1e-12)
  expect_true(all(g$p.value > 0 & g$p.value <= 1))
  expect_equal(g$p.value.error, sqrt(g$p.value * (1 - g$p.value) / 500), tolerance = 1e-14)
  expect_identical(gof(f, replicates = 500, seed = 3), g)
  expect_error(gof(fgumbel1(x, weights = rep(2, n)), replicates = 10), "unweighted")
  expect_error(gof(f, replicates = 0), "replicates")
})

# Exact conditional intervals, return periods and design levels: each
# checked against a property that needs no stored value.
xs <- x[1:12]
for (m in c("mle", "lmom")) {
  fs <- fgumbel1(xs, m)
  all_ <- return_level(fs, c(10, 100), level = 0.9, interval = if (m == "mle") "all" else "exact")
  expect_true(all(all_$exact.lower < all_$level & all_$level < all_$exact.upper))
  # one block at risk 1/T is the T-block return level, its intervals too
  d <- design_level(fs, risk = c(0.1, 0.01), blocks = 1, level = 0.9)
  expect_equal(d$level, all_$level, tolerance = 1e-14)
  expect_equal(c(d$exact.lower, d$exact.upper), c(all_$exact.lower, all_$exact.upper),
               tolerance = 1e-12)
  # the location is the level of q = 1 - 1/e: its exact interval is that level's
  ce <- confint(fs, level = 0.8, method = "exact")
  r1 <- return_level(fs, q = -expm1(-1), level = 0.8, interval = "exact")
  expect_identical(unname(ce["loc", ]), c(r1$exact.lower, r1$exact.upper))
  expect_true(all(ce[, 1] < coef(fs) & coef(fs) < ce[, 2]))
}
fs <- fgumbel1(xs)
# the period of the T-block level is T, within its exact interval; the
# period's interval ends are the levels' ends read back
rl <- return_level(fs, c(10, 1000), level = 0.9, interval = "all")
rp <- return_period(fs, rl$level, level = 0.9)
expect_equal(rp$period, c(10, 1000), tolerance = 1e-12)
expect_true(all(rp$exact.lower < rp$period & rp$period < rp$exact.upper))
expect_true(all(rp$delta.lower < rp$period & rp$period < rp$delta.upper))
expect_null(rp$risk)
expect_equal(return_period(fs, rl$exact.upper, level = 0.9)$exact.lower, c(10, 1000),
             tolerance = 1e-8)
# the risk within L blocks is 1 - (1 - 1/T)^L, and the design level of that risk is the level
rp50 <- return_period(fs, rl$level, blocks = 50, level = 0.9)
expect_equal(rp50$risk, -expm1(50 * log1p(-1 / c(10, 1000))), tolerance = 1e-12)
expect_true(all(rp50$risk.exact.lower < rp50$risk & rp50$risk < rp50$risk.exact.upper))
expect_equal(design_level(fs, rp50$risk, 50, level = 0.9)$level, rl$level, tolerance = 1e-12)
# the library's errors
expect_error(design_level(fs, 0.1, 0.5), messages[kvt:::fit_constants("BAD_BLOCKS")], fixed = TRUE)
expect_error(design_level(fs, 1, 10), messages[kvt:::fit_constants("BAD_PROBABILITY")], fixed = TRUE)
fw <- fgumbel1(xs, weights = rep(1, 12))
for (call in list(quote(return_level(fw, 10, interval = "exact")),
                  quote(confint(fw, method = "exact")), quote(return_period(fw, 3000))))
  expect_identical(tryCatch(eval(call), error = conditionMessage),
                   messages[kvt:::fit_constants("WEIGHTED")])
expect_error(return_level(fgev1(x), 10, interval = "exact"), "Gumbel fit")
