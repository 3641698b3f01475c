# SPDX-License-Identifier: MIT
# Tests whose prerequisites may be missing: a program (mandoc, abidiff, R,
# python3, git), a Python or R package, a git checkout.  Where one is
# missing, such a test is still defined and reports itself as skipped, with
# the reason and what to install, instead of failing or leaving the list:
# it prints a line that begins with KVT_SKIP_MARKER, which its
# SKIP_REGULAR_EXPRESSION matches.  The reasons are in the tests' output
# (ctest -V, or Testing/Temporary/LastTest.log of the build tree).
#
# CTest runs the tests that need a fixture (FIXTURES_REQUIRED) when its
# setup test skipped itself, as when it passed; such tests skip by
# themselves alike, through kvt_fixture_test.
include_guard(GLOBAL)
set(KVT_SKIP_MARKER "kvt test skipped:")

# kvt_skippable(TEST...): tests whose drivers print KVT_SKIP_MARKER and the
# reason where a prerequisite is missing.
function(kvt_skippable)
  set_tests_properties(${ARGN} PROPERTIES SKIP_REGULAR_EXPRESSION "${KVT_SKIP_MARKER}")
endfunction()

# kvt_skipped_test(NAME REASON): the test NAME, whose prerequisite this
# configuration lacks: it reports itself skipped, with REASON.
function(kvt_skipped_test name reason)
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "${KVT_SKIP_MARKER} ${reason}")
  kvt_skippable(${name})
endfunction()

# kvt_fixture_ready(FIXTURE STAMP REASON): the setup test of FIXTURE removes
# the file STAMP when it starts and writes it once the fixture is set up;
# where it skipped itself there is none, and the tests of kvt_fixture_test
# that need FIXTURE skip with REASON.
function(kvt_fixture_ready fixture stamp reason)
  set_property(GLOBAL PROPERTY KVT_FIXTURE_STAMP_${fixture} "${stamp}")
  set_property(GLOBAL PROPERTY KVT_FIXTURE_REASON_${fixture} "${reason}")
endfunction()

# kvt_fixture_test(NAME FIXTURE SCRIPT ARG...): the test NAME, which runs the
# CMake script SCRIPT with the arguments ARG... (-Dvar=value) once FIXTURE
# is set up, and skips where its setup test skipped (kvt_fixture_ready).
function(kvt_fixture_test name fixture script)
  get_property(stamp GLOBAL PROPERTY KVT_FIXTURE_STAMP_${fixture})
  get_property(reason GLOBAL PROPERTY KVT_FIXTURE_REASON_${fixture})
  if(NOT stamp)
    message(FATAL_ERROR "kvt_fixture_test(${name}): no kvt_fixture_ready(${fixture} ...)")
  endif()
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} ${ARGN} -DKVT_READY=${stamp} "-DKVT_REASON=${reason}"
      "-DKVT_MARKER=${KVT_SKIP_MARKER}" -DKVT_SCRIPT=${script}
      -P ${PROJECT_SOURCE_DIR}/cmake/fixture_test.cmake)
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${fixture})
  kvt_skippable(${name})
endfunction()
