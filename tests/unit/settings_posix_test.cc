// The program's settings: read from the environment as they are, and the
// pepper they give.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/settings.h"
#include "edge/process.h"
#include "platform/settings.h"
#include "talmaris/access_log_vault.h"

namespace talmaris {
namespace {

// Gives TALMARIS_IP_PEPPER a value of the test's choosing and puts back what
// was there.
class PepperVariable : public ::testing::Test {
 protected:
  // Keeps the variable's state from before the test as an optional, so that unset and empty stay
  // distinct when `TearDown` restores it.
  void SetUp() override { saved_ = read_setting(IP_PEPPER_SETTING); }
  void TearDown() override { set(saved_); }

  // Sets the variable, or removes it when `value` holds nothing. An empty string is still a value,
  // so it leaves the variable present.
  static void set(const std::optional<std::string>& value) {
    const std::string name(IP_PEPPER_SETTING);
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(PepperVariable, IsReadAsItsBytesAndAbsentWhenUnset) {
  // Four states: absent, present but empty, UTF-8 text, and bytes that are not UTF-8 along with
  // control characters.
  for (const std::optional<std::string>& value :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("my own pepper \xC3\xA9"), std::optional<std::string>("\xff\n\x1b")}) {
    set(value);
    // Compares optionals, so an unset variable read as "" would fail here.
    EXPECT_EQ(read_setting(IP_PEPPER_SETTING), value);
    EXPECT_EQ(read_settings().ip_pepper, value);
  }
}

TEST(IpPepper, UnsetMeansTheDefault) {
  EXPECT_EQ(ip_pepper(Settings{}), IP_PEPPER_DEFAULT);
  // Pins the length too, so that an edit to the default constant does not pass unnoticed.
  EXPECT_EQ(ip_pepper(Settings{}).size(), 27u);
}

TEST(IpPepper, SetMeansItsBytes) { EXPECT_EQ(ip_pepper(Settings{"my own pepper \xC3\xA9"}), "my own pepper \xC3\xA9"); }

TEST(IpPepper, SetButEmptyIsRefusedNamingTheSetting) {
  try {
    ip_pepper(Settings{""});
    // `FAIL` records the failure and returns; it throws nothing the handler below could catch.
    FAIL() << "an empty pepper was accepted";
  } catch (const PepperError& error) {
    EXPECT_NE(std::string(error.what()).find("TALMARIS_IP_PEPPER"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace talmaris
