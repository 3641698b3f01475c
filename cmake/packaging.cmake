# SPDX-License-Identifier: MIT
# Debian packages and a tarball with CPack (included at the end of
# CMakeLists.txt, after every install rule).
#
#   cmake --preset package && cmake --build --preset package
#   cpack --config build/package/CPackConfig.cmake -B build/package/packages
#
# makes, from a build configured with CMAKE_INSTALL_PREFIX=/usr:
#   libkvt1     the Runtime component: libkvt.so.1* in the multiarch library
#               directory and the documents under CMAKE_INSTALL_DOCDIR;
#               dependencies from dpkg-shlibdeps, and a shlibs file;
#   libkvt-dev  the Development component: the header, the libkvt.so link,
#               libkvt.a, the CMake package and kvt.pc; depends on libkvt1 of
#               the same version;
#   kvt-<version>-Linux.tar.gz  both components in one tree.

# Every install rule belongs to one of the two packages.
get_cmake_property(KVT_INSTALL_COMPONENTS COMPONENTS)
foreach(component IN LISTS KVT_INSTALL_COMPONENTS)
  if(NOT component MATCHES "^(Runtime|Development)$")
    message(FATAL_ERROR "install component '${component}' belongs to no package: "
      "give the install rule COMPONENT Runtime or COMPONENT Development")
  endif()
endforeach()
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  message(STATUS "kvt packages: configure with -DCMAKE_INSTALL_PREFIX=/usr to get Debian's "
    "layout (now ${CMAKE_INSTALL_PREFIX}, library directory ${CMAKE_INSTALL_LIBDIR})")
endif()

set(KVT_PACKAGE_MAINTAINER "the kvt authors" CACHE STRING
  "Maintainer field of the Debian packages")
set(KVT_PACKAGE_RELEASE 1 CACHE STRING "Debian revision of the packages")

set(CPACK_PACKAGE_NAME kvt)
set(CPACK_PACKAGE_VENDOR "the kvt authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "${KVT_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_STRIP_FILES OFF)
set(CPACK_COMPONENTS_ALL Runtime Development)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS Runtime)

# One tarball of the whole tree.
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)

# Two Debian packages with Debian's names.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KVT_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KVT_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libkvt${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "type-1 Gumbel distribution and quantile functions, shared library")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libkvt-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "type-1 Gumbel distribution and quantile functions, \
development files\nThe C header, the static library, the CMake package and the pkg-config file.")

# The licence, where the tree has one: CPack's licence resource, and each
# Debian package's copyright file (/usr/share/doc/<package>/copyright).  The
# copyright files are installed only into the packages, not by a plain
# cmake --install.
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
  foreach(component Runtime Development)
    string(TOUPPER ${component} upper)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME}
      RENAME copyright COMPONENT ${component} EXCLUDE_FROM_ALL)
  endforeach()
endif()

include(CPack)
