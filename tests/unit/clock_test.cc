// Readings of the wall clock as the engines take them.
#include "talmaris/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace talmaris {
namespace {

using std::chrono::nanoseconds;
using std::chrono::seconds;

TEST(UtcTime, CountsFromTheEpochItselfAndStopsOnlyBeforeIt) {
  struct Case {
    ClockReading reading;
    std::optional<UtcTime> time;  // nothing: ClockBeforeEpoch
  };
  const ClockReading epoch{};
  // The boundary is exact: one nanosecond before the epoch already throws, while the epoch itself
  // gives 0 seconds and 0 nanos. A fraction is split off and not rounded, so 1 s plus 999999999 ns
  // stays at second 1.
  const Case cases[] = {
      {epoch - seconds{1}, std::nullopt},
      {epoch - nanoseconds{1}, std::nullopt},
      {epoch, UtcTime{0, 0}},
      {epoch + nanoseconds{1}, UtcTime{0, 1}},
      {epoch + seconds{1} + nanoseconds{999999999}, UtcTime{1, 999999999}},
      {epoch + seconds{1765843200}, UtcTime{1765843200, 0}},  // 2025-12-16T00:00:00Z
  };
  for (const Case& c : cases) {
    const auto since = std::chrono::duration_cast<nanoseconds>(c.reading.time_since_epoch()).count();
    if (!c.time) {
      EXPECT_THROW(utc_time(c.reading), ClockBeforeEpoch) << since << " ns";
      // An empty optional holds no seconds or nanos to compare, so the throwing cases must leave
      // the loop body before c.time is dereferenced below.
      continue;
    }
    const UtcTime time = utc_time(c.reading);
    EXPECT_EQ(time.seconds, c.time->seconds) << since << " ns";
    EXPECT_EQ(time.nanos, c.time->nanos) << since << " ns";
  }
}

}  // namespace
}  // namespace talmaris
