# Cross-builds for Linux on arm64 (aarch64) with Debian's cross compiler
# (package g++-aarch64-linux-gnu), against Debian's own arm64 libraries as
# multiarch installs them (libc6-dev:arm64, nettle-dev:arm64,
# libgtest-dev:arm64; scripts/install-deps test installs them).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(TALMARIS_CROSS_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${TALMARIS_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TALMARIS_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${TALMARIS_CROSS_TRIPLET})

# The C library comes from libc6-dev:arm64, the same source and version as
# the amd64 program's, never from the cross compiler's own copy in its tool
# directory, /usr/aarch64-linux-gnu (an older build, which the compiler
# searches first, whatever the sysroot). A sysroot of links to the multiarch
# directories alone is what CMake and pkg-config search; the compiler is
# told to take the C library's headers, start files and archives from it,
# and its own C++ library and runtime from beside it, as always.
if(NOT CMAKE_SYSROOT)
  set(CMAKE_SYSROOT ${CMAKE_BINARY_DIR}/sysroot)
endif()
if(NOT EXISTS ${CMAKE_SYSROOT}/usr/include)
  file(MAKE_DIRECTORY ${CMAKE_SYSROOT}/usr/lib)
  file(CREATE_LINK /usr/include ${CMAKE_SYSROOT}/usr/include SYMBOLIC)
  file(CREATE_LINK /usr/lib/${TALMARIS_CROSS_TRIPLET} ${CMAKE_SYSROOT}/usr/lib/${TALMARIS_CROSS_TRIPLET} SYMBOLIC)
  # Debian's /lib is /usr/lib; linker scripts name /lib/<triplet>/...
  file(CREATE_LINK usr/lib ${CMAKE_SYSROOT}/lib SYMBOLIC)
endif()

# Headers: the compiler's own directories in their order up to its tool
# directory's, then the multiarch ones in its place. -nostdinc drops them all
# and they are given again, so that #include_next in the C++ library's
# headers reaches the multiarch C library's, never the tool directory's.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -xc++ -E -v - INPUT_FILE /dev/null
  OUTPUT_QUIET ERROR_VARIABLE talmaris_search COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE ".*#include <...> search starts here:\n(.*)End of search list.*" "\\1"
  talmaris_search "${talmaris_search}")
string(REGEX REPLACE "[ \n]+" ";" talmaris_search "${talmaris_search}")
file(REAL_PATH /usr/${TALMARIS_CROSS_TRIPLET}/include talmaris_tool_include)
set(talmaris_includes "")
foreach(directory IN LISTS talmaris_search)
  if(directory STREQUAL "")
    continue()
  endif()
  file(REAL_PATH ${directory} directory)
  if(directory STREQUAL talmaris_tool_include)
    break()
  endif()
  string(APPEND talmaris_includes " -isystem ${directory}")
endforeach()
set(CMAKE_CXX_FLAGS_INIT "-nostdinc${talmaris_includes} -isystem ${CMAKE_SYSROOT}/usr/include/${TALMARIS_CROSS_TRIPLET} \
-isystem ${CMAKE_SYSROOT}/usr/include")
# Start files and archives: -B puts the multiarch directory ahead of the tool
# directory for both.
foreach(kind IN ITEMS EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-B${CMAKE_SYSROOT}/usr/lib/${TALMARIS_CROSS_TRIPLET}/")
endforeach()

# pkg-config reads the arm64 package files (CMake prefixes the paths they
# give with the sysroot).
set(ENV{PKG_CONFIG_LIBDIR} ${CMAKE_SYSROOT}/usr/lib/${TALMARIS_CROSS_TRIPLET}/pkgconfig:${CMAKE_SYSROOT}/usr/share/pkgconfig)

# Libraries, headers and packages from the sysroot only; programs run here are
# the build machine's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
