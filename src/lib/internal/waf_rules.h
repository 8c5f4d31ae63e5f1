// The request filter's patterns, each paired with the family it signals.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

#include "internal/pattern_set.h"
#include "talmaris/neural_waf.h"

namespace talmaris {

// The families of patterns, in the order of WAF_CLASSES: family i signals
// class i, and decides in that place. The last class, clean traffic, has no
// family.
enum class WafFamily : std::uint8_t {
  PROMPT_INJECTION,
  SCANNER_AGENT,
  PATH_TRAVERSAL,
  SQL_INJECTION,
  CROSS_SITE_SCRIPTING,
};
inline constexpr std::size_t WAF_FAMILIES = 5;
static_assert(WAF_FAMILIES + 1 == std::size(WAF_CLASSES), "a class of WAF_CLASSES but the last has no family");

// The texts a family's patterns may be sought in.
enum class WafText : std::uint8_t { PAYLOAD, USER_AGENT };

// Returns the text `family`'s patterns are sought in: the scanner tokens
// look at the user agent, every other family at the payload.
constexpr WafText searched_text(WafFamily family) {
  return family == WafFamily::SCANNER_AGENT ? WafText::USER_AGENT : WafText::PAYLOAD;
}

struct WafPatternRow {
  std::string_view pattern;
  WafFamily family;
};

// The payload's patterns, of every family that searches the payload. Read at
// compile time only, into the set below: the rows' pointers never reach the
// program.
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

// The scanner tokens, the user agent's patterns. Read at compile time only,
// like the rows above.
inline constexpr std::string_view WAF_SCANNER_AGENT_TOKENS[] = {"sqlmap", "nikto", "acunetix", "nmap"};
inline constexpr PatternSet WAF_SCANNER_AGENTS{std::span<const std::string_view>(WAF_SCANNER_AGENT_TOKENS)};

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
      if (searched_text(rows[i].family) != WafText::PAYLOAD) throw "WafPayloadRules: a row of a user agent's family";
      by_family[static_cast<std::size_t>(rows[i].family)] |= std::uint32_t{1} << i;
    }
    return by_family;
  }
};

inline constexpr WafPayloadRules WAF_PAYLOAD_RULES{WAF_PAYLOAD_ROWS};

// NeuralWaf::inspect with the payload's patterns taken from `rules`.
WafVerdict inspect_with(const WafPayloadRules& rules, std::string_view payload, std::string_view user_agent);

}  // namespace talmaris
