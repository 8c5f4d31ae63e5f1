// The line-by-line HTML whitespace minifier.
#include "talmaris/html_minifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "line_feeds.h"
#include "simd/portable/line_feeds.h"
#include "utf8_encode.h"

namespace talmaris {
namespace {

using testing::utf8;

void expect_minified(const std::string& input, const std::string& output) {
  const MinifyResult result = minify_html(input);
  EXPECT_EQ(result.minified, output);
  EXPECT_EQ(result.input_size, input.size());
  EXPECT_EQ(result.minified_size, output.size());
  EXPECT_LE(result.minified_size, result.input_size);
}

struct MinifyCase {
  const char* name;
  std::string input;
  std::string output;
};

void PrintTo(const MinifyCase& c, std::ostream* os) { *os << c.name; }

class MinifyHtml : public ::testing::TestWithParam<MinifyCase> {};

TEST_P(MinifyHtml, TrimsEveryLineDropsBlankOnesAndJoinsWithSpaces) {
  expect_minified(GetParam().input, GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MinifyHtml,
    ::testing::Values(MinifyCase{"Default", "<html>\n  <body>\n    <h1>Hello World</h1>\n  </body>\n</html>",
                                 "<html> <body> <h1>Hello World</h1> </body> </html>"},
                      MinifyCase{"WindowsLineEndings", "a\r\nb\r\n", "a b"},
                      MinifyCase{"LoneCarriageReturnDoesNotSplit", "a\rb", "a\rb"},
                      MinifyCase{"WhitespaceInsideALineStays", "  <p>one   two\t\tthree</p>  \n",
                                 "<p>one   two\t\tthree</p>"},
                      MinifyCase{"CommentsAreText", "\t<!-- note -->  \n<p>x</p>", "<!-- note --> <p>x</p>"},
                      MinifyCase{"BlankLinesDropped", "\n\na\n \n\t\r\n\nb\n\n", "a b"},
                      MinifyCase{"OnlyWhitespace", " \t\n\n  \t \r\n\x0B\x0C", ""}, MinifyCase{"Empty", "", ""},
                      MinifyCase{"TwoByteLetter", "\xC3\xA9", "\xC3\xA9"},
                      MinifyCase{"TwoByteLetterIndented", "\n  \xC3\xA9 \n", "\xC3\xA9"},
                      MinifyCase{"NoLineFeedOnlyTrimsTheEnds", "  a  b  ", "a  b"},
                      MinifyCase{"LastLineWithoutLineFeed", "a\nb", "a b"}),
    [](const ::testing::TestParamInfo<MinifyCase>& info) { return std::string(info.param.name); });

// Every character with the White_Space property.
constexpr char32_t WHITE_SPACE[] = {
    0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003,
    0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
};

// Neighbours of those characters, and look-alikes, that lack the property.
constexpr char32_t NOT_WHITE_SPACE[] = {
    0x00,   0x08,   0x0E,   0x1F,   0x21,   0x7F,   0x84,   0x86,   0x9F,   0xA1,   0x167F, 0x1681,   0x180E,
    0x1FFF, 0x200B, 0x2027, 0x202A, 0x202E, 0x2030, 0x205E, 0x2060, 0x2FFF, 0x3001, 0xFEFF, 0x10FFFF,
};

TEST(MinifyHtml, TrimsEveryWhiteSpaceCharacterAtBothEndsOnly) {
  for (const char32_t c : WHITE_SPACE) {
    SCOPED_TRACE(::testing::Message() << "U+" << std::hex << static_cast<unsigned>(c));
    const std::string ws = utf8(c);
    // Inside a line it stays, except the line feed, which ends the line.
    expect_minified(ws + ws + "a" + ws + "b" + ws + ws, "a" + (c == 0x0A ? std::string(" ") : ws) + "b");
    // A line of nothing else is dropped.
    expect_minified("x\n" + ws + "\ny", "x y");
  }
}

TEST(MinifyHtml, KeepsOtherCharactersAtTheEnds) {
  for (const char32_t c : NOT_WHITE_SPACE) {
    SCOPED_TRACE(::testing::Message() << "U+" << std::hex << static_cast<unsigned>(c));
    const std::string other = utf8(c);
    expect_minified(" " + other + "a" + other + " ", other + "a" + other);
  }
}

TEST(MinifyHtml, NeverTrimsTheBytesOfAnIncompleteSequence) {
  // The first two bytes of U+2000..U+200A followed by an ASCII byte.
  expect_minified(
      "\xE2\x80"
      "ab",
      "\xE2\x80"
      "ab");
  expect_minified("\xE2\x80 x", "\xE2\x80 x");
  expect_minified("x \xC2", "x \xC2");
}

// Returns a kept line of exactly `length` bytes, different at every byte.
std::string line_of(std::size_t length) {
  std::string line = "<p>";
  while (line.size() < length) line += static_cast<char>('a' + line.size() % 26);
  line.resize(length);
  return line;
}

// Kept lines on both sides of the fixed widths a copy may use (16 and 32
// bytes) and of the 64-byte blocks the input is read in, at every offset in a
// block, in the middle of the text and at its very end (with and without a
// final line feed), surrounded by ASCII or other White_Space.
TEST(MinifyHtml, KeepsLinesOfEveryLengthAroundTheCopyWidthsWhole) {
  const std::string filler = "  <li>filler line</li>\n";
  for (const std::string pad : {" \t", "\xE3\x80\x80 "}) {
    for (const std::size_t length : {1U, 2U, 15U, 16U, 17U, 31U, 32U, 33U, 63U, 64U, 65U}) {
      const std::string line = line_of(length);
      for (std::size_t offset = 0; offset < 64; ++offset) {
        SCOPED_TRACE(::testing::Message() << "length " << length << ", offset " << offset << ", pad " << pad.size());
        const std::string before = filler + filler + std::string(offset, 'x') + "\n";
        const std::string kept_before =
            "<li>filler line</li> <li>filler line</li>" + std::string(offset > 0 ? " " : "") + std::string(offset, 'x');
        // In the middle, then last with and without a line feed.
        expect_minified(before + pad + line + pad + "\n" + filler + filler,
                        kept_before + " " + line + " <li>filler line</li> <li>filler line</li>");
        expect_minified(before + pad + line + pad + "\n", kept_before + " " + line);
        expect_minified(before + pad + line, kept_before + " " + line);
        // Alone, and first.
        expect_minified(pad + line + pad, line);
        expect_minified(line + "\n" + filler, line + " <li>filler line</li>");
      }
    }
  }
}

// Inputs of every length around the 64-byte blocks and the 16-byte copies,
// each in a heap block of exactly its size, so that reading past the end is
// caught under AddressSanitizer and valgrind: lines of several lengths, ending
// with or without a line feed, against a plain split, trim and join.
TEST(MinifyHtml, ReadsNoByteOutsideInputsOfEveryLength) {
  const std::string pattern = "<p>\n  ab \n\t<li>x</li>   \n\n";
  for (std::size_t length = 0; length <= 200; ++length) {
    SCOPED_TRACE(::testing::Message() << "length " << length);
    std::string text;
    while (text.size() < length) text += pattern;
    text.resize(length);
    std::string expected;
    std::size_t start = 0;
    while (start <= text.size()) {
      const std::size_t feed = std::min(text.find('\n', start), text.size());
      std::string_view line(text.data() + start, feed - start);
      while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
      while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
      if (!line.empty()) (expected.empty() ? expected : expected += ' ') += line;
      start = feed + 1;
    }
    const std::unique_ptr<char[]> exact = std::make_unique<char[]>(length);
    if (length != 0) std::memcpy(exact.get(), text.data(), length);
    EXPECT_EQ(minify_html(std::string_view(exact.get(), length)).minified, expected);
  }
}

// x86-64 (SSE2) and arm64 (NEON) always have the vector instructions of the
// line-feed mask, so the minifier runs them there.
TEST(FeedMask, IsVectorCodeWhereTheProcessorAlwaysHasIt) {
#if defined(__x86_64__) || defined(__aarch64__)
  EXPECT_TRUE(simd::feed_mask_uses_vector_code());
#else
  GTEST_SKIP() << "no vector line-feed mask for this processor";
#endif
}

// Both the processor's mask and the portable one give bit i for a line feed
// at byte i of 64, and no other bit, whatever the other bytes: one that
// differs from a line feed in its top bit (0x8a, negative as a char), in its
// lowest (0x0b), or in many.
void expect_feed_mask(const std::vector<std::size_t>& feeds) {
  for (const char filler : {'x', '\x8a', '\x0b'}) {
    std::string block(64, filler);
    std::uint64_t expected = 0;
    for (const std::size_t feed : feeds) {
      block[feed] = '\n';
      expected |= std::uint64_t{1} << feed;
    }
    EXPECT_EQ(simd::portable::feed_mask(block.data()), expected) << ::testing::PrintToString(block);
    EXPECT_EQ(simd::feed_mask(block.data()), expected) << ::testing::PrintToString(block);
  }
}

// Returns every `step`-th byte of 64 from `first`.
std::vector<std::size_t> every(std::size_t step, std::size_t first = 0) {
  std::vector<std::size_t> feeds;
  for (std::size_t i = first; i < 64; i += step) feeds.push_back(i);
  return feeds;
}

// The line feeds of a block of 64 bytes, and the case's name.
struct FeedCase {
  const char* name;
  std::vector<std::size_t> feeds;
};

void PrintTo(const FeedCase& c, std::ostream* os) { *os << c.name; }

class FeedMaskOf : public ::testing::TestWithParam<FeedCase> {};

TEST_P(FeedMaskOf, SetsTheBitOfEachLineFeed) { expect_feed_mask(GetParam().feeds); }

// Each of the four bytes of every four stands alone, since a de-interleaving
// load splits them apart.
INSTANTIATE_TEST_SUITE_P(
    Blocks, FeedMaskOf,
    ::testing::Values(FeedCase{"None", {}}, FeedCase{"BothEnds", {0, 63}}, FeedCase{"AcrossTheFirstLanes", {15, 16}},
                      FeedCase{"AcrossTheMiddleLanes", {31, 32}}, FeedCase{"AcrossTheLastLanes", {47, 48}},
                      FeedCase{"EveryByte", every(1)}, FeedCase{"EveryFourthFromTheFirst", every(4, 0)},
                      FeedCase{"EveryFourthFromTheSecond", every(4, 1)},
                      FeedCase{"EveryFourthFromTheThird", every(4, 2)},
                      FeedCase{"EveryFourthFromTheFourth", every(4, 3)}, FeedCase{"EveryOther", every(2, 1)}),
    [](const ::testing::TestParamInfo<FeedCase>& info) { return std::string(info.param.name); });

TEST(FeedMask, SetsTheBitOfALineFeedAtEveryByte) {
  for (std::size_t i = 0; i < 64; ++i) expect_feed_mask({i});
}

// Random blocks of line feeds, their look-alikes and other bytes: the
// processor's mask gives what the portable one does.
TEST(FeedMask, MatchesThePortableMaskOnRandomBlocks) {
  constexpr char BYTES[] = {'\n', '\n', '\r', '\x0b', '\x8a', '\0', '\xff', 'a'};
  std::mt19937 random(64);
  std::string block(64, ' ');
  for (int round = 0; round < 10000; ++round) {
    for (char& byte : block) byte = BYTES[random() % sizeof BYTES];
    ASSERT_EQ(simd::feed_mask(block.data()), simd::portable::feed_mask(block.data()))
        << ::testing::PrintToString(block);
  }
}

}  // namespace
}  // namespace talmaris
