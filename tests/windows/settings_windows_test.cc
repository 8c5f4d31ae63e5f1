// Settings on Windows: the environment read as UTF-16, handed over in UTF-8.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/settings.h"

namespace talmaris {
namespace {

constexpr const wchar_t* NAME = L"TALMARIS_SETTINGS_TEST";

// Sets the variable for one test and removes it after.
class Setting : public ::testing::Test {
 protected:
  ~Setting() override { SetEnvironmentVariableW(NAME, nullptr); }
  static void set(const std::wstring& value) { ASSERT_TRUE(SetEnvironmentVariableW(NAME, value.c_str())); }
};

TEST_F(Setting, UnsetIsNothing) { EXPECT_EQ(read_setting("TALMARIS_SETTINGS_TEST"), std::nullopt); }

TEST_F(Setting, EmptyIsAnEmptyText) {
  set(L"");
  EXPECT_EQ(read_setting("TALMARIS_SETTINGS_TEST"), "");
}

TEST_F(Setting, CharactersOutsideTheAnsiCodePageArriveAsUtf8) {
  // "pfeffer-ü-✓-😀": two-, three- and four-byte characters.
  set(L"pfeffer-\u00fc-\u2713-\U0001f600");
  EXPECT_EQ(read_setting("TALMARIS_SETTINGS_TEST"), "pfeffer-\xc3\xbc-\xe2\x9c\x93-\xf0\x9f\x98\x80");
}

TEST_F(Setting, AnUnpairedSurrogateIsKeptAsItsOwnBytes) {
  set(std::wstring(L"a") + wchar_t{0xd800});
  EXPECT_EQ(read_setting("TALMARIS_SETTINGS_TEST"), "a\xed\xa0\x80");
}

TEST_F(Setting, ALongValueIsReadWhole) {
  const std::wstring value(20000, L'\u00e9');
  set(value);
  const std::optional<std::string> read = read_setting("TALMARIS_SETTINGS_TEST");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->size(), 40000U);
  EXPECT_EQ(read->substr(0, 4), "\xc3\xa9\xc3\xa9");
}

}  // namespace
}  // namespace talmaris
