// The fold the engines' searches see, held against ICU's full lower-casing.
#include "internal/ascii_fold.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "icu_lower_case.h"
#include "utf8_encode.h"

namespace talmaris {
namespace {

using icu_reference::icu_lower_case;
using icu_reference::mark_non_ascii;

struct FoldCase {
  const char* name;
  std::string text;
  std::string folded;
};

void PrintTo(const FoldCase& c, std::ostream* os) { *os << c.name; }

class FoldForAsciiSearch : public ::testing::TestWithParam<FoldCase> {};

TEST_P(FoldForAsciiSearch, FoldsAsciiLettersAndTheTwoCharactersThatLowerCaseToThem) {
  EXPECT_EQ(fold_for_ascii_search(GetParam().text), GetParam().folded);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FoldForAsciiSearch,
    ::testing::Values(FoldCase{"Empty", "", ""},
                      FoldCase{"Ascii", "Mozilla/5.0 (X11) UNION Select 'OR' @AZ[`az{",
                               "mozilla/5.0 (x11) union select 'or' @az[`az{"},
                      // KELVIN SIGN becomes the ASCII letter k.
                      FoldCase{"KelvinSign", "NI\xE2\x84\xAATO", "nikto"},
                      // CAPITAL I WITH DOT ABOVE becomes "i" and COMBINING DOT ABOVE, which
                      // breaks the word.
                      FoldCase{"CapitalIWithDotAbove", "UN\xC4\xB0ON", "uni\xCC\x87on"},
                      // Other non-ASCII characters, cased or not, stay as they are.
                      FoldCase{"OtherCharactersUnchanged", "\xCE\xA3\xC3\x9C\xE2\x84\xAB\xE4\xB8\xAD",
                               "\xCE\xA3\xC3\x9C\xE2\x84\xAB\xE4\xB8\xAD"},
                      // Ill-formed bytes pass through; a broken sequence before a lead byte
                      // does not swallow the character that lead byte begins.
                      FoldCase{"IllFormedBytesPassThrough",
                               "A\xFF"
                               "B\xC3",
                               "a\xFF"
                               "b\xC3"},
                      FoldCase{"BrokenSequenceBeforeTheLetters", "\xE2\xE2\x84\xAA\xC4\xC4\xB0\x84\xAA",
                               "\xE2k\xC4i\xCC\x87\x84\xAA"}),
    [](const ::testing::TestParamInfo<FoldCase>& info) { return std::string(info.param.name); });

using testing::utf8;

// Why the searches need no Unicode library: once each run of non-ASCII bytes
// is one marker, the fold and the full mapping are the same text, for every
// character alone, between ASCII letters, and beside capital sigma (whose
// form depends on its neighbours).
//
// Natively every scalar value is tried. Under an emulator, which runs this a
// hundred times slower, the code is the same and only the processor differs,
// so the values are those whose bytes a processor could treat differently:
// every value of one and two bytes (the ASCII letters, and every byte above
// 0x7f that leads or continues such a value, where a plain char is signed on
// one processor and unsigned on another), the Kelvin sign, and every 257th
// value above them, which takes every lead byte of three and four.
std::vector<char32_t> scalar_values_to_try() {
  const bool emulated = !std::string_view(TALMARIS_EMULATOR).empty();
  std::vector<char32_t> values;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (!emulated || c < 0x800 || c == 0x212A || c % 257 == 0) values.push_back(c);
  }
  return values;
}

TEST(FoldForAsciiSearch, AgreesWithFullLowerCasingOnEveryScalarValue) {
  const std::string sigma = "\xCE\xA3";
  std::vector<std::string> disagreements;
  for (const char32_t c : scalar_values_to_try()) {
    const std::string character = utf8(c);
    for (const std::string& text : {character, "A" + character + "Z", "a" + character + "z", "A" + sigma + character,
                                    "A" + character + sigma, "A" + character + sigma + "B", sigma + character + "B"}) {
      if (mark_non_ascii(fold_for_ascii_search(text)) != mark_non_ascii(icu_lower_case(text)) &&
          disagreements.size() < 10) {
        disagreements.push_back(::testing::PrintToString(text));
      }
    }
  }
  EXPECT_TRUE(disagreements.empty()) << ::testing::PrintToString(disagreements);
}

}  // namespace
}  // namespace talmaris
