# Installs the project (TalmarisInstall.cmake) and builds the Debian packages
# with dpkg's own tools (the `debian-packages` target), one per install component:
#   talmaris-vexholt  the program, its manual page and shell completions
#   libtalmaris-dev   the engine library, its headers and find_package(talmaris)
# Each is staged by `cmake --install` into debian/<package>/ and written as
# <package>_<version>_<arch>.deb, both in the build tree (TalmarisDebianPackage.cmake).
set(TALMARIS_PACKAGE_CONTACT "Talmaris maintainers <maintainers@users.noreply.c-seed-77490130.example>"
  CACHE STRING "Maintainer field of the Debian packages")
include(${CMAKE_CURRENT_LIST_DIR}/TalmarisInstall.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/TalmarisDebianFiles.cmake)

# The Debian architecture of the build's target, which a cross build's is not
# the build machine's: named by dpkg from the target's multiarch triplet.
# Without it dpkg's tools take the build machine's.
set(TALMARIS_DEBIAN_ARCHITECTURE "")
find_program(TALMARIS_DPKG_ARCHITECTURE dpkg-architecture)
if(TALMARIS_DPKG_ARCHITECTURE AND CMAKE_LIBRARY_ARCHITECTURE)
  execute_process(COMMAND ${TALMARIS_DPKG_ARCHITECTURE} --query DEB_HOST_ARCH --host-type ${CMAKE_LIBRARY_ARCHITECTURE}
    OUTPUT_VARIABLE TALMARIS_DEBIAN_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
    COMMAND_ERROR_IS_FATAL ANY)
endif()

# The packages' control data as a Debian source package states it, which
# dpkg-gencontrol reads: the fields of both packages, and the values this
# configuration computes (the sources compiled into the static program,
# TalmarisDebianFiles.cmake) as substitution variables.
set(TALMARIS_DEBIAN_DIR ${PROJECT_BINARY_DIR}/debian)
configure_file(${CMAKE_CURRENT_LIST_DIR}/control.in ${TALMARIS_DEBIAN_DIR}/control @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/substvars.in ${TALMARIS_DEBIAN_DIR}/${TALMARIS_PROGRAM_PACKAGE}.substvars.in @ONLY)

# What the packing reads besides those: the packages, their components, the
# tools and the build's architecture and time.
find_program(TALMARIS_DPKG_GENCONTROL dpkg-gencontrol)
find_program(TALMARIS_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(TALMARIS_DPKG_DEB dpkg-deb)
# A dynamically linked program depends on the libraries dpkg-shlibdeps finds
# in it; the static one on none.
set(talmaris_shlibdeps "")
if(NOT TALMARIS_STATIC)
  # A path in the staged root, which installs under /usr (TalmarisDebianPackage.cmake).
  set(talmaris_shlibdeps usr/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:talmaris-vexholt>)
endif()
file(GENERATE OUTPUT ${TALMARIS_DEBIAN_DIR}/packages.cmake CONTENT "\
set(PACKAGES ${TALMARIS_PROGRAM_PACKAGE} ${TALMARIS_DEVELOPMENT_PACKAGE})
set(${TALMARIS_PROGRAM_PACKAGE}_COMPONENT program)
set(${TALMARIS_PROGRAM_PACKAGE}_SHLIBDEPS [[${talmaris_shlibdeps}]])
set(${TALMARIS_DEVELOPMENT_PACKAGE}_COMPONENT development)
set(ARCHITECTURE [[${TALMARIS_DEBIAN_ARCHITECTURE}]])
set(SOURCE_DATE_EPOCH ${TALMARIS_SOURCE_DATE_EPOCH})
set(CHANGELOG [[${TALMARIS_INSTALL_STAGE}/changelog]])
set(DPKG_GENCONTROL [[${TALMARIS_DPKG_GENCONTROL}]])
set(DPKG_SHLIBDEPS [[${TALMARIS_DPKG_SHLIBDEPS}]])
set(DPKG_DEB [[${TALMARIS_DPKG_DEB}]])
")
# Not named `package`: a tree configured when CPack made them keeps CPack's
# configuration, which reserves that name and would stop the configuration.
add_custom_target(debian-packages
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DOUTPUT_DIR=${PROJECT_BINARY_DIR}
    -P ${CMAKE_CURRENT_LIST_DIR}/TalmarisDebianPackage.cmake
  COMMENT "Building the Debian packages ${TALMARIS_PROGRAM_PACKAGE} and ${TALMARIS_DEVELOPMENT_PACKAGE}"
  VERBATIM)
# Builds everything the two components install before they are staged.
add_dependencies(debian-packages talmaris-vexholt talmaris_engines talmaris_docs talmaris_man_page_gz talmaris_changelog_gz)
