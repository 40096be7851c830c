# Hardening: the allocation-failure tests and the hostile-input regression tests.
#
# The allocation-failure binary links the static library so that the library's calls
# to realloc and free can be wrapped at link time; operator new is replaced for the
# whole program. Leaks show in the hook's own count of live blocks, in every build, and
# to LeakSanitizer in the sanitizer build.
add_executable(alloc_failure_tests ${CMAKE_CURRENT_SOURCE_DIR}/hardening/alloc_failure_test.cpp
                                   ${CMAKE_CURRENT_SOURCE_DIR}/hardening/load_limit_memory_test.cpp)
target_link_libraries(alloc_failure_tests PRIVATE kelp_test_alloc_hook kelp_test_support kelp_static
                                                  ZLIB::ZLIB GTest::gtest GTest::gtest_main
                                                  kelp_warnings)
gtest_discover_tests(alloc_failure_tests DISCOVERY_TIMEOUT 120
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES TIMEOUT 600)

file(GLOB hostile_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/hardening/hostile*_test.cpp)
if(hostile_sources)
  add_executable(hostile_input_tests ${hostile_sources})
  target_include_directories(hostile_input_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(hostile_input_tests PRIVATE kelp_test_support kelp ZLIB::ZLIB GTest::gtest
                                                    GTest::gtest_main kelp_warnings)
  gtest_discover_tests(hostile_input_tests DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES TIMEOUT 600)
endif()
