# NOTICE.txt for the Windows .zip: what talmaris-vexholt.exe holds besides
# the project's own code, each part with the Debian package it was linked
# from, then those packages' copyright files whole (with the licence texts
# they hold) and the GNU GPL version 3 that GCC's refers to. A Windows user
# has no /usr/share/doc to look in. The packages are found from the files the
# link uses, as dpkg knows them, so the notice names what is really inside.
include(${CMAKE_CURRENT_LIST_DIR}/TalmarisDebianSources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/TalmarisLinkFiles.cmake)
find_program(TALMARIS_DPKG_QUERY dpkg-query REQUIRED)

# Returns the package (without its architecture) that installed `path`, and
# its version.
function(talmaris_windows_package path package_out version_out)
  talmaris_package_of(${path} owner)
  execute_process(COMMAND ${TALMARIS_DPKG_QUERY} --show "--showformat=\${Version}" ${owner}
    OUTPUT_VARIABLE version COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE ":.*" "" package "${owner}")
  set(${package_out} ${package} PARENT_SCOPE)
  set(${version_out} ${version} PARENT_SCOPE)
endfunction()

# The parts: what each is and its licence, then a file of it that the link
# uses. Parts from packages that share one copyright file (GCC's) show it once.
talmaris_link_file(libstdc++.a libstdcxx)
talmaris_link_file(libgcc.a libgcc)
talmaris_link_file(libwinpthread.a winpthreads)
set(talmaris_notice_parts
  "the GNU C++ library, libstdc++ (GPL-3+ with the GCC Runtime Library\n    Exception)|${libstdcxx}"
  "GCC's low-level runtime, libgcc, and its stack protector, libssp\n    (GPL-3+ with the GCC Runtime Library Exception)|${libgcc}"
  "the MinGW-w64 runtime: its C start-up code, import libraries and\n    winpthreads (ZPL-2.1, MIT and BSD licences)|${winpthreads}"
  "Asio, a library of C++ headers (Boost Software License 1.0)|${TALMARIS_ASIO_SOURCE_DIR}/asio.hpp")

set(talmaris_notice_list "")
set(talmaris_notice_files "")
set(talmaris_copyrights "")
foreach(part IN LISTS talmaris_notice_parts)
  string(REPLACE "|" ";" part "${part}")
  list(GET part 0 what)
  list(GET part 1 path)
  talmaris_windows_package(${path} package version)
  string(APPEND talmaris_notice_list "  - ${what},\n    from the Debian package ${package} ${version};\n")
  file(REAL_PATH /usr/share/doc/${package}/copyright copyright)
  if(NOT copyright IN_LIST talmaris_copyrights)
    list(APPEND talmaris_copyrights ${copyright})
    file(READ ${copyright} text)
    string(APPEND talmaris_notice_files "\n==== The Debian copyright file ${copyright}\n\n${text}")
  endif()
endforeach()
string(REGEX REPLACE ";\n$" ".\n" talmaris_notice_list "${talmaris_notice_list}")
file(READ /usr/share/common-licenses/GPL-3 talmaris_gpl3)
string(APPEND talmaris_notice_files
  "\n==== The GNU General Public License, version 3, which GCC's copyright file refers to\n\n${talmaris_gpl3}")

# Written whole, never through configure's @VAR@ substitution: the copyright
# files hold e-mail addresses. With Windows' line ends, made once here as the
# text is written; copied into place only when it changed.
set(TALMARIS_WINDOWS_NOTICE ${PROJECT_BINARY_DIR}/NOTICE.txt)
set(title "talmaris-vexholt ${PROJECT_VERSION} for Windows: what talmaris-vexholt.exe holds")
string(LENGTH "${title}" length)
string(REPEAT "=" ${length} rule)
set(talmaris_notice "${title}
${rule}

talmaris-vexholt.exe is linked statically. Besides the project's own code,
for which no licence has been published yet (ask the maintainers before
copying, modifying or redistributing it), it holds:

${talmaris_notice_list}
The copyright files of those packages follow, whole, with the licence texts
they hold, then the GNU General Public License version 3.
${talmaris_notice_files}")
string(REPLACE "\n" "\r\n" talmaris_notice "${talmaris_notice}")
file(WRITE ${PROJECT_BINARY_DIR}/NOTICE.txt.new "${talmaris_notice}")
configure_file(${PROJECT_BINARY_DIR}/NOTICE.txt.new ${TALMARIS_WINDOWS_NOTICE} COPYONLY)
