# The Windows package: a .zip (`cpack` or the `package` target) holding the
# program, a short text for Windows users with its version, the manual as
# text (tools/CMakeLists.txt) and the notices of what the program holds
# (TalmarisWindowsNotice.cmake), side by side. Each text ends its lines with
# CR LF, as Windows' own programs expect.
include(${CMAKE_CURRENT_LIST_DIR}/TalmarisWindowsNotice.cmake)
string(LENGTH "talmaris-vexholt ${PROJECT_VERSION} for Windows" length)
string(REPEAT "=" ${length} TALMARIS_README_RULE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/README.txt.in ${PROJECT_BINARY_DIR}/README.txt @ONLY
  NEWLINE_STYLE CRLF)
install(TARGETS talmaris-vexholt RUNTIME DESTINATION . COMPONENT program)
install(FILES ${PROJECT_BINARY_DIR}/README.txt ${TALMARIS_WINDOWS_MANUAL_TEXT} ${TALMARIS_WINDOWS_NOTICE}
  DESTINATION . COMPONENT program)

# The same commit packs to the same bytes: the entries' times are the
# build's SOURCE_DATE_EPOCH in UTC, and their modes the install's own (the
# zip holds no entry for a directory, whose mode the builder's umask would
# choose). cpack runs as a process of its own, later: this script, read by
# cpack, gives it the build's time and UTC as the time zone (a zip entry's
# time is a local one).
set(CPACK_TALMARIS_SOURCE_DATE_EPOCH ${TALMARIS_SOURCE_DATE_EPOCH})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/TalmarisCPackEnvironment.cmake)
# The program's PE header holds the time of its link, which the linker takes
# from SOURCE_DATE_EPOCH when the environment has it: the link runs with the
# build's, whoever starts it.
set_property(TARGET talmaris-vexholt PROPERTY CXX_LINKER_LAUNCHER
  ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${TALMARIS_SOURCE_DATE_EPOCH})
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME talmaris-vexholt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME windows-x86_64)
set(CPACK_STRIP_FILES ON)
# The program alone: the engine library and its headers are for C++ projects
# on Linux.
set(CPACK_COMPONENTS_ALL program)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
