# The pull reader against the tree (reader/reader_differential_test.cpp), in a binary of
# its own: it links the static library for the load's decoding and row counting, which
# give the text each tree is parsed from. Its shards are separate tests, run side by
# side. The comparison corpus and the bench corpus are read where they were fetched.
set(KELP_COMPARE_CORPUS "/tmp/kelp-compare" CACHE PATH
    "Real documents the comparisons read when the folder exists (else tests/data/real)")
set(KELP_BENCH_CORPUS "/tmp/kelp-bench" CACHE PATH
    "The bench corpus (bench/corpus) the reader's differential reads when it is there")
add_executable(reader_differential_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/reader/reader_differential_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/reader/reader_differential.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/reader/reader_documents.cpp)
target_include_directories(reader_differential_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(reader_differential_tests PRIVATE kelp_test_support kelp_static ZLIB::ZLIB
                                                        GTest::gtest GTest::gtest_main kelp_warnings)
target_compile_definitions(reader_differential_tests PRIVATE
  KELP_REAL_DOCUMENTS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data/real"
  KELP_COMPARE_CORPUS="${KELP_COMPARE_CORPUS}"
  KELP_BENCH_CORPUS="${KELP_BENCH_CORPUS}")
if(IS_DIRECTORY "${KELP_CORPUS_DIR}")
  target_compile_definitions(reader_differential_tests PRIVATE KELP_CORPUS_DIR="${KELP_CORPUS_DIR}")
endif()
gtest_discover_tests(reader_differential_tests DISCOVERY_TIMEOUT 120
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
