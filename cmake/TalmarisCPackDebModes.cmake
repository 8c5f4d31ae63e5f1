# Run by cpack once it has written the packages (CPACK_POST_BUILD_SCRIPTS):
# gives each member of a .deb's ar archive (debian-binary, control.tar.*,
# data.tar.*) the mode 100644 in its header, as dpkg-deb writes it. CPack
# writes the mode its temporary files had, which is the builder's umask's.
# Only that header field changes: the members' bytes are the same.
set(ar_magic_size 8)
set(header_size 60)
set(mode_offset 40)
set(size_offset 48)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE ${package} package_size)
  set(offset ${ar_magic_size})
  while(offset LESS package_size)
    file(READ ${package} header OFFSET ${offset} LIMIT ${header_size})
    string(SUBSTRING "${header}" ${size_offset} 10 member_size)
    string(STRIP "${member_size}" member_size)
    if(NOT member_size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: no ar member header at byte ${offset}")
    endif()
    math(EXPR mode_at "${offset} + ${mode_offset}")
    execute_process(COMMAND printf "%-8s" 100644
      COMMAND dd of=${package} bs=1 seek=${mode_at} conv=notrunc status=none
      COMMAND_ERROR_IS_FATAL ANY)
    # Members start at even offsets.
    math(EXPR offset "${offset} + ${header_size} + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()
