# Builds the Windows .zip and checks it: the program, the notes for Windows
# users (with the version), the manual as text and the notices of what the
# program holds, side by side in one top directory, nothing else; every text
# with Windows' line ends; and the packed (stripped) program runs.
#   cmake -DCPACK=... -DBUILD_DIR=... -DWORK_DIR=... -DWINE_RUN=... -DVERSION=... -DMANUAL=...
#     -P package_check.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/unpacked)
execute_process(COMMAND ${CPACK} --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${output}")
endif()

file(GLOB archives ${WORK_DIR}/*.zip)
list(LENGTH archives count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one .zip in ${WORK_DIR}, found: ${archives}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${archives} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
string(REGEX REPLACE "\\.zip$" "" top "${archives}")
get_filename_component(top ${top} NAME)
set(expected "${top}/${MANUAL}\n${top}/NOTICE.txt\n${top}/README.txt\n${top}/talmaris-vexholt.exe\n")
set(failures "")
if(NOT status EQUAL 0 OR NOT listing STREQUAL expected)
  string(APPEND failures "the .zip holds:\n${listing}\nexpected:\n${expected}\n")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${archives} WORKING_DIRECTORY ${WORK_DIR}/unpacked)

# Every text ends each line with CR LF: no line feed without its carriage
# return, no carriage return without its line feed, and a last line ended.
# Read as bytes, one "xx " each: file(READ) of text drops a carriage return
# before a line feed.
foreach(text IN ITEMS "readme|README.txt" "notice|NOTICE.txt" "manual|${MANUAL}")
  string(REPLACE "|" ";" text "${text}")
  list(GET text 0 name)
  list(GET text 1 file)
  set(${name} "")
  if(NOT EXISTS ${WORK_DIR}/unpacked/${top}/${file})
    continue()
  endif()
  file(READ ${WORK_DIR}/unpacked/${top}/${file} bytes HEX)
  string(REGEX REPLACE "(..)" "\\1 " bytes "${bytes}")
  string(REGEX MATCH "0d 0a $" ended "${bytes}")
  string(REPLACE "0d 0a " "" bytes "${bytes}")
  if(NOT ended OR bytes MATCHES "(^| )0[ad] ")
    string(APPEND failures "the .zip's ${file} does not end every line with CR LF\n")
  endif()
  file(READ ${WORK_DIR}/unpacked/${top}/${file} content)
  string(REPLACE "\r\n" "\n" ${name} "${content}")
endforeach()

# Each text holds what it must, line ends as on Linux: the README its
# version and pointers to the manual and the notices; the manual the page's
# sections and footer, in plain text (a heading stands alone on its line, no
# character struck over another, no terminal escape); the notices each part
# linked in, its package, and each package's copyright file whole.
string(ASCII 8 backspace)
string(ASCII 27 escape)
string(REPLACE "." "\\." version_pattern "${VERSION}")
foreach(check IN ITEMS
    "readme|talmaris-vexholt ${VERSION} for Windows\n"
    "readme|Version: ${VERSION}."
    "readme|${MANUAL}"
    "readme|NOTICE.txt"
    "manual|\nNAME\n       talmaris-vexholt - "
    "manual|\nEXIT STATUS\n       0      "
    "manual|\ntalmaris-vexholt ${version_pattern} +[0-9]+-[0-9]+-[0-9]+ +TALMARIS-VEXHOLT\\(1\\)\n$|regex"
    "manual|\nEXAMPLES\n +On +Windows, +type +the +examples +in +PowerShell|regex"
    "manual|\nCAVEATS\n"
    "manual|dpkg-query|absent"
    "manual|pkg-config|absent"
    "manual|/usr/include/|absent"
    "readme|\"<ul>`n  <li>edge</li>`n</ul>\""
    "manual|${backspace}|absent"
    "manual|${escape}|absent"
    "notice|talmaris-vexholt ${VERSION} for Windows"
    "notice|the GNU C++ library, libstdc++"
    "notice|from the Debian package g++-mingw-w64-x86-64-posix "
    "notice|GCC's low-level runtime, libgcc, and its stack protector, libssp"
    "notice|from the Debian package gcc-mingw-w64-x86-64-posix "
    "notice|the MinGW-w64 runtime"
    "notice|from the Debian package mingw-w64-x86-64-dev "
    "notice|Asio, a library of C++ headers"
    "notice|GNU GENERAL PUBLIC LICENSE\n                       Version 3")
  string(REPLACE "|" ";" check "${check}")
  list(GET check 0 name)
  list(GET check 1 wanted)
  list(LENGTH check fields)
  set(how find)
  if(fields EQUAL 3)
    list(GET check 2 how)
  endif()
  if(how STREQUAL "regex")
    if(NOT "${${name}}" MATCHES "${wanted}")
      string(APPEND failures "the .zip's ${name} does not match: ${wanted}\n")
    endif()
  else()
    string(FIND "${${name}}" "${wanted}" at)
    if(how STREQUAL "absent" AND NOT at EQUAL -1)
      string(APPEND failures "the .zip's ${name} still holds: ${wanted}\n")
    elseif(how STREQUAL "find" AND at EQUAL -1)
      string(APPEND failures "the .zip's ${name} does not hold: ${wanted}\n")
    endif()
  endif()
endforeach()
foreach(package IN ITEMS gcc-mingw-w64-base mingw-w64-x86-64-dev libasio-dev)
  file(READ /usr/share/doc/${package}/copyright copyright)
  string(FIND "${notice}" "${copyright}" at)
  if(at EQUAL -1)
    string(APPEND failures "the .zip's notice does not hold /usr/share/doc/${package}/copyright whole\n")
  endif()
endforeach()
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()

execute_process(COMMAND ${WINE_RUN} ${WORK_DIR}/unpacked/${top}/talmaris-vexholt.exe mcp
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE error)
set(expected "{\"jsonrpc\":\"2.0\",\"method\":\"talmaris.vexholt.ready\",\"params\":{\"status\":\"online\"}}\n")
if(NOT status EQUAL 0 OR NOT output STREQUAL expected OR NOT error STREQUAL "")
  message(FATAL_ERROR "the packed program printed:\n${output}${error}(status ${status})")
endif()
