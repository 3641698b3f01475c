/* SPDX-License-Identifier: MIT */
/* blocks.c - the block maxima of the R package, on the library's
 * kvt_blocks_maxima.  The times come as days since 1970-01-01 (R's Date, or
 * POSIXct divided by 86400 in R), the values as they are; a failing status
 * stops with the library's message (and, for an entry at fault, its R
 * index).  Nothing is computed here. */
#include <R.h>
#include <Rinternals.h>
#include <string.h>

#include "kvt_blocks.h"

#include "kvt_r.h"

SEXP kvt_r_block_maxima(SEXP st, SEXP sx, SEXP srule, SEXP smin_coverage, SEXP sstep)
{
  if (!isReal(st) || !isReal(sx) || XLENGTH(st) != XLENGTH(sx))
    error("'time' and 'x' must be double vectors of the same length");
  if (!isString(srule) || XLENGTH(srule) != 1 || STRING_ELT(srule, 0) == NA_STRING)
    error("'block' must be one string");
  kvt_blocks_rule rule;
  const char *text = CHAR(STRING_ELT(srule, 0));
  if (kvt_blocks_rule_parse(text, &rule) != KVT_BLOCKS_OK)
    error("'block' is not year, water-year:MONTH or season:MONTHS: '%s'", text);
  rule.min_coverage = asReal(smin_coverage);
  rule.step = asReal(sstep);
  kvt_blocks b;
  const int status = kvt_blocks_maxima(REAL(st), REAL(sx), (size_t)XLENGTH(st), &rule, &b);
  if (status != KVT_BLOCKS_OK) {
    const size_t index = b.index;
    kvt_blocks_free(&b);
    if (status == KVT_BLOCKS_BAD_TIME || status == KVT_BLOCKS_BAD_VALUE ||
        status == KVT_BLOCKS_DUPLICATE_TIME)
      error("%s (entry %.0f)", kvt_blocks_status_message(status), (double)index + 1.0);
    error("%s", kvt_blocks_status_message(status));
  }
  const R_xlen_t nb = (R_xlen_t)b.n_blocks;
  const char *names[] = {"block", "start", "end", "expected", "present", "coverage",
                         "kept", "max", "time", "index", "step", "min_coverage", ""};
  SEXP out = PROTECT(mkNamed(VECSXP, names));
  SEXP v[10];
  for (int k = 0; k < 10; k++) {
    v[k] = allocVector(k == 6 ? LGLSXP : REALSXP, nb);
    SET_VECTOR_ELT(out, k, v[k]);
  }
  for (R_xlen_t i = 0; i < nb; i++) {
    const kvt_block *g = &b.blocks[i];
    REAL(v[0])[i] = (double)g->label;
    REAL(v[1])[i] = g->start;
    REAL(v[2])[i] = g->end;
    REAL(v[3])[i] = g->expected;
    REAL(v[4])[i] = (double)g->present;
    REAL(v[5])[i] = g->coverage;
    LOGICAL(v[6])[i] = g->kept != 0;
    REAL(v[7])[i] = g->present > 0 ? g->max : NA_REAL;
    REAL(v[8])[i] = g->present > 0 ? g->time : NA_REAL;
    REAL(v[9])[i] = g->present > 0 ? (double)g->index + 1.0 : NA_REAL;
  }
  SET_VECTOR_ELT(out, 10, ScalarReal(b.step));
  SET_VECTOR_ELT(out, 11, ScalarReal(b.min_coverage));
  kvt_blocks_free(&b);
  UNPROTECT(1);
  return out;
}
