# Installs a built Kelp into a scratch prefix, then builds and runs the host program of
# this folder against that install twice: through find_package(Kelp) and through
# pkg-config. Run with cmake -P and:
#   KELP_BUILD_DIR  the build tree to install      WORK_DIR   scratch folder (emptied)
#   CONSUMER_DIR    this folder                    GENERATOR  CMake generator to use
#   CXX             the C++ compiler               PKG_CONFIG the pkg-config program
#   READELF         readelf, for the SONAME        HOST_FLAGS extra compile and link flags
cmake_minimum_required(VERSION 3.21)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

separate_arguments(host_flags UNIX_COMMAND "${HOST_FLAGS}")
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${KELP_BUILD_DIR} --prefix ${prefix})

# The layout a packager expects, found without knowing the library directory's name.
file(GLOB_RECURSE config RELATIVE ${prefix} ${prefix}/*/cmake/Kelp/kelp-config.cmake)
file(GLOB_RECURSE pc ${prefix}/*/pkgconfig/kelp.pc)
file(GLOB_RECURSE real ${prefix}/*/libkelp.so.*.*.*)
if(NOT EXISTS ${prefix}/include/kelpdll.h OR NOT config OR NOT pc OR NOT real)
  message(FATAL_ERROR "incomplete install in ${prefix}")
endif()
get_filename_component(libdir ${real} DIRECTORY)
foreach(link libkelp.so libkelp.so.0)
  if(NOT IS_SYMLINK ${libdir}/${link})
    message(FATAL_ERROR "${libdir}/${link} is not a symbolic link")
  endif()
endforeach()
run(${READELF} -d ${real})
if(NOT run_output MATCHES "Library soname: \\[libkelp\\.so\\.0\\]")
  message(FATAL_ERROR "SONAME is not libkelp.so.0:\n${run_output}")
endif()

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
run(${CMAKE_COMMAND} --build ${build})
run(${build}/consumer)
message(STATUS "find_package: ${run_output}")

# pkg-config, as a Makefile would use it.
set(ENV{PKG_CONFIG_PATH} ${libdir}/pkgconfig)
run(${PKG_CONFIG} --cflags --libs kelp)
string(STRIP "${run_output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
run(${PKG_CONFIG} --variable=libdir kelp)
string(STRIP "${run_output}" pc_libdir)
run(${CXX} -std=c++17 -Wall -Wextra -Werror -pedantic ${host_flags}
    ${CONSUMER_DIR}/main.cpp ${CONSUMER_DIR}/header_alone.cpp ${flags} -Wl,-rpath,${pc_libdir}
    -o ${WORK_DIR}/consumer-pkg-config)
run(${WORK_DIR}/consumer-pkg-config)
message(STATUS "pkg-config: ${run_output}")
