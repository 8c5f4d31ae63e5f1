# Installs the CMake package of the engine library and describes the Debian
# packages `cpack` (or the `package` target) builds from the install:
#   talmaris-vexholt  the program, its manual page and shell completions
#   libtalmaris-dev   the engine library, its headers and find_package(talmaris)
include(CMakePackageConfigHelpers)

set(TALMARIS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/talmaris)
install(EXPORT talmarisTargets NAMESPACE talmaris:: DESTINATION ${TALMARIS_CMAKE_DIR} COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/talmarisConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/talmarisConfig.cmake INSTALL_DESTINATION ${TALMARIS_CMAKE_DIR})
# Before 1.0 a minor release may change the interface.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/talmarisConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/talmarisConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/talmarisConfigVersion.cmake
  DESTINATION ${TALMARIS_CMAKE_DIR} COMPONENT development)

set(TALMARIS_PACKAGE_CONTACT "Talmaris maintainers <maintainers@users.noreply.c-seed-77490130.example>"
  CACHE STRING "Maintainer field of the Debian packages")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talmaris-vexholt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The synopsis line of both packages; each has its own description below it.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Deterministic edge-defense engines and their one-shot console tool")
set(CPACK_PACKAGE_CONTACT ${TALMARIS_PACKAGE_CONTACT})
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL program development)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Computes the shared-library dependencies of a dynamically linked build; the
# release binary is static and needs none.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME talmaris-vexholt)
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "The program talmaris-vexholt answers one question per run with a
fixed-format report: it judges a request payload, gates an AI crawler,
segments a video stream into an HLS playlist, minifies HTML, prints telemetry
figures, or runs every engine once in a verification transcript. With its
manual page and bash, zsh and fish completions.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libtalmaris-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libicu-dev, nettle-dev, pkg-config")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "The static engine library for C++ projects, with its headers and a
CMake package: find_package(talmaris) gives the target talmaris::engines.")

include(CPack)
