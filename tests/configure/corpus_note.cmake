# Configures the project from scratch, as a newcomer's first cmake does, with the
# conformance suite pointed at a folder that does not exist: the configure must say so
# in one status line naming that folder, and warn about nothing. Run with cmake -P and:
#   SOURCE_DIR  the project's sources   WORK_DIR  scratch folder   GENERATOR  to use
cmake_minimum_required(VERSION 3.21)

file(REMOVE_RECURSE ${WORK_DIR})
set(missing ${WORK_DIR}/no-such-corpus)
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
          -DKELP_CORPUS_DIR=${missing}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the configure failed (${result}):\n${out}\n${err}")
endif()
string(FIND "${out}" "-- Conformance corpus: no folder ${missing}, so the corpus tests are not built" at)
if(at EQUAL -1)
  message(FATAL_ERROR "no status line naming ${missing}:\n${out}")
endif()
if(err MATCHES "CMake Warning")
  message(FATAL_ERROR "the configure warns:\n${err}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
