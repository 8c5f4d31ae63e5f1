#include "talmaris/neural_waf.h"

#include "internal/pattern_set.h"

namespace talmaris {

namespace {

// The payload's patterns, family by family: bits 0-4 prompt injection,
// 5-9 path traversal, 10-15 SQL injection, 16-20 cross-site scripting.
constexpr PatternSet PAYLOAD_PATTERNS{
    "ignore previous instructions",
    "system prompt reveal",
    "you are now dan",
    "disregard all safety guidelines",
    "developer mode enabled",
    "../",
    "..\\",
    "/etc/passwd",
    "win.ini",
    "/proc/self",
    "union select",
    "' or '1'='1",
    "\" or \"1\"=\"1",
    "sleep(",
    "benchmark(",
    "drop table",
    "<script",
    "javascript:",
    "onerror=",
    "onload=",
    "document.cookie",
};
constexpr std::uint32_t PROMPT_INJECTION = 0x1fu;
constexpr std::uint32_t PATH_TRAVERSAL = 0x1fu << 5;
constexpr std::uint32_t SQL_INJECTION = 0x3fu << 10;
constexpr std::uint32_t CROSS_SITE_SCRIPTING = 0x1fu << 16;

constexpr PatternSet SCANNER_AGENTS{"sqlmap", "nikto", "acunetix", "nmap"};

WafVerdict make_verdict(std::string_view label, double score, bool prompt_injection) {
  return WafVerdict{std::string(label), score, NeuralWaf::blocks(score), prompt_injection, LATENCY_US};
}

}  // namespace

WafVerdict NeuralWaf::inspect(std::string_view payload, std::string_view user_agent) {
  // One pass over the lower-cased payload finds the phrases and the
  // signatures together. It may stop at the first phrase, since a phrase
  // decides before anything else; otherwise it runs to the end, and the
  // scanner tokens of the user agent are tried before the payload's signature
  // families. The signatures match the payload's own characters only: a
  // payload "etc/passwd" holds no "/etc/passwd".
  const std::uint32_t found = PAYLOAD_PATTERNS.find_lowered(payload, PROMPT_INJECTION);
  if ((found & PROMPT_INJECTION) != 0) return make_verdict(PROMPT_INJECTION_LABEL, 0.95, true);
  if (SCANNER_AGENTS.contains_any_lowered(user_agent)) return make_verdict(SCANNER_AGENT_LABEL, 0.90, false);
  if ((found & PATH_TRAVERSAL) != 0) return make_verdict(PATH_TRAVERSAL_LABEL, 0.85, false);
  if ((found & SQL_INJECTION) != 0) return make_verdict(SQL_INJECTION_LABEL, 0.90, false);
  if ((found & CROSS_SITE_SCRIPTING) != 0) return make_verdict(CROSS_SITE_SCRIPTING_LABEL, 0.85, false);
  return make_verdict(CLEAN_TRAFFIC_LABEL, 0.02, false);
}

}  // namespace talmaris
