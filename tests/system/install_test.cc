// cmake --install puts every file in its conventional place and strips the
// program when asked, and a project of its own finds the installed engine
// library with find_package, links it into a program and into a shared
// library, and runs both.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "cmake_project.h"
#include "temp_dir.h"

namespace talmaris::testing {
namespace {

RunResult install(const TempDir& prefix, const std::vector<std::string>& options = {}) {
  std::vector<std::string> arguments = {"--install", TALMARIS_BUILD_DIR, "--prefix", prefix.path().string()};
  arguments.insert(arguments.end(), options.begin(), options.end());
  return run_program(TALMARIS_CMAKE, arguments);
}

// Configures the CMake project in `source` against `prefix`, built the way
// this build is, with `settings` (-D...) besides.
RunResult configure_project(const std::string& source, const TempDir& prefix, const std::string& build_dir,
                            const std::vector<std::string>& settings = {}) {
  std::vector<std::string> arguments = configure_arguments(source, build_dir);
  arguments.insert(arguments.end(), {std::string("-DCMAKE_EXE_LINKER_FLAGS=") + TALMARIS_CONSUMER_LINK_FLAGS,
                                     std::string("-DCMAKE_SHARED_LINKER_FLAGS=") + TALMARIS_CONSUMER_LINK_FLAGS,
                                     "-DCMAKE_PREFIX_PATH=" + prefix.path().string()});
  // A cross build searches for packages in its sysroot only, so it is told
  // where the installed one is.
  if (!std::string_view(TALMARIS_TOOLCHAIN_FILE).empty()) {
    arguments.push_back("-Dtalmaris_DIR=" + prefix / (std::string(TALMARIS_INSTALL_LIBDIR) + "/cmake/talmaris"));
  }
  arguments.insert(arguments.end(), settings.begin(), settings.end());
  return run_program(TALMARIS_CMAKE, arguments);
}

// Configures the consumer project against `prefix`, asking for `version`
// (any version when empty).
RunResult configure_consumer(const TempDir& prefix, const std::string& build_dir, const std::string& version) {
  return configure_project(std::string(TALMARIS_SOURCE_DIR) + "/tests/system/consumer", prefix, build_dir,
                           {"-DTALMARIS_REQUIRED_VERSION=" + version});
}

// Where the -dev package's example project is installed, under a prefix.
const std::string EXAMPLE_DIR = "share/doc/libtalmaris-dev/examples";

// Checks that the example program built at `program` prints what it should:
// among its lines a certificate id, which hashes with the library's own
// SHA-256.
void expect_example_runs(const std::string& program) {
  const RunResult ran = run_built(program, {});
  EXPECT_EQ(ran.out, "talmaris " TALMARIS_VERSION
                     "\nPath Traversal Attack, blocked\n<p> Hello </p>\nTLS-ECC-P256-001a5fcbf49cac936715\n");
  EXPECT_EQ(ran.err, "");
  EXPECT_EQ(ran.status, 0);
}

// Returns "MAJOR.MINOR" of this build's version, with `minor_step` added to
// the minor number.
std::string version_with_minor(int minor_step) {
  const std::string version = TALMARIS_VERSION;
  const std::size_t first = version.find('.');
  const std::size_t second = version.find('.', first + 1);
  const int minor = std::stoi(version.substr(first + 1, second - first - 1));
  return version.substr(0, first) + "." + std::to_string(minor + minor_step);
}

TEST(Install, PutsEveryFileInItsConventionalPlace) {
  const TempDir prefix;
  const RunResult result = install(prefix);
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const std::string libdir = TALMARIS_INSTALL_LIBDIR;
  const std::vector<std::string> files = {
      "bin/talmaris-vexholt",
      "share/man/man1/talmaris-vexholt.1",
      "share/bash-completion/completions/talmaris-vexholt",
      "share/zsh/vendor-completions/_talmaris-vexholt",
      "share/fish/vendor_completions.d/talmaris-vexholt.fish",
      "share/doc/talmaris-vexholt/copyright",
      libdir + "/libtalmaris_engines.a",
      "include/talmaris/neural_waf.h",
      "include/talmaris/html_minifier.h",
      "include/talmaris/engine_state.h",
      libdir + "/cmake/talmaris/talmarisConfig.cmake",
      libdir + "/cmake/talmaris/talmarisConfigVersion.cmake",
      libdir + "/cmake/talmaris/talmarisTargets.cmake",
      "include/talmaris/version.h",
      "include/talmaris/talmaris.h",
      libdir + "/pkgconfig/talmaris.pc",
      "share/doc/libtalmaris-dev/copyright",
      EXAMPLE_DIR + "/CMakeLists.txt",
      EXAMPLE_DIR + "/main.cc",
  };
  for (const std::string& file : files) EXPECT_TRUE(std::filesystem::is_regular_file(prefix / file)) << file;
  // The helpers the engines share are not part of the library's interface.
  for (const std::string_view file : {"pattern_set.h", "ascii_fold.h", "waf_rules.h", "sha256.h"}) {
    EXPECT_FALSE(std::filesystem::exists(prefix / ("include/talmaris/" + std::string(file)))) << file;
    EXPECT_FALSE(std::filesystem::exists(prefix / ("include/internal/" + std::string(file)))) << file;
  }
  EXPECT_EQ(run_built(prefix / "bin/talmaris-vexholt", {"mcp"}).out, run({"mcp"}).out);
}

// The engines need nothing but the C++ library, so a consumer's link
// interface is empty: no other library, and no empty entry where this build's
// own settings (warnings, the helpers' include paths) would have been private
// links.
TEST(Install, ExportsALinkInterfaceOfWhatTheLibraryNeedsAlone) {
  const TempDir prefix;
  const RunResult result = install(prefix, {"--component", "development"});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const std::string targets =
      read_file(prefix / (std::string(TALMARIS_INSTALL_LIBDIR) + "/cmake/talmaris/talmarisTargets.cmake"));
  ASSERT_NE(targets.find("talmaris::engines"), std::string::npos) << targets;
  EXPECT_EQ(targets.find("INTERFACE_LINK_LIBRARIES"), std::string::npos) << targets;
}

TEST(Install, StripsTheProgramWhenAsked) {
  const TempDir plain;
  ASSERT_EQ(install(plain).status, 0);
  const TempDir stripped;
  const RunResult result = install(stripped, {"--strip"});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  // file(1) ends its description of an ELF file with "stripped" or "not stripped".
  EXPECT_NE(run_program(TALMARIS_FILE, {"-b", plain / "bin/talmaris-vexholt"}).out.find(", not stripped"),
            std::string::npos);
  const RunResult described = run_program(TALMARIS_FILE, {"-b", stripped / "bin/talmaris-vexholt"});
  EXPECT_TRUE(described.out.ends_with(", stripped\n")) << described.out;
  EXPECT_EQ(run_built(stripped / "bin/talmaris-vexholt", {"demo"}).out, run({"demo"}).out);
}

TEST(Install, ConsumerProjectFindsLinksAndRunsTheEngines) {
  const TempDir prefix;
  ASSERT_EQ(install(prefix).status, 0);
  const TempDir build;
  const RunResult configured = configure_consumer(prefix, build.path().string(), version_with_minor(0));
  ASSERT_EQ(configured.status, 0) << configured.out << configured.err;
  const RunResult built = run_program(TALMARIS_CMAKE, {"--build", build.path().string()});
  ASSERT_EQ(built.status, 0) << built.out << built.err;
  // The program links the library; the host links a shared library that
  // carries it, which needs position-independent code throughout.
  for (const char* program : {"consumer", "plugin_host"}) {
    const RunResult ran = run_built(build / program, {});
    EXPECT_EQ(ran.out, "ok\n") << program;
    EXPECT_EQ(ran.err, "") << program;
    EXPECT_EQ(ran.status, 0) << program;
  }
}

// Added to another project, the tree builds the engine library and nothing
// of its own besides: not the program, its tools or its tests, which would
// need their own dependencies (GoogleTest) and slow the project's build.
TEST(Install, SubprojectBuildsTheLibraryAlone) {
  const TempDir build;
  std::vector<std::string> arguments =
      configure_arguments(std::string(TALMARIS_SOURCE_DIR) + "/tests/system/subproject", build.path().string());
  arguments.insert(arguments.end(), {std::string("-DTALMARIS_SOURCE_DIR=") + TALMARIS_SOURCE_DIR,
                                     std::string("-DCMAKE_EXE_LINKER_FLAGS=") + TALMARIS_CONSUMER_LINK_FLAGS});
  const RunResult configured = run_program(TALMARIS_CMAKE, arguments);
  ASSERT_EQ(configured.status, 0) << configured.out << configured.err;
  const RunResult built = run_program(TALMARIS_CMAKE, {"--build", build.path().string()});
  ASSERT_EQ(built.status, 0) << built.out << built.err;
  const RunResult ran = run_built(build / "consumer", {});
  EXPECT_EQ(ran.out, "ok\n");
  EXPECT_EQ(ran.status, 0);
  // Only the library's folder of the tree is configured.
  EXPECT_TRUE(std::filesystem::exists(build / "talmaris/src/lib"));
  for (const char* other : {"talmaris/src/main", "talmaris/tools", "talmaris/tests", "talmaris/fuzz"}) {
    EXPECT_FALSE(std::filesystem::exists(build / other)) << other;
  }
}

TEST(Install, ExampleProjectBuildsWithFindPackageAndRuns) {
  const TempDir prefix;
  ASSERT_EQ(install(prefix).status, 0);
  const TempDir build;
  const RunResult configured = configure_project(prefix / EXAMPLE_DIR, prefix, build.path().string());
  ASSERT_EQ(configured.status, 0) << configured.out << configured.err;
  const RunResult built = run_program(TALMARIS_CMAKE, {"--build", build.path().string()});
  ASSERT_EQ(built.status, 0) << built.out << built.err;
  expect_example_runs(build / "edge_tool");
}

// Make, Meson and autotools users find the library through pkg-config: its
// plain link line, which is what Meson asks for, builds the example program
// with the compiler alone.
TEST(Install, ExampleBuildsThroughPlainPkgConfig) {
  const std::optional<std::string> pkg_config = find_on_path("pkg-config");
  ASSERT_TRUE(pkg_config) << "pkg-config is missing: run scripts/install-deps";
  const TempDir prefix;
  ASSERT_EQ(install(prefix).status, 0);
  const TempDir build;
  const std::string pc_dir = prefix / (std::string(TALMARIS_INSTALL_LIBDIR) + "/pkgconfig");
  // A cross build reads the target's package files and links in its sysroot.
  const std::string script =
      "export PKG_CONFIG_PATH=\"$1\"\n"
      "[ -z \"$7\" ] || export PKG_CONFIG_LIBDIR=\"$7\"\n"
      "version=$(pkg-config --modversion talmaris) && test \"$version\" = \"$2\" || {\n"
      "  echo \"pkg-config gives version '$version'\" >&2; exit 3; }\n"
      "exec \"$3\" -std=c++20 $4 \"$5\" -o \"$6\" $(pkg-config --cflags --libs talmaris)\n";
  const RunResult built =
      run_program("/bin/sh", {"-c", script, "sh", pc_dir, TALMARIS_VERSION, TALMARIS_CXX_COMPILER,
                              std::string(TALMARIS_CONSUMER_COMPILE_FLAGS) + " " + TALMARIS_CONSUMER_LINK_FLAGS,
                              prefix / (EXAMPLE_DIR + "/main.cc"), build / "edge_tool", TALMARIS_PKG_CONFIG_LIBDIR});
  ASSERT_EQ(built.status, 0) << built.out << built.err;
  expect_example_runs(build / "edge_tool");
}

// sh, unlike bash, leaves the ~ of PREFIX=~/x on make's command line as it
// is; the Makefile reads it as the home directory. A dry run shows the
// install command without building or installing anything.
TEST(Install, MakeInstallReadsALeadingTildeAsHome) {
  ASSERT_TRUE(find_on_path("make")) << "make is missing: run scripts/install-deps";
  const std::string script = "HOME=/home/talmaris-test; export HOME; exec make -n -s -C \"$1\" install PREFIX=~/x";
  const RunResult result = run_program("/bin/sh", {"-c", script, "sh", TALMARIS_SOURCE_DIR});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find(" --prefix \"/home/talmaris-test/x\" "), std::string::npos) << result.out;
}

TEST(Install, PackageRefusesAnotherMinorVersion) {
  const TempDir prefix;
  ASSERT_EQ(install(prefix).status, 0);
  const TempDir build;
  const RunResult configured = configure_consumer(prefix, build.path().string(), version_with_minor(1));
  EXPECT_NE(configured.status, 0);
  EXPECT_NE(configured.err.find("compatible with requested version"), std::string::npos) << configured.err;
}

}  // namespace
}  // namespace talmaris::testing
