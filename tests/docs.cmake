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

# The contributors' pages: every path they name exists, and the sources keep to the
# includes the architecture page allows each folder.
add_test(NAME Docs.ArchitecturePathsExist
  COMMAND ${CMAKE_COMMAND} -DCHECK=paths -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
    "-DPAGES=${PROJECT_SOURCE_DIR}/docs/architecture.md$<SEMICOLON>${PROJECT_SOURCE_DIR}/CONTRIBUTING.md"
    -P ${CMAKE_CURRENT_SOURCE_DIR}/docs/architecture.cmake)
add_test(NAME Docs.IncludesFollowTheFolders
  COMMAND ${CMAKE_COMMAND} -DCHECK=includes -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
    -P ${CMAKE_CURRENT_SOURCE_DIR}/docs/architecture.cmake)
