// SPDX-License-Identifier: MIT
/*
 * kvt._fit - the library's fitting module for Python.
 *
 * fit(x, w, method)                          one sample: the fit's fields and its state
 * return_level(state, x, w, q, level, bits)  a return level of that fit
 * message(status)                            the library's message for a status code
 * fit_fixed(x, value, which)                 a fit with loc or scale fixed (fixed_fit.c)
 * fit_axis, fit_axis_masked                  generalised ufuncs, one fit per series
 *
 * Everything numeric is the library's, or for the fits with a parameter
 * fixed fixed_fit.c's: this module moves arguments and results between
 * Python and them and computes nothing itself.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <stdlib.h>
#include <string.h>

#include <numpy/arrayobject.h>
#include <numpy/ufuncobject.h>

#include <kvt_fit.h>

#include "fixed_fit.h"

/* A contiguous float64 array of x (and of w, or NULL), as for the library. */
static int sample_arrays(PyObject *x_obj, PyObject *w_obj, PyArrayObject **x, PyArrayObject **w)
{
    *x = (PyArrayObject *)PyArray_FROMANY(x_obj, NPY_DOUBLE, 1, 1, NPY_ARRAY_IN_ARRAY);
    *w = NULL;
    if (*x == NULL) {
        return -1;
    }
    if (w_obj != Py_None) {
        *w = (PyArrayObject *)PyArray_FROMANY(w_obj, NPY_DOUBLE, 1, 1, NPY_ARRAY_IN_ARRAY);
        if (*w == NULL) {
            Py_DECREF(*x);
            return -1;
        }
        if (PyArray_SIZE(*w) != PyArray_SIZE(*x)) {
            PyErr_SetString(PyExc_ValueError, "weights and data differ in length");
            Py_DECREF(*x);
            Py_DECREF(*w);
            return -1;
        }
    }
    return 0;
}

static PyObject *fit_fields(int status, const kvt_fit_gumbel1 *fit)
{
    return Py_BuildValue("{s:i,s:i,s:n,s:d,s:d,s:d,s:d,s:d,s:d,s:((dd)(dd)),s:d,s:d,s:n,s:y#}",
                         "status", status, "method", fit->method, "n", (Py_ssize_t)fit->n, "weight",
                         fit->weight, "mu", fit->mu, "beta", fit->beta, "a", fit->a, "ln_b", fit->ln_b,
                         "loglik", fit->loglik, "cov", fit->cov[0][0], fit->cov[0][1], fit->cov[1][0],
                         fit->cov[1][1], "se_mu", fit->se_mu, "se_beta", fit->se_beta, "index",
                         (Py_ssize_t)fit->index, "state", (const char *)fit, (Py_ssize_t)sizeof *fit);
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
    kvt_fit_gumbel1 fit;
    int status;
    Py_BEGIN_ALLOW_THREADS
    status = method == KVT_FIT_METHOD_LMOM ? kvt_fit_gumbel1_lmom(xs, ws, n, &fit)
                                           : kvt_fit_gumbel1_mle(xs, ws, n, &fit);
    Py_END_ALLOW_THREADS
    Py_DECREF(x);
    Py_XDECREF(w);
    return fit_fields(status, &fit);
}

static PyObject *py_return_level(PyObject *self, PyObject *args)
{
    (void)self;
    const char *state;
    Py_ssize_t state_size;
    PyObject *x_obj, *w_obj;
    double q, level;
    unsigned int intervals;
    if (!PyArg_ParseTuple(args, "y#OOddI", &state, &state_size, &x_obj, &w_obj, &q, &level, &intervals)) {
        return NULL;
    }
    if (state_size != (Py_ssize_t)sizeof(kvt_fit_gumbel1)) {
        PyErr_SetString(PyExc_ValueError, "not the state of a kvt fit");
        return NULL;
    }
    kvt_fit_gumbel1 fit;
    memcpy(&fit, state, sizeof fit);
    PyArrayObject *x, *w;
    if (sample_arrays(x_obj, w_obj, &x, &w) < 0) {
        return NULL;
    }
    const double *xs = (const double *)PyArray_DATA(x);
    const double *ws = w ? (const double *)PyArray_DATA(w) : NULL;
    const size_t n = (size_t)PyArray_SIZE(x);
    kvt_fit_return_level out;
    int status;
    Py_BEGIN_ALLOW_THREADS
    status = kvt_fit_gumbel1_return_level(&fit, xs, ws, n, q, level, intervals, &out);
    Py_END_ALLOW_THREADS
    Py_DECREF(x);
    Py_XDECREF(w);
    return Py_BuildValue("{s:i,s:d,s:d,s:d,s:d,s:(dd),s:(dd),s:I}", "status", status, "q", out.q, "x",
                         out.x, "se", out.se, "level", out.level, "delta", out.delta[0], out.delta[1],
                         "profile", out.profile[0], out.profile[1], "intervals", out.intervals);
}

/* fit_fixed(x, value, which): which 0 fits the scale with loc = value
 * fixed, 1 the location with scale = value fixed (fixed_fit.c). */
static PyObject *py_fit_fixed(PyObject *self, PyObject *args)
{
    (void)self;
    PyObject *x_obj;
    double value;
    int which;
    if (!PyArg_ParseTuple(args, "Odi", &x_obj, &value, &which)) {
        return NULL;
    }
    PyArrayObject *x, *w;
    if (sample_arrays(x_obj, Py_None, &x, &w) < 0) {
        return NULL;
    }
    const double *xs = (const double *)PyArray_DATA(x);
    const size_t n = (size_t)PyArray_SIZE(x);
    double estimate;
    size_t index = 0;
    int status;
    Py_BEGIN_ALLOW_THREADS
    status = which == 0 ? kvt_fixed_loc_scale(xs, n, value, &estimate, &index)
                        : kvt_fixed_scale_loc(xs, n, value, &estimate, &index);
    Py_END_ALLOW_THREADS
    Py_DECREF(x);
    return Py_BuildValue("(idn)", status, estimate, (Py_ssize_t)index);
}

static PyObject *py_message(PyObject *self, PyObject *args)
{
    (void)self;
    int status;
    if (!PyArg_ParseTuple(args, "i", &status)) {
        return NULL;
    }
    return PyUnicode_FromString(kvt_fit_status_message(status));
}

/*
 * fit_axis: (n),(k),(),(),(),() -> (),(),(),(),(),(),(),(),(k),(k),(k),(k),(k),(k),(),()
 *
 *   inputs   x[n], q[k], level, method, intervals, omit_nan
 *   outputs  mu, beta, loglik, var mu, cov (mu, beta), var beta, n (values
 *            fitted), status, x_q[k], se[k], delta low[k], delta high[k],
 *            profile low[k], profile high[k], se mu, se beta (the library's,
 *            finite also where the variance overflows)
 *
 * One fit per series, the return levels of its k probabilities from it.
 * With omit_nan the NaN values of a series are left out (missing years);
 * otherwise a NaN reaches the library, whose status says so.  A series the
 * library refuses gets NaN in every number and its status.  Only core
 * dimensions named by letters, so that dask's gufunc machinery takes it.
 *
 * fit_axis_masked: (n),(n),(k),(),(),(),() -> the same, with a mask[n] after
 * x: the values where it is true take no part (a masked array's cells), as
 * if absent; the others are fitted as by fit_axis.
 */
enum { FA_X, FA_Q, FA_LEVEL, FA_METHOD, FA_INTERVALS, FA_OMIT,
       FA_MU, FA_BETA, FA_LOGLIK, FA_VAR_MU, FA_COV, FA_VAR_BETA, FA_USED, FA_STATUS,
       FA_XQ, FA_SE, FA_DELTA_LO, FA_DELTA_HI, FA_PROFILE_LO, FA_PROFILE_HI, FA_SE_MU, FA_SE_BETA,
       FA_NARGS };

#define AT(p, stride, i) (*(double *)((p) + (stride) * (i)))

/* The loop of both: data is non-NULL for fit_axis_masked, whose mask is
 * its second argument; every other argument is then one place further. */
static void fit_axis_loop(char **args, const npy_intp *dimensions, const npy_intp *steps, void *data)
{
    const int masked = data != NULL;
    const int nargs = FA_NARGS + masked;
    const npy_intp outer = dimensions[0], n = dimensions[1], k = dimensions[2];
    /* after the outer steps, one core step per core dimension of each
     * argument in order: x (n), the mask (n), q (k), then the six (k)
     * outputs */
    const npy_intp *core = steps + nargs;
    const npy_intp x_step = core[0], mask_step = masked ? core[1] : 0, q_step = core[1 + masked];
    const npy_intp *k_steps = core + 2 + masked; /* for FA_XQ .. FA_PROFILE_HI */
    double *buffer = (double *)malloc((size_t)(n > 0 ? n : 1) * sizeof(double));
    /* p[FA_...]: the arguments other than the mask, in fit_axis's order */
    char *p[FA_NARGS], *mask = masked ? args[1] : NULL;
    p[FA_X] = args[0];
    memcpy(p + 1, args + 1 + masked, (FA_NARGS - 1) * sizeof *p);
    for (npy_intp c = 0; c < outer; c++) {
        const int method = *(const int *)p[FA_METHOD];
        const unsigned intervals = (unsigned)*(const int *)p[FA_INTERVALS];
        const int omit = *(const int *)p[FA_OMIT];
        const double level = *(const double *)p[FA_LEVEL];
        size_t used = 0;
        if (buffer != NULL) {
            for (npy_intp i = 0; i < n; i++) {
                const double v = AT(p[FA_X], x_step, i);
                if (!(omit && v != v) && !(masked && *(const npy_bool *)(mask + mask_step * i))) {
                    buffer[used++] = v;
                }
            }
        }
        kvt_fit_gumbel1 fit;
        int status = buffer == NULL ? KVT_FIT_NO_MEMORY
                     : method == KVT_FIT_METHOD_LMOM ? kvt_fit_gumbel1_lmom(buffer, NULL, used, &fit)
                                                     : kvt_fit_gumbel1_mle(buffer, NULL, used, &fit);
        const double nan = NPY_NAN;
        if (status != KVT_FIT_OK) {
            fit.mu = fit.beta = fit.loglik = nan;
            fit.cov[0][0] = fit.cov[0][1] = fit.cov[1][1] = nan;
            fit.se_mu = fit.se_beta = nan;
        }
        *(double *)p[FA_MU] = fit.mu;
        *(double *)p[FA_BETA] = fit.beta;
        *(double *)p[FA_LOGLIK] = fit.loglik;
        *(double *)p[FA_VAR_MU] = fit.cov[0][0];
        *(double *)p[FA_COV] = fit.cov[0][1];
        *(double *)p[FA_VAR_BETA] = fit.cov[1][1];
        *(double *)p[FA_USED] = (double)used;
        *(double *)p[FA_SE_MU] = fit.se_mu;
        *(double *)p[FA_SE_BETA] = fit.se_beta;
        for (npy_intp j = 0; j < k; j++) {
            kvt_fit_return_level rl;
            int rl_status = KVT_FIT_BAD_FIT;
            if (status == KVT_FIT_OK) {
                rl_status = kvt_fit_gumbel1_return_level(&fit, buffer, NULL, used, AT(p[FA_Q], q_step, j),
                                                         level, intervals, &rl);
            }
            if (rl_status != KVT_FIT_OK) {
                rl.x = rl.se = rl.delta[0] = rl.delta[1] = rl.profile[0] = rl.profile[1] = nan;
                if (status == KVT_FIT_OK) {
                    status = rl_status;
                }
            }
            const double values[] = {rl.x, rl.se, rl.delta[0], rl.delta[1], rl.profile[0], rl.profile[1]};
            for (int r = 0; r < 6; r++) {
                AT(p[FA_XQ + r], k_steps[r], j) = values[r];
            }
        }
        *(int *)p[FA_STATUS] = status;
        p[FA_X] += steps[0];
        for (int a = 1; a < FA_NARGS; a++) {
            p[a] += steps[a + masked];
        }
        if (masked) {
            mask += steps[1];
        }
    }
    free(buffer);
}

static PyUFuncGenericFunction fit_axis_loops[] = {fit_axis_loop};
static const char fit_axis_types[FA_NARGS] = {
    NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_INT,    NPY_INT,    NPY_INT,    NPY_DOUBLE,
    NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_INT,
    NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE,
};
static const char fit_axis_masked_types[FA_NARGS + 1] = {
    NPY_DOUBLE, NPY_BOOL,   NPY_DOUBLE, NPY_DOUBLE, NPY_INT,    NPY_INT,    NPY_INT,
    NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE,
    NPY_INT,    NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE,
    NPY_DOUBLE,
};
static void *fit_axis_data[] = {NULL};
static int masked_marker;
static void *fit_axis_masked_data[] = {&masked_marker};

static PyMethodDef fit_methods[] = {
    {"fit", py_fit, METH_VARARGS, "fit(x, w, method) -> dict: the library's fit of one sample."},
    {"return_level", py_return_level, METH_VARARGS,
     "return_level(state, x, w, q, level, intervals) -> dict: a return level of a fit."},
    {"message", py_message, METH_VARARGS, "message(status) -> str: the library's message."},
    {"fit_fixed", py_fit_fixed, METH_VARARGS,
     "fit_fixed(x, value, which) -> (status, estimate, index): the scale with loc = value (which 0),"
     " or the location with scale = value (which 1), by maximum likelihood."},
    {NULL, NULL, 0, NULL},
};

static struct PyModuleDef fit_module = {
    PyModuleDef_HEAD_INIT, "_fit", "The kvt library's fitting module.", -1, fit_methods,
};

PyMODINIT_FUNC PyInit__fit(void)
{
    import_array();
    import_umath();
    PyObject *module = PyModule_Create(&fit_module);
    if (module == NULL) {
        return NULL;
    }
    PyObject *fit_axis = PyUFunc_FromFuncAndDataAndSignature(
        fit_axis_loops, fit_axis_data, (char *)fit_axis_types, 1, 6, FA_NARGS - 6, PyUFunc_None,
        "fit_axis",
        "fit_axis(x, q, level, method, intervals, omit_nan) -> mu, beta, loglik, var_mu, cov_mu_beta,"
        " var_beta, n, status, x_q, se, delta_lo, delta_hi, profile_lo, profile_hi, se_mu, se_beta\n\n"
        "One fit of the library per series x (the last axis), and the return levels of the"
        " exceedance probabilities q from it; see kvt.fit_axis.",
        0, "(n),(k),(),(),(),()->(),(),(),(),(),(),(),(),(k),(k),(k),(k),(k),(k),(),()");
    if (fit_axis == NULL || PyModule_AddObject(module, "fit_axis", fit_axis) < 0) {
        Py_XDECREF(fit_axis);
        Py_DECREF(module);
        return NULL;
    }
    PyObject *fit_axis_masked = PyUFunc_FromFuncAndDataAndSignature(
        fit_axis_loops, fit_axis_masked_data, (char *)fit_axis_masked_types, 1, 7, FA_NARGS - 6, PyUFunc_None,
        "fit_axis_masked",
        "fit_axis_masked(x, mask, q, level, method, intervals, omit_nan) -> the outputs of fit_axis\n\n"
        "fit_axis with the values where mask is true left out of their series.",
        0, "(n),(n),(k),(),(),(),()->(),(),(),(),(),(),(),(),(k),(k),(k),(k),(k),(k),(),()");
    if (fit_axis_masked == NULL || PyModule_AddObject(module, "fit_axis_masked", fit_axis_masked) < 0) {
        Py_XDECREF(fit_axis_masked);
        Py_DECREF(module);
        return NULL;
    }
    static const struct { const char *name; long value; } constants[] = {
        {"OK", KVT_FIT_OK},
        {"TOO_FEW", KVT_FIT_TOO_FEW},
        {"BAD_VALUE", KVT_FIT_BAD_VALUE},
        {"BAD_WEIGHT", KVT_FIT_BAD_WEIGHT},
        {"BAD_PROBABILITY", KVT_FIT_BAD_PROBABILITY},
        {"BAD_LEVEL", KVT_FIT_BAD_LEVEL},
        {"METHOD_MLE", KVT_FIT_METHOD_MLE},
        {"METHOD_LMOM", KVT_FIT_METHOD_LMOM},
        {"INTERVAL_DELTA", KVT_FIT_INTERVAL_DELTA},
        {"INTERVAL_PROFILE", KVT_FIT_INTERVAL_PROFILE},
        {"INTERVAL_BOTH", KVT_FIT_INTERVAL_BOTH},
        {"STATE_SIZE", (long)sizeof(kvt_fit_gumbel1)},
    };
    for (size_t i = 0; i < sizeof constants / sizeof constants[0]; i++) {
        if (PyModule_AddIntConstant(module, constants[i].name, constants[i].value) < 0) {
            Py_DECREF(module);
            return NULL;
        }
    }
    if (PyModule_AddObject(module, "DEFAULT_LEVEL", PyFloat_FromDouble(KVT_FIT_DEFAULT_LEVEL)) < 0) {
        Py_DECREF(module);
        return NULL;
    }
    return module;
}
