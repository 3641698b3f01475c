// SPDX-License-Identifier: MIT
/* Libraries for the ABI comparison's own tests.  Built plain, this is the
 * baseline; each KVT_ABI_* macro makes the change named, which the comparison
 * must refuse, except for an addition, which it must report and accept. */
struct kvt_fixture_params {
#if defined(KVT_ABI_CHANGED_TYPE)
    float a, b;
#else
    double a, b;
#endif
};

double kvt_fixture_scale(const struct kvt_fixture_params* p, double x)
{
    return p->a * x + p->b;
}

#if defined(KVT_ABI_CHANGED_FUNCTION)
double kvt_fixture_shift(float x)
#else
double kvt_fixture_shift(double x)
#endif
{
    return x - 1;
}

#if !defined(KVT_ABI_REMOVED_FUNCTION)
double kvt_fixture_twice(double x)
{
    return 2 * x;
}
#endif

#if defined(KVT_ABI_ADDED_FUNCTION)
double kvt_fixture_thrice(double x)
{
    return 3 * x;
}
#endif
