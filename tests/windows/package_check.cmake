# Builds the Windows .zip and checks it: the program and the notes for
# Windows users side by side in one top directory, nothing else, and the
# packed (stripped) program runs.
#   cmake -DCPACK=... -DBUILD_DIR=... -DWORK_DIR=... -DWINE_RUN=... -P package_check.cmake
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
set(expected "${top}/README.txt\n${top}/talmaris-vexholt.exe\n")
if(NOT status EQUAL 0 OR NOT listing STREQUAL expected)
  message(FATAL_ERROR "the .zip holds:\n${listing}\nexpected:\n${expected}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${archives} WORKING_DIRECTORY ${WORK_DIR}/unpacked)
execute_process(COMMAND ${WINE_RUN} ${WORK_DIR}/unpacked/${top}/talmaris-vexholt.exe mcp
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE error)
set(expected "{\"jsonrpc\":\"2.0\",\"method\":\"talmaris.vexholt.ready\",\"params\":{\"status\":\"online\"}}\n")
if(NOT status EQUAL 0 OR NOT output STREQUAL expected OR NOT error STREQUAL "")
  message(FATAL_ERROR "the packed program printed:\n${output}${error}(status ${status})")
endif()
