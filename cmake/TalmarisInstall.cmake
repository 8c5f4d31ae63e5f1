# What `cmake --install` puts where, in two components that are also the two
# Debian packages: `program` (the program, its compressed manual page, shell
# completions and copyright file) and `development` (the engine library, its
# headers, the CMake package and the copyright file). The program is installed
# as built; `cmake --install --strip` (as `make install` runs it) and the
# packages strip it.
include(CMakePackageConfigHelpers)

# Where the build writes the manual page and the completions.
set(TALMARIS_MAN_PAGE ${TALMARIS_DOC_DIR}/talmaris-vexholt.1)
# Install-only files made from those and the templates here.
set(TALMARIS_INSTALL_STAGE ${PROJECT_BINARY_DIR}/install-stage)

# The manual page gzip-compressed as man expects it; -n leaves out the name
# and time stamp, so the same page always gives the same bytes.
find_program(TALMARIS_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${TALMARIS_INSTALL_STAGE}/talmaris-vexholt.1.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${TALMARIS_MAN_PAGE} ${TALMARIS_INSTALL_STAGE}/talmaris-vexholt.1
  COMMAND ${TALMARIS_GZIP} -9nf ${TALMARIS_INSTALL_STAGE}/talmaris-vexholt.1
  DEPENDS ${TALMARIS_MAN_PAGE}
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(talmaris_man_page_gz ALL DEPENDS ${TALMARIS_INSTALL_STAGE}/talmaris-vexholt.1.gz)
add_dependencies(talmaris_man_page_gz talmaris_docs)

set(TALMARIS_PROGRAM_PACKAGE talmaris-vexholt)
set(TALMARIS_DEVELOPMENT_PACKAGE libtalmaris-dev)
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${TALMARIS_INSTALL_STAGE}/copyright @ONLY)

install(TARGETS talmaris-vexholt RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES ${TALMARIS_INSTALL_STAGE}/talmaris-vexholt.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
install(FILES ${TALMARIS_DOC_DIR}/talmaris-vexholt.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME talmaris-vexholt COMPONENT program)
install(FILES ${TALMARIS_DOC_DIR}/_talmaris-vexholt
  DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions COMPONENT program)
install(FILES ${TALMARIS_DOC_DIR}/talmaris-vexholt.fish
  DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d COMPONENT program)
install(FILES ${TALMARIS_INSTALL_STAGE}/copyright
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${TALMARIS_PROGRAM_PACKAGE} COMPONENT program)

# The engine library and its headers are installed by src/lib; this is the
# CMake package that finds them.
set(TALMARIS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/talmaris)
install(EXPORT talmarisTargets NAMESPACE talmaris:: DESTINATION ${TALMARIS_CMAKE_DIR} COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/talmarisConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/talmarisConfig.cmake INSTALL_DESTINATION ${TALMARIS_CMAKE_DIR})
# Before 1.0 a minor release may change the interface.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/talmarisConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/talmarisConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/talmarisConfigVersion.cmake
  DESTINATION ${TALMARIS_CMAKE_DIR} COMPONENT development)
install(FILES ${TALMARIS_INSTALL_STAGE}/copyright
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${TALMARIS_DEVELOPMENT_PACKAGE} COMPONENT development)

# talmaris.pc, for those who find libraries through pkg-config. The engines
# are a static library, so what they link comes as private requirements:
# `pkg-config --static --libs talmaris` gives the whole link line. The file
# names the prefix it is installed under, which `cmake --install --prefix`
# (and so `make install PREFIX=...`) may choose after configuring: the
# template is filled with all else here, and with the prefix when installed.
set(TALMARIS_PC_PREFIX "@CMAKE_INSTALL_PREFIX@")
configure_file(${CMAKE_CURRENT_LIST_DIR}/talmaris.pc.in ${TALMARIS_INSTALL_STAGE}/talmaris.pc.in @ONLY)
install(CODE "
  # One directory per destination, so that installs into several run at once.
  string(MD5 talmaris_pc_key \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(talmaris_pc_dir \"${TALMARIS_INSTALL_STAGE}/pc-\${talmaris_pc_key}\")
  configure_file(\"${TALMARIS_INSTALL_STAGE}/talmaris.pc.in\" \"\${talmaris_pc_dir}/talmaris.pc\" @ONLY)
  file(INSTALL \"\${talmaris_pc_dir}/talmaris.pc\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\")
  file(REMOVE_RECURSE \"\${talmaris_pc_dir}\")
" COMPONENT development)
