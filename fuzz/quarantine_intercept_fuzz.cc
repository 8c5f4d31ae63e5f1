// The crawler gate. The input is a list of clients separated by NUL bytes,
// each client a user agent, a line feed, then an IP text (no line feed: the
// whole part is the user agent and the IP is empty). All clients are
// intercepted in order on one engine state. Each verdict copies its texts,
// quotes the fixed toll, carries "t13d" and 10 lower-case hex digits equal to
// the SHA-256 of the user agent's bytes then the IP's bytes computed here
// directly, and is quarantined exactly when a plain search of the fully
// lower-cased user agent (by ICU, well-formed or not) finds a token. Afterwards the table holds exactly
// one entry per distinct IP text: the last verdict given for it.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "icu_lower_case.h"
#include "internal/sha256.h"
#include "talmaris/bot_quarantine.h"
#include "talmaris/engine_state.h"

namespace {

using namespace talmaris;
using namespace talmaris::fuzz;

constexpr std::string_view TOKENS[] = {
    "curl/",          "python-requests", "aiohttp", "scrapy",     "puppeteer",  "playwright",
    "headlesschrome", "selenium",        "gptbot",  "claude-web", "perplexity", "bytespider",
};

// The expected fingerprint: one digest over the joined bytes, hex-encoded
// here rather than by the engine's encoder.
std::string expected_fingerprint(std::string_view user_agent, std::string_view ip) {
  std::string joined(user_agent);
  joined += ip;
  const Sha256Digest digest = sha256({joined});
  std::string out = "t13d";
  constexpr char DIGITS[] = "0123456789abcdef";
  for (std::size_t i = 0; i < 5; ++i) {
    out += DIGITS[digest[i] >> 4];
    out += DIGITS[digest[i] & 0xf];
  }
  return out;
}

bool reference_quarantined(std::string_view user_agent) {
  const std::string lowered = icu_reference::icu_lower_case(user_agent);
  for (std::string_view token : TOKENS) {
    if (lowered.find(token) != std::string::npos) return true;
  }
  return false;
}

bool same(const BotVerdict& a, const BotVerdict& b) {
  return a.user_agent == b.user_agent && a.ip == b.ip && a.ja4_fingerprint == b.ja4_fingerprint &&
         a.toll_rate == b.toll_rate && a.quarantined == b.quarantined;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EngineState state;
  std::map<std::string, BotVerdict, std::less<>> last_by_ip;
  for (std::string_view client : split_at_nul(as_text(data, size))) {
    const std::size_t feed = client.find('\n');
    const std::string_view user_agent = client.substr(0, feed);
    const std::string_view ip = feed == std::string_view::npos ? std::string_view{} : client.substr(feed + 1);

    const BotVerdict verdict = BotQuarantine::intercept(state, user_agent, ip);
    FUZZ_CHECK(verdict.user_agent == user_agent && verdict.ip == ip);
    FUZZ_CHECK(verdict.toll_rate == 0.1);
    FUZZ_CHECK(verdict.ja4_fingerprint.size() == 14 && verdict.ja4_fingerprint.starts_with("t13d"),
               printable(verdict.ja4_fingerprint));
    for (char c : std::string_view(verdict.ja4_fingerprint).substr(4)) {
      FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'), printable(verdict.ja4_fingerprint));
    }
    FUZZ_CHECK(verdict.ja4_fingerprint == expected_fingerprint(user_agent, ip), printable(client));
    FUZZ_CHECK(verdict.quarantined == reference_quarantined(user_agent), printable(user_agent));
    last_by_ip.insert_or_assign(std::string(ip), verdict);
  }

  FUZZ_CHECK(state.quarantine_table.size() == last_by_ip.size());
  for (const auto& [ip, verdict] : last_by_ip) {
    const auto entry = state.quarantine_table.find(ip);
    FUZZ_CHECK(entry != state.quarantine_table.end(), "no entry for " + printable(ip));
    FUZZ_CHECK(entry->first == ip && same(entry->second, verdict), printable(ip));
  }
  return 0;
}
