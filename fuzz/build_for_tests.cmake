# Configures and builds the fuzz targets with clang in a tree of their own, for the
# smoke run of the test suite. Run with cmake -P; takes SOURCE_DIR, BINARY_DIR, CLANG.
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR}
          -DCMAKE_CXX_COMPILER=${CLANG} -DCMAKE_BUILD_TYPE=RelWithDebInfo
          -DKELP_FUZZ=ON -DKELP_BUILD_TESTS=OFF -DKELP_BUILD_TOOLS=OFF
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring the fuzz build failed")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} -j 8
          --target parse_fuzzer stream_fuzzer load_gz_fuzzer roundtrip_fuzzer edit_fuzzer
          path_fuzzer input_fuzzer reader_fuzzer
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "building the fuzz targets failed")
endif()
