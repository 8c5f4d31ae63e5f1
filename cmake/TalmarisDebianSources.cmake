# Finds the Debian source package, with its version, that a file installed on
# this machine was built from, asking TALMARIS_DPKG_QUERY (dpkg-query). Only
# functions, so that a script (cmake -P) can include it too.

# Returns the "source (= version)" of the package that installed `file`.
function(talmaris_source_of file out)
  file(REAL_PATH ${file} path)
  execute_process(COMMAND ${TALMARIS_DPKG_QUERY} --search ${path}
    OUTPUT_VARIABLE owner RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0 OR NOT owner MATCHES "^([^:,]+)")
    message(FATAL_ERROR "No Debian package holds ${path}, which the program links")
  endif()
  execute_process(COMMAND ${TALMARIS_DPKG_QUERY} --show "--showformat=\${source:Package} (= \${source:Version})"
    ${CMAKE_MATCH_1} OUTPUT_VARIABLE source COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${source}" PARENT_SCOPE)
endfunction()
