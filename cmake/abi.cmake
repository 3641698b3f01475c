# SPDX-License-Identifier: MIT
# The binary interface of the shared library (included from CMakeLists.txt).
#
# Symbol versions: cdf/libkvt.map gives each exported function the node of
# the release that added it and keeps everything else local.  ELF targets
# with a GNU-compatible linker only.
if(UNIX AND NOT APPLE)
  set(KVT_VERSION_SCRIPT ${PROJECT_SOURCE_DIR}/cdf/libkvt.map)
  target_link_options(kvt_shared PRIVATE "LINKER:--version-script=${KVT_VERSION_SCRIPT}")
  set_property(TARGET kvt_shared APPEND PROPERTY LINK_DEPENDS ${KVT_VERSION_SCRIPT})
endif()

# ABI baseline: abi/libkvt.so.1.abi, libabigail's description of the
# released library's functions and types, read from its debug information.
# The target abi-baseline rewrites it from this build; docs/abi.md says when.
# Only a build with debug information (the debug preset) can make it.
find_program(KVT_ABIDW abidw)
find_program(KVT_ABIDIFF abidiff)
set(KVT_ABI_BASELINE ${PROJECT_SOURCE_DIR}/abi/libkvt.so.1.abi)
set(KVT_ABI_SKIP_REASON "")
if(KVT_ABIDW AND KVT_ABIDIFF AND CMAKE_SYSTEM_NAME STREQUAL "Linux"
   AND CMAKE_BUILD_TYPE MATCHES "^(Debug|RelWithDebInfo)$" AND NOT KVT_SANITIZE)
  set(KVT_ABI_CHECKS ON)
  add_custom_target(abi-baseline
    COMMAND ${CMAKE_COMMAND} -DABIDW=${KVT_ABIDW} -DLIBRARY=$<TARGET_FILE:kvt_shared>
      -DHEADERS=${PROJECT_SOURCE_DIR}/include -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
      -DOUTPUT=${KVT_ABI_BASELINE} -P ${PROJECT_SOURCE_DIR}/cmake/abi_compare.cmake
    DEPENDS kvt_shared
    COMMENT "Writing ${KVT_ABI_BASELINE}"
    VERBATIM)
else()
  set(KVT_ABI_CHECKS OFF)
  # A build that could make the comparison but for the tools: the test
  # abi_baseline reports itself skipped (tests/CMakeLists.txt).
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_BUILD_TYPE MATCHES "^(Debug|RelWithDebInfo)$"
     AND NOT KVT_SANITIZE)
    set(KVT_ABI_SKIP_REASON "abidw or abidiff not found (Debian: abigail-tools)")
  endif()
endif()
