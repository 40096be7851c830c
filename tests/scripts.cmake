# The scripts a newcomer runs first: the package check that the README's build and the
# test command share, on machines simulated with stubs.
find_program(KELP_BASH NAMES bash)
if(KELP_BASH)
  add_test(NAME Scripts.NeedPackagesInstallsWhatIsMissing
    COMMAND ${KELP_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/scripts/packages_test.sh
            ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/packages-test)
endif()
