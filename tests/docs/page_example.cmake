# A page that shows an example program whole: its ```cpp block must be the program's
# source exactly, so what a reader copies is what the build compiles. Run with cmake -P:
#   DOC  the Markdown file   SOURCE  the example's source file
cmake_minimum_required(VERSION 3.21)
include(${CMAKE_CURRENT_LIST_DIR}/markdown.cmake)

file(READ ${DOC} text)
file(READ ${SOURCE} source)
get_filename_component(doc_name ${DOC} NAME)
get_filename_component(source_name ${SOURCE} NAME)
while(TRUE)
  next_fenced_block(cpp text block found_block)
  if(NOT found_block)
    message(FATAL_ERROR "${doc_name} shows no ```cpp block that is ${source_name} as it stands")
  endif()
  if(block STREQUAL source)
    return()
  endif()
endwhile()
