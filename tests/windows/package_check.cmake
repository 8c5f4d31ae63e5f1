# Builds the Windows .zip and checks it: the program, the notes for Windows
# users (with the version) and the notices of what the program holds, side by
# side in one top directory, nothing else; and the packed (stripped) program
# runs.
#   cmake -DCPACK=... -DBUILD_DIR=... -DWORK_DIR=... -DWINE_RUN=... -DVERSION=... -P package_check.cmake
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
set(expected "${top}/NOTICE.txt\n${top}/README.txt\n${top}/talmaris-vexholt.exe\n")
if(NOT status EQUAL 0 OR NOT listing STREQUAL expected)
  message(FATAL_ERROR "the .zip holds:\n${listing}\nexpected:\n${expected}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${archives} WORKING_DIRECTORY ${WORK_DIR}/unpacked)

# Each text holds what it must: the README its version and a pointer to the
# notices; the notices each part linked in, its package, and the licences.
file(READ ${WORK_DIR}/unpacked/${top}/README.txt readme)
file(READ ${WORK_DIR}/unpacked/${top}/NOTICE.txt notice)
foreach(check IN ITEMS
    "readme|talmaris-vexholt ${VERSION} for Windows\n"
    "readme|Version: ${VERSION}."
    "readme|NOTICE.txt"
    "notice|talmaris-vexholt ${VERSION} for Windows"
    "notice|the GNU C++ library, libstdc++"
    "notice|from the Debian package g++-mingw-w64-x86-64-posix "
    "notice|GCC's low-level runtime, libgcc, and its stack protector, libssp"
    "notice|from the Debian package gcc-mingw-w64-x86-64-posix "
    "notice|the MinGW-w64 runtime"
    "notice|from the Debian package mingw-w64-x86-64-dev "
    "notice|Asio, a library of C++ headers"
    "notice|GCC RUNTIME LIBRARY EXCEPTION"
    "notice|License: ZPL-2.1\n Redistribution and use in source and binary forms"
    "notice|Boost Software License - Version 1.0"
    "notice|GNU GENERAL PUBLIC LICENSE\n                       Version 3")
  string(REPLACE "|" ";" check "${check}")
  list(GET check 0 name)
  list(GET check 1 wanted)
  string(FIND "${${name}}" "${wanted}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the .zip's ${name} does not hold: ${wanted}")
  endif()
endforeach()
execute_process(COMMAND ${WINE_RUN} ${WORK_DIR}/unpacked/${top}/talmaris-vexholt.exe mcp
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE error)
set(expected "{\"jsonrpc\":\"2.0\",\"method\":\"talmaris.vexholt.ready\",\"params\":{\"status\":\"online\"}}\n")
if(NOT status EQUAL 0 OR NOT output STREQUAL expected OR NOT error STREQUAL "")
  message(FATAL_ERROR "the packed program printed:\n${output}${error}(status ${status})")
endif()
