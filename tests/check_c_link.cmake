# SPDX-License-Identifier: MIT
# Installs the build tree BUILD_DIR into a fresh prefix under WORK and checks
# the installed package as a C+CXX downstream project sees it:
#   - the licence is installed under DOCDIR;
#   - a C program linked with kvt::kvt_static (find_package COMPONENTS
#     static) is linked by the C compiler driver, without the C++ runtime;
#   - the program builds and runs.
# Needs a Ninja generator: the link command is read with `ninja -t commands`.
#
#   cmake -DBUILD_DIR=... -DCONSUMER_DIR=... -DWORK=... -DGENERATOR=...
#         -DMAKE_PROGRAM=... -DC_COMPILER=... -DCXX_COMPILER=... -DDOCDIR=...
#         [-DTOOLCHAIN_FILE=... -DEMULATOR=...] -P check_c_link.cmake
# A cross build passes its toolchain file and its emulator, which runs the
# program.

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed (${rc}): ${command}\n${out}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK}/prefix)
set(build ${WORK}/consumer)
file(REMOVE_RECURSE ${WORK})

# cmake --install rewrites the build tree's install_manifest.txt, which
# the README's uninstall command reads: the one of the user's own install
# is put back.
set(manifest ${BUILD_DIR}/install_manifest.txt)
if(EXISTS ${manifest})
  file(RENAME ${manifest} ${WORK}.manifest)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(REMOVE ${manifest})
if(EXISTS ${WORK}.manifest)
  file(RENAME ${WORK}.manifest ${manifest})
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "failed (${rc}): cmake --install ${BUILD_DIR} --prefix ${prefix}\n${out}")
endif()

if(IS_ABSOLUTE "${DOCDIR}")
  set(licence ${DOCDIR}/LICENSE)
else()
  set(licence ${prefix}/${DOCDIR}/LICENSE)
endif()
if(NOT EXISTS ${licence})
  message(FATAL_ERROR "the licence is not installed as ${licence}")
endif()

set(toolchain "")
if(TOOLCHAIN_FILE)
  set(toolchain -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE})
endif()
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${build} -G ${GENERATOR}
  -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
  -DCMAKE_PREFIX_PATH=${prefix} -DKVT_COMPONENTS=static -DKVT_CONSUMER_CXX=ON
  ${toolchain})

run(${MAKE_PROGRAM} -C ${build} -t commands consumer)
string(REGEX MATCH "[^\n]* -o consumer( [^\n]*)?" link "${run_output}")
if(NOT link)
  message(FATAL_ERROR "no link command for the consumer in:\n${run_output}")
endif()
string(FIND "${link}" "${C_COMPILER} " by_c)
string(FIND "${link}" "${CXX_COMPILER} " by_cxx)
if(by_c EQUAL -1 OR NOT by_cxx EQUAL -1 OR link MATCHES "stdc\\+\\+|c\\+\\+abi")
  message(FATAL_ERROR "the C consumer is not linked as C (driver ${C_COMPILER}):\n${link}")
endif()

run(${MAKE_PROGRAM} -C ${build} consumer)
run(${EMULATOR} ${build}/consumer)
