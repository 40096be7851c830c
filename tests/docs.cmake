# The documents' examples: the tool session the README shows runs as shown. (The
# README's and the tour's C++ snippets are compiled by the installed-package test.)
if(TARGET kelp_tool)
  add_test(NAME Readme.ToolSessionRunsAsShown
    COMMAND ${CMAKE_COMMAND}
      -DDOC=${PROJECT_SOURCE_DIR}/README.md
      -DTOOL=$<TARGET_FILE:kelp_tool>
      -DEXAMPLES=${PROJECT_SOURCE_DIR}/examples
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/readme-session
      -P ${CMAKE_CURRENT_SOURCE_DIR}/docs/readme_session.cmake)
endif()
