// The crawler gate. The input is a list of up to eight clients separated by
// NUL bytes, each client a user agent, a line feed, then an IP text (no line
// feed: the whole part is the user agent and the IP is empty). All clients
// are intercepted in order on one engine state. Each verdict copies its texts,
// quotes the fixed toll, carries "t13d" and 10 lower-case hex digits equal to
// the SHA-256 of the user agent's bytes then the IP's bytes computed by
// nettle, and is quarantined exactly when a plain search of the fully
// lower-cased user agent (by ICU, well-formed or not) finds a token.
// Afterwards the table holds exactly one entry per distinct IP text: the last
// verdict given for it.
#include <nettle/sha2.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "icu_lower_case.h"
#include "talmaris/bot_quarantine.h"
#include "talmaris/engine_state.h"

namespace {

using namespace talmaris;
using namespace talmaris::fuzz;

constexpr std::string_view TOKENS[] = {
    "curl/",          "python-requests", "aiohttp", "scrapy",     "puppeteer",  "playwright",
    "headlesschrome", "selenium",        "gptbot",  "claude-web", "perplexity", "bytespider",
};

// The expected fingerprint: nettle's SHA-256 of the joined bytes, hex-encoded
// here rather than by the engine's encoder.
std::string expected_fingerprint(std::string_view user_agent, std::string_view ip) {
  std::string joined(user_agent);
  joined += ip;
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, joined.size(), reinterpret_cast<const std::uint8_t*>(joined.data()));
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, sizeof digest, digest);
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
  // The last verdict given for each IP text, in the order first seen.
  std::vector<BotVerdict> last_by_ip;
  // Eight clients show each way the table changes (an address new, seen
  // before, empty); those after them are not read, so that the seconds go to
  // inputs of that kind rather than to hashing long lists.
  std::string_view rest = as_text(data, size);
  for (int clients = 0; clients < 8; ++clients) {
    const std::size_t nul = rest.find('\0');
    const std::string_view client = rest.substr(0, nul);
    const std::size_t feed = client.find('\n');
    const std::string_view user_agent = client.substr(0, feed);
    const std::string_view ip = feed == std::string_view::npos ? std::string_view{} : client.substr(feed + 1);

    BotVerdict verdict = BotQuarantine::intercept(state, user_agent, ip);
    FUZZ_CHECK(verdict.user_agent == user_agent && verdict.ip == ip);
    FUZZ_CHECK(verdict.toll_rate == 0.1);
    FUZZ_CHECK(verdict.ja4_fingerprint.size() == 14 && verdict.ja4_fingerprint.starts_with("t13d"),
               printable(verdict.ja4_fingerprint));
    for (char c : std::string_view(verdict.ja4_fingerprint).substr(4)) {
      FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'), printable(verdict.ja4_fingerprint));
    }
    FUZZ_CHECK(verdict.ja4_fingerprint == expected_fingerprint(user_agent, ip), printable(client));
    FUZZ_CHECK(verdict.quarantined == reference_quarantined(user_agent), printable(user_agent));
    const auto seen = std::find_if(last_by_ip.begin(), last_by_ip.end(),
                                   [&](const BotVerdict& last) { return last.ip == verdict.ip; });
    if (seen == last_by_ip.end()) {
      last_by_ip.push_back(std::move(verdict));
    } else {
      *seen = std::move(verdict);
    }
    if (nul == std::string_view::npos) break;
    rest.remove_prefix(nul + 1);
  }

  FUZZ_CHECK(state.quarantine_table.size() == last_by_ip.size());
  for (const BotVerdict& verdict : last_by_ip) {
    const auto entry = state.quarantine_table.find(verdict.ip);
    FUZZ_CHECK(entry != state.quarantine_table.end(), "no entry for " + printable(verdict.ip));
    FUZZ_CHECK(entry->first == verdict.ip && same(entry->second, verdict), printable(verdict.ip));
  }
  return 0;
}
