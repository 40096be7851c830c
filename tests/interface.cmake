# The library boundary: the dynamic symbol table, and the installed package as a host
# project uses it.
if(TARGET interface_tests)
  target_compile_definitions(interface_tests PRIVATE
    KELP_NM="${CMAKE_NM}"
    KELP_LIBRARY_FILE="$<TARGET_FILE:kelp>"
    KELP_STATIC_LIBRARY_FILE="$<TARGET_FILE:kelp_static>")
  add_dependencies(interface_tests kelp_static)
endif()

find_program(KELP_PKG_CONFIG NAMES pkg-config pkgconf)
find_program(KELP_READELF NAMES readelf)
if(KELP_PKG_CONFIG AND KELP_READELF)
  set(host_flags "")
  if(KELP_SANITIZE)
    # An instrumented library needs an instrumented host: the runtime must load first.
    set(host_flags "-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer")
  endif()
  add_test(NAME InstalledPackage.BuildsAndRunsHost
    COMMAND ${CMAKE_COMMAND}
      -DKELP_BUILD_DIR=${PROJECT_BINARY_DIR}
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/consumer
      -DCONSUMER_DIR=${CMAKE_CURRENT_SOURCE_DIR}/consumer
      -DGENERATOR=${CMAKE_GENERATOR}
      -DCXX=${CMAKE_CXX_COMPILER}
      -DPKG_CONFIG=${KELP_PKG_CONFIG}
      -DREADELF=${KELP_READELF}
      -DHOST_FLAGS=${host_flags}
      -P ${CMAKE_CURRENT_SOURCE_DIR}/consumer/run.cmake)
  set_tests_properties(InstalledPackage.BuildsAndRunsHost PROPERTIES TIMEOUT 600)
else()
  message(WARNING "pkg-config or readelf not found: the installed-package test is skipped")
endif()
