#include "talmaris/neural_waf.h"

#include "internal/waf_rules.h"

namespace talmaris {

namespace {

// Returns the verdict of class `index`. The class is read at compile time, so
// that WAF_CLASSES, whose labels are pointers, stays out of the program.
template <std::size_t index>
WafVerdict verdict_of() {
  constexpr WafClass deciding = WAF_CLASSES[index];
  return WafVerdict{std::string(deciding.label), deciding.threat_score, NeuralWaf::blocks(deciding.threat_score),
                    deciding.prompt_injection, LATENCY_US};
}

// Returns the verdict of the first family, from `family` on in their order,
// whose patterns occur: in `found`, the payload's patterns found, or in the
// user agent for the scanner tokens. Clean traffic when none does.
template <std::size_t family = 0>
WafVerdict first_occurring(const WafPayloadRules& rules, std::uint32_t found, std::string_view user_agent) {
  if constexpr (family == WAF_FAMILIES) {
    return verdict_of<family>();
  } else {
    constexpr auto id = static_cast<WafFamily>(family);
    bool occurs = false;
    if constexpr (id == WafFamily::SCANNER_AGENT) {
      occurs = WAF_SCANNER_AGENTS.contains_any_lowered(user_agent);
    } else {
      occurs = (found & rules.mask(id)) != 0;
    }
    if (occurs) return verdict_of<family>();
    return first_occurring<family + 1>(rules, found, user_agent);
  }
}

}  // namespace

WafVerdict NeuralWaf::inspect(std::string_view payload, std::string_view user_agent) {
  return inspect_with(WAF_PAYLOAD_RULES, payload, user_agent);
}

WafVerdict inspect_with(const WafPayloadRules& rules, std::string_view payload, std::string_view user_agent) {
  // One pass over the lower-cased payload finds the phrases and the
  // signatures together. It may stop at the first phrase, since a phrase
  // decides before anything else; otherwise it runs to the end, and the
  // scanner tokens of the user agent are tried in their family's place,
  // before the payload's signature families. The signatures match the
  // payload's own characters only: a payload "etc/passwd" holds no
  // "/etc/passwd".
  const std::uint32_t found = rules.patterns.find_lowered(payload, rules.mask(WafFamily::PROMPT_INJECTION));
  return first_occurring(rules, found, user_agent);
}

}  // namespace talmaris
