/*
 * Judges a client by its user agent alone; the IP only feeds the fingerprint and keys the table.
 */
#include "talmaris/bot_quarantine.h"

#include "internal/bot_tokens.h"
#include "internal/sha256.h"
#include "talmaris/engine_state.h"

namespace talmaris {

namespace {

// Built at compile time, so no call pays for setting up the patterns.
constexpr PatternSet BOT_TOKENS = bot_token_set();

}  // namespace

BotVerdict BotQuarantine::intercept(EngineState& state, std::string_view user_agent, std::string_view ip) {
  // The fingerprint hashes the texts exactly as received, not lower-cased.
  std::string fingerprint(FINGERPRINT_PREFIX);
  fingerprint += sha256_hex_prefix({user_agent, ip}, FINGERPRINT_HEX_DIGITS);
  BotVerdict verdict{std::string(user_agent), std::string(ip), std::move(fingerprint), TOLL_RATE,
                     BOT_TOKENS.contains_any_lowered(user_agent)};
  // Passed without a move, since the verdict is still returned below.
  state.quarantine_table.insert_or_assign(verdict.ip, verdict);
  return verdict;
}

}  // namespace talmaris
