// debhelper builds the Debian packages from this build (its `debian-packages`
// target), laid out as Debian's own: each with its summary, changelog and
// copyright file, the manual page compressed, the library in the multiarch
// directory. The program's package,
// unpacked with dpkg -x, runs the demonstration and its manual page renders;
// the development package holds the library, its headers and the CMake
// package. lintian finds no error or warning in either, and a strict umask
// changes no permission in them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"

namespace talmaris::testing {
namespace {

class Package : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tools the tests drive: missing, they fail the tests rather than skip them.
    for (const std::string tool :
         {TALMARIS_DPKG, TALMARIS_DPKG_DEB, TALMARIS_DPKG_QUERY, TALMARIS_MAN, TALMARIS_LINTIAN}) {
      ASSERT_TRUE(!tool.empty() && !tool.ends_with("-NOTFOUND"))
          << tool << ": the package tests need dpkg, man and lintian (scripts/install-deps test installs them)";
    }
  }

  // Returns the path of the one package whose file name begins with `name_`,
  // as the tests' shared packing wrote it (the Package.Pack fixture, under
  // umask 077, into TALMARIS_PACKED_DIR).
  static std::string deb(const std::string& name) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(TALMARIS_PACKED_DIR)) {
      const std::string file = entry.path().filename().string();
      if (file.starts_with(name + "_") && file.ends_with(".deb")) found.push_back(entry.path().string());
    }
    EXPECT_EQ(found.size(), 1U) << name;
    return found.empty() ? std::string() : found[0];
  }

  static std::string field(const std::string& package, const std::string& name) {
    return run_program(TALMARIS_DPKG_DEB, {"--field", package, name}).out;
  }

  // Returns the first line of the package's description.
  static std::string summary(const std::string& package) {
    const std::string description = field(package, "Description");
    return description.substr(0, description.find('\n'));
  }
};

TEST_F(Package, UnpackedProgramRunsTheDemoAndItsManualPageRenders) {
  const std::string package = deb("talmaris-vexholt");
  ASSERT_FALSE(package.empty());
  EXPECT_EQ(field(package, "Package"), "talmaris-vexholt\n");
  EXPECT_EQ(field(package, "Version"), TALMARIS_VERSION "\n");
  EXPECT_EQ(summary(package), "one-shot console tool over deterministic edge-defense engines");
  EXPECT_EQ(field(package, "Recommends"), "bash-completion\n");

  const TempDir root;
  const RunResult unpacked = run_program(TALMARIS_DPKG, {"-x", package, root.path().string()});
  ASSERT_EQ(unpacked.status, 0) << unpacked.err;
  for (const char* file :
       {"usr/share/bash-completion/completions/talmaris-vexholt", "usr/share/zsh/vendor-completions/_talmaris-vexholt",
        "usr/share/fish/vendor_completions.d/talmaris-vexholt.fish", "usr/share/doc/talmaris-vexholt/copyright",
        "usr/share/doc/talmaris-vexholt/changelog.gz"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(root / file)) << file;
  }

  const RunResult demo = run_built(root / "usr/bin/talmaris-vexholt", {"demo"});
  EXPECT_EQ(demo.out, run({"demo"}).out);
  EXPECT_EQ(demo.err, "");
  EXPECT_EQ(demo.status, 0);

  EXPECT_FALSE(std::filesystem::exists(root / "usr/share/man/man1/talmaris-vexholt.1"));
  const RunResult man = run_program(TALMARIS_MAN, {"-l", root / "usr/share/man/man1/talmaris-vexholt.1.gz"});
  EXPECT_EQ(man.err, "");
  EXPECT_EQ(man.status, 0);
  EXPECT_NE(man.out.find("NAME\n       talmaris-vexholt - a one-shot console tool"), std::string::npos) << man.out;
  EXPECT_NE(man.out.find("\nEXIT STATUS\n"), std::string::npos);
}

TEST_F(Package, DevelopmentPackageHoldsTheLibraryHeadersAndCMakePackage) {
  const std::string package = deb("libtalmaris-dev");
  ASSERT_FALSE(package.empty());
  EXPECT_EQ(field(package, "Depends"), "pkg-config\n");
  // Installable beside the same package of another architecture.
  EXPECT_EQ(field(package, "Multi-Arch"), "same\n");
  EXPECT_EQ(summary(package), "C++ library of the talmaris-vexholt edge-defense engines");
  const std::string contents = run_program(TALMARIS_DPKG_DEB, {"--contents", package}).out;
  const std::string libdir = "./usr/lib/" TALMARIS_MULTIARCH;
  for (const std::string& file :
       {libdir + "/libtalmaris_engines.a", std::string("./usr/include/talmaris/neural_waf.h"),
        libdir + "/cmake/talmaris/talmarisConfig.cmake", libdir + "/cmake/talmaris/talmarisConfigVersion.cmake",
        std::string("./usr/share/doc/libtalmaris-dev/copyright")}) {
    EXPECT_NE(contents.find(file + "\n"), std::string::npos) << file << " missing from\n" << contents;
  }
  EXPECT_EQ(contents.find("bin/talmaris-vexholt"), std::string::npos);
}

TEST_F(Package, LintianFindsNoErrorOrWarning) {
  if (!TALMARIS_STATIC_PROGRAM) GTEST_SKIP() << "what is checked here is the static release program's packages";
  const std::string program = deb("talmaris-vexholt");
  const std::string development = deb("libtalmaris-dev");
  ASSERT_FALSE(program.empty() || development.empty());
  const RunResult lint =
      run_program(TALMARIS_LINTIAN, {"-EvIL", "+pedantic", "--show-overrides", program, development});
  std::vector<std::string> errors_and_warnings;
  std::vector<std::string> overridden;
  std::istringstream lines(lint.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("E: ") || line.starts_with("W: ")) errors_and_warnings.push_back(line);
    if (line.starts_with("O: ")) overridden.push_back(line);
  }
  EXPECT_EQ(errors_and_warnings, std::vector<std::string>{}) << lint.out << lint.err;
  // The deliberate tags: a field that this lintian predates, and a static-pie,
  // which it takes for a shared object without the libraries it needs.
  std::sort(overridden.begin(), overridden.end());
  EXPECT_EQ(overridden, (std::vector<std::string>{
                            "O: talmaris-vexholt: shared-library-lacks-prerequisites [usr/bin/talmaris-vexholt]",
                            "O: talmaris-vexholt: unknown-field Static-Built-Using"}))
      << lint.out;
  EXPECT_EQ(lint.status, 0) << lint.out << lint.err;
}

// Returns the "source (= version)" entries of a Built-Using field, by name.
std::map<std::string, std::string> sources_of(const std::string& field) {
  std::map<std::string, std::string> sources;
  std::istringstream entries(field);
  for (std::string entry; std::getline(entries >> std::ws, entry, ',');) {
    if (entry.ends_with('\n')) entry.pop_back();
    const std::size_t space = entry.find(' ');
    sources[entry.substr(0, space)] = entry.substr(space + 1);
  }
  return sources;
}

// The program names exactly the sources of what it links: the C library in
// Built-Using (its licence asks for it), and with the C++ runtime and Asio in
// Static-Built-Using, each at the version installed here.
TEST_F(Package, ProgramNamesTheSourcesItIsBuiltWith) {
  if (!TALMARIS_STATIC_PROGRAM) GTEST_SKIP() << "what is checked here is the static release program's packages";
  const std::string package = deb("talmaris-vexholt");
  ASSERT_FALSE(package.empty());
  std::string architecture = field(package, "Architecture");
  const bool cross = architecture != run_program(TALMARIS_DPKG, {"--print-architecture"}).out;
  architecture.pop_back();
  // The C++ runtime is GCC's, whichever compiler built the program, from the
  // GCC that the target's g++ is.
  const std::optional<std::string> cxx = find_on_path(TALMARIS_MULTIARCH "-g++");
  ASSERT_TRUE(cxx) << TALMARIS_MULTIARCH "-g++ is missing";
  std::string major = run_program(*cxx, {"-dumpversion"}).out;
  major.resize(major.find_first_not_of("0123456789"));
  ASSERT_FALSE(major.empty());
  const std::string gcc = "gcc-" + major;
  // "(= version)" of the source of the installed package `name`.
  const auto version_of = [](const std::string& name) {
    return run_program(TALMARIS_DPKG_QUERY, {"--show", "--showformat=(= ${source:Version})", name}).out;
  };
  const std::string glibc = version_of("libc6-dev:" + architecture);
  ASSERT_TRUE(glibc.starts_with("(= ")) << glibc;
  const std::string runtime = "libstdc++-" + major + "-dev" + (cross ? "-" + architecture + "-cross" : std::string());
  EXPECT_EQ(sources_of(field(package, "Built-Using")), (std::map<std::string, std::string>{{"glibc", glibc}}));
  EXPECT_EQ(
      sources_of(field(package, "Static-Built-Using")),
      (std::map<std::string, std::string>{
          {"asio", version_of("libasio-dev")}, {cross ? gcc + "-cross" : gcc, version_of(runtime)}, {"glibc", glibc}}));
}

TEST_F(Package, PermissionsAreTheSameUnderAnyUmask) {
  for (const std::string name : {"talmaris-vexholt", "libtalmaris-dev"}) {
    const std::string package = deb(name);
    ASSERT_FALSE(package.empty());
    std::istringstream entries(run_program(TALMARIS_DPKG_DEB, {"--contents", package}).out);
    for (std::string entry; std::getline(entries, entry);) {
      const std::string mode = entry.substr(0, entry.find(' '));
      EXPECT_TRUE(mode == "drwxr-xr-x" || mode == "-rw-r--r--" || mode == "-rwxr-xr-x") << name << ": " << entry;
    }
  }
}

}  // namespace
}  // namespace talmaris::testing
