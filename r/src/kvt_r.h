/* SPDX-License-Identifier: MIT */
/* kvt_r.h - the entry points of the R package's compiled code, registered in
 * init.c. */
#ifndef KVT_R_H
#define KVT_R_H

#include <Rinternals.h>

/* Declares the functions that R reaches through .Call, shared between the files that define them
   and the registration table in init.c. They take and return only SEXP, as .Call requires, so
   types, lengths and flags are checked inside the functions and not by the compiler. The casts to
   DL_FUNC in init.c hide a wrong argument count, so prototype and table have to be changed
   together. */
SEXP kvt_r_dgumbel1(SEXP x, SEXP loc, SEXP scale, SEXP log_d);
SEXP kvt_r_pgumbel1(SEXP q, SEXP loc, SEXP scale, SEXP lower_tail, SEXP log_p);
SEXP kvt_r_qgumbel1(SEXP p, SEXP loc, SEXP scale, SEXP lower_tail, SEXP log_p);
SEXP kvt_r_rgumbel1(SEXP n, SEXP loc, SEXP scale);
SEXP kvt_r_fit(SEXP x, SEXP weights, SEXP method, SEXP index);
SEXP kvt_r_return_level(SEXP object, SEXP q, SEXP level, SEXP intervals, SEXP beyond_na);
SEXP kvt_r_parameter_interval(SEXP object, SEXP parameter, SEXP level, SEXP intervals);
SEXP kvt_r_exact_interval(SEXP object, SEXP parameter, SEXP q, SEXP level);
SEXP kvt_r_exceedance(SEXP object, SEXP levels, SEXP blocks, SEXP level, SEXP intervals);
SEXP kvt_r_design_probability(SEXP risk, SEXP blocks);
SEXP kvt_r_fit_status_messages(void);
SEXP kvt_r_fit_constants(void);
SEXP kvt_r_plotting_positions(SEXP x, SEXP weights, SEXP rule, SEXP exceedance);
SEXP kvt_r_gof(SEXP object, SEXP replicates, SEXP seed);
SEXP kvt_r_block_maxima(SEXP t, SEXP x, SEXP rule, SEXP min_coverage, SEXP step);
SEXP kvt_r_dgev1(SEXP x, SEXP loc, SEXP scale, SEXP shape, SEXP log_d);
SEXP kvt_r_pgev1(SEXP q, SEXP loc, SEXP scale, SEXP shape, SEXP lower_tail, SEXP log_p);
SEXP kvt_r_qgev1(SEXP p, SEXP loc, SEXP scale, SEXP shape, SEXP lower_tail, SEXP log_p);
SEXP kvt_r_rgev1(SEXP n, SEXP loc, SEXP scale, SEXP shape);
/* weights and index may be NULL. */
SEXP kvt_r_gev_fit(SEXP x, SEXP weights, SEXP method, SEXP index);
/* The GEV calls from here to the Gumbel test take the fit object, which must still contain its
   sample. */
SEXP kvt_r_gev_return_level(SEXP object, SEXP q, SEXP level, SEXP intervals, SEXP beyond_na);
SEXP kvt_r_gev_xi_interval(SEXP object, SEXP level, SEXP intervals);
SEXP kvt_r_gev_gumbel_test(SEXP object);
SEXP kvt_r_order_statistic_band(SEXP n, SEXP level, SEXP exceedance);

#endif
