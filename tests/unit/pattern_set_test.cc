// Substring containment for a compile-time set of lower-case ASCII patterns.
#include "internal/pattern_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/ascii_fold.h"
#include "pattern_filter.h"
#include "simd/portable/pattern_filter.h"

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

// Patterns with the letters U+212A and U+0130 lower-case to at their start,
// inside, doubled, at their end, and a final "i".
constexpr PatternSet LETTERS{"kit", "nikto", "ikki", "tik", "ini"};

// Returns the mask of the patterns of `set` that occur in `text`, by one
// plain substring search per pattern.
std::uint32_t plain_find(const PatternSet& set, std::string_view text) {
  std::uint32_t found = 0;
  for (std::size_t i = 0; i < set.size(); ++i) {
    if (text.find(set.pattern(i)) != std::string_view::npos) found |= std::uint32_t{1} << i;
  }
  return found;
}

// Appends every text of `tokens` taken `length` times to `texts`.
void all_texts(std::span<const std::string_view> tokens, std::size_t length, std::string prefix,
               std::vector<std::string>& texts) {
  if (length == 0) {
    texts.push_back(std::move(prefix));
    return;
  }
  for (const std::string_view token : tokens) all_texts(tokens, length - 1, prefix + std::string(token), texts);
}

// The search runs vector code wherever the processor has it: on x86-64 where
// it has AVX2, which the search asks the processor itself, so it must answer
// as the compiler's own check does, or the vector code would be skipped where
// it could run, or run where it faults; on arm64 always, since NEON is part
// of it.
TEST(PatternSet, UsesVectorCodeWhereTheProcessorHasIt) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  __builtin_cpu_init();
  EXPECT_EQ(PatternSet::uses_vector_code(), __builtin_cpu_supports("avx2") != 0);
#elif defined(__aarch64__)
  EXPECT_TRUE(PatternSet::uses_vector_code());
#else
  EXPECT_FALSE(PatternSet::uses_vector_code());
#endif
}

// Returns the positions `filter` visits in `text`, stopping at `stop`, sorted
// and each once.
template <typename Filter>
std::vector<std::size_t> visits(Filter filter, std::string_view text, const simd::NibbleTables& low,
                                const simd::NibbleTables& high, std::size_t stop = SIZE_MAX) {
  std::vector<std::size_t> visited;
  const bool stopped =
      filter(reinterpret_cast<const unsigned char*>(text.data()), text.size(), low, high, [&](std::size_t at) {
        visited.push_back(at);
        return at == stop;
      });
  EXPECT_EQ(stopped, !visited.empty() && visited.back() == stop);
  std::sort(visited.begin(), visited.end());
  visited.erase(std::unique(visited.begin(), visited.end()), visited.end());
  return visited;
}

// The processor's vector filter passes exactly the positions the portable
// one does, and stops where a visit says so, having visited every position
// before: random tables, from sparse to dense, over random texts of lengths
// around its blocks.
TEST(PatternSet, VectorFilterPassesWhatThePortableFilterPasses) {
  if (!simd::filter_uses_vector_code()) GTEST_SKIP() << "no vector filter runs on this machine";
  const auto vector = [](auto... arguments) { return simd::filter_positions(arguments...); };
  const auto portable = [](auto... arguments) { return simd::portable::filter_positions(arguments...); };
  std::mt19937 random(2024);
  for (unsigned round = 0; round < 300; ++round) {
    simd::NibbleTables low{}, high{};
    for (std::size_t k = 0; k < 3; ++k) {
      for (std::size_t n = 0; n < 16; ++n) {
        // More bits, and so more positions passing, as the rounds go on.
        for (unsigned bit = 0; bit < 8; ++bit) {
          if (random() % 300 < round) low[k][n] |= 1U << bit;
          if (random() % 300 < round) high[k][n] |= 1U << bit;
        }
      }
    }
    for (const std::size_t length : {simd::FILTER_MIN_SIZE, std::size_t{35}, std::size_t{65}, std::size_t{66},
                                     std::size_t{67}, std::size_t{100}, std::size_t{300}}) {
      SCOPED_TRACE(::testing::Message() << "round " << round << ", length " << length);
      std::string bytes(length, '\0');
      for (char& byte : bytes) byte = static_cast<char>(random());
      const ExactCopy text(bytes);
      std::vector<std::size_t> expected = visits(portable, text.view(), low, high);
      ASSERT_EQ(visits(vector, text.view(), low, high), expected);
      if (expected.empty()) continue;
      const std::size_t stop = expected[expected.size() / 2];
      expected.resize(expected.size() / 2 + 1);
      ASSERT_EQ(visits(vector, text.view(), low, high, stop), expected);
    }
  }
}

// Every text of up to five pieces (letters of the patterns in either case,
// the two characters, their lead bytes and tails alone), alone, at the start
// of a longer text and across a vector block's boundary, is searched as its
// fold is: by the vector code and by the portable code, with and without
// stopping early.
TEST(PatternSet, FindLoweredFindsWhatFindFindsInTheFold) {
  constexpr std::array<std::string_view, 10> TOKENS = {"k",        "I",    "n",        "t",   "o", "\xE2\x84\xAA",
                                                       "\xC4\xB0", "\xE2", "\x84\xAA", "\xC4"};
  std::vector<std::string> texts;
  for (std::size_t length = 0; length <= 5; ++length) all_texts(TOKENS, length, "", texts);
  for (const std::string& piece : texts) {
    for (const auto& [before, after] : {std::pair{0, 0}, {0, 40}, {31, 40}}) {
      const std::string text = std::string(before, 'x') + piece + std::string(after, 'x');
      const std::uint32_t expected = plain_find(LETTERS, fold_for_ascii_search(text));
      ASSERT_EQ(LETTERS.find_lowered(text), expected) << ::testing::PrintToString(text);
      ASSERT_EQ(LETTERS.find_lowered_portable(text), expected) << ::testing::PrintToString(text);
      const std::uint32_t stopped = LETTERS.find_lowered(text, 1u << 1);
      ASSERT_EQ(stopped & ~expected, 0u) << ::testing::PrintToString(text);
      ASSERT_EQ((stopped >> 1) & 1, (expected >> 1) & 1) << ::testing::PrintToString(text);
    }
  }
}

// Texts of every length around the vector widths, each in a heap block of
// exactly its size, so that a search reading past the end is caught under
// AddressSanitizer and valgrind: no match, a match ending at the last byte,
// and a character that lower-cases to a letter ending the text.
TEST(PatternSet, ReadsNoByteOutsideTextsOfEveryLength) {
  for (std::size_t length = 0; length <= 100; ++length) {
    SCOPED_TRACE(::testing::Message() << "length " << length);
    std::vector<std::string> texts{std::string(length, 'x')};
    if (length >= 3) texts.push_back(std::string(length - 3, 'x') + "KIT");
    if (length >= 5) texts.push_back(std::string(length - 5, 'x') + "NI\xE2\x84\xAA");
    if (length >= 4) texts.push_back(std::string(length - 4, 'x') + "IN\xC4\xB0");
    if (length >= 1) texts.push_back(std::string(length - 1, 'x') + "\xE2");
    for (const std::string& text : texts) {
      const ExactCopy copy(text);
      const std::string folded = fold_for_ascii_search(text);
      EXPECT_EQ(SET.find_lowered(copy.view()), plain_find(SET, folded));
      const std::uint32_t expected = plain_find(LETTERS, folded);
      EXPECT_EQ(LETTERS.find_lowered(copy.view()), expected);
      EXPECT_EQ(LETTERS.find_lowered_portable(copy.view()), expected);
    }
  }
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
