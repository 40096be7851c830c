# Gathers the ```cpp blocks of Markdown files into one C++ source: each block becomes a
# scope of its own inside RunSnippets(doc, catalog, book), in the order the files show
# them, with its #include lines moved to the top of the file. The names a snippet
# takes from the text around it (doc, catalog, book) are the function's parameters.
include(${CMAKE_CURRENT_LIST_DIR}/../docs/markdown.cmake)

function(write_snippets out)
  set(includes "#include \"kelpdll.h\"\n")
  set(body "")
  foreach(md ${ARGN})
    file(READ ${md} text)
    get_filename_component(name ${md} NAME)
    set(found 0)
    while(TRUE)
      next_fenced_block(cpp text snippet found_block)
      if(NOT found_block)
        break()
      endif()
      string(REGEX MATCHALL "#include [^\n]*" snippet_includes "${snippet}")
      foreach(line ${snippet_includes})
        string(FIND "${includes}" "${line}\n" seen)
        if(seen EQUAL -1)
          string(APPEND includes "${line}\n")
        endif()
      endforeach()
      string(REGEX REPLACE "#include [^\n]*" "" snippet "${snippet}")
      math(EXPR found "${found} + 1")
      string(APPEND body "  {  // ${name}, block ${found}\n${snippet}\n  }\n")
    endwhile()
    if(found EQUAL 0)
      message(FATAL_ERROR "${md} holds no cpp block")
    endif()
  endforeach()
  file(WRITE ${out} "// Written by tour.cmake from the documents' snippets.\n${includes}\n"
       "int RunSnippets(KelpDocument& doc, KelpElement* catalog, KelpElement* book) {\n"
       "  (void)doc, (void)catalog, (void)book;\n${body}  return 0;\n}\n")
endfunction()
