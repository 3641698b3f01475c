// SPDX-License-Identifier: MIT
// exact_product.cpp compiled with -mfma: std::fma is then one instruction.
// The benchmark runs these only where the processor has FMA.
#define EXACT_PREFIX bench_mfma
#include "exact_product.cpp"
