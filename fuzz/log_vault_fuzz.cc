// The access-log vault's time and entries. The input is a control byte, a
// time (eight bytes of seconds, four of nanoseconds, each read as the control
// byte says: as they are, or brought into the range the vault writes, the
// nanoseconds whole milliseconds, microseconds or any), a status code (two
// bytes), a response time (eight bytes, any double), then the IP, method,
// path and pepper separated by NUL bytes.
//
// format_rfc3339_utc writes every time up to 9999-12-31T23:59:59.999999999
// as a civil date computed here year by year, independently of the library's
// calendar, with the fewest of 3, 6 or 9 fraction digits that hold the
// nanoseconds exactly (none for none), and refuses every later time and
// every nanosecond count above 999999999 with TimeNotWritable. log_access
// logs exactly that time, with the pseudonym and Merkle hash hex-encoded
// here from SHA-256 of the parts its contract names, and appends the entry;
// on a time it cannot write it throws the same and logs nothing.
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "internal/sha256.h"
#include "talmaris/access_log_vault.h"
#include "talmaris/clock.h"
#include "talmaris/engine_state.h"

namespace {

using namespace talmaris;
using namespace talmaris::fuzz;

bool leap(std::uint64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

void append_digits(std::string& out, std::uint64_t value, std::size_t width) {
  std::string digits = std::to_string(value);
  out.append(width > digits.size() ? width - digits.size() : 0, '0');
  out += digits;
}

// The time as RFC 3339 writes it, from a count of days: whole 400-year
// cycles first (any 400 years in a row hold 146097 days), then a year and a
// month at a time.
std::string reference_format(UtcTime time) {
  std::uint64_t days = time.seconds / 86400;
  const std::uint64_t second_of_day = time.seconds % 86400;
  std::uint64_t year = 1970 + days / 146097 * 400;
  days %= 146097;
  while (days >= (leap(year) ? 366u : 365u)) days -= leap(year++) ? 366 : 365;
  constexpr std::uint64_t MONTH_DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::uint64_t month = 0;
  for (;; ++month) {
    const std::uint64_t length = MONTH_DAYS[month] + (month == 1 && leap(year) ? 1 : 0);
    if (days < length) break;
    days -= length;
  }
  std::string out;
  append_digits(out, year, 4);
  out += '-';
  append_digits(out, month + 1, 2);
  out += '-';
  append_digits(out, days + 1, 2);
  out += 'T';
  append_digits(out, second_of_day / 3600, 2);
  out += ':';
  append_digits(out, second_of_day / 60 % 60, 2);
  out += ':';
  append_digits(out, second_of_day % 60, 2);
  if (time.nanos != 0) {
    // All nine digits, then as many whole groups of three trailing zeros off
    // as leave at least three.
    std::string fraction;
    append_digits(fraction, time.nanos, 9);
    while (fraction.size() > 3 && fraction.ends_with("000")) fraction.resize(fraction.size() - 3);
    out += '.';
    out += fraction;
  }
  out += "+00:00";
  return out;
}

bool writable(UtcTime time) { return time.seconds <= 253'402'300'799 && time.nanos <= 999'999'999; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes bytes(as_text(data, size));
  const unsigned char control = bytes.next();
  UtcTime time{bytes.next_u64(), 0};
  for (int i = 0; i < 4; ++i) time.nanos = time.nanos << 8 | bytes.next();
  // Up to one second past the last one written, so that both sides of the
  // limit are common.
  if ((control & 1) == 0) time.seconds %= 253'402'300'801;
  switch ((control >> 1) & 3) {
    case 0: break;
    case 1: time.nanos %= 1'000'000'000; break;
    case 2: time.nanos = time.nanos % 1000 * 1'000'000; break;
    default: time.nanos = time.nanos % 1'000'000 * 1000; break;
  }
  const auto status_code = static_cast<std::uint16_t>(bytes.next() << 8 | bytes.next());
  const std::uint64_t response_bits = bytes.next_u64();
  const auto response_ms = std::bit_cast<double>(response_bits);
  std::vector<std::string_view> texts = split_at_nul(bytes.rest());
  texts.resize(4);
  const std::string_view ip = texts[0], method = texts[1], path = texts[2], pepper = texts[3];

  EngineState state;
  if (!writable(time)) {
    bool refused = false;
    try {
      format_rfc3339_utc(time);
    } catch (const TimeNotWritable&) {
      refused = true;
    }
    FUZZ_CHECK(refused, "an unwritable time was written");
    refused = false;
    try {
      log_access(state, ip, method, path, status_code, response_ms, pepper, time);
    } catch (const TimeNotWritable&) {
      refused = true;
    }
    FUZZ_CHECK(refused && state.access_log.empty(), "an unwritable time was logged");
    return 0;
  }

  const std::string timestamp = format_rfc3339_utc(time);
  const std::string expected = reference_format(time);
  FUZZ_CHECK(timestamp == expected, std::to_string(time.seconds) + " s " + std::to_string(time.nanos) +
                                        " ns: " + timestamp + " instead of " + expected);

  const AccessLogEntry entry = log_access(state, ip, method, path, status_code, response_ms, pepper, time);
  const std::string pseudonym = hex_of(sha256({ip, pepper}));
  FUZZ_CHECK(entry.ip_hash == pseudonym.substr(0, 16), printable(ip));
  FUZZ_CHECK(entry.merkle_hash == hex_of(sha256({pseudonym, path, std::to_string(status_code)})), printable(path));
  FUZZ_CHECK(entry.timestamp == expected && entry.method == method && entry.path == path);
  FUZZ_CHECK(entry.status_code == status_code && std::bit_cast<std::uint64_t>(entry.response_ms) == response_bits);
  FUZZ_CHECK(state.access_log.size() == 1);
  const AccessLogEntry& logged = state.access_log.back();
  FUZZ_CHECK(logged.ip_hash == entry.ip_hash && logged.merkle_hash == entry.merkle_hash &&
             logged.timestamp == entry.timestamp && logged.method == entry.method && logged.path == entry.path &&
             logged.status_code == entry.status_code &&
             std::bit_cast<std::uint64_t>(logged.response_ms) == response_bits);
  return 0;
}
