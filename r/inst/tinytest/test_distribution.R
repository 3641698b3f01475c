# SPDX-License-Identifier: MIT
# The d/p/q/r functions: R's conventions (recycling, NA, attributes,
# warnings), the tails and scales, extreme location against scale, and
# agreement with evd where evd's formulas are accurate.

# Recycling to the longest argument, as R's own functions do.
expect_identical(length(pgumbel1(1:6, c(0, 1), c(1, 2, 3))), 6L)
expect_identical(pgumbel1(1:6, c(0, 1), c(1, 2, 3)),
                 vapply(1:6, function(i) pgumbel1(i, c(0, 1)[(i - 1) %% 2 + 1],
                                                  c(1, 2, 3)[(i - 1) %% 3 + 1]), 0))
expect_identical(qgumbel1(c(0.1, 0.5), 0:3, 1), qgumbel1(c(0.1, 0.5, 0.1, 0.5), 0:3, 1))
# Recycled parameters go through the library in blocks of 512 elements,
# one location and scale through it in one call: an element's value is the
# same either way, in every block.
set.seed(11)
n <- 1500
x <- 3 + 2 * -log(-log(runif(n)))
u <- runif(n)
loc <- c(1, 3, 5)
scale <- c(2, 0.5)
for (lower in c(TRUE, FALSE)) {
  for (lg in c(FALSE, TRUE)) {
    y <- pgumbel1(x, loc, scale, lower, lg)
    pr <- if (lg) log(u) else u
    q <- qgumbel1(pr, loc, scale, lower, lg)
    for (k in 0:5) {
      i <- which((seq_len(n) - 1) %% 6 == k)
      l <- loc[k %% 3 + 1]
      s <- scale[k %% 2 + 1]
      expect_identical(y[i], pgumbel1(x[i], l, s, lower, lg))
      expect_identical(q[i], qgumbel1(pr[i], l, s, lower, lg))
      if (lower)
        expect_identical(dgumbel1(x, loc, scale, lg)[i], dgumbel1(x[i], l, s, lg))
    }
  }
}
set.seed(5)
y <- rgumbel1(n, loc, scale)
set.seed(5)
u <- runif(n)
expect_identical(y, qgumbel1(u, loc, scale, lower.tail = FALSE))
for (f in list(dgumbel1, pgumbel1, qgumbel1)) {
  expect_identical(f(numeric(0)), numeric(0))
  expect_identical(f(0.5, numeric(0)), numeric(0))
  expect_identical(f(0.5, 0, numeric(0)), numeric(0))
  expect_error(f("a"), "Non-numeric")
  expect_error(f(0.5, lower.tail = NA), "lower.tail")
}

# NA stays NA and NaN stays NaN, without a warning; the other arguments'
# elements are still computed.
for (f in list(pgumbel1, qgumbel1)) {
  expect_silent(y <- f(c(NA, NaN, 0.5), 0, 1))
  expect_true(is.na(y[1]) && !is.nan(y[1]))
  expect_true(is.nan(y[2]))
  expect_false(is.na(y[3]))
  expect_true(is.na(f(0.5, NA)) && !is.nan(f(0.5, NA)))
  expect_true(is.nan(f(0.5, 0, NaN)))
  expect_true(is.na(f(0.5, NaN, NA)) && !is.nan(f(0.5, NaN, NA)))
}

# Invalid parameters give NaN and one "NaNs produced" warning.
expect_warning(y <- pgumbel1(c(1, 2), 0, c(-1, 0)), "NaNs produced")
expect_true(all(is.nan(y)))
expect_warning(y <- qgumbel1(c(-0.5, 0.5, 1.5), 0, 1), "NaNs produced")
expect_true(is.nan(y[1]) && is.nan(y[3]) && !is.na(y[2]))
expect_warning(qgumbel1(0.5, 0, -2, lower.tail = FALSE), "NaNs produced")
expect_warning(pgumbel1(Inf, Inf), "NaNs produced")   # x - loc is NaN
expect_silent(pgumbel1(c(-Inf, Inf), 0, 1))

# Probabilities outside the domain, against base R's quantile functions:
# every p outside [0, 1] (on the log scale every p above 0), the infinities
# included, gives NaN and one "NaNs produced" warning; the end points give the
# ends of the support; NA stays NA and NaN stays NaN, silently.  The outcome
# of each case (NA, NaN, the lower or upper end of the support, a value
# inside it, and whether it warned) is that of qlogis at the same location
# and scale, on the whole-vector path and the element loop, and that of qexp
# for the standard law (support (0, Inf)).  An infinite location is no
# distribution (the library's rule): NaN and the warning for every number.
outcome <- function(call, lower_end) {
  warned <- FALSE
  y <- withCallingHandlers(call, warning = function(w) {
    warned <<- conditionMessage(w) == "NaNs produced"
    invokeRestart("muffleWarning")
  })
  what <- if (is.nan(y)) "NaN" else if (is.na(y)) "NA" else if (y == lower_end) "lower"
          else if (y == Inf) "upper" else "inside"
  paste(what, if (warned) "warning")
}
probabilities <- list(c(-Inf, -1, -2^-1074, 0, 0.3, 1, 1 + 2^-52, 2, Inf, NA, NaN),
                      c(-Inf, -700, -1, 0, 2^-1074, 1, Inf, NA, NaN))
for (lower in c(TRUE, FALSE)) {
  for (lg in c(FALSE, TRUE)) {
    pr <- probabilities[[lg + 1]]
    for (ls in list(c(0, 1), c(310, 0.3), c(-5, 2^-1060), c(Inf, 1), c(-Inf, 2))) {
      want <- vapply(pr, function(p) outcome(qlogis(p, ls[1], ls[2], lower, lg), -Inf), "")
      if (!is.finite(ls[1]))
        want <- ifelse(is.na(pr), want, "NaN warning")
      for (recycled in c(FALSE, TRUE)) {
        loc <- if (recycled) c(ls[1], ls[1]) else ls[1]
        got <- vapply(pr, function(p) outcome(qgumbel1(p, loc, ls[2], lower, lg)[1], -Inf), "")
        expect_identical(got, want, info = sprintf("loc %g, scale %g, lower.tail %s, log.p %s%s",
                                                   ls[1], ls[2], lower, lg,
                                                   if (recycled) ", recycled" else ""))
      }
    }
    want <- vapply(pr, function(p) outcome(qexp(p, 1, lower, lg), 0), "")
    expect_identical(vapply(pr, function(p) outcome(qgumbel1(p, 0, 1, lower, lg), -Inf), ""), want)
    # the whole vector: its elements' values and one warning
    expect_identical(suppressWarnings(qgumbel1(pr, 0, 1, lower, lg)),
                     vapply(pr, function(p) suppressWarnings(qgumbel1(p, 0, 1, lower, lg)), 0))
    warnings <- 0
    withCallingHandlers(qgumbel1(pr, c(0, 0), 1, lower, lg), warning = function(w) {
      warnings <<- warnings + 1
      invokeRestart("muffleWarning")
    })
    expect_identical(warnings, 1)
  }
}
expect_warning(y <- qgumbel1(Inf), "NaNs produced")
expect_true(is.nan(y))
expect_warning(y <- qgumbel1(-Inf, lower.tail = FALSE), "NaNs produced")
expect_true(is.nan(y))

# Invalid parameters of the density and distribution function: a location
# that is not finite or a scale outside (0, Inf) (the library's rule) gives
# NaN and the warning for every number x; NA and NaN pass silently, as in
# dlogis and plogis, and valid parameters give what those give; the same on
# both paths.  The outcomes compared: NA, NaN, 0, 1, -Inf, Inf, another
# number, and the warning.
value_outcome <- function(call) {
  warned <- FALSE
  y <- withCallingHandlers(call, warning = function(w) {
    warned <<- conditionMessage(w) == "NaNs produced"
    invokeRestart("muffleWarning")
  })
  what <- if (is.nan(y)) "NaN" else if (is.na(y)) "NA" else if (y %in% c(0, 1, -Inf, Inf))
          format(y) else "number"
  paste(what, if (warned) "warning")
}
params <- expand.grid(loc = c(-Inf, 0, Inf, NA, NaN), scale = c(-Inf, -1, 0, 2^-1060, 1, Inf, NA, NaN))
xs <- c(-Inf, -1, 0, 1, Inf, NA, NaN)
for (i in seq_len(nrow(params))) {
  l <- params$loc[i]
  s <- params$scale[i]
  got <- want <- character(0)
  for (lg in c(FALSE, TRUE)) {
    for (loc in list(l, c(l, l))) {   # the whole-vector path, the element loop
      invalid <- !is.na(l) && !is.na(s) && !(is.finite(l) && s > 0 && is.finite(s))
      expected <- function(x, logis) if (invalid && !is.na(x)) "NaN warning" else value_outcome(logis)
      got <- c(got, vapply(xs, function(x) value_outcome(dgumbel1(x, loc, s, lg)[1]), ""))
      want <- c(want, vapply(xs, function(x) expected(x, dlogis(x, l, s, lg)), ""))
      for (lower in c(TRUE, FALSE)) {
        got <- c(got, vapply(xs, function(x) value_outcome(pgumbel1(x, loc, s, lower, lg)[1]), ""))
        want <- c(want, vapply(xs, function(x) expected(x, plogis(x, l, s, lower, lg)), ""))
      }
    }
  }
  expect_identical(got, want, info = sprintf("loc %g, scale %g", l, s))
}

# Attributes come from the first argument of the result's length.
m <- matrix(c(-1, 0, 1, 2), 2, dimnames = list(c("r1", "r2"), c("c1", "c2")))
y <- pgumbel1(m, 0.5)
expect_identical(dim(y), dim(m))
expect_identical(dimnames(y), dimnames(m))
expect_identical(names(qgumbel1(0.5, c(a = 1, b = 2))), c("a", "b"))
expect_identical(names(qgumbel1(c(x = 0.5), c(a = 1, b = 2))), c("a", "b"))
expect_identical(names(pgumbel1(c(x = 1, y = 2), c(a = 1, b = 2))), c("x", "y"))
expect_identical(pgumbel1(1:3), pgumbel1(c(1, 2, 3)))

# End points and tails.
expect_identical(pgumbel1(c(-Inf, Inf)), c(0, 1))
expect_identical(pgumbel1(c(-Inf, Inf), lower.tail = FALSE), c(1, 0))
expect_identical(qgumbel1(c(0, 1)), c(-Inf, Inf))
expect_identical(qgumbel1(c(0, 1), lower.tail = FALSE), c(Inf, -Inf))
# The upper tail is not 1 - P: at x = 40, 1 - P is 0 in double precision.
expect_identical(1 - pgumbel1(40), 0)
expect_true(pgumbel1(40, lower.tail = FALSE) > 4.2e-18)
# and its quantile is good down to the smallest double
expect_equal(qgumbel1(.Machine$double.xmin, lower.tail = FALSE), 708.3964185322641,
             tolerance = 1e-15)
expect_true(is.finite(qgumbel1(4.9e-324, lower.tail = FALSE)))

# Location against scale beyond 709.78, where exp(loc / scale) overflows:
# the shifted form keeps the answer.
expect_true(310 / 0.3 > 709.78)
expect_equal(qgumbel1(0.01, 310, 0.3, lower.tail = FALSE), 311.380044768033,
             tolerance = 1e-13)
expect_equal(pgumbel1(311.380044768033, 310, 0.3, lower.tail = FALSE), 0.01,
             tolerance = 1e-11)
expect_equal(pgumbel1(1e6 + 2, 1e6, 1e-3), 1, tolerance = 0)
expect_identical(qgumbel1(0.25, 1e300, 1e-300), 1e300)
# A subnormal scale, whose 1 / scale overflows: a power of two scales the
# standard law exactly (z * scale and quantile * scale are exact or rounded
# once), on the whole-vector path, the element loop and in rgumbel1.  On
# the distribution side the library gets a = 2^996 there, beyond the range
# of its vector steps, so those elements are its scalar functions' while
# the standard law's are vector lanes: the two agree to the bounds (a few
# ulps here), not always to the bit.
s <- 2^-1060
z <- c(-3, -0.5, 0, 1, 3, 40)
p <- c(1e-300, 0.01, 0.5, 0.99)
for (lower in c(TRUE, FALSE)) {
  for (lg in c(FALSE, TRUE)) {
    expect_equal(pgumbel1(z * s, 0, s, lower, lg), pgumbel1(z, 0, 1, lower, lg),
                 tolerance = 8 * .Machine$double.eps)
    expect_identical(pgumbel1(z * s, 0, rep(s, 6), lower, lg), pgumbel1(z * s, 0, s, lower, lg))
  }
  expect_identical(qgumbel1(p, 0, s, lower), qgumbel1(p, 0, 1, lower) * s)
  expect_identical(qgumbel1(p, 0, c(s, s), lower), qgumbel1(p, 0, 1, lower) * s)
}
expect_equal(dgumbel1(700 * s, 0, s), dgumbel1(700) * 2^530 * 2^530, tolerance = 1e-15)
expect_identical(dgumbel1(0, 0, s), Inf)   # 1 / (e scale) is beyond the doubles
expect_equal(dgumbel1(c(700, 0, 1) * s, 0, s, log = TRUE),
             dgumbel1(c(700, 0, 1), log = TRUE) + 1060 * log(2), tolerance = 1e-15)
set.seed(3)
y <- rgumbel1(4, 0, s)
set.seed(3)
expect_identical(y, rgumbel1(4) * s)

# Round trips through both tails.
p <- c(1e-300, 1e-20, 1e-5, 0.01, 0.3, 0.5, 0.7, 0.99)
for (lower in c(TRUE, FALSE))
  expect_equal(pgumbel1(qgumbel1(p, 5, 2, lower.tail = lower), 5, 2,
                        lower.tail = lower), p, tolerance = 1e-13)

# Random generation: R's generator, so set.seed reproduces the draws; the
# draws are the upper-tail quantiles of the uniforms.
set.seed(42)
x <- rgumbel1(5, 10, 2)
set.seed(42)
expect_identical(rgumbel1(5, 10, 2), x)
set.seed(42)
expect_identical(x, qgumbel1(runif(5), 10, 2, lower.tail = FALSE))
expect_identical(length(rgumbel1(c(7, 8, 9))), 3L)
expect_identical(rgumbel1(0), numeric(0))
expect_error(rgumbel1(NA), "invalid arguments")
expect_error(rgumbel1(-1), "invalid arguments")
expect_warning(y <- rgumbel1(3, 0, c(1, -1, Inf)), "NAs produced")
expect_true(!is.na(y[1]) && all(is.nan(y[2:3])))
# Invalid parameters (an infinite location and a scale of 0 too, no
# distribution by the library's rule) take no uniform, as in R's own
# generators, so the stream stays in step.
set.seed(7)
y <- suppressWarnings(rgumbel1(6, c(0, 0, Inf, 0, 2.5, 0), c(1, -1, 1, NaN, 0, 1)))
after <- runif(1)
set.seed(7)
u <- runif(3)
expect_identical(y[c(1, 6)], qgumbel1(u[1:2], 0, 1, lower.tail = FALSE))
expect_true(all(is.nan(y[2:5])))
expect_identical(after, u[3])
# Every class of parameters in rgumbel1: a draw for a finite location and a
# scale in (0, Inf), NaN and "NAs produced" for the others.
draw_outcome <- function(call, loc) {
  warned <- FALSE
  y <- withCallingHandlers(call, warning = function(w) {
    warned <<- conditionMessage(w) == "NAs produced"
    invokeRestart("muffleWarning")
  })
  paste(if (is.nan(y)) "NaN" else if (identical(y, loc)) "location" else "draw",
        if (warned) "warning")
}
params <- expand.grid(loc = c(-Inf, 0, Inf, NA, NaN), scale = c(-Inf, -1, 0, 1, Inf, NA, NaN))
got <- mapply(function(l, s) draw_outcome(rgumbel1(1, l, s), l), params$loc, params$scale)
valid <- mapply(function(l, s) isTRUE(is.finite(l) && s > 0 && is.finite(s)), params$loc, params$scale)
expect_identical(unname(got), ifelse(valid, "draw ", "NaN warning"))
expect_warning(y <- rgumbel1(3, c(-1, 5, 1e300), 0), "NAs produced")
expect_true(all(is.nan(y)))
set.seed(1)
z <- rgumbel1(2e4, 3, 2)
expect_true(abs(mean(z) - (3 + 2 * 0.5772156649015329)) < 4 * 2 * pi / sqrt(6 * 2e4))

# Against evd, where its formulas hold their digits: the lower tail and its
# quantile away from 1.
if (requireNamespace("evd", quietly = TRUE)) {
  q <- seq(-2, 6, by = 0.25)
  for (ls in list(c(0, 1), c(1200, 350), c(-3, 0.01)))
    expect_equal(pgumbel1(ls[1] + ls[2] * q, ls[1], ls[2]),
                 evd::pgumbel(ls[1] + ls[2] * q, ls[1], ls[2]), tolerance = 1e-14)
  p <- c(1e-10, 0.01, 0.2, 0.5, 0.8, 0.9)
  expect_equal(qgumbel1(p, 1200, 350), evd::qgumbel(p, 1200, 350), tolerance = 1e-14)
  # evd's upper tail is 1 - P: it loses the tail that kvt keeps
  expect_identical(evd::pgumbel(40, lower.tail = FALSE), 0)
}

# One location and scale go through the whole-vector path, recycled ones
# through the element loop: the same results, warnings and NA handling.
v <- c(-Inf, -3, -0.5, 0, 0.5, 2, 40, 800, Inf, NA, NaN)
pr <- c(0, 1e-300, 0.01, 0.5, 0.99, 1, -0.1, 1.1, NA, NaN)
for (ls in list(c(0, 1), c(310, 0.3), c(-5, 1e-3), c(0, Inf), c(NA, 1), c(1, NaN))) {
  for (lower in c(TRUE, FALSE)) {
    one <- suppressWarnings(pgumbel1(v, ls[1], ls[2], lower.tail = lower))
    many <- suppressWarnings(pgumbel1(v, rep(ls[1], length(v)), ls[2], lower.tail = lower))
    expect_identical(one, many)
    expect_identical(is.na(one) & !is.nan(one), is.na(many) & !is.nan(many))
    one <- suppressWarnings(qgumbel1(pr, ls[1], ls[2], lower.tail = lower))
    many <- suppressWarnings(qgumbel1(pr, ls[1], rep(ls[2], length(pr)), lower.tail = lower))
    expect_identical(one, many)
    expect_identical(is.na(one) & !is.nan(one), is.na(many) & !is.nan(many))
  }
}
for (s in c(-1, 0)) {
  expect_warning(pgumbel1(v, 0, s), "NaNs produced")
  expect_warning(pgumbel1(v, 0, rep(s, 2)), "NaNs produced")
  expect_identical(suppressWarnings(pgumbel1(v, 0, s)), suppressWarnings(pgumbel1(v, c(0, 0), s)))
}
expect_silent(pgumbel1(c(1, NA, NaN), 0, 1))
expect_silent(pgumbel1(c(1, NA, NaN), c(0, 0, 0), 1))

# Against high-precision references (80-digit decimal arithmetic on the
# exact binary values of the arguments, given as hexadecimal doubles), within
# the library's documented bounds: 3 (1 + kappa) ulps for P and Q (4 where
# 1 / scale is rounded), 3 2^-53 (|x| + 1) for the standard quantiles and
# 5 2^-53 (|x| + |mu| + beta) for the shifted ones.
ref <- data.frame(
  fn = c("P", "Q", "P", "Q", "P", "Q",
         "P", "Q", "P", "Q", "P", "Q",
         "P", "Q", "P", "Q", "P", "Q",
         "P", "Q", "Pinv", "Qinv", "Pinv", "Qinv",
         "Pinv", "Qinv", "Pinv", "Qinv", "Pinv", "Qinv",
         "P", "Q", "Q", "P", "Q", "Qinv",
         "Pinv", "Qinv", "Qinv"),
  arg = c(-3, -3, -1, -1, 0, 0,
          0.5, 0.5, 1, 1, 5, 5,
          30, 30, 40, 40, 700, 700,
          745, 745, 1e-300, 1e-300, 1e-10, 1e-10,
          0.01, 0.01, 0.5, 0.5, 0.99, 0.99,
          1000000.002, 1000000.03, 3200, -1e+300, 400, 0.01,
          0.5, 1e-300, 0.001),
  loc = c(rep(0, 30), 1e6, 1e6, 1200, -9.99999999999999e+299, 310, 310, 1e6, -2000, 1200),
  scale = c(rep(1, 30), 1e-3, 1e-3, 350, 1e285, 0.3, 0.3, 1e-3, 7, 350),
  want = c(0x1.040f1e87ad0c4p-29, 0x1.ffffffefbf0e1p-1, 0x1.0e49787e20548p-4, 0x1.de36d0f03bf57p-1,
          0x1.78b56362cef38p-2, 0x1.43a54e4e98864p-1, 0x1.1729980f26aeep-1, 0x1.d1accfe1b2a24p-2,
          0x1.62681ee33de53p-1, 0x1.3b2fc2398435bp-2, 0x1.fc8fcffdff392p-1, 0x1.b8180100636eep-8,
          0x1.ffffffffffcb5p-1, 0x1.a56e0c2ac7e1ap-44, 0x1p+0, 0x1.39792499b1a24p-58,
          0x1p+0, 0x1.14f2b0fb9307fp-1010, 0x1p+0, 0x0.0000000000001p-1022,
          -0x1.a26b8f4512827p+2, 0x1.5963447f87fb5p+9, -0x1.917caef9679b4p+1, 0x1.7069e2aa27361p+4,
          -0x1.86f53e73f6635p+0, 0x1.2668d84d6e680p+2, 0x1.774f29bdd6b9fp-2, 0x1.774f29bdd6b9fp-2,
          0x1.2668d84d6e67fp+2, -0x1.86f53e73f6634p+0, 0x1.bf314d3240dcbp-1, 0x1.a56e0b653c4c6p-44,
          0x1.afa1262f85f6fp-9, 0x1.e2909bde40ed3p-5, 0x1.245639c3a49bep-433, 0x1.37614a9d29b7bp+8,
          0x1.e848000300a22p+19, 0x1.626db7df2df7dp+11, 0x1.c43141bcfb0adp+11),
  tol = c(1.26e-22, 3.33e-16, 3.81e-16, 5.25e-16,
          5e-16, 7.21e-16, 8.38e-16, 4.69e-16,
          7.01e-16, 5.8e-16, 3.49e-16, 2.08e-17,
          3.33e-16, 1.25e-27, 6.66e-16, 9.94e-32,
          6.66e-16, 4.27e-317, 6.66e-16, 1.11e-320,
          2.51e-15, 2.3e-13, 1.38e-15, 8e-15,
          8.42e-16, 1.87e-15, 4.55e-16, 4.55e-16,
          1.87e-15, 8.42e-16, 6.84e-16, 1.67e-27,
          1.51e-17, 2.67e-16, 1.21e-143, 3.45e-13,
          1.11e-09, 2.69e-12, 2.87e-12))
fns <- list(P = function(x, m, s) pgumbel1(x, m, s), Q = function(x, m, s) pgumbel1(x, m, s, FALSE),
            Pinv = function(p, m, s) qgumbel1(p, m, s), Qinv = function(p, m, s) qgumbel1(p, m, s, FALSE))
for (i in seq_len(nrow(ref))) {
  r <- ref[i, ]
  got <- fns[[r$fn]](r$arg, r$loc, r$scale)
  expect_true(abs(got - r$want) <= r$tol, info = sprintf("%s(%a, %a, %a) = %a", r$fn, r$arg, r$loc, r$scale, got))
}

# The log scales and the density, against the same references: ln P, ln Q
# and ln f stay finite far past the underflow of Q and f (x = 745, 1000),
# and the log-scale quantiles reach return periods no double probability
# can express (lq = -921.03 is T = 10^400).
ref_log <- data.frame(
  fn = c("d", "lnd", "lnP", "lnQ", "d", "lnd", "lnP", "lnQ",
         "d", "lnd", "lnP", "lnQ", "d", "lnd", "lnP", "lnQ",
         "d", "lnd", "lnP", "lnQ", "d", "lnd", "lnP", "lnQ",
         "d", "lnd", "lnP", "lnQ", "d", "lnd", "lnP", "lnQ",
         "d", "lnd", "lnP", "lnQ", "lnPinv", "lnQinv", "lnPinv", "lnQinv",
         "lnPinv", "lnQinv", "lnPinv", "lnQinv", "lnQinv"),
  arg = c(-3, -3, -3, -3, -0.5, -0.5, -0.5, -0.5,
          0, 0, 0, 0, 1, 1, 1, 1,
          5, 5, 5, 5, 30, 30, 30, 30,
          40, 40, 40, 40, 745, 745, 745, 745,
          1000, 1000, 1000, 1000, -745, -745, -30, -30,
          -3, -3, -1e-20, -1e-20, -921.0340371976183),
  want = c(0x1.4676d0419b3afp-25, -0x1.115e5bf6fb106p+4, -0x1.415e5bf6fb106p+4, -0x1.040f1e8bcdc72p-29,
           0x1.44a6a329f68dap-2, -0x1.261298e1e069cp+0, -0x1.a61298e1e069cp+0, -0x1.b55e84a783b06p-3,
           0x1.78b56362cef38p-2, -0x1.0000000000000p+0, -0x1.0000000000000p+0, -0x1.d5aeeff3b3c68p-2,
           0x1.04c2054953f0fp-2, -0x1.5e2d58d8b3bcep+0, -0x1.78b56362cef38p-2, -0x1.2da588abc58e4p+0,
           0x1.b69cde3ca9b95p-8, -0x1.406e64ff80355p+2, -0x1.b993fe00d5376p-8, -0x1.40372a9097bb3p+2,
           0x1.a56e0c2ac7cbfp-44, -0x1.e00000000001ap+4, -0x1.a56e0c2ac7f75p-44, -0x1.e00000000000dp+4,
           0x1.39792499b1a24p-58, -0x1.4000000000000p+5, -0x1.39792499b1a24p-58, -0x1.4000000000000p+5,
           0x0.0000000000001p-1022, -0x1.7480000000000p+9, -0x0.0000000000001p-1022, -0x1.7480000000000p+9,
           0, -0x1.f400000000000p+9, 0, -0x1.f400000000000p+9,
           -0x1.a741afe174a7ap+2, 0x1.7480000000000p+9, -0x1.b35a6f90bd69bp+1, 0x1.dfffffffffff3p+4,
           -0x1.193ea7aad030bp+0, 0x1.7cbed7e4cd62ap+1, 0x1.7069e2aa2aa5bp+5, -0x1.ea35baf550830p+1,
           0x1.cc845b54b54f2p+9),
  tol = c(5.29e-23, 2.84e-14, 2.84e-14, 3.31e-24, 4.44e-16, 1.78e-15, 1.78e-15, 2.22e-16,
          4.44e-16, 1.78e-15, 1.78e-15, 4.44e-16, 4.44e-16, 1.78e-15, 4.44e-16, 1.78e-15,
          6.94e-18, 7.11e-15, 6.94e-18, 7.11e-15, 1.01e-28, 2.84e-14, 1.01e-28, 2.84e-14,
          6.16e-33, 5.68e-14, 6.16e-33, 5.68e-14, 3.95e-323, 9.09e-13, 3.95e-323, 9.09e-13,
          0, 9.09e-13, 0, 9.09e-13, 2.54e-15, 2.48e-13, 1.47e-15, 1.03e-14,
          6.99e-16, 1.32e-15, 1.57e-14, 1.61e-15, 3.07e-13))
fns_log <- list(d = function(x) dgumbel1(x), lnd = function(x) dgumbel1(x, log = TRUE),
                lnP = function(x) pgumbel1(x, log.p = TRUE),
                lnQ = function(x) pgumbel1(x, lower.tail = FALSE, log.p = TRUE),
                lnPinv = function(p) qgumbel1(p, log.p = TRUE),
                lnQinv = function(p) qgumbel1(p, lower.tail = FALSE, log.p = TRUE))
for (i in seq_len(nrow(ref_log))) {
  r <- ref_log[i, ]
  got <- fns_log[[r$fn]](r$arg)
  expect_true(abs(got - r$want) <= r$tol, info = sprintf("%s(%a) = %a", r$fn, r$arg, got))
}

# The density and the log forms follow the same conventions.
expect_identical(dgumbel1(c(a = 1, b = 2)), c(a = dgumbel1(1), b = dgumbel1(2)))
expect_warning(y <- dgumbel1(1, 0, -1), "NaNs produced")
expect_true(is.nan(y))
expect_true(is.na(dgumbel1(NA)) && !is.nan(dgumbel1(NA)))
expect_error(dgumbel1(1, log = NA), "'log'")
expect_identical(dgumbel1(c(-Inf, Inf)), c(0, 0))
expect_identical(pgumbel1(c(-Inf, Inf), log.p = TRUE), c(-Inf, 0))
expect_identical(pgumbel1(c(-Inf, Inf), lower.tail = FALSE, log.p = TRUE), c(0, -Inf))
expect_identical(qgumbel1(c(-Inf, 0), log.p = TRUE), c(-Inf, Inf))
expect_identical(qgumbel1(c(-Inf, 0), lower.tail = FALSE, log.p = TRUE), c(Inf, -Inf))
expect_warning(y <- qgumbel1(0.5, log.p = TRUE), "NaNs produced")
expect_true(is.nan(y))
# the density in x of a location and scale
expect_equal(dgumbel1(1500, 1200, 350), dgumbel1((1500 - 1200) / 350) / 350, tolerance = 1e-14)
# round trips on the log scale, also where Q underflows
x <- c(-3, 0, 2, 30, 700, 1000, 5000)
expect_equal(qgumbel1(pgumbel1(x, 10, 2, log.p = TRUE), 10, 2, log.p = TRUE)[1:4], x[1:4],
             tolerance = 1e-13)
expect_equal(qgumbel1(pgumbel1(x, 10, 2, FALSE, TRUE), 10, 2, FALSE, TRUE), x, tolerance = 1e-13)
if (requireNamespace("evd", quietly = TRUE)) {
  z <- seq(-2, 6, by = 0.25)
  expect_equal(dgumbel1(1200 + 350 * z, 1200, 350), evd::dgumbel(1200 + 350 * z, 1200, 350),
               tolerance = 1e-14)
  expect_equal(dgumbel1(z, log = TRUE), evd::dgumbel(z, log = TRUE), tolerance = 1e-14)
  # evd has no log-scale tail: the logarithm of its upper tail is -Inf
  expect_identical(log(evd::pgumbel(1000, lower.tail = FALSE)), -Inf)
  expect_identical(pgumbel1(1000, lower.tail = FALSE, log.p = TRUE), -1000)
}

# The library's bits: a table that a C program of the library's tests wrote
# (KVT_LS_TABLE, set by the build's check; absent elsewhere), of each
# function's inputs and results in hexadecimal over hard cases: subnormal
# scales, |loc| near 1e300, loc / scale beyond 709.78, x - loc or loc plus
# a quantile beyond DBL_MAX.  Each is one element alone and recycled.
table_path <- Sys.getenv("KVT_LS_TABLE")
if (nzchar(table_path)) {
  tab <- read.table(table_path, colClasses = "character",
                    col.names = c("fn", "x", "loc", "scale", "want"))
  num <- function(v) as.numeric(v)
  calls <- list(P = function(x, m, s) pgumbel1(x, m, s), Q = function(x, m, s) pgumbel1(x, m, s, FALSE),
                lnP = function(x, m, s) pgumbel1(x, m, s, log.p = TRUE),
                lnQ = function(x, m, s) pgumbel1(x, m, s, FALSE, TRUE),
                pdf = function(x, m, s) dgumbel1(x, m, s), lnpdf = function(x, m, s) dgumbel1(x, m, s, TRUE),
                Pinv = function(p, m, s) qgumbel1(p, m, s), Qinv = function(p, m, s) qgumbel1(p, m, s, FALSE),
                lnPinv = function(p, m, s) qgumbel1(p, m, s, log.p = TRUE),
                lnQinv = function(p, m, s) qgumbel1(p, m, s, FALSE, TRUE))
  expect_true(nrow(tab) > 100 && all(tab$fn %in% names(calls)))
  # the same doubles (-0 told from +0), a NaN where the library's is one
  same_bits <- function(got, want)
    identical(is.nan(got), is.nan(want)) && identical(got[!is.nan(want)], want[!is.nan(want)], num.eq = FALSE)
  for (f in names(calls)) {
    r <- tab[tab$fn == f, ]
    x <- num(r$x); m <- num(r$loc); s <- num(r$scale); want <- num(r$want)
    expect_true(same_bits(suppressWarnings(calls[[f]](x, m, s)), want), info = f)
    one <- vapply(seq_along(x), function(i) suppressWarnings(calls[[f]](x[i], m[i], s[i])), 0)
    expect_true(same_bits(one, want), info = paste(f, "one element at a time"))
  }
}
# A subnormal scale: z = 1 exactly, P = exp(-exp(-1)).
expect_identical(pgumbel1(1e-310, 0, 1e-310), 0.6922006275553464)
expect_identical(pgumbel1(1e-310, c(0, 0), 1e-310), rep(0.6922006275553464, 2))
