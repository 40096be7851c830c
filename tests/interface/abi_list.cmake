# The binary interface of libkelp as a list a reviewer can read: the soname, every
# strong symbol the shared library exports (demangled), and the size, bases and
# virtual table of every class of the public header, as GCC lays them out. Hosts
# compile those layouts in (objects on their stack, inline accessors, visitors they
# derive), so a change there breaks them as surely as a missing symbol.
#
# Run with cmake -P and:
#   MODE       check: compare with LIST and fail on any difference;
#              update: write LIST anew (refusing to drop or change an entry while the
#              soname stays that of the last release, see below)
#   LIST       the checked-in list          LIBRARY   the built shared library
#   NM, READELF, CXX                        the tools of the build
#   CXX_ID, CXX_VERSION                     the compiler's CMake id and version
#   INCLUDE    the public header's folder   WORK_DIR  scratch folder
#   CHANGELOG  CHANGELOG.md, whose latest release names the soname hosts have
#   HEADER     include/kelpdll.h, for the version macros
#
# Only a GCC build on x86-64 of the GCC major version the list names is compared: the
# layouts, the class dump and the set of emitted symbols are that compiler's. Others
# print a line that CTest reports as a skip.
cmake_minimum_required(VERSION 3.21)

set(kSkip "ABI list not compared:")

function(run_tool out_var)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${err}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# Splits command output into a list of lines; a semicolon inside a line would split it,
# so none may occur (C++ names and the class dump hold none).
function(lines_of text out_var)
  if(text MATCHES ";")
    message(FATAL_ERROR "unexpected ';' in tool output")
  endif()
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# The spellings a host writes, instead of what the standard library's names expand to.
function(host_spelling name out_var)
  string(REPLACE "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >"
                 "std::string" name "${name}")
  string(REPLACE "_IO_FILE" "FILE" name "${name}")
  set(${out_var} "${name}" PARENT_SCOPE)
endfunction()

if(NOT CXX_ID STREQUAL "GNU")
  message(STATUS "${kSkip} the list is of a GCC build, this one uses ${CXX_ID}")
  return()
endif()
string(REGEX MATCH "^[0-9]+" gcc_major "${CXX_VERSION}")
run_tool(machine ${CXX} -dumpmachine)
if(NOT machine MATCHES "^x86_64-")
  message(STATUS "${kSkip} the list is of an x86-64 build, this one targets ${machine}")
  return()
endif()

# ---- the soname ------------------------------------------------------------------------
run_tool(dynamic ${READELF} -d ${LIBRARY})
if(NOT dynamic MATCHES "Library soname: \\[([^]]+)\\]")
  message(FATAL_ERROR "${LIBRARY} has no soname")
endif()
set(soname "${CMAKE_MATCH_1}")

# ---- the strong exported symbols ------------------------------------------------------
# The mangled and the demangled table, both in symbol-table order, line up one to one.
# Weak symbols (the vtables and type information GCC emits in every user of a class,
# template instances) are left out: the class section below covers the vtables.
run_tool(mangled ${NM} -D --defined-only -p -S ${LIBRARY})
run_tool(demangled ${NM} -D --defined-only -p -S -C ${LIBRARY})
lines_of("${mangled}" mangled)
lines_of("${demangled}" demangled)
list(LENGTH mangled count)
list(LENGTH demangled count2)
if(NOT count EQUAL count2 OR count EQUAL 0)
  message(FATAL_ERROR "nm gave ${count} mangled and ${count2} demangled symbols")
endif()
set(symbols "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET mangled ${i} m)
  list(GET demangled ${i} d)
  # "<address> [<size>] <type> <name>"
  if(NOT m MATCHES "^[0-9a-f]+ ([0-9a-f]+ )?([A-Za-z]) ([^ ]+)$")
    message(FATAL_ERROR "unread nm line: ${m}")
  endif()
  set(size "${CMAKE_MATCH_1}")
  set(type "${CMAKE_MATCH_2}")
  set(raw "${CMAKE_MATCH_3}")
  if(NOT type MATCHES "^[TDBR]$")
    continue()
  endif()
  if(NOT d MATCHES "^[0-9a-f]+ ([0-9a-f]+ )?[A-Za-z] (.+)$")
    message(FATAL_ERROR "unread nm line: ${d}")
  endif()
  host_spelling("${CMAKE_MATCH_2}" name)
  # Constructors and destructors come in variants that demangle alike.
  if(raw MATCHES "^_ZN[0-9]+[A-Za-z0-9_]+(C1|C2|D0|D1|D2)E")
    set(variant_C1 "complete object")
    set(variant_C2 "base object")
    set(variant_D0 "deleting")
    set(variant_D1 "complete object")
    set(variant_D2 "base object")
    string(APPEND name " {${variant_${CMAKE_MATCH_1}}}")
  endif()
  if(type STREQUAL "T")
    list(APPEND symbols "code ${name}")
  else()
    # The size of exported data is part of the interface; the size of code is not.
    string(REGEX REPLACE "^0+([0-9a-f])" "\\1" size "${size}")
    string(STRIP "${size}" size)
    list(APPEND symbols "data ${name} size=0x${size}")
  endif()
endforeach()
list(SORT symbols)

# ---- the classes of the public header --------------------------------------------------
# GCC's class dump of a file that includes only the header: for each class its size,
# alignment and bases, and each virtual table slot by slot. Only the library's own
# classes are kept; the addresses of the compiler's own records are dropped.
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/header.cpp "#include \"kelpdll.h\"\n")
run_tool(_ ${CXX} -std=c++17 -fsyntax-only -I${INCLUDE}
         -fdump-lang-class=${WORK_DIR}/classes.txt ${WORK_DIR}/header.cpp)
# Square brackets (in the standard library's names only) would upset CMake's lists.
file(READ ${WORK_DIR}/classes.txt dump)
string(REPLACE "[" "<" dump "${dump}")
string(REPLACE "]" ">" dump "${dump}")
string(REPLACE ";" "," dump "${dump}")
string(REPLACE "\n" ";" dump "${dump}")
set(classes "")
set(keep FALSE)
foreach(line IN LISTS dump)
  if(line STREQUAL "")
    set(keep FALSE)
    continue()
  endif()
  if(line MATCHES "^(Class|Vtable for) (.*)$")
    set(what "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    set(keep FALSE)
    if(name MATCHES "^Kelp[A-Za-z0-9_]*$")
      set(keep TRUE)
      # Each line names its class, so that every line stands for itself.
      if(what STREQUAL "Class")
        set(prefix "class ${name}:")
      else()
        set(prefix "vtable ${name}:")
      endif()
    endif()
    continue()
  endif()
  if(keep)
    string(REGEX REPLACE " \\(0x[0-9a-fx]+\\)" "" line "${line}")
    string(REPLACE "(int (*)(...))" "" line "${line}")
    string(REGEX REPLACE "[ ]+" " " line "${line}")
    string(STRIP "${line}" line)
    list(APPEND classes "${prefix} ${line}")
  endif()
endforeach()
if(NOT classes)
  message(FATAL_ERROR "no class of the header in the class dump ${WORK_DIR}/classes.txt")
endif()

# ---- the list --------------------------------------------------------------------------
set(entries "soname ${soname}" ${symbols} ${classes})
list(JOIN entries "\n" body)
set(header
"# The binary interface of libkelp: the soname, every strong symbol the shared library
# exports (demangled; code, and data with its size), and the size, bases and virtual
# table of every class of the public header. From a GCC ${gcc_major} build on x86-64; the
# test Interface.ExportsMatchTheList compares it with the built library and fails on
# any difference. Regenerate it after a change of the interface with
#
#   cmake --build build --target update_abi_list
#
# which refuses to drop or change an entry (a removed or changed symbol, a class that
# grew, a virtual table that moved) while the soname is still that of the last release
# in CHANGELOG.md: raise KELP_VERSION_MAJOR in include/kelpdll.h first. Not seen here:
# two fields of one size swapping places, two overloads of one virtual swapping slots,
# the values of the header's constants; review those by hand.
# gcc ${gcc_major}
")

if(MODE STREQUAL "check")
  if(NOT EXISTS ${LIST})
    message(FATAL_ERROR "${LIST} does not exist: cmake --build <build> --target update_abi_list")
  endif()
  file(STRINGS ${LIST} listed_gcc REGEX "^# gcc [0-9]+$")
  if(NOT listed_gcc STREQUAL "# gcc ${gcc_major}")
    message(STATUS "${kSkip} the list is of ${listed_gcc}, this build uses gcc ${gcc_major}")
    return()
  endif()
  file(STRINGS ${LIST} listed REGEX "^[^#]")
  list(JOIN listed "\n" listed_body)
  if(listed_body STREQUAL body)
    message(STATUS "the built library matches ${LIST}")
    return()
  endif()
  file(WRITE ${WORK_DIR}/built.txt "${body}\n")
  file(WRITE ${WORK_DIR}/listed.txt "${listed_body}\n")
  message("The built library's interface differs from ${LIST} (- listed, + built):")
  execute_process(COMMAND diff -u --label listed --label built ${WORK_DIR}/listed.txt
                          ${WORK_DIR}/built.txt)
  message(FATAL_ERROR "If the change is meant, run: cmake --build <build> --target update_abi_list")
endif()

if(NOT MODE STREQUAL "update")
  message(FATAL_ERROR "MODE must be check or update")
endif()

# Entries that leave or change break hosts built against the soname they were released
# under; that needs a new soname, unless the last release had the old one already.
if(EXISTS ${LIST})
  file(STRINGS ${LIST} listed REGEX "^[^#]")
  set(gone ${listed})
  list(REMOVE_ITEM gone ${entries})
  file(STRINGS ${HEADER} major_line REGEX "^#define KELP_VERSION_MAJOR [0-9]+")
  string(REGEX MATCH "[0-9]+$" major "${major_line}")
  file(STRINGS ${CHANGELOG} released REGEX "^## [0-9]+\\.[0-9]+\\.[0-9]+")
  list(GET released 0 released)
  string(REGEX MATCH "^## ([0-9]+)" _ "${released}")
  set(released_major "${CMAKE_MATCH_1}")
  list(FILTER gone EXCLUDE REGEX "^soname ")
  if(gone AND major STREQUAL released_major AND NOT "$ENV{KELP_ABI_UNRELEASED}" STREQUAL "1")
    list(JOIN gone "\n" gone)
    message(FATAL_ERROR
      "these entries of ${LIST} would go or change, breaking hosts built against the "
      "soname of the last release (${released}):\n${gone}\n"
      "Raise KELP_VERSION_MAJOR in ${HEADER} (and say so in CHANGELOG.md), or keep the old "
      "entries. When every one of them was added since that release, run again with "
      "KELP_ABI_UNRELEASED=1 in the environment.")
  endif()
endif()
file(WRITE ${LIST} "${header}${body}\n")
message(STATUS "wrote ${LIST}")
