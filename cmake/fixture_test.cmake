# SPDX-License-Identifier: MIT
# Driver of a test that needs a fixture (skipped_tests.cmake,
# kvt_fixture_test): runs the script KVT_SCRIPT, which sees the variables
# given to this one, where the fixture's setup test has written KVT_READY;
# otherwise that test skipped itself, and this one prints KVT_MARKER and
# KVT_REASON and skips too.
if(NOT EXISTS "${KVT_READY}")
  message("${KVT_MARKER} ${KVT_REASON}")
  return()
endif()
include(${KVT_SCRIPT})
