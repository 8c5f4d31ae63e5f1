// cmake --install puts every file in its conventional place, and a project
// of its own finds the installed engine library with find_package, builds
// against it and runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "process.h"
#include "temp_dir.h"

namespace talmaris::testing {
namespace {

// Installs the finished build into a temporary prefix, then checks the result as a user of the
// package would meet it. Each test makes a prefix of its own and installs first; the package tests
// then configure a small separate project against it, and one goes on to build and run that
// project. Those steps depend on each other, so a failed one stops the test with ASSERT.
RunResult install(const TempDir& prefix) {
  return run_program(TALMARIS_CMAKE, {"--install", TALMARIS_BUILD_DIR, "--prefix", prefix.path().string()});
}

// Configures the consumer project against `prefix`, asking for `version`
// (any version when empty), built the way this build is.
RunResult configure_consumer(const TempDir& prefix, const std::string& build_dir, const std::string& version) {
  const std::string source = std::string(TALMARIS_SOURCE_DIR) + "/tests/consumer";
  // The generator, make program, compiler and linker flags are handed over from this build so that
  // the consumer can link the static library it produced. The prefix path is how find_package
  // comes to look in the temporary install.
  return run_program(TALMARIS_CMAKE,
                     {"-S", source, "-B", build_dir, "-G", TALMARIS_GENERATOR,
                      std::string("-DCMAKE_MAKE_PROGRAM=") + TALMARIS_MAKE_PROGRAM,
                      std::string("-DCMAKE_CXX_COMPILER=") + TALMARIS_CXX_COMPILER,
                      std::string("-DCMAKE_EXE_LINKER_FLAGS=") + TALMARIS_CONSUMER_LINK_FLAGS,
                      "-DCMAKE_PREFIX_PATH=" + prefix.path().string(), "-DTALMARIS_REQUIRED_VERSION=" + version});
}

// Returns "MAJOR.MINOR" of this build's version, with `minor_step` added to
// the minor number.
std::string version_with_minor(int minor_step) {
  const std::string version = TALMARIS_VERSION;
  const std::size_t first = version.find('.');
  const std::size_t second = version.find('.', first + 1);
  // For "1.4.2" the dots are at 1 and 3, so the minor number is 4, and a step of 1 returns "1.5".
  // Without a second dot the length becomes very large and substr() stops at the end of the
  // string, so "1.4" works too.
  const int minor = std::stoi(version.substr(first + 1, second - first - 1));
  return version.substr(0, first) + "." + std::to_string(minor + minor_step);
}

TEST(Install, PutsEveryFileInItsConventionalPlace) {
  const TempDir prefix;
  const RunResult result = install(prefix);
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const std::vector<std::string> files = {
      "bin/talmaris-vexholt",
      "share/man/man1/talmaris-vexholt.1",
      "share/bash-completion/completions/talmaris-vexholt",
      "share/zsh/vendor-completions/_talmaris-vexholt",
      "share/fish/vendor_completions.d/talmaris-vexholt.fish",
      "lib/libtalmaris_engines.a",
      "include/talmaris/neural_waf.h",
      "include/talmaris/html_minifier.h",
      "include/talmaris/engine_state.h",
      "lib/cmake/talmaris/talmarisConfig.cmake",
      "lib/cmake/talmaris/talmarisConfigVersion.cmake",
      "lib/cmake/talmaris/talmarisTargets.cmake",
  };
  for (const std::string& file : files) EXPECT_TRUE(std::filesystem::is_regular_file(prefix / file)) << file;
  // The helpers the engines share are not part of the library's interface.
  for (const std::string_view file : {"pattern_set.h", "lower_case.h", "sha256.h"}) {
    EXPECT_FALSE(std::filesystem::exists(prefix / ("include/talmaris/" + std::string(file)))) << file;
    EXPECT_FALSE(std::filesystem::exists(prefix / ("include/internal/" + std::string(file)))) << file;
  }
  // Running the installed copy shows that it starts from its new place, which the file check alone
  // cannot.
  EXPECT_EQ(run_program(prefix / "bin/talmaris-vexholt", {"mcp"}).out, run_program(TALMARIS_BINARY, {"mcp"}).out);
}

TEST(Install, ConsumerProjectFindsLinksAndRunsTheEngines) {
  const TempDir prefix;
  ASSERT_EQ(install(prefix).status, 0);
  const TempDir build;
  const RunResult configured = configure_consumer(prefix, build.path().string(), version_with_minor(0));
  ASSERT_EQ(configured.status, 0) << configured.out << configured.err;
  const RunResult built = run_program(TALMARIS_CMAKE, {"--build", build.path().string()});
  ASSERT_EQ(built.status, 0) << built.out << built.err;
  const RunResult ran = run_program(build / "consumer", {});
  EXPECT_EQ(ran.out, "ok\n");
  EXPECT_EQ(ran.err, "");
  EXPECT_EQ(ran.status, 0);
}

TEST(Install, PackageRefusesAnotherMinorVersion) {
  const TempDir prefix;
  ASSERT_EQ(install(prefix).status, 0);
  const TempDir build;
  // Asks for the next minor version, which the package has to turn down while the consumer is
  // being configured.
  const RunResult configured = configure_consumer(prefix, build.path().string(), version_with_minor(1));
  EXPECT_NE(configured.status, 0);
  // A configure step can fail for many reasons; the message shows that the version was the cause.
  EXPECT_NE(configured.err.find("compatible with requested version"), std::string::npos) << configured.err;
}

}  // namespace
}  // namespace talmaris::testing
