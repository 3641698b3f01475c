# SPDX-License-Identifier: MIT
# Fails unless the paragraph that docs/accuracy.md states between
# <!-- MARKER --> and <!-- /MARKER --> markers (an accuracy bound) appears
# word for word in each of FILES (Markdown or C comments; line breaks and
# comment leaders ignored).
function(normalised out_var text)
  string(REGEX REPLACE "\n[ \t]*\\*+[ \t]*" " " text "${text}") # C comment leaders
  string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

if(NOT MARKER)
  message(FATAL_ERROR "MARKER names the paragraph to check, e.g. -DMARKER=quantile-bound")
endif()
file(READ ${DOCS} docs)
string(REGEX MATCH "<!-- ${MARKER} -->(.*)<!-- /${MARKER} -->" _ "${docs}")
normalised(bound "${CMAKE_MATCH_1}")
string(STRIP "${bound}" bound)
if(bound STREQUAL "")
  message(FATAL_ERROR "${DOCS} has no ${MARKER} paragraph")
endif()
foreach(file IN LISTS FILES)
  file(READ ${file} text)
  normalised(text "${text}")
  string(FIND "${text}" "${bound}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file} does not state the ${MARKER} paragraph of ${DOCS}:\n${bound}")
  endif()
endforeach()
message(STATUS "${MARKER} stated identically in ${FILES}")
