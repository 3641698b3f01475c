# SPDX-License-Identifier: MIT
# Runs PROGRAM, linked against STAND_IN (libkvt.so.1 without symbol
# versions, as 1.0.0 was built), first against the stand-in and then against
# LIBRARY, the library of this build, chosen through LD_LIBRARY_PATH.  Fails
# unless the program's references carry no version, both runs pass the
# program's own checks, the second run loaded LIBRARY, and the two runs give
# the same results bit for bit.  EMULATOR, if set, runs the program (a
# cross build).

execute_process(COMMAND ${READELF} -W --dyn-syms ${PROGRAM} OUTPUT_VARIABLE syms RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${READELF} failed on ${PROGRAM}")
endif()
string(REGEX MATCHALL "kvt_cdf_gumbel1_[A-Za-z]+[^\n]*" refs "${syms}")
if(NOT refs STREQUAL "kvt_cdf_gumbel1_Pinv;kvt_cdf_gumbel1_Qinv"
   AND NOT refs STREQUAL "kvt_cdf_gumbel1_Qinv;kvt_cdf_gumbel1_Pinv")
  message(FATAL_ERROR "the program's references are not those of a 1.0.0 program: ${refs}")
endif()

set(results "")
foreach(library IN ITEMS ${STAND_IN} ${LIBRARY})
  get_filename_component(dir ${library} DIRECTORY)
  # An emulator that sets the target's library path itself (qemu's
  # -E LD_LIBRARY_PATH=..., a loader's --library-path ...) overrides the
  # environment: put the library's directory first on that path too.
  set(emulator "")
  set(after_library_path OFF)
  foreach(arg IN LISTS EMULATOR)
    if(after_library_path)
      set(arg "${dir}:${arg}")
      set(after_library_path OFF)
    elseif(arg STREQUAL "--library-path")
      set(after_library_path ON)
    elseif(arg MATCHES "^LD_LIBRARY_PATH=(.*)$")
      set(arg "LD_LIBRARY_PATH=${dir}:${CMAKE_MATCH_1}")
    endif()
    list(APPEND emulator "${arg}")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${dir} ${emulator} ${PROGRAM}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  message(STATUS "against ${library}:\n${out}${err}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the 1.0.0 program failed against ${library}")
  endif()
  if(NOT out MATCHES "\nlibrary: ([^\n]+)\n$")
    message(FATAL_ERROR "the program did not say which library it ran against")
  endif()
  file(REAL_PATH "${CMAKE_MATCH_1}" loaded)
  file(REAL_PATH "${library}" want)
  if(NOT loaded STREQUAL want)
    message(FATAL_ERROR "the program loaded ${loaded}, not ${want}")
  endif()
  string(REGEX REPLACE "\nlibrary: [^\n]+\n$" "" out "${out}")
  list(APPEND results "${out}")
endforeach()
list(GET results 0 stand_in_results)
list(GET results 1 library_results)
if(NOT stand_in_results STREQUAL library_results)
  message(FATAL_ERROR "results differ between the 1.0.0 stand-in and this library")
endif()
