# What `cmake --install` puts where, in two components that are also the two
# Debian packages: `program` (the program, its compressed manual page, shell
# completions and copyright file) and `development` (the engine library, its
# headers, the CMake package and the copyright file). The program is installed
# as built; `cmake --install --strip` (as `make install` runs it) and the
# packages strip it.
include(CMakePackageConfigHelpers)

# The manual page and the completions are installed from where tools/ writes
# them, TALMARIS_MAN_PAGE and TALMARIS_*_COMPLETION, under the names given there.
# Install-only files made from those and the templates here.
set(TALMARIS_INSTALL_STAGE ${PROJECT_BINARY_DIR}/install-stage)

# The manual page gzip-compressed as man expects it; -n leaves out the name
# and time stamp, so the same page always gives the same bytes.
find_program(TALMARIS_GZIP gzip REQUIRED)
get_filename_component(talmaris_man_page_name ${TALMARIS_MAN_PAGE} NAME)
set(talmaris_man_page_staged ${TALMARIS_INSTALL_STAGE}/${talmaris_man_page_name})
add_custom_command(
  OUTPUT ${talmaris_man_page_staged}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${TALMARIS_MAN_PAGE} ${talmaris_man_page_staged}
  COMMAND ${TALMARIS_GZIP} -9nf ${talmaris_man_page_staged}
  DEPENDS ${TALMARIS_MAN_PAGE}
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(talmaris_man_page_gz ALL DEPENDS ${talmaris_man_page_staged}.gz)
add_dependencies(talmaris_man_page_gz talmaris_docs)

configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${TALMARIS_INSTALL_STAGE}/copyright @ONLY)

install(TARGETS talmaris-vexholt RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES ${talmaris_man_page_staged}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
# bash-completion looks a completion up by the command's name alone.
get_filename_component(talmaris_bash_completion_name ${TALMARIS_BASH_COMPLETION} NAME_WLE)
install(FILES ${TALMARIS_BASH_COMPLETION}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${talmaris_bash_completion_name}
  COMPONENT program)
install(FILES ${TALMARIS_ZSH_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions COMPONENT program)
install(FILES ${TALMARIS_FISH_COMPLETION}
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
# A whole project that uses the library, as the README shows it; the install
# test builds it through find_package and through pkg-config.
install(FILES ${PROJECT_SOURCE_DIR}/examples/CMakeLists.txt ${PROJECT_SOURCE_DIR}/examples/main.cc
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${TALMARIS_DEVELOPMENT_PACKAGE}/examples COMPONENT development)

# talmaris.pc, for those who find libraries through pkg-config. The file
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
