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
 *
 * The functions of kvt.Gumbel are private ufuncs of the same kind over the
 * library's location/scale functions (kvt_cdf_gumbel1_F_ls_array and
 * _ls_array_ab, which hold the arithmetic and the validity rule):
 * _ls_M(x, loc, scale) for a method M, and the moments and the validity
 * test of the parameters _ls_M(loc, scale) (kvt_cdf_gumbel1_M_ls_array_ab,
 * kvt_cdf_gumbel1_valid_ls).  Invalid parameters raise invalid in the
 * library (unless one is a NaN), which numpy reports as for the native
 * functions.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <numpy/arrayobject.h>
#include <numpy/ufuncobject.h>

#include <kvt_cdf.h>

typedef void (*kvt_array_function)(const double *, double *, size_t, double, double);
typedef void (*kvt_array_ab_function)(const double *, const double *, const double *, double *, size_t);
typedef void (*kvt_moment_function)(const double *, const double *, double *, size_t);

/* The data of a loop: the two array forms of a library function, in the
 * native form or the location/scale one (the same signatures). */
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

/* Whether p can be read as a contiguous array of doubles: a stride of one
 * double and the alignment of one (the location/scale forms read their
 * arguments as doubles). */
static int contiguous(const char *p, npy_intp step)
{
    return step == (npy_intp)sizeof(double) && (uintptr_t)p % sizeof(double) == 0;
}

/*
 * (x, a, b) -> out, any strides, and likewise (x, loc, scale) -> out.  Every element goes through the library's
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
    double xs[KVT_BLOCK], as[KVT_BLOCK], bs[KVT_BLOCK], outs[KVT_BLOCK];
    if (steps[1] == 0 && steps[2] == 0) {
        double av, bv;
        memcpy(&av, a, sizeof av);
        memcpy(&bv, b, sizeof bv);
        if (contiguous(x, steps[0]) && contiguous(out, steps[3])) {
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
    if (contiguous(x, steps[0]) && contiguous(a, steps[1]) && contiguous(b, steps[2]) && contiguous(out, steps[3])) {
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

/* (loc, scale) -> out: a moment of kvt.Gumbel, in gathered blocks. */
static void loop_moment(char **args, const npy_intp *dimensions, const npy_intp *steps, void *data)
{
    const kvt_moment_function moment = *(const kvt_moment_function *)data;
    const npy_intp n = dimensions[0];
    double ls[KVT_BLOCK], ss[KVT_BLOCK], outs[KVT_BLOCK];
    for (npy_intp i = 0; i < n; i += KVT_BLOCK) {
        const npy_intp m = n - i < KVT_BLOCK ? n - i : KVT_BLOCK;
        gather(ls, args[0] + i * steps[0], steps[0], m);
        gather(ss, args[1] + i * steps[1], steps[1], m);
        moment(ls, ss, outs, (size_t)m);
        scatter(args[2] + i * steps[2], steps[2], outs, m);
    }
}

/* (order, loc, scale) -> out: the raw moment E[X^order], in gathered blocks. */
static void loop_raw_moment(char **args, const npy_intp *dimensions, const npy_intp *steps, void *data)
{
    (void)data;
    const npy_intp n = dimensions[0];
    double os[KVT_BLOCK], ls[KVT_BLOCK], ss[KVT_BLOCK], outs[KVT_BLOCK];
    for (npy_intp i = 0; i < n; i += KVT_BLOCK) {
        const npy_intp m = n - i < KVT_BLOCK ? n - i : KVT_BLOCK;
        gather(os, args[0] + i * steps[0], steps[0], m);
        gather(ls, args[1] + i * steps[1], steps[1], m);
        gather(ss, args[2] + i * steps[2], steps[2], m);
        kvt_cdf_gumbel1_moment_ls_array_ab(os, ls, ss, outs, (size_t)m);
        scatter(args[3] + i * steps[3], steps[3], outs, m);
    }
}

/* (loc, scale) -> bool: whether the parameters are a distribution. */
static void loop_valid(char **args, const npy_intp *dimensions, const npy_intp *steps, void *data)
{
    (void)data;
    for (npy_intp i = 0; i < dimensions[0]; i++) {
        double l, s;
        memcpy(&l, args[0] + i * steps[0], sizeof l);
        memcpy(&s, args[1] + i * steps[1], sizeof s);
        *(npy_bool *)(args[2] + i * steps[2]) = (npy_bool)kvt_cdf_gumbel1_valid_ls(l, s);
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

/* The functions of kvt.Gumbel, private to the package: _ls_M(x, loc,
 * scale) for the method M over the library's F_ls, each named after its
 * method, which numpy's floating-point warnings quote. */
struct kvt_ls_ufunc {
    const char *name;
    struct kvt_loop_data data;
};
#define KVT_LS(M, F) {#M, {kvt_cdf_gumbel1_##F##_ls_array, kvt_cdf_gumbel1_##F##_ls_array_ab}}
static const struct kvt_ls_ufunc kvt_ls_ufuncs[] = {
    KVT_LS(cdf, P),    KVT_LS(sf, Q),    KVT_LS(logcdf, lnP), KVT_LS(logsf, lnQ),
    KVT_LS(pdf, pdf),  KVT_LS(logpdf, lnpdf), KVT_LS(hazard, hazard), KVT_LS(ppf, Pinv),
    KVT_LS(isf, Qinv), KVT_LS(ppf_from_log, lnPinv), KVT_LS(isf_from_log, lnQinv),
};
#define KVT_NLS (sizeof kvt_ls_ufuncs / sizeof kvt_ls_ufuncs[0])

static const struct {
    const char *name;
    kvt_moment_function moment;
} kvt_ls_moments[] = {{"mean", kvt_cdf_gumbel1_mean_ls_array_ab},
                      {"median", kvt_cdf_gumbel1_median_ls_array_ab},
                      {"mode", kvt_cdf_gumbel1_mode_ls_array_ab},
                      {"var", kvt_cdf_gumbel1_variance_ls_array_ab},
                      {"std", kvt_cdf_gumbel1_sd_ls_array_ab},
                      {"skewness", kvt_cdf_gumbel1_skewness_ls_array_ab},
                      {"kurtosis", kvt_cdf_gumbel1_kurtosis_ls_array_ab},
                      {"entropy", kvt_cdf_gumbel1_entropy_ls_array_ab}};
#define KVT_NMOMENTS (sizeof kvt_ls_moments / sizeof kvt_ls_moments[0])

static PyUFuncGenericFunction loops_ddd_d[] = {loop_ddd_d};
static PyUFuncGenericFunction loops_moment[] = {loop_moment};
static PyUFuncGenericFunction loops_valid[] = {loop_valid};
static PyUFuncGenericFunction loops_raw_moment[] = {loop_raw_moment};
static const char types_ddd_d[] = {NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE};
static const char types_dd_d[] = {NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE};
static const char types_dd_bool[] = {NPY_DOUBLE, NPY_DOUBLE, NPY_BOOL};
/* numpy keeps the data and type pointers: one array per ufunc, static. */
static void *loop_data[KVT_NUFUNCS][1];
static void *ls_data[KVT_NLS][1];
static void *moment_data[KVT_NMOMENTS][1];
static void *valid_data[1];
static void *raw_moment_data[1];

/* Adds a ufunc to the module as `attribute`; steals the ufunc. */
static int add_ufunc(PyObject *module, const char *attribute, PyObject *ufunc)
{
    if (ufunc == NULL || PyModule_AddObject(module, attribute, ufunc) < 0) {
        Py_XDECREF(ufunc);
        return -1;
    }
    return 0;
}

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
        if (add_ufunc(module, kvt_ufuncs[i].name,
                      PyUFunc_FromFuncAndData(loops_ddd_d, loop_data[i], (char *)types_ddd_d, 1, 3, 1,
                                              PyUFunc_None, kvt_ufuncs[i].name, kvt_ufuncs[i].doc, 0)) < 0) {
            Py_DECREF(module);
            return NULL;
        }
    }
    char attribute[32];
    for (size_t i = 0; i < KVT_NLS; i++) {
        ls_data[i][0] = (void *)&kvt_ls_ufuncs[i].data;
        snprintf(attribute, sizeof attribute, "_ls_%s", kvt_ls_ufuncs[i].name);
        if (add_ufunc(module, attribute,
                      PyUFunc_FromFuncAndData(loops_ddd_d, ls_data[i], (char *)types_ddd_d, 1, 3, 1,
                                              PyUFunc_None, kvt_ls_ufuncs[i].name,
                                              "(x, loc, scale): the method of kvt.Gumbel.", 0)) < 0) {
            Py_DECREF(module);
            return NULL;
        }
    }
    for (size_t i = 0; i < KVT_NMOMENTS; i++) {
        moment_data[i][0] = (void *)&kvt_ls_moments[i].moment;
        snprintf(attribute, sizeof attribute, "_ls_%s", kvt_ls_moments[i].name);
        if (add_ufunc(module, attribute,
                      PyUFunc_FromFuncAndData(loops_moment, moment_data[i], (char *)types_dd_d, 1, 2, 1,
                                              PyUFunc_None, kvt_ls_moments[i].name,
                                              "(loc, scale): the moment of kvt.Gumbel.", 0)) < 0) {
            Py_DECREF(module);
            return NULL;
        }
    }
    raw_moment_data[0] = NULL;
    if (add_ufunc(module, "_ls_moment",
                  PyUFunc_FromFuncAndData(loops_raw_moment, raw_moment_data, (char *)types_ddd_d, 1, 3, 1,
                                          PyUFunc_None, "moment",
                                          "(order, loc, scale): the raw moment E[X^order] of kvt.Gumbel.", 0)) < 0) {
        Py_DECREF(module);
        return NULL;
    }
    valid_data[0] = NULL;
    if (add_ufunc(module, "_ls_valid",
                  PyUFunc_FromFuncAndData(loops_valid, valid_data, (char *)types_dd_bool, 1, 2, 1, PyUFunc_None,
                                          "valid",
                                          "(loc, scale): whether kvt.Gumbel(loc, scale) is a distribution:"
                                          " loc finite, 0 < scale < inf.",
                                          0)) < 0) {
        Py_DECREF(module);
        return NULL;
    }
    if (PyModule_AddStringConstant(module, "library_version", KVT_VERSION_STRING) < 0) {
        Py_DECREF(module);
        return NULL;
    }
    return module;
}
