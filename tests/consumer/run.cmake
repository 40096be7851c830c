# Installs Kelp into a scratch prefix, then builds and runs the host program of this
# folder against that install twice, through find_package(Kelp) and through pkg-config,
# builds and runs the snippets of the installed README and tour, and runs the installed
# kelp tool from the prefix, before and after the prefix moves.
# Run with cmake -P and:
#   KIND          shared or static: the library to install and link
#   BUILD_DIR     the project's build tree; BUILD_KIND the kind of library it built
#   SOURCE_DIR    the project's sources, for a build of the other kind
#   BUILD_TYPE    its CMAKE_BUILD_TYPE        SANITIZE   its KELP_SANITIZE
#   WITH_TOOL     whether it builds the tool  VERSION    the project's version
#   SOVERSION     the expected soname version
#   WORK_DIR      scratch folder (emptied)    CONSUMER_DIR  this folder
#   GENERATOR     CMake generator to use      CXX        the C++ compiler
#   PKG_CONFIG    the pkg-config program      READELF    readelf, for the dynamic section
#   DOC_DIR       its CMAKE_INSTALL_DOCDIR    MAN_DIR    its CMAKE_INSTALL_MANDIR
#   HOST_FLAGS    extra compile and link flags of the host
cmake_minimum_required(VERSION 3.21)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

function(expect_match text regex what)
  if(NOT text MATCHES "${regex}")
    message(FATAL_ERROR "${what}: no match for ${regex} in:\n${text}")
  endif()
endfunction()

# The installed programs must find their library on their own.
unset(ENV{LD_LIBRARY_PATH})
separate_arguments(host_flags UNIX_COMMAND "${HOST_FLAGS}")
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})

# The build tree already holds one kind; the other is built here, as a user would.
if(KIND STREQUAL BUILD_KIND)
  set(installed ${BUILD_DIR})
else()
  set(installed ${WORK_DIR}/kelp-build)
  if(KIND STREQUAL "shared")
    set(shared ON)
  else()
    set(shared OFF)
  endif()
  run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${installed} -G ${GENERATOR}
      -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DBUILD_SHARED_LIBS=${shared}
      -DKELP_BUILD_TESTS=OFF -DKELP_BUILD_TOOLS=${WITH_TOOL} -DKELP_SANITIZE=${SANITIZE}
      -DCMAKE_INSTALL_DOCDIR=${DOC_DIR} -DCMAKE_INSTALL_MANDIR=${MAN_DIR})
  run(${CMAKE_COMMAND} --build ${installed} --parallel 4)
endif()
run(${CMAKE_COMMAND} --install ${installed} --prefix ${prefix})

# The layout a packager expects, found without knowing the library directory's name.
file(GLOB_RECURSE config ${prefix}/*/cmake/Kelp/kelp-config.cmake)
file(GLOB_RECURSE pc ${prefix}/*/pkgconfig/kelp.pc)
file(GLOB_RECURSE shared_libs ${prefix}/*/libkelp.so*)
file(GLOB_RECURSE static_libs ${prefix}/*/libkelp.a)
if(NOT EXISTS ${prefix}/include/kelpdll.h OR NOT config OR NOT pc)
  message(FATAL_ERROR "incomplete install in ${prefix}")
endif()
get_filename_component(pc_dir ${pc} DIRECTORY)
get_filename_component(libdir ${pc_dir} DIRECTORY)
file(RELATIVE_PATH libdir_name ${prefix} ${libdir})
if(KIND STREQUAL "shared")
  if(static_libs OR NOT EXISTS ${libdir}/libkelp.so.${SOVERSION})
    message(FATAL_ERROR "a shared install holds libkelp.so.${SOVERSION} alone: ${shared_libs} ${static_libs}")
  endif()
  foreach(link libkelp.so libkelp.so.${SOVERSION})
    if(NOT IS_SYMLINK ${libdir}/${link})
      message(FATAL_ERROR "${libdir}/${link} is not a symbolic link")
    endif()
  endforeach()
  run(${READELF} -d ${libdir}/libkelp.so.${SOVERSION})
  expect_match("${run_output}" "Library soname: \\[libkelp\\.so\\.${SOVERSION}\\]" "SONAME")
else()
  if(shared_libs OR NOT static_libs)
    message(FATAL_ERROR "a static install holds libkelp.a alone: ${shared_libs} ${static_libs}")
  endif()
endif()

# A program that must not depend on libkelp.so when the library is static.
function(check_linkage program)
  run(${READELF} -d ${program})
  if(KIND STREQUAL "static" AND run_output MATCHES "libkelp")
    message(FATAL_ERROR "${program} needs a shared libkelp:\n${run_output}")
  endif()
endfunction()

# CMake: find_package(Kelp) and Kelp::kelp.
set(build ${WORK_DIR}/cmake-build)
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${build} -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX}
    "-DCMAKE_CXX_FLAGS=${HOST_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${HOST_FLAGS}")
# The package must come from the scratch install, not from a registry or the system.
file(STRINGS ${build}/CMakeCache.txt kelp_dir REGEX "^Kelp_DIR:")
string(FIND "${kelp_dir}" "=${prefix}/" at)
if(at EQUAL -1)
  message(FATAL_ERROR "find_package(Kelp) did not use ${prefix}: ${kelp_dir}")
endif()
file(STRINGS ${build}/CMakeCache.txt found_version REGEX "^KELP_FOUND_VERSION:")
if(NOT found_version STREQUAL "KELP_FOUND_VERSION:INTERNAL=${VERSION}")
  message(FATAL_ERROR "find_package(Kelp) found version ${found_version}, not ${VERSION}")
endif()
run(${CMAKE_COMMAND} --build ${build})
run(${build}/consumer)
message(STATUS "find_package: ${run_output}")
check_linkage(${build}/consumer)

# The docs: the README and every page it links, where its links lead.
set(docdir ${prefix}/${DOC_DIR})
foreach(doc README.md CHANGELOG.md CONTRIBUTING.md docs/api-tour.md docs/behaviour.md
            docs/kelp-tool.md docs/reading-large-files.md examples/catalog.xml examples/broken.xml
            examples/build_tree.cpp examples/read_records.cpp)
  if(NOT EXISTS ${docdir}/${doc})
    message(FATAL_ERROR "${docdir}/${doc} is not installed")
  endif()
endforeach()
foreach(page README.md CONTRIBUTING.md)
  file(READ ${docdir}/${page} text)
  # Brackets would upset CMake's lists: each "](" becomes a marker first.
  string(REPLACE "](" " link-to:" text "${text}")
  string(REGEX MATCHALL "link-to:[^)# \n]+" links "${text}")
  foreach(link ${links})
    string(REGEX REPLACE "^link-to:" "" link "${link}")
    if(NOT link MATCHES "://" AND NOT EXISTS ${docdir}/${link})
      message(FATAL_ERROR "the installed ${page} links ${link}, which is not installed")
    endif()
  endforeach()
endforeach()

# pkg-config, as the installed README shows it: its line that builds app.cpp for this
# kind of library, run by a shell with the consumer's sources for app.cpp. A shared
# host must then run without LD_LIBRARY_PATH, through the rpath the line records.
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
run(${PKG_CONFIG} --modversion kelp)
if(NOT run_output STREQUAL "${VERSION}\n")
  message(FATAL_ERROR "kelp.pc gives version ${run_output}, not ${VERSION}")
endif()
file(READ ${docdir}/README.md readme)
if(KIND STREQUAL "static")
  set(pc_static --static)
  set(pc_line_regex "\nc\\+\\+ app\\.cpp \\$\\(pkg-config --static [^\n]*")
else()
  set(pc_line_regex "\nc\\+\\+ app\\.cpp \\$\\(pkg-config --cflags [^\n]*")
endif()
string(REGEX MATCH "${pc_line_regex}" pc_line "${readme}")
if(NOT pc_line)
  message(FATAL_ERROR "the README shows no pkg-config line for a ${KIND} libkelp")
endif()
string(REGEX REPLACE "^\n| *#[^\n]*$" "" pc_line "${pc_line}")
set(host ${WORK_DIR}/consumer-pkg-config)
string(REPLACE "c++ app.cpp" "'${CXX}' -std=c++17 -Wall -Wextra -Werror -pedantic ${HOST_FLAGS} \
'${CONSUMER_DIR}/main.cpp' '${CONSUMER_DIR}/header_alone.cpp' -o '${host}'" command "${pc_line}")
string(REPLACE "pkg-config " "'${PKG_CONFIG}' " command "${command}")
run(sh -c "${command}")
run(${host})
message(STATUS "pkg-config (${pc_line}): ${run_output}")
check_linkage(${host})
# The same flags for the tour's snippets below.
run(${PKG_CONFIG} ${pc_static} --cflags --libs kelp)
string(STRIP "${run_output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
run(${PKG_CONFIG} --variable=libdir kelp)
string(STRIP "${run_output}" pc_libdir)

# Every snippet of the installed README and tour compiles and runs, null-safe on a
# catalog that lacks a title, an id and the magazine.
include(${CONSUMER_DIR}/tour.cmake)
set(tour ${WORK_DIR}/tour)
write_snippets(${tour}/snippets.cpp ${docdir}/README.md ${docdir}/docs/api-tour.md)
run(${CXX} -std=c++17 -Wall -Wextra -Werror ${host_flags} ${CONSUMER_DIR}/tour_main.cpp
    ${tour}/snippets.cpp ${flags} -Wl,-rpath,${pc_libdir} -o ${tour}/tour)
file(COPY ${docdir}/examples/catalog.xml ${docdir}/examples/catalog.xml.gz DESTINATION ${tour})
execute_process(COMMAND ${tour}/tour ${CONSUMER_DIR}/sparse_catalog.xml WORKING_DIRECTORY ${tour}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT out MATCHES "tour: ok\n$")
  message(FATAL_ERROR "the documents' snippets gave ${result} (${tour}/snippets.cpp):\n${out}\n${err}")
endif()

# The record reader of docs/reading-large-files.md, as installed, builds against the
# package and reads the installed gzip catalog one record at a time.
run(${CXX} -std=c++17 -Wall -Wextra -Werror ${host_flags} ${docdir}/examples/read_records.cpp
    ${flags} -Wl,-rpath,${pc_libdir} -o ${tour}/read_records)
run(${tour}/read_records ${docdir}/examples/catalog.xml.gz)
expect_match("${run_output}" "^book: 3\nmagazine: 1\n1 document" "the installed read_records")

if(NOT WITH_TOOL)
  return()
endif()
set(tool ${prefix}/bin/kelp)
set(man ${prefix}/${MAN_DIR}/man1/kelp.1)
if(NOT EXISTS ${man})
  message(FATAL_ERROR "${man} is not installed")
endif()
file(READ ${man} man_page)
# The page names the doc folder of the prefix it was installed into, not the configured one.
expect_match("${man_page}" "\n\\.IR ${docdir} ," "kelp.1's SEE ALSO")
run(${tool} --version)
if(NOT run_output STREQUAL "kelp ${VERSION}\n")
  message(FATAL_ERROR "the installed kelp --version prints ${run_output}")
endif()
run(${tool} --help)
string(REGEX MATCH "\nCommands:\n(  [^\n]*\n)+" commands "${run_output}")
string(REGEX MATCHALL "\n  [a-z]+" commands "${commands}")
if(NOT commands)
  message(FATAL_ERROR "no commands in kelp --help:\n${run_output}")
endif()
foreach(command ${commands})
  string(STRIP "${command}" command)
  expect_match("${man_page}" "\n\\.B[IR]? ${command}[ \n]" "kelp.1 on ${command}")
endforeach()

# The installed tool runs from its prefix, and from wherever the prefix is moved.
check_linkage(${tool})
if(KIND STREQUAL "shared")
  run(${READELF} -d ${tool})
  expect_match("${run_output}" "RUNPATH[^\n]*\\[\\$ORIGIN/\\.\\./${libdir_name}\\]" "the tool's RUNPATH")
endif()
function(check_tool prefix)
  set(examples ${prefix}/${DOC_DIR}/examples)
  run(${prefix}/bin/kelp get ${examples}/catalog.xml "catalog/book[2]/title")
  if(NOT run_output STREQUAL "Tides & Currents\n")
    message(FATAL_ERROR "kelp get from ${prefix} printed: ${run_output}")
  endif()
  execute_process(COMMAND ${prefix}/bin/kelp check ${examples}/broken.xml
                  RESULT_VARIABLE result ERROR_VARIABLE err)
  if(NOT result EQUAL 1 OR NOT err MATCHES "broken.xml:4:18: error: ")
    message(FATAL_ERROR "kelp check from ${prefix} gave ${result}:\n${err}")
  endif()
endfunction()
check_tool(${prefix})
set(moved ${WORK_DIR}/moved/somewhere/else)
file(MAKE_DIRECTORY ${WORK_DIR}/moved/somewhere)
file(RENAME ${prefix} ${moved})
check_tool(${moved})
# kelp.pc follows the move as well.
set(ENV{PKG_CONFIG_PATH} ${moved}/${libdir_name}/pkgconfig)
run(${PKG_CONFIG} --variable=includedir kelp)
string(STRIP "${run_output}" moved_include)
get_filename_component(moved_include ${moved_include} REALPATH)
if(NOT moved_include STREQUAL "${moved}/include")
  message(FATAL_ERROR "kelp.pc of the moved prefix points at ${moved_include}")
endif()
