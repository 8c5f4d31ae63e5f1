// The AI-crawler gate.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace talmaris {

struct EngineState;

// The gate's verdict on one client. `ja4_fingerprint` is "t13d" followed by
// the first 10 lower-case hex digits of SHA-256(user agent bytes, then IP
// bytes); `toll_rate` is 0.1 for every client; `quarantined` is true when an
// automation-runtime or AI-crawler token occurs in the lower-cased user agent.
// The tokens are listed in the quarantine entry of the manual page (man
// talmaris-vexholt), which the build writes from the gate's own table.
struct BotVerdict {
  std::string user_agent;
  std::string ip;
  std::string ja4_fingerprint;
  double toll_rate = 0.0;
  bool quarantined = false;
};

inline constexpr double TOLL_RATE = 0.1;
// A fingerprint's prefix, and the count of hex digits that follow it.
inline constexpr std::string_view FINGERPRINT_PREFIX = "t13d";
inline constexpr std::size_t FINGERPRINT_HEX_DIGITS = 10;

struct BotQuarantine {
  // Judges a client from its user agent and IP text (neither is validated;
  // both may be empty), records a copy of the verdict in
  // `state.quarantine_table` under `ip` (replacing an earlier verdict for the
  // same IP text) and returns the verdict.
  static BotVerdict intercept(EngineState& state, std::string_view user_agent, std::string_view ip);
};

}  // namespace talmaris
