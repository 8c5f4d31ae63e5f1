# What makes the build reproducible: the same commit builds and packs to the
# same bytes whatever the build path, clock, umask, time zone, locale or number
# of jobs. Included once by the top CMakeLists.txt, before the manual page and
# the packagings.
#
# TALMARIS_SOURCE_DATE_EPOCH is the one time the build states (the manual
# page's date, the packages' file times, the changelog's date): the caller's SOURCE_DATE_EPOCH when the
# environment sets one at configure time, else the last commit's time, else,
# for a tree without its git history, the earliest time a zip entry can hold
# (1980-01-01 00:00:00 UTC).
set(TALMARIS_FALLBACK_SOURCE_DATE_EPOCH 315532800)
if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(TALMARIS_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  set(TALMARIS_SOURCE_DATE_EPOCH ${TALMARIS_FALLBACK_SOURCE_DATE_EPOCH})
  find_package(Git QUIET)
  # Only the project's own history: a tree copied into another repository
  # must not take that repository's last commit.
  if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE talmaris_commit_time
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE talmaris_git_status)
    if(talmaris_git_status EQUAL 0 AND talmaris_commit_time MATCHES "^[0-9]+$")
      set(TALMARIS_SOURCE_DATE_EPOCH ${talmaris_commit_time})
    endif()
    # Configure again when HEAD moves (a commit, a checkout), so that a build
    # never packs a new commit with the time of an old one.
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute
        --git-path HEAD --git-path logs/HEAD
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE talmaris_head_files
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REPLACE "\n" ";" talmaris_head_files "${talmaris_head_files}")
    foreach(file IN LISTS talmaris_head_files)
      if(EXISTS ${file})
        set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
      endif()
    endforeach()
  endif()
endif()
if(NOT TALMARIS_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH must be a number of seconds since 1970, not '${TALMARIS_SOURCE_DATE_EPOCH}'")
endif()

# Sets `out` to TALMARIS_SOURCE_DATE_EPOCH formatted as string(TIMESTAMP)
# formats it, in UTC.
function(talmaris_format_source_date format out)
  set(saved "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${TALMARIS_SOURCE_DATE_EPOCH})
  string(TIMESTAMP formatted "${format}" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${saved}")
  set(${out} "${formatted}" PARENT_SCOPE)
endfunction()

# Sets `out` to TALMARIS_SOURCE_DATE_EPOCH as RFC 5322 gives a date, in UTC and
# in English whatever the locale: "Tue, 15 Dec 2026 14:40:50 +0000".
function(talmaris_source_date out)
  talmaris_format_source_date("%w;%m;%d %Y %H:%M:%S" fields)
  list(GET fields 0 weekday)
  list(GET fields 1 month)
  list(GET fields 2 day_year_time)
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${weekday} weekday_name)
  math(EXPR month_index "${month} - 1")
  list(GET months ${month_index} month_name)
  string(REPLACE " " ";" day_year_time "${day_year_time}")
  list(INSERT day_year_time 1 ${month_name})
  list(JOIN day_year_time " " date)
  set(${out} "${weekday_name}, ${date} +0000" PARENT_SCOPE)
endfunction()
