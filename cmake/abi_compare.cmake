# SPDX-License-Identifier: MIT
# Describes a shared library's ABI with abidw and, given a baseline,
# compares the two with abidiff.
#
#   cmake -DABIDW=abidw -DLIBRARY=libkvt.so.1 -DOUTPUT=current.abi
#         [-DHEADERS=include -DSOURCE_DIR=.] [-DABIDIFF=abidiff -DBASELINE=old.abi]
#         -P abi_compare.cmake
#
# The description leaves out what depends on the machine or the build rather
# than on the interface: paths, source locations, the architecture and the
# libraries needed.  HEADERS limits the types to those of the public headers;
# SOURCE_DIR is cut from the file names that remain.
#
# With a baseline (a description, or a library with debug information) it
# fails on any removed or changed function, variable, type or symbol, and on
# anything abidiff calls incompatible; additions are reported and pass.

set(options --no-corpus-path --no-comp-dir-path --no-show-locs --no-architecture --no-elf-needed
  --drop-undefined-syms)
if(HEADERS)
  list(APPEND options --headers-dir ${HEADERS} --drop-private-types)
endif()

# Writes the description of a library to a file.
function(describe library file)
  execute_process(COMMAND ${ABIDW} ${options} ${library}
    OUTPUT_VARIABLE abi ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "abidw failed on ${library} (${rc}): ${err}")
  endif()
  if(NOT abi MATCHES "<function-decl ")
    message(FATAL_ERROR "abidw found no functions with types in ${library}: "
      "it needs debug information (the debug preset)")
  endif()
  if(SOURCE_DIR)
    string(REPLACE "path='${SOURCE_DIR}/" "path='" abi "${abi}")
  endif()
  file(WRITE ${file} "${abi}")
endfunction()

describe(${LIBRARY} ${OUTPUT})
if(NOT BASELINE)
  message(STATUS "wrote ${OUTPUT}")
  return()
endif()
# A baseline library is described the same way, so that only the interface
# differs.
file(READ ${BASELINE} head LIMIT 64)
if(NOT head MATCHES "^<abi-corpus ")
  describe(${BASELINE} ${OUTPUT}.baseline)
  set(BASELINE ${OUTPUT}.baseline)
endif()

# abidiff's status is a bit set: 1 error, 2 usage error, 4 change, 8
# incompatible change.  A changed function or type is only a change (4), so
# the summary lines decide the rest.
execute_process(COMMAND ${ABIDIFF} ${BASELINE} ${OUTPUT}
  OUTPUT_VARIABLE report ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc MATCHES "^[0-9]+$")
  message(FATAL_ERROR "abidiff did not run: ${rc}")
endif()
message("abidiff ${BASELINE} ${LIBRARY}: status ${rc}\n${report}${err}")
math(EXPR broken "${rc} & 11")
if(NOT broken EQUAL 0)
  message(FATAL_ERROR "ABI check failed: abidiff found an error or an incompatible change (status ${rc})")
endif()
if(report MATCHES "(^|[ \n])[1-9][0-9]* (Removed|Changed)")
  message(FATAL_ERROR "ABI check failed: something was removed or changed against ${BASELINE}")
endif()
if(rc EQUAL 0)
  message(STATUS "ABI unchanged against ${BASELINE}")
else()
  message(STATUS "ABI additions against ${BASELINE} (listed above), nothing removed or changed")
endif()
