# SPDX-License-Identifier: MIT
# Runs PROGRAM [ARGS] (through EMULATOR, if cross-compiled, or an
# interpreter) in WORKING_DIRECTORY (default: the current one) and fails
# unless its standard output equals the file EXPECTED.
if(NOT WORKING_DIRECTORY)
  set(WORKING_DIRECTORY .)
endif()
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGS} OUTPUT_VARIABLE out RESULT_VARIABLE rc
  WORKING_DIRECTORY ${WORKING_DIRECTORY})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${rc}")
endif()
file(READ ${EXPECTED} want)
if(NOT out STREQUAL want)
  message(FATAL_ERROR "output differs from ${EXPECTED}\n--- got:\n${out}--- want:\n${want}")
endif()
