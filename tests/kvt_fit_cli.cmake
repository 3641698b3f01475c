# SPDX-License-Identifier: MIT
# The kvt-fit program: options, input handling, errors and exit statuses,
# the JSON form (valid JSON with the documented keys, every number read back
# as the library's double by CHECKER).
#
#   cmake -DPROGRAM=kvt-fit -DCHECKER=kvt_fit_json_check -DSERIES=ocmulgee.csv
#         -DWORK=dir [-DEMULATOR=...] -P kvt_fit_cli.cmake
file(MAKE_DIRECTORY ${WORK})
set(failures "")

# invoke(NAME INPUT ARGS...): runs the program with ARGS on INPUT, the text
# fed on standard input as a regular file, or through a pipe where the
# caller has set `feed` to "pipe"; sets rc, out and err, and result (the
# three together) in the caller's scope.
function(invoke name input)
  set(in_file ${WORK}/${name}.in)
  file(WRITE ${in_file} "${input}")
  if(feed STREQUAL "pipe")
    execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${in_file} COMMAND ${EMULATOR} ${PROGRAM} ${ARGN}
      OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  else()
    execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGN}
      INPUT_FILE ${in_file} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  endif()
  set(rc "${rc}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
  set(result "exit status ${rc}\n  stdout: ${out}\n  stderr: ${err}" PARENT_SCOPE)
endfunction()

# run(NAME STATUS STDOUT_REGEX STDERR_REGEX INPUT ARGS...): INPUT as for
# invoke; STDOUT_REGEX "^$" asks for no output.
function(run name status out_regex err_regex input)
  invoke(${name} "${input}" ${ARGN})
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
  set(result "${result}" PARENT_SCOPE)
endfunction()

# run_like(NAME WANT INPUT ARGS...): as invoke, and the result must be WANT,
# the result of another case.
function(run_like name want input)
  invoke(${name} "${input}" ${ARGN})
  if(NOT result STREQUAL want)
    set(failures "${failures}\n${name}: got\n  ${result}\nwant\n  ${want}" PARENT_SCOPE)
  endif()
endfunction()

# regex_quote(OUT TEXT): a regular expression that matches TEXT alone.
function(regex_quote out text)
  string(REGEX REPLACE "([][+*?.^$()|\\\\{}])" "\\\\\\1" quoted "${text}")
  set(${out} "${quoted}" PARENT_SCOPE)
endfunction()

# cut_case(CASE VAR...): CASE cut at '|' into the VARs (the last takes the
# rest), with no list semantics, so that fields may hold ';'; '@' in a field
# stands for '|'.
function(cut_case text)
  set(vars ${ARGN})
  list(LENGTH vars count)
  math(EXPR last "${count} - 1")
  foreach(k RANGE ${last})
    list(GET vars ${k} var)
    if(k EQUAL last)
      set(piece "${text}")
    else()
      string(FIND "${text}" "|" bar)
      string(SUBSTRING "${text}" 0 ${bar} piece)
      math(EXPR bar "${bar} + 1")
      string(SUBSTRING "${text}" ${bar} -1 text)
    endif()
    string(REPLACE "@" "|" piece "${piece}")
    set(${var} "${piece}" PARENT_SCOPE)
  endforeach()
endfunction()

set(values "# annual maxima\n\n12.5\n 14 \n9.75\n\n# gap\n21\n0x1p4\n11\n")
set(csv "year,\"flow, m3/s\",stage\n2001,120,3.1\n2002,95.5,2.9\n# note\n\n2003,210,4.0\n2004,130,3.3\n")

run(help 0 "^Usage: kvt-fit .*--return-periods.*Exit status" "^$" "" --help)
run(version 0 "^kvt-fit \\(kvt\\) [0-9]+\\.[0-9]+\\.[0-9]+\n$" "^$" "" --version)
run(values_stdin 0 "maximum likelihood to 6 values.*mu .*beta .*Return levels.*1000 " "^$" "${values}")
run(values_dash 0 "maximum likelihood to 6 values" "^$" "${values}" -)
run(values_file 0 "L-moments to 40 values" "^$" "" --method lmom --column macon ${SERIES})

# The GEV model: its JSON members in order, the test's verdict in words, the
# L-moment fit without a test, and a model that does not exist.
run(gev_json 0
  "^{\"model\": \"gev\", \"method\": \"mle\", \"n\": 40,.*\"xi\": -0\\.0362368.*\"parameter_order\": \\[\"mu\", \"sigma\", \"xi\"\\], \"cov\": \\[\\[[^]]*\\], \\[[^]]*\\], \\[[^]]*\\]\\], \"return_levels\": \\[.*\"tests\": {\"gumbel_vs_gev\": {\"deviance\": 0\\.048522733[0-9]*, \"df\": 1, \"p_value\": 0\\.825654[0-9]*}}, \"aic\": {\"gumbel\": 347\\.308377[0-9]*, \"gev\": 349\\.25985[0-9]*}}\n$"
  "^$" "" --json --model gev --column hawkinsville ${SERIES})
run(gev_table 0 "GEV fit by maximum likelihood to 40 values.*no evidence against the Gumbel law at the 5% level"
  "^$" "" --model gev --column hawkinsville ${SERIES})
run(gev_lmom 0 "^{\"model\": \"gev\", \"method\": \"lmom\".*\"tests\": null, \"aic\": null}" "^$" ""
  --json --model gev --method lmom --column macon ${SERIES})
run(gumbel_model_key 0 "^{\"model\": \"gumbel\", \"method\": \"mle\"" "^$" "" --json --column macon ${SERIES})
run(model_bad 2 "^$" "--model: 'weibull' is neither gumbel nor gev" "" --model weibull)
run(gev_few_values 2 "^$" "fewer than three distinct values" "1\n2\n1\n2\n" --model gev)

# The goodness-of-fit tests: the four under "tests" in JSON, each with its
# statistic, p-value and its error, the same for the same run; in the table;
# refused for the GEV, for weights, and without --gof.
set(p "0\\.[0-9]+|1")
run(gof_json 0
  "\"tests\": {\"anderson_darling\": {\"statistic\": [0-9.e-]+, \"p_value\": (${p}), \"p_value_error\": [0-9.e-]+}, \"cramer_von_mises\": {[^}]*}, \"kolmogorov_smirnov\": {[^}]*}, \"ppcc\": {\"statistic\": 0\\.9[0-9]*, [^}]*}, \"replicates\": 300}}\n$"
  "^$" "" --json --gof --gof-replicates 300 --column macon ${SERIES})
set(gof_first "${result}")
run_like(gof_again "${gof_first}" "" --json --gof --gof-replicates 300 --column macon ${SERIES})
run(gof_table 0 "Goodness of fit .*from 300 simulated samples.*Anderson-Darling A\\^2 .*probability-plot correlation r"
  "^$" "" --gof --gof-replicates 300 --column macon ${SERIES})
run(gof_gev 2 "^$" "--gof tests the Gumbel fit" "" --gof --model gev --column macon ${SERIES})

# The exact intervals: a pair per return level around the level, in the
# table beside the others; not for the GEV nor with weights.
run(exact_json 0 "\"return_levels\": \\[{\"T\": 100, \"q\": 0\\.01, \"x\": 104\\.7758[0-9]*, [^]]*\"exact\": \\[8[0-9.]+, 1[0-9][0-9.]+\\]}\\], \"parameter_intervals\": {\"mu\": {\"delta\": null, \"profile\": null, \"exact\": \\[2[0-9.]+, 3[0-9.]+\\]}, \"beta\": {\"delta\": null, \"profile\": null, \"exact\": \\[1[0-9.]+, 2[0-9.]+\\]}}}\n$"
  "^$" "" --json --intervals exact --return-periods 100 --column macon ${SERIES})
run(exact_table 0 "delta low .*profile low .*exact low .*exact high" "^$" ""
  --intervals all --column macon ${SERIES})
run(exact_gev 2 "^$" "--intervals exact and all are for the Gumbel fit" "" --intervals exact --model gev)

# The return periods of given levels and a design life: a level above the
# return level of T = 100 has a return period above 100, and the design
# level of risk 1 - (1 - 0.01)^1 in one block is the 100-block level.
run(levels_json 0 "\"levels\": \\[{\"x\": 110, \"q\": 0\\.00[0-9]+, \"ln_q\": -[0-9.]+, \"T\": 1[0-9][0-9]\\.[0-9]+, \"se\": [0-9.]+, \"delta\": \\[[0-9.]+, [0-9.]+\\], \"profile\": null, \"exact\": \\[[0-9.]+, [0-9.]+\\]}\\]"
  "^$" "" --json --levels 110 --return-periods 100 --column macon ${SERIES})
run(design_json 0 "\"design_life\": {\"blocks\": 1, \"risk\": 0\\.01, \"q\": 0\\.01, \"x\": 104\\.7758[0-9]*, .*\"exact\": \\[[0-9.]+, [0-9.]+\\]}}\n$"
  "^$" "" --json --design-life 1 --risk 0.01 --return-periods 100 --column macon ${SERIES})
run(design_table 0 "Return periods of given levels .*risk within 50 blocks.*Design life: the level exceeded with probability 0\\.1 within 50 blocks"
  "^$" "" --levels 66.2 --design-life 50 --column macon ${SERIES})
run(risk_alone 2 "^$" "--risk needs --design-life" "" --risk 0.1)
run(design_life_bad 2 "^$" "--design-life: '0\\.5' is not a number of blocks >= 1" "" --design-life 0.5)


run(gof_replicates_alone 2 "^$" "--gof-replicates needs --gof" "" --gof-replicates 10)
run(gof_replicates_bad 2 "^$" "--gof-replicates: '0' is not a whole number" "" --gof --gof-replicates 0)
run(csv_by_name 0 "to 4 values" "^$" "${csv}" --column "flow, m3/s")
run(csv_by_number 0 "to 4 values" "^$" "${csv}" --column 3)
run(csv_option_equals 0 "to 4 values" "^$" "${csv}" --column=stage --level=0.9)
run(periods 0 "\n  5 .*\n  50 .*\n  2.5 " "^$" "${values}" --return-periods 5,50,2.5)
run(no_intervals 0 "std. error *\n" "^$" "${values}" --intervals none)

# Errors: exit 2, nothing on standard output, the line named.
run(bad_line 2 "^$" "^kvt-fit: \\(standard input\\):4: not a finite number: '1,5'\n$" "1\n2\n\n1,5\n3\n")
run(bad_line_file 2 "^$" "^kvt-fit: .*/bad_line_file.in:2: not a finite number: 'abc'" "1\nabc\n3\n" ${WORK}/bad_line_file.in)
run(nan_value 2 "^$" ":3: missing value 'nan' \\(--na error\\)\n$" "1\n2\nnan\n" --na error)
run(inf_value 2 "^$" ":1: not a finite number: '-inf'" "-inf\n2\n3\n")
run(overflow_value 2 "^$" ":2: not a finite number: '1e999'" "1\n1e999\n3\n")
run(trailing_text 2 "^$" ":1: not a finite number: '4 m'" "4 m\n2\n")
run(csv_bad_field 2 "^$" ":3: field 2: missing value '' \\(--na error\\)\n$" "a,b\n1,2\n3,\n4,5\n" --column b --na error)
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
run(bad_intervals 2 "^$" "--intervals: 'every' is not both, delta, profile, exact, all or none" "" --intervals every)
run(missing_value 2 "^$" "option '--level' needs a value" "" --level)
run(unknown_option 2 "^$" "unknown option '--verbose'" "" --verbose)
run(unknown_short_option 2 "^$" "unknown option '-x'" "" -x)
run(flag_with_value 2 "^$" "option '--json' takes no value" "" --json=yes)

# Delimiters: comma, semicolon and tab found from the header (the most
# frequent outside quotes), any of them and '|' by --delimiter; each file
# below holds the stage column of ${csv} and must give what it gives.  A
# tab-separated row may start with an empty field.  The fixture is as a
# spreadsheet saves "CSV UTF-8" with ';' as list separator: a byte-order
# mark before the first column's name, CR LF line ends.
string(ASCII 9 tab)
run(delimiter_comma 0 "\"n\": 4," "^$" "${csv}" --json --column stage)
set(want "${result}")
foreach(d_case
    "semicolon|year;\"flow, m3/s\";stage\n2001;120;3.1\n2002;95.5;2.9\n2003;210;4.0\n2004;130;3.3\n|"
    "semicolon_given|year;flow;stage\n2001;120;3.1\n2002;95.5;2.9\n2003;210;4.0\n2004;130;3.3\n|semicolon"
    "tab|year${tab}flow${tab}stage\n${tab}120${tab}3.1\n2002${tab}${tab}2.9\n${tab}${tab}4.0\n2004${tab}130${tab}3.3\n|"
    "tab_given|year${tab}flow${tab}stage\n2001${tab}120${tab}3.1\n2002${tab}95.5${tab}2.9\n2003${tab}210${tab}4.0\n2004${tab}130${tab}3.3\n|tab"
    "pipe_given|year@flow@stage\n2001@120@3.1\n2002@95.5@2.9\n2003@210@4.0\n2004@130@3.3\n|pipe"
    "pipe_char_given|year@flow@stage\n2001@120@3.1\n2002@95.5@2.9\n2003@210@4.0\n2004@130@3.3\n|@"
    "tab_char_given|year${tab}flow${tab}stage\n2001${tab}120${tab}3.1\n2002${tab}95.5${tab}2.9\n2003${tab}210${tab}4.0\n2004${tab}130${tab}3.3\n|${tab}"
    "comma_given|year,flow,stage\n2001,120,3.1\n2002,95.5,2.9\n2003,210,4.0\n2004,130,3.3\n|,"
    "comma_in_quotes|\"year;flow\",stage\n2001,3.1\n2002,2.9\n2003,4.0\n2004,3.3\n|")
  cut_case("${d_case}" d_name d_text d_given)
  if(d_given STREQUAL "")
    run_like(delimiter_${d_name} "${want}" "${d_text}" --json --column stage)
  else()
    run_like(delimiter_${d_name} "${want}" "${d_text}" --json --column stage "--delimiter=${d_given}")
  endif()
endforeach()
run(bom 0 "\"n\": 4," "^$" "" --json --column level ${CMAKE_CURRENT_LIST_DIR}/kvt_fit_bom.csv)
run_like(bom_by_number "${result}" "" --json --column 1 ${CMAKE_CURRENT_LIST_DIR}/kvt_fit_bom.csv)
run_like(bom_same_as_plain "${result}" "level\n3.1\n2.9\n4.0\n3.3\n" --json --column level)
run_like(bom_values "${result}" "3.1\n2.9\n4.0\n3.3\n" --json)

# A column not in the header: the message lists the columns as read and the
# delimiter they were split at, which shows a wrong delimiter.
foreach(col_case
    "depth|${csv}||3 columns split at ',': 'year', 'flow, m3/s', 'stage'"
    "level|year;level\n1;2\n2;3\n|comma|1 column split at ',': 'year;level'"
    "Level|year;level\n1;2\n2;3\n||2 columns split at ';': 'year', 'level'"
    "4|a${tab}b\n1${tab}2\n||2 columns split at tab: 'a', 'b'")
  cut_case("${col_case}" col_name col_text col_given col_msg)
  regex_quote(col_re "no column '${col_name}' in the header, which has ${col_msg}")
  set(col_args --column ${col_name})
  if(NOT col_given STREQUAL "")
    list(APPEND col_args --delimiter ${col_given})
  endif()
  run(no_column_${col_name} 2 "^$" "^kvt-fit: \\(standard input\\):1: ${col_re}\n$" "${col_text}" ${col_args})
endforeach()
run(utf16 2 "^$" "^kvt-fit: .*/kvt_fit_utf16.csv: UTF-16 text .*save it as UTF-8\n$" ""
  --column level ${CMAKE_CURRENT_LIST_DIR}/kvt_fit_utf16.csv)
set(i 0)
foreach(d "x" ",," "" "\"" " " "Tab" "space")
  math(EXPR i "${i} + 1")
  regex_quote(d_re "${d}")
  run(refuse_delimiter_${i} 2 "^$"
    "^kvt-fit: --delimiter: '${d_re}' is not ',', ';', a tab, '\\|' or comma, semicolon, tab, pipe\nTry" ""
    --column a "--delimiter=${d}")
endforeach()
run(delimiter_without_column 2 "^$" "^kvt-fit: --delimiter needs --column\nTry" "" --delimiter tab)
# ';' itself, given past the lists of this script, on a header where ',' is
# as frequent.
file(WRITE ${WORK}/semicolon.csv "year;flow,m3/s,x;stage\n2001;120;3.1\n2002;95.5;2.9\n2003;210;4.0\n2004;130;3.3\n")
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --json --column stage [[--delimiter=;]]
  ${WORK}/semicolon.csv OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT "exit status ${rc}\n  stdout: ${out}\n  stderr: ${err}" STREQUAL want)
  string(APPEND failures "\ndelimiter_semicolon_char: exit status ${rc}\n  stdout: ${out}\n  stderr: ${err}")
endif()
run(delimiter_tie 2 "^$" "no column 'stage' in the header, which has 3 columns split at ',': 'year;flow', 'm3/s', 'x;stage'\n$"
  "" --json --column stage ${WORK}/semicolon.csv)

# "--" ends the options: after it every argument is the file, even "-x" or
# "--json"; before it a name that starts with '-' is an unknown option.
file(WRITE ${WORK}/-data.csv "${csv}")
foreach(dash_case
    "0|to 4 values|^$|--column;stage;--;-data.csv"
    "0|^{.*\"n\": 4,|^$|--json;--column;2;--;-data.csv"
    "2|^$|^kvt-fit: unknown option '-data.csv' \\(a file whose name starts with '-' goes after '--'\\)\nTry|--column;stage;-data.csv"
    "2|^$|^kvt-fit: --json: No such file or directory\n$|--;--json"
    "2|^$|^kvt-fit: more than one input file\n|--;-data.csv;-data.csv")
  string(REPLACE "|" ";" dash_case "${dash_case}")
  list(POP_FRONT dash_case status out_re err_re)
  execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${dash_case} WORKING_DIRECTORY ${WORK}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc STREQUAL status OR NOT out MATCHES "${out_re}" OR NOT err MATCHES "${err_re}")
    string(APPEND failures "\nend_of_options ${dash_case}: exit status ${rc}\n  stdout: ${out}\n  stderr: ${err}")
  endif()
endforeach()
run(end_of_options_stdin 0 "^{" "^$" "1\n2\n3\n" --json -- -)

# Every input that cannot be read stops the program with the reason: exit 2,
# nothing on standard output.  A file that grants no reading and the sparse
# file bigger than the memory allowed are only tried where they show the
# fault (not as a user who reads every file, not under an emulator or a
# sanitizer, which need more address space).
regex_quote(work_re "${WORK}")
run(directory 2 "^$" "^kvt-fit: ${work_re}: Is a directory\n$" "" ${WORK})
execute_process(COMMAND ${EMULATOR} ${PROGRAM} INPUT_FILE ${WORK}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 2 OR NOT out STREQUAL "" OR NOT err STREQUAL "kvt-fit: (standard input): Is a directory\n")
  string(APPEND failures "\ndirectory_stdin: exit status ${rc}\n  stdout: ${out}\n  stderr: ${err}")
endif()
if(CMAKE_HOST_UNIX AND NOT EMULATOR)
  # Reading the process's own memory from address 0 fails with EIO.
  run(read_error 2 "^$" "^kvt-fit: /proc/self/mem: Input/output error\n$" "" /proc/self/mem)
  set(locked ${WORK}/locked.txt)
  file(WRITE ${locked} "1\n2\n3\n")
  file(CHMOD ${locked} PERMISSIONS OWNER_WRITE)
  execute_process(COMMAND sh -c "test -r \"$0\"" ${locked} RESULT_VARIABLE readable)
  if(NOT readable EQUAL 0)
    regex_quote(locked_re "${locked}")
    run(unreadable 2 "^$" "^kvt-fit: ${locked_re}: Permission denied\n$" "" ${locked})
  else()
    message(STATUS "kvt-fit: unreadable: not tried, this user reads every file")
  endif()
  file(REMOVE ${locked})
  # 1.5 GB that take no room, with 500 MB of address space (less than 2^31
  # bytes, the largest file a 32-bit build opens).
  set(limit "ulimit -v 500000 && exec \"$0\" \"$@\"")
  execute_process(COMMAND sh -c "${limit}" ${PROGRAM} --version OUTPUT_QUIET ERROR_QUIET
    RESULT_VARIABLE limit_rc)
  find_program(TRUNCATE truncate)
  if(limit_rc EQUAL 0 AND TRUNCATE)
    set(sparse ${WORK}/sparse.txt)
    file(REMOVE ${sparse})
    execute_process(COMMAND ${TRUNCATE} -s 1500M ${sparse})
    execute_process(COMMAND sh -c "${limit}" ${PROGRAM} ${sparse}
      OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
    file(REMOVE ${sparse})
    if(NOT rc EQUAL 2 OR NOT out STREQUAL "" OR NOT err STREQUAL "kvt-fit: ${sparse}: too large to be read into memory\n")
      string(APPEND failures "\ntoo_large: exit status ${rc}\n  stdout: ${out}\n  stderr: ${err}")
    endif()
  else()
    message(STATUS "kvt-fit: too_large: not tried, no address-space limit here")
  endif()
endif()

# Every input that can be read is read alike, whatever it is: the same
# values (more than one read's worth) as a regular file named or on
# standard input, through a pipe on standard input (with and without "-", and
# as /dev/stdin), from a named pipe, and with CR LF line ends.
string(REPEAT "${values}" 4000 many)
set(many_file ${WORK}/many.txt)
file(WRITE ${many_file} "${many}")
set(all_args --json --return-periods 100 --intervals delta)
run(kinds_file 0 "\"n\": 24000," "^$" "" ${all_args} ${many_file})
set(want "${result}")
run_like(kinds_stdin "${want}" "${many}" ${all_args})
string(REPLACE "\n" "\r\n" many_crlf "${many}")
run_like(kinds_crlf "${want}" "${many_crlf}" ${all_args})
set(feed pipe)
run_like(kinds_pipe "${want}" "${many}" ${all_args})
run_like(kinds_pipe_dash "${want}" "${many}" ${all_args} -)
if(CMAKE_HOST_UNIX)
  run_like(kinds_dev_stdin "${want}" "${many}" ${all_args} /dev/stdin)
endif()
unset(feed)
find_program(MKFIFO mkfifo)
if(CMAKE_HOST_UNIX AND MKFIFO)
  set(fifo ${WORK}/values.fifo)
  file(REMOVE ${fifo})
  execute_process(COMMAND ${MKFIFO} ${fifo})
  execute_process(COMMAND sh -c "cat \"$0\" > \"$1\"" ${many_file} ${fifo}
    COMMAND ${EMULATOR} ${PROGRAM} ${all_args} ${fifo}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
  file(REMOVE ${fifo})
  if(NOT "exit status ${rc}\n  stdout: ${out}\n  stderr: ${err}" STREQUAL want)
    string(APPEND failures "\nkinds_fifo: exit status ${rc}\n  stdout: ${out}\n  stderr: ${err}")
  endif()
endif()
# Standard input that is a regular file at an offset (a shell read its first
# line) is read from there, as it stands, not from the file's start.
if(CMAKE_HOST_UNIX AND NOT EMULATOR)
  set(offset_file ${WORK}/offset.txt)
  file(WRITE ${offset_file} "not a number\n${many}")
  execute_process(COMMAND sh -c "read -r first && exec \"$0\" \"$@\"" ${PROGRAM} ${all_args}
    INPUT_FILE ${offset_file} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  file(REMOVE ${offset_file})
  if(NOT "exit status ${rc}\n  stdout: ${out}\n  stderr: ${err}" STREQUAL want)
    string(APPEND failures "\nstdin_offset: exit status ${rc}\n  stdout: ${out}\n  stderr: ${err}")
  endif()
endif()
run(csv_lf 0 "\"n\": 4," "^$" "${csv}" --json --column stage)
string(REPLACE "\n" "\r\n" csv_crlf "${csv}")
run_like(csv_crlf "${result}" "${csv_crlf}" --json --column stage)

# The spellings of a number (kvt-fit(1), "Numbers"): one reader for data
# lines, CSV fields (plain and quoted) and option values.
#
# Accepted: "spelling|value", the value the shortest text of the double the
# spelling must read as, worked out by hand (hexadecimal digits, powers of
# two) and at the ends of the doubles with exact rational arithmetic: 2^-1075,
# half the smallest subnormal, lies between 2.4703282292062327e-324 and
# ...28e-324, and 2^1024 - 2^970, halfway from the largest double to 2^1024,
# between 1.7976931348623158e308 and ...59e308 (ties go to even: to 0 and to
# 2^1024).  The sample {spelling, 0} must give what {value, 0} gives, and
# that must be the library's fit to {strtod(value), 0} (CHECKER; the fit scales
# with the value, so that any other double shows), or, for {0, 0} (all equal),
# a subnormal value (no fit) and the largest double (no return level), a
# refusal of the fit, not of the number.  A value that is a return period is
# also given to --return-periods and must come back as "T" in the JSON.
string(ASCII 11 vt)
string(ASCII 12 ff)
set(cr "\r")
set(accepted
  "5|5" "+5|5" "-5|-5" "007|7" "5.|5" ".5|0.5" "+.5|0.5" "-.5e1|-5" "1.e2|100"
  "1e3|1000" "1E+3|1000" "25e-1|2.5" "2.5000000000000001|2.5"
  "0x10|16" "0X1P4|16" "0xff|255" "0xA.8p0|10.5" "+0x1.8p1|3" "-0x.8P1|-1" "0x1.|1" "0x1e|30" "0x1.8e|1.5546875"
  " \t+12.5\t |12.5" "\t-0x1p-2 |-0.25"
  "1.7976931348623158e308|1.7976931348623157e+308"
  "0x1.fffffffffffffp1023|1.7976931348623157e+308"
  "4.9e-324|5e-324" "2.4703282292062328e-324|5e-324" "0x1.8p-1075|5e-324"
  "2.4703282292062327e-324|0" "0x1p-1075|0" "1e-400|0" "-1e-400|-0")
set(fit_args --json --method lmom --intervals none)
set(i 0)
foreach(row IN LISTS accepted)
  math(EXPR i "${i} + 1")
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 spelling)
  list(GET row 1 value)
  invoke(accept_${i}_want "${value}\n0\n" ${fit_args})
  set(want "${result}")
  if(rc EQUAL 0)
    file(WRITE ${WORK}/accept_${i}.csv "x\n${value}\n0\n")
    file(WRITE ${WORK}/accept_${i}.json "${out}")
    execute_process(COMMAND ${EMULATOR} ${CHECKER} ${WORK}/accept_${i}.json ${WORK}/accept_${i}.csv 1
        lmom 0 OUTPUT_VARIABLE check_out RESULT_VARIABLE check_rc)
    if(NOT check_rc EQUAL 0)
      string(APPEND failures "\naccept_${i}_want: ${value}: ${check_out}")
    endif()
  elseif(NOT err MATCHES "^kvt-fit: (cannot fit 2 values|return period 10): ")
    string(APPEND failures "\naccept_${i}_want: ${result}")
  endif()
  run_like(accept_${i}_line "${want}" "${spelling}\n0\n" ${fit_args})
  run_like(accept_${i}_csv "${want}" "a,b,c\n1,${spelling},2\n3,0,4\n" ${fit_args} --column b)
  run_like(accept_${i}_quoted "${want}" "a,b\n1,\"${spelling}\"\n3,\"0\"\n" ${fit_args} --column 2)
  if(value MATCHES "^[1-9][0-9]*(\\.[0-9]+)?$" AND NOT value STREQUAL "1")
    regex_quote(value_re "${value}")
    run(accept_${i}_period 0 "\"T\": ${value_re}, " "^$" "1\n2\n" ${fit_args}
      "--return-periods=${spelling}")
  endif()
endforeach()

# Refused: each spelling as a data line, as a CSV field (plain and quoted),
# as the value of --level and in the list of --return-periods, with a
# message that names the line and field or the option and quotes it.
set(refused
  "+-5" "-+5" "++5" "--5" "+ 5" "- 5" "${vt}5" "${ff}5" "5${vt}" "5${ff}" "${cr}5"
  "+-0x10" "-+0x10" "0x" "0x-1" "0x+1" "0x 1" "0xp1" "0x." "0x1p" "0x1p+" "0x1.8p1.5"
  "0x0x1" "x10" "0x1g"
  "1e" "1e+" "1e-" "e5" "1 e5" "1e 5" "." "+" "-" ".e1" "1.2.3" "5 5" "1e5.5" "1d5"
  "0b101" "1_000" "5x"
  "inf" "-inf" "+nan" "infinity" "0xinf"
  "1e999" "-1e999" "1.7976931348623159e308" "0x1p1024" "0x1.fffffffffffff8p1023")
set(i 0)
foreach(spelling IN LISTS refused)
  math(EXPR i "${i} + 1")
  regex_quote(s_re "${spelling}")
  set(nan_re "not a finite number: '${s_re}'\n")
  run(refuse_${i}_line 2 "^$" "^kvt-fit: \\(standard input\\):2: ${nan_re}$" "1\n${spelling}\n2\n")
  run(refuse_${i}_csv 2 "^$" "^kvt-fit: \\(standard input\\):3: field 2: ${nan_re}$"
    "a,b\n1,2\n3,${spelling}\n" --column b)
  run(refuse_${i}_quoted 2 "^$" "^kvt-fit: \\(standard input\\):2: field 1: ${nan_re}$"
    "a\n\"${spelling}\"\n3\n" --column a)
  run(refuse_${i}_level 2 "^$" "^kvt-fit: --level: '${s_re}' is not a finite number\nTry" ""
    "--level=${spelling}")
  run(refuse_${i}_period 2 "^$" "^kvt-fit: --return-periods: '${s_re}' is not a finite number\nTry" ""
    "--return-periods=10,${spelling}")
endforeach()
run(level_plain 0 "^{" "^$" "1\n2\n" --json --level=0.9)
run_like(level_blanks "${result}" "1\n2\n" --json "--level= \t0.9\t ")
run(refuse_empty_level 2 "^$" "^kvt-fit: --level: '' is not a finite number\n" "" --level=)
run(refuse_empty_period 2 "^$" "^kvt-fit: --return-periods: '' is not a finite number\n" ""
  --return-periods=10,,100)

# The table's precision: --digits N significant digits (7 by default), the
# JSON in full whatever N.  For the series, mu and its standard error are
# the doubles 26.378346362281472892... and 2.841075820991935785... (exact
# decimal expansions of the library's doubles, which the JSON prints as
# 26.378346362281473 and 2.841075820991936), rounded here by hand.
foreach(digits_case
    "default|26.37835       2.841076" "7|26.37835       2.841076" "0x7|26.37835       2.841076"
    "1|3e+01        3" "3|26.4         2.84" "4|26.38        2.841"
    "17|26.378346362281473       2.8410758209919358")
  string(REPLACE "|" ";" digits_case "${digits_case}")
  list(GET digits_case 0 digits)
  list(GET digits_case 1 mu_row)
  set(digits_arg "")
  if(NOT digits STREQUAL "default")
    set(digits_arg --digits ${digits})
  endif()
  regex_quote(mu_re "${mu_row}")
  run(digits_${digits} 0 "
  mu       ${mu_re}
  beta " "^$" "" ${digits_arg} --column 3 ${SERIES})
  if(last_out MATCHES " 
")
    string(APPEND failures "
digits_${digits}: a line of the table ends in a blank:
${last_out}")
  endif()
endforeach()
run(digits_json 0 "^{" "^$" "" --json --column 3 ${SERIES})
run_like(digits_json_3 "${result}" "" --json --digits 3 --column 3 ${SERIES})
run_like(digits_json_17 "${result}" "" --json --digits=17 --column 3 ${SERIES})
foreach(digits 0 18 1.5 -3 1e9)
  run(refuse_digits_${digits} 2 "^$"
    "^kvt-fit: --digits: '${digits}' is not a whole number from 1 to 17\nTry" "" --digits ${digits})
endforeach()
run(refuse_digits_text 2 "^$" "^kvt-fit: --digits: 'seven' is not a finite number\nTry" "" --digits seven)
run(refuse_digits_empty 2 "^$" "^kvt-fit: --digits: '' is not a finite number\nTry" "" --digits=)

# Missing values (kvt-fit(1), "Missing values"), beside the numbers: each
# spelling as a data line, a CSV field (plain and quoted), skipped by
# default with the sample's fit and the count, refused by --na error with its
# message, and never a number for an option.
run(missing_none 0 "\"n\": 3, \"missing\": 0," "^$" "1\n2\n4\n" ${fit_args})
string(REPLACE "\"missing\": 0," "\"missing\": 1," want_one "${result}")
string(REPLACE "\"missing\": 0," "\"missing\": 2," want_two "${result}")
set(i 0)
foreach(spelling "NA" "NaN" "nan" " NA\t" "\tnan " "")
  math(EXPR i "${i} + 1")
  string(STRIP "${spelling}" shown)
  regex_quote(s_re "${shown}")
  set(na_re "missing value '${s_re}' \\(--na error\\)\n")
  if(NOT spelling STREQUAL "")
    run_like(missing_${i}_line "${want_one}" "1\n${spelling}\n2\n4\n" ${fit_args})
    run_like(missing_${i}_line_skip "${want_one}" "1\n${spelling}\n2\n4\n" ${fit_args} --na=skip)
    run(missing_${i}_line_error 2 "^$" "^kvt-fit: \\(standard input\\):2: ${na_re}$"
      "1\n${spelling}\n2\n4\n" --na error)
  endif()
  run_like(missing_${i}_csv "${want_two}" "a,b\n1,${spelling}\n3,1\n5,2\n7,${spelling}\n9,4\n"
    ${fit_args} --column b)
  run_like(missing_${i}_quoted "${want_one}" "a,b\n1,\"${spelling}\"\n3,1\n5,2\n9,4\n"
    ${fit_args} --column b)
  run(missing_${i}_csv_error 2 "^$" "^kvt-fit: \\(standard input\\):3: field 2: ${na_re}$"
    "a,b\n3,1\n1,${spelling}\n5,2\n" --column b --na error)
  regex_quote(raw_re "${spelling}")
  run(missing_${i}_level 2 "^$" "^kvt-fit: --level: '${raw_re}' is not a finite number\nTry" ""
    "--level=${spelling}")
endforeach()
run(missing_table 0 "^Gumbel \\(type 1\\) fit by maximum likelihood to 3 values \\(2 missing, skipped\\)\n"
  "^$" "NA\n1\n2\nNaN\n4\n")
run(missing_table_none 0 "^Gumbel \\(type 1\\) fit by maximum likelihood to 3 values\n" "^$" "1\n2\n4\n")
run(missing_all 2 "^$" "^kvt-fit: cannot fit 1 values: " "NA\n5\nNA\n")
run(refuse_na_policy 2 "^$" "^kvt-fit: --na: 'drop' is neither skip nor error\nTry" "" --na drop)

# Near the missing spellings but not one of them: refused as before, in
# either policy, as a line and as a field.
set(i 0)
foreach(spelling "na" "Na" "nA" "N A" "N/A" "NA NA" "NAN" "nAn" "-nan" "-NaN" "nan(1)" "NaN1" "NA5"
    "NULL" "None" "#N/A" "?")
  math(EXPR i "${i} + 1")
  regex_quote(s_re "${spelling}")
  set(nan_re "not a finite number: '${s_re}'\n")
  if(NOT spelling MATCHES "^#")
    run(near_missing_${i}_line 2 "^$" "^kvt-fit: \\(standard input\\):2: ${nan_re}$" "1\n${spelling}\n2\n")
  endif()
  run(near_missing_${i}_csv 2 "^$" "^kvt-fit: \\(standard input\\):3: field 2: ${nan_re}$"
    "a,b\n1,2\n3,${spelling}\n" --column b)
  run(near_missing_${i}_csv_error 2 "^$" "^kvt-fit: \\(standard input\\):3: field 2: ${nan_re}$"
    "a,b\n1,2\n3,${spelling}\n" --column b --na error)
endforeach()

# Weights from a column: frequency weights, so that a weighted sample is the
# repeated one (the library's fits agree with it to rounding, so the tables
# are compared at 6 digits, less their first lines, which must say what was
# fitted).  Weight 0 drops a value; a missing value or weight drops the row
# under --na skip and counts it once; the library's refusals come with its
# message, a bad weight with its line and field.
set(weighted "x,w\n12.5,2\n14,1\n9.75,3\n21,1\n16,1\n11,2\n")
set(repeated "12.5\n12.5\n14\n9.75\n9.75\n9.75\n21\n16\n11\n11\n")
foreach(w_case
    "weighted|${weighted}|--column;x;--weights;w|to 6 values of total weight 10\n"
    "by_number|${weighted}|--column;1;--weights;2|to 6 values of total weight 10\n"
    "zero|x,w\n12.5,2\n14,1\n9.75,3\n21,1\n16,1\n11,2\n40,0\n|--column;x;--weights;w|to 7 values of total weight 10\n"
    "missing|x,w\n12.5,2\n14,1\nNA,4\n9.75,3\n21,1\n16,NA\n,\n16,1\n11,2\n|--column;x;--weights;w|to 6 values of total weight 10 \\(3 missing, skipped\\)\n"
    "lmom|${weighted}|--method;lmom;--column;x;--weights;w|L-moments to 6 values of total weight 10\n")
  cut_case("${w_case}" w_name w_text w_args w_head)
  invoke(weights_${w_name} "${w_text}" --digits 6 ${w_args})
  set(w_result "${result}")
  set(r_args --digits 6)
  if(w_name STREQUAL "lmom")
    list(APPEND r_args --method lmom)
  endif()
  invoke(weights_${w_name}_repeated "${repeated}" ${r_args})
  string(REGEX REPLACE "^exit status 0\n  stdout: Gumbel [^\n]*\n" "" r_rest "${result}")
  string(REGEX REPLACE "^exit status 0\n  stdout: Gumbel [^\n]*${w_head}" "" w_rest "${w_result}")
  if(NOT w_rest STREQUAL r_rest OR w_rest STREQUAL w_result)
    string(APPEND failures "\nweights_${w_name}: got\n  ${w_result}\nwant, but for the first line,\n  ${result}")
  endif()
endforeach()
run(weights_json 0 "\"n\": 6, \"missing\": 0, \"weight\": 10," "^$" "${weighted}" --json --column x --weights w)
run(weights_json_plain 0 "\"n\": 10, \"missing\": 0, \"weight\": 10," "^$" "${repeated}" --json)
run(weights_missing_json 0 "\"n\": 3, \"missing\": 1, \"weight\": 4," "^$" "x,w\n1,1\n2,NA\n3,1\n4,2\n" ${fit_args} --column x --weights w)
string(REPLACE "\"missing\": 1," "\"missing\": 0," want "${last_out}")
run(weights_missing_same 0 "^" "^$" "x,w\n1,1\n3,1\n4,2\n" ${fit_args} --column x --weights w)
if(NOT last_out STREQUAL want)
  string(APPEND failures "\nweights_missing_same: ${last_out}\nwant\n  ${want}")
endif()
foreach(w_case
    "small|x,w\n1,0.5\n2,0.5\n3,0.5\n||^kvt-fit: cannot fit 3 values: the weights sum to less than 2"
    "negative|x,w\n1,1\n2,-1\n3,1\n||^kvt-fit: \\(standard input\\):3: field 2: a weight is negative, NaN or infinite\n$"
    "negative_after_missing|x,w\n1,1\nNA,1\n2,-1\n3,1\n||^kvt-fit: \\(standard input\\):4: field 2: a weight is negative"
    "text|x,w\n1,1\n2,two\n3,1\n||^kvt-fit: \\(standard input\\):3: field 2: not a finite number: 'two'\n$"
    "text_value_missing|x,w\n1,1\nNA,two\n3,1\n||^kvt-fit: \\(standard input\\):3: field 2: not a finite number: 'two'\n$"
    "inf|x,w\n1,1\n2,inf\n3,1\n||^kvt-fit: \\(standard input\\):3: field 2: not a finite number: 'inf'\n$"
    "missing_error|x,w\n1,1\n2,NA\n3,1\n|--na;error|^kvt-fit: \\(standard input\\):3: field 2: missing value 'NA' \\(--na error\\)\n$"
    "short_row|x,w\n1,1\n2\n3,1\n||^kvt-fit: \\(standard input\\):3: no field 2\n$"
    "no_column|x,w\n1,1\n||^kvt-fit: \\(standard input\\):1: no weight column 'weight' in the header, which has 2 columns split at ',': 'x', 'w'\n$")
  cut_case("${w_case}" w_name w_text w_args w_err)
  set(w_col w)
  if(w_name STREQUAL "no_column")
    set(w_col weight)
  endif()
  run(weights_${w_name} 2 "^$" "${w_err}" "${w_text}" --column x --weights ${w_col} ${w_args})
endforeach()
run(weights_without_column 2 "^$" "^kvt-fit: --weights needs --column\nTry" "1\n2\n" --weights w)
run(weights_empty 2 "^$" "^kvt-fit: --weights: empty name\nTry" "" --column x --weights=)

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

# A raw record: --time-column, --block, --min-coverage.  February of 2000
# (29 days, all present), 2001 (28 days, 5 missing: 23 / 28 = 0.82 kept) and
# 2004 (29 days, 6 missing: 23 / 29 = 0.793, dropped at 0.8, kept at 0.79);
# the value of day d is d, and 2001 ends on its largest at day 28.
set(record "date,flow\n")
foreach(y 2000 2001 2004)
  set(last 28)
  if(NOT y EQUAL 2001)
    set(last 29)
  endif()
  foreach(d RANGE 1 ${last})
    string(LENGTH "${d}" len)
    set(dd "${d}")
    if(len EQUAL 1)
      set(dd "0${d}")
    endif()
    set(v "${d}")
    if((y EQUAL 2001 AND d GREATER 2 AND d LESS 8) OR (y EQUAL 2004 AND d GREATER 23))
      set(v "")
    endif()
    string(APPEND record "${y}-02-${dd},${v}\n")
  endforeach()
endforeach()
# The maxima of each kept block, fitted as plain values, give the same
# estimates; `case|args|maxima`.
foreach(b_case
    "season_2|--block,season:2|29\n28\n"
    "season_2_lower|--block,season:2,--min-coverage,0.79|29\n28\n23\n")
  cut_case("${b_case}" b_name b_args b_max)
  string(REPLACE "," ";" b_args "${b_args}")
  run(blocks_${b_name} 0 "\"blocks\": {\"rule\": \"season:2\"" "^$" "${record}" --json --column flow --time-column date ${b_args})
  string(JSON b_mu GET "${last_out}" mu)
  run(blocks_${b_name}_plain 0 "" "^$" "${b_max}" --json)
  string(JSON want_mu GET "${last_out}" mu)
  if(NOT b_mu STREQUAL want_mu)
    string(APPEND failures "\nblocks_${b_name}: mu ${b_mu}, want ${want_mu} from the maxima")
  endif()
endforeach()
run(blocks_json_dropped 0 "\"step\": 1, \"used\": 2, \"dropped\": \\[{\"block\": 2002, \"coverage\": 0}, {\"block\": 2003, \"coverage\": 0}, {\"block\": 2004, \"coverage\": 0.793"
  "^$" "${record}" --json --column flow --time-column date --block season:2)
run(blocks_table 0 "fit by maximum likelihood to 2 block maxima \\(11 values of the record missing\\)\nBlocks \\(season:2, kept with coverage >= 0.8 .*\\): 2 used, 3 dropped\n  dropped: 2002 \\(0\\), 2003 \\(0\\), 2004 \\(0.793\\)\n"
  "^$" "${record}" --column flow --time-column date --block season:2)
# Labels: a water year by the year it ends in, a season across the year end
# by the year of its last month, off-season times outside any block; the
# largest value a millisecond before 2001, in 2000.
set(edges "when,x\n2000-09-30,5\n2000-10-01T00:00Z,7\n2000-12-31T23:59:59.999,1000\n2001-01-01,6\n2001-02-28,2\n2001-03-01,100\n2001-09-30,9\n2001-10-01,3\n2001-12-01T12:00,8\n")
foreach(e_case
    "water_year|water-year:10|5\n1000\n8\n"
    "year|year|1000\n100\n"
    "djf|season:DJF|1000\n8\n"
    "djf_numbers|season:12,1,2|1000\n8\n")
  cut_case("${e_case}" e_name e_rule e_max)
  run(blocks_${e_name} 0 "\"used\": " "^$" "${edges}" --json --column x --time-column when --block ${e_rule} --min-coverage 0)
  string(JSON e_mu GET "${last_out}" mu)
  run(blocks_${e_name}_plain 0 "" "^$" "${e_max}" --json)
  string(JSON want_mu GET "${last_out}" mu)
  if(NOT e_mu STREQUAL want_mu)
    string(APPEND failures "\nblocks_${e_name}: mu ${e_mu}, want ${want_mu} from the maxima")
  endif()
endforeach()
# Errors, each naming the line and the field; a raw record fitted without
# --block warns, an annual series does not.
foreach(t_case
    "2001-02-29|no day 29 in that month at character 9"
    "2001-13-01|no month 13 at character 6"
    "2001-1-01|expected a two-digit month at character 6"
    "2001-01-01T24:00|no hour 24 at character 12"
    "2001-01-01T10|expected ':' at character 14"
    "2001-01-01T10:00:60|no second 60 at character 18"
    "2001-01-01T10:00:00.|expected decimals after '.' at character 21"
    "2001-01-01 10:00|expected 'T', 'Z' or the end at character 11"
    "2001-01-01T10:00+01:00|expected the end at character 17"
    "01/02/2001|expected a four-digit year at character 1"
    "|expected a four-digit year at character 1")
  cut_case("${t_case}" t_text t_why)
  regex_quote(t_re "field 1: not a date YYYY-MM-DD[THH:MM[:SS[.fff]]][Z]: '${t_text}' (${t_why})")
  run(blocks_bad_time_${t_text} 2 "^$" "^kvt-fit: \\(standard input\\):3: ${t_re}\n$"
    "t,x\n2001-01-01,1\n${t_text},2\n2001-01-03,3\n" --column x --time-column t --block year)
endforeach()
run(blocks_duplicate 2 "^$" "^kvt-fit: \\(standard input\\):4: a time given before" "t,x\n2001-01-01,1\n2001-01-02,2\n2001-01-01T00:00Z,3\n" --column x --time-column t --block year)
run(blocks_no_time_column 2 "^$" "no time column 'date' in the header" "t,x\n2001-01-01,1\n" --column x --time-column date --block year)
run(blocks_bad_rule 2 "^$" "--block: 'season:J' is not year, water-year:MONTH or season:MONTHS\nTry" "" --column x --time-column t --block season:J)
run(blocks_bad_coverage 2 "^$" "--min-coverage: '1.5' is not in \\[0, 1\\]\nTry" "" --column x --time-column t --block year --min-coverage 1.5)
run(blocks_coverage_alone 2 "^$" "--min-coverage needs --block\nTry" "" --column x --time-column t --min-coverage 0.5)
run(blocks_without_time 2 "^$" "--block needs --time-column\nTry" "" --column x --block year)
run(blocks_time_without_column 2 "^$" "--time-column needs --column\nTry" "" --time-column t)
run(blocks_no_weights 2 "^$" "--weights cannot go with --time-column" "" --column x --weights w --time-column t)
run(blocks_raw_warning 0 "to 75 values \\(11 missing, skipped\\)" "^kvt-fit: warning: the times are 1 days apart \\(median\\): the data look like a raw record"
  "${record}" --column flow --time-column date)
run(blocks_annual_no_warning 0 "to 3 values" "^$" "t,x\n2001-03-01,1\n2002-02-11,5\n2003-04-20,2\n" --column x --time-column t)

# A trend in years (TREND, tools/ns_fit_reference.py): the coefficients and
# return levels of its 50-digit references (tests/ns_fit_reference.h) to the
# digits printed, at the last year and at --at; a line without its covariate
# is skipped; the usage errors.
run(trend_table 0 "location linear in 1 covariate, maximum likelihood to 93 values\n  mu +-1\\.322979 .*c\\[year\\] +0\\.001439478 +se 0\\.0004432795.*ln_beta +-2\\.153626 .*deviance 9\\.988822, df 1, p-value 0\\.001574933\nReturn levels at year = 1989 .*T 100 +x 2\\.074048 +se 0\\.05387144"
  "^$" "" --column level --covariate year --return-periods 100 ${TREND})
run(trend_json_at 0 "\"at\": \\[2030\\].*\"T\": 1000, \"q\": 0\\.001, \"x\": 2\\.40083523756269[0-9]*, \"se\": 0\\.08183460224807[0-9]*, \"delta\": \\["
  "^$" "" --column level --covariate year --at 2030 --json ${TREND})
run(trend_missing_covariate 0 "\"n\": 3, \"missing\": 1," "^$" "z,x\n1,1.5\n,2.5\n2,2.0\n3,4.5\n" --column x --covariate z --json)
run(trend_json_members 0 "\"coefficients\": \\[{\"name\": \"mu\", \"estimate\": -1\\.32297857045512[0-9]*, \"se\": [^}]*}, {\"name\": \"c\\[year\\]\", [^}]*}, {\"name\": \"ln_beta\", [^}]*}\\], \"loglik\": 54\\.791690873406[0-9]*, \"aic\": [^,]*, \"loglik_stationary\": 49\\.797279893077[0-9]*, \"deviance\": 9\\.98882196065[0-9]*, \"df\": 1, \"p_value\": 0\\.00157493327016[0-9]*, \"at\": \\[1989\\]"
  "^$" "" --column level --covariate year --json ${TREND})
run(trend_profile 2 "^$" "--covariate: the return levels have delta intervals only\nTry" "" --column x --covariate z --intervals profile)
run(trend_no_column 2 "^$" "--covariate needs --column\nTry" "" --covariate year)
run(trend_at_count 2 "^$" "--at: 2 values for 1 covariates\nTry" "" --column x --covariate z --at 1,2)
run(trend_gev 2 "^$" "--covariate needs the Gumbel law's maximum likelihood" "" --column x --covariate z --model gev)
run(trend_unknown 2 "^$" "no covariate column 'when' in the header" "z,x\n1,1.5\n" --column x --covariate when)
run(trend_collinear 2 "^$" "cannot fit 4 values: the covariates are linearly dependent" "z,v,x\n1,2,1.5\n2,4,2.5\n3,6,2.0\n4,8,4.5\n" --column x --covariate z --covariate v)

if(failures)
  message(FATAL_ERROR "kvt-fit:${failures}")
endif()
message(STATUS "kvt-fit: all cases passed")
