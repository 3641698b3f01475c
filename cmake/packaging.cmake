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
#               dependencies from dpkg-shlibdeps, a shlibs file and an
#               ldconfig trigger;
#   libkvt-dev  the Development component: the header, the libkvt.so link,
#               libkvt.a, the CMake package and kvt.pc; depends on libkvt1 of
#               the same version;
#   kvt-fit     the Tools component: the kvt-fit program; depends on libkvt1
#               through dpkg-shlibdeps;
#   kvt-<version>-Linux.tar.gz  all components in one tree.
# Every package carries a copyright file and a Debian changelog, and lintian
# reports nothing on them (.ci/packages checks that).

# Every install rule belongs to one of the two packages.
get_cmake_property(KVT_INSTALL_COMPONENTS COMPONENTS)
foreach(component IN LISTS KVT_INSTALL_COMPONENTS)
  if(NOT component MATCHES "^(Runtime|Development|Tools)$")
    message(FATAL_ERROR "install component '${component}' belongs to no package: "
      "give the install rule COMPONENT Runtime, Development or Tools")
  endif()
endforeach()
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  message(STATUS "kvt packages: configure with -DCMAKE_INSTALL_PREFIX=/usr to get Debian's "
    "layout (now ${CMAKE_INSTALL_PREFIX}, library directory ${CMAKE_INSTALL_LIBDIR})")
endif()

set(KVT_PACKAGE_MAINTAINER_DEFAULT "kvt developers <kvt-devel@example.org>")
set(KVT_PACKAGE_MAINTAINER "${KVT_PACKAGE_MAINTAINER_DEFAULT}" CACHE STRING
  "Maintainer field of the Debian packages: a name and an e-mail address")
if(KVT_PACKAGE_MAINTAINER STREQUAL "the kvt authors")   # the old default, in an old cache
  set_property(CACHE KVT_PACKAGE_MAINTAINER PROPERTY VALUE "${KVT_PACKAGE_MAINTAINER_DEFAULT}")
endif()
if(NOT KVT_PACKAGE_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "KVT_PACKAGE_MAINTAINER must be 'Name <address>', not '${KVT_PACKAGE_MAINTAINER}'")
endif()
set(KVT_PACKAGE_RELEASE 1 CACHE STRING "Debian revision of the packages")

set(CPACK_PACKAGE_NAME kvt)
set(CPACK_PACKAGE_VENDOR "the kvt authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package's description below starts with its own synopsis line.
# CPack's Debian generator would put the package summary in front of it
# unless the summary is CPack's own default, so the summary is that.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_PACKAGE_CONTACT "${KVT_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_SOURCE_GENERATOR "")
# Installed binaries are stripped (the shared library keeps its dynamic
# symbol table, which is all a program links against).
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL Runtime Development)
if("Tools" IN_LIST KVT_INSTALL_COMPONENTS)
  list(APPEND CPACK_COMPONENTS_ALL Tools)
endif()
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
set(KVT_PACKAGE_ABOUT "kvt computes the distribution functions, the quantiles (return levels) and\n\
fits of the type-1 Gumbel distribution, P(x) = exp(-b exp(-a x)), with stated\n\
error bounds and both tails kept to full precision.")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "type-1 Gumbel distribution functions, quantiles and fits\n\
${KVT_PACKAGE_ABOUT}\nThis package holds the shared library.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libkvt-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "type-1 Gumbel distribution library, development files\n\
${KVT_PACKAGE_ABOUT}\nThis package holds the C headers, the static library, the manual pages,\n\
the CMake package and the pkg-config file.")

set(CPACK_COMPONENT_TOOLS_DEPENDS Runtime)
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME kvt-fit)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION science)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps finds the library being packaged in the build tree; the
# dependency on it comes from the component dependency above.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "fit the type-1 Gumbel law to block maxima from the shell\n\
kvt-fit reads a series of annual maxima and prints the maximum-likelihood or\n\
L-moment fit and the return levels with delta and profile-likelihood intervals,\n\
as a table or as JSON.")

# The licence, where the tree has one: CPack's licence resource, and each
# Debian package's copyright file (/usr/share/doc/<package>/copyright).  The
# copyright files are installed only into the packages, not by a plain
# cmake --install.
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
  foreach(component ${CPACK_COMPONENTS_ALL})
    string(TOUPPER ${component} upper)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME}
      RENAME copyright COMPONENT ${component} EXCLUDE_FROM_ALL)
  endforeach()
endif()

# The shared library's package runs ldconfig through dpkg's trigger, not
# through maintainer scripts.  CPack writes postinst and postrm scripts that
# call ldconfig for a library under /usr/lib unless the control files it is
# given include scripts of those names; it is given the names without the
# files, so it writes none (and warns that they are missing), and the
# triggers file does the work.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/cmake/debian/triggers
  ${PROJECT_BINARY_DIR}/debian/no-maintainer-scripts/postinst
  ${PROJECT_BINARY_DIR}/debian/no-maintainer-scripts/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# A Debian changelog for each package (/usr/share/doc/<package>/
# changelog.Debian.gz, compressed with gzip -9n), with one entry for the
# version built; its date honours SOURCE_DATE_EPOCH.  The packages are built
# from the tree, not uploaded to Debian, so that first entry closes no ITP
# bug: a lintian override in each package says so.
find_program(KVT_GZIP gzip REQUIRED)
string(TIMESTAMP KVT_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
foreach(component ${CPACK_COMPONENTS_ALL})
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  set(dir ${PROJECT_BINARY_DIR}/debian/${package})
  file(WRITE ${dir}/changelog.Debian
    "${package} (${PROJECT_VERSION}-${KVT_PACKAGE_RELEASE}) unstable; urgency=medium\n\n"
    "  * kvt ${PROJECT_VERSION}, packaged from the source tree with CPack.\n\n"
    " -- ${KVT_PACKAGE_MAINTAINER}  ${KVT_DEB_DATE}\n")
  execute_process(COMMAND ${KVT_GZIP} -9nf ${dir}/changelog.Debian RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip -9n ${dir}/changelog.Debian failed")
  endif()
  file(WRITE ${dir}/${package}
    "# Built from the source tree, not uploaded to Debian: no ITP bug to close.\n"
    "${package}: initial-upload-closes-no-bugs\n")
  install(FILES ${dir}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
  install(FILES ${dir}/${package} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
    COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

include(CPack)
