# Paths and namespace lookups against libxml2's answers: its XPath and its namespace
# resolution, where libxml2 is installed (libxml2-dev, needed by these tests alone).
# Without it the comparison is reported as skipped.
find_package(LibXml2 QUIET)
set(KELP_COMPARE_CORPUS "/tmp/kelp-compare" CACHE PATH
    "Real documents the comparisons read when the folder exists (else tests/data/real)")
if(LibXml2_FOUND)
  add_executable(libxml2_compare_tests ${CMAKE_CURRENT_SOURCE_DIR}/query/xpath_compare.cpp
                                       ${CMAKE_CURRENT_SOURCE_DIR}/model/namespace_compare.cpp)
  target_include_directories(libxml2_compare_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(libxml2_compare_tests PRIVATE kelp LibXml2::LibXml2 GTest::gtest
                                                      GTest::gtest_main kelp_warnings)
  target_compile_definitions(libxml2_compare_tests PRIVATE
    KELP_COMPARE_CORPUS="${KELP_COMPARE_CORPUS}"
    KELP_REAL_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data/real")
  gtest_discover_tests(libxml2_compare_tests DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
else()
  message(STATUS "libxml2 not found (Debian: libxml2-dev): the comparisons with its XPath "
                 "and namespaces are skipped")
  add_test(NAME XPathAgainstLibxml2.Skipped COMMAND ${CMAKE_COMMAND} -E false)
  set_tests_properties(XPathAgainstLibxml2.Skipped PROPERTIES SKIP_RETURN_CODE 1)
endif()
