#include "talmaris/bot_quarantine.h"

#include "talmaris/engine_state.h"
#include "talmaris/lower_case.h"
#include "talmaris/pattern_set.h"
#include "talmaris/sha256.h"

namespace talmaris {

namespace {

// Automation runtimes, then AI crawlers; either kind is quarantined.
constexpr PatternSet kBotTokens{
    "curl/", "python-requests", "aiohttp", "scrapy", "puppeteer", "playwright", "headlesschrome", "selenium",
    "gptbot", "claude-web", "perplexity", "bytespider",
};

constexpr std::string_view kFingerprintPrefix = "t13d";
constexpr std::size_t kFingerprintHexDigits = 10;

bool has_bot_token(std::string_view user_agent) {
  if (is_ascii(user_agent)) return kBotTokens.contains_any(user_agent);
  return kBotTokens.contains_any(lower_case(user_agent));
}

}  // namespace

BotVerdict BotQuarantine::intercept(EngineState& state, std::string_view user_agent, std::string_view ip) {
  // The fingerprint hashes the texts exactly as received, not lower-cased.
  std::string fingerprint(kFingerprintPrefix);
  fingerprint += sha256_hex_prefix({user_agent, ip}, kFingerprintHexDigits);
  BotVerdict verdict{std::string(user_agent), std::string(ip), std::move(fingerprint), TOLL_RATE,
                     has_bot_token(user_agent)};
  state.quarantine_table.insert_or_assign(verdict.ip, verdict);
  return verdict;
}

}  // namespace talmaris
