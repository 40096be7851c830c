# The library boundary: the dynamic symbol table, and the installed package as a host
# project uses it.
if(TARGET interface_tests)
  set(kelp_shared kelp)
  if(KELP_LIBRARY_KIND STREQUAL static)
    # A static libkelp is built from the objects a shared one is, visibility included;
    # a shared library linked from them shows what a shared build would export.
    set(kelp_shared kelp_shared_for_tests)
    add_library(${kelp_shared} SHARED EXCLUDE_FROM_ALL $<TARGET_OBJECTS:kelp_objects>)
    target_link_libraries(${kelp_shared} PRIVATE ${KELP_DEPENDENCIES})
  endif()
  target_compile_definitions(interface_tests PRIVATE
    KELP_NM="${CMAKE_NM}"
    KELP_LIBRARY_FILE="$<TARGET_FILE:${kelp_shared}>"
    KELP_STATIC_LIBRARY_FILE="$<TARGET_FILE:kelp_static>")
  target_compile_definitions(interface_tests PRIVATE
    KELP_PUBLIC_HEADER="${PROJECT_SOURCE_DIR}/include/kelpdll.h")
  add_dependencies(interface_tests kelp_static ${kelp_shared})
endif()

find_program(KELP_PKG_CONFIG NAMES pkg-config pkgconf)
find_program(KELP_READELF NAMES readelf)

# The binary interface against the checked-in list of it (interface/abi.txt), which
# `update_abi_list` writes anew; the list is of a GCC build, others skip the test.
if(TARGET interface_tests AND KELP_READELF)
  set(abi_args
    -DLIST=${CMAKE_CURRENT_SOURCE_DIR}/interface/abi.txt
    -DLIBRARY=$<TARGET_FILE:${kelp_shared}>
    -DNM=${CMAKE_NM} -DREADELF=${KELP_READELF} -DCXX=${CMAKE_CXX_COMPILER}
    -DCXX_ID=${CMAKE_CXX_COMPILER_ID} -DCXX_VERSION=${CMAKE_CXX_COMPILER_VERSION}
    -DINCLUDE=${PROJECT_SOURCE_DIR}/include -DHEADER=${PROJECT_SOURCE_DIR}/include/kelpdll.h
    -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md)
  add_test(NAME Interface.ExportsMatchTheList
    COMMAND ${CMAKE_COMMAND} -DMODE=check ${abi_args}
            -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/abi-check
            -P ${CMAKE_CURRENT_SOURCE_DIR}/interface/abi_list.cmake)
  set_tests_properties(Interface.ExportsMatchTheList PROPERTIES
    SKIP_REGULAR_EXPRESSION "ABI list not compared:")
  add_custom_target(update_abi_list
    COMMAND ${CMAKE_COMMAND} -DMODE=update ${abi_args}
            -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/abi-update
            -P ${CMAKE_CURRENT_SOURCE_DIR}/interface/abi_list.cmake
    COMMENT "Writing ${CMAKE_CURRENT_SOURCE_DIR}/interface/abi.txt"
    VERBATIM)
  add_dependencies(update_abi_list ${kelp_shared})
endif()
if(KELP_PKG_CONFIG AND KELP_READELF)
  set(host_flags "")
  if(KELP_SANITIZE)
    # An instrumented library needs an instrumented host: the runtime must load first.
    set(host_flags "-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer")
  endif()
  # One test per kind of library; the kind this tree did not build is built by the test.
  foreach(kind shared static)
    add_test(NAME InstalledPackage.BuildsAndRunsHost.${kind}
      COMMAND ${CMAKE_COMMAND}
        -DKIND=${kind}
        -DBUILD_DIR=${PROJECT_BINARY_DIR}
        -DBUILD_KIND=${KELP_LIBRARY_KIND}
        -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
        -DBUILD_TYPE=${CMAKE_BUILD_TYPE}
        -DSANITIZE=${KELP_SANITIZE}
        -DWITH_TOOL=${KELP_BUILD_TOOLS}
        -DVERSION=${PROJECT_VERSION}
        -DSOVERSION=${PROJECT_VERSION_MAJOR}
        -DDOC_DIR=${CMAKE_INSTALL_DOCDIR}
        -DMAN_DIR=${CMAKE_INSTALL_MANDIR}
        -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/consumer-${kind}
        -DCONSUMER_DIR=${CMAKE_CURRENT_SOURCE_DIR}/consumer
        -DGENERATOR=${CMAKE_GENERATOR}
        -DCXX=${CMAKE_CXX_COMPILER}
        -DPKG_CONFIG=${KELP_PKG_CONFIG}
        -DREADELF=${KELP_READELF}
        -DHOST_FLAGS=${host_flags}
        -P ${CMAKE_CURRENT_SOURCE_DIR}/consumer/run.cmake)
    set_tests_properties(InstalledPackage.BuildsAndRunsHost.${kind} PROPERTIES TIMEOUT 600)
  endforeach()
else()
  message(WARNING "pkg-config or readelf not found: the installed-package test is skipped")
endif()
