// The access-log vault: peppered pseudonyms, entry digests and timestamps.
#include "talmaris/access_log_vault.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "internal/sha256.h"
#include "talmaris/engine_state.h"

namespace talmaris {
namespace {

// Checks log_access and format_rfc3339_utc against expected values that are spelled out here or
// computed through sha256 and hex_lower. The log tests give log_access an EngineState and a fixed
// time in place of a clock, then examine the returned entry, the copy kept in state.access_log, or
// both. The formatting tests run from a table of times. NOON is 2023-11-14T22:13:20 UTC, not
// midday, and that text stands in the expectations, so changing the number breaks them.
constexpr UtcTime NOON{1'700'000'000, 0};

// The length is part of the check, so 15 valid digits fail when 16 are asked for. Capital digits
// fail too, because the digests must be written in lower case.
bool is_lower_hex(const std::string& text, std::size_t length) {
  return text.size() == length && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Uses EXPECT and not ASSERT, so a mismatch in one field does not hide the others.
void expect_same(const AccessLogEntry& actual, const AccessLogEntry& expected) {
  EXPECT_EQ(actual.ip_hash, expected.ip_hash);
  EXPECT_EQ(actual.timestamp, expected.timestamp);
  EXPECT_EQ(actual.method, expected.method);
  EXPECT_EQ(actual.path, expected.path);
  EXPECT_EQ(actual.merkle_hash, expected.merkle_hash);
  EXPECT_EQ(actual.response_ms, expected.response_ms);
  EXPECT_EQ(actual.status_code, expected.status_code);
}

struct DigestCase {
  std::string ip;
  std::string path;
  std::uint16_t status;
  std::string decimal;  // the status as the entry digest must spell it
};

TEST(LogAccess, DigestsThePepperedPseudonymThenPathThenDecimalStatus) {
  // The cases sit at the edges: an empty address, an empty path, status 0, the largest 16-bit
  // status, bytes beyond ASCII and an address of 1000 characters. Status 7 must enter the digest
  // as 7, not as 007.
  const DigestCase cases[] = {
      {"198.51.100.23", "/checkout/pay", 200, "200"},
      {"", "/", 404, "404"},
      {"2001:db8::1", "", 0, "0"},
      {"not-an-ip \xC3\xA9", "/a b?c=d", 65535, "65535"},
      {std::string(1000, '9'), "/long", 7, "7"},
  };
  for (const DigestCase& c : cases) {
    SCOPED_TRACE("ip '" + c.ip + "', path '" + c.path + "', status " + c.decimal);
    EngineState state;
    const AccessLogEntry entry = log_access(state, c.ip, "GET", c.path, c.status, 1.4, IP_PEPPER_DEFAULT, NOON);
    // The entry digest covers all 64 digits of the pseudonym, not the 16 kept.
    const std::string pseudonym = hex_lower(sha256({c.ip + std::string(IP_PEPPER_DEFAULT)}));
    EXPECT_TRUE(is_lower_hex(entry.ip_hash, 16)) << entry.ip_hash;
    EXPECT_TRUE(is_lower_hex(entry.merkle_hash, 64)) << entry.merkle_hash;
    EXPECT_EQ(entry.ip_hash, pseudonym.substr(0, 16));
    // The parts are joined without a separator: in the first case the hashed text is the 64 hex
    // digits, then /checkout/pay, then 200.
    EXPECT_EQ(entry.merkle_hash, hex_lower(sha256({pseudonym + c.path + c.decimal})));
    EXPECT_EQ(entry.method, "GET");
    EXPECT_EQ(entry.path, c.path);
    EXPECT_EQ(entry.status_code, c.status);
    EXPECT_EQ(entry.response_ms, 1.4);
    EXPECT_EQ(entry.timestamp, "2023-11-14T22:13:20+00:00");
  }
}

TEST(LogAccess, OnlyTheIpPepperPathAndStatusEnterTheDigests) {
  EngineState state;
  const AccessLogEntry base = log_access(state, "198.51.100.23", "POST", "/pay", 200, 1.4, IP_PEPPER_DEFAULT, NOON);
  // Method, response time and timestamp all change at once; as both digests must stay equal, none
  // of the three can be part of them.
  const AccessLogEntry other_method_time =
      log_access(state, "198.51.100.23", "GET", "/pay", 200, 99.5, IP_PEPPER_DEFAULT, UtcTime{5, 250'000'000});
  EXPECT_EQ(other_method_time.ip_hash, base.ip_hash);
  EXPECT_EQ(other_method_time.merkle_hash, base.merkle_hash);

  const AccessLogEntry other_path =
      log_access(state, "198.51.100.23", "POST", "/pay/", 200, 1.4, IP_PEPPER_DEFAULT, NOON);
  const AccessLogEntry other_status =
      log_access(state, "198.51.100.23", "POST", "/pay", 201, 1.4, IP_PEPPER_DEFAULT, NOON);
  EXPECT_EQ(other_path.ip_hash, base.ip_hash);
  EXPECT_NE(other_path.merkle_hash, base.merkle_hash);
  EXPECT_NE(other_status.merkle_hash, base.merkle_hash);

  // One character of the pepper changes the pseudonym and so both digests.
  std::string pepper(IP_PEPPER_DEFAULT);
  // Needs a default pepper that does not end in 4, or this would change nothing.
  pepper.back() = '4';
  const AccessLogEntry other_pepper = log_access(state, "198.51.100.23", "POST", "/pay", 200, 1.4, pepper, NOON);
  EXPECT_NE(other_pepper.ip_hash, base.ip_hash);
  EXPECT_NE(other_pepper.merkle_hash, base.merkle_hash);
}

TEST(LogAccess, AppendsOneCopyPerCallInCallOrder) {
  EngineState state;
  AccessLogEntry returned[3];
  for (int i = 0; i < 3; ++i) {
    // Address, path, status, response time and timestamp all depend on i, so swapped or repeated
    // entries show up in the comparison below.
    returned[i] = log_access(state, "203.0.113." + std::to_string(i), "GET", "/" + std::to_string(i),
                             static_cast<std::uint16_t>(200 + i), i, IP_PEPPER_DEFAULT, UtcTime{NOON.seconds + i, 0});
    ASSERT_EQ(state.access_log.size(), static_cast<std::size_t>(i + 1));
  }
  for (int i = 0; i < 3; ++i) expect_same(state.access_log[i], returned[i]);
  // The log holds its own copies.
  returned[0].path = "changed";
  EXPECT_EQ(state.access_log[0].path, "/0");
}

struct TimestampCase {
  UtcTime time;
  std::string text;
};

void PrintTo(const TimestampCase& c, std::ostream* os) { *os << c.text; }

class FormatRfc3339Utc : public ::testing::TestWithParam<TimestampCase> {};

TEST_P(FormatRfc3339Utc, WritesTheFewestFractionDigitsThatHoldTheSecond) {
  EXPECT_EQ(format_rfc3339_utc(GetParam().time), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Times, FormatRfc3339Utc,
    ::testing::Values(TimestampCase{{0, 0}, "1970-01-01T00:00:00+00:00"},
                      TimestampCase{{1'700'000'000, 0}, "2023-11-14T22:13:20+00:00"},
                      TimestampCase{{1'700'000'000, 500'000'000}, "2023-11-14T22:13:20.500+00:00"},
                      TimestampCase{{1'700'000'000, 1'000'000}, "2023-11-14T22:13:20.001+00:00"},
                      TimestampCase{{1'700'000'000, 123'456'000}, "2023-11-14T22:13:20.123456+00:00"},
                      TimestampCase{{1'700'000'000, 1'000}, "2023-11-14T22:13:20.000001+00:00"},
                      TimestampCase{{1'700'000'000, 1}, "2023-11-14T22:13:20.000000001+00:00"},
                      TimestampCase{{1'700'000'000, 999'999'999}, "2023-11-14T22:13:20.999999999+00:00"},
                      TimestampCase{{1'709'251'199, 0}, "2024-02-29T23:59:59+00:00"},
                      TimestampCase{{951'825'600, 0}, "2000-02-29T12:00:00+00:00"},
                      TimestampCase{{4'107'542'400, 0}, "2100-03-01T00:00:00+00:00"},
                      TimestampCase{{LATEST_WRITABLE_SECONDS, 999'999'999}, "9999-12-31T23:59:59.999999999+00:00"}));

// A time the four-digit year cannot hold, or a fraction of a second that is
// not one, is refused rather than written as a date no parser reads (year
// 10000) or a wrong one (a count of seconds that overflows the calendar).
TEST(FormatRfc3339Utc, RefusesWhatItsFormCannotWrite) {
  // Each part of the time is checked on its own: one second past the limit is refused, and so are
  // 1000000000 nanoseconds, a full second, even at second 0.
  for (const UtcTime time :
       {UtcTime{LATEST_WRITABLE_SECONDS + 1, 0}, UtcTime{UINT64_MAX, 0},
        UtcTime{LATEST_WRITABLE_SECONDS, 1'000'000'000}, UtcTime{0, 1'000'000'000}, UtcTime{0, UINT32_MAX}}) {
    EXPECT_THROW(format_rfc3339_utc(time), TimeNotWritable) << time.seconds << " s " << time.nanos << " ns";
  }
  EngineState state;
  EXPECT_THROW(
      log_access(state, "192.0.2.1", "GET", "/", 200, 1.0, IP_PEPPER_DEFAULT, {LATEST_WRITABLE_SECONDS + 1, 0}),
      TimeNotWritable);
  // A refused time must leave no half-made entry in the log.
  EXPECT_TRUE(state.access_log.empty());
}

}  // namespace
}  // namespace talmaris
