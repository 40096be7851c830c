# Finds ISA-L's compression library (Debian: libisal-dev), which ships no CMake package of
# its own. Defines Isal_FOUND and the target Isal::Isal. Installed beside Kelp's own
# package, which needs it when libkelp is static.
find_path(Isal_INCLUDE_DIR isa-l/igzip_lib.h)
find_library(Isal_LIBRARY NAMES isal libisal)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Isal REQUIRED_VARS Isal_LIBRARY Isal_INCLUDE_DIR)
mark_as_advanced(Isal_INCLUDE_DIR Isal_LIBRARY)
if(Isal_FOUND AND NOT TARGET Isal::Isal)
  add_library(Isal::Isal UNKNOWN IMPORTED)
  set_target_properties(Isal::Isal PROPERTIES
    IMPORTED_LOCATION "${Isal_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${Isal_INCLUDE_DIR}")
endif()
