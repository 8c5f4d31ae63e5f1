// The committed start-up order (src/main/startup-order.ld, written by
// scripts/startup-order) still fits the program: every entry of it that names
// the program's own code, an object CMake compiled from one of our sources
// (<source>.cc.o, in libtalmaris_*.a or the program itself), placed at least
// one input section in the release link, whose link map lists under each
// statement of the list the sections it placed. A stale entry breaks nothing,
// since the linker skips a pattern that matches no section, but gathers
// nothing either, and the runs fault in more of the program; nothing else
// would say so. Skipped where the build links without the list.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "temp_dir.h"

namespace talmaris::testing {
namespace {

// Returns the entries of a start-up order that name our own objects: CMake
// names each <source>.cc.o, where the toolchain's and the libraries' are *.o.
std::vector<std::string> own_entries(const std::string& order) {
  std::vector<std::string> entries;
  for (const std::string& line : lines_of(order)) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line[start] != '*') continue;
    const std::string entry = line.substr(start);
    if (entry.find(".cc.o(") != std::string::npos) entries.push_back(entry);
  }
  return entries;
}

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

// The build tree as the regeneration command names it: relative to the
// source tree when inside it (build/release for the release preset).
std::string build_dir_argument() {
  const std::string source = std::string(TALMARIS_SOURCE_DIR) + "/";
  const std::string build = TALMARIS_BUILD_DIR;
  return build.starts_with(source) ? build.substr(source.size()) : build;
}

TEST(StartupOrder, EveryEntryNamingOurCodePlacesASectionInTheReleaseLink) {
  if (std::string_view(TALMARIS_STARTUP_ORDER).empty()) GTEST_SKIP() << TALMARIS_STARTUP_ORDER_SKIPPED;
  const std::vector<std::string> entries = own_entries(read_file(TALMARIS_STARTUP_ORDER));
  ASSERT_FALSE(entries.empty()) << "no entry of " << TALMARIS_STARTUP_ORDER << " names our code";
  const std::string link_map = read_file(TALMARIS_LINK_MAP);
  ASSERT_FALSE(link_map.empty()) << "no link map at " << TALMARIS_LINK_MAP << ": build the program";

  const std::map<std::string, bool> placed = statements_placing(link_map);
  std::vector<std::string> stale;
  for (const std::string& entry : entries) {
    const auto statement = placed.find(entry);
    if (statement == placed.end()) {
      stale.push_back(entry + "   (not in the link map)");
    } else if (!statement->second) {
      stale.push_back(entry);
    }
  }
  std::string report;
  for (const std::string& entry : stale) report += "  " + entry + "\n";
  EXPECT_TRUE(stale.empty()) << stale.size() << " of the " << entries.size()
                             << " entries of src/main/startup-order.ld that name our code match no input section "
                                "of the release link (renamed, moved or removed since the list was made):\n"
                             << report
                             << "The list is stale. Regenerate it (valgrind and perf, a few minutes), from the "
                                "source tree:\n"
                             << "  scripts/startup-order " << build_dir_argument() << "\n"
                             << "then commit src/main/startup-order.ld.";
}

}  // namespace
}  // namespace talmaris::testing
