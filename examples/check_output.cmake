# SPDX-License-Identifier: MIT
# Runs PROGRAM (through EMULATOR, if cross-compiled) and fails unless its
# standard output equals the file EXPECTED.
execute_process(COMMAND ${EMULATOR} ${PROGRAM} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${rc}")
endif()
file(READ ${EXPECTED} want)
if(NOT out STREQUAL want)
  message(FATAL_ERROR "output differs from ${EXPECTED}\n--- got:\n${out}--- want:\n${want}")
endif()
