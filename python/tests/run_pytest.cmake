# SPDX-License-Identifier: MIT
# ctest driver of the Python package's tests: installs the package from
# SOURCE (python/) into a venv under WORK with pip, as the README shows,
# and runs its pytest suite there against the C library LIBRARY of the
# same build.  Exits with SKIP_CODE when PYTHON lacks what the build needs.
foreach(v PYTHON SOURCE WORK LIBRARY SKIP_CODE)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "run_pytest.cmake needs -D${v}=...")
  endif()
endforeach()

execute_process(COMMAND ${PYTHON} -c "import numpy, mesonpy, pytest, scipy, mpmath"
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message("${PYTHON} lacks a prerequisite of the Python package (Debian: python3-numpy "
    "python3-mesonpy meson python3-pytest python3-scipy python3-mpmath): ${err}")
  cmake_language(EXIT ${SKIP_CODE})
endif()

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(JOIN " " line ${ARGN})
    message(FATAL_ERROR "failed (${rc}): ${line}")
  endif()
endfunction()

file(MAKE_DIRECTORY ${WORK})
if(NOT EXISTS ${WORK}/venv/bin/python)
  run(${PYTHON} -m venv --system-site-packages ${WORK}/venv)
endif()
run(${WORK}/venv/bin/pip install --quiet --no-build-isolation --no-deps --no-index --force-reinstall ${SOURCE})
run(${CMAKE_COMMAND} -E env KVT_LIBRARY=${LIBRARY}
  ${WORK}/venv/bin/python -m pytest -q -p no:cacheprovider ${SOURCE}/tests)
