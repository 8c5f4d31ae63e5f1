// Substring containment for a compile-time set of lower-case ASCII patterns.
#include "internal/pattern_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace talmaris {
namespace {

constexpr PatternSet SET{"abc", "bcd", "hello", "../", "xyz", "kit"};
constexpr std::uint32_t ABC = 1u << 0, BCD = 1u << 1, HELLO = 1u << 2, DOTS = 1u << 3, XYZ = 1u << 4, KIT = 1u << 5;

// A copy of a text in a heap block of exactly its size, so that a read past
// its end is caught under AddressSanitizer.
class ExactCopy {
 public:
  explicit ExactCopy(std::string_view text) : bytes_(new char[text.size()]), size_(text.size()) {
    if (size_ != 0) std::memcpy(bytes_.get(), text.data(), size_);
  }
  std::string_view view() const { return {bytes_.get(), size_}; }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_;
};

struct MaskCase {
  std::string text;
  std::uint32_t mask;
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

class PatternSetFind : public ::testing::TestWithParam<MaskCase> {};

TEST_P(PatternSetFind, ReturnsTheMaskOfEveryPatternThatOccurs) {
  const ExactCopy text(GetParam().text);
  EXPECT_EQ(SET.find(text.view()), GetParam().mask);
}

INSTANTIATE_TEST_SUITE_P(Texts, PatternSetFind,
                         ::testing::Values(
                             // Shorter than every pattern, or a longer pattern cut off by the end.
                             MaskCase{"", 0}, MaskCase{"ab", 0}, MaskCase{"hell", 0}, MaskCase{"xxhell", 0},
                             // The whole text, at the start, at the end.
                             MaskCase{"abc", ABC}, MaskCase{"hello there", HELLO}, MaskCase{"say hello", HELLO},
                             // Overlapping matches are all found, in any order in the text.
                             MaskCase{"abcd", ABC | BCD}, MaskCase{"xyzabc", ABC | XYZ}, MaskCase{"a/../b", DOTS},
                             // ASCII letters fold; nothing else does, and whitespace is not folded.
                             MaskCase{"ABCD", ABC | BCD}, MaskCase{"Say HeLLo", HELLO}, MaskCase{"KIT", KIT},
                             MaskCase{"\xE2\x84\xAAIT", 0}, MaskCase{"ab c", 0}, MaskCase{"hel lo", 0},
                             MaskCase{"aBcD hElLo XyZ ../ kIt", ABC | BCD | HELLO | DOTS | XYZ | KIT}));

TEST(PatternSet, FindLoweredSeesWhatLowerCasingBringsIn) {
  // KELVIN SIGN lower-cases to the letter k; other non-ASCII characters stay
  // non-ASCII, so ASCII letters around them fold as they do in `find`.
  EXPECT_EQ(SET.find_lowered("\xE2\x84\xAAIT"), KIT);
  EXPECT_EQ(SET.find_lowered("\xC3\x89 ABC \xCE\xA3"), ABC);
  // U+0130 lower-cases to "i" and a combining dot, which breaks the run.
  EXPECT_EQ(SET.find_lowered("K\xC4\xB0T"), 0u);
  EXPECT_TRUE(SET.contains_any_lowered("\xC4\xB0 HELLO"));
  EXPECT_FALSE(SET.contains_any_lowered("\xC4\xB0"));
}

TEST(PatternSet, CountsItsPatterns) {
  EXPECT_EQ(SET.size(), 6u);
  constexpr PatternSet ONE{"one"};
  EXPECT_EQ(ONE.size(), 1u);
}

TEST(PatternSet, StopAtStillReportsTheStoppingPatternAndNothingFalse) {
  const std::string text = "abc then hello then xyz";
  const std::uint32_t full = SET.find(text);
  ASSERT_EQ(full, ABC | HELLO | XYZ);
  for (const std::uint32_t stop_at : {ABC, HELLO, XYZ, ABC | XYZ, ~std::uint32_t{0}}) {
    const std::uint32_t found = SET.find(text, stop_at);
    EXPECT_NE(found & stop_at, 0u) << "stop_at " << stop_at;
    EXPECT_EQ(found & ~full, 0u) << "stop_at " << stop_at;
  }
}

TEST(PatternSet, StopAtPatternsThatDoNotOccurLeaveTheMaskComplete) {
  const std::string text = "abcd hello";
  EXPECT_EQ(SET.find(text, XYZ | KIT), ABC | BCD | HELLO);
  EXPECT_EQ(SET.find(text, 0), ABC | BCD | HELLO);
}

}  // namespace
}  // namespace talmaris
