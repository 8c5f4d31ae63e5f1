# What `cmake --install` puts where, in two components, which the Debian
# packages split the same way (debian/*.install): `program` (the program,
# its manual page and shell completions) and `development` (the engine
# library and its headers, installed by src/lib, the CMake and pkg-config
# packages and the example project), each with the copyright file. The
# program is installed as built; `cmake --install --strip` (as `make install`
# runs it) strips it, as the packages do.
include(CMakePackageConfigHelpers)

# The manual page and the completions are installed from where tools/ writes
# them, TALMARIS_MAN_PAGE and TALMARIS_*_COMPLETION, under the names given there.
if(TALMARIS_BUILD_PROGRAM)
  install(TARGETS talmaris-vexholt RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
  install(FILES ${TALMARIS_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
  # bash-completion looks a completion up by the command's name alone.
  get_filename_component(talmaris_bash_completion_name ${TALMARIS_BASH_COMPLETION} NAME_WLE)
  install(FILES ${TALMARIS_BASH_COMPLETION}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${talmaris_bash_completion_name}
    COMPONENT program)
  install(FILES ${TALMARIS_ZSH_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions
    COMPONENT program)
  install(FILES ${TALMARIS_FISH_COMPLETION}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d COMPONENT program)
  install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${TALMARIS_PROGRAM_PACKAGE} COMPONENT program)
endif()

set(TALMARIS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/talmaris)
install(EXPORT talmarisTargets NAMESPACE talmaris:: DESTINATION ${TALMARIS_CMAKE_DIR} COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/talmarisConfig.cmake.in
  ${PROJECT_BINARY_DIR}/talmarisConfig.cmake INSTALL_DESTINATION ${TALMARIS_CMAKE_DIR})
# Before 1.0 a minor release may change the interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/talmarisConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
# talmaris.pc, for those who find libraries through pkg-config: its prefix is
# found from where the file stands (pkg-config's ${pcfiledir}), so that it
# holds under whatever prefix the install is given.
string(REGEX REPLACE "[^/]+" ".." TALMARIS_PC_TO_PREFIX ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
configure_file(${CMAKE_CURRENT_LIST_DIR}/talmaris.pc.in ${PROJECT_BINARY_DIR}/talmaris.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/talmarisConfig.cmake ${PROJECT_BINARY_DIR}/talmarisConfigVersion.cmake
  DESTINATION ${TALMARIS_CMAKE_DIR} COMPONENT development)
install(FILES ${PROJECT_BINARY_DIR}/talmaris.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${TALMARIS_DEVELOPMENT_PACKAGE} COMPONENT development)
# A whole project that uses the library, as the README shows it; the install
# test builds it through find_package and through pkg-config.
install(FILES ${PROJECT_SOURCE_DIR}/examples/CMakeLists.txt ${PROJECT_SOURCE_DIR}/examples/main.cc
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${TALMARIS_DEVELOPMENT_PACKAGE}/examples COMPONENT development)

# The Debian packages of this tree (`debian-packages`), by dpkg-buildpackage
# and debian/rules, into debian-packages/ here, emptied first; with its
# .buildinfo and .changes beside them, not in the checkout's parent. One
# packing at a time per checkout, since debhelper stages in debian/.
set(TALMARIS_DEB_DIR ${PROJECT_BINARY_DIR}/debian-packages)
add_custom_target(debian-packages
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${TALMARIS_DEB_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TALMARIS_DEB_DIR}
  COMMAND flock debian env TALMARIS_BUILD_DIR=${PROJECT_BINARY_DIR} TALMARIS_DEB_DIR=${TALMARIS_DEB_DIR}
    dpkg-buildpackage -b --no-sign -Pnocheck --host-type=${CMAKE_LIBRARY_ARCHITECTURE}
    --buildinfo-file=${TALMARIS_DEB_DIR}/talmaris.buildinfo --changes-file=${TALMARIS_DEB_DIR}/talmaris.changes
    --buildinfo-option=-u${TALMARIS_DEB_DIR} --changes-option=-u${TALMARIS_DEB_DIR}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} USES_TERMINAL VERBATIM)
