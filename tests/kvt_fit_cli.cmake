# SPDX-License-Identifier: MIT
# The kvt-fit program: options, input handling, errors and exit statuses,
# the JSON form (valid JSON with the documented keys, every number read back
# as the library's double by CHECKER).
#
#   cmake -DPROGRAM=kvt-fit -DCHECKER=kvt_fit_json_check -DSERIES=ocmulgee.csv
#         -DWORK=dir [-DEMULATOR=...] -P kvt_fit_cli.cmake
file(MAKE_DIRECTORY ${WORK})
set(failures "")

# run(NAME STATUS STDOUT_REGEX STDERR_REGEX INPUT ARGS...): INPUT is the text
# fed on standard input ("" for none); STDOUT_REGEX "^$" asks for no output.
function(run name status out_regex err_regex input)
  set(in_file ${WORK}/${name}.in)
  file(WRITE ${in_file} "${input}")
  execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGN}
    INPUT_FILE ${in_file} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  set(bad "")
  if(NOT rc STREQUAL status)
    string(APPEND bad " exit status ${rc}, want ${status};")
  endif()
  if(NOT out MATCHES "${out_regex}")
    string(APPEND bad " stdout does not match '${out_regex}';")
  endif()
  if(NOT err MATCHES "${err_regex}")
    string(APPEND bad " stderr does not match '${err_regex}';")
  endif()
  if(bad)
    set(failures "${failures}\n${name}:${bad}\n  stdout: ${out}\n  stderr: ${err}" PARENT_SCOPE)
  endif()
  set(last_out "${out}" PARENT_SCOPE)
endfunction()

set(values "# annual maxima\n\n12.5\n 14 \n9.75\n\n# gap\n21\n0x1p4\n11\n")
set(csv "year,\"flow, m3/s\",stage\n2001,120,3.1\n2002,95.5,2.9\n# note\n\n2003,210,4.0\n2004,130,3.3\n")

run(help 0 "^Usage: kvt-fit .*--return-periods.*Exit status" "^$" "" --help)
run(version 0 "^kvt-fit \\(kvt\\) [0-9]+\\.[0-9]+\\.[0-9]+\n$" "^$" "" --version)
run(values_stdin 0 "maximum likelihood to 6 values.*mu .*beta .*Return levels.*1000 " "^$" "${values}")
run(values_dash 0 "maximum likelihood to 6 values" "^$" "${values}" -)
run(values_file 0 "L-moments to 40 values" "^$" "" --method lmom --column macon ${SERIES})
run(csv_by_name 0 "to 4 values" "^$" "${csv}" --column "flow, m3/s")
run(csv_by_number 0 "to 4 values" "^$" "${csv}" --column 3)
run(csv_option_equals 0 "to 4 values" "^$" "${csv}" --column=stage --level=0.9)
run(periods 0 "\n  5 .*\n  50 .*\n  2.5 " "^$" "${values}" --return-periods 5,50,2.5)
run(no_intervals 0 "std. error *\n" "^$" "${values}" --intervals none)

# Errors: exit 2, nothing on standard output, the line named.
run(bad_line 2 "^$" "^kvt-fit: \\(standard input\\):4: not a finite number: '1,5'\n$" "1\n2\n\n1,5\n3\n")
run(bad_line_file 2 "^$" "^kvt-fit: .*/bad_line_file.in:2: not a finite number: 'abc'" "1\nabc\n3\n" ${WORK}/bad_line_file.in)
run(nan_value 2 "^$" ":3: not a finite number: 'nan'" "1\n2\nnan\n")
run(inf_value 2 "^$" ":1: not a finite number: '-inf'" "-inf\n2\n3\n")
run(overflow_value 2 "^$" ":2: not a finite number: '1e999'" "1\n1e999\n3\n")
run(trailing_text 2 "^$" ":1: not a finite number: '4 m'" "4 m\n2\n")
run(csv_bad_field 2 "^$" ":3: not a finite number: ''" "a,b\n1,2\n3,\n4,5\n" --column b)
run(csv_short_row 2 "^$" ":3: no field 3" "a,b,c\n1,2,3\n4,5\n" --column c)
run(csv_no_column 2 "^$" ":1: no column 'depth' in the header" "${csv}" --column depth)
run(csv_column_zero 2 "^$" "no column '0'" "${csv}" --column 0)
run(header_without_column 2 "^$" ":1: not a finite number: 'year,\"flow, m3/s\",stage'" "${csv}")
run(too_few 2 "^$" "cannot fit 1 values: the sample has fewer than two observations" "5\n")
run(empty 2 "^$" "cannot fit 0 values" "# nothing\n")
run(all_equal 2 "^$" "all values are equal" "3\n3\n3\n")
run(missing_file 2 "^$" "^kvt-fit: ${WORK}/none.csv: No such file or directory\n$" "" ${WORK}/none.csv)
run(two_files 2 "^$" "more than one input file.*--help" "" a b)
run(bad_method 2 "^$" "--method: 'mom' is neither mle nor lmom" "" --method mom)
run(bad_level 2 "^$" "--level: '1' is not in \\(0, 1\\)" "" --level 1)
run(bad_level_text 2 "^$" "--level: 'high'" "" --level high)
run(bad_period 2 "^$" "--return-periods: '1' is not a return period > 1" "" --return-periods 10,1)
run(bad_period_text 2 "^$" "--return-periods: 'x'" "" --return-periods x)
run(bad_intervals 2 "^$" "--intervals: 'all'" "" --intervals all)
run(missing_value 2 "^$" "option '--level' needs a value" "" --level)
run(unknown_option 2 "^$" "unknown option '--verbose'" "" --verbose)
run(flag_with_value 2 "^$" "option '--json' takes no value" "" --json=yes)

# JSON: valid, with the documented keys and nulls, every number the library's.
foreach(json_case "mle;3;both" "mle;0;none" "mle;1;delta" "lmom;3;both" "lmom;2;profile")
  list(GET json_case 0 method)
  list(GET json_case 1 bits)
  list(GET json_case 2 intervals)
  run(json_${method}_${intervals} 0 "^{.*}\n$" "^$" "" --json --method ${method}
    --intervals ${intervals} --column 3 ${SERIES})
  set(out "${last_out}")
  string(JSON kind ERROR_VARIABLE json_error TYPE "${out}" cov)
  if(json_error OR NOT kind STREQUAL "ARRAY")
    string(APPEND failures "\njson_${method}_${intervals}: not JSON with a cov array: ${json_error}")
    continue()
  endif()
  string(JSON levels LENGTH "${out}" return_levels)
  string(JSON profile TYPE "${out}" return_levels 0 profile)
  string(JSON delta TYPE "${out}" return_levels 3 delta)
  string(JSON n GET "${out}" n)
  set(want_profile NULL)
  if(method STREQUAL "mle" AND bits GREATER_EQUAL 2)
    set(want_profile ARRAY)
  endif()
  set(want_delta NULL)
  if(bits EQUAL 1 OR bits EQUAL 3)
    set(want_delta ARRAY)
  endif()
  if(NOT levels EQUAL 4 OR NOT n EQUAL 40 OR NOT profile STREQUAL want_profile
     OR NOT delta STREQUAL want_delta)
    string(APPEND failures "\njson_${method}_${intervals}: levels ${levels}, n ${n}, "
      "profile ${profile} (want ${want_profile}), delta ${delta} (want ${want_delta})")
  endif()
  file(WRITE ${WORK}/${method}_${intervals}.json "${out}")
  execute_process(COMMAND ${EMULATOR} ${CHECKER} ${WORK}/${method}_${intervals}.json ${SERIES} 3
      ${method} ${bits}
    OUTPUT_VARIABLE check_out RESULT_VARIABLE check_rc)
  if(NOT check_rc EQUAL 0)
    string(APPEND failures "\njson_${method}_${intervals}: read-back: ${check_out}")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "kvt-fit:${failures}")
endif()
message(STATUS "kvt-fit: all cases passed")
