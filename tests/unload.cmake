# Unloading: a host that loads and unloads a plugin linked to the shared library a
# thousand times, with threads alive. Only a build whose library really leaves the
# process at dlclose (clang's; g++'s stays loaded through its GNU-unique symbols) tests
# the unload itself, so the test requires it there; the test command runs that build.
if(KELP_LIBRARY_KIND STREQUAL shared AND NOT KELP_SANITIZE AND NOT KELP_TSAN)
  find_package(Threads REQUIRED)
  add_library(kelp_unload_plugin MODULE ${CMAKE_CURRENT_SOURCE_DIR}/unload/plugin.cpp)
  target_link_libraries(kelp_unload_plugin PRIVATE kelp kelp_warnings)
  add_executable(kelp_unload_host ${CMAKE_CURRENT_SOURCE_DIR}/unload/host.cpp)
  target_link_libraries(kelp_unload_host PRIVATE ${CMAKE_DL_LIBS} Threads::Threads kelp_warnings)
  target_compile_definitions(kelp_unload_host PRIVATE
    KELP_UNLOAD_PLUGIN="$<TARGET_FILE:kelp_unload_plugin>"
    KELP_UNLOAD_SOVERSION="${PROJECT_VERSION_MAJOR}"
    KELP_UNLOAD_MUST_UNLOAD=$<CXX_COMPILER_ID:Clang>)
  add_dependencies(kelp_unload_host kelp_unload_plugin)
  add_test(NAME Unload.ThousandCyclesWithThreadsAlive COMMAND kelp_unload_host)
  set_tests_properties(Unload.ThousandCyclesWithThreadsAlive PROPERTIES TIMEOUT 300)
endif()
