# Symbol versions for the shared library: cdf/libkvt.map gives each exported
# function the node of the release that added it and keeps everything else
# local.  ELF targets with a GNU-compatible linker only.
if(UNIX AND NOT APPLE)
  set(KVT_VERSION_SCRIPT ${PROJECT_SOURCE_DIR}/cdf/libkvt.map)
  target_link_options(kvt_shared PRIVATE "LINKER:--version-script=${KVT_VERSION_SCRIPT}")
  set_property(TARGET kvt_shared APPEND PROPERTY LINK_DEPENDS ${KVT_VERSION_SCRIPT})
endif()
