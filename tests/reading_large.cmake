# Reading large files: the page's example is the compiled program and runs as shown, and
# the record generator of the memory measurements keeps its promises.
set(large_page ${PROJECT_SOURCE_DIR}/docs/reading-large-files.md)
add_test(NAME Docs.LargeFilesPageShowsTheExample
  COMMAND ${CMAKE_COMMAND} -DDOC=${large_page}
    -DSOURCE=${PROJECT_SOURCE_DIR}/examples/read_records.cpp
    -P ${CMAKE_CURRENT_SOURCE_DIR}/docs/page_example.cmake)
if(TARGET kelp_tool AND TARGET read_records)
  add_test(NAME Docs.LargeFilesSessionRunsAsShown
    COMMAND ${CMAKE_COMMAND} -DDOC=${large_page}
      -DTOOL=$<TARGET_FILE:kelp_tool>
      "-DPROGRAMS=./build/examples/read_records=$<TARGET_FILE:read_records>"
      -DEXAMPLES=${PROJECT_SOURCE_DIR}/examples
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/large-files-session
      -P ${CMAKE_CURRENT_SOURCE_DIR}/docs/readme_session.cmake)
endif()
