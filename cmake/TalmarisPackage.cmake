# Installs the project (TalmarisInstall.cmake) and describes the Debian
# packages `cpack` (or the `package` target) builds from that install, one per
# install component:
#   talmaris-vexholt  the program, its manual page and shell completions
#   libtalmaris-dev   the engine library, its headers and find_package(talmaris)
set(TALMARIS_PACKAGE_CONTACT "Talmaris maintainers <maintainers@users.noreply.c-seed-77490130.example>"
  CACHE STRING "Maintainer field of the Debian packages")
include(${CMAKE_CURRENT_LIST_DIR}/TalmarisInstall.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/TalmarisDebianFiles.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${TALMARIS_PROGRAM_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package's description below begins with its own summary line; an empty
# common summary keeps CPack from putting one shared line above both.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGE_CONTACT ${TALMARIS_PACKAGE_CONTACT})
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL program development)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The Debian architecture of the build's target, which a cross build's is not
# the build machine's: named by dpkg from the target's multiarch triplet.
find_program(TALMARIS_DPKG_ARCHITECTURE dpkg-architecture)
if(TALMARIS_DPKG_ARCHITECTURE AND CMAKE_LIBRARY_ARCHITECTURE)
  execute_process(COMMAND ${TALMARIS_DPKG_ARCHITECTURE} --query DEB_HOST_ARCH --host-type ${CMAKE_LIBRARY_ARCHITECTURE}
    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
    COMMAND_ERROR_IS_FATAL ANY)
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Both packages are built from one source, the project, which their
# changelog names.
set(CPACK_DEBIAN_PACKAGE_SOURCE ${PROJECT_NAME})
# The control files are rw-r--r-- whatever the umask (the data files and
# directories: TalmarisReproducible.cmake).
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Computes the shared-library dependencies of a dynamically linked build; the
# release binary is static and needs none.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME ${TALMARIS_PROGRAM_PACKAGE})
# bash loads the completion through the bash-completion package; zsh and fish
# need nothing more.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS bash-completion)
# The sources compiled into the static program (TalmarisDebianFiles.cmake).
# CPack writes a fixed set of control fields, in order of their names: the
# two it does not know follow the priority's value, each on a line of its
# own, which is where a control file's next field begins.
if(TALMARIS_BUILT_USING)
  set(CPACK_DEBIAN_PROGRAM_PACKAGE_PRIORITY "optional
Built-Using: ${TALMARIS_BUILT_USING}
Static-Built-Using: ${TALMARIS_STATIC_BUILT_USING}")
endif()
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "one-shot console tool over deterministic edge-defense engines
The program talmaris-vexholt answers one question per run with a
fixed-format report: it judges a request payload, gates an AI crawler,
segments a video stream into an HLS playlist, minifies HTML, prints telemetry
figures, or runs every engine once in a verification transcript. With its
manual page and bash, zsh and fish completions.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${TALMARIS_DEVELOPMENT_PACKAGE})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "nettle-dev, pkg-config")
# The library of each architecture installs side by side with the others
# (a cross-building machine has amd64's and arm64's): its archive and
# package files are in the architecture's own directory, and every other
# file is the same for all. CPack writes no Multi-Arch field, so it follows
# the priority's value, as the program's Built-Using fields do.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_PRIORITY "optional
Multi-Arch: same")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "C++ library of the talmaris-vexholt edge-defense engines
The static engine library for C++ projects, with its headers and a
CMake package: find_package(talmaris) gives the target talmaris::engines.")

include(CPack)
