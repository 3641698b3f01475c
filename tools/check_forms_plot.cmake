# SPDX-License-Identifier: MIT
# Runs REPORT (the accuracy report) with --functions forms --plot-forms OUTPUT
# on a few samples and fails unless OUTPUT is what docs/plot_accuracy.gp
# reads: blocks 0, 1 and 2 with 11, 7 and 5 columns, bin centres rising
# within the block's range, in blocks 0 and 1 every error within the bound
# beside it, in block 2 every error within the bound of its quantile (in
# units of 2^-53 (|x| + 1/|a|); tests/accuracy.h, the split bounds), every
# bin measured (with some 30 samples per bin and a = b = 1 every function is
# finite and measurable throughout), and in every column an error above zero.
# EMULATOR: the cross build's emulator (a list, empty for a native build).
execute_process(COMMAND ${EMULATOR} ${REPORT} --samples 10000 --threads 2 --functions forms
    --plot-forms ${OUTPUT}
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${REPORT} --functions forms --plot-forms failed (${rc})")
endif()
file(STRINGS ${OUTPUT} lines)

# per block: its number of columns and range of bin centres
set(columns_0 11)
set(columns_1 7)
set(columns_2 5)
set(range_0 -7 8)
set(range_1 8 1000)
set(range_2 -323 3)
# fields counted from 0, the bin centre: in blocks 0 and 1 the odd fields are
# errors and the even ones their bounds; in block 2 the odd ones are the
# errors of lnPinv and lnQinv in units, the even ones the same in ulps
set(quantile_bound_1 6.5) # lnPinv
set(quantile_bound_3 9.5) # lnQinv

set(block -1)
foreach(line IN LISTS lines)
  if(line MATCHES "^# block ([0-9]+):")
    set(block ${CMAKE_MATCH_1})
    set(rows_${block} 0)
    set(last "")
    continue()
  endif()
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  if(NOT DEFINED columns_${block})
    message(FATAL_ERROR "data outside blocks 0 to 2: ${line}")
  endif()
  string(REGEX MATCHALL "[^ ]+" f "${line}")
  list(LENGTH f n)
  if(NOT n EQUAL columns_${block})
    message(FATAL_ERROR "block ${block}: ${n} columns, not ${columns_${block}}: ${line}")
  endif()
  math(EXPR rows_${block} "${rows_${block}} + 1")
  list(GET f 0 centre)
  list(GET range_${block} 0 lo)
  list(GET range_${block} 1 hi)
  if(NOT centre GREATER lo OR NOT centre LESS hi OR (NOT last STREQUAL "" AND NOT centre GREATER last))
    message(FATAL_ERROR "block ${block}: bin centre ${centre} out of order or outside [${lo}, ${hi}]")
  endif()
  set(last ${centre})
  math(EXPR last_column "${n} - 1")
  foreach(i RANGE 1 ${last_column} 2)
    math(EXPR j "${i} + 1")
    list(GET f ${i} error)
    list(GET f ${j} second)
    if(error STREQUAL "NaN" OR second STREQUAL "NaN")
      message(FATAL_ERROR "block ${block}, field ${i}: a bin without a measured sample: ${line}")
    endif()
    if(error GREATER 0)
      set(nonzero_${block}_${i} 1)
    endif()
    if(block EQUAL 2)
      set(bound ${quantile_bound_${i}})
    else()
      set(bound ${second})
    endif()
    if(NOT error LESS_EQUAL bound)
      message(FATAL_ERROR "block ${block}, field ${i}: error ${error} over the bound ${bound}: ${line}")
    endif()
  endforeach()
endforeach()

foreach(block 0 1 2)
  if(NOT rows_${block} GREATER 0)
    message(FATAL_ERROR "no rows in block ${block}")
  endif()
  math(EXPR last_column "${columns_${block}} - 1")
  foreach(i RANGE 1 ${last_column} 2)
    if(NOT nonzero_${block}_${i})
      message(FATAL_ERROR "block ${block}, field ${i}: no error above zero")
    endif()
  endforeach()
endforeach()
message(STATUS "${OUTPUT}: rows ${rows_0}, ${rows_1}, ${rows_2} in blocks 0, 1, 2, within the bounds")
