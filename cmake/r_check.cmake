# SPDX-License-Identifier: MIT
# ctest driver of the R package's check: runs CHECK (r/check.sh) into WORK,
# and fails where it fails.  Where R (RSCRIPT), the R packages that the
# check requires (tinytest, evd, knitr) or checkbashisms are missing, it prints
# MARKER and the reason (the test's skip expression) and stops.  Once the
# check has passed it writes READY: the snippets that use the package that
# the check installed wait for it (skipped_tests.cmake).
foreach(v RSCRIPT CHECK WORK MARKER READY)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "r_check.cmake needs -D${v}=...")
  endif()
endforeach()
file(REMOVE ${READY})

if(NOT RSCRIPT OR NOT EXISTS "${RSCRIPT}")
  message("${MARKER} R not found (Debian: r-base-dev r-cran-tinytest r-cran-evd r-cran-knitr devscripts)")
  return()
endif()
execute_process(COMMAND ${RSCRIPT} --vanilla -e
    "cat(Filter(function(p) !requireNamespace(p, quietly = TRUE), c('tinytest', 'evd', 'knitr')))"
  OUTPUT_VARIABLE missing RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${RSCRIPT} could not check the R package's prerequisites (${rc})")
endif()
string(REGEX REPLACE "([^ ]+)" "r-cran-\\1" missing "${missing}")
find_program(checkbashisms checkbashisms)
if(NOT checkbashisms)
  string(APPEND missing " devscripts")
endif()
string(STRIP "${missing}" missing)
if(NOT missing STREQUAL "")
  message("${MARKER} R CMD check needs what is missing here (Debian: ${missing})")
  return()
endif()

execute_process(COMMAND sh ${CHECK} ${WORK} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${CHECK} failed (${rc})")
endif()
file(TOUCH ${READY})
