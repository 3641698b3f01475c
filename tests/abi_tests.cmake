# SPDX-License-Identifier: MIT
# Tests of the shared library's binary interface (Linux, readelf), included
# from tests/CMakeLists.txt.

# The module-object check itself: code, weak copies of inline functions and
# constants pass; zero-initialised, initialised and thread-local state fail.
foreach(fixture CLEAN ZEROED_STATE INITIALISED_STATE THREAD_STATE)
  string(TOLOWER ${fixture} name)
  add_library(kvt_exports_fixture_${name} OBJECT exports_fixture.cpp)
  target_compile_definitions(kvt_exports_fixture_${name} PRIVATE KVT_FIXTURE_${fixture})
  target_compile_options(kvt_exports_fixture_${name} PRIVATE -O0)
  target_compile_features(kvt_exports_fixture_${name} PRIVATE cxx_std_17)
  add_test(NAME export_check_objects_${name}
    COMMAND ${CMAKE_COMMAND} -DREADELF=${CMAKE_READELF}
      "-DOBJECTS=$<TARGET_OBJECTS:kvt_exports_fixture_${name}>"
      -P ${CMAKE_CURRENT_SOURCE_DIR}/check_exports.cmake)
  if(NOT fixture STREQUAL "CLEAN")
    set_tests_properties(export_check_objects_${name} PROPERTIES
      PASS_REGULAR_EXPRESSION "holds writable or thread-local data")
  endif()
endforeach()

# libkvt.so.1 as release 1.0.0 was built: the same sources of the 1.0
# functions, no version script.  It lives in a directory of its own.
add_library(kvt_1_0_stand_in SHARED ${PROJECT_SOURCE_DIR}/cdf/gumbel1_inverse.cpp)
kvt_configure_library(kvt_1_0_stand_in)
set_target_properties(kvt_1_0_stand_in PROPERTIES
  VERSION 1.0.0
  SOVERSION 1
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/kvt-1.0.0)

# A program linked against the stand-in, with no run path: the test chooses
# the library it runs against.
add_executable(kvt_program_1_0 program_1_0.c)
target_link_libraries(kvt_program_1_0 PRIVATE kvt_1_0_stand_in m ${CMAKE_DL_LIBS})
set_target_properties(kvt_program_1_0 PROPERTIES SKIP_BUILD_RPATH ON C_STANDARD 99)
add_test(NAME program_1_0_runs_against_this_library
  COMMAND ${CMAKE_COMMAND} -DREADELF=${CMAKE_READELF} "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
    -DPROGRAM=$<TARGET_FILE:kvt_program_1_0> -DLIBRARY=$<TARGET_FILE:kvt_shared>
    -DSTAND_IN=$<TARGET_FILE:kvt_1_0_stand_in>
    -P ${CMAKE_CURRENT_SOURCE_DIR}/run_program_1_0.cmake)

# The stand-in exports the right names without nodes, which the export check
# must refuse (the quantile module's later functions come along with them).
add_test(NAME export_check_unversioned_library
  COMMAND ${CMAKE_COMMAND} -DREADELF=${CMAKE_READELF} -DLIBRARY=$<TARGET_FILE:kvt_1_0_stand_in>
    -P ${CMAKE_CURRENT_SOURCE_DIR}/check_exports.cmake)
set_tests_properties(export_check_unversioned_library PROPERTIES
  PASS_REGULAR_EXPRESSION "exported symbols: kvt_cdf_gumbel1_Pinv;kvt_cdf_gumbel1_Qinv[;\n]")

# The ABI comparison with abidiff, on small libraries with debug information
# (any build): a removed or changed function and a changed type fail, an
# added function passes.
find_program(KVT_ABIDW abidw)
find_program(KVT_ABIDIFF abidiff)
if(KVT_ABIDW AND KVT_ABIDIFF)
  foreach(variant BASELINE REMOVED_FUNCTION CHANGED_FUNCTION CHANGED_TYPE ADDED_FUNCTION)
    string(TOLOWER ${variant} name)
    add_library(kvt_abi_fixture_${name} SHARED abi_fixture.c)
    target_compile_definitions(kvt_abi_fixture_${name} PRIVATE KVT_ABI_${variant})
    target_compile_options(kvt_abi_fixture_${name} PRIVATE -g)
    # one name, and so one SONAME, for all: a changed SONAME is a change too
    set_target_properties(kvt_abi_fixture_${name} PROPERTIES OUTPUT_NAME kvt_abi_fixture
      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/abi_fixture/${name})
    if(NOT variant STREQUAL "BASELINE")
      add_test(NAME abi_check_${name}
        COMMAND ${CMAKE_COMMAND} -DABIDW=${KVT_ABIDW} -DABIDIFF=${KVT_ABIDIFF}
          -DLIBRARY=$<TARGET_FILE:kvt_abi_fixture_${name}>
          -DBASELINE=$<TARGET_FILE:kvt_abi_fixture_baseline>
          -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/abi_fixture_${name}.abi
          -P ${PROJECT_SOURCE_DIR}/cmake/abi_compare.cmake)
    endif()
  endforeach()
  set_tests_properties(abi_check_removed_function abi_check_changed_function abi_check_changed_type
    PROPERTIES PASS_REGULAR_EXPRESSION "ABI check failed")
  set_tests_properties(abi_check_added_function PROPERTIES
    PASS_REGULAR_EXPRESSION "ABI additions against")
endif()

# The library against the committed baseline, where the build has the debug
# information that abidw reads (the debug preset).
if(KVT_ABI_CHECKS)
  add_test(NAME abi_baseline
    COMMAND ${CMAKE_COMMAND} -DABIDW=${KVT_ABIDW} -DABIDIFF=${KVT_ABIDIFF}
      -DLIBRARY=$<TARGET_FILE:kvt_shared> -DHEADERS=${PROJECT_SOURCE_DIR}/include
      -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBASELINE=${KVT_ABI_BASELINE}
      -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/libkvt.so.1.abi
      -P ${PROJECT_SOURCE_DIR}/cmake/abi_compare.cmake)
endif()
