// Readings of the system's UTC wall clock.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace talmaris {

// A point in UTC time at or after the Unix epoch, to the nanosecond.
struct UtcTime {
  std::uint64_t seconds = 0;  // whole seconds since 1970-01-01T00:00:00Z
  std::uint32_t nanos = 0;    // 0 to 999999999
};

// Thrown when the system clock reads a time before the Unix epoch, which no
// engine can represent.
class ClockBeforeEpoch : public std::runtime_error {
 public:
  ClockBeforeEpoch();
};

// Reads the system's UTC wall clock once. Throws ClockBeforeEpoch when the
// clock is set before 1970-01-01T00:00:00 UTC.
UtcTime system_utc_now();

}  // namespace talmaris
