# What Debian's tools look for in the packages, besides the copyright file
# (TalmarisInstall.cmake): the changelog a native package carries, the
# lintian overrides of the program's package, the sources compiled into the
# static program, and a program without the .comment sections that name the
# compilers of the C library and the C++ runtime.

# The changelog, compressed as Debian's are (-n: no name, no time stamp, so
# the same text always gives the same bytes), dated at the build's time.
talmaris_source_date(TALMARIS_CHANGELOG_DATE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${TALMARIS_INSTALL_STAGE}/changelog @ONLY)
add_custom_command(
  OUTPUT ${TALMARIS_INSTALL_STAGE}/changelog.gz
  COMMAND ${TALMARIS_GZIP} -9nfk ${TALMARIS_INSTALL_STAGE}/changelog
  DEPENDS ${TALMARIS_INSTALL_STAGE}/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(talmaris_changelog_gz ALL DEPENDS ${TALMARIS_INSTALL_STAGE}/changelog.gz)
foreach(package IN ITEMS ${TALMARIS_PROGRAM_PACKAGE} ${TALMARIS_DEVELOPMENT_PACKAGE})
  if(package STREQUAL TALMARIS_PROGRAM_PACKAGE)
    set(component program)
  else()
    set(component development)
  endif()
  install(FILES ${TALMARIS_INSTALL_STAGE}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

# The overrides, with their reasons, of the tags lintian gives the program's
# package by design; for the package alone, not for `make install`.
configure_file(${CMAKE_CURRENT_LIST_DIR}/lintian-overrides.in ${TALMARIS_INSTALL_STAGE}/lintian-overrides @ONLY)
install(FILES ${TALMARIS_INSTALL_STAGE}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME ${TALMARIS_PROGRAM_PACKAGE} COMPONENT program EXCLUDE_FROM_ALL)

# The Debian source packages, with their versions, whose code the static
# program holds, found from a file of each that the link uses: the C
# library, the C++ runtime and libgcc, and asio's headers.
# TALMARIS_STATIC_BUILT_USING lists them all, so that a security update of any
# of them rebuilds the program; TALMARIS_BUILT_USING those whose licence, the
# LGPL, asks that their source go with a statically linked program: the C
# library. Both are empty without dpkg or for a dynamic program.
set(TALMARIS_BUILT_USING "")
set(TALMARIS_STATIC_BUILT_USING "")
find_program(TALMARIS_DPKG_QUERY dpkg-query)
if(TALMARIS_STATIC AND TALMARIS_DPKG_QUERY)
  include(${CMAKE_CURRENT_LIST_DIR}/TalmarisDebianSources.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/TalmarisLinkFiles.cmake)
  talmaris_link_file(libc.a libc)
  talmaris_link_file(libstdc++.a libstdcxx)
  talmaris_link_file(libgcc.a libgcc)
  set(lgpl_sources "")
  set(sources "")
  foreach(file IN ITEMS ${libc} ${libstdcxx} ${libgcc} ${ASIO_INCLUDE_DIR}/asio.hpp)
    talmaris_source_of(${file} source)
    list(APPEND sources "${source}")
    if("${file}" STREQUAL "${libc}")
      list(APPEND lgpl_sources "${source}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES sources)
  list(SORT sources)
  list(SORT lgpl_sources)
  list(JOIN sources ", " TALMARIS_STATIC_BUILT_USING)
  list(JOIN lgpl_sources ", " TALMARIS_BUILT_USING)
endif()

# The static program holds the .comment sections of the C library's and the
# C++ runtime's objects (this project's own are compiled without one), which
# nothing reads: a stripped install, as the packages' is, drops them too.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:talmaris-vexholt>\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()" COMPONENT program)
