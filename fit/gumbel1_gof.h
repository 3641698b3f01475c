// SPDX-License-Identifier: MIT
// Internal interface of the goodness-of-fit tests (gumbel1_gof.cpp): the
// statistics of a sorted sample and their simulated null distribution, for
// the tests of the suite.
#ifndef KVT_FIT_GUMBEL1_GOF_H
#define KVT_FIT_GUMBEL1_GOF_H

#include <kvt_fit.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace kvt_gof {

// The four statistics, indexed by KVT_FIT_GOF_*.
using Statistics = std::array<double, KVT_FIT_GOF_TESTS>;

// The standard Gumbel quantiles of the Gringorten positions of a sample of
// n, m_i = -ln(-ln((i - 0.44) / (n + 0.12))), centred on their mean (the
// PPCC's reference), into m[0 .. n); returns the sum of their squares.
double ppcc_reference(std::size_t n, double* m);

// The statistics of the sorted sample x[0] <= ... <= x[n-1] under the law
// of location mu and scale beta; m and squares from ppcc_reference.
Statistics statistics(const double* sorted, std::size_t n, double mu, double beta, const double* m,
                      double squares);

// The statistics of `replicates` samples of n standard Gumbel values drawn
// with the given seed, each fitted by `method` (KVT_FIT_METHOD_MLE or
// _LMOM), into out[0 .. replicates): what kvt_fit_gumbel1_gof compares the
// sample's statistics with.  False if memory runs out.
bool null_statistics(int method, std::size_t n, std::size_t replicates, std::uint64_t seed,
                     Statistics* out);

} // namespace kvt_gof

#endif
