// SPDX-License-Identifier: MIT
/*
 * kvt._fit - the library's fitting module for Python.
 *
 * fit(x, w, method)                          one sample: the fit's fields and its state
 * return_level(fields, x, w, q, level, bits) a return level of that fit, rebuilt from its fields
 * exact_interval(fields, x, w, parameter, q, level)  its exact conditional interval of mu, beta or a level
 * exceedance(fields, x, w, x_level, blocks, level, bits)  how often a level is exceeded under it
 * design_probability(risk, blocks)           the per-block probability of a design-life risk
 * fields_from_raw(raw)                       the fields of a fit kept as the bytes of release 1.3's
 *                                            structure (what pickles of kvt 1.3 hold)
 * plotting_positions(x, w, rule, exceedance) the library's plotting positions
 * gof(fields, x, replicates, seed)          the library's goodness-of-fit tests of that fit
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

#include <limits.h>
#include <math.h>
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

/* The fit as a dict of its named fields, the state a dict of its own
 * (kvt_fit_gumbel1_state's names); fit_from_fields is the way back.  These
 * two are the only places that know the structure's members. */
static PyObject *fit_fields(int status, const kvt_fit_gumbel1 *fit)
{
    const kvt_fit_gumbel1_state *s = &fit->state;
    return Py_BuildValue("{s:i,s:i,s:n,s:d,s:d,s:d,s:d,s:d,s:d,s:((dd)(dd)),s:d,s:d,s:n,"
                         "s:{s:d,s:i,s:i,s:d,s:d,s:d,s:d,s:d,s:d}}",
                         "status", status, "method", fit->method, "n", (Py_ssize_t)fit->n, "weight",
                         fit->weight, "mu", fit->mu, "beta", fit->beta, "a", fit->a, "ln_b", fit->ln_b,
                         "loglik", fit->loglik, "cov", fit->cov[0][0], fit->cov[0][1], fit->cov[1][0],
                         fit->cov[1][1], "se_mu", fit->se_mu, "se_beta", fit->se_beta, "index",
                         (Py_ssize_t)fit->index, "state", "origin", s->origin, "scale_exp", s->scale_exp,
                         "weight_exp", s->weight_exp, "mu_u", s->mu_u, "beta_u", s->beta_u, "v", s->v,
                         "g", s->g, "mean_u", s->mean_u, "weight_u", s->weight_u);
}

/* A number of a fields dict; -1 with an exception for a missing or
 * non-numeric entry. */
static int field_double(PyObject *dict, const char *name, double *out)
{
    PyObject *v = PyDict_Check(dict) ? PyDict_GetItemString(dict, name) : NULL;
    if (v == NULL) {
        PyErr_Format(PyExc_ValueError, "not the fields of a kvt fit: no '%s'", name);
        return -1;
    }
    *out = PyFloat_AsDouble(v);
    return *out == -1.0 && PyErr_Occurred() ? -1 : 0;
}

static int field_long(PyObject *dict, const char *name, long *out)
{
    PyObject *v = PyDict_Check(dict) ? PyDict_GetItemString(dict, name) : NULL;
    if (v == NULL || !PyLong_Check(v)) {
        PyErr_Format(PyExc_ValueError, "not the fields of a kvt fit: no integer '%s'", name);
        return -1;
    }
    *out = PyLong_AsLong(v);
    return *out == -1 && PyErr_Occurred() ? -1 : 0;
}

static int fit_from_fields(PyObject *fields, kvt_fit_gumbel1 *fit)
{
    memset(fit, 0, sizeof *fit);
    long method, n, scale_exp, weight_exp;
    PyObject *state = PyDict_Check(fields) ? PyDict_GetItemString(fields, "state") : NULL;
    PyObject *cov = PyDict_Check(fields) ? PyDict_GetItemString(fields, "cov") : NULL;
    if (state == NULL || cov == NULL) {
        PyErr_SetString(PyExc_ValueError, "not the fields of a kvt fit: no 'state' or 'cov'");
        return -1;
    }
    if (!PyArg_ParseTuple(cov, "(dd)(dd);cov must be ((d, d), (d, d))", &fit->cov[0][0], &fit->cov[0][1],
                          &fit->cov[1][0], &fit->cov[1][1])) {
        return -1;
    }
    kvt_fit_gumbel1_state *s = &fit->state;
    if (field_long(fields, "method", &method) < 0 || field_long(fields, "n", &n) < 0 ||
        field_double(fields, "weight", &fit->weight) < 0 || field_double(fields, "mu", &fit->mu) < 0 ||
        field_double(fields, "beta", &fit->beta) < 0 || field_double(fields, "a", &fit->a) < 0 ||
        field_double(fields, "ln_b", &fit->ln_b) < 0 || field_double(fields, "loglik", &fit->loglik) < 0 ||
        field_double(fields, "se_mu", &fit->se_mu) < 0 || field_double(fields, "se_beta", &fit->se_beta) < 0 ||
        field_double(state, "origin", &s->origin) < 0 || field_long(state, "scale_exp", &scale_exp) < 0 ||
        field_long(state, "weight_exp", &weight_exp) < 0 || field_double(state, "mu_u", &s->mu_u) < 0 ||
        field_double(state, "beta_u", &s->beta_u) < 0 || field_double(state, "v", &s->v) < 0 ||
        field_double(state, "g", &s->g) < 0 || field_double(state, "mean_u", &s->mean_u) < 0 ||
        field_double(state, "weight_u", &s->weight_u) < 0) {
        return -1;
    }
    if (n < 0 || scale_exp < INT_MIN || scale_exp > INT_MAX || weight_exp < INT_MIN || weight_exp > INT_MAX) {
        PyErr_SetString(PyExc_ValueError, "not the fields of a kvt fit: n or an exponent out of range");
        return -1;
    }
    fit->method = (int)method;
    fit->n = (size_t)n;
    s->scale_exp = (int)scale_exp;
    s->weight_exp = (int)weight_exp;
    return 0;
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
    PyObject *fields, *x_obj, *w_obj;
    double q, level;
    unsigned int intervals;
    if (!PyArg_ParseTuple(args, "OOOddI", &fields, &x_obj, &w_obj, &q, &level, &intervals)) {
        return NULL;
    }
    kvt_fit_gumbel1 fit;
    if (fit_from_fields(fields, &fit) < 0) {
        return NULL;
    }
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

/* exact_interval(fields, x, w, parameter, q, level) -> (status, low, high):
 * kvt_fit_gumbel1_exact_interval of that fit. */
static PyObject *py_exact_interval(PyObject *self, PyObject *args)
{
    (void)self;
    PyObject *fields, *x_obj, *w_obj;
    int parameter;
    double q, level;
    if (!PyArg_ParseTuple(args, "OOOidd", &fields, &x_obj, &w_obj, &parameter, &q, &level)) {
        return NULL;
    }
    kvt_fit_gumbel1 fit;
    if (fit_from_fields(fields, &fit) < 0) {
        return NULL;
    }
    PyArrayObject *x, *w;
    if (sample_arrays(x_obj, w_obj, &x, &w) < 0) {
        return NULL;
    }
    const double *xs = (const double *)PyArray_DATA(x);
    const double *ws = w ? (const double *)PyArray_DATA(w) : NULL;
    const size_t n = (size_t)PyArray_SIZE(x);
    double ends[2];
    int status;
    Py_BEGIN_ALLOW_THREADS
    status = kvt_fit_gumbel1_exact_interval(&fit, xs, ws, n, parameter, q, level, ends);
    Py_END_ALLOW_THREADS
    Py_DECREF(x);
    Py_XDECREF(w);
    return Py_BuildValue("(idd)", status, ends[0], ends[1]);
}

/* exceedance(fields, x, w, x_level, blocks, level, intervals) -> dict:
 * kvt_fit_gumbel1_exceedance of that fit, its fields by name. */
static PyObject *py_exceedance(PyObject *self, PyObject *args)
{
    (void)self;
    PyObject *fields, *x_obj, *w_obj;
    double x_level, blocks, level;
    unsigned int intervals;
    if (!PyArg_ParseTuple(args, "OOOdddI", &fields, &x_obj, &w_obj, &x_level, &blocks, &level, &intervals)) {
        return NULL;
    }
    kvt_fit_gumbel1 fit;
    if (fit_from_fields(fields, &fit) < 0) {
        return NULL;
    }
    PyArrayObject *x, *w;
    if (sample_arrays(x_obj, w_obj, &x, &w) < 0) {
        return NULL;
    }
    const double *xs = (const double *)PyArray_DATA(x);
    const double *ws = w ? (const double *)PyArray_DATA(w) : NULL;
    const size_t n = (size_t)PyArray_SIZE(x);
    kvt_fit_exceedance out;
    int status;
    Py_BEGIN_ALLOW_THREADS
    status = kvt_fit_gumbel1_exceedance(&fit, xs, ws, n, x_level, blocks, level, intervals, &out);
    Py_END_ALLOW_THREADS
    Py_DECREF(x);
    Py_XDECREF(w);
    return Py_BuildValue("{s:i,s:d,s:d,s:d,s:d,s:d,s:d,s:d,s:d,s:d,s:(dd),s:(dd),s:(dd),s:(dd),s:I}",
                         "status", status, "x", out.x, "blocks", out.blocks, "y", out.y, "ln_q", out.ln_q,
                         "period", out.period, "ln_risk", out.ln_risk, "risk", out.risk, "level", out.level,
                         "se_y", out.se_y, "delta_ln_q", out.delta_ln_q[0], out.delta_ln_q[1],
                         "exact_ln_q", out.exact_ln_q[0], out.exact_ln_q[1], "delta_ln_risk",
                         out.delta_ln_risk[0], out.delta_ln_risk[1], "exact_ln_risk", out.exact_ln_risk[0],
                         out.exact_ln_risk[1], "intervals", out.intervals);
}

/* design_probability(risk, blocks) -> float: kvt_fit_design_probability. */
static PyObject *py_design_probability(PyObject *self, PyObject *args)
{
    (void)self;
    double risk, blocks;
    if (!PyArg_ParseTuple(args, "dd", &risk, &blocks)) {
        return NULL;
    }
    return PyFloat_FromDouble(kvt_fit_design_probability(risk, blocks));
}

/* gof(fields, x, replicates, seed) -> dict: the library's goodness-of-fit
 * tests of that fit, each statistic, p-value and its error as a tuple in
 * the order of KVT_FIT_GOF_*. */
static PyObject *py_gof(PyObject *self, PyObject *args)
{
    (void)self;
    PyObject *fields, *x_obj;
    unsigned long long replicates, seed;
    if (!PyArg_ParseTuple(args, "OOKK", &fields, &x_obj, &replicates, &seed)) {
        return NULL;
    }
    kvt_fit_gumbel1 fit;
    if (fit_from_fields(fields, &fit) < 0) {
        return NULL;
    }
    PyArrayObject *x, *w;
    if (sample_arrays(x_obj, Py_None, &x, &w) < 0) {
        return NULL;
    }
    const double *xs = (const double *)PyArray_DATA(x);
    const size_t n = (size_t)PyArray_SIZE(x);
    kvt_fit_gof out;
    int status;
    Py_BEGIN_ALLOW_THREADS
    status = kvt_fit_gumbel1_gof(&fit, xs, n, (size_t)replicates, seed, &out);
    Py_END_ALLOW_THREADS
    Py_DECREF(x);
    return Py_BuildValue("{s:i,s:(dddd),s:(dddd),s:(dddd),s:n}", "status", status, "statistic",
                         out.statistic[0], out.statistic[1], out.statistic[2], out.statistic[3],
                         "p_value", out.p_value[0], out.p_value[1], out.p_value[2], out.p_value[3],
                         "p_value_error", out.p_value_error[0], out.p_value_error[1],
                         out.p_value_error[2], out.p_value_error[3], "replicates",
                         (Py_ssize_t)out.replicates);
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

/* fields_from_raw(raw): release 1.3 kept a fit as the raw bytes of its
 * structure, the state as internal_[8] with the two exponents packed into
 * internal_[1] as k + 4096 wexp; the other seven are the named fields in
 * order.  Only bytes of this build's size are taken. */
static PyObject *py_fields_from_raw(PyObject *self, PyObject *args)
{
    (void)self;
    const char *raw;
    Py_ssize_t size;
    if (!PyArg_ParseTuple(args, "y#", &raw, &size)) {
        return NULL;
    }
    if (size != (Py_ssize_t)sizeof(kvt_fit_gumbel1)) {
        PyErr_Format(PyExc_ValueError,
                     "the kept fit is %zd bytes, not the %zd of this build's structure: it was made on "
                     "another kind of machine; fit the data again",
                     size, (Py_ssize_t)sizeof(kvt_fit_gumbel1));
        return NULL;
    }
    kvt_fit_gumbel1 fit;
    memcpy(&fit, raw, sizeof fit);
    double packed;
    memcpy(&packed, &fit.internal_[1], sizeof packed);
    const double wexp = packed == packed ? floor(packed / 4096.0 + 0.5) : 0.0;
    if (!(fabs(packed) < 1e7)) {
        PyErr_SetString(PyExc_ValueError, "not the kept state of a kvt fit");
        return NULL;
    }
    fit.state.weight_exp = (int)wexp;
    fit.state.scale_exp = (int)(packed - 4096.0 * wexp);
    return fit_fields(fit.method == KVT_FIT_METHOD_NONE ? KVT_FIT_BAD_FIT : KVT_FIT_OK, &fit);
}

/* plotting_positions(x, w, rule, exceedance) -> (status, p, index) */
static PyObject *py_plotting_positions(PyObject *self, PyObject *args)
{
    (void)self;
    PyObject *x_obj, *w_obj;
    int rule, exceedance;
    if (!PyArg_ParseTuple(args, "OOip", &x_obj, &w_obj, &rule, &exceedance)) {
        return NULL;
    }
    PyArrayObject *x, *w;
    if (sample_arrays(x_obj, w_obj, &x, &w) < 0) {
        return NULL;
    }
    npy_intp n = PyArray_SIZE(x);
    PyArrayObject *p = (PyArrayObject *)PyArray_SimpleNew(1, &n, NPY_DOUBLE);
    if (p == NULL) {
        Py_DECREF(x);
        Py_XDECREF(w);
        return NULL;
    }
    size_t index = 0;
    int status;
    Py_BEGIN_ALLOW_THREADS
    status = kvt_fit_plotting_positions((const double *)PyArray_DATA(x),
                                        w ? (const double *)PyArray_DATA(w) : NULL, (size_t)n, rule,
                                        exceedance, (double *)PyArray_DATA(p), &index);
    Py_END_ALLOW_THREADS
    Py_DECREF(x);
    Py_XDECREF(w);
    return Py_BuildValue("(iNn)", status, (PyObject *)p, (Py_ssize_t)index);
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
     "return_level(fields, x, w, q, level, intervals) -> dict: a return level of a fit."},
    {"exact_interval", py_exact_interval, METH_VARARGS,
     "exact_interval(fields, x, w, parameter, q, level) -> (status, low, high): the exact interval."},
    {"exceedance", py_exceedance, METH_VARARGS,
     "exceedance(fields, x, w, x_level, blocks, level, intervals) -> dict: how often a level is exceeded."},
    {"design_probability", py_design_probability, METH_VARARGS,
     "design_probability(risk, blocks) -> float: the per-block probability of a design-life risk."},
    {"fields_from_raw", py_fields_from_raw, METH_VARARGS,
     "fields_from_raw(raw) -> dict: the fields of a fit kept as release 1.3's raw structure."},
    {"plotting_positions", py_plotting_positions, METH_VARARGS,
     "plotting_positions(x, w, rule, exceedance) -> (status, p, index): the library's positions."},
    {"message", py_message, METH_VARARGS, "message(status) -> str: the library's message."},
    {"gof", py_gof, METH_VARARGS,
     "gof(fields, x, replicates, seed) -> dict: the library's goodness-of-fit tests of a fit."},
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
    /* Every number of kvt_fit.h that Python uses, from the header: the
     * statuses also as the dict STATUSES (name -> number) for kvt.FitStatus. */
    static const struct { const char *name; long value; } statuses[] = {
        {"OK", KVT_FIT_OK},
        {"NULL_POINTER", KVT_FIT_NULL_POINTER},
        {"TOO_FEW", KVT_FIT_TOO_FEW},
        {"BAD_VALUE", KVT_FIT_BAD_VALUE},
        {"BAD_WEIGHT", KVT_FIT_BAD_WEIGHT},
        {"ALL_EQUAL", KVT_FIT_ALL_EQUAL},
        {"BAD_PROBABILITY", KVT_FIT_BAD_PROBABILITY},
        {"BAD_LEVEL", KVT_FIT_BAD_LEVEL},
        {"NO_MEMORY", KVT_FIT_NO_MEMORY},
        {"DATA_MISMATCH", KVT_FIT_DATA_MISMATCH},
        {"BAD_FIT", KVT_FIT_BAD_FIT},
        {"OUT_OF_RANGE", KVT_FIT_OUT_OF_RANGE},
        {"SMALL_WEIGHT", KVT_FIT_SMALL_WEIGHT},
        {"NO_CONVERGENCE", KVT_FIT_NO_CONVERGENCE},
        {"BAD_PARAMETER", KVT_FIT_BAD_PARAMETER},
        {"BAD_RULE", KVT_FIT_BAD_RULE},
        {"WEIGHTED", KVT_FIT_WEIGHTED},
        {"FEW_DISTINCT", KVT_FIT_FEW_DISTINCT},
        {"END_AT_MAXIMUM", KVT_FIT_END_AT_MAXIMUM},
        {"BAD_BLOCKS", KVT_FIT_BAD_BLOCKS},
        {"COLLINEAR", KVT_FIT_COLLINEAR},
        {"CONSTANT_COVARIATE", KVT_FIT_CONSTANT_COVARIATE},
        {"UNBOUNDED", KVT_FIT_UNBOUNDED},
    };
    static const struct { const char *name; long value; } constants[] = {
        {"METHOD_NONE", KVT_FIT_METHOD_NONE},
        {"METHOD_MLE", KVT_FIT_METHOD_MLE},
        {"METHOD_LMOM", KVT_FIT_METHOD_LMOM},
        {"INTERVAL_DELTA", KVT_FIT_INTERVAL_DELTA},
        {"INTERVAL_PROFILE", KVT_FIT_INTERVAL_PROFILE},
        {"INTERVAL_BOTH", KVT_FIT_INTERVAL_BOTH},
        {"PARAMETER_MU", KVT_FIT_PARAMETER_MU},
        {"PARAMETER_BETA", KVT_FIT_PARAMETER_BETA},
        {"PARAMETER_LEVEL", KVT_FIT_PARAMETER_LEVEL},
        {"INTERVAL_EXACT", KVT_FIT_INTERVAL_EXACT},
        {"GOF_DEFAULT_REPLICATES", KVT_FIT_GOF_DEFAULT_REPLICATES},
        {"PLOT_WEIBULL", KVT_FIT_PLOT_WEIBULL},
        {"PLOT_GRINGORTEN", KVT_FIT_PLOT_GRINGORTEN},
        {"PLOT_CUNNANE", KVT_FIT_PLOT_CUNNANE},
        {"PLOT_HAZEN", KVT_FIT_PLOT_HAZEN},
        {"PLOT_BLOM", KVT_FIT_PLOT_BLOM},
        {"STRUCT_SIZE", (long)sizeof(kvt_fit_gumbel1)},
    };
    PyObject *status_dict = PyDict_New();
    if (status_dict == NULL || PyModule_AddObject(module, "STATUSES", status_dict) < 0) {
        Py_XDECREF(status_dict);
        Py_DECREF(module);
        return NULL;
    }
    for (size_t i = 0; i < sizeof statuses / sizeof statuses[0]; i++) {
        PyObject *value = PyLong_FromLong(statuses[i].value);
        if (value == NULL || PyDict_SetItemString(status_dict, statuses[i].name, value) < 0 ||
            PyModule_AddIntConstant(module, statuses[i].name, statuses[i].value) < 0) {
            Py_XDECREF(value);
            Py_DECREF(module);
            return NULL;
        }
        Py_DECREF(value);
    }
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
