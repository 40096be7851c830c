# End-to-end tests of the kelp tool: a driver runs the built binary on the fixtures in
# tool/data and compares its standard output, standard error and exit status.
if(TARGET kelp_tool)
  add_executable(tool_tests ${CMAKE_CURRENT_SOURCE_DIR}/tool/tool_test.cpp
                            ${CMAKE_CURRENT_SOURCE_DIR}/tool/check_test.cpp
                            ${CMAKE_CURRENT_SOURCE_DIR}/tool/output_file_test.cpp
                            ${CMAKE_CURRENT_SOURCE_DIR}/tool/input_test.cpp
                            ${CMAKE_CURRENT_SOURCE_DIR}/tool/edit_test.cpp
                            ${CMAKE_CURRENT_SOURCE_DIR}/tool/memory_test.cpp
                            ${CMAKE_CURRENT_SOURCE_DIR}/tool/stream_test.cpp
                            ${CMAKE_CURRENT_SOURCE_DIR}/tool/run_tool.cpp)
  target_include_directories(tool_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(tool_tests PRIVATE kelp_test_support kelp ZLIB::ZLIB GTest::gtest
                                           GTest::gtest_main kelp_warnings)
  target_compile_definitions(tool_tests PRIVATE
    KELP_TOOL_PATH="$<TARGET_FILE:kelp_tool>"
    KELP_TOOL_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tool/data"
    KELP_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples")
  add_dependencies(tool_tests kelp_tool)
  gtest_discover_tests(tool_tests DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

  # The tool's own parts that a run cannot reach deterministically, compiled in.
  add_executable(tool_internal_tests ${CMAKE_CURRENT_SOURCE_DIR}/tool/progress_internal_test.cpp
                                     ${PROJECT_SOURCE_DIR}/tools/kelp/progress.cpp)
  target_include_directories(tool_internal_tests PRIVATE ${PROJECT_SOURCE_DIR}/tools/kelp)
  target_link_libraries(tool_internal_tests PRIVATE GTest::gtest GTest::gtest_main kelp_warnings)
  gtest_discover_tests(tool_internal_tests DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endif()

# The strict scan read as the input comes, against the scan of the whole text.
if(TARGET kelp_wellformed)
  add_executable(strict_stream_tests ${CMAKE_CURRENT_SOURCE_DIR}/tool/strict_stream_test.cpp)
  target_link_libraries(strict_stream_tests PRIVATE kelp kelp_wellformed GTest::gtest
                                                    GTest::gtest_main kelp_warnings)
  if(IS_DIRECTORY "${KELP_CORPUS_DIR}")
    target_compile_definitions(strict_stream_tests PRIVATE KELP_CORPUS_DIR="${KELP_CORPUS_DIR}")
  endif()
  gtest_discover_tests(strict_stream_tests DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endif()

# kelp check --strict measured on the W3C XML conformance suite, where it was found.
if(TARGET kelp_wellformed AND IS_DIRECTORY "${KELP_CORPUS_DIR}")
  add_executable(strict_corpus_tests ${CMAKE_CURRENT_SOURCE_DIR}/tool/strict_corpus_test.cpp)
  target_link_libraries(strict_corpus_tests PRIVATE kelp kelp_wellformed GTest::gtest
                                                    GTest::gtest_main kelp_warnings)
  target_compile_definitions(strict_corpus_tests PRIVATE KELP_CORPUS_DIR="${KELP_CORPUS_DIR}")
  gtest_discover_tests(strict_corpus_tests DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endif()
