# Under valgrind's memcheck a host's own run must be clean, and must still show the
# host's leaks and its use of freed nodes: the library takes its byte-at-a-time scans
# and the global heap there. Built when valgrind and its header are installed (Debian:
# valgrind); not in the sanitizer builds, whose runtimes memcheck does not run.
find_program(KELP_VALGRIND valgrind)
include(CheckIncludeFileCXX)
check_include_file_cxx(valgrind/valgrind.h KELP_HAVE_VALGRIND_HEADER)
if(KELP_VALGRIND AND KELP_HAVE_VALGRIND_HEADER AND NOT KELP_SANITIZE AND NOT KELP_TSAN)
  add_executable(kelp_valgrind_host ${CMAKE_CURRENT_SOURCE_DIR}/valgrind/host.cpp)
  target_link_libraries(kelp_valgrind_host PRIVATE kelp kelp_warnings)
  file(GLOB valgrind_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/data/real/*)
  add_test(NAME Valgrind.CleanOnRealFiles
    COMMAND ${KELP_VALGRIND} --error-exitcode=1 --leak-check=full
      --errors-for-leak-kinds=definite,indirect,possible
      $<TARGET_FILE:kelp_valgrind_host> parse ${valgrind_files})
  add_test(NAME Valgrind.ReportsTheHostsLeakAndUseOfAFreedNode
    COMMAND ${CMAKE_COMMAND} -DVALGRIND=${KELP_VALGRIND}
      -DHOST=$<TARGET_FILE:kelp_valgrind_host>
      -P ${CMAKE_CURRENT_SOURCE_DIR}/valgrind/expect_reports.cmake)
  set_tests_properties(Valgrind.CleanOnRealFiles Valgrind.ReportsTheHostsLeakAndUseOfAFreedNode
    PROPERTIES TIMEOUT 600)
endif()
