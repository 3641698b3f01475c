// SPDX-License-Identifier: MIT
/*
 * kvt._blocks - the library's block maxima for Python.
 *
 * maxima(t, x, rule, min_coverage, step, bounds)
 *     the blocks of each row of the 2-d array x (rows of values at the times
 *     t, NaN where missing): a dict of the blocks' label, start, end and
 *     expected (1-d, the same for every row: they depend on the times alone)
 *     and their present, coverage, kept, max, time and index (2-d, one row
 *     per row of x), with the step used; rule is the text that
 *     kvt_blocks_rule_parse reads, or "bounds" with the array bounds.
 * message(status)  the library's message for a status code
 *
 * Everything numeric is the library's: this module moves arguments and
 * results between Python and kvt_blocks_maxima and computes nothing itself.
 * An error of the library raises ValueError with its message, and, for an
 * entry at fault, its index as the exception's second argument.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <string.h>

#include <numpy/arrayobject.h>

#include <kvt_blocks.h>

static PyObject *library_error(int status, size_t index, int with_index)
{
    if (with_index) {
        PyObject *e = Py_BuildValue("(sn)", kvt_blocks_status_message(status), (Py_ssize_t)index);
        if (e != NULL) {
            PyErr_SetObject(PyExc_ValueError, e);
            Py_DECREF(e);
        }
    } else {
        PyErr_SetString(PyExc_ValueError, kvt_blocks_status_message(status));
    }
    return NULL;
}

static PyObject *py_maxima(PyObject *self, PyObject *args)
{
    (void)self;
    PyObject *t_obj, *x_obj, *bounds_obj;
    const char *rule_text;
    double min_coverage, step;
    if (!PyArg_ParseTuple(args, "OOsddO", &t_obj, &x_obj, &rule_text, &min_coverage, &step, &bounds_obj)) {
        return NULL;
    }
    kvt_blocks_rule rule;
    PyArrayObject *bounds = NULL;
    if (strcmp(rule_text, "bounds") == 0) {
        bounds = (PyArrayObject *)PyArray_FROMANY(bounds_obj, NPY_DOUBLE, 1, 1, NPY_ARRAY_IN_ARRAY);
        if (bounds == NULL) {
            return NULL;
        }
        memset(&rule, 0, sizeof rule);
        rule.kind = KVT_BLOCKS_BOUNDS;
        rule.bounds = (const double *)PyArray_DATA(bounds);
        rule.n_bounds = (size_t)PyArray_DIM(bounds, 0);
    } else if (kvt_blocks_rule_parse(rule_text, &rule) != KVT_BLOCKS_OK) {
        PyErr_Format(PyExc_ValueError, "not a block rule: '%s' (year, water-year:MONTH, season:MONTHS)",
                     rule_text);
        return NULL;
    }
    rule.min_coverage = min_coverage;
    rule.step = step;
    PyArrayObject *t = (PyArrayObject *)PyArray_FROMANY(t_obj, NPY_DOUBLE, 1, 1, NPY_ARRAY_IN_ARRAY);
    PyArrayObject *x = (PyArrayObject *)PyArray_FROMANY(x_obj, NPY_DOUBLE, 2, 2, NPY_ARRAY_IN_ARRAY);
    PyObject *result = NULL;
    PyArrayObject *out[10] = {NULL};
    kvt_blocks blocks;
    memset(&blocks, 0, sizeof blocks);
    if (t == NULL || x == NULL) {
        goto done;
    }
    const npy_intp n = PyArray_DIM(t, 0);
    const npy_intp rows = PyArray_DIM(x, 0);
    if (PyArray_DIM(x, 1) != n) {
        PyErr_SetString(PyExc_ValueError, "the values and the times differ in length");
        goto done;
    }
    const double *tv = (const double *)PyArray_DATA(t);
    const double *xv = (const double *)PyArray_DATA(x);
    /* The blocks of the times alone, from a row of zeros when x has no rows. */
    int status = KVT_BLOCKS_OK;
    npy_intp nb = 0;
    for (npy_intp r = 0; r < (rows > 0 ? rows : 1); r++) {
        if (rows == 0) {
            double *zeros = (double *)PyMem_Calloc(n > 0 ? (size_t)n : 1, sizeof(double));
            if (zeros == NULL) {
                PyErr_NoMemory();
                goto done;
            }
            status = kvt_blocks_maxima(tv, zeros, (size_t)n, &rule, &blocks);
            PyMem_Free(zeros);
        } else {
            status = kvt_blocks_maxima(tv, xv + r * n, (size_t)n, &rule, &blocks);
        }
        if (status != KVT_BLOCKS_OK) {
            library_error(status, blocks.index,
                          status == KVT_BLOCKS_BAD_TIME || status == KVT_BLOCKS_BAD_VALUE ||
                              status == KVT_BLOCKS_DUPLICATE_TIME || status == KVT_BLOCKS_BAD_BOUNDS);
            goto done;
        }
        if (r == 0) {
            nb = (npy_intp)blocks.n_blocks;
            npy_intp d1[1] = {nb}, d2[2] = {rows, nb};
            out[0] = (PyArrayObject *)PyArray_SimpleNew(1, d1, NPY_INT64);
            for (int k = 1; k < 4; k++) {
                out[k] = (PyArrayObject *)PyArray_SimpleNew(1, d1, NPY_DOUBLE);
            }
            out[4] = (PyArrayObject *)PyArray_SimpleNew(2, d2, NPY_INT64);
            out[5] = (PyArrayObject *)PyArray_SimpleNew(2, d2, NPY_DOUBLE);
            out[6] = (PyArrayObject *)PyArray_SimpleNew(2, d2, NPY_BOOL);
            out[7] = (PyArrayObject *)PyArray_SimpleNew(2, d2, NPY_DOUBLE);
            out[8] = (PyArrayObject *)PyArray_SimpleNew(2, d2, NPY_DOUBLE);
            out[9] = (PyArrayObject *)PyArray_SimpleNew(2, d2, NPY_INT64);
            for (int k = 0; k < 10; k++) {
                if (out[k] == NULL) {
                    goto done;
                }
            }
            for (npy_intp b = 0; b < nb; b++) {
                ((npy_int64 *)PyArray_DATA(out[0]))[b] = blocks.blocks[b].label;
                ((double *)PyArray_DATA(out[1]))[b] = blocks.blocks[b].start;
                ((double *)PyArray_DATA(out[2]))[b] = blocks.blocks[b].end;
                ((double *)PyArray_DATA(out[3]))[b] = blocks.blocks[b].expected;
            }
        }
        if (rows > 0) {
            for (npy_intp b = 0; b < nb; b++) {
                const kvt_block *g = &blocks.blocks[b];
                const npy_intp at = r * nb + b;
                ((npy_int64 *)PyArray_DATA(out[4]))[at] = (npy_int64)g->present;
                ((double *)PyArray_DATA(out[5]))[at] = g->coverage;
                ((npy_bool *)PyArray_DATA(out[6]))[at] = (npy_bool)(g->kept != 0);
                ((double *)PyArray_DATA(out[7]))[at] = g->max;
                ((double *)PyArray_DATA(out[8]))[at] = g->time;
                ((npy_int64 *)PyArray_DATA(out[9]))[at] = g->present > 0 ? (npy_int64)g->index : -1;
            }
        }
        if (r + 1 < rows) {
            kvt_blocks_free(&blocks);
        }
    }
    result = Py_BuildValue("{sNsNsNsNsNsNsNsNsNsNsdsd}", "label", out[0], "start", out[1], "end", out[2],
                           "expected", out[3], "present", out[4], "coverage", out[5], "kept", out[6],
                           "max", out[7], "time", out[8], "index", out[9], "step", blocks.step,
                           "min_coverage", blocks.min_coverage);
    memset(out, 0, sizeof out); /* references passed to Py_BuildValue ("N"), even on failure */
done:
    kvt_blocks_free(&blocks);
    for (int k = 0; k < 10; k++) {
        Py_XDECREF(out[k]);
    }
    Py_XDECREF(t);
    Py_XDECREF(x);
    Py_XDECREF(bounds);
    return result;
}

static PyObject *py_message(PyObject *self, PyObject *args)
{
    (void)self;
    int status;
    if (!PyArg_ParseTuple(args, "i", &status)) {
        return NULL;
    }
    return PyUnicode_FromString(kvt_blocks_status_message(status));
}

static PyMethodDef blocks_methods[] = {
    {"maxima", py_maxima, METH_VARARGS,
     "maxima(t, x, rule, min_coverage, step, bounds) -> dict: the library's blocks of each row of x."},
    {"message", py_message, METH_VARARGS, "message(status) -> str: the library's message for a status."},
    {NULL, NULL, 0, NULL},
};

static struct PyModuleDef blocks_module = {
    PyModuleDef_HEAD_INIT, "_blocks", "The kvt library's block maxima.", -1, blocks_methods,
};

PyMODINIT_FUNC PyInit__blocks(void)
{
    import_array();
    PyObject *module = PyModule_Create(&blocks_module);
    if (module == NULL) {
        return NULL;
    }
    if (PyModule_AddObject(module, "DEFAULT_COVERAGE", PyFloat_FromDouble(KVT_BLOCKS_DEFAULT_COVERAGE)) < 0) {
        Py_DECREF(module);
        return NULL;
    }
    return module;
}
