#include "talmaris/bot_quarantine.h"

#include "talmaris/engine_state.h"
#include "talmaris/lower_case.h"
#include "talmaris/pattern_set.h"
#include "talmaris/sha256.h"

namespace talmaris {

namespace {

// Automation runtimes, then AI crawlers; either kind is quarantined.
constexpr PatternSet kBotTokens{
    "curl/",          "python-requests", "aiohttp", "scrapy",     "puppeteer",  "playwright",
    "headlesschrome", "selenium",        "gptbot",  "claude-web", "perplexity", "bytespider",
};

constexpr std::string_view kFingerprintPrefix = "t13d";
constexpr std::size_t kFingerprintHexDigits = 10;

// Returns true when lower-casing `text` could bring an ASCII letter into it:
// of all non-ASCII characters, only U+0130 (to "i" and a combining dot) and
// U+212A KELVIN SIGN (to "k") lower-case to anything with ASCII in it.
bool lowering_adds_ascii(std::string_view text) {
  return text.find("\xC4\xB0") != std::string_view::npos || text.find("\xE2\x84\xAA") != std::string_view::npos;
}

// The tokens are ASCII, and lower-casing turns every other character (but
// the two above) into non-ASCII ones, so the user agent holds a token, ASCII
// letters folded, exactly when its lower-cased form does; it is lower-cased
// only when it holds one of those two characters.
bool has_bot_token(std::string_view user_agent) {
  if (is_ascii(user_agent) || !lowering_adds_ascii(user_agent)) return kBotTokens.contains_any(user_agent);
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
