/* SPDX-License-Identifier: MIT */
/* init.c - registration of the compiled entry points (no dynamic lookup). */
#include <R_ext/Rdynload.h>

#include "kvt_r.h"

static const R_CallMethodDef call_methods[] = {
  {"dgumbel1", (DL_FUNC)&kvt_r_dgumbel1, 4},
  {"pgumbel1", (DL_FUNC)&kvt_r_pgumbel1, 5},
  {"qgumbel1", (DL_FUNC)&kvt_r_qgumbel1, 5},
  {"rgumbel1", (DL_FUNC)&kvt_r_rgumbel1, 3},
  {"fit", (DL_FUNC)&kvt_r_fit, 4},
  {"return_level", (DL_FUNC)&kvt_r_return_level, 5},
  {"parameter_interval", (DL_FUNC)&kvt_r_parameter_interval, 4},
  {"fit_status_messages", (DL_FUNC)&kvt_r_fit_status_messages, 0},
  {"fit_constants", (DL_FUNC)&kvt_r_fit_constants, 0},
  {"plotting_positions", (DL_FUNC)&kvt_r_plotting_positions, 4},
  {"gof", (DL_FUNC)&kvt_r_gof, 3},
  {"block_maxima", (DL_FUNC)&kvt_r_block_maxima, 5},
  {"order_statistic_band", (DL_FUNC)&kvt_r_order_statistic_band, 3},
  {NULL, NULL, 0}};

void R_init_kvt(DllInfo *dll)
{
  R_registerRoutines(dll, NULL, call_methods, NULL, NULL);
  R_useDynamicSymbols(dll, FALSE);
  R_forceSymbols(dll, TRUE);
}
