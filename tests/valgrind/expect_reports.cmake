# Runs the host's misuse under memcheck and requires both reports: the document it
# leaks, and its read of a node that was freed. Node memory the checker cannot follow
# would hide both.
execute_process(
  COMMAND ${VALGRIND} --leak-check=full --errors-for-leak-kinds=definite ${HOST} misuse
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
set(missing "")
if(NOT err MATCHES "Invalid read of size [0-9]+")
  list(APPEND missing "the read of a freed node")
endif()
if(NOT err MATCHES "in [0-9]+ blocks are definitely lost")
  list(APPEND missing "the leaked document")
endif()
if(missing)
  message(FATAL_ERROR "memcheck did not report ${missing}:\n${err}")
endif()
