# Fails unless the accuracy bound of the quantiles, as docs/accuracy.md states
# it between <!-- quantile-bound --> markers, appears word for word in each of
# FILES (Markdown or C comments; line breaks and comment leaders ignored).
function(normalised out_var text)
  string(REGEX REPLACE "\n[ \t]*\\*+[ \t]*" " " text "${text}") # C comment leaders
  string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

file(READ ${DOCS} docs)
string(REGEX MATCH "<!-- quantile-bound -->(.*)<!-- /quantile-bound -->" _ "${docs}")
normalised(bound "${CMAKE_MATCH_1}")
string(STRIP "${bound}" bound)
if(bound STREQUAL "")
  message(FATAL_ERROR "${DOCS} has no quantile-bound paragraph")
endif()
foreach(file IN LISTS FILES)
  file(READ ${file} text)
  normalised(text "${text}")
  string(FIND "${text}" "${bound}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file} does not state the bound of ${DOCS}:\n${bound}")
  endif()
endforeach()
message(STATUS "bound stated identically in ${FILES}")
