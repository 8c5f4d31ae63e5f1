# ICU, the tests' and fuzz targets' reference for Unicode lower-casing:
# talmaris_icu_reference gives its common library and tests/reference/. The
# program and the library never link it. Included by tests/ and fuzz/, each of
# which finds ICU itself.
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
