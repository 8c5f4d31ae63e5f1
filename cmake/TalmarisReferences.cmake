# The references the tests and fuzz targets hold the engines' own code
# against, which the program and the library never link: ICU's Unicode
# lower-casing (tests/reference/icu_lower_case.h, talmaris_icu_reference) and
# nettle's SHA-256 (<nettle/sha2.h>, PkgConfig::NETTLE). Both are test
# dependencies on Linux only, found here for tests/ and fuzz/, which include
# this; the Windows build has neither.

# Sets `result` to the references `source` includes, so needs linked: a test
# or fuzz target says so by its include, and a build without them (Windows)
# leaves it out.
function(talmaris_references_of source result)
  file(STRINGS ${source} includes REGEX "^#include [\"<](icu_lower_case\\.h|nettle/sha2\\.h)[\">]")
  set(references "")
  if(includes MATCHES "icu_lower_case")
    list(APPEND references talmaris_icu_reference)
  endif()
  if(includes MATCHES "nettle")
    list(APPEND references PkgConfig::NETTLE)
  endif()
  set(${result} ${references} PARENT_SCOPE)
endfunction()

if(WIN32)
  return()
endif()
# Found in each directory that includes this, since imported targets are
# seen in their own directory only.
find_package(ICU REQUIRED COMPONENTS uc)
find_package(PkgConfig REQUIRED)
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)
if(TARGET talmaris_icu_reference)
  return()
endif()
add_library(talmaris_icu_reference INTERFACE)
target_include_directories(talmaris_icu_reference INTERFACE ${PROJECT_SOURCE_DIR}/tests/reference)
target_link_libraries(talmaris_icu_reference INTERFACE ICU::uc)
if(TALMARIS_STATIC)
  # ICU's data archive is ~30 MB of locale data that case mapping never reads.
  # Linked as an object file, not from an archive, so that it is in place
  # before the linker meets libicuuc's reference to it.
  add_library(talmaris_icu_data OBJECT ${PROJECT_SOURCE_DIR}/tests/reference/icu_data_stub.cc)
  target_link_libraries(talmaris_icu_data PRIVATE ICU::uc)
  target_link_libraries(talmaris_icu_reference INTERFACE $<TARGET_OBJECTS:talmaris_icu_data>)
endif()
