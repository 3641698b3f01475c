# SPDX-License-Identifier: MIT
# Fails unless every tracked source file under ROOT (C, C++, CMake, Python,
# shell, gnuplot, R, Rd, template and data files, the version script, the CI
# scripts) carries an SPDX licence line in its first three lines.  JSON,
# Markdown, generated figures and the ABI baseline cannot or need not.
execute_process(COMMAND ${GIT} ls-files WORKING_DIRECTORY ${ROOT}
  OUTPUT_VARIABLE tracked RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "git ls-files failed in ${ROOT}")
endif()
string(REGEX MATCHALL "[^\n]+" files "${tracked}")
set(checked 0)
set(missing "")
foreach(f IN LISTS files)
  if(NOT f MATCHES "(\\.(c|h|cpp|cmake|py|sh|gp|in|map|txt|R|Rd)|^\\.ci/.*|^\\.clang-format|^\\.gitignore|^r/(configure|cleanup|NAMESPACE))$"
     OR f MATCHES "^docs/accuracy_report")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  file(STRINGS ${ROOT}/${f} head LIMIT_COUNT 3)
  if(NOT head MATCHES "SPDX-License-Identifier: MIT")
    list(APPEND missing ${f})
  endif()
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "no source files found under ${ROOT}")
endif()
if(missing)
  message(FATAL_ERROR "no SPDX-License-Identifier line in: ${missing}")
endif()
message(STATUS "${checked} source files carry the licence line")
