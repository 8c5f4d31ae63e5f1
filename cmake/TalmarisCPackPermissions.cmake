# Run by cpack between its install into a staging tree and the packing
# (CPACK_PRE_BUILD_SCRIPTS): every directory of the tree becomes rwxr-xr-x.
# The install creates directories under the builder's umask, which CMake's
# default directory permissions do not override, so a strict umask would
# otherwise ship directories that users cannot read. The files' permissions
# are the install's own, never the umask's.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
set(directories "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    list(APPEND directories "${entry}")
  endif()
endforeach()
if(directories)
  file(CHMOD ${directories} PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()
