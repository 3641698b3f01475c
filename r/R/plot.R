# SPDX-License-Identifier: MIT
# The diagnostic plots of a fit, in base graphics: the P-P plot, the Q-Q
# plot, the return-level plot and the density over a histogram.  Every number
# drawn is the library's: the plotting positions (kvt_fit_plotting_positions),
# the fitted law's probabilities and quantiles, the return levels and their
# intervals, and the pointwise bands of the order statistics
# (kvt_fit_order_statistic_band): the i-th smallest of N uniforms follows
# Beta(i, N + 1 - i), whose quantiles at (1 -+ level) / 2 bound the fitted
# probability of the i-th smallest value on the P-P plot and, through the
# fitted quantile function, the value itself on the Q-Q plot.  N is the
# sample size (a weighted fit's total weight, rounded).

# The library's band of each order statistic of n uniforms, smallest first:
# a matrix with the columns lower and upper (of 1 - U with exceedance).
order_statistic_band <- function(n, level = 0.95, exceedance = FALSE)
  .Call(C_order_statistic_band, as.double(n), as.double(level), exceedance)

band_label <- function(level)
  sprintf("%g%% pointwise band (order statistics)", 100 * level)

plot.fgumbel1 <- function(x, which = 1:4, level = 0.95,
                          position = c("gringorten", "weibull", "cunnane", "hazen", "blom"),
                          interval = c("profile", "delta"),
                          ask = prod(par("mfcol")) < length(which) &&
                            dev.interactive(), ...) {
  if (!is.numeric(which) || !length(which) || !all(which %in% 1:4))
    stop("'which' must be in 1:4")
  if (!is.numeric(level) || length(level) != 1L || !(level > 0 && level < 1))
    stop("'level' must be one number in (0, 1)")
  position <- match.arg(position)
  interval <- match.arg(interval)
  if (x$method != "mle")
    interval <- "delta"
  pp <- plotting_position(x$x, x$weights, position)
  loc <- x$estimate[["loc"]]
  scale <- x$estimate[["scale"]]
  dots <- list(...)
  # several panels on a device of one: a page of them, two by two
  if (length(which) > 1L && prod(par("mfcol")) == 1L) {
    old <- par(mfrow = if (length(which) == 2L) c(1L, 2L) else c(2L, 2L))
    on.exit(par(old), add = TRUE)
  }
  if (ask && length(which) > 1L) {
    old_ask <- grDevices::devAskNewPage(TRUE)
    on.exit(grDevices::devAskNewPage(old_ask), add = TRUE)
  }
  label <- position_label(position)
  data_label <- sprintf("data (%s plotting positions)", label)
  pch <- if (!is.null(dots$pch)) dots$pch else 20
  col <- if (!is.null(dots$col)) dots$col else "black"
  frame <- dots[setdiff(names(dots), c("pch", "col"))]
  # the bands' ranks: the sample's size, or a weighted sample's total weight
  size <- if (is.null(x$weights)) length(pp$x) else round(x$nobs)
  if (any(which %in% 1:2) && !(size <= 1e6))
    stop("a band of more than 1e6 order statistics would take seconds")
  ranks <- seq_len(size)
  ranks_p <- if (size) plotting_position(as.double(ranks), NULL, position)$p else numeric()
  band_key <- function(band)
    graphics::legend("topleft", bty = "n", legend = c("y = x", band_label(level), data_label),
                     lwd = c(1, 8, NA), col = c("black", "grey85", col[1]), pch = c(NA, NA, pch[1]))
  for (panel in which) switch(panel, {
    band <- order_statistic_band(size, level)
    do.call(plot_frame, c(list(pp$p, pgumbel1(pp$x, loc, scale),
                               list(type = "n", xlim = c(0, 1), ylim = c(0, 1),
                                    xlab = "Empirical probability", ylab = "Model probability",
                                    main = sprintf("P-P plot (%s plotting positions)", label))),
                          frame))
    graphics::polygon(c(ranks_p, rev(ranks_p)), c(band[, 1], rev(band[, 2])), col = "grey85",
                      border = NA)
    graphics::abline(0, 1)
    graphics::points(pp$p, pgumbel1(pp$x, loc, scale), pch = pch, col = col)
    band_key()
  }, {
    # the exceedance form: the upper tail's ends without 1 - p
    band <- order_statistic_band(size, level, exceedance = TRUE)
    at <- qgumbel1(ranks_p, loc, scale)
    lower <- qgumbel1(band[, 2], loc, scale, lower.tail = FALSE)
    upper <- qgumbel1(band[, 1], loc, scale, lower.tail = FALSE)
    do.call(plot_frame, c(list(qgumbel1(pp$p, loc, scale), pp$x,
                               list(type = "n", xlim = range(at, qgumbel1(pp$p, loc, scale)),
                                    ylim = range(lower, upper, pp$x, finite = TRUE),
                                    xlab = "Model quantile", ylab = "Empirical quantile",
                                    main = sprintf("Q-Q plot (%s plotting positions)", label))),
                          frame))
    graphics::polygon(c(at, rev(at)), c(lower, rev(upper)), col = "grey85", border = NA)
    graphics::abline(0, 1)
    graphics::points(qgumbel1(pp$p, loc, scale), pp$x, pch = pch, col = col)
    band_key()
  }, {
    # the curve spans the x range asked for, else the data and 1000 blocks
    range_t <- if (!is.null(dots$xlim)) dots$xlim else c(1.01, max(1000, 10 / (1 - max(pp$p))))
    range_t <- c(max(min(range_t), 1.001), max(range_t))
    period <- exp(seq(log(range_t[1]), log(range_t[2]), length.out = 100))
    rl <- return_level(x, period, level, interval)
    lo <- rl[[paste0(interval, ".lower")]]
    hi <- rl[[paste0(interval, ".upper")]]
    do.call(plot_frame, c(list(period, rl$level,
                               list(log = "x", type = "n", xlim = range_t,
                                    ylim = range(lo, hi, pp$x, finite = TRUE),
                                    xlab = "Return period", ylab = "Return level",
                                    main = "Return level plot")), frame))
    graphics::polygon(c(period, rev(period)), c(lo, rev(hi)), col = "grey85", border = NA)
    graphics::lines(period, rl$level, lwd = 2)
    graphics::points(1 / (1 - pp$p), pp$x, pch = pch, col = col)
    graphics::legend("topleft", bty = "n",
                     legend = c("fit", sprintf("%g%% %s interval", 100 * level, interval), data_label),
                     lwd = c(2, 8, NA), col = c("black", "grey85", col[1]), pch = c(NA, NA, pch[1]))
  }, {
    # the histogram of the data (of the weights, for a weighted fit) as a
    # density, and the fitted density
    h <- graphics::hist(x$x, plot = FALSE)
    if (!is.null(x$weights)) {
      bin <- findInterval(x$x, h$breaks, rightmost.closed = TRUE, left.open = TRUE)
      bin[bin == 0L] <- 1L
      mass <- tapply(x$weights, factor(bin, levels = seq_along(h$mids)), sum)
      mass[is.na(mass)] <- 0
      h$density <- as.vector(mass) / (sum(x$weights) * diff(h$breaks))
    }
    grid <- seq(min(h$breaks), max(h$breaks), length.out = 200)
    curve <- dgumbel1(grid, loc, scale)
    hist_args <- list(freq = FALSE, ylim = c(0, max(h$density, curve)), xlab = "Value",
                      ylab = "Density", main = "Density plot", col = "grey85")
    do.call(plot, c(list(h), dots, hist_args[setdiff(names(hist_args), names(dots))]))
    graphics::lines(grid, curve, lwd = 2)
    graphics::rug(x$x)
    graphics::legend("topright", bty = "n", legend = c("data (histogram)", "fitted density"),
                     fill = c("grey85", NA), border = c("black", NA), lwd = c(NA, 2),
                     col = c(NA, "black"))
  })
  invisible(x)
}

# plot() with the given defaults, each of which the caller's arguments in
# ... override (main, xlab, ylim, pch, ...).
plot_frame <- function(x, y, defaults, ...) {
  dots <- list(...)
  do.call(graphics::plot, c(list(x, y), dots, defaults[setdiff(names(defaults), names(dots))]))
}

position_label <- function(position)
  c(gringorten = "Gringorten", weibull = "Weibull", cunnane = "Cunnane", hazen = "Hazen",
    blom = "Blom")[[position]]
