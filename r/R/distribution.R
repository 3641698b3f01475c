# SPDX-License-Identifier: MIT
# The d/p/q/r functions: thin calls into the compiled loops over the library.

dgumbel1 <- function(x, loc = 0, scale = 1, log = FALSE)
  .Call(C_dgumbel1, x, loc, scale, log)

pgumbel1 <- function(q, loc = 0, scale = 1, lower.tail = TRUE, log.p = FALSE)
  .Call(C_pgumbel1, q, loc, scale, lower.tail, log.p)

qgumbel1 <- function(p, loc = 0, scale = 1, lower.tail = TRUE, log.p = FALSE)
  .Call(C_qgumbel1, p, loc, scale, lower.tail, log.p)

rgumbel1 <- function(n, loc = 0, scale = 1)
  .Call(C_rgumbel1, n, loc, scale)
