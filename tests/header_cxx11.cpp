// SPDX-License-Identifier: MIT
// The public header as a C++11 translation unit (compiled with -std=c++11
// -pedantic -Werror; building it is the check).
#include <kvt_cdf.h>
#include <kvt_fit.h>
#include <kvt_blocks.h>
#include <kvt_gev_fit.h>
#include <kvt_nonstationary.h>
#include <kvt_gev.h>

// The operand of noexcept is not evaluated: the calls here are only type-checked and never run.
// C++11 also requires the message argument.
static_assert(noexcept(kvt_cdf_gumbel1_Pinv(0.5, 1.0, 1.0)), "Pinv is declared noexcept");
static_assert(noexcept(kvt_cdf_gumbel1_Qinv(0.5, 1.0, 1.0)), "Qinv is declared noexcept");
static_assert(noexcept(kvt_cdf_gumbel1_P(0.5, 1.0, 1.0)), "P is declared noexcept");
static_assert(noexcept(kvt_cdf_gumbel1_Q(0.5, 1.0, 1.0)), "Q is declared noexcept");

// A const object at namespace scope would have internal linkage. This earlier extern declaration
// gives the definition below external linkage, and C linkage for its name.
extern "C" double (*const kvt_header_cxx11_pinv)(double, double, double);
double (*const kvt_header_cxx11_pinv)(double, double, double) = kvt_cdf_gumbel1_Pinv;
// Null pointers and zero counts serve only to select the argument types, since nothing is called.
static_assert(noexcept(kvt_fit_gumbel1_mle(nullptr, nullptr, 0, nullptr)), "mle is noexcept");
static_assert(noexcept(kvt_fit_status_message(0)), "the message function is noexcept");
static_assert(noexcept(kvt_fit_gev_mle(nullptr, nullptr, 0, nullptr)), "the GEV fit is noexcept");
static_assert(noexcept(kvt_cdf_gev_P(0.5, 0.0, 1.0, 0.1)), "the GEV functions are noexcept");
static_assert(noexcept(kvt_fit_gumbel1_ns_mle(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr)),
              "the nonstationary fit is noexcept");
static_assert(noexcept(kvt_cdf_gev_P_array_ab(nullptr, nullptr, nullptr, nullptr, nullptr, 0)), "and their arrays");
