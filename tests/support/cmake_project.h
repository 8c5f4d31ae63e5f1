// Configures a CMake project of a test's own as this build is configured:
// for the system tests, whose compile definitions name the build's tools.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace talmaris::testing {

// Returns the arguments of cmake that configure the project in `source` into
// `build_dir` with this build's generator and compiler, and, for a cross
// build, its toolchain file, which chooses the C library and the libraries'
// architecture.
inline std::vector<std::string> configure_arguments(const std::string& source, const std::string& build_dir) {
  std::vector<std::string> arguments = {"-S",
                                        source,
                                        "-B",
                                        build_dir,
                                        "-G",
                                        TALMARIS_GENERATOR,
                                        std::string("-DCMAKE_MAKE_PROGRAM=") + TALMARIS_MAKE_PROGRAM,
                                        std::string("-DCMAKE_CXX_COMPILER=") + TALMARIS_CXX_COMPILER};
  if (!std::string_view(TALMARIS_TOOLCHAIN_FILE).empty()) {
    arguments.push_back(std::string("-DCMAKE_TOOLCHAIN_FILE=") + TALMARIS_TOOLCHAIN_FILE);
  }
  return arguments;
}

}  // namespace talmaris::testing
