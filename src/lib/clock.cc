/*
 * Reads the system clock and splits a reading into whole seconds and leftover nanoseconds,
 * refusing times before the epoch.
 */
#include "talmaris/clock.h"

#include <string>

namespace talmaris {

TimeNotWritable::TimeNotWritable(UtcTime time)
    : std::out_of_range("the time " + std::to_string(time.seconds) + " s and " + std::to_string(time.nanos) +
                        " ns since 1970-01-01T00:00:00 UTC is after 9999-12-31T23:59:59.999999999 or has more "
                        "than 999999999 ns in a second") {}

ClockBeforeEpoch::ClockBeforeEpoch()
    : std::runtime_error("the system clock reads a time before 1970-01-01T00:00:00 UTC") {}

// The system clock counts from the Unix epoch, which C++20 fixes.
ClockReading system_clock_reading() { return std::chrono::system_clock::now(); }

UtcTime utc_time(ClockReading reading) {
  using std::chrono::nanoseconds;
  using std::chrono::seconds;
  const auto since_epoch = reading.time_since_epoch();
  // Must precede the casts below: a negative count of seconds would wrap to a huge unsigned value.
  if (since_epoch < since_epoch.zero()) throw ClockBeforeEpoch();
  const seconds whole = std::chrono::floor<seconds>(since_epoch);
  // The floor leaves a remainder from 0 to under one second, which fits 32 bits: 1.5 s becomes 1
  // and 500000000.
  const nanoseconds fraction = std::chrono::duration_cast<nanoseconds>(since_epoch - whole);
  return UtcTime{static_cast<std::uint64_t>(whole.count()), static_cast<std::uint32_t>(fraction.count())};
}

}  // namespace talmaris
