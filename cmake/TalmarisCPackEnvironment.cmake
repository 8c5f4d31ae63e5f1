# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE): every time stamp
# in the zip is the build's SOURCE_DATE_EPOCH, fixed when the build was
# configured, and its entries' local times are UTC's.
set(ENV{SOURCE_DATE_EPOCH} ${CPACK_TALMARIS_SOURCE_DATE_EPOCH})
set(ENV{TZ} UTC)

