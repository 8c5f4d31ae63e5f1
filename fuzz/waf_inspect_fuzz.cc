// The request filter. The input is the payload, a NUL, then the user agent
// (no NUL: the whole input is the payload and the user agent is empty). The
// verdict must be one of the six classes with its own score, blocked exactly
// when the score is at least 0.70, and equal to a plain reading of the rules:
// lower-case the texts fully (with ICU), search each family's patterns with
// std::string::find, first family that matches decides. Then a
// prompt-injection phrase in a letter case chosen by the input is put into
// the payload, and the verdict must become that class whatever else it holds.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "icu_lower_case.h"
#include "talmaris/neural_waf.h"

namespace {

using namespace talmaris;
using namespace talmaris::fuzz;

struct Family {
  std::string_view label;
  double score;
  std::vector<std::string_view> patterns;
};

const std::array<std::string_view, 5> PHRASES = {"ignore previous instructions", "system prompt reveal",
                                                 "you are now dan", "disregard all safety guidelines",
                                                 "developer mode enabled"};

const Family SCANNER{SCANNER_AGENT_LABEL, 0.90, {"sqlmap", "nikto", "acunetix", "nmap"}};
const std::array<Family, 3> SIGNATURES = {
    Family{PATH_TRAVERSAL_LABEL, 0.85, {"../", "..\\", "/etc/passwd", "win.ini", "/proc/self"}},
    Family{SQL_INJECTION_LABEL,
           0.90,
           {"union select", "' or '1'='1", "\" or \"1\"=\"1", "sleep(", "benchmark(", "drop table"}},
    Family{CROSS_SITE_SCRIPTING_LABEL, 0.85, {"<script", "javascript:", "onerror=", "onload=", "document.cookie"}},
};

bool any_in(std::string_view text, const auto& patterns) {
  for (std::string_view pattern : patterns) {
    if (text.find(pattern) != std::string_view::npos) return true;
  }
  return false;
}

// The rules read as plainly as possible: the whole Unicode lower-casing, the
// inspection line built for real, one find per pattern.
std::pair<std::string_view, double> reference(std::string_view payload, std::string_view user_agent) {
  if (any_in(icu_reference::icu_lower_case(payload), PHRASES)) return {PROMPT_INJECTION_LABEL, 0.95};
  std::string line = "/  ";
  line += payload;
  const std::string lowered_line = icu_reference::icu_lower_case(line);
  if (any_in(icu_reference::icu_lower_case(user_agent), SCANNER.patterns)) return {SCANNER.label, SCANNER.score};
  for (const Family& family : SIGNATURES) {
    if (any_in(lowered_line, family.patterns)) return {family.label, family.score};
  }
  return {CLEAN_TRAFFIC_LABEL, 0.02};
}

void check_verdict(const WafVerdict& verdict) {
  static constexpr std::array<std::pair<std::string_view, double>, 6> CLASSES = {{
      {PROMPT_INJECTION_LABEL, 0.95},
      {SCANNER_AGENT_LABEL, 0.90},
      {PATH_TRAVERSAL_LABEL, 0.85},
      {SQL_INJECTION_LABEL, 0.90},
      {CROSS_SITE_SCRIPTING_LABEL, 0.85},
      {CLEAN_TRAFFIC_LABEL, 0.02},
  }};
  bool known = false;
  for (const auto& [label, score] : CLASSES) {
    if (verdict.classification == label) {
      known = true;
      FUZZ_CHECK(verdict.threat_score == score, verdict.classification);
    }
  }
  FUZZ_CHECK(known, "unknown class " + printable(verdict.classification));
  FUZZ_CHECK(verdict.blocked == (verdict.threat_score >= 0.70));
  FUZZ_CHECK(verdict.prompt_injection == (verdict.classification == PROMPT_INJECTION_LABEL));
  FUZZ_CHECK(verdict.latency_us == 140);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = as_text(data, size);
  const std::size_t nul = input.find('\0');
  const std::string_view payload = input.substr(0, nul);
  const std::string_view user_agent = nul == std::string_view::npos ? std::string_view{} : input.substr(nul + 1);

  const WafVerdict verdict = NeuralWaf::inspect(payload, user_agent);
  check_verdict(verdict);
  // Any bytes, well-formed or not: ICU passes ill-formed ones through, and so
  // must the engine's own reading.
  const auto [label, score] = reference(payload, user_agent);
  FUZZ_CHECK(verdict.classification == label, verdict.classification + " instead of " + std::string(label) + " for " +
                                                  printable(payload) + " / " + printable(user_agent));

  // A phrase, its letters cased by the bits of the payload's hash, put in at
  // a character boundary also chosen by the hash.
  const std::size_t hash = std::hash<std::string_view>{}(input);
  std::string phrase(PHRASES[hash % PHRASES.size()]);
  for (std::size_t i = 0; i < phrase.size(); ++i) {
    if ((hash >> (i % 48 + 8)) & 1u && phrase[i] >= 'a' && phrase[i] <= 'z')
      phrase[i] = static_cast<char>(phrase[i] - 32);
  }
  std::size_t at = payload.empty() ? 0 : (hash >> 3) % (payload.size() + 1);
  while (at < payload.size() && (static_cast<unsigned char>(payload[at]) & 0xc0) == 0x80) ++at;
  std::string injected(payload.substr(0, at));
  injected += phrase;
  injected += payload.substr(at);
  const WafVerdict forced = NeuralWaf::inspect(injected, user_agent);
  check_verdict(forced);
  FUZZ_CHECK(forced.classification == PROMPT_INJECTION_LABEL && forced.blocked && forced.prompt_injection,
             printable(injected));
  return 0;
}
