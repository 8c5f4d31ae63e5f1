# Where the compiler finds the files of the program's link, for what needs to
# know them (the Debian fields and the Windows notice name their packages;
# the hardening test reads the start file).

# Returns the path of `file` (an archive or a start file) as the compiler
# finds it for the program's link: with the build's link flags and sysroot,
# which a cross build uses to choose its C library.
function(talmaris_link_file file out)
  separate_arguments(flags UNIX_COMMAND "${CMAKE_EXE_LINKER_FLAGS}")
  if(CMAKE_SYSROOT)
    list(APPEND flags "${CMAKE_CXX_COMPILE_OPTIONS_SYSROOT}${CMAKE_SYSROOT}")
  endif()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${flags} -print-file-name=${file}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${out} ${path} PARENT_SCOPE)
endfunction()
