# The install directories: GNUInstallDirs, with the library in Debian's
# multiarch directory (lib/x86_64-linux-gnu on amd64) under every prefix, as
# Debian's own packages place theirs. The dynamic linker and find_package
# search lib/<multiarch> under /usr, /usr/local and any CMAKE_PREFIX_PATH, so
# the packages and `cmake --install` agree. Set CMAKE_INSTALL_LIBDIR to choose
# another.
if(NOT DEFINED CMAKE_INSTALL_LIBDIR AND NOT WIN32 AND CMAKE_LIBRARY_ARCHITECTURE
   AND EXISTS /etc/debian_version)
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries (LIBDIR)")
endif()
include(GNUInstallDirs)
