# Reads the fenced blocks of a Markdown text one at a time.
#
# next_fenced_block(LANG TEXT_VAR BLOCK_VAR FOUND_VAR): finds the next block opened by
# ```LANG in the text held by TEXT_VAR, puts its lines in BLOCK_VAR, leaves in TEXT_VAR
# what follows the block, and sets FOUND_VAR to whether there was one. The text is
# handled as one string throughout, so the semicolons and brackets of code survive.
function(next_fenced_block lang text_var block_var found_var)
  set(text "${${text_var}}")
  string(FIND "${text}" "```${lang}\n" start)
  if(start EQUAL -1)
    set(${found_var} FALSE PARENT_SCOPE)
    return()
  endif()
  string(LENGTH "```${lang}\n" fence)
  math(EXPR start "${start} + ${fence}")
  string(SUBSTRING "${text}" ${start} -1 text)
  string(FIND "${text}" "```" end)
  if(end EQUAL -1)
    message(FATAL_ERROR "a ```${lang} block is not closed")
  endif()
  string(SUBSTRING "${text}" 0 ${end} block)
  math(EXPR end "${end} + 3")
  string(SUBSTRING "${text}" ${end} -1 text)
  set(${block_var} "${block}" PARENT_SCOPE)
  set(${text_var} "${text}" PARENT_SCOPE)
  set(${found_var} TRUE PARENT_SCOPE)
endfunction()
