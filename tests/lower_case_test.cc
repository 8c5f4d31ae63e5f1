// Unicode lower-casing: the ASCII shortcut and the general path must agree.
#include "internal/lower_case.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace talmaris {
namespace {

struct LowerCaseCase {
  const char* name;
  std::string text;
  std::string lowered;
};

void PrintTo(const LowerCaseCase& c, std::ostream* os) { *os << c.name; }

class LowerCase : public ::testing::TestWithParam<LowerCaseCase> {};

TEST_P(LowerCase, BothPathsGiveTheFullDefaultMapping) {
  EXPECT_EQ(lower_case(GetParam().text), GetParam().lowered);
  EXPECT_EQ(lower_case_unicode(GetParam().text), GetParam().lowered);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LowerCase,
    ::testing::Values(
        LowerCaseCase{"Empty", "", ""},
        LowerCaseCase{"Ascii", "Mozilla/5.0 (X11) UNION Select 'OR'", "mozilla/5.0 (x11) union select 'or'"},
        LowerCaseCase{"AsciiLettersBesideNonLetters", "@AZ[`az{", "@az[`az{"},
        // KELVIN SIGN becomes the ASCII letter k.
        LowerCaseCase{"KelvinSign", "NI\xE2\x84\xAATO", "nikto"},
        // CAPITAL I WITH DOT ABOVE becomes two characters: i, COMBINING DOT ABOVE.
        LowerCaseCase{"CapitalIWithDotAbove", "UN\xC4\xB0ON", "uni\xCC\x87on"},
        // A capital sigma ending a word takes the final form; elsewhere the medial.
        LowerCaseCase{"FinalSigma", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},
        LowerCaseCase{"FinalSigmaBeforeSpace", "\xCE\x91\xCE\xA3 \xCE\x91", "\xCE\xB1\xCF\x82 \xCE\xB1"},
        LowerCaseCase{"MedialSigma", "\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1"},
        LowerCaseCase{"LoneSigma", "\xCE\xA3", "\xCF\x83"},
        // CAPITAL SHARP S becomes the small sharp s, not "ss".
        LowerCaseCase{"CapitalSharpS",
                      "STRA\xE1\xBA\x9E"
                      "E",
                      "stra\xC3\x9F"
                      "e"},
        LowerCaseCase{"UncasedNonAsciiUnchanged", "\xE4\xB8\xAD\xE6\x96\x87 \xEF\xAC\x80",
                      "\xE4\xB8\xAD\xE6\x96\x87 \xEF\xAC\x80"},
        LowerCaseCase{"IllFormedBytesPassThrough",
                      "A\xFF"
                      "B\xC3",
                      "a\xFF"
                      "b\xC3"}),
    [](const ::testing::TestParamInfo<LowerCaseCase>& info) { return std::string(info.param.name); });

TEST(LowerCase, PathsAgreeOnEveryAsciiCharacter) {
  std::string all;
  for (int c = 0; c < 0x80; ++c) all += static_cast<char>(c);
  EXPECT_EQ(lower_case(all), lower_case_unicode(all));
  EXPECT_EQ(lower_case(all).size(), all.size());
}

TEST(IsAscii, IsTrueExactlyWhenEveryByteIsBelow0x80) {
  EXPECT_TRUE(is_ascii(""));
  EXPECT_TRUE(is_ascii(std::string("\0\x7F", 2)));
  EXPECT_TRUE(is_ascii("plain text"));
  EXPECT_FALSE(is_ascii("\x80"));
  EXPECT_FALSE(is_ascii("long ascii text with one trailing \xC3\xA9"));
  EXPECT_FALSE(is_ascii("\xFF long ascii text after one leading byte"));
}

}  // namespace
}  // namespace talmaris
