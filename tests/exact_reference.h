// SPDX-License-Identifier: MIT
// Long-double references for the exact conditional intervals of the Gumbel
// fits.  Given the sample and the fit's (mu^, beta^), the law of
// T = beta^ / beta given the configuration a_i = (x_i - mu^) / beta^ has
// the density h(t) ~ t^(n-2) exp(-t sum a_i) (sum exp(-a_i t))^-n, and
//   P((x_q - mu^) / beta^ <= w) = int h(t) P_n(S(t) e^(w t - y)) dt / int h,
// S(t) = sum exp(-a_i t), P_n the regularised lower incomplete gamma
// function.  The references evaluate these in long double with a 16-point
// Gauss-Legendre rule on uniform panels in ln t (panels narrow enough for
// the incomplete gamma function's rise at the level asked for), P_n from
// its forward finite sum, and find the ends by bisection; none of it is
// shared with the library's quadrature, panels, series or searches.
#ifndef KVT_TESTS_EXACT_REFERENCE_H
#define KVT_TESTS_EXACT_REFERENCE_H

#include <vector>

namespace kvt_oracle {

struct ExactRef {
    std::vector<long double> a; // the configuration
    long double mu, beta;
    long double lo, hi;         // ln t range where h is above e^-60 of its peak
    long double sigma;          // the spread of ln T
};

// The configuration of sample x under the estimates (mu, beta).
ExactRef exact_reference(const std::vector<double>& x, double mu, double beta);

// The equal-tailed interval at confidence `level`: of beta (parameter 1),
// of the level of y (parameter 2; mu is y = 0), each end by bisection from
// the bracket [guess - width, guess + width], widened until it holds the
// root.
void exact_beta_ends(const ExactRef& r, double level, const double guess[2], double ends[2]);
void exact_level_ends(const ExactRef& r, double y, double level, const double guess[2],
                      double ends[2]);

// The y interval of the level x (the y for which the observed
// (x - mu^) / beta^ sits at the (1 + level) / 2 and (1 - level) / 2 points
// of the law of (y - s) / T), ascending.
void exact_y_ends(const ExactRef& r, double x, double level, const double guess[2],
                  double ends[2]);

} // namespace kvt_oracle

#endif
