# Finds the Debian source package, with its version, that a file installed on
# this machine was built from, asking TALMARIS_DPKG_QUERY (dpkg-query). Only
# functions, so that a script (cmake -P) can include it too.
#
# A machine with a second dpkg architecture (dpkg --add-architecture) may hold
# a package once per architecture, and dpkg-query answers a name without one
# for every instance installed: each question here names one instance, as
# dpkg itself named it, so that the answer is the same as on a machine of one
# architecture.

# Returns the package that installed `path`, as `answer`, the output of
# `dpkg-query --search path`, names it: with its architecture
# ("libc6-dev:amd64") where dpkg adds one to tell the instances of a
# Multi-Arch: same package apart, without ("libasio-dev") where there is one
# instance (Architecture: all). Instances of one package that all hold the
# path ("a:amd64, a:arm64: path") have one version and the same file there:
# the first stands for them all. Stops the configuration on any other answer
# (a diversion, two packages): the file's source would be a guess.
function(talmaris_dpkg_owner answer path out)
  set(instance "[a-z0-9][a-z0-9+.-]*(:[a-z0-9-]+)?")
  string(REGEX REPLACE "\n$" "" line "${answer}")
  string(FIND "${line}" ": " colon)
  string(SUBSTRING "${line}" 0 ${colon} owners)
  math(EXPR after "${colon} + 2")
  string(SUBSTRING "${line}" ${after} -1 owned)
  set(package "")
  if(colon GREATER 0 AND owned STREQUAL path AND owners MATCHES "^${instance}(, ${instance})*$")
    string(REPLACE ", " ";" owners "${owners}")
    list(TRANSFORM owners REPLACE ":.*" "" OUTPUT_VARIABLE packages)
    list(REMOVE_DUPLICATES packages)
    list(LENGTH packages count)
    if(count EQUAL 1)
      list(GET owners 0 package)
    endif()
  endif()
  if(package STREQUAL "")
    message(FATAL_ERROR "Cannot tell which Debian package installed ${path}, which the program links; "
      "dpkg-query --search answers:\n${answer}")
  endif()
  set(${out} ${package} PARENT_SCOPE)
endfunction()

# Returns the package instance that installed `file`, as talmaris_dpkg_owner
# names it.
function(talmaris_package_of file out)
  file(REAL_PATH ${file} path)
  execute_process(COMMAND ${TALMARIS_DPKG_QUERY} --search ${path}
    OUTPUT_VARIABLE answer RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "No Debian package holds ${path}, which the program links")
  endif()
  talmaris_dpkg_owner("${answer}" "${path}" owner)
  set(${out} ${owner} PARENT_SCOPE)
endfunction()

# Returns the "source (= version)" of the package that installed `file`.
function(talmaris_source_of file out)
  talmaris_package_of(${file} owner)
  execute_process(COMMAND ${TALMARIS_DPKG_QUERY} --show "--showformat=\${source:Package} (= \${source:Version})"
    ${owner} OUTPUT_VARIABLE source COMMAND_ERROR_IS_FATAL ANY)
  # Records of more than one instance would run together into no valid field.
  if(NOT source MATCHES "^[a-z0-9][a-z0-9+.-]* \\(= [^ ,()]+\\)$")
    message(FATAL_ERROR "dpkg-query --show ${owner} answers not one source and version but: ${source}")
  endif()
  set(${out} "${source}" PARENT_SCOPE)
endfunction()
