// The program's package names the Debian sources its static program is built
// from (Built-Using, Static-Built-Using), as dpkg-query tells them at
// configure time. A machine where dpkg has a second architecture, whose
// dpkg-query answers for both, gives the same fields as one that has one;
// and the lookup names the one package that installed a file, or stops the
// configuration rather than guess.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "cmake_project.h"
#include "temp_dir.h"

namespace talmaris::testing {
namespace {

// Returns whether the machine has `tool`, which CMake found or did not.
bool found(const std::string& tool) { return !tool.empty() && !tool.ends_with("-NOTFOUND"); }

// Writes `text` to the file at `path`, executable when `program` says so.
void write_file(const std::string& path, const std::string& text, bool program = false) {
  std::ofstream(path, std::ios::binary) << text;
  if (program)
    std::filesystem::permissions(path, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
}

// What the dpkg-query below does, given `real`, the real one, and `foreign`.
constexpr const char* TWO_ARCHITECTURE_DPKG_QUERY = R"sh(
case $1 in
  --search)
    # Both instances of a package hold a path they share: "a:amd64, a:arm64: path".
    answer=$("$real" "$@") || exit
    printf '%s\n' "$answer" | sed -E "s/^([^ ,:]+):([^ ,:]+): /\1:\2, \1:$foreign: /" ;;
  --show)
    # A name without an architecture stands for every instance installed.
    "$real" "$@" || exit
    eval "name=\${$#}"
    case $name in
      *:*) ;;
      *) [ "$("$real" --show --showformat='${Architecture}' "$name")" = all ] || "$real" "$@" ;;
    esac ;;
  *) exec "$real" "$@" ;;
esac
)sh";

// Returns a dpkg-query that answers as the real one would if dpkg also had
// the architecture `foreign`, with every package that is Multi-Arch: same
// installed in it too, in the same version.
std::string two_architecture_dpkg_query(const TempDir& dir, const std::string& foreign) {
  std::string path = dir / "dpkg-query";
  write_file(path,
             "#!/bin/sh\nreal='" + std::string(TALMARIS_DPKG_QUERY) + "'\nforeign='" + foreign + "'" +
                 TWO_ARCHITECTURE_DPKG_QUERY,
             true);
  return path;
}

// Configures the release program's build, static and without the tests, in
// `build_dir`, with `dpkg_query`, and returns the control file dpkg-gencontrol
// writes for the program's package from that configuration, with its
// Built-Using and Static-Built-Using fields.
std::string program_control(const TempDir& scratch, const std::string& build_dir, const std::string& dpkg_query) {
  std::vector<std::string> arguments = configure_arguments(TALMARIS_SOURCE_DIR, build_dir);
  arguments.insert(arguments.end(), {"-DCMAKE_BUILD_TYPE=Release", "-DTALMARIS_STATIC=ON", "-DTALMARIS_BUILD_TESTS=OFF",
                                     "-DTALMARIS_DPKG_QUERY=" + dpkg_query});
  const RunResult configured = run_program(TALMARIS_CMAKE, arguments);
  if (configured.status != 0) {
    ADD_FAILURE() << configured.out << configured.err;
    return "";
  }
  // An empty package tree, so that both configurations' Installed-Size agree.
  const std::string tree = scratch / "empty-tree";
  std::filesystem::create_directories(tree);
  const RunResult written = run_program(
      TALMARIS_DPKG_GENCONTROL,
      {"-c" + build_dir + "/debian/control", "-l" + build_dir + "/install-stage/changelog",
       "-T" + build_dir + "/debian/talmaris-vexholt.substvars.in", "-ptalmaris-vexholt", "-P" + tree, "-O"});
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.err, "");
  return written.out;
}

TEST(BuiltUsing, SameWhenDpkgHasASecondArchitecture) {
  ASSERT_TRUE(found(TALMARIS_DPKG_QUERY) && found(TALMARIS_DPKG) && found(TALMARIS_DPKG_GENCONTROL))
      << "the lookup needs dpkg and dpkg-dev (scripts/install-deps test installs them)";
  const std::string native = run_program(TALMARIS_DPKG, {"--print-architecture"}).out;
  const TempDir scratch;
  const std::string dpkg_query = two_architecture_dpkg_query(scratch, native == "arm64\n" ? "amd64" : "arm64");
  const std::string one = program_control(scratch, scratch / "one", TALMARIS_DPKG_QUERY);
  ASSERT_NE(one.find("\nBuilt-Using: glibc (= "), std::string::npos) << one;
  ASSERT_NE(one.find("\nStatic-Built-Using: "), std::string::npos) << one;
  EXPECT_EQ(program_control(scratch, scratch / "two", dpkg_query), one);
}

// Runs the configure step's owner lookup on `answer`, dpkg-query's answer
// for `path`, through a script that includes it.
RunResult owner_of(const std::string& path, const std::string& answer) {
  const TempDir scratch;
  const std::string script = scratch / "owner.cmake";
  write_file(script, std::string("include(\"") + TALMARIS_SOURCE_DIR + "/cmake/TalmarisDebianSources.cmake\")\n" +
                         "talmaris_dpkg_owner([==[" + answer + "]==] \"" + path + "\" owner)\n" +
                         "message(NOTICE \"${owner}\")\n");
  return run_program(TALMARIS_CMAKE, {"-P", script});
}

TEST(BuiltUsing, LookupNamesTheOnePackageThatInstalledTheFile) {
  const std::string path = "/usr/lib/x86_64-linux-gnu/libnettle.a";
  struct Case {
    std::string answer;
    std::string owner;  // "" where the configuration stops
  };
  const std::vector<Case> cases = {
      {"nettle-dev:amd64: " + path + "\n", "nettle-dev:amd64"},
      {"nettle-dev: " + path + "\n", "nettle-dev"},
      {"nettle-dev:amd64, nettle-dev:arm64: " + path + "\n", "nettle-dev:amd64"},
      // A file of another package, put in the place of this one's.
      {"diversion by nettle-static from: " + path + "\ndiversion by nettle-static to: " + path +
           ".distrib\nnettle-static, nettle-dev:amd64: " + path + "\n",
       ""},
      {"local diversion from: " + path + "\nlocal diversion to: " + path + ".distrib\n", ""},
      {"nettle-dev:amd64, nettle-static:amd64: " + path + "\n", ""},
      {"nettle-dev:amd64: " + path + ".distrib\n", ""},
  };
  for (const Case& c : cases) {
    const RunResult result = owner_of(path, c.answer);
    if (c.owner.empty()) {
      EXPECT_NE(result.status, 0) << c.answer << result.err;
      EXPECT_NE(result.err.find("Cannot tell which Debian package installed"), std::string::npos)
          << c.answer << result.err;
    } else {
      EXPECT_EQ(result.err, c.owner + "\n") << c.answer;
      EXPECT_EQ(result.status, 0) << c.answer;
    }
  }
}

}  // namespace
}  // namespace talmaris::testing
