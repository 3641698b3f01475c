/* SPDX-License-Identifier: MIT */
/* init.c - registration of the compiled entry points (no dynamic lookup). */
#include <R_ext/Rdynload.h>

#include "kvt_r.h"

/* Maps the names used by .Call to the C functions and their argument counts, and R_init_kvt hands
   the table to R when the library is loaded. R checks a call against the count given here, so a
   changed signature needs the same change in this table and in kvt_r.h. The NULL row ends the
   table. */
static const R_CallMethodDef call_methods[] = {
  {"dgumbel1", (DL_FUNC)&kvt_r_dgumbel1, 4},
  {"pgumbel1", (DL_FUNC)&kvt_r_pgumbel1, 5},
  {"qgumbel1", (DL_FUNC)&kvt_r_qgumbel1, 5},
  {"rgumbel1", (DL_FUNC)&kvt_r_rgumbel1, 3},
  {"fit", (DL_FUNC)&kvt_r_fit, 4},
  {"return_level", (DL_FUNC)&kvt_r_return_level, 5},
  {"parameter_interval", (DL_FUNC)&kvt_r_parameter_interval, 4},
  {"exact_interval", (DL_FUNC)&kvt_r_exact_interval, 4},
  {"exceedance", (DL_FUNC)&kvt_r_exceedance, 5},
  {"design_probability", (DL_FUNC)&kvt_r_design_probability, 2},
  {"fit_status_messages", (DL_FUNC)&kvt_r_fit_status_messages, 0},
  {"fit_constants", (DL_FUNC)&kvt_r_fit_constants, 0},
  {"plotting_positions", (DL_FUNC)&kvt_r_plotting_positions, 4},
  {"gof", (DL_FUNC)&kvt_r_gof, 3},
  {"block_maxima", (DL_FUNC)&kvt_r_block_maxima, 5},
  {"dgev1", (DL_FUNC)&kvt_r_dgev1, 5},
  {"pgev1", (DL_FUNC)&kvt_r_pgev1, 6},
  {"qgev1", (DL_FUNC)&kvt_r_qgev1, 6},
  {"rgev1", (DL_FUNC)&kvt_r_rgev1, 4},
  {"gev_fit", (DL_FUNC)&kvt_r_gev_fit, 4},
  {"gev_return_level", (DL_FUNC)&kvt_r_gev_return_level, 5},
  {"gev_xi_interval", (DL_FUNC)&kvt_r_gev_xi_interval, 3},
  {"gev_gumbel_test", (DL_FUNC)&kvt_r_gev_gumbel_test, 1},
  {"order_statistic_band", (DL_FUNC)&kvt_r_order_statistic_band, 3},
  {NULL, NULL, 0}};

/* R finds this function by its name, R_init_ followed by the library's name, and runs it on
   loading. */
void R_init_kvt(DllInfo *dll)
{
  /* Only the .Call table is filled; the NULLs stand for .C, .Fortran and .External. */
  R_registerRoutines(dll, NULL, call_methods, NULL, NULL);
  R_useDynamicSymbols(dll, FALSE);
  /* Calls must use the registered symbol objects; a name given as a string is refused. */
  R_forceSymbols(dll, TRUE);
}
