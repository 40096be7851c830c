# A short run of every fuzz target over its seeds. The targets need clang with
# libFuzzer and build their own instrumented copy of the library in a separate tree, so
# the run is registered only where that works, and not in a sanitizer build (which is
# instrumented already and would only slow the fuzzers down).
if(KELP_SANITIZE)
  return()
endif()
find_program(KELP_FUZZ_CLANG NAMES clang++ clang++-16 clang++-15 clang++-14)
find_program(KELP_FUZZ_SH NAMES sh)
if(NOT KELP_FUZZ_CLANG OR NOT KELP_FUZZ_SH)
  message(STATUS "clang++ not found: the fuzz smoke run is skipped")
  return()
endif()

# libFuzzer ships apart from the compiler (libclang-rt-*-dev), so link a probe.
set(probe_dir ${CMAKE_CURRENT_BINARY_DIR}/fuzz-probe)
file(WRITE ${probe_dir}/probe.cpp
  "#include <stddef.h>\n#include <stdint.h>\n"
  "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
execute_process(
  COMMAND ${KELP_FUZZ_CLANG} -fsanitize=fuzzer,address,undefined ${probe_dir}/probe.cpp
          -o ${probe_dir}/probe
  RESULT_VARIABLE probe_status OUTPUT_QUIET ERROR_QUIET)
if(NOT probe_status EQUAL 0)
  message(STATUS "clang cannot link libFuzzer here: the fuzz smoke run is skipped")
  return()
endif()

set(KELP_FUZZ_SMOKE_DIR ${CMAKE_CURRENT_BINARY_DIR}/fuzz-smoke)
set(KELP_FUZZ_SMOKE_SECONDS 15 CACHE STRING "Seconds each fuzz target runs in the test suite")
add_test(NAME Fuzz.Build
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBINARY_DIR=${KELP_FUZZ_SMOKE_DIR}
          -DCLANG=${KELP_FUZZ_CLANG} -P ${PROJECT_SOURCE_DIR}/fuzz/build_for_tests.cmake)
set_tests_properties(Fuzz.Build PROPERTIES TIMEOUT 900 FIXTURES_SETUP kelp_fuzz_build)

foreach(target parse_fuzzer stream_fuzzer load_gz_fuzzer roundtrip_fuzzer edit_fuzzer
    path_fuzzer input_fuzzer reader_fuzzer)
  add_test(NAME Fuzz.${target}
    COMMAND ${KELP_FUZZ_SH} ${PROJECT_SOURCE_DIR}/fuzz/run -n -f -b ${KELP_FUZZ_SMOKE_DIR}
            -t ${KELP_FUZZ_SMOKE_SECONDS} ${target})
  set_tests_properties(Fuzz.${target} PROPERTIES
    TIMEOUT 300 FIXTURES_REQUIRED kelp_fuzz_build)
endforeach()
