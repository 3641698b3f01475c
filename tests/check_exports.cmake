# SPDX-License-Identifier: MIT
# Checks what the shared library promises and what its module objects hold.
#
#   cmake -DREADELF=readelf [-DLIBRARY=libkvt.so.1] [-DOBJECTS=a.o;b.o] -P check_exports.cmake
#
# LIBRARY: its dynamic symbols are exactly the functions below, each with the
# version node of the release that added it; the nodes are defined with their
# parents; it needs nothing beyond libm and libc; its SONAME is libkvt.so.1.
#
# OBJECTS: no object holds writable or thread-local data, so the module keeps
# no state.  Code of any kind passes, including the weak out-of-line copies of
# inline functions (std::isfinite and the like) that an unoptimised build
# emits, and so do read-only constants.

# Every exported function with its node, and every node with its parent.
set(expected_exports
  kvt_cdf_gumbel1_Pinv@@KVT_1.0
  kvt_cdf_gumbel1_Qinv@@KVT_1.0
  kvt_cdf_gumbel1_P@@KVT_1.1
  kvt_cdf_gumbel1_Q@@KVT_1.1
  kvt_cdf_gumbel1_lnP@@KVT_1.2
  kvt_cdf_gumbel1_lnQ@@KVT_1.2
  kvt_cdf_gumbel1_pdf@@KVT_1.2
  kvt_cdf_gumbel1_lnpdf@@KVT_1.2
  kvt_cdf_gumbel1_lnPinv@@KVT_1.2
  kvt_cdf_gumbel1_lnQinv@@KVT_1.2
  kvt_cdf_gumbel1_hazard@@KVT_1.2
  kvt_cdf_gumbel1_P_array@@KVT_1.2
  kvt_cdf_gumbel1_Q_array@@KVT_1.2
  kvt_cdf_gumbel1_Pinv_array@@KVT_1.2
  kvt_cdf_gumbel1_Qinv_array@@KVT_1.2
  kvt_cdf_gumbel1_P_array_ab@@KVT_1.2
  kvt_cdf_gumbel1_Q_array_ab@@KVT_1.2
  kvt_cdf_gumbel1_Pinv_array_ab@@KVT_1.2
  kvt_cdf_gumbel1_Qinv_array_ab@@KVT_1.2
  kvt_cdf_gumbel1_lnP_array@@KVT_1.2
  kvt_cdf_gumbel1_lnQ_array@@KVT_1.2
  kvt_cdf_gumbel1_pdf_array@@KVT_1.2
  kvt_cdf_gumbel1_lnpdf_array@@KVT_1.2
  kvt_cdf_gumbel1_hazard_array@@KVT_1.2
  kvt_cdf_gumbel1_lnP_array_ab@@KVT_1.2
  kvt_cdf_gumbel1_lnQ_array_ab@@KVT_1.2
  kvt_cdf_gumbel1_pdf_array_ab@@KVT_1.2
  kvt_cdf_gumbel1_lnpdf_array_ab@@KVT_1.2
  kvt_cdf_gumbel1_hazard_array_ab@@KVT_1.2
  kvt_cdf_gumbel1_lnPinv_array@@KVT_1.2
  kvt_cdf_gumbel1_lnQinv_array@@KVT_1.2
  kvt_cdf_gumbel1_lnPinv_array_ab@@KVT_1.2
  kvt_cdf_gumbel1_lnQinv_array_ab@@KVT_1.2
  kvt_fit_status_message@@KVT_1.2
  kvt_fit_gumbel1_mle@@KVT_1.2
  kvt_fit_gumbel1_lmom@@KVT_1.2
  kvt_fit_gumbel1_return_level@@KVT_1.2
  kvt_fit_gumbel1_parameter_interval@@KVT_1.3
  kvt_fit_plotting_positions@@KVT_1.4
  kvt_fit_gumbel1_gof@@KVT_1.4
  kvt_fit_order_statistic_band@@KVT_1.4
  kvt_blocks_maxima@@KVT_1.4
  kvt_blocks_free@@KVT_1.4
  kvt_blocks_rule_parse@@KVT_1.4
  kvt_blocks_days_from_civil@@KVT_1.4
  kvt_blocks_civil_from_days@@KVT_1.4
  kvt_blocks_status_message@@KVT_1.4
  kvt_cdf_gumbel1_P_ls@@KVT_1.4
  kvt_cdf_gumbel1_P_ls_array@@KVT_1.4
  kvt_cdf_gumbel1_P_ls_array_ab@@KVT_1.4
  kvt_cdf_gumbel1_Q_ls@@KVT_1.4
  kvt_cdf_gumbel1_Q_ls_array@@KVT_1.4
  kvt_cdf_gumbel1_Q_ls_array_ab@@KVT_1.4
  kvt_cdf_gumbel1_lnP_ls@@KVT_1.4
  kvt_cdf_gumbel1_lnP_ls_array@@KVT_1.4
  kvt_cdf_gumbel1_lnP_ls_array_ab@@KVT_1.4
  kvt_cdf_gumbel1_lnQ_ls@@KVT_1.4
  kvt_cdf_gumbel1_lnQ_ls_array@@KVT_1.4
  kvt_cdf_gumbel1_lnQ_ls_array_ab@@KVT_1.4
  kvt_cdf_gumbel1_pdf_ls@@KVT_1.4
  kvt_cdf_gumbel1_pdf_ls_array@@KVT_1.4
  kvt_cdf_gumbel1_pdf_ls_array_ab@@KVT_1.4
  kvt_cdf_gumbel1_lnpdf_ls@@KVT_1.4
  kvt_cdf_gumbel1_lnpdf_ls_array@@KVT_1.4
  kvt_cdf_gumbel1_lnpdf_ls_array_ab@@KVT_1.4
  kvt_cdf_gumbel1_hazard_ls@@KVT_1.4
  kvt_cdf_gumbel1_hazard_ls_array@@KVT_1.4
  kvt_cdf_gumbel1_hazard_ls_array_ab@@KVT_1.4
  kvt_cdf_gumbel1_Pinv_ls@@KVT_1.4
  kvt_cdf_gumbel1_Pinv_ls_array@@KVT_1.4
  kvt_cdf_gumbel1_Pinv_ls_array_ab@@KVT_1.4
  kvt_cdf_gumbel1_Qinv_ls@@KVT_1.4
  kvt_cdf_gumbel1_Qinv_ls_array@@KVT_1.4
  kvt_cdf_gumbel1_Qinv_ls_array_ab@@KVT_1.4
  kvt_cdf_gumbel1_lnPinv_ls@@KVT_1.4
  kvt_cdf_gumbel1_lnPinv_ls_array@@KVT_1.4
  kvt_cdf_gumbel1_lnPinv_ls_array_ab@@KVT_1.4
  kvt_cdf_gumbel1_lnQinv_ls@@KVT_1.4
  kvt_cdf_gumbel1_lnQinv_ls_array@@KVT_1.4
  kvt_cdf_gumbel1_lnQinv_ls_array_ab@@KVT_1.4
  kvt_cdf_gumbel1_valid_ls@@KVT_1.4
  kvt_cdf_gumbel1_mean_ls@@KVT_1.4
  kvt_cdf_gumbel1_mean_ls_array_ab@@KVT_1.4
  kvt_cdf_gumbel1_median_ls@@KVT_1.4
  kvt_cdf_gumbel1_median_ls_array_ab@@KVT_1.4
  kvt_cdf_gumbel1_mode_ls@@KVT_1.4
  kvt_cdf_gumbel1_mode_ls_array_ab@@KVT_1.4
  kvt_cdf_gumbel1_variance_ls@@KVT_1.4
  kvt_cdf_gumbel1_variance_ls_array_ab@@KVT_1.4
  kvt_cdf_gumbel1_sd_ls@@KVT_1.4
  kvt_cdf_gumbel1_sd_ls_array_ab@@KVT_1.4
  kvt_cdf_gumbel1_skewness_ls@@KVT_1.4
  kvt_cdf_gumbel1_skewness_ls_array_ab@@KVT_1.4
  kvt_cdf_gumbel1_kurtosis_ls@@KVT_1.4
  kvt_cdf_gumbel1_kurtosis_ls_array_ab@@KVT_1.4
  kvt_cdf_gumbel1_entropy_ls@@KVT_1.4
  kvt_cdf_gumbel1_entropy_ls_array_ab@@KVT_1.4
  kvt_cdf_gumbel1_moment_ls@@KVT_1.4
  kvt_cdf_gumbel1_moment_ls_array_ab@@KVT_1.4
  kvt_fit_gev_mle@@KVT_1.4
  kvt_fit_gev_lmom@@KVT_1.4
  kvt_fit_gev_loglik@@KVT_1.4
  kvt_fit_gev_return_level@@KVT_1.4
  kvt_fit_gev_xi_interval@@KVT_1.4
  kvt_fit_gev_gumbel_test@@KVT_1.4
  kvt_cdf_gev_P@@KVT_1.4
  kvt_cdf_gev_Q@@KVT_1.4
  kvt_cdf_gev_lnP@@KVT_1.4
  kvt_cdf_gev_lnQ@@KVT_1.4
  kvt_cdf_gev_pdf@@KVT_1.4
  kvt_cdf_gev_lnpdf@@KVT_1.4
  kvt_cdf_gev_hazard@@KVT_1.4
  kvt_cdf_gev_Pinv@@KVT_1.4
  kvt_cdf_gev_Qinv@@KVT_1.4
  kvt_cdf_gev_lnPinv@@KVT_1.4
  kvt_cdf_gev_lnQinv@@KVT_1.4
  kvt_cdf_gev_P_array@@KVT_1.4
  kvt_cdf_gev_Q_array@@KVT_1.4
  kvt_cdf_gev_lnP_array@@KVT_1.4
  kvt_cdf_gev_lnQ_array@@KVT_1.4
  kvt_cdf_gev_pdf_array@@KVT_1.4
  kvt_cdf_gev_lnpdf_array@@KVT_1.4
  kvt_cdf_gev_hazard_array@@KVT_1.4
  kvt_cdf_gev_Pinv_array@@KVT_1.4
  kvt_cdf_gev_Qinv_array@@KVT_1.4
  kvt_cdf_gev_lnPinv_array@@KVT_1.4
  kvt_cdf_gev_lnQinv_array@@KVT_1.4
  kvt_cdf_gev_P_array_ab@@KVT_1.4
  kvt_cdf_gev_Q_array_ab@@KVT_1.4
  kvt_cdf_gev_lnP_array_ab@@KVT_1.4
  kvt_cdf_gev_lnQ_array_ab@@KVT_1.4
  kvt_cdf_gev_pdf_array_ab@@KVT_1.4
  kvt_cdf_gev_lnpdf_array_ab@@KVT_1.4
  kvt_cdf_gev_hazard_array_ab@@KVT_1.4
  kvt_cdf_gev_Pinv_array_ab@@KVT_1.4
  kvt_cdf_gev_Qinv_array_ab@@KVT_1.4
  kvt_cdf_gev_lnPinv_array_ab@@KVT_1.4
  kvt_cdf_gev_lnQinv_array_ab@@KVT_1.4
  kvt_fit_gumbel1_exact_interval@@KVT_1.4
  kvt_fit_gumbel1_exceedance@@KVT_1.4
  kvt_fit_design_probability@@KVT_1.4
  kvt_fit_gumbel1_ns_mle@@KVT_1.4
  kvt_fit_ns_compare@@KVT_1.4
  kvt_fit_gumbel1_ns_return_level@@KVT_1.4
  kvt_fit_gumbel1_ns_residuals@@KVT_1.4)
set(expected_nodes KVT_1.0 KVT_1.1<KVT_1.0 KVT_1.2<KVT_1.1 KVT_1.3<KVT_1.2 KVT_1.4<KVT_1.3)

# Runs readelf with the given options on a file and puts its output in
# out_var, or fails.
function(inspect out_var file)
  execute_process(COMMAND ${READELF} -W ${ARGN} ${file}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "${READELF} ${ARGN} failed on ${file}: ${err}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

if(NOT READELF)
  message(FATAL_ERROR "set READELF")
endif()

if(LIBRARY)
  # Defined dynamic symbols, as name@@node.  The nodes themselves appear as
  # absolute symbols and are checked from the version definitions instead.
  inspect(syms ${LIBRARY} --dyn-syms)
  string(REGEX MATCHALL "[^\n]+" lines "${syms}")
  set(ours "")
  set(rows 0)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^ *[0-9]+: [0-9a-f]+ +(0x[0-9a-f]+|[0-9]+) ([A-Z_]+) +([A-Z_]+) +[A-Z_]+ +([A-Z0-9]+) +(.*)$")
      continue()
    endif()
    math(EXPR rows "${rows} + 1")
    set(type ${CMAKE_MATCH_2})
    set(bind ${CMAKE_MATCH_3})
    set(ndx ${CMAKE_MATCH_4})
    # Local section symbols (.init, .data) that some linkers, aarch64's among
    # them, put in .dynsym bind nothing for a caller.
    if(bind STREQUAL "LOCAL" AND type STREQUAL "SECTION")
      continue()
    endif()
    string(REGEX REPLACE " \\([0-9]+\\)$" "" name "${CMAKE_MATCH_5}")
    if(ndx STREQUAL "UND" OR name MATCHES "^(_init|_fini|_edata|_end|__bss_start)$")
      continue()
    endif()
    # shown as KVT_1.0, or as KVT_1.0@@KVT_1.0 by some linkers
    if(ndx STREQUAL "ABS" AND name MATCHES "^(KVT_[0-9.]+)(@@(KVT_[0-9.]+))?$"
       AND (NOT CMAKE_MATCH_2 OR CMAKE_MATCH_3 STREQUAL CMAKE_MATCH_1))
      continue()
    endif()
    if(NOT type STREQUAL "FUNC")
      message(FATAL_ERROR "${LIBRARY} exports a ${type}, not a function: ${name}")
    endif()
    list(APPEND ours ${name})
  endforeach()
  if(rows EQUAL 0)
    message(FATAL_ERROR "no symbol rows understood in readelf --dyn-syms output:\n${syms}")
  endif()
  list(SORT ours)
  list(SORT expected_exports)
  if(NOT ours STREQUAL expected_exports)
    message(FATAL_ERROR "exported symbols: ${ours}\nwant: ${expected_exports}")
  endif()

  # Version definitions other than the base (the SONAME), as node or
  # node<parent.
  inspect(vers ${LIBRARY} --version-info)
  set(lines "")
  if(vers MATCHES "Version definition section[^\n]*\n[^\n]*\n(( +[0-9a-fx]+:[^\n]*\n)*)")
    string(REGEX MATCHALL "[^\n]+" lines "${CMAKE_MATCH_1}")
  endif()
  set(nodes "")
  foreach(line IN LISTS lines)
    if(line MATCHES "Flags: BASE")
      continue()
    elseif(line MATCHES "Name: ([^ ]+)$")
      list(APPEND nodes ${CMAKE_MATCH_1})
    elseif(line MATCHES "Parent 1: ([^ ]+)$" AND nodes)
      list(POP_BACK nodes last)
      list(APPEND nodes "${last}<${CMAKE_MATCH_1}")
    else()
      message(FATAL_ERROR "version definition not understood: ${line}")
    endif()
  endforeach()
  if(NOT nodes STREQUAL expected_nodes)
    message(FATAL_ERROR "version nodes: '${nodes}', want '${expected_nodes}'")
  endif()

  inspect(dyn ${LIBRARY} --dynamic)
  string(REGEX MATCHALL "\\(NEEDED\\) +Shared library: \\[[^]]*\\]" needed "${dyn}")
  foreach(n IN LISTS needed)
    if(NOT n MATCHES "\\[lib(m|c)\\.so\\.[0-9]+\\]$")
      message(FATAL_ERROR "unexpected dependency: ${n}")
    endif()
  endforeach()
  string(REGEX MATCH "\\(SONAME\\) +Library soname: \\[[^]]*\\]" soname "${dyn}")
  if(NOT soname MATCHES "\\[libkvt\\.so\\.1\\]$")
    message(FATAL_ERROR "SONAME is '${soname}', want libkvt.so.1")
  endif()
  message(STATUS "exports: ${ours}; nodes: ${nodes}; ${needed}; ${soname}")
endif()

foreach(object IN LISTS OBJECTS)
  # Sections: name, size and flags.  W is writable, T thread-local.
  inspect(sections ${object} --section-headers)
  string(REGEX MATCHALL "[^\n]+" lines "${sections}")
  set(text_seen OFF)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^ *\\[ *[0-9]+\\] ([^ ]+) +[A-Z_0-9]+ +[0-9a-f]+ [0-9a-f]+ ([0-9a-f]+) [0-9a-f]+ +([A-Za-z]*) +[0-9]+ +[0-9]+ +[0-9]+$")
      continue()
    endif()
    set(name ${CMAKE_MATCH_1})
    set(size ${CMAKE_MATCH_2})
    set(flags ${CMAKE_MATCH_3})
    if(name MATCHES "^\\.text")
      set(text_seen ON)
    endif()
    # Tables of function pointers (the array functions' entries): written
    # by the dynamic linker's relocations only, then read-only (RELRO).
    if(name MATCHES "^\\.data\\.rel\\.ro")
      continue()
    endif()
    # The one exception: the array functions' choice of path, a single
    # pointer written once (atomically) at their first call.
    if(object MATCHES "gumbel1_array\\.cpp\\.o$" AND name STREQUAL ".bss" AND flags STREQUAL "WA"
       AND size MATCHES "^0*[48]$") # a pointer, 4 bytes on 32-bit targets
      continue()
    endif()
    if(flags MATCHES "[WT]" AND NOT size MATCHES "^0+$")
      message(FATAL_ERROR "${object} holds writable or thread-local data: "
        "section ${name}, 0x${size} bytes, flags ${flags}")
    endif()
  endforeach()
  if(NOT text_seen)
    message(FATAL_ERROR "no .text section understood in readelf --section-headers output:\n${sections}")
  endif()

  # Common symbols have no section until link time; thread-local symbols are
  # caught by their section above, and by their type here.
  inspect(syms ${object} --syms)
  string(REGEX MATCHALL "[^\n]+" lines "${syms}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^ *[0-9]+: [0-9a-f]+ +(0x[0-9a-f]+|[0-9]+) (TLS +[A-Z_]+ +[A-Z_]+ +[A-Z0-9]+|[A-Z_]+ +[A-Z_]+ +[A-Z_]+ +COM) +(.*)$")
      message(FATAL_ERROR "${object} holds writable or thread-local data: symbol ${CMAKE_MATCH_3}")
    endif()
  endforeach()
endforeach()
