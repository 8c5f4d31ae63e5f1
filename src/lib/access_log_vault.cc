/*
 * Turns one request into a log entry in which a peppered digest stands for the client address, and
 * writes UTC times as RFC 3339 text. The full 64-digit pseudonym lives only in a local: the entry
 * keeps its first digits, while all of them feed the second hash. The finished entry goes into the
 * state the caller lends.
 */
#include "talmaris/access_log_vault.h"

#include <charconv>
#include <chrono>

#include "internal/sha256.h"
#include "talmaris/engine_state.h"

namespace talmaris {

namespace {

// Appends `value` in decimal, zero-padded to `width` digits.
void append_padded(std::string& out, std::uint64_t value, int width) {
  char digits[24];
  // A 64-bit value has at most 20 digits, so the buffer holds any of them and the conversion
  // cannot fail.
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  for (auto length = end - digits; length < width; ++length) out += '0';
  out.append(digits, end);
}

}  // namespace

std::string format_rfc3339_utc(UtcTime time) {
  if (time.seconds > LATEST_WRITABLE_SECONDS || time.nanos > 999'999'999) throw TimeNotWritable(time);
  using namespace std::chrono;
  const sys_days day{floor<days>(seconds{static_cast<std::int64_t>(time.seconds)})};
  const year_month_day date{day};
  const std::uint64_t second_of_day = time.seconds % 86400;
  std::string out;
  // The longest form is 19 characters of date and time, a point, 9 digits and a 6-character
  // offset.
  out.reserve(35);
  append_padded(out, static_cast<std::uint64_t>(static_cast<int>(date.year())), 4);
  out += '-';
  append_padded(out, static_cast<unsigned>(date.month()), 2);
  out += '-';
  append_padded(out, static_cast<unsigned>(date.day()), 2);
  out += 'T';
  append_padded(out, second_of_day / 3600, 2);
  out += ':';
  append_padded(out, second_of_day / 60 % 60, 2);
  out += ':';
  append_padded(out, second_of_day % 60, 2);
  if (time.nanos != 0) {
    out += '.';
    // 5000000 ns gives .005, 5000 ns gives .000005 and 5 ns gives .000000005.
    if (time.nanos % 1000000 == 0) {
      append_padded(out, time.nanos / 1000000, 3);
    } else if (time.nanos % 1000 == 0) {
      append_padded(out, time.nanos / 1000, 6);
    } else {
      append_padded(out, time.nanos, 9);
    }
  }
  out += "+00:00";
  return out;
}

AccessLogEntry log_access(EngineState& state, std::string_view ip, std::string_view method, std::string_view path,
                          std::uint16_t status_code, double response_ms, std::string_view pepper, UtcTime now) {
  const std::string pseudonym = hex_lower(sha256({ip, pepper}));
  char status[8];
  auto [status_end, error] = std::to_chars(status, status + sizeof status, status_code);
  // A time that cannot be written throws here, before the append, so the log stays unchanged.
  AccessLogEntry entry{
      pseudonym.substr(0, IP_HASH_DIGITS),
      format_rfc3339_utc(now),
      std::string(method),
      std::string(path),
      hex_lower(sha256({pseudonym, path, std::string_view(status, status_end)})),
      response_ms,
      status_code,
  };
  state.access_log.push_back(entry);
  return entry;
}

}  // namespace talmaris
