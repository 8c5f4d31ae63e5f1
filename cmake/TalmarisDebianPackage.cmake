# Builds the Debian packages of the build tree BUILD_DIR with dpkg's tools, as
# <package>_<version>_<arch>.deb in OUTPUT_DIR, each staged by its install
# component in OUTPUT_DIR/debian/<package>/ as debhelper stages:
#   cmake -DBUILD_DIR=<build> -DOUTPUT_DIR=<dir> -P TalmarisDebianPackage.cmake
# Every time stamp is the build's SOURCE_DATE_EPOCH and every mode the
# install's, never the builder's umask: the same commit packs to the same bytes.
include(${BUILD_DIR}/debian/packages.cmake)
foreach(tool IN ITEMS DPKG_GENCONTROL DPKG_DEB)
  if(NOT ${tool} OR ${tool} MATCHES "-NOTFOUND$")
    message(FATAL_ERROR "The Debian packages need dpkg-deb and dpkg-gencontrol (scripts/install-deps test installs them)")
  endif()
endforeach()
set(ENV{SOURCE_DATE_EPOCH} ${SOURCE_DATE_EPOCH})
# Makes dpkg's tools write the build's target architecture, not the machine's.
if(ARCHITECTURE)
  set(ENV{DEB_HOST_ARCH} ${ARCHITECTURE})
endif()
set(directory_permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(file_permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

foreach(package IN LISTS PACKAGES)
  set(stage ${OUTPUT_DIR}/debian/${package})
  file(REMOVE_RECURSE ${stage})
  file(MAKE_DIRECTORY ${stage}/DEBIAN)
  set(ENV{DESTDIR} ${stage})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --component ${${package}_COMPONENT}
      --prefix /usr --strip
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  unset(ENV{DESTDIR})
  # Makes every directory rwxr-xr-x, as dh_fixperms does: the install creates
  # them under the builder's umask; the files keep the install's own modes.
  file(GLOB_RECURSE entries LIST_DIRECTORIES true ${stage}/*)
  set(directories ${stage})
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY ${entry} AND NOT IS_SYMLINK ${entry})
      list(APPEND directories ${entry})
    endif()
  endforeach()
  file(CHMOD ${directories} PERMISSIONS ${directory_permissions})

  # DEBIAN/control: debian/control's fields, the changelog's version and the
  # staged tree's Installed-Size, with the substitution variables of this
  # configuration and, for a dynamic program, of dpkg-shlibdeps.
  set(substvars ${OUTPUT_DIR}/debian/${package}.substvars)
  file(REMOVE ${substvars})
  if(EXISTS ${BUILD_DIR}/debian/${package}.substvars.in)
    configure_file(${BUILD_DIR}/debian/${package}.substvars.in ${substvars} COPYONLY)
  endif()
  if(${package}_SHLIBDEPS)
    execute_process(COMMAND ${DPKG_SHLIBDEPS} -T${substvars} ${stage}/${${package}_SHLIBDEPS}
      WORKING_DIRECTORY ${BUILD_DIR} COMMAND_ERROR_IS_FATAL ANY)
  endif()
  execute_process(COMMAND ${DPKG_GENCONTROL} -c${BUILD_DIR}/debian/control -l${CHANGELOG} -p${package}
      -P${stage} -T${substvars} -f${OUTPUT_DIR}/debian/files
    COMMAND_ERROR_IS_FATAL ANY)

  # DEBIAN/md5sums as dh_md5sums writes it: every regular file but the
  # control files, in byte order.
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${stage} ${stage}/*)
  list(FILTER files EXCLUDE REGEX "^DEBIAN/")
  list(SORT files)
  set(md5sums "")
  foreach(file IN LISTS files)
    if(NOT IS_SYMLINK ${stage}/${file})
      file(MD5 ${stage}/${file} md5)
      string(APPEND md5sums "${md5}  ${file}\n")
    endif()
  endforeach()
  file(WRITE ${stage}/DEBIAN/md5sums "${md5sums}")
  file(CHMOD ${stage}/DEBIAN/md5sums PERMISSIONS ${file_permissions})

  # Stamps every entry with SOURCE_DATE_EPOCH: dpkg-deb only clamps later
  # times, and files installed from a checkout keep their older ones.
  file(GLOB_RECURSE entries LIST_DIRECTORIES true ${stage}/*)
  execute_process(COMMAND touch --no-dereference --date=@${SOURCE_DATE_EPOCH} ${stage} ${entries}
    COMMAND_ERROR_IS_FATAL ANY)

  # The members compressed with gzip, as the packages always were.
  execute_process(COMMAND ${DPKG_DEB} --build --root-owner-group -Zgzip ${stage} ${OUTPUT_DIR}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
