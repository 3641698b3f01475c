# SPDX-License-Identifier: MIT
# Draws the guide's diagnostic plots with PYTHON (which has the kvt package)
# and tools/plot_diagnostics.py into OUTPUT, and fails unless it is the
# committed docs/diagnostics.svg byte for byte (the figure is drawn without
# dates or random identifiers) and its text says what a reader needs: the
# four titles, each band's legend entry, the axis labels with their units.
# Where PYTHON has no matplotlib it prints MARKER (the test's skip
# expression) and the reason, and stops.
execute_process(COMMAND ${PYTHON} -c "import matplotlib" RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 0)
  message("${MARKER} ${PYTHON} has no matplotlib (Debian: python3-matplotlib)")
  return()
endif()
execute_process(COMMAND ${PYTHON} ${SOURCE_DIR}/tools/plot_diagnostics.py
    ${SOURCE_DIR}/examples/data/ocmulgee.csv ${OUTPUT}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tools/plot_diagnostics.py failed (${rc})")
endif()
file(READ ${OUTPUT} svg)
foreach(text "Probability plot, 95% pointwise band" "Quantile plot, 95% pointwise band"
    "Return levels, 95% profile interval" "Density and histogram"
    "95% pointwise band (order statistics)" "95% profile interval" "fitted density"
    "data (histogram)" "data (Gringorten)" "y = x" "empirical probability (Gringorten position)"
    "fitted probability P(x)" "return period (Gumbel scale)")
  string(FIND "${svg}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${OUTPUT} lacks the text \"${text}\"")
  endif()
endforeach()
string(REGEX MATCHALL "1000 ft\\$\\^3\\$/s" units "${svg}")
list(LENGTH units count)
if(count LESS 5)
  message(FATAL_ERROR "${OUTPUT}: the units label ${count} axes, not the 5 with units")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${SOURCE_DIR}/docs/diagnostics.svg
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OUTPUT} differs from docs/diagnostics.svg: redraw it with "
    "tools/plot_diagnostics.py examples/data/ocmulgee.csv docs/diagnostics.svg")
endif()
