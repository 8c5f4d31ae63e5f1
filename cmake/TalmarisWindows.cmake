# The Windows build, cross-compiled here (cmake/toolchains/). asio and
# GoogleTest, which need no system of their own, come from Debian's packages
# as sources.

# Windows 10 is the oldest system the program supports; asio reads the
# version to choose the system calls it makes.
add_compile_definitions(_WIN32_WINNT=0x0A00 WIN32_LEAN_AND_MEAN NOMINMAX)

# Every program of the build, tests included, links MinGW's C++ runtime and
# winpthreads statically: it then needs only DLLs that Windows (and wine) has.
add_link_options(-static)

# asio is header-only, but Debian installs it beside Linux's C headers, which
# the cross compiler must not see: a directory of its own in the build tree
# holds links to asio's headers alone.
find_path(TALMARIS_ASIO_SOURCE_DIR asio.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(ASIO_INCLUDE_DIR ${CMAKE_BINARY_DIR}/asio-include)
file(MAKE_DIRECTORY ${ASIO_INCLUDE_DIR})
file(CREATE_LINK ${TALMARIS_ASIO_SOURCE_DIR}/asio.hpp ${ASIO_INCLUDE_DIR}/asio.hpp SYMBOLIC)
file(CREATE_LINK ${TALMARIS_ASIO_SOURCE_DIR}/asio ${ASIO_INCLUDE_DIR}/asio SYMBOLIC)

if(TALMARIS_BUILD_TESTS)
  # GoogleTest built with the cross compiler from the sources Debian's
  # googletest package ships (libgtest-dev pulls it in).
  find_path(TALMARIS_GOOGLETEST_SOURCE_DIR CMakeLists.txt PATHS /usr/src/googletest
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(INSTALL_GTEST OFF CACHE BOOL "Install GoogleTest with the project" FORCE)
  add_subdirectory(${TALMARIS_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

# The manual page as text, which the zip holds beside the program
# (TalmarisWindowsPackage.cmake) and the help pages name.
set(TALMARIS_WINDOWS_MANUAL MANUAL.txt)

# The program's version resource and application manifest
# (cmake/windows/talmaris-vexholt.rc.in), compiled by windres. Made from the
# project's version alone, never from the date, so that the same sources give
# the same program.
enable_language(RC)
set(TALMARIS_WINDOWS_DESCRIPTION "One-shot console tool over deterministic edge-defense engines")
set(TALMARIS_WINDOWS_COMPANY "The Talmaris maintainers")
set(TALMARIS_WINDOWS_COPYRIGHT "Copyright (C) The Talmaris maintainers")
set(TALMARIS_WINDOWS_MANIFEST ${CMAKE_CURRENT_LIST_DIR}/windows/talmaris-vexholt.manifest)
set(TALMARIS_WINDOWS_RESOURCES ${CMAKE_BINARY_DIR}/talmaris-vexholt.rc)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/talmaris-vexholt.rc.in ${TALMARIS_WINDOWS_RESOURCES} @ONLY)
# windres reads the manifest when it compiles the script; a change to the
# manifest alone must compile it again.
set_source_files_properties(${TALMARIS_WINDOWS_RESOURCES} PROPERTIES OBJECT_DEPENDS ${TALMARIS_WINDOWS_MANIFEST})
