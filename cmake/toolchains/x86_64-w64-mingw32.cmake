# Cross-builds for Windows on x86-64 with Debian's MinGW-w64 (package
# g++-mingw-w64-x86-64-posix). The posix thread-model driver is the one whose
# C++ library has std::thread and std::mutex on winpthreads, which it links
# statically into a -static program.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TALMARIS_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TALMARIS_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TALMARIS_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TALMARIS_MINGW_TRIPLET}-windres)

# Libraries, headers and packages come from the MinGW tree only: Linux's own
# headers under /usr/include break a Windows build. Programs run here are
# Linux programs.
set(CMAKE_FIND_ROOT_PATH /usr/${TALMARIS_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
