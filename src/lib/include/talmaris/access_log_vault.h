// The peppered access-log vault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "talmaris/clock.h"

namespace talmaris {

struct EngineState;

// One logged access. The client's address is not kept: `ip_hash` is the first
// 16 lower-case hex digits of SHA-256(IP text, then the pepper), and
// `merkle_hash` is the lower-case hex of SHA-256(all 64 hex digits of that
// pseudonym, then the path, then the status code in decimal). `timestamp` is
// RFC 3339 UTC with a "+00:00" offset and a 3-, 6- or 9-digit fraction only
// when the second has one.
struct AccessLogEntry {
  std::string ip_hash;
  std::string timestamp;
  std::string method;
  std::string path;
  std::string merkle_hash;
  double response_ms = 0.0;
  std::uint16_t status_code = 0;
};

// The hex digits of an entry's `ip_hash`, and of its `merkle_hash` (a whole
// SHA-256).
inline constexpr std::size_t IP_HASH_DIGITS = 16;
inline constexpr std::size_t MERKLE_HASH_DIGITS = 64;

// The pepper for a program to use when its operator has set none. Operators
// should set their own.
inline constexpr std::string_view IP_PEPPER_DEFAULT = "_TKRV_LANTHORN_SALTBOX_9153";

// Writes `time` in RFC 3339 form: YYYY-MM-DDTHH:MM:SS, a fraction of 3, 6 or
// 9 digits only when the sub-second part is not zero (the fewest that hold it
// exactly), then "+00:00". Throws TimeNotWritable for a time the four-digit
// year cannot hold (after 9999-12-31T23:59:59.999999999) or a `nanos` above
// 999999999.
std::string format_rfc3339_utc(UtcTime time);

// Logs one access at time `now` with the given pepper: appends the entry to
// `state.access_log` and returns a copy. Accepts any texts, unvalidated; a
// `now` that format_rfc3339_utc refuses throws TimeNotWritable and logs
// nothing.
AccessLogEntry log_access(EngineState& state, std::string_view ip, std::string_view method, std::string_view path,
                          std::uint16_t status_code, double response_ms, std::string_view pepper, UtcTime now);

}  // namespace talmaris
