#include "talmaris/neural_waf.h"

#include "talmaris/lower_case.h"
#include "talmaris/pattern_set.h"

namespace talmaris {

namespace {

// The payload's patterns, family by family: bits 0-4 prompt injection,
// 5-9 path traversal, 10-15 SQL injection, 16-20 cross-site scripting.
constexpr PatternSet kPayloadPatterns{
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
constexpr std::uint32_t kPromptInjection = 0x1fu;
constexpr std::uint32_t kPathTraversal = 0x1fu << 5;
constexpr std::uint32_t kSqlInjection = 0x3fu << 10;
constexpr std::uint32_t kCrossSiteScripting = 0x1fu << 16;

constexpr PatternSet kScannerAgents{"sqlmap", "nikto", "acunetix", "nmap"};

constexpr std::uint64_t kLatencyUs = 140;

WafVerdict make_verdict(std::string_view label, double score, bool prompt_injection) {
  return WafVerdict{std::string(label), score, score >= BLOCK_THRESHOLD, prompt_injection, kLatencyUs};
}

// Returns true when lower-casing `text` could bring an ASCII letter into it:
// of all non-ASCII characters, only U+0130 (to "i" and a combining dot) and
// U+212A KELVIN SIGN (to "k") lower-case to anything with ASCII in it.
bool lowering_adds_ascii(std::string_view text) {
  return text.find("\xC4\xB0") != std::string_view::npos || text.find("\xE2\x84\xAA") != std::string_view::npos;
}

// Searches `text` as lower-cased. The patterns are ASCII, so a match is a run
// of ASCII characters. Lower-casing turns each ASCII character into its lower
// case, which the set folds by itself, and every other character (but the two
// above) into a non-empty run of non-ASCII ones; so the text holds a pattern,
// ASCII letters folded, exactly when its lower-cased form does. The text is
// copied and lower-cased (at a few hundred MB/s) only when it holds one of
// those two characters.
std::uint32_t find_lowered(const PatternSet& set, std::string_view text, std::uint32_t stop_at) {
  if (is_ascii(text) || !lowering_adds_ascii(text)) return set.find(text, stop_at);
  return set.find(lower_case(text), stop_at);
}

}  // namespace

WafVerdict NeuralWaf::inspect(std::string_view payload, std::string_view user_agent) {
  // The signature families search the inspection line "/", space, an empty
  // field, space, payload. No signature begins with a space or holds two in a
  // row, and the two that begin with "/" go on with a letter, so none can match
  // across the three-byte prefix; lower-casing the prefix changes nothing and
  // leaves the payload's own lower-casing unchanged (the prefix holds no cased
  // letter for a sigma to see). Searching the lower-cased payload alone is
  // therefore the same test, done in one pass with the phrases, without
  // building the line.
  const std::uint32_t found = find_lowered(kPayloadPatterns, payload, kPromptInjection);
  if ((found & kPromptInjection) != 0) return make_verdict(kPromptInjectionLabel, 0.95, true);
  if (find_lowered(kScannerAgents, user_agent, ~std::uint32_t{0}) != 0) {
    return make_verdict(kScannerAgentLabel, 0.90, false);
  }
  if ((found & kPathTraversal) != 0) return make_verdict(kPathTraversalLabel, 0.85, false);
  if ((found & kSqlInjection) != 0) return make_verdict(kSqlInjectionLabel, 0.90, false);
  if ((found & kCrossSiteScripting) != 0) return make_verdict(kCrossSiteScriptingLabel, 0.85, false);
  return make_verdict(kCleanTrafficLabel, 0.02, false);
}

}  // namespace talmaris
