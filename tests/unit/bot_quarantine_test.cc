// The AI-crawler gate: token verdicts, the fingerprint and the table.
#include "talmaris/bot_quarantine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "internal/sha256.h"
#include "talmaris/engine_state.h"

namespace talmaris {
namespace {

// Runs BotQuarantine::intercept on sample user agents and IP texts and checks both the verdict it
// returns and the one it stores. The flag follows from a token search that ignores ASCII letter
// case, while the fingerprint is "t13d" plus the first ten hex digits of the SHA-256 of the raw
// user agent followed by the IP. Verdicts land in quarantine_table under the IP text, so calls on
// one EngineState build on each other; the table test relies on that order, and expect_same
// compares a stored verdict with a returned one.
void expect_same(const BotVerdict& actual, const BotVerdict& expected) {
  EXPECT_EQ(actual.user_agent, expected.user_agent);
  EXPECT_EQ(actual.ip, expected.ip);
  EXPECT_EQ(actual.ja4_fingerprint, expected.ja4_fingerprint);
  EXPECT_EQ(actual.toll_rate, expected.toll_rate);
  EXPECT_EQ(actual.quarantined, expected.quarantined);
}

struct GateCase {
  const char* name;
  std::string user_agent;
  bool quarantined;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the short name instead of
// the fields, which can hold non-ASCII bytes.
void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

class BotQuarantineGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(BotQuarantineGate, QuarantinesExactlyTheClientsWithAToken) {
  EngineState state;
  const std::string ip = "203.0.113.9";
  const BotVerdict verdict = BotQuarantine::intercept(state, GetParam().user_agent, ip);
  EXPECT_EQ(verdict.quarantined, GetParam().quarantined);
  EXPECT_EQ(verdict.user_agent, GetParam().user_agent);
  EXPECT_EQ(verdict.ip, ip);
  // The rate and the fingerprint's shape are the same for quarantined and passed clients; only the
  // flag tells them apart.
  EXPECT_EQ(verdict.toll_rate, 0.1);
  ASSERT_EQ(verdict.ja4_fingerprint.size(), 14u);
  EXPECT_EQ(verdict.ja4_fingerprint.substr(0, 4), "t13d");
  // The search starts at index 4 because the prefix's "t" is no hex digit; npos means the ten
  // characters left are lower-case hex.
  EXPECT_EQ(verdict.ja4_fingerprint.find_first_not_of("0123456789abcdef", 4), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, BotQuarantineGate,
    ::testing::Values(GateCase{"Curl", "curl/8.4.0", true}, GateCase{"PythonRequests", "python-requests/2.31", true},
                      GateCase{"Aiohttp", "Python/3.11 aiohttp/3.9", true}, GateCase{"Scrapy", "Scrapy/2.11", true},
                      GateCase{"Puppeteer", "Puppeteer", true}, GateCase{"Playwright", "Playwright/1.40", true},
                      GateCase{"HeadlessChrome", "Mozilla/5.0 HeadlessChrome/120.0", true},
                      GateCase{"Selenium", "selenium-webdriver", true}, GateCase{"GptBot", "GPTBot/1.2", true},
                      GateCase{"ClaudeWeb", "Claude-Web/1.0", true}, GateCase{"Perplexity", "PerplexityBot", true},
                      GateCase{"Bytespider", "Bytespider", true},
                      GateCase{"TokenAfterNonAscii", "\xC3\x9C\xCE\xA3 GPTBOT", true}),
    [](const ::testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

// The hyphen or slash is part of the token, so a space in its place is enough to let the client
// through.
INSTANTIATE_TEST_SUITE_P(NearMisses, BotQuarantineGate,
                         ::testing::Values(GateCase{"ClaudeWithoutHyphen", "claude web", false},
                                           GateCase{"CurlWithoutSlash", "curl 8.4", false},
                                           GateCase{"PythonRequestsWithSpace", "python requests", false},
                                           GateCase{"HeadlessChromeWithSpace", "Headless Chrome", false},
                                           GateCase{"Browser", "Mozilla/5.0", false}, GateCase{"Empty", "", false},
                                           // U+0130 lower-cases to "i" and a combining dot, which breaks the token.
                                           GateCase{"CapitalIWithDotAbove", "PLAYWR\xC4\xB0GHT", false}),
                         [](const ::testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

struct FingerprintCase {
  std::string user_agent;
  std::string ip;
  std::string fingerprint;
};

TEST(BotQuarantine, FingerprintsTheRawUserAgentThenTheIp) {
  // The first two expectations are literals, so they hold without the sha256 helper: with both
  // texts empty the digest is that of no input, which begins e3b0c44298. The last two are computed
  // here from the joined texts.
  const FingerprintCase cases[] = {
      {"Mozilla/5.0", "198.51.100.77", "t13d4f48ee379f"},
      {"", "", "t13de3b0c44298"},
      {"GPTBot", "not-an-ip", "t13d" + hex_lower(sha256({"GPTBotnot-an-ip"})).substr(0, 10)},
      {"\xC3\x9C", "::1", "t13d" + hex_lower(sha256({"\xC3\x9C::1"})).substr(0, 10)},
  };
  for (const FingerprintCase& c : cases) {
    EngineState state;
    EXPECT_EQ(BotQuarantine::intercept(state, c.user_agent, c.ip).ja4_fingerprint, c.fingerprint)
        << "user agent '" << c.user_agent << "', ip '" << c.ip << "'";
  }
}

// Both calls hash "abc", so equal fingerprints do not prove an equal user agent and IP.
TEST(BotQuarantine, JoinsTheTwoTextsWithoutASeparator) {
  EngineState state;
  EXPECT_EQ(BotQuarantine::intercept(state, "ab", "c").ja4_fingerprint,
            BotQuarantine::intercept(state, "a", "bc").ja4_fingerprint);
}

// Folding serves the token search alone: both spellings are quarantined, yet their digests differ
// because the raw bytes are hashed.
TEST(BotQuarantine, FingerprintKeepsLetterCaseAndTheIp) {
  EngineState state;
  const BotVerdict upper = BotQuarantine::intercept(state, "GPTBot", "198.51.100.1");
  const BotVerdict lower = BotQuarantine::intercept(state, "gptbot", "198.51.100.1");
  const BotVerdict other_ip = BotQuarantine::intercept(state, "GPTBot", "198.51.100.2");
  EXPECT_TRUE(upper.quarantined);
  EXPECT_TRUE(lower.quarantined);
  EXPECT_NE(upper.ja4_fingerprint, lower.ja4_fingerprint);
  EXPECT_NE(upper.ja4_fingerprint, other_ip.ja4_fingerprint);
}

// A later verdict replaces the earlier one for the same IP, flag included: the browser's visit
// clears the quarantine set by the crawler's.
TEST(BotQuarantine, TableKeepsTheLatestVerdictPerIpText) {
  EngineState state;
  BotQuarantine::intercept(state, "GPTBot/1.2", "198.51.100.7");
  const BotVerdict latest = BotQuarantine::intercept(state, "Mozilla/5.0", "198.51.100.7");
  ASSERT_EQ(state.quarantine_table.size(), 1u);
  expect_same(state.quarantine_table.at("198.51.100.7"), latest);
  EXPECT_FALSE(state.quarantine_table.at("198.51.100.7").quarantined);

  // Keys compare byte for byte: a differently written address is another key.
  const BotVerdict padded = BotQuarantine::intercept(state, "curl/8.4.0", "198.51.100.07");
  ASSERT_EQ(state.quarantine_table.size(), 2u);
  expect_same(state.quarantine_table.at("198.51.100.07"), padded);
  expect_same(state.quarantine_table.at("198.51.100.7"), latest);
}

}  // namespace
}  // namespace talmaris
