# SPDX-License-Identifier: MIT
# ctest driver of the Python package's tests: installs the package from
# SOURCE (python/) into a venv under WORK with pip, as the README shows,
# and runs its pytest suite there against the C library LIBRARY of the
# same build.  Where PYTHON is missing or lacks what the build needs, it
# prints MARKER and the reason (the test's skip expression) and stops.  Once
# the venv has the package it writes READY, which the tests that use the
# venv wait for (cmake/skipped_tests.cmake).
foreach(v PYTHON SOURCE WORK LIBRARY MARKER READY)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "run_pytest.cmake needs -D${v}=...")
  endif()
endforeach()
file(REMOVE ${READY})

if(NOT PYTHON OR NOT EXISTS "${PYTHON}")
  message("${MARKER} python3 not found (Debian: python3 python3-venv python3-pip python3-numpy "
    "python3-mesonpy meson python3-pytest python3-scipy python3-mpmath)")
  return()
endif()
# The modules that building the package and its tests need, each with its
# Debian package (ensurepip: the venv's pip; mesonpy runs meson).
execute_process(COMMAND ${PYTHON} -c [[
import importlib.util, shutil
need = [("ensurepip", "python3-venv"), ("numpy", "python3-numpy"), ("mesonpy", "python3-mesonpy"),
        ("pytest", "python3-pytest"), ("scipy", "python3-scipy"), ("mpmath", "python3-mpmath")]
missing = [deb for module, deb in need if importlib.util.find_spec(module) is None]
if shutil.which("meson") is None:
    missing.append("meson")
print(" ".join(missing), end="")
]]
  OUTPUT_VARIABLE missing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PYTHON} could not check the Python package's prerequisites (${rc})")
endif()
if(NOT missing STREQUAL "")
  message("${MARKER} ${PYTHON} lacks prerequisites of the Python package (Debian: ${missing})")
  return()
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
file(TOUCH ${READY})
run(${CMAKE_COMMAND} -E env KVT_LIBRARY=${LIBRARY}
  ${WORK}/venv/bin/python -m pytest -q -p no:cacheprovider ${SOURCE}/tests)
