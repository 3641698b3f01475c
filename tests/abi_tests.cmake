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
  COMMAND ${CMAKE_COMMAND} -DREADELF=${CMAKE_READELF}
    -DPROGRAM=$<TARGET_FILE:kvt_program_1_0> -DLIBRARY=$<TARGET_FILE:kvt_shared>
    -DSTAND_IN=$<TARGET_FILE:kvt_1_0_stand_in>
    -P ${CMAKE_CURRENT_SOURCE_DIR}/run_program_1_0.cmake)

# The stand-in exports the right names without nodes, which the export check
# must refuse.
add_test(NAME export_check_unversioned_library
  COMMAND ${CMAKE_COMMAND} -DREADELF=${CMAKE_READELF} -DLIBRARY=$<TARGET_FILE:kvt_1_0_stand_in>
    -P ${CMAKE_CURRENT_SOURCE_DIR}/check_exports.cmake)
set_tests_properties(export_check_unversioned_library PROPERTIES
  PASS_REGULAR_EXPRESSION "exported symbols: kvt_cdf_gumbel1_Pinv;kvt_cdf_gumbel1_Qinv\n")
