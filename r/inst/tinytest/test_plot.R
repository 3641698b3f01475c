# SPDX-License-Identifier: MIT
# The diagnostic plots as drawn, read back from the device's display list:
# the bands against R's own Beta quantiles (qbeta, an independent
# computation), the line y = x inside them, and the labels and legends a
# reader needs.
library(kvt)

# The library's bands of the order statistics: the quantiles of
# Beta(i, n + 1 - i) at (1 -+ level) / 2, and those of 1 - U.
for (n in c(1, 7, 40, 300)) for (level in c(0.5, 0.95, 0.999)) {
  i <- seq_len(n)
  t <- (1 - level) / 2
  b <- kvt:::order_statistic_band(n, level)
  expect_equal(b[, 1], qbeta(t, i, n + 1 - i), tolerance = 1e-12)
  expect_equal(b[, 2], qbeta(t, i, n + 1 - i, lower.tail = FALSE), tolerance = 1e-12)
  e <- kvt:::order_statistic_band(n, level, exceedance = TRUE)
  expect_equal(e[, 1], qbeta(t, n + 1 - i, i), tolerance = 1e-12)
  expect_equal(e[, 2], qbeta(t, n + 1 - i, i, lower.tail = FALSE), tolerance = 1e-12)
}
expect_error(kvt:::order_statistic_band(5, 1.5), "confidence level is not in \\(0, 1\\)")
expect_identical(dim(kvt:::order_statistic_band(0, 0.9)), c(0L, 2L))

set.seed(5)
x <- rgumbel1(40, 1200, 350)
f <- fgumbel1(x)
n <- length(x)
i <- seq_len(n)
alpha <- 0.44 # Gringorten's positions
p <- (i - alpha) / (n + 1 - 2 * alpha)

# The calls of one panel: each graphics call's name and its arguments.
panel <- function(fit, which, ...) {
  grDevices::dev.control("enable")
  plot(fit, which = which, level = 0.9, ...)
  lapply(recordPlot()[[1]], function(k) list(name = k[[2]][[1]]$name, args = k[[2]][-1]))
}
calls <- function(drawn, name) Filter(function(k) k$name == name, drawn)
band_legend <- "90% pointwise band (order statistics)"
data_legend <- "data (Gringorten plotting positions)"

grDevices::pdf(NULL)
# P-P: the band's polygon at the ranks' positions, the lower ends then the
# upper ones reversed, holding the line y = x.
drawn <- panel(f, 1)
poly <- calls(drawn, "C_polygon")
expect_equal(length(poly), 1L)
px <- poly[[1]]$args[[1]]
py <- poly[[1]]$args[[2]]
expect_equal(px, c(p, rev(p)), tolerance = 1e-15)
lower <- qbeta(0.05, i, n + 1 - i)
upper <- qbeta(0.95, i, n + 1 - i)
expect_equal(py, c(lower, rev(upper)), tolerance = 1e-12)
expect_true(all(lower < p & p < upper))
title <- calls(drawn, "C_title")[[1]]$args
expect_identical(unlist(title[c(1, 3, 4)]),
                 c("P-P plot (Gringorten plotting positions)", "Empirical probability",
                   "Model probability"))
expect_identical(calls(drawn, "C_text")[[1]]$args[[2]], c("y = x", band_legend, data_legend))

# Q-Q: at the fitted quantile of each position, the fitted quantiles of the
# band (of the exceedance probability, Beta(n + 1 - i, i)).
drawn <- panel(f, 2)
poly <- calls(drawn, "C_polygon")[[1]]$args
at <- qgumbel1(p, coef(f)[["loc"]], coef(f)[["scale"]])
lower <- qgumbel1(qbeta(0.05, n + 1 - i, i, lower.tail = FALSE), coef(f)[["loc"]], coef(f)[["scale"]],
                  lower.tail = FALSE)
upper <- qgumbel1(qbeta(0.05, n + 1 - i, i), coef(f)[["loc"]], coef(f)[["scale"]], lower.tail = FALSE)
expect_equal(poly[[1]], c(at, rev(at)), tolerance = 1e-14)
expect_equal(poly[[2]], c(lower, rev(upper)), tolerance = 1e-12)
expect_true(all(lower < at & at < upper))
expect_identical(unlist(calls(drawn, "C_title")[[1]]$args[c(3, 4)]),
                 c("Model quantile", "Empirical quantile"))
expect_identical(calls(drawn, "C_text")[[1]]$args[[2]], c("y = x", band_legend, data_legend))

# the return-level panel's legend names its interval; the density panel's
# its histogram and curve
expect_identical(calls(panel(f, 3), "C_text")[[1]]$args[[2]],
                 c("fit", "90% profile interval", data_legend))
expect_identical(calls(panel(fgumbel1(x, "lmom"), 3), "C_text")[[1]]$args[[2]],
                 c("fit", "90% delta interval", data_legend))
expect_identical(calls(panel(f, 4), "C_text")[[1]]$args[[2]], c("data (histogram)", "fitted density"))

# A weight-2 sample of 40 values is one of 80: the band has 80 ranks.
drawn <- panel(fgumbel1(x, weights = rep(2, n)), 1)
expect_equal(length(calls(drawn, "C_polygon")[[1]]$args[[1]]), 160L)
expect_error(plot(f, level = 1), "'level' must be one number in \\(0, 1\\)")
expect_error(plot(fgumbel1(x, weights = rep(1e5, n)), which = 1), "more than 1e6 order statistics")
grDevices::dev.off()
