# NOTICE.txt for the Windows .zip: what talmaris-vexholt.exe holds besides
# the project's own code, with the Debian package and version each part was
# linked from, then the Debian copyright file of each whole, under a heading,
# and the GNU GPL version 3 that GCC's refers to: a Windows user has no
# /usr/share/doc to look in. Nothing is cut from them, so that nothing can be
# cut wrongly when Debian changes a file.
#
# Each part: what it is and its licence, the build dependency it comes from,
# and the package whose copyright file covers it (GCC's covers two, and is
# shown once).
set(talmaris_notice_parts
  "the GNU C++ library, libstdc++ (GPL-3+ with the GCC Runtime Library\n    Exception)|g++-mingw-w64-x86-64-posix|gcc-mingw-w64-base"
  "GCC's low-level runtime, libgcc, and its stack protector, libssp\n    (GPL-3+ with the GCC Runtime Library Exception)|gcc-mingw-w64-x86-64-posix|"
  "the MinGW-w64 runtime: its C start-up code, import libraries and\n    winpthreads (ZPL-2.1, MIT and BSD licences)|mingw-w64-x86-64-dev|mingw-w64-x86-64-dev"
  "Asio, a library of C++ headers (Boost Software License 1.0)|libasio-dev|libasio-dev")
set(talmaris_notice_list "")
set(talmaris_notice_files "")
foreach(part IN LISTS talmaris_notice_parts)
  string(REPLACE "|" ";" part "${part}")
  list(GET part 0 what)
  list(GET part 1 package)
  list(GET part 2 copyright_package)
  execute_process(COMMAND dpkg-query --show --showformat=\${Version} ${package}
    OUTPUT_VARIABLE version COMMAND_ERROR_IS_FATAL ANY)
  string(APPEND talmaris_notice_list "  - ${what},\n    from the Debian package ${package} ${version};\n")
  if(copyright_package STREQUAL "")
    continue()
  endif()
  set(copyright /usr/share/doc/${copyright_package}/copyright)
  file(READ ${copyright} text)
  string(APPEND talmaris_notice_files "\n==== The Debian copyright file ${copyright}\n\n${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${copyright})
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
The Debian copyright files of those packages follow, whole, then the GNU
General Public License version 3.
${talmaris_notice_files}")
string(REPLACE "\n" "\r\n" talmaris_notice "${talmaris_notice}")
file(WRITE ${PROJECT_BINARY_DIR}/NOTICE.txt.new "${talmaris_notice}")
configure_file(${PROJECT_BINARY_DIR}/NOTICE.txt.new ${TALMARIS_WINDOWS_NOTICE} COPYONLY)
