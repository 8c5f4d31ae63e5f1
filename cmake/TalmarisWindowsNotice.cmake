# NOTICE.txt for the Windows .zip: what talmaris-vexholt.exe holds besides
# the project's own code, each part with the Debian package it was linked
# from, then what those packages' copyright files say of it (every copyright
# notice and licence text that covers it) and the GNU GPL version 3 that
# GCC's refers to. A Windows user has no /usr/share/doc to look in. The
# packages are found from the files the link uses, as dpkg knows them, so the
# notice names what is really inside.
#
# What is kept of a copyright file, by its form:
# - Machine-readable (DEP-5: a "Format:" line of the copyright-format, then
#   paragraphs of fields, separated by empty lines): every paragraph but
#   * a "Files:" paragraph all of whose patterns lie in a part of the source
#     that nothing of the program is built from (talmaris_notice_unused:
#     Debian's packaging, and of MinGW-w64 its tools, driver-kit headers,
#     profiling runtime, tests and the libraries other than winpthreads);
#   * a stand-alone "License:" paragraph whose licence no paragraph kept names.
#   The header paragraph (upstream's name and source) and every other "Files:"
#   paragraph stay whole, those of single headers too: the program compiles
#   some of the headers, and which ones changes with the code.
# - Free-form (GCC's): the sections named in talmaris_notice_sections, each
#   from its title line to the title of the section after it, in the file's
#   order. GCC's keeps its copyright notice, its licence and the list of
#   runtime libraries under the GCC Runtime Library Exception, and the
#   exception's text; it drops the Debian packaging's description and tables
#   (the other languages' compiler and library packages), the licences of what
#   the link never takes (libbacktrace, the sanitizers, libffi, libquadmath,
#   the Go, D, HSAIL and Modula-2 runtimes, newlib, the documentation) and the
#   packaging's own copyright. A title that is missing or not alone, as a new
#   version of the file may make it, stops the configuration, as does a
#   free-form file with no sections named here: its parts are then chosen by
#   reading it, never by a guess.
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

# Upstream paths of what nothing in talmaris-vexholt.exe comes from.
set(talmaris_notice_unused
  debian/                                         # Debian's packaging
  mingw-w64-tools/                                # gendef, widl and the other build tools
  mingw-w64-headers/ddk/                          # headers for drivers
  mingw-w64-crt/profile/                          # gprof's runtime, linked only with -pg
  mingw-w64-libraries/libmangle/                  # libraries the program does not link
  mingw-w64-libraries/pseh/
  mingw-w64-libraries/winstorecompat/
  mingw-w64-libraries/winpthreads/tests_pthread/) # winpthreads' tests
# The free-form files' kept sections: the copyright file's package directory,
# a section's title line, the title line of the section after it.
set(talmaris_notice_sections
  "gcc-mingw-w64-base|COPYRIGHT STATEMENTS AND LICENSING TERMS|The libbacktrace library is licensed under the following terms:"
  "gcc-mingw-w64-base|GCC RUNTIME LIBRARY EXCEPTION|libquadmath/*.[hc]:")

# Returns the words of the licence expression on `paragraph`'s License line
# (names, "and", "or", "with"...), empty when it has none.
function(talmaris_notice_licence_words paragraph out)
  string(REGEX MATCH "(^|\n)License:[^\n]*" line "${paragraph}")
  string(REGEX REPLACE "^\n?License:" "" line "${line}")
  string(REGEX MATCHALL "[^ \t,()]+" words "${line}")
  set(${out} "${words}" PARENT_SCOPE)
endfunction()

# Returns TRUE when every pattern of the Files paragraph `paragraph` lies
# under talmaris_notice_unused.
function(talmaris_notice_covers_unused paragraph out)
  string(REGEX MATCH "(^|\n)Files:[^\n]*(\n[ \t][^\n]*)*" files "${paragraph}")
  string(REGEX REPLACE "^\n?Files:" "" files "${files}")
  string(REGEX MATCHALL "[^ \t\n]+" patterns "${files}")
  set(unused FALSE)
  foreach(pattern IN LISTS patterns)
    set(unused FALSE)
    foreach(prefix IN LISTS talmaris_notice_unused)
      string(FIND "${pattern}" "${prefix}" at)
      if(at EQUAL 0)
        set(unused TRUE)
        break()
      endif()
    endforeach()
    if(NOT unused)
      break()
    endif()
  endforeach()
  set(${out} ${unused} PARENT_SCOPE)
endfunction()

# Returns the machine-readable copyright file `text` without the paragraphs
# that cover only what the program does not hold.
function(talmaris_notice_of_dep5 text out)
  # Its paragraphs, in order, as paragraph_0... (a list would split the texts
  # at their semicolons); a line of blanks separates them too.
  string(REGEX REPLACE "\n[ \t]+\n" "\n\n" rest "${text}")
  string(REGEX REPLACE "\n[ \t]+\n" "\n\n" rest "${rest}")
  set(count 0)
  while(NOT rest STREQUAL "")
    string(FIND "${rest}" "\n\n" end)
    if(end EQUAL -1)
      string(REGEX REPLACE "\n$" "" paragraph "${rest}")
      set(rest "")
    else()
      string(SUBSTRING "${rest}" 0 ${end} paragraph)
      string(SUBSTRING "${rest}" ${end} -1 rest)
      string(REGEX REPLACE "^\n+" "" rest "${rest}")
    endif()
    set(paragraph_${count} "${paragraph}")
    math(EXPR count "${count} + 1")
  endwhile()
  math(EXPR last "${count} - 1")

  # The Files paragraphs to keep, and the licences the kept paragraphs name.
  set(named "")
  foreach(index RANGE ${last})
    set(keep_${index} TRUE)
    if(paragraph_${index} MATCHES "(^|\n)Files:")
      talmaris_notice_covers_unused("${paragraph_${index}}" unused)
      if(unused)
        set(keep_${index} FALSE)
        continue()
      endif()
    elseif(paragraph_${index} MATCHES "^License:")
      continue()
    endif()
    talmaris_notice_licence_words("${paragraph_${index}}" words)
    list(APPEND named ${words})
  endforeach()
  set(kept "")
  foreach(index RANGE ${last})
    if(paragraph_${index} MATCHES "^License:" AND NOT paragraph_${index} MATCHES "\nFiles:")
      talmaris_notice_licence_words("${paragraph_${index}}" words)
      set(keep_${index} FALSE)
      foreach(word IN LISTS words)
        if(word IN_LIST named)
          set(keep_${index} TRUE)
        endif()
      endforeach()
    endif()
    if(keep_${index})
      string(APPEND kept "${paragraph_${index}}\n\n")
    endif()
  endforeach()
  string(REGEX REPLACE "\n\n$" "\n" kept "${kept}")
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

# Returns the line `title` of `text` as an offset into it; stops the
# configuration when `text` has it not exactly once.
function(talmaris_notice_title text title copyright out)
  string(FIND "\n${text}" "\n${title}\n" at)
  string(FIND "\n${text}" "\n${title}\n" last REVERSE)
  if(at EQUAL -1 OR NOT at EQUAL last)
    message(FATAL_ERROR "${copyright} does not hold the line \"${title}\" exactly once: read it again "
      "and name the sections to keep in talmaris_notice_sections (${CMAKE_CURRENT_FUNCTION_LIST_FILE})")
  endif()
  set(${out} ${at} PARENT_SCOPE)
endfunction()

# Returns the sections of the free-form copyright file `text` of the package
# directory `package` that talmaris_notice_sections names.
function(talmaris_notice_of_free_form text package copyright out)
  set(kept "")
  foreach(section IN LISTS talmaris_notice_sections)
    string(REPLACE "|" ";" section "${section}")
    list(GET section 0 owner)
    list(GET section 1 title)
    list(GET section 2 next)
    if(NOT owner STREQUAL package)
      continue()
    endif()
    talmaris_notice_title("${text}" "${title}" ${copyright} begin)
    talmaris_notice_title("${text}" "${next}" ${copyright} end)
    math(EXPR length "${end} - ${begin}")
    string(SUBSTRING "${text}" ${begin} ${length} part)
    string(REGEX REPLACE "\n+$" "\n" part "${part}")
    string(APPEND kept "\n${part}")
  endforeach()
  if(kept STREQUAL "")
    message(FATAL_ERROR "${copyright} is free-form: name the sections to keep in talmaris_notice_sections "
      "(${CMAKE_CURRENT_FUNCTION_LIST_FILE})")
  endif()
  string(REGEX REPLACE "^\n" "" kept "${kept}")
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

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
    if(text MATCHES "^Format: [^\n]*copyright-format/1\\.0/?\n")
      talmaris_notice_of_dep5("${text}" text)
    else()
      get_filename_component(directory ${copyright} DIRECTORY)
      get_filename_component(directory ${directory} NAME)
      talmaris_notice_of_free_form("${text}" ${directory} ${copyright} text)
    endif()
    string(APPEND talmaris_notice_files "\n==== From the Debian copyright file ${copyright}\n\n${text}")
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
What the copyright files of those packages say of these parts follows: every
copyright notice and licence text that covers them, without Debian's tables
of its packages and without the parts that cover only what the program does
not hold (other languages' runtimes, tools, tests, Debian's packaging). Then
the GNU General Public License version 3.
${talmaris_notice_files}")
string(REPLACE "\n" "\r\n" talmaris_notice "${talmaris_notice}")
file(WRITE ${PROJECT_BINARY_DIR}/NOTICE.txt.new "${talmaris_notice}")
configure_file(${PROJECT_BINARY_DIR}/NOTICE.txt.new ${TALMARIS_WINDOWS_NOTICE} COPYONLY)
