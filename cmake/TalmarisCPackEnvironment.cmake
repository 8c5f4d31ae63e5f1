# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE): every time stamp
# in the packages is the build's SOURCE_DATE_EPOCH, fixed when the build was
# configured, and zip entries' local times are UTC's.
set(ENV{SOURCE_DATE_EPOCH} ${CPACK_TALMARIS_SOURCE_DATE_EPOCH})
set(ENV{TZ} UTC)

# CPack's Debian generator says of every package without a Depends field that
# it "will have no dependencies", as if that were an oversight; the program's
# package rightly has none, being static. That one status line is left out,
# and every other message is passed on with its arguments as they were.
function(message)
  if(ARGC EQUAL 2 AND ARGV0 STREQUAL "STATUS" AND ARGV1 MATCHES "^CPACK_DEBIAN_PACKAGE_DEPENDS not set")
    return()
  elseif(ARGC EQUAL 1)
    _message("${ARGV0}")
  elseif(ARGC EQUAL 2)
    _message(${ARGV0} "${ARGV1}")
  else()
    _message(${ARGV})
  endif()
endfunction()
