# Runs the shell session of every ```console block of a Markdown file, as a reader would
# from the source tree: each "$ " line runs in a scratch folder holding a copy of
# examples/, with the tool's path in place of ./build/tools/kelp/kelp. A command shown
# with output must print exactly that (standard output and error together); one shown
# without output must succeed. Run with cmake -P and:
#   DOC  the Markdown file   TOOL  the built kelp   EXAMPLES  examples/   WORK_DIR  scratch
#   PROGRAMS  (optional) more built programs, a ;-list of SHOWN=PATH: each SHOWN path in
#             a command (./build/examples/read_records) is run as PATH
cmake_minimum_required(VERSION 3.21)
include(${CMAKE_CURRENT_LIST_DIR}/markdown.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${EXAMPLES} DESTINATION ${WORK_DIR})
file(READ ${DOC} text)
get_filename_component(doc_name ${DOC} NAME)

# Runs `command`; checks it against `expected` (output lines, each ending in \n).
function(check_command command expected)
  string(REPLACE "./build/tools/kelp/kelp" "${TOOL}" line "${command}")
  foreach(program ${PROGRAMS})
    string(REGEX MATCH "^([^=]*)=(.*)$" _ "${program}")
    string(REPLACE "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" line "${line}")
  endforeach()
  execute_process(COMMAND sh -c "${line}" WORKING_DIRECTORY ${WORK_DIR}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expected STREQUAL "")
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${doc_name}: `${command}` failed (${result}):\n${out}")
    endif()
  elseif(NOT out STREQUAL expected)
    message(FATAL_ERROR "${doc_name}: `${command}` printed\n${out}\ninstead of\n${expected}")
  endif()
  message(STATUS "${doc_name}: ${command}")
endfunction()

set(commands 0)
while(TRUE)
  next_fenced_block(console text block found_block)
  if(NOT found_block)
    break()
  endif()

  # Walk the block line by line; a "$ " line ends the previous command's output.
  set(command "")
  set(expected "")
  while(NOT block STREQUAL "")
    string(FIND "${block}" "\n" eol)
    if(eol EQUAL -1)
      set(line "${block}")
      set(block "")
    else()
      string(SUBSTRING "${block}" 0 ${eol} line)
      math(EXPR eol "${eol} + 1")
      string(SUBSTRING "${block}" ${eol} -1 block)
    endif()
    if(line MATCHES "^\\$ ")
      if(NOT command STREQUAL "")
        check_command("${command}" "${expected}")
      endif()
      string(SUBSTRING "${line}" 2 -1 command)
      set(expected "")
      math(EXPR commands "${commands} + 1")
    else()
      string(APPEND expected "${line}\n")
    endif()
  endwhile()
  if(NOT command STREQUAL "")
    check_command("${command}" "${expected}")
  endif()
endwhile()
if(commands EQUAL 0)
  message(FATAL_ERROR "${doc_name} shows no console session")
endif()
