// A shared library with the engine library linked into it.
#include "plugin.h"

#include "talmaris/neural_waf.h"

std::string plugin_verdict(std::string_view payload) {
  const talmaris::WafVerdict verdict = talmaris::NeuralWaf::inspect(payload, "Mozilla/5.0");
  return verdict.classification + (verdict.blocked ? ", blocked" : ", allowed");
}
