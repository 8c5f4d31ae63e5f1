# ICU, the tests' and fuzz targets' reference for Unicode lower-casing:
# talmaris_icu_reference gives its common library and tests/reference/. The
# program and the library never link it. Included by tests/ and fuzz/, each of
# which finds ICU itself where it is a test dependency (Linux).

# Sets `result` to whether `source` includes the reference's header, and so
# needs talmaris_icu_reference: a test or fuzz target says so by its include,
# and a build without ICU (Windows) leaves it out.
function(talmaris_includes_icu_reference source result)
  file(STRINGS ${source} includes REGEX "#include \"icu_lower_case.h\"")
  if(includes)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

if(TARGET talmaris_icu_reference OR NOT TARGET ICU::uc)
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
