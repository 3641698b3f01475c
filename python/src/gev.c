// SPDX-License-Identifier: MIT
/*
 * kvt._gevlib - the library's generalized extreme-value (GEV) law for Python.
 *
 * Ufuncs F(x, loc, scale, shape) over kvt_cdf_gev_F_array and
 * kvt_cdf_gev_F_array_ab, the same loop as kvt._ufuncs: contiguous data
 * are passed as they are, strided data in gathered blocks, scalar
 * parameters through the scalar-parameter form (the same bits), so the
 * layout changes no bit.  The library's status flags reach numpy, which
 * reports an invalid operation as its "invalid value" warning.
 *
 *   fit(x, w, method)                                  the fit's fields (a dict)
 *   return_level(fields, x, w, q, level, intervals)    kvt_fit_gev_return_level
 *   xi_interval(fields, x, w, level, intervals)        kvt_fit_gev_xi_interval
 *   gumbel_test(fields, x, w)                          kvt_fit_gev_gumbel_test
 *
 * Every number is the library's; this module moves arguments and results
 * between Python and it and computes nothing itself.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <stdint.h>
#include <string.h>

#include <numpy/arrayobject.h>
#include <numpy/ufuncobject.h>

#include <kvt_gev.h>
#include <kvt_gev_fit.h>

// The scalar form takes x, out, n and then one loc, scale and shape. The _ab form below puts its
// three parameter arrays before out and n, so the two calls in loop_dddd_d differ in argument
// order.
typedef void (*gev_array_function)(const double *, double *, size_t, double, double, double);
typedef void (*gev_array_ab_function)(const double *, const double *, const double *, const double *,
                                      double *, size_t);

// Both forms of one function of the law. loop_dddd_d gets a pointer to this pair as its data
// argument, which is how a single loop serves every ufunc in the table.
struct gev_loop_data {
    gev_array_function scalar_parameters;
    gev_array_ab_function array_parameters;
};

// An enum constant, because C does not accept a const int as the size of a static or ordinary
// fixed array. The five buffers of loop_dddd_d hold 256 doubles each, 10 KiB of stack where a
// double has 8 bytes.
enum { GEV_BLOCK = 256 };

// Collects m doubles that lie step bytes apart. The step may be negative, or 0, which repeats one
// value m times. memcpy is used because the source address need not be aligned for a double.
static void gather(double *to, const char *from, npy_intp step, npy_intp m)
{
    for (npy_intp i = 0; i < m; i++) {
        memcpy(&to[i], from + i * step, sizeof(double));
    }
}

// The reverse of gather: spreads m results over addresses step bytes apart, again by memcpy so
// that an unaligned output is written correctly.
static void scatter(char *to, npy_intp step, const double *from, npy_intp m)
{
    for (npy_intp i = 0; i < m; i++) {
        memcpy(to + i * step, &from[i], sizeof(double));
    }
}

// True when the library can read or write the memory directly as a double array: elements adjacent
// and the first one aligned. Checking the first is enough, since a step of sizeof(double) keeps
// the rest aligned. A step of 16 or -8 fails the test, as does a step of 0.
static int contiguous(const char *p, npy_intp step)
{
    return step == (npy_intp)sizeof(double) && (uintptr_t)p % sizeof(double) == 0;
}

/* (x, loc, scale, shape) -> out, any strides. */
static void loop_dddd_d(char **args, const npy_intp *dimensions, const npy_intp *steps, void *data)
{
    // numpy hands back the pointer that was stored in loop_data when this ufunc was created.
    const struct gev_loop_data *loop = (const struct gev_loop_data *)data;
    const npy_intp n = dimensions[0];
    const char *x = args[0], *m = args[1], *s = args[2], *k = args[3];
    char *out = args[4];
    double xs[GEV_BLOCK], ms[GEV_BLOCK], ss[GEV_BLOCK], ks[GEV_BLOCK], outs[GEV_BLOCK];
    // A step of 0 means that the same element is used at every position, as numpy does for a
    // broadcast scalar. Only when all three parameters are constant can they be read once and
    // passed by value.
    if (steps[1] == 0 && steps[2] == 0 && steps[3] == 0) {
        double mv, sv, kv;
        memcpy(&mv, m, sizeof mv);
        memcpy(&sv, s, sizeof sv);
        memcpy(&kv, k, sizeof kv);
        if (contiguous(x, steps[0]) && contiguous(out, steps[4])) {
            loop->scalar_parameters((const double *)x, (double *)out, (size_t)n, mv, sv, kv);
            return;
        }
        // Works through blocks of at most GEV_BLOCK elements: n = 600 gives 256, 256 and 88.
        // Offsets are in bytes, hence i times the step on char pointers.
        for (npy_intp i = 0; i < n; i += GEV_BLOCK) {
            const npy_intp c = n - i < GEV_BLOCK ? n - i : GEV_BLOCK;
            gather(xs, x + i * steps[0], steps[0], c);
            loop->scalar_parameters(xs, outs, (size_t)c, mv, sv, kv);
            scatter(out + i * steps[4], steps[4], outs, c);
        }
        return;
    }
    // All five operands must pass for a direct call. A single constant parameter among arrays has
    // step 0, fails here and goes to the gathered blocks below.
    if (contiguous(x, steps[0]) && contiguous(m, steps[1]) && contiguous(s, steps[2]) &&
        contiguous(k, steps[3]) && contiguous(out, steps[4])) {
        loop->array_parameters((const double *)x, (const double *)m, (const double *)s, (const double *)k,
                               (double *)out, (size_t)n);
        return;
    }
    // The parameters are gathered along with x, so a constant one becomes a block of equal values
    // and the array form can take any mixture of scalars and arrays.
    for (npy_intp i = 0; i < n; i += GEV_BLOCK) {
        const npy_intp c = n - i < GEV_BLOCK ? n - i : GEV_BLOCK;
        gather(xs, x + i * steps[0], steps[0], c);
        gather(ms, m + i * steps[1], steps[1], c);
        gather(ss, s + i * steps[2], steps[2], c);
        gather(ks, k + i * steps[3], steps[3], c);
        loop->array_parameters(xs, ms, ss, ks, outs, (size_t)c);
        scatter(out + i * steps[4], steps[4], outs, c);
    }
}

// One row of the table: the ufunc's name, which is also its attribute name in the module, the
// function pair for the loop and the docstring.
struct gev_ufunc {
    const char *name;
    struct gev_loop_data data;
    const char *doc;
};

// Joins adjacent string literals at compile time, so call, what and c must themselves be literals
// and not variables.
#define GEV_DOC(call, what, c)                                                                    \
    call "\n\n" what " of the generalized extreme-value law (" c "): location loc, scale > 0 and\n" \
         "shape xi, P(x) = exp(-(1 + xi (x - loc) / scale)^(-1/xi)) (xi > 0 heavy upper tail;\n"   \
         "scipy's genextreme takes c = -xi).  Every element is the library's result bit for bit;\n" \
         "invalid parameters give NaN and numpy's \"invalid value\" warning.\n"
// Builds a whole row from one suffix: P gives the name "gev_P" and the functions
// kvt_cdf_gev_P_array and kvt_cdf_gev_P_array_ab. The suffix must therefore match the library's
// spelling exactly.
#define GEV_F(F, call, what) \
    {"gev_" #F, {kvt_cdf_gev_##F##_array, kvt_cdf_gev_##F##_array_ab}, GEV_DOC(call, what, "kvt_cdf_gev_" #F)}

// Adding a row here is enough to export another ufunc: the size of loop_data and the loop in
// PyInit__gevlib both follow from the table's length.
static const struct gev_ufunc gev_ufuncs[] = {
    GEV_F(P, "gev_P(x, loc, scale, xi)", "Lower-tail distribution function P(x)"),
    GEV_F(Q, "gev_Q(x, loc, scale, xi)", "Upper-tail distribution function Q(x) = 1 - P(x), never formed so,"),
    GEV_F(lnP, "gev_lnP(x, loc, scale, xi)", "ln P(x)"),
    GEV_F(lnQ, "gev_lnQ(x, loc, scale, xi)", "ln Q(x), finite far past where Q underflows,"),
    GEV_F(pdf, "gev_pdf(x, loc, scale, xi)", "The density"),
    GEV_F(lnpdf, "gev_lnpdf(x, loc, scale, xi)", "The logarithm of the density"),
    GEV_F(hazard, "gev_hazard(x, loc, scale, xi)", "The hazard rate, density over Q,"),
    GEV_F(Pinv, "gev_Pinv(p, loc, scale, xi)", "The x with P(x) = p"),
    GEV_F(Qinv, "gev_Qinv(q, loc, scale, xi)", "The x with Q(x) = q (the T-block return level at q = 1 / T)"),
    GEV_F(lnPinv, "gev_lnPinv(lp, loc, scale, xi)", "The x with ln P(x) = lp"),
    GEV_F(lnQinv, "gev_lnQinv(lq, loc, scale, xi)", "The x with ln Q(x) = lq"),
};
#define GEV_NUFUNCS (sizeof gev_ufuncs / sizeof gev_ufuncs[0])

// PyUFunc_FromFuncAndData keeps pointers to these arrays instead of copying them, so they must be
// static. The loop and the type list are common to all ufuncs, but the data pointer differs, so
// loop_data has one row for each.
static PyUFuncGenericFunction loops_dddd_d[] = {loop_dddd_d};
static const char types_dddd_d[] = {NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE};
static void *loop_data[GEV_NUFUNCS][1];

/* ---- fits ---------------------------------------------------------------- */

static int sample_arrays(PyObject *x_obj, PyObject *w_obj, PyArrayObject **x, PyArrayObject **w)
{
    *x = (PyArrayObject *)PyArray_FROMANY(x_obj, NPY_DOUBLE, 1, 1, NPY_ARRAY_IN_ARRAY);
    *w = NULL;
    // Conversion gives a new reference to an aligned, C-contiguous array of doubles and accepts
    // one dimension only; on failure numpy has already set the exception.
    if (*x == NULL) {
        return -1;
    }
    // None for the weights leaves *w NULL, which later becomes a NULL weight pointer in the
    // library calls.
    if (w_obj != Py_None) {
        *w = (PyArrayObject *)PyArray_FROMANY(w_obj, NPY_DOUBLE, 1, 1, NPY_ARRAY_IN_ARRAY);
        if (*w == NULL) {
            Py_DECREF(*x);
            return -1;
        }
        // The library calls get one n for both arrays, so unequal lengths must be stopped here.
        // Each error path drops the references taken so far, and the caller owns nothing after -1.
        if (PyArray_SIZE(*w) != PyArray_SIZE(*x)) {
            PyErr_SetString(PyExc_ValueError, "weights and data differ in length");
            Py_DECREF(*x);
            Py_DECREF(*w);
            return -1;
        }
    }
    return 0;
}

/* The fit as a dict of its named fields; fit_from_fields is the way back.
 * These two are the only places that know the structure's members. */
static PyObject *fit_fields(int status, const kvt_fit_gev *f)
{
    // The arguments are variadic and get no conversion from the format, so the order and type of
    // each must match its code; "n" needs a Py_ssize_t, hence the casts. The status travels as a
    // field and raises no exception. cov becomes a tuple of three row tuples, the shape that
    // fit_from_fields parses.
    return Py_BuildValue("{s:i,s:i,s:n,s:d,s:d,s:d,s:d,s:d,s:((ddd)(ddd)(ddd)),s:d,s:d,s:d,s:n,s:d,s:d}",
                         "status", status, "method", f->method, "n", (Py_ssize_t)f->n, "weight", f->weight,
                         "mu", f->mu, "sigma", f->sigma, "xi", f->xi, "loglik", f->loglik, "cov",
                         f->cov[0][0], f->cov[0][1], f->cov[0][2], f->cov[1][0], f->cov[1][1], f->cov[1][2],
                         f->cov[2][0], f->cov[2][1], f->cov[2][2], "se_mu", f->se_mu, "se_sigma",
                         f->se_sigma, "se_xi", f->se_xi, "index", (Py_ssize_t)f->index, "sample_min",
                         f->sample_min, "sample_max", f->sample_max);
}

static int field_double(PyObject *dict, const char *name, double *out)
{
    // The item is a borrowed reference and is not released. An object that is not a dict is
    // treated like a missing key and gives the same ValueError.
    PyObject *v = PyDict_Check(dict) ? PyDict_GetItemString(dict, name) : NULL;
    if (v == NULL) {
        PyErr_Format(PyExc_ValueError, "not the fields of a kvt GEV fit: no '%s'", name);
        return -1;
    }
    *out = PyFloat_AsDouble(v);
    // -1.0 is also a legitimate value, for instance of mu, so only a pending exception marks it as
    // a failure.
    return *out == -1.0 && PyErr_Occurred() ? -1 : 0;
}

static int field_long(PyObject *dict, const char *name, long *out)
{
    // Requiring a Python integer rejects a float such as 3.0. A value too large for a long passes
    // this check and fails in PyLong_AsLong with an OverflowError.
    PyObject *v = PyDict_Check(dict) ? PyDict_GetItemString(dict, name) : NULL;
    if (v == NULL || !PyLong_Check(v)) {
        PyErr_Format(PyExc_ValueError, "not the fields of a kvt GEV fit: no integer '%s'", name);
        return -1;
    }
    *out = PyLong_AsLong(v);
    return *out == -1 && PyErr_Occurred() ? -1 : 0;
}

// Rebuilds the structure that fit_fields took apart. Returns 0, or -1 with a Python exception set,
// in which case *f may be partly filled.
static int fit_from_fields(PyObject *fields, kvt_fit_gev *f)
{
    // Members that are not read back, such as index, stay zero instead of holding stack contents.
    memset(f, 0, sizeof *f);
    long method, n;
    PyObject *cov = PyDict_Check(fields) ? PyDict_GetItemString(fields, "cov") : NULL;
    if (cov == NULL) {
        PyErr_SetString(PyExc_ValueError, "not the fields of a kvt GEV fit: no 'cov'");
        return -1;
    }
    // cov is itself the argument tuple here, so the format lists the three rows without the outer
    // parentheses used in fit_fields. The text after the semicolon replaces Python's standard
    // error message.
    if (!PyArg_ParseTuple(cov, "(ddd)(ddd)(ddd);cov must be 3 x 3", &f->cov[0][0], &f->cov[0][1],
                          &f->cov[0][2], &f->cov[1][0], &f->cov[1][1], &f->cov[1][2], &f->cov[2][0],
                          &f->cov[2][1], &f->cov[2][2])) {
        return -1;
    }
    // The chain stops at the first field that fails, so the exception names that field and no
    // further Python calls run with it pending.
    if (field_long(fields, "method", &method) < 0 || field_long(fields, "n", &n) < 0 ||
        field_double(fields, "weight", &f->weight) < 0 || field_double(fields, "mu", &f->mu) < 0 ||
        field_double(fields, "sigma", &f->sigma) < 0 || field_double(fields, "xi", &f->xi) < 0 ||
        field_double(fields, "loglik", &f->loglik) < 0 || field_double(fields, "se_mu", &f->se_mu) < 0 ||
        field_double(fields, "se_sigma", &f->se_sigma) < 0 || field_double(fields, "se_xi", &f->se_xi) < 0 ||
        field_double(fields, "sample_min", &f->sample_min) < 0 ||
        field_double(fields, "sample_max", &f->sample_max) < 0) {
        return -1;
    }
    // Checked before the casts below: n = -1 would turn into the largest size_t, and a method
    // wider than 32 bits would be cut down to another number.
    if (n < 0 || method < INT32_MIN || method > INT32_MAX) {
        PyErr_SetString(PyExc_ValueError, "not the fields of a kvt GEV fit: n or method out of range");
        return -1;
    }
    f->method = (int)method;
    f->n = (size_t)n;
    return 0;
}

/* The fields, the sample and its weights of a call taking a fit. */
struct fit_call {
    // x and w are owned references, w being NULL without weights. xs and ws point into their data
    // and are valid only until fit_call_close.
    kvt_fit_gev fit;
    PyArrayObject *x, *w;
    const double *xs, *ws;
    size_t n;
};

// On success the caller must call fit_call_close once. On failure nothing is held and it must not
// be called.
static int fit_call_open(struct fit_call *c, PyObject *fields, PyObject *x_obj, PyObject *w_obj)
{
    // The fields come first, since reading them takes no references: if they fail there is nothing
    // to release, and sample_arrays cleans up after itself.
    if (fit_from_fields(fields, &c->fit) < 0 || sample_arrays(x_obj, w_obj, &c->x, &c->w) < 0) {
        return -1;
    }
    c->xs = (const double *)PyArray_DATA(c->x);
    c->ws = c->w ? (const double *)PyArray_DATA(c->w) : NULL;
    c->n = (size_t)PyArray_SIZE(c->x);
    return 0;
}

static void fit_call_close(struct fit_call *c)
{
    // Needs the GIL, so callers run it after Py_END_ALLOW_THREADS. w may be NULL, which Py_XDECREF
    // accepts.
    Py_DECREF(c->x);
    Py_XDECREF(c->w);
}

static PyObject *py_fit(PyObject *self, PyObject *args)
{
    (void)self;
    PyObject *x_obj, *w_obj;
    int method;
    if (!PyArg_ParseTuple(args, "OOi", &x_obj, &w_obj, &method)) {
        return NULL;
    }
    PyArrayObject *x, *w;
    if (sample_arrays(x_obj, w_obj, &x, &w) < 0) {
        return NULL;
    }
    const double *xs = (const double *)PyArray_DATA(x);
    const double *ws = w ? (const double *)PyArray_DATA(w) : NULL;
    const size_t n = (size_t)PyArray_SIZE(x);
    kvt_fit_gev fit;
    int status;
    // Other Python threads may run during the fit. That works because the block touches only C
    // data, kept alive by the references to x and w. Any method other than KVT_FIT_METHOD_LMOM
    // selects maximum likelihood.
    Py_BEGIN_ALLOW_THREADS
    status = method == KVT_FIT_METHOD_LMOM ? kvt_fit_gev_lmom(xs, ws, n, &fit) : kvt_fit_gev_mle(xs, ws, n, &fit);
    Py_END_ALLOW_THREADS
    Py_DECREF(x);
    Py_XDECREF(w);
    return fit_fields(status, &fit);
}

static PyObject *py_return_level(PyObject *self, PyObject *args)
{
    (void)self;
    PyObject *fields, *x_obj, *w_obj;
    double q, level;
    unsigned int intervals;
    if (!PyArg_ParseTuple(args, "OOOddI", &fields, &x_obj, &w_obj, &q, &level, &intervals)) {
        return NULL;
    }
    // The fit is rebuilt from the dict on each call, so no C object has to survive between calls
    // and the caller passes the sample and weights again.
    struct fit_call c;
    if (fit_call_open(&c, fields, x_obj, w_obj) < 0) {
        return NULL;
    }
    kvt_fit_return_level out;
    int status;
    Py_BEGIN_ALLOW_THREADS
    status = kvt_fit_gev_return_level(&c.fit, c.xs, c.ws, c.n, q, level, intervals, &out);
    Py_END_ALLOW_THREADS
    fit_call_close(&c);
    // out is a plain structure on the stack, so it can be read after the arrays are released.
    // delta and profile each become a tuple of two numbers.
    return Py_BuildValue("{s:i,s:d,s:d,s:d,s:d,s:(dd),s:(dd),s:I}", "status", status, "q", out.q, "x", out.x,
                         "se", out.se, "level", out.level, "delta", out.delta[0], out.delta[1], "profile",
                         out.profile[0], out.profile[1], "intervals", out.intervals);
}

static PyObject *py_xi_interval(PyObject *self, PyObject *args)
{
    (void)self;
    PyObject *fields, *x_obj, *w_obj;
    double level;
    unsigned int intervals;
    if (!PyArg_ParseTuple(args, "OOOdI", &fields, &x_obj, &w_obj, &level, &intervals)) {
        return NULL;
    }
    struct fit_call c;
    if (fit_call_open(&c, fields, x_obj, w_obj) < 0) {
        return NULL;
    }
    kvt_fit_parameter_interval out;
    int status;
    Py_BEGIN_ALLOW_THREADS
    status = kvt_fit_gev_xi_interval(&c.fit, c.xs, c.ws, c.n, level, intervals, &out);
    Py_END_ALLOW_THREADS
    fit_call_close(&c);
    return Py_BuildValue("{s:i,s:d,s:d,s:d,s:(dd),s:(dd),s:I}", "status", status, "estimate", out.estimate,
                         "se", out.se, "level", out.level, "delta", out.delta[0], out.delta[1], "profile",
                         out.profile[0], out.profile[1], "intervals", out.intervals);
}

static PyObject *py_gumbel_test(PyObject *self, PyObject *args)
{
    (void)self;
    PyObject *fields, *x_obj, *w_obj;
    if (!PyArg_ParseTuple(args, "OOO", &fields, &x_obj, &w_obj)) {
        return NULL;
    }
    // Same sequence as the other calls taking a fit: open, compute without the GIL, close, then
    // build the dict.
    struct fit_call c;
    if (fit_call_open(&c, fields, x_obj, w_obj) < 0) {
        return NULL;
    }
    kvt_fit_gev_test out;
    int status;
    Py_BEGIN_ALLOW_THREADS
    status = kvt_fit_gev_gumbel_test(&c.fit, c.xs, c.ws, c.n, &out);
    Py_END_ALLOW_THREADS
    fit_call_close(&c);
    return Py_BuildValue("{s:i,s:d,s:d,s:d,s:d,s:d,s:d}", "status", status, "loglik_gumbel", out.loglik_gumbel,
                         "loglik_gev", out.loglik_gev, "deviance", out.deviance, "p_value", out.p_value,
                         "aic_gumbel", out.aic_gumbel, "aic_gev", out.aic_gev);
}

static PyMethodDef gev_methods[] = {
    {"fit", py_fit, METH_VARARGS, "fit(x, w, method) -> dict: the library's GEV fit of one sample."},
    {"return_level", py_return_level, METH_VARARGS,
     "return_level(fields, x, w, q, level, intervals) -> dict: kvt_fit_gev_return_level."},
    {"xi_interval", py_xi_interval, METH_VARARGS,
     "xi_interval(fields, x, w, level, intervals) -> dict: kvt_fit_gev_xi_interval."},
    {"gumbel_test", py_gumbel_test, METH_VARARGS,
     "gumbel_test(fields, x, w) -> dict: kvt_fit_gev_gumbel_test."},
    {NULL, NULL, 0, NULL},
};

// The size -1 declares that the module keeps its state in globals, which fits the static
// loop_data.
static struct PyModuleDef gev_module = {
    PyModuleDef_HEAD_INIT, "_gevlib", "The kvt library's generalized extreme-value law.", -1, gev_methods,
};

PyMODINIT_FUNC PyInit__gevlib(void)
{
    // These macros load numpy's C function tables and return NULL from this function on failure.
    // They must precede any PyArray or PyUFunc call, and they run before the module exists, so
    // nothing leaks.
    import_array();
    import_umath();
    PyObject *module = PyModule_Create(&gev_module);
    if (module == NULL) {
        return NULL;
    }
    for (size_t i = 0; i < GEV_NUFUNCS; i++) {
        // The cast drops const because numpy stores plain void pointers; loop_dddd_d restores it
        // and only reads the pair.
        loop_data[i][0] = (void *)&gev_ufuncs[i].data;
        // The numbers declare one type combination, four inputs and one output; PyUFunc_None means
        // no identity element for reductions.
        PyObject *f = PyUFunc_FromFuncAndData(loops_dddd_d, loop_data[i], (char *)types_dddd_d, 1, 4, 1,
                                              PyUFunc_None, gev_ufuncs[i].name, gev_ufuncs[i].doc, 0);
        // PyModule_AddObject takes over the reference only when it succeeds. After a failure f is
        // still owned here, or is NULL if its creation failed, and Py_XDECREF covers both.
        if (f == NULL || PyModule_AddObject(module, gev_ufuncs[i].name, f) < 0) {
            Py_XDECREF(f);
            Py_DECREF(module);
            return NULL;
        }
    }
    if (PyModule_AddIntConstant(module, "STRUCT_SIZE", (long)sizeof(kvt_fit_gev)) < 0) {
        Py_DECREF(module);
        return NULL;
    }
    return module;
}
