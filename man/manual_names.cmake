# SPDX-License-Identifier: MIT
# kvt_manual_names(OUT PAGE): the names of the NAME section of the mdoc
# manual page PAGE (its .Nm lines before the .Nd line), in order.
function(kvt_manual_names out_var page)
  file(STRINGS ${page} lines)
  set(names "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\.Nd ")
      break()
    elseif(line MATCHES "^\\.Nm ([A-Za-z0-9_.-]+)")
      list(APPEND names ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out_var} ${names} PARENT_SCOPE)
endfunction()
