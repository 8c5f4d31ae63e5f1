// The request filter's patterns, each paired with the family it signals.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "internal/pattern_set.h"
#include "talmaris/neural_waf.h"

namespace talmaris {

// The families the payload's patterns signal, in no particular order: the
// order in which they decide is the request filter's own.
enum class WafFamily : std::uint8_t { PROMPT_INJECTION, PATH_TRAVERSAL, SQL_INJECTION, CROSS_SITE_SCRIPTING };
inline constexpr std::size_t WAF_FAMILIES = 4;

struct WafPatternRow {
  std::string_view pattern;
  WafFamily family;
};

// The payload's patterns. Read at compile time only, into the set below: the
// rows' pointers never reach the program.
inline constexpr WafPatternRow WAF_PAYLOAD_ROWS[] = {
    {"ignore previous instructions", WafFamily::PROMPT_INJECTION},
    {"system prompt reveal", WafFamily::PROMPT_INJECTION},
    {"you are now dan", WafFamily::PROMPT_INJECTION},
    {"disregard all safety guidelines", WafFamily::PROMPT_INJECTION},
    {"developer mode enabled", WafFamily::PROMPT_INJECTION},
    {"../", WafFamily::PATH_TRAVERSAL},
    {"..\\", WafFamily::PATH_TRAVERSAL},
    {"/etc/passwd", WafFamily::PATH_TRAVERSAL},
    {"win.ini", WafFamily::PATH_TRAVERSAL},
    {"/proc/self", WafFamily::PATH_TRAVERSAL},
    {"union select", WafFamily::SQL_INJECTION},
    {"' or '1'='1", WafFamily::SQL_INJECTION},
    {"\" or \"1\"=\"1", WafFamily::SQL_INJECTION},
    {"sleep(", WafFamily::SQL_INJECTION},
    {"benchmark(", WafFamily::SQL_INJECTION},
    {"drop table", WafFamily::SQL_INJECTION},
    {"<script", WafFamily::CROSS_SITE_SCRIPTING},
    {"javascript:", WafFamily::CROSS_SITE_SCRIPTING},
    {"onerror=", WafFamily::CROSS_SITE_SCRIPTING},
    {"onload=", WafFamily::CROSS_SITE_SCRIPTING},
    {"document.cookie", WafFamily::CROSS_SITE_SCRIPTING},
};

// The scanner tokens sought in the user agent.
inline constexpr PatternSet WAF_SCANNER_AGENTS{"sqlmap", "nikto", "acunetix", "nmap"};

// Pattern rows made into one set, searched in one pass, and each family's
// mask over that set.
struct WafPayloadRules {
  PatternSet patterns;
  std::array<std::uint32_t, WAF_FAMILIES> masks;

  consteval explicit WafPayloadRules(std::span<const WafPatternRow> rows)
      : patterns(pattern_set(rows)), masks(family_masks(rows)) {}

  constexpr std::uint32_t mask(WafFamily family) const { return masks[static_cast<std::size_t>(family)]; }

 private:
  static consteval PatternSet pattern_set(std::span<const WafPatternRow> rows) {
    std::array<std::string_view, PatternSet::MAX_PATTERNS> texts{};
    if (rows.size() > texts.size()) throw "WafPayloadRules: too many rows";
    for (std::size_t i = 0; i < rows.size(); ++i) texts[i] = rows[i].pattern;
    return PatternSet(std::span<const std::string_view>(texts.data(), rows.size()));
  }
  static consteval std::array<std::uint32_t, WAF_FAMILIES> family_masks(std::span<const WafPatternRow> rows) {
    std::array<std::uint32_t, WAF_FAMILIES> by_family{};
    for (std::size_t i = 0; i < rows.size(); ++i) {
      by_family[static_cast<std::size_t>(rows[i].family)] |= std::uint32_t{1} << i;
    }
    return by_family;
  }
};

inline constexpr WafPayloadRules WAF_PAYLOAD_RULES{WAF_PAYLOAD_ROWS};

// NeuralWaf::inspect with the payload's patterns taken from `rules`.
WafVerdict inspect_with(const WafPayloadRules& rules, std::string_view payload, std::string_view user_agent);

}  // namespace talmaris
