# SPDX-License-Identifier: MIT
# The GEV law: the library's bits (a table written by the library's tests),
# evd's functions where they are accurate, R's conventions for NA and
# invalid arguments, and the fit with its methods.
library(kvt)

# The library's bits: KVT_GEV_TABLE, written by tests/gev_table.c (set by the
# build's check; absent elsewhere): each function over both signs of the
# shape, +-0, end points, a subnormal scale and invalid parameters, as one
# call (recycled arguments) and one element at a time (scalar parameters).
table_path <- Sys.getenv("KVT_GEV_TABLE")
if (nzchar(table_path)) {
  tab <- read.table(table_path, colClasses = "character",
                    col.names = c("fn", "x", "loc", "scale", "shape", "want"))
  calls <- list(P = function(...) pgev1(...), Q = function(...) pgev1(..., lower.tail = FALSE),
                lnP = function(...) pgev1(..., log.p = TRUE),
                lnQ = function(...) pgev1(..., lower.tail = FALSE, log.p = TRUE),
                pdf = function(...) dgev1(...), lnpdf = function(...) dgev1(..., log = TRUE),
                Pinv = function(...) qgev1(...), Qinv = function(...) qgev1(..., lower.tail = FALSE),
                lnPinv = function(...) qgev1(..., log.p = TRUE),
                lnQinv = function(...) qgev1(..., lower.tail = FALSE, log.p = TRUE))
  expect_true(nrow(tab) > 1000 && setequal(tab$fn, c(names(calls), "sample", "mle", "lmom")))
  same_bits <- function(got, want)
    identical(is.nan(got), is.nan(want)) && identical(got[!is.nan(want)], want[!is.nan(want)], num.eq = FALSE)
  for (f in names(calls)) {
    r <- tab[tab$fn == f, ]
    x <- as.numeric(r$x); m <- as.numeric(r$loc); s <- as.numeric(r$scale); k <- as.numeric(r$shape)
    want <- as.numeric(r$want)
    expect_true(same_bits(suppressWarnings(calls[[f]](x, m, s, k)), want), info = f)
    one <- vapply(seq_along(x), function(i) suppressWarnings(calls[[f]](x[i], m[i], s[i], k[i])), 0)
    expect_true(same_bits(one, want), info = paste(f, "one element at a time"))
  }
  # the fits of the table's sample: estimates, covariance, the 100-block
  # level with its intervals, the shape's intervals and the test
  sample <- as.numeric(tab$want[tab$fn == "sample"])
  for (method in c("mle", "lmom")) {
    want <- as.numeric(tab$want[tab$fn == method])
    fit <- fgev1(sample, method)
    rl <- return_level(fit, 100, interval = "both")
    got <- c(fit$estimate, fit$loglik, fit$se, fit$cov,
             unlist(rl[1, c("level", "se", "delta.lower", "delta.upper", "profile.lower", "profile.upper")]))
    if (method == "mle") {
      a <- anova(fgumbel1(sample), fit)
      got <- c(got, confint(fit, "shape", method = "wald"), confint(fit, "shape"),
               a$Deviance[2], a[["Pr(>Chi)"]][2], a$AIC)
    }
    expect_true(same_bits(unname(got), want), info = method)
  }
}

# evd's functions take the same sign of the shape.
if (requireNamespace("evd", quietly = TRUE)) {
  for (shape in c(-0.6, -0.1, 0.2, 0.8)) {
    p <- seq(0.02, 0.98, length.out = 25)
    x <- evd::qgev(p, 2, 1.5, shape)
    expect_equal(pgev1(x, 2, 1.5, shape), evd::pgev(x, 2, 1.5, shape), tolerance = 1e-12, info = shape)
    expect_equal(dgev1(x, 2, 1.5, shape), evd::dgev(x, 2, 1.5, shape), tolerance = 1e-11, info = shape)
    expect_equal(qgev1(p, 2, 1.5, shape), x, tolerance = 1e-12, info = shape)
  }
}

# End points: shape -0.5 bounds the law above at loc + 2 scale.
expect_identical(qgev1(c(0, 1), 1, 2, -0.5), c(-Inf, 5))
expect_identical(pgev1(5, 1, 2, -0.5, lower.tail = FALSE), 0)
expect_identical(qgev1(c(0, 1), 1, 2, 0.5), c(-3, Inf))

# NA stays NA, NaN stays NaN, both silently; invalid parameters and
# probabilities outside [0, 1] give NaN and one warning; recycling and the
# attributes of the longest argument.
expect_silent(expect_identical(pgev1(c(NA, NaN, 1), 0, 1, c(0.1, 0.1, NA)), c(NA, NaN, NA)))
expect_warning(expect_identical(pgev1(1, 0, c(1, -1), 0.1)[2], NaN), "NaNs produced")
expect_warning(expect_identical(qgev1(c(0.5, 1.5), 0, 1, 0.1)[2], NaN), "NaNs produced")
expect_warning(expect_identical(qgev1(0.5, 0, 1, Inf), NaN), "NaNs produced")
m <- matrix(c(0.5, 1, 2, 3), 2)
expect_identical(dim(dgev1(m, 0, 1, 0.2)), dim(m))
expect_identical(pgev1(c(1, 2, 3, 4), 0, c(1, 2), 0.1), c(pgev1(1, 0, 1, 0.1), pgev1(2, 0, 2, 0.1),
                                                          pgev1(3, 0, 1, 0.1), pgev1(4, 0, 2, 0.1)))
expect_identical(pgev1(numeric(0), 0, 1, 0.1), numeric(0))
expect_error(pgev1("a", 0, 1, 0.1), "Non-numeric")

# rgev1 inverts R's uniforms through the upper-tail quantile.
set.seed(7); u <- runif(5)
set.seed(7); expect_identical(rgev1(5, 1, 2, 0.3), qgev1(u, 1, 2, 0.3, lower.tail = FALSE))
expect_warning(expect_identical(rgev1(2, 0, c(1, -1), 0.1)[2], NaN), "NAs produced")

# -- the fit --------------------------------------------------------------
set.seed(3)
y <- rgev1(80, 10, 3, 0.1)
f <- fgev1(y)
g <- fgumbel1(y)
expect_identical(names(coef(f)), c("loc", "scale", "shape"))
expect_identical(dim(vcov(f)), c(3L, 3L))
expect_equal(attr(logLik(f), "df"), 3L)
expect_identical(nobs(f), 80)
if (requireNamespace("evd", quietly = TRUE)) {
  e <- suppressWarnings(evd::fgev(y))
  expect_equal(unname(coef(f)), unname(e$estimate), tolerance = 1e-4)
  expect_equal(as.numeric(logLik(f)), as.numeric(logLik(e)), tolerance = 1e-9)
}
# the log-likelihood at the estimate is the library's density summed
expect_equal(f$loglik, sum(dgev1(y, coef(f)[[1]], coef(f)[[2]], coef(f)[[3]], log = TRUE)), tolerance = 1e-13)
# return levels: the fitted law's upper quantile, intervals around it
rl <- return_level(f, c(10, 100))
expect_equal(rl$level, qgev1(c(0.1, 0.01), coef(f)[[1]], coef(f)[[2]], coef(f)[[3]], lower.tail = FALSE),
             tolerance = 1e-13)
expect_true(all(rl$profile.lower < rl$level & rl$level < rl$profile.upper))
expect_true(all(rl$delta.lower < rl$level & rl$level < rl$delta.upper))
# confint: the shape's profile and Wald intervals, Wald for loc and scale
ci <- confint(f)
expect_true(is.na(ci["loc", 1]) && ci["shape", 1] < coef(f)[["shape"]] && coef(f)[["shape"]] < ci["shape", 2])
w <- confint(f, method = "wald")
expect_equal(unname(w["shape", ]), coef(f)[["shape"]] + c(-1, 1) * qnorm(0.975) * f$se[["shape"]],
             tolerance = 1e-13)
expect_equal(unname(w["loc", ]), coef(f)[["loc"]] + c(-1, 1) * qnorm(0.975) * f$se[["loc"]], tolerance = 1e-13)
# anova: the likelihood-ratio test of the Gumbel law
a <- anova(g, f)
expect_identical(a, anova(f, g))
expect_equal(a$logLik, c(g$loglik, f$loglik), tolerance = 1e-13)
expect_equal(a$Deviance[2], 2 * (f$loglik - g$loglik), tolerance = 1e-9)
expect_equal(a[["Pr(>Chi)"]][2], pchisq(a$Deviance[2], 1, lower.tail = FALSE), tolerance = 1e-12)
expect_equal(a$AIC, c(AIC(g), AIC(f)), tolerance = 1e-13)
expect_error(anova(g, fgev1(y[-1])), "same sample")
expect_true(inherits(summary(f), "summary.fgev1"))
expect_stdout(print(summary(f)))
expect_stdout(print(f))
# L-moments: the level alone, no profile of the shape
l <- fgev1(y, "lmom")
expect_true(all(is.nan(vcov(l))))
expect_error(confint(l, method = "profile"), "maximum-likelihood")
expect_true(is.nan(return_level(l, 100)$profile.lower))
expect_error(anova(fgumbel1(y, "lmom"), l), "maximum-likelihood")
# the library's refusals, in its words; NA to na.action, infinity named
messages <- .Call(kvt:::C_fit_status_messages)
expect_error(fgev1(c(1, 2, 2, 1, 1)), messages[18], fixed = TRUE)
expect_error(fgev1(c(0.2, 0.5, 0.8, rep(1, 10))), messages[19], fixed = TRUE)
expect_error(fgev1(c(1, 2, Inf, 4)), "x[3]", fixed = TRUE)
expect_identical(fgev1(c(NA, y))$estimate, f$estimate)
