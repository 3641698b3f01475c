# SPDX-License-Identifier: MIT
# Code examples in the documentation, built and run as written: a test
# fails unless each prints exactly the output that its document gives.
#
# kvt_readme_c_snippet(NAME): in README.md, the fenced block after a line
#   "<!-- snippet: NAME -->" is the program and the fenced block after
#   "<!-- output: NAME -->" its output.
# kvt_readme_script_snippet(NAME FIXTURE COMMAND...): the same for a snippet
#   in another language, run as COMMAND... FILE from the top of the source
#   tree, once the test fixture FIXTURE (which installs that language's
#   package; "" for none) is set up; skipped where its setup test skipped
#   (FIXTURE is declared with kvt_fixture_ready, skipped_tests.cmake).
# kvt_manual_c_example(PAGE): in the manual page PAGE (mdoc), the first
#   literal display (.Bd -literal ... .Ed) of the EXAMPLES section is the
#   program and the second its output.
# Both documents are copied from at configure time and are configure
# dependencies, so an edit reconfigures.
include(${CMAKE_CURRENT_LIST_DIR}/skipped_tests.cmake)

# kvt_doc_c_example(TARGET TEST SOURCE OUTPUT): the C program SOURCE, built
# against kvt as TARGET, and the test TEST that compares its output with
# OUTPUT.
function(kvt_doc_c_example target test source output)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/doc_examples)
  file(CONFIGURE OUTPUT ${dir}/${target}.c CONTENT "${source}" @ONLY)
  file(CONFIGURE OUTPUT ${dir}/${target}.expected CONTENT "${output}" @ONLY)
  add_executable(${target} ${dir}/${target}.c)
  target_link_libraries(${target} PRIVATE kvt::kvt)
  if(NOT WIN32)
    target_link_libraries(${target} PRIVATE m)
  endif()
  set_target_properties(${target} PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
  target_compile_options(${target} PRIVATE
    $<$<C_COMPILER_ID:GNU,Clang>:-Wall -Wextra -pedantic -Werror>)
  add_test(NAME ${test}
    COMMAND ${CMAKE_COMMAND}
      -DPROGRAM=$<TARGET_FILE:${target}>
      "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
      -DEXPECTED=${dir}/${target}.expected
      -P ${PROJECT_SOURCE_DIR}/examples/check_output.cmake)
endfunction()

# The body of the fenced block that follows the line MARKER in TEXT, with
# its final line break.
function(kvt_fenced_block out_var text marker where)
  string(FIND "${text}" "${marker}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${where} has no '${marker}' line")
  endif()
  string(SUBSTRING "${text}" ${at} -1 rest)
  string(FIND "${rest}" "\n```" open)
  if(open EQUAL -1)
    message(FATAL_ERROR "${where}: no fenced block after '${marker}'")
  endif()
  string(SUBSTRING "${rest}" ${open} -1 rest)
  string(SUBSTRING "${rest}" 4 -1 rest)               # past the opening fence
  string(FIND "${rest}" "\n" eol)
  math(EXPR eol "${eol} + 1")
  string(SUBSTRING "${rest}" ${eol} -1 rest)          # past its info string
  string(FIND "${rest}" "```" close)
  if(close EQUAL -1)
    message(FATAL_ERROR "${where}: the block after '${marker}' is not closed")
  endif()
  string(SUBSTRING "${rest}" 0 ${close} body)
  set(${out_var} "${body}" PARENT_SCOPE)
endfunction()

# Reads DOC (a Markdown file relative to the top of the source tree, a
# configure dependency) and writes, into <build dir>/doc_examples/<stem>/
# (<stem> the file's lower-case stem, also the prefix of the test names), the
# block of the snippet NAME as NAME, where WHAT has "snippet", and its output
# block as NAME.expected.  Sets kvt_doc_dir and kvt_doc_stem in the caller;
# with "snippet", kvt_doc_source too.
macro(kvt_doc_blocks doc name what)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${doc})
  file(READ ${PROJECT_SOURCE_DIR}/${doc} kvt_doc_text)
  get_filename_component(kvt_doc_stem ${doc} NAME_WE)
  string(TOLOWER "${kvt_doc_stem}" kvt_doc_stem)
  set(kvt_doc_dir ${CMAKE_CURRENT_BINARY_DIR}/doc_examples/${kvt_doc_stem})
  if("${what}" STREQUAL "snippet")
    kvt_fenced_block(kvt_doc_source "${kvt_doc_text}" "<!-- snippet: ${name} -->" ${doc})
    file(CONFIGURE OUTPUT ${kvt_doc_dir}/${name} CONTENT "${kvt_doc_source}" @ONLY)
  endif()
  kvt_fenced_block(kvt_doc_output "${kvt_doc_text}" "<!-- output: ${name} -->" ${doc})
  file(CONFIGURE OUTPUT ${kvt_doc_dir}/${name}.expected CONTENT "${kvt_doc_output}" @ONLY)
endmacro()

function(kvt_readme_c_snippet name)
  kvt_doc_blocks(README.md ${name} snippet)
  string(REGEX REPLACE "\\.c$" "" stem "${name}")
  kvt_doc_c_example(readme_${stem} readme.${name} "${kvt_doc_source}" "${kvt_doc_output}")
endfunction()

function(kvt_readme_script_snippet name fixture)
  kvt_doc_script_snippet(README.md ${name} "${fixture}" ${ARGN})
endfunction()

# kvt_doc_script_snippet(DOC NAME FIXTURE COMMAND...): as
# kvt_readme_script_snippet for the Markdown file DOC; the test is
# <stem>.NAME.
function(kvt_doc_script_snippet doc name fixture)
  kvt_doc_blocks(${doc} ${name} snippet)
  # The command stays one argument through the lists below.
  string(REPLACE ";" "$<SEMICOLON>" emulator "${ARGN}")
  set(args "-DEMULATOR=${emulator}" -DPROGRAM=${kvt_doc_dir}/${name}
    -DEXPECTED=${kvt_doc_dir}/${name}.expected -DWORKING_DIRECTORY=${PROJECT_SOURCE_DIR})
  set(script ${PROJECT_SOURCE_DIR}/examples/check_output.cmake)
  if(fixture)
    # skipped where the fixture's setup skipped (skipped_tests.cmake)
    kvt_fixture_test(${kvt_doc_stem}.${name} ${fixture} ${script} ${args})
  else()
    add_test(NAME ${kvt_doc_stem}.${name} COMMAND ${CMAKE_COMMAND} ${args} -P ${script})
  endif()
endfunction()

# kvt_doc_output_file(DOC NAME FILE): the test <stem>.NAME fails unless the
# fenced block after "<!-- output: NAME -->" in DOC equals FILE (the output
# that another test checks a program against).
function(kvt_doc_output_file doc name file)
  kvt_doc_blocks(${doc} ${name} output)
  add_test(NAME ${kvt_doc_stem}.${name}
    COMMAND ${CMAKE_COMMAND} -E compare_files ${kvt_doc_dir}/${name}.expected ${file})
endfunction()

# The text of the literal displays of an mdoc EXAMPLES section, in order,
# with the roff escape \e read as a backslash.
function(kvt_manual_examples out_var page)
  file(READ ${page} text)
  string(FIND "${text}" "\n.Sh EXAMPLES\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${page} has no EXAMPLES section")
  endif()
  string(SUBSTRING "${text}" ${at} -1 text)
  string(SUBSTRING "${text}" 1 -1 text)
  string(FIND "${text}" "\n.Sh " end)
  if(NOT end EQUAL -1)
    math(EXPR end "${end} + 1")                        # keep the line break
    string(SUBSTRING "${text}" 0 ${end} text)
  endif()
  set(blocks "")
  while(TRUE)
    string(FIND "${text}" "\n.Bd -literal" open)
    if(open EQUAL -1)
      break()
    endif()
    string(SUBSTRING "${text}" ${open} -1 text)
    string(SUBSTRING "${text}" 1 -1 text)
    string(FIND "${text}" "\n" eol)
    math(EXPR eol "${eol} + 1")
    string(SUBSTRING "${text}" ${eol} -1 text)
    string(FIND "${text}" "\n.Ed\n" close)
    if(close EQUAL -1)
      message(FATAL_ERROR "${page}: a literal display of EXAMPLES is not closed")
    endif()
    math(EXPR close "${close} + 1")
    string(SUBSTRING "${text}" 0 ${close} body)
    string(SUBSTRING "${text}" ${close} -1 text)
    string(REPLACE "\\e" "\\" body "${body}")
    string(REPLACE ";" "\\;" body "${body}")
    list(APPEND blocks "${body}")
  endwhile()
  set(${out_var} "${blocks}" PARENT_SCOPE)
endfunction()

function(kvt_manual_c_example page)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page})
  kvt_manual_examples(blocks ${page})
  list(LENGTH blocks count)
  if(count LESS 2)
    message(FATAL_ERROR "${page}: EXAMPLES needs a program and its output as literal displays")
  endif()
  list(GET blocks 0 source)
  list(GET blocks 1 output)
  get_filename_component(name ${page} NAME)
  string(MAKE_C_IDENTIFIER "man_${name}" target)
  kvt_doc_c_example(${target} manual.${name} "${source}" "${output}")
endfunction()
