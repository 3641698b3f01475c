// SPDX-License-Identifier: MIT
// The peer of the array benchmark: the closed forms of P, Q, Pinv and Qinv
// as plain loops that the compiler vectorises onto glibc's vector math
// library (libmvec) under #pragma omp simd.  This file alone is built with
// -ffast-math -fopenmp-simd (which glibc's headers need before they declare
// the vector variants) and -mavx2 -mfma: the unguarded form, with no special
// cases, ranges or flags kept, as a caller would write it.

#include <cmath>
#include <cstddef>

extern "C" void mvec_P(const double* x, double* out, std::size_t n, double a, double b)
{
#pragma omp simd
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = std::exp(-b * std::exp(-a * x[i]));
    }
}

extern "C" void mvec_Q(const double* x, double* out, std::size_t n, double a, double b)
{
#pragma omp simd
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = -std::expm1(-b * std::exp(-a * x[i]));
    }
}

extern "C" void mvec_Pinv(const double* p, double* out, std::size_t n, double a, double b)
{
#pragma omp simd
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = std::log(-b / std::log(p[i])) / a;
    }
}

extern "C" void mvec_Qinv(const double* q, double* out, std::size_t n, double a, double b)
{
#pragma omp simd
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = std::log(-b / std::log1p(-q[i])) / a;
    }
}
