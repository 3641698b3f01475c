# SPDX-License-Identifier: MIT
# Benchmark of the R package, in one R session: each function on 10^6
# elements against a plain C loop over the library's scalar functions
# (loop.c, linked here to the library inside the package) and against evd,
# and fgumbel1 against evd::fgumbel on the same series.
# Prints the median of `reps` runs of each, and the ratios.
#   usage: Rscript r/bench/benchmark.R [reps]   (the package and evd installed)
args <- commandArgs(trailingOnly = TRUE)
reps <- if (length(args)) as.integer(args[1]) else 21L
here <- dirname(normalizePath(sub("^--file=", "", grep("^--file=", commandArgs(), value = TRUE))))
library(kvt)
have_evd <- requireNamespace("evd", quietly = TRUE)

# The C loop, compiled here against the library inside the installed
# package (the same code that the package's functions call).
build <- file.path(tempdir(), "kvt-bench")
dir.create(build, showWarnings = FALSE)
src <- file.path(here, "..", "src", "kvt", "include")
file.copy(c(file.path(here, "loop.c"), file.path(src, c("kvt_cdf.h", "kvt_version.h"))), build,
          overwrite = TRUE)
owd <- setwd(build)
Sys.setenv(PKG_CPPFLAGS = "-I.")
stopifnot(system2(file.path(R.home("bin"), "R"),
                  c("CMD", "SHLIB", "-o", "loop.so", "loop.c", getLoadedDLLs()[["kvt"]][["path"]]),
                  stdout = FALSE) == 0)
dll <- dyn.load(file.path(build, "loop.so"))
setwd(owd)

median_time <- function(f) {
  f()
  t <- vapply(seq_len(reps), function(i) {
    t0 <- Sys.time()
    f()
    as.double(Sys.time() - t0, units = "secs")
  }, 0)
  median(t)
}

n <- 1e6
mu <- 1200; beta <- 350
a <- 1 / beta; b <- exp(mu / beta)
set.seed(1)
x <- mu + beta * (-log(-log(runif(n, 0.01, 0.99))))   # levels where P is in (0.01, 0.99)
p <- runif(n, 0.01, 0.99)
C <- function(name) getNativeSymbolInfo(name, dll)

rows <- list(
  list("dgumbel1", function() dgumbel1(x, mu, beta), "pdf", x,
       if (have_evd) function() evd::dgumbel(x, mu, beta)),
  list("pgumbel1", function() pgumbel1(x, mu, beta), "P", x,
       if (have_evd) function() evd::pgumbel(x, mu, beta)),
  list("pgumbel1 upper", function() pgumbel1(x, mu, beta, lower.tail = FALSE), "Q", x,
       if (have_evd) function() evd::pgumbel(x, mu, beta, lower.tail = FALSE)),
  list("qgumbel1", function() qgumbel1(p, mu, beta), "Pinv", p,
       if (have_evd) function() evd::qgumbel(p, mu, beta)),
  list("qgumbel1 upper", function() qgumbel1(p, mu, beta, lower.tail = FALSE), "Qinv", p,
       if (have_evd) function() evd::qgumbel(p, mu, beta, lower.tail = FALSE)))

cat(sprintf("n = %g, median of %d runs (ms); ratios of the medians\n", n, reps))
cat(sprintf("%-16s %8s %8s %8s %9s %9s\n", "function", "kvt", "C loop", "evd", "kvt/loop", "kvt/evd"))
for (r in rows) {
  loop <- C(paste0("loop_", r[[3]]))
  arg <- r[[4]]
  tk <- median_time(r[[2]])
  tl <- median_time(function() .Call(loop, arg, a, b))
  te <- if (!is.null(r[[5]])) median_time(r[[5]]) else NA
  cat(sprintf("%-16s %8.2f %8.2f %8.2f %9.3f %9.3f\n", r[[1]], 1e3 * tk, 1e3 * tl, 1e3 * te,
              tk / tl, tk / te))
}

# Fits: the whole maximum-likelihood fit (estimates, covariance) of one
# series, kvt against evd's optimiser, and kvt's complete report with both
# intervals at four return periods.
fit_reps <- 5L
cat(sprintf("\nfits, median of %d runs (ms)\n", fit_reps))
cat(sprintf("%-10s %10s %10s %10s %10s\n", "n", "fgumbel1", "+ report", "evd", "evd/kvt"))
for (m in c(100, 1e4, 1e6)) {
  set.seed(2)
  s <- rgumbel1(m, mu, beta)
  tf <- median(vapply(seq_len(fit_reps), function(i) {
    t0 <- Sys.time(); fgumbel1(s); as.double(Sys.time() - t0, units = "secs") }, 0))
  tr <- median(vapply(seq_len(fit_reps), function(i) {
    t0 <- Sys.time(); return_level(fgumbel1(s), c(2, 10, 100, 1000))
    as.double(Sys.time() - t0, units = "secs") }, 0))
  te <- if (have_evd) median(vapply(seq_len(if (m > 1e5) 1L else fit_reps), function(i) {
    t0 <- Sys.time(); suppressWarnings(evd::fgumbel(s)); as.double(Sys.time() - t0, units = "secs") }, 0))
    else NA
  cat(sprintf("%-10g %10.3f %10.3f %10.3f %10.1f\n", m, 1e3 * tf, 1e3 * tr, 1e3 * te, te / tf))
}
