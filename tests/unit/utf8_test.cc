#include "app/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace talmaris {
namespace {

struct ValidityCase {
  std::string_view text;
  bool valid;
};
constexpr ValidityCase VALIDITY_CASES[] = {
    {"", true},
    {"plain ascii", true},
    {"\xc3\xa9", true},                 // U+00E9
    {"\xe2\x82\xac", true},             // U+20AC
    {"\xf0\x9f\x98\x80", true},         // U+1F600
    {"\xf4\x8f\xbf\xbf", true},         // U+10FFFF
    {"\xef\xbb\xbf", true},             // U+FEFF
    {std::string_view("\0", 1), true},  // NUL is a character
    {"\x80", false},                    // stray continuation byte
    {"\xc3", false},                    // truncated
    {"\xe2\x82", false},                // truncated
    {"\xc0\xaf", false},                // overlong "/"
    {"\xc1\xbf", false},                // overlong
    {"\xe0\x80\xaf", false},            // overlong
    {"\xf0\x80\x80\xaf", false},        // overlong
    {"\xed\xa0\x80", false},            // U+D800 surrogate
    {"\xed\xbf\xbf", false},            // U+DFFF surrogate
    {"\xf4\x90\x80\x80", false},        // above U+10FFFF
    {"\xf5\x80\x80\x80", false},
    {"\xff", false},
    {"a\xc3\x28", false},  // bad continuation
};

struct EscapeCase {
  std::string_view text;
  std::string_view escaped;
};
constexpr EscapeCase ESCAPE_CASES[] = {
    {"198.51.100.22", "198.51.100.22"},
    {"tab\tkept", "tab\tkept"},
    {"a\nb", "a\\nb"},
    {"a\rb", "a\\rb"},
    {std::string_view("\0", 1), "\\u{0}"},
    {"\x1b[31m", "\\u{1b}[31m"},
    {"\x7f", "\\u{7f}"},
    {"\xc2\x85", "\\u{85}"},  // NEL
    {"\xc2\x9f", "\\u{9f}"},
    {"\xc2\xa0", "\xc2\xa0"},  // no-break space is no control
    {"back\\slash \\n", "back\\slash \\n"},
    {"\xe2\x80\xa8", "\xe2\x80\xa8"},
    {"bad\xff", "bad\\xff"},
    {"\x01\x1f", "\\u{1}\\u{1f}"},
};

TEST(Utf8, AcceptsWellFormedAndRejectsIllFormedSequences) {
  for (const ValidityCase& c : VALIDITY_CASES)
    EXPECT_EQ(is_valid_utf8(c.text), c.valid) << testing::PrintToString(c.text);
}

TEST(Utf8, EscapesControlCharactersOtherThanTab) {
  for (const EscapeCase& c : ESCAPE_CASES) {
    EXPECT_EQ(escape_controls(c.text), c.escaped) << testing::PrintToString(c.text);
    // A text is printed as it is exactly when escaping leaves it unchanged.
    EXPECT_EQ(prints_as_is(c.text), c.escaped == c.text) << testing::PrintToString(c.text);
  }
}

// The checks skip runs of plain ASCII by blocks: each case above gives the
// same answer wherever it stands in such a run, across every block boundary.
TEST(Utf8, ChecksTextTheSameWhereverItStandsInARunOfAscii) {
  for (std::size_t before = 0; before <= 70; ++before) {
    for (const std::size_t after : {0, 1, 40}) {
      const std::string head(before, 'x');
      const std::string tail(after, 'y');
      for (const ValidityCase& c : VALIDITY_CASES) {
        const std::string text = head + std::string(c.text) + tail;
        EXPECT_EQ(is_valid_utf8(text), c.valid) << testing::PrintToString(text);
      }
      for (const EscapeCase& c : ESCAPE_CASES) {
        const std::string text = head + std::string(c.text) + tail;
        EXPECT_EQ(prints_as_is(text), c.escaped == c.text) << testing::PrintToString(text);
      }
    }
  }
}

TEST(Utf8, EscapedTextHoldsNoControlCharacterButTab) {
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  every_byte += "\xc2\x80\xc2\x9f";
  EXPECT_FALSE(prints_as_is(every_byte));
  EXPECT_TRUE(prints_as_is(escape_controls(every_byte)));
  for (char c : escape_controls(every_byte)) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte == '\t' || (byte >= 0x20 && byte != 0x7f)) << int{byte};
  }
}

TEST(Utf8, LeadingCharactersCountSequencesAndStrayBytesAlike) {
  struct Case {
    std::string_view text;
    std::size_t count;
    std::string_view prefix;
  };
  const Case cases[] = {
      {"", 3, ""},
      {"abc", 0, ""},
      {"abc", 2, "ab"},
      {"abc", 9, "abc"},
      {"\xc3\xa9\xf0\x9f\x98\x80x", 2, "\xc3\xa9\xf0\x9f\x98\x80"},  // never splits a sequence
      {"\xff\xfe"
       "a",
       2, "\xff\xfe"},           // each stray byte is one
      {"\xe2\x82x", 1, "\xe2"},  // a truncated sequence too
  };
  for (const Case& c : cases) {
    EXPECT_EQ(leading_characters(c.text, c.count), c.prefix) << testing::PrintToString(c.text) << " " << c.count;
  }
}

}  // namespace
}  // namespace talmaris
