# SPDX-License-Identifier: MIT
# Draws the guide's return-level plot with PYTHON (which has the kvt package)
# and tools/plot_return_levels.py into OUTPUT, and fails unless it is the
# committed docs/return_levels.svg byte for byte (the figure is drawn without
# dates or random identifiers).  Where PYTHON has no matplotlib it prints
# MARKER (the test's skip expression) and the reason, and stops.
execute_process(COMMAND ${PYTHON} -c "import matplotlib" RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 0)
  message("${MARKER} ${PYTHON} has no matplotlib (Debian: python3-matplotlib)")
  return()
endif()
execute_process(COMMAND ${PYTHON} ${SOURCE_DIR}/tools/plot_return_levels.py
    ${SOURCE_DIR}/examples/data/ocmulgee.csv ${OUTPUT}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tools/plot_return_levels.py failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${SOURCE_DIR}/docs/return_levels.svg
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OUTPUT} differs from docs/return_levels.svg: redraw it with "
    "tools/plot_return_levels.py examples/data/ocmulgee.csv docs/return_levels.svg")
endif()
