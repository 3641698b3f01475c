# SPDX-License-Identifier: MIT
# The package's own vignette engine, kvt::html, so that its vignette builds
# with base R alone (no TeX, no pandoc, no further package).  A vignette is
# an HTML fragment with R chunks between a line "```r" (or "```r plot",
# whose plot is drawn and embedded as a PNG picture) and a line "```"; the
# engine runs each chunk in one environment, shows its code and printed
# output, and writes a self-contained HTML page.

vignette_chunks <- function(lines) {
  open <- grep("^```r( plot)?\\s*$", lines)
  close <- grep("^```\\s*$", lines)
  chunks <- list()
  from <- 1L
  for (o in open) {
    c <- close[close > o][1L]
    if (is.na(c))
      stop("an R chunk without its closing line, at line ", o)
    chunks[[length(chunks) + 1L]] <- list(text = lines[seq_len(o - from) + from - 1L])
    chunks[[length(chunks) + 1L]] <- list(code = lines[seq_len(c - o - 1L) + o],
                                          plot = grepl("plot", lines[o]))
    from <- c + 1L
  }
  if (from <= length(lines))
    chunks[[length(chunks) + 1L]] <- list(text = lines[from:length(lines)])
  chunks
}

html_escape <- function(x)
  gsub(">", "&gt;", gsub("<", "&lt;", gsub("&", "&amp;", x, fixed = TRUE), fixed = TRUE),
       fixed = TRUE)

base64 <- function(bytes) {
  chars <- c(LETTERS, letters, 0:9, "+", "/")
  pad <- (3L - length(bytes) %% 3L) %% 3L
  v <- matrix(c(as.integer(bytes), integer(pad)), 3L)
  v <- v[1L, ] * 65536 + v[2L, ] * 256 + v[3L, ]
  out <- chars[rbind(v %/% 262144, v %/% 4096 %% 64, v %/% 64 %% 64, v %% 64) + 1]
  if (pad)
    out[length(out) - seq_len(pad) + 1L] <- "="
  paste(out, collapse = "")
}

run_chunk <- function(chunk, env) {
  png_file <- NULL
  if (chunk$plot) {
    png_file <- tempfile(fileext = ".png")
    grDevices::png(png_file, width = 720, height = 640)
  }
  out <- utils::capture.output({
    for (e in parse(text = chunk$code, keep.source = FALSE)) {
      r <- withVisible(eval(e, env))
      if (r$visible)
        print(r$value)
    }
  })
  html <- paste0("<pre class=\"r\"><code>", paste(html_escape(chunk$code), collapse = "\n"),
                 "</code></pre>")
  if (length(out))
    html <- c(html, paste0("<pre class=\"output\"><code>",
                           paste(html_escape(out), collapse = "\n"), "</code></pre>"))
  if (!is.null(png_file)) {
    grDevices::dev.off()
    bytes <- readBin(png_file, "raw", file.info(png_file)$size)
    unlink(png_file)
    html <- c(html, paste0("<p><img alt=\"plot\" src=\"data:image/png;base64,", base64(bytes),
                           "\"></p>"))
  }
  html
}

vignette_weave <- function(file, quiet = FALSE, ...) {
  lines <- readLines(file, warn = FALSE)
  title <- sub(".*\\\\VignetteIndexEntry\\{(.*)\\}.*", "\\1",
               grep("\\\\VignetteIndexEntry", lines, value = TRUE)[1L])
  env <- new.env(parent = globalenv())
  body <- unlist(lapply(vignette_chunks(lines), function(chunk)
    if (!is.null(chunk$text)) chunk$text else run_chunk(chunk, env)))
  output <- sub("\\.[^.]*$", ".html", basename(file))
  writeLines(c("<!DOCTYPE html>", "<html><head><meta charset=\"utf-8\">",
               paste0("<title>", html_escape(title), "</title>"),
               "<style>body{max-width:50em;margin:auto;font-family:sans-serif;line-height:1.4}",
               "pre{background:#f4f4f4;padding:0.5em;overflow-x:auto}",
               "pre.output{background:#fff;border-left:3px solid #ddd}",
               "img{max-width:100%}</style></head><body>", body, "</body></html>"),
             output)
  output
}

vignette_tangle <- function(file, ...) {
  chunks <- Filter(function(chunk) !is.null(chunk$code),
                   vignette_chunks(readLines(file, warn = FALSE)))
  output <- sub("\\.[^.]*$", ".R", basename(file))
  writeLines(unlist(lapply(chunks, function(chunk) c(chunk$code, ""))), output)
  output
}

.onLoad <- function(libname, pkgname) {
  tools::vignetteEngine("html", weave = vignette_weave, tangle = vignette_tangle,
                        pattern = "[.]Rhtml$", package = pkgname)
}
