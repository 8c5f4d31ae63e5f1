#include "talmaris/neural_waf.h"

#include "internal/waf_rules.h"

namespace talmaris {

namespace {

WafVerdict make_verdict(std::string_view label, double score, bool prompt_injection) {
  return WafVerdict{std::string(label), score, NeuralWaf::blocks(score), prompt_injection, LATENCY_US};
}

}  // namespace

WafVerdict NeuralWaf::inspect(std::string_view payload, std::string_view user_agent) {
  return inspect_with(WAF_PAYLOAD_RULES, payload, user_agent);
}

WafVerdict inspect_with(const WafPayloadRules& rules, std::string_view payload, std::string_view user_agent) {
  // One pass over the lower-cased payload finds the phrases and the
  // signatures together. It may stop at the first phrase, since a phrase
  // decides before anything else; otherwise it runs to the end, and the
  // scanner tokens of the user agent are tried before the payload's signature
  // families. The signatures match the payload's own characters only: a
  // payload "etc/passwd" holds no "/etc/passwd".
  const std::uint32_t prompt_injection = rules.mask(WafFamily::PROMPT_INJECTION);
  const std::uint32_t found = rules.patterns.find_lowered(payload, prompt_injection);
  if ((found & prompt_injection) != 0) return make_verdict(PROMPT_INJECTION_LABEL, 0.95, true);
  if (WAF_SCANNER_AGENTS.contains_any_lowered(user_agent)) return make_verdict(SCANNER_AGENT_LABEL, 0.90, false);
  if ((found & rules.mask(WafFamily::PATH_TRAVERSAL)) != 0) return make_verdict(PATH_TRAVERSAL_LABEL, 0.85, false);
  if ((found & rules.mask(WafFamily::SQL_INJECTION)) != 0) return make_verdict(SQL_INJECTION_LABEL, 0.90, false);
  if ((found & rules.mask(WafFamily::CROSS_SITE_SCRIPTING)) != 0) {
    return make_verdict(CROSS_SITE_SCRIPTING_LABEL, 0.85, false);
  }
  return make_verdict(CLEAN_TRAFFIC_LABEL, 0.02, false);
}

}  // namespace talmaris
