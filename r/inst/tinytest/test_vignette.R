# SPDX-License-Identifier: MIT
# The package's vignette engine: its base64 encoding against RFC 4648's test
# vectors, and a small vignette woven and tangled.

rfc <- c("f" = "Zg==", "fo" = "Zm8=", "foo" = "Zm9v", "foob" = "Zm9vYg==",
         "fooba" = "Zm9vYmE=", "foobar" = "Zm9vYmFy")
for (text in names(rfc))
  expect_identical(kvt:::base64(charToRaw(text)), rfc[[text]])

dir <- tempfile()
dir.create(dir)
old <- setwd(dir)
writeLines(c("<!-- %\\VignetteIndexEntry{A <small> one} -->", "<p>text</p>",
             "```r", "x <- 2 + 2", "x", "invisible(7)", "```",
             "```r plot", "plot(1:3)", "```", "<p>end</p>"), "small.Rhtml")
html <- readLines(kvt:::vignette_weave("small.Rhtml"))
code <- readLines(kvt:::vignette_tangle("small.Rhtml"))
setwd(old)
expect_true(any(grepl("<title>A &lt;small&gt; one</title>", html, fixed = TRUE)))
expect_true(any(grepl("x &lt;- 2 + 2", html, fixed = TRUE)))
expect_true(any(grepl("<code>[1] 4</code></pre>", html, fixed = TRUE)))   # visible values printed
expect_false(any(grepl("[1] 7", html, fixed = TRUE)))
expect_identical(sum(grepl("data:image/png;base64,iVBORw0KGgo", html, fixed = TRUE)), 1L)
expect_identical(which(html %in% c("<p>text</p>", "<p>end</p>")) > 0, c(TRUE, TRUE))
expect_identical(code, c("x <- 2 + 2", "x", "invisible(7)", "", "plot(1:3)", ""))
expect_error(kvt:::vignette_chunks(c("```r", "1")), "without its closing line")
