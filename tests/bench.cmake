# The tools of the measurements in bench/ that are not benchmarks themselves.

# A few megabytes of records, in two documents and in one: depth, record sizes and tag
# pairs by the generator's own check, and the single document well-formed for the tool.
find_program(KELP_PYTHON3 NAMES python3)
if(KELP_PYTHON3 AND TARGET kelp_tool)
  add_test(NAME Bench.GenRecordsKeepsItsPromises
    COMMAND ${CMAKE_COMMAND} -DPYTHON=${KELP_PYTHON3}
      -DGEN=${PROJECT_SOURCE_DIR}/bench/gen_records -DTOOL=$<TARGET_FILE:kelp_tool>
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/gen-records
      -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/gen_records_check.cmake)
endif()
