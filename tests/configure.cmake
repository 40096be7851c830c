# The first configure as a newcomer meets it: what it says about what it did not find.
add_test(NAME Configure.CorpusNoteIsAStatusLine
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/configure-note -DGENERATOR=${CMAKE_GENERATOR}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/configure/corpus_note.cmake)
set_tests_properties(Configure.CorpusNoteIsAStatusLine PROPERTIES TIMEOUT 300)
