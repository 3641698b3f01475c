// SPDX-License-Identifier: MIT
/*
 * kvt._ufuncs - the library's distribution functions as numpy ufuncs.
 *
 * Method: one float64 loop per C function, registered with numpy's ufunc
 * machinery, which supplies broadcasting, out=, where=, casting of other
 * real dtypes to float64, and the release of the GIL around the loop.
 * Every element is the result of the library's array functions, which
 * depend on each element's arguments alone.  The loop calls
 * the library and computes nothing itself, so no value depends on the
 * layout, the strides or how an array is split into chunks.
 *
 * Floating-point errors: the library leaves the status flags as its
 * arithmetic leaves them and never clears them.  numpy clears the flags
 * before a loop and reads them after it (the loops here are legacy loops,
 * which numpy always checks), so an invalid operation in the library
 * reaches the caller as numpy's "invalid value encountered" warning, under
 * numpy.errstate like numpy.log(-1).  An ordinary result raises inexact
 * alone, which numpy does not report.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <stdio.h>
#include <string.h>

#include <numpy/arrayobject.h>
#include <numpy/ufuncobject.h>

#include <kvt_cdf.h>

typedef void (*kvt_array_function)(const double *, double *, size_t, double, double);
typedef void (*kvt_array_ab_function)(const double *, const double *, const double *, double *, size_t);

/* The data of a loop: the two array forms of a library function. */
struct kvt_loop_data {
    kvt_array_function scalar_parameters;
    kvt_array_ab_function array_parameters;
};

/* Elements per call of the library on strided data: gathered into
 * contiguous blocks of this many, computed, and scattered. */
enum { KVT_BLOCK = 256 };

static void gather(double *to, const char *from, npy_intp step, npy_intp m)
{
    for (npy_intp i = 0; i < m; i++) {
        memcpy(&to[i], from + i * step, sizeof(double));
    }
}

static void scatter(char *to, npy_intp step, const double *from, npy_intp m)
{
    for (npy_intp i = 0; i < m; i++) {
        memcpy(to + i * step, &from[i], sizeof(double));
    }
}

/*
 * (x, a, b) -> out, any strides.  Every element goes through the library's
 * array functions, whose result for an element depends on its arguments alone: contiguous data
 * are passed as they are, strided data in gathered blocks, so layout,
 * strides and broadcasting change no bit.  Scalar a and b (stride 0) take
 * the scalar-parameter form, which gives the same bits as the other.
 */
static void loop_ddd_d(char **args, const npy_intp *dimensions, const npy_intp *steps, void *data)
{
    const struct kvt_loop_data *loop = (const struct kvt_loop_data *)data;
    const npy_intp n = dimensions[0];
    const char *x = args[0], *a = args[1], *b = args[2];
    char *out = args[3];
    const npy_intp dsize = (npy_intp)sizeof(double);
    double xs[KVT_BLOCK], as[KVT_BLOCK], bs[KVT_BLOCK], outs[KVT_BLOCK];
    if (steps[1] == 0 && steps[2] == 0) {
        double av, bv;
        memcpy(&av, a, sizeof av);
        memcpy(&bv, b, sizeof bv);
        if (steps[0] == dsize && steps[3] == dsize) {
            loop->scalar_parameters((const double *)x, (double *)out, (size_t)n, av, bv);
            return;
        }
        for (npy_intp i = 0; i < n; i += KVT_BLOCK) {
            const npy_intp m = n - i < KVT_BLOCK ? n - i : KVT_BLOCK;
            gather(xs, x + i * steps[0], steps[0], m);
            loop->scalar_parameters(xs, outs, (size_t)m, av, bv);
            scatter(out + i * steps[3], steps[3], outs, m);
        }
        return;
    }
    if (steps[0] == dsize && steps[1] == dsize && steps[2] == dsize && steps[3] == dsize) {
        loop->array_parameters((const double *)x, (const double *)a, (const double *)b, (double *)out,
                               (size_t)n);
        return;
    }
    for (npy_intp i = 0; i < n; i += KVT_BLOCK) {
        const npy_intp m = n - i < KVT_BLOCK ? n - i : KVT_BLOCK;
        gather(xs, x + i * steps[0], steps[0], m);
        gather(as, a + i * steps[1], steps[1], m);
        gather(bs, b + i * steps[2], steps[2], m);
        loop->array_parameters(xs, as, bs, outs, (size_t)m);
        scatter(out + i * steps[3], steps[3], outs, m);
    }
}

/* Elements of the shifted levels per call of the library: 1024 doubles
 * (8 KiB) stay in the first-level cache and make the per-call cost small
 * against the elements'. */
enum { KVT_SHIFT_BLOCK = 1024 };

/*
 * (x, loc, a) -> out = F(x - loc, a, 1), any strides: the location/scale
 * form of kvt.Gumbel in one pass.  x - loc is formed here, one IEEE
 * subtraction as numpy.subtract would form it, in blocks that then go
 * through the library's array functions as in loop_ddd_d; so the result is
 * that of F(numpy.subtract(x, loc), a, 1) bit for bit, without a
 * temporary array of the shifted levels.
 */
static void loop_shifted(char **args, const npy_intp *dimensions, const npy_intp *steps, void *data)
{
    const struct kvt_loop_data *loop = (const struct kvt_loop_data *)data;
    const npy_intp n = dimensions[0];
    const char *x = args[0], *loc = args[1], *a = args[2];
    char *out = args[3];
    const npy_intp dsize = (npy_intp)sizeof(double);
    double xs[KVT_SHIFT_BLOCK], as[KVT_SHIFT_BLOCK], ones[KVT_SHIFT_BLOCK], outs[KVT_SHIFT_BLOCK];
    if (steps[2] != 0) {
        for (npy_intp i = 0; i < KVT_SHIFT_BLOCK; i++) {
            ones[i] = 1.0;
        }
    }
    for (npy_intp i = 0; i < n; i += KVT_SHIFT_BLOCK) {
        const npy_intp m = n - i < KVT_SHIFT_BLOCK ? n - i : KVT_SHIFT_BLOCK;
        if (steps[0] == dsize && steps[1] == 0) {
            /* contiguous levels, one location: a loop the compiler vectorises */
            const double *xp = (const double *)(x + i * dsize);
            double lv;
            memcpy(&lv, loc, sizeof lv);
            for (npy_intp j = 0; j < m; j++) {
                xs[j] = xp[j] - lv;
            }
        } else {
            for (npy_intp j = 0; j < m; j++) {
                double xv, lv;
                memcpy(&xv, x + (i + j) * steps[0], sizeof xv);
                memcpy(&lv, loc + (i + j) * steps[1], sizeof lv);
                xs[j] = xv - lv;
            }
        }
        double *to = steps[3] == dsize ? (double *)(out + i * steps[3]) : outs;
        if (steps[2] == 0) {
            double av;
            memcpy(&av, a, sizeof av);
            loop->scalar_parameters(xs, to, (size_t)m, av, 1.0);
        } else {
            gather(as, a + i * steps[2], steps[2], m);
            loop->array_parameters(xs, as, ones, to, (size_t)m);
        }
        if (to == outs) {
            scatter(out + i * steps[3], steps[3], outs, m);
        }
    }
}

struct kvt_ufunc {
    const char *name;
    struct kvt_loop_data data;
    const char *doc;
};

#define KVT_PARAMS_DOC                                                              \
    "a : array_like\n"                                                              \
    "    Exponent coefficient, 1 / scale.\n"                                        \
    "b : array_like\n"                                                              \
    "    Multiplier, exp(loc / scale).  b overflows for loc / scale > 709.78; use\n" \
    "    kvt.Gumbel for location/scale parameters, which never forms b.\n"

#define KVT_COMMON_DOC                                                                  \
    "out : ndarray, optional\n"                                                         \
    "    Where to put the result (float64).\n"                                          \
    "where : array_like, optional\n"                                                    \
    "    Elements where the function is evaluated; elsewhere out is left unchanged.\n" \
    "\n"                                                                                \
    "Every element is the library's result bit for bit, whatever the layout.\n"     \
    "Inputs are cast to float64.  Invalid operations in the library (for example b < 0, or a\n"          \
    "probability outside [0, 1]) give NaN and numpy's \"invalid value\" warning,\n"   \
    "which numpy.errstate controls; an ordinary result raises nothing.\n"

static const struct kvt_ufunc kvt_ufuncs[] = {
    {"P",
     {kvt_cdf_gumbel1_P_array, kvt_cdf_gumbel1_P_array_ab},
     "P(x, a, b)\n\n"
     "Lower-tail distribution function of the type-1 Gumbel distribution,\n"
     "P(x) = exp(-b exp(-a x)) (kvt_cdf_gumbel1_P).\n\n"
     "Parameters\n----------\n"
     "x : array_like\n    Level.\n" KVT_PARAMS_DOC KVT_COMMON_DOC},
    {"Q",
     {kvt_cdf_gumbel1_Q_array, kvt_cdf_gumbel1_Q_array_ab},
     "Q(x, a, b)\n\n"
     "Upper-tail distribution function Q(x) = 1 - P(x) = -expm1(-b exp(-a x))\n"
     "(kvt_cdf_gumbel1_Q); never formed as 1 - P, so a small Q keeps all its\n"
     "digits down to the smallest subnormal.\n\n"
     "Parameters\n----------\n"
     "x : array_like\n    Level.\n" KVT_PARAMS_DOC KVT_COMMON_DOC},
    {"Pinv",
     {kvt_cdf_gumbel1_Pinv_array, kvt_cdf_gumbel1_Pinv_array_ab},
     "Pinv(p, a, b)\n\n"
     "Quantile from the lower-tail probability: the x with P(x) = p,\n"
     "x = ln(-b / ln p) / a (kvt_cdf_gumbel1_Pinv).  Pinv(0) = -inf and\n"
     "Pinv(1) = +inf for any a and b.\n\n"
     "Parameters\n----------\n"
     "p : array_like\n    Probability of not exceeding x.\n" KVT_PARAMS_DOC KVT_COMMON_DOC},
    {"Qinv",
     {kvt_cdf_gumbel1_Qinv_array, kvt_cdf_gumbel1_Qinv_array_ab},
     "Qinv(q, a, b)\n\n"
     "Quantile from the upper-tail probability: the x with Q(x) = q,\n"
     "x = ln(-b / log1p(-q)) / a (kvt_cdf_gumbel1_Qinv); accurate down to the\n"
     "smallest subnormal q.  The T-year return level is Qinv(1 / T, a, b).\n"
     "Qinv(0) = +inf and Qinv(1) = -inf for any a and b.\n\n"
     "Parameters\n----------\n"
     "q : array_like\n    Probability of exceeding x.\n" KVT_PARAMS_DOC KVT_COMMON_DOC},
    {"lnP",
     {kvt_cdf_gumbel1_lnP_array, kvt_cdf_gumbel1_lnP_array_ab},
     "lnP(x, a, b)\n\n"
     "Logarithm of the lower-tail distribution function, ln P(x) = -b exp(-a x)\n"
     "(kvt_cdf_gumbel1_lnP).\n\n"
     "Parameters\n----------\n"
     "x : array_like\n    Level.\n" KVT_PARAMS_DOC KVT_COMMON_DOC},
    {"lnQ",
     {kvt_cdf_gumbel1_lnQ_array, kvt_cdf_gumbel1_lnQ_array_ab},
     "lnQ(x, a, b)\n\n"
     "Logarithm of the upper-tail distribution function, ln Q(x)\n"
     "(kvt_cdf_gumbel1_lnQ): finite wherever ln Q is, far past the point where Q\n"
     "underflows (lnQ(1000, 1, 1) = -1000).\n\n"
     "Parameters\n----------\n"
     "x : array_like\n    Level.\n" KVT_PARAMS_DOC KVT_COMMON_DOC},
    {"pdf",
     {kvt_cdf_gumbel1_pdf_array, kvt_cdf_gumbel1_pdf_array_ab},
     "pdf(x, a, b)\n\n"
     "Density dP/dx = a w exp(-w), w = b exp(-a x) (kvt_cdf_gumbel1_pdf); NaN with\n"
     "the invalid warning for a < 0.\n\n"
     "Parameters\n----------\n"
     "x : array_like\n    Level.\n" KVT_PARAMS_DOC KVT_COMMON_DOC},
    {"lnpdf",
     {kvt_cdf_gumbel1_lnpdf_array, kvt_cdf_gumbel1_lnpdf_array_ab},
     "lnpdf(x, a, b)\n\n"
     "Logarithm of the density, ln a + ln w - w (kvt_cdf_gumbel1_lnpdf): finite\n"
     "far below the smallest subnormal density.\n\n"
     "Parameters\n----------\n"
     "x : array_like\n    Level.\n" KVT_PARAMS_DOC KVT_COMMON_DOC},
    {"hazard",
     {kvt_cdf_gumbel1_hazard_array, kvt_cdf_gumbel1_hazard_array_ab},
     "hazard(x, a, b)\n\n"
     "Hazard rate, density over Q: a w / (e^w - 1) (kvt_cdf_gumbel1_hazard); tends\n"
     "to a in the far upper tail, where Q and the density underflow.\n\n"
     "Parameters\n----------\n"
     "x : array_like\n    Level.\n" KVT_PARAMS_DOC KVT_COMMON_DOC},
    {"lnPinv",
     {kvt_cdf_gumbel1_lnPinv_array, kvt_cdf_gumbel1_lnPinv_array_ab},
     "lnPinv(lp, a, b)\n\n"
     "Quantile from the logarithm of the lower-tail probability: the x with\n"
     "ln P(x) = lp, for lp in [-inf, 0] (kvt_cdf_gumbel1_lnPinv); lnPinv(log(p))\n"
     "is Pinv(p) bit for bit.\n\n"
     "Parameters\n----------\n"
     "lp : array_like\n    ln P.\n" KVT_PARAMS_DOC KVT_COMMON_DOC},
    {"lnQinv",
     {kvt_cdf_gumbel1_lnQinv_array, kvt_cdf_gumbel1_lnQinv_array_ab},
     "lnQinv(lq, a, b)\n\n"
     "Quantile from the logarithm of the upper-tail probability: the x with\n"
     "ln Q(x) = lq, for lq in [-inf, 0] (kvt_cdf_gumbel1_lnQinv).  The return level\n"
     "of a period T is lnQinv(-log(T), a, b) for any T a double holds, 10^400\n"
     "included.\n\n"
     "Parameters\n----------\n"
     "lq : array_like\n    ln Q.\n" KVT_PARAMS_DOC KVT_COMMON_DOC},
};

#define KVT_NUFUNCS (sizeof kvt_ufuncs / sizeof kvt_ufuncs[0])

/* The location/scale loops of kvt.Gumbel, private to the package:
 * _F_shifted(x, loc, a) = F(x - loc, a, 1).  Each carries its public
 * function's name, which numpy's floating-point warnings quote. */
#define KVT_SHIFTED(F)                                                                        \
    {#F,                                                                                      \
     {kvt_cdf_gumbel1_##F##_array, kvt_cdf_gumbel1_##F##_array_ab},                           \
     "_" #F "_shifted(x, loc, a)\n\n" #F "(x - loc, a, 1), x - loc formed in the loop (kvt.Gumbel).\n"}
static const struct kvt_ufunc kvt_shifted_ufuncs[] = {
    KVT_SHIFTED(P),   KVT_SHIFTED(Q),     KVT_SHIFTED(lnP),    KVT_SHIFTED(lnQ),
    KVT_SHIFTED(pdf), KVT_SHIFTED(lnpdf), KVT_SHIFTED(hazard),
};
#define KVT_NSHIFTED (sizeof kvt_shifted_ufuncs / sizeof kvt_shifted_ufuncs[0])

static PyUFuncGenericFunction loops_ddd_d[] = {loop_ddd_d};
static PyUFuncGenericFunction loops_shifted[] = {loop_shifted};
static const char types_ddd_d[] = {NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE};
/* numpy keeps the data and type pointers: one array per ufunc, static. */
static void *loop_data[KVT_NUFUNCS][1];
static void *shifted_data[KVT_NSHIFTED][1];

static struct PyModuleDef kvt_module = {
    PyModuleDef_HEAD_INIT, "_ufuncs",
    "The kvt library's distribution functions as numpy ufuncs.", -1, NULL,
};

PyMODINIT_FUNC PyInit__ufuncs(void)
{
    import_array();
    import_umath();

    PyObject *module = PyModule_Create(&kvt_module);
    if (module == NULL) {
        return NULL;
    }
    for (size_t i = 0; i < KVT_NUFUNCS; i++) {
        loop_data[i][0] = (void *)&kvt_ufuncs[i].data;
        PyObject *ufunc = PyUFunc_FromFuncAndData(loops_ddd_d, loop_data[i], (char *)types_ddd_d, 1, 3, 1,
                                                  PyUFunc_None, kvt_ufuncs[i].name, kvt_ufuncs[i].doc, 0);
        if (ufunc == NULL || PyModule_AddObject(module, kvt_ufuncs[i].name, ufunc) < 0) {
            Py_XDECREF(ufunc);
            Py_DECREF(module);
            return NULL;
        }
    }
    for (size_t i = 0; i < KVT_NSHIFTED; i++) {
        shifted_data[i][0] = (void *)&kvt_shifted_ufuncs[i].data;
        PyObject *ufunc = PyUFunc_FromFuncAndData(loops_shifted, shifted_data[i], (char *)types_ddd_d, 1, 3, 1,
                                                  PyUFunc_None, kvt_shifted_ufuncs[i].name,
                                                  kvt_shifted_ufuncs[i].doc, 0);
        char attribute[32];
        snprintf(attribute, sizeof attribute, "_%s_shifted", kvt_shifted_ufuncs[i].name);
        if (ufunc == NULL || PyModule_AddObject(module, attribute, ufunc) < 0) {
            Py_XDECREF(ufunc);
            Py_DECREF(module);
            return NULL;
        }
    }
    if (PyModule_AddStringConstant(module, "library_version", KVT_VERSION_STRING) < 0) {
        Py_DECREF(module);
        return NULL;
    }
    return module;
}
