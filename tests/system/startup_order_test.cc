// The committed start-up order (src/main/startup-order.ld, written by
// scripts/startup-order) still fits the release link: every entry of it
// placed at least one input section, as the link map shows under each
// statement of the list. Our own code is gathered by one pattern over the
// objects CMake compiles (<source>.cc.o), which no change of ours can make
// stale; the libraries' entries name their objects and functions, which
// change only with the toolchain, so a stale one is named with the Debian
// package that holds its file. A stale entry breaks nothing, since the linker
// skips a pattern that matches no section, but gathers nothing either, and
// the runs fault in more of the program; nothing else would say so. Skipped
// where the build links without the list, and failed where the program is
// the link it is made for yet was linked without it.
#include <elf.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"

namespace talmaris::testing {
namespace {

// Returns the entries of a start-up order: its lines that start with a
// pattern.
std::vector<std::string> entries_of(const std::string& order) {
  std::vector<std::string> entries;
  for (const std::string& line : lines_of(order)) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start != std::string::npos && line[start] == '*') entries.push_back(line.substr(start));
  }
  return entries;
}

// Returns whether `entry` selects sections of our own objects.
bool names_our_code(std::string_view entry) { return entry.starts_with("*.cc.o("); }

// Returns whether each statement of a GNU ld link map placed an input
// section. The map prints a statement as " *PATTERN(SECTIONS)", then each
// input section it placed as " .NAME ..." (padding as " *fill*"), up to the
// next statement, or to the next output section, which starts a line.
std::map<std::string, bool> statements_placing(const std::string& link_map) {
  std::map<std::string, bool> placed;
  std::string current;
  for (const std::string& line : lines_of(link_map)) {
    if (line.starts_with(" *") && !line.starts_with(" *fill*")) {
      current = line.substr(1);
      placed.emplace(current, false);
    } else if (!current.empty() && line.starts_with(" .")) {
      placed[current] = true;
    } else if (!line.empty() && line[0] != ' ') {
      current.clear();
    }
  }
  return placed;
}

// Returns the Debian package that holds the file a library entry names
// ("*libc.a:memcpy.o(.text)" names libc.a), found among the files the link
// map says the link loaded; or why it cannot tell.
std::string package_of(const std::string& entry, const std::string& link_map) {
  const std::string file = entry.substr(1, entry.find_first_of(":(") - 1);
  for (const std::string& line : lines_of(link_map)) {
    if (!line.starts_with("LOAD ") || !line.ends_with("/" + file)) continue;
    std::error_code error;
    const std::filesystem::path path = std::filesystem::canonical(line.substr(5), error);
    if (error) return "no such file: " + line.substr(5);
    const RunResult owner = run_program(TALMARIS_DPKG, {"-S", path.string()});
    if (owner.status != 0) return "no package holds " + path.string();
    return owner.out.substr(0, owner.out.find(':'));
  }
  return "not loaded by the link";
}

// The build tree as the regeneration command names it: relative to the
// source tree when inside it (build/release for the release preset).
std::string build_dir_argument() {
  const std::string source = std::string(TALMARIS_SOURCE_DIR) + "/";
  const std::string build = TALMARIS_BUILD_DIR;
  return build.starts_with(source) ? build.substr(source.size()) : build;
}

// Returns whether the program is the link the list is made for: static, by
// g++, for x86-64, as its ELF header says rather than the build's settings,
// so that a build that should use the list and lost it is told apart from
// one that never had it.
bool is_the_link_the_order_is_for() {
  const std::string program = read_file(TALMARIS_BINARY);
  Elf64_Ehdr header{};
  if (program.size() < sizeof header) return false;
  std::memcpy(&header, program.data(), sizeof header);
  return TALMARIS_STATIC_PROGRAM && header.e_machine == EM_X86_64 &&
         std::string_view(TALMARIS_CXX_COMPILER_ID) == "GNU";
}

TEST(StartupOrder, EveryEntryPlacesASectionInTheReleaseLink) {
  if (std::string_view(TALMARIS_STARTUP_ORDER).empty()) {
    ASSERT_FALSE(is_the_link_the_order_is_for())
        << "the program is the static g++ link for x86-64 that src/main/startup-order.ld is made for, yet "
           "src/main/CMakeLists.txt linked it without the list";
    GTEST_SKIP() << "the start-up order is made for the static g++ link on x86-64 Linux only, and this build ("
                 << TALMARIS_CXX_COMPILER_ID << ", " << (TALMARIS_STATIC_PROGRAM ? "static" : "dynamic")
                 << ") links without it";
  }
  const std::vector<std::string> entries = entries_of(read_file(TALMARIS_STARTUP_ORDER));
  ASSERT_FALSE(entries.empty()) << "no entry in " << TALMARIS_STARTUP_ORDER;
  const std::string link_map = read_file(TALMARIS_LINK_MAP);
  ASSERT_FALSE(link_map.empty()) << "no link map at " << TALMARIS_LINK_MAP << ": build the program";

  const std::map<std::string, bool> placed = statements_placing(link_map);
  std::string ours;
  std::string libraries;
  for (const std::string& entry : entries) {
    const auto statement = placed.find(entry);
    if (statement != placed.end() && statement->second) continue;
    const std::string where = statement == placed.end() ? ", not in the link map" : "";
    if (names_our_code(entry)) {
      ours += "  " + entry + where + "\n";
    } else {
      libraries += "  " + entry + "   (" + package_of(entry, link_map) + where + ")\n";
    }
  }
  EXPECT_EQ(ours, "") << "the entries that gather the program's own objects placed nothing: the build no "
                         "longer names its objects <source>.cc.o, and src/main/startup-order.ld (with "
                         "OWN_OBJECTS in scripts/startup-order) must follow it";
  EXPECT_EQ(libraries, "") << "entries of src/main/startup-order.ld match no input section of the release "
                              "link: the libraries in the packages named changed since the list was made. "
                              "Regenerate it (perf, about a quarter of an hour), from the source tree:\n"
                           << "  scripts/startup-order " << build_dir_argument() << "\n"
                           << "then commit src/main/startup-order.ld.";
}

}  // namespace
}  // namespace talmaris::testing
