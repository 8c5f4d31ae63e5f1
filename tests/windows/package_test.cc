// The .zip for Windows users, as the fixture windows.pack packs it with cpack
// and unpacks it (into TALMARIS_PACKED_DIR, with the list of its entries):
// the program, the notes for Windows users (with the version), the manual as
// text and the notices of what the program holds, side by side in one top
// directory, nothing else; every text with Windows' line ends; each text
// holding what it must; and the packed (stripped) program runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"

namespace talmaris::testing {
namespace {

const std::filesystem::path PACKED = TALMARIS_PACKED_DIR;
const std::string VERSION = TALMARIS_VERSION;
const std::string MANUAL = TALMARIS_WINDOWS_MANUAL;

// Returns the bytes of `path`, read as they are, or "" when it cannot be read.
std::string bytes_of(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Returns the name of the zip's top directory: the zip's own name without
// ".zip", which the one zip the fixture packed gives.
std::string top_directory() {
  std::vector<std::string> zips;
  for (const auto& entry : std::filesystem::directory_iterator(PACKED)) {
    if (entry.path().extension() == ".zip") zips.push_back(entry.path().stem().string());
  }
  EXPECT_EQ(zips.size(), 1U) << "zips in " << PACKED.string();
  return zips.empty() ? std::string() : zips[0];
}

// Returns the path of `file` in the zip's top directory, as unpacked.
std::filesystem::path unpacked(const std::string& file) { return PACKED / "unpacked" / top_directory() / file; }

// Returns the text `file` of the unpacked zip, each CR LF made a line feed.
std::string text_of(const std::string& file) {
  std::string text = bytes_of(unpacked(file));
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') out += text[i];
  }
  return out;
}

TEST(WindowsPackage, HoldsTheProgramAndItsThreeTextsInOneTopDirectory) {
  const std::string top = top_directory();
  EXPECT_EQ(bytes_of(PACKED / "listing.txt"), top + "/" + MANUAL + "\n" + top + "/NOTICE.txt\n" + top +
                                                  "/README.txt\n" + top + "/talmaris-vexholt.exe\n");
}

// Every text ends each line with CR LF: no line feed without its carriage
// return, no carriage return without its line feed, and a last line ended.
TEST(WindowsPackage, EveryTextEndsEachLineWithCarriageReturnAndLineFeed) {
  for (const std::string& file : {std::string("README.txt"), std::string("NOTICE.txt"), MANUAL}) {
    const std::string text = bytes_of(unpacked(file));
    EXPECT_TRUE(text.ends_with("\r\n")) << file;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const bool paired = text[i] == '\r' ? i + 1 < text.size() && text[i + 1] == '\n'
                                          : text[i] != '\n' || (i > 0 && text[i - 1] == '\r');
      ASSERT_TRUE(paired) << file << ": a lone " << (text[i] == '\r' ? "CR" : "LF") << " at byte " << i;
    }
  }
}

enum class Holds { TEXT, PATTERN, NOT };

struct TextCase {
  std::string file;
  std::string wanted;  // a text, or an ECMAScript pattern
  Holds holds = Holds::TEXT;
};

void PrintTo(const TextCase& check, std::ostream* out) { *out << check.file << ": " << check.wanted; }

class PackedText : public ::testing::TestWithParam<TextCase> {};

// Each text holds what it must, line ends as on Linux: the README its
// version and pointers to the manual and the notices; the manual the page's
// sections and footer, in plain text (a heading stands alone on its line, no
// character struck over another, no terminal escape); the notices each part
// linked in and its package.
TEST_P(PackedText, HoldsWhatItMust) {
  const TextCase& check = GetParam();
  const std::string text = text_of(check.file);
  switch (check.holds) {
    case Holds::TEXT: EXPECT_NE(text.find(check.wanted), std::string::npos) << check.wanted; break;
    case Holds::PATTERN: EXPECT_TRUE(std::regex_search(text, std::regex(check.wanted))) << check.wanted; break;
    case Holds::NOT: EXPECT_EQ(text.find(check.wanted), std::string::npos) << check.wanted; break;
  }
}

const std::string VERSION_PATTERN = std::regex_replace(VERSION, std::regex("\\."), "\\.");

INSTANTIATE_TEST_SUITE_P(
    EachText, PackedText,
    ::testing::Values(
        TextCase{"README.txt", "talmaris-vexholt " + VERSION + " for Windows\n"},
        TextCase{"README.txt", "Version: " + VERSION + "."}, TextCase{"README.txt", MANUAL},
        TextCase{"README.txt", "NOTICE.txt"}, TextCase{"README.txt", "\"<ul>`n  <li>edge</li>`n</ul>\""},
        TextCase{MANUAL, "\nNAME\n       talmaris-vexholt - "}, TextCase{MANUAL, "\nEXIT STATUS\n       0      "},
        TextCase{MANUAL, "\ntalmaris-vexholt " + VERSION_PATTERN + " +[0-9]+-[0-9]+-[0-9]+ +TALMARIS-VEXHOLT\\(1\\)\n$",
                 Holds::PATTERN},
        TextCase{MANUAL, "\nEXAMPLES\n +On +Windows, +type +the +examples +in +PowerShell", Holds::PATTERN},
        TextCase{MANUAL, "\nCAVEATS\n"}, TextCase{MANUAL, "dpkg-query", Holds::NOT},
        TextCase{MANUAL, "pkg-config", Holds::NOT}, TextCase{MANUAL, "/usr/include/", Holds::NOT},
        TextCase{MANUAL, "\b", Holds::NOT}, TextCase{MANUAL, "\x1b", Holds::NOT},
        TextCase{"NOTICE.txt", "talmaris-vexholt " + VERSION + " for Windows"},
        TextCase{"NOTICE.txt", "the GNU C++ library, libstdc++"},
        TextCase{"NOTICE.txt", "from the Debian package g++-mingw-w64-x86-64-posix "},
        TextCase{"NOTICE.txt", "GCC's low-level runtime, libgcc, and its stack protector, libssp"},
        TextCase{"NOTICE.txt", "from the Debian package gcc-mingw-w64-x86-64-posix "},
        TextCase{"NOTICE.txt", "the MinGW-w64 runtime"},
        TextCase{"NOTICE.txt", "from the Debian package mingw-w64-x86-64-dev "},
        TextCase{"NOTICE.txt", "Asio, a library of C++ headers"},
        TextCase{"NOTICE.txt", "GNU GENERAL PUBLIC LICENSE\n                       Version 3"}));

// The notices hold each package's Debian copyright file whole, read here from
// the build machine's /usr/share/doc (wine's drive of the root).
TEST(WindowsPackage, NoticesHoldEachCopyrightFileWhole) {
  const std::string notice = text_of("NOTICE.txt");
  for (const char* package : {"gcc-mingw-w64-base", "mingw-w64-x86-64-dev", "libasio-dev"}) {
    const std::string copyright = bytes_of(std::string("/usr/share/doc/") + package + "/copyright");
    ASSERT_FALSE(copyright.empty()) << package;
    EXPECT_NE(notice.find(copyright), std::string::npos) << package << "'s copyright file";
  }
}

TEST(WindowsPackage, PackedProgramRuns) {
  const RunResult result = run_program(unpacked("talmaris-vexholt.exe").string(), {"mcp"});
  EXPECT_EQ(result.out,
            "{\"jsonrpc\":\"2.0\",\"method\":\"talmaris.vexholt.ready\",\"params\":{\"status\":\"online\"}}\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

}  // namespace
}  // namespace talmaris::testing
