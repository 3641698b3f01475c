// SPDX-License-Identifier: MIT
// Objects for the export check's own tests, compiled at -O0 so that the
// inline functions below get weak out-of-line copies, as in a debug build of
// the library.  Built plain, the object holds code and constants only and
// must pass; with one of the KVT_FIXTURE_* macros it keeps state of the kind
// named, which the check must refuse.

#include <cmath>

namespace {

const double kWeights[] = {0.25, 0.5, 0.75};

#if defined(KVT_FIXTURE_ZEROED_STATE)
int calls;
#elif defined(KVT_FIXTURE_INITIALISED_STATE)
int calls = 1;
#elif defined(KVT_FIXTURE_THREAD_STATE)
thread_local int calls;
#endif

} // namespace

extern "C" double kvt_fixture(double x)
{
    int i = std::isfinite(x) && std::isgreater(x, 0.0) ? 1 : 0;
#if defined(KVT_FIXTURE_ZEROED_STATE) || defined(KVT_FIXTURE_INITIALISED_STATE) ||                 \
    defined(KVT_FIXTURE_THREAD_STATE)
    i = (i + ++calls) % 3;
#endif
    return x * kWeights[i];
}
