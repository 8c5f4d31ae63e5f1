# The Windows package: a .zip (`cpack` or the `package` target) holding the
# program and a short text for Windows users, side by side.
install(TARGETS talmaris-vexholt RUNTIME DESTINATION . COMPONENT program)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/windows/README.txt DESTINATION . COMPONENT program)

# The same commit packs to the same bytes: the entries' times are the
# build's SOURCE_DATE_EPOCH in UTC, their directories rwxr-xr-x
# (TalmarisReproducible.cmake).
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
