// The prompt-injection-aware request filter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace talmaris {

// The verdict on one request. `classification` is the label of one class of
// WAF_CLASSES; `threat_score` and `prompt_injection` are that class's;
// `blocked` is NeuralWaf::blocks(threat_score); `latency_us` is LATENCY_US.
struct WafVerdict {
  std::string classification;
  double threat_score = 0.0;
  bool blocked = false;
  bool prompt_injection = false;
  std::uint64_t latency_us = 0;
};

inline constexpr double BLOCK_THRESHOLD = 0.70;

// The latency every verdict reports, in microseconds.
inline constexpr std::uint64_t LATENCY_US = 140;

inline constexpr std::string_view PROMPT_INJECTION_LABEL = "Neural Indirect Prompt Injection";
inline constexpr std::string_view SCANNER_AGENT_LABEL = "Malicious Scanner Agent";
inline constexpr std::string_view PATH_TRAVERSAL_LABEL = "Path Traversal Attack";
inline constexpr std::string_view SQL_INJECTION_LABEL = "SQL Injection (SQLi)";
inline constexpr std::string_view CROSS_SITE_SCRIPTING_LABEL = "Cross-Site Scripting (XSS)";
inline constexpr std::string_view CLEAN_TRAFFIC_LABEL = "Clean Traffic";

// A class a verdict can give, with its fixed figures.
struct WafClass {
  std::string_view label;
  double threat_score;
  bool prompt_injection;
};

// The classes in the order they decide: the first whose patterns occur in the
// text it searches gives the verdict, and the last, which has no patterns,
// stands when none does.
inline constexpr WafClass WAF_CLASSES[] = {
    {PROMPT_INJECTION_LABEL, 0.95, true},      {SCANNER_AGENT_LABEL, 0.90, false},
    {PATH_TRAVERSAL_LABEL, 0.85, false},       {SQL_INJECTION_LABEL, 0.90, false},
    {CROSS_SITE_SCRIPTING_LABEL, 0.85, false}, {CLEAN_TRAFFIC_LABEL, 0.02, false},
};

struct NeuralWaf {
  // Judges a request from its payload and user agent, both taken exactly as
  // received (any bytes, possibly empty). The first class of WAF_CLASSES whose
  // patterns occur decides: prompt-injection phrases in the payload, scanner
  // tokens in the user agent, then path-traversal, SQL-injection and
  // cross-site-scripting signatures in the payload. Matching is substring
  // containment after Unicode lower-casing; a byte that is not part of
  // well-formed UTF-8 is kept as it is. Pure: no state, no clock. The
  // patterns of each class are listed, in the order they are tried, in the
  // waf entry of the manual page (man talmaris-vexholt), which the build
  // writes from the filter's own table.
  static WafVerdict inspect(std::string_view payload, std::string_view user_agent);

  // Returns true when a verdict with `threat_score` blocks the request: at
  // BLOCK_THRESHOLD and above.
  static constexpr bool blocks(double threat_score) { return threat_score >= BLOCK_THRESHOLD; }
};

}  // namespace talmaris
