/* SPDX-License-Identifier: MIT */
/* plot.c - the kvt._plot extension: the library's numbers that only the
 * plots need.
 *
 * order_statistic_band(n, level, exceedance) -> (status, lo, hi)
 *     kvt_fit_order_statistic_band: the pointwise bands of the order
 *     statistics of n uniforms (Beta quantiles), smallest rank first.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <numpy/arrayobject.h>

#include "kvt_fit.h"

static PyObject *py_order_statistic_band(PyObject *self, PyObject *args)
{
    (void)self;
    Py_ssize_t n;
    double level;
    int exceedance;
    if (!PyArg_ParseTuple(args, "ndp", &n, &level, &exceedance)) {
        return NULL;
    }
    if (n < 0) {
        PyErr_SetString(PyExc_ValueError, "n must not be negative");
        return NULL;
    }
    npy_intp size = (npy_intp)n;
    PyArrayObject *lo = (PyArrayObject *)PyArray_SimpleNew(1, &size, NPY_DOUBLE);
    PyArrayObject *hi = (PyArrayObject *)PyArray_SimpleNew(1, &size, NPY_DOUBLE);
    if (lo == NULL || hi == NULL) {
        Py_XDECREF(lo);
        Py_XDECREF(hi);
        return NULL;
    }
    int status;
    Py_BEGIN_ALLOW_THREADS
    status = kvt_fit_order_statistic_band((size_t)n, level, exceedance, (double *)PyArray_DATA(lo),
                                          (double *)PyArray_DATA(hi));
    Py_END_ALLOW_THREADS
    return Py_BuildValue("(iNN)", status, (PyObject *)lo, (PyObject *)hi);
}

static PyMethodDef plot_methods[] = {
    {"order_statistic_band", py_order_statistic_band, METH_VARARGS,
     "order_statistic_band(n, level, exceedance) -> (status, lo, hi): the library's pointwise bands"
     " of the order statistics of n uniforms."},
    {NULL, NULL, 0, NULL},
};

static struct PyModuleDef plot_module = {
    PyModuleDef_HEAD_INIT, "_plot", "The kvt library's numbers for the plots.", -1, plot_methods,
};

PyMODINIT_FUNC PyInit__plot(void)
{
    import_array();
    return PyModule_Create(&plot_module);
}
