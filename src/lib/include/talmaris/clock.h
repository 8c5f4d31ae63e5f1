// Readings of the system's UTC wall clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <stdexcept>

namespace talmaris {

// A point in UTC time at or after the Unix epoch, to the nanosecond.
struct UtcTime {
  std::uint64_t seconds = 0;  // whole seconds since 1970-01-01T00:00:00Z
  std::uint32_t nanos = 0;    // 0 to 999999999
};

// One reading of a UTC wall clock, counted from the Unix epoch, possibly
// before it.
using ClockReading = std::chrono::system_clock::time_point;

// A wall clock: the system's (system_clock_reading), or another that a caller
// hands in, as tests do.
using Clock = ClockReading (*)();

// Thrown when the system clock reads a time before the Unix epoch, which no
// engine can represent.
class ClockBeforeEpoch : public std::runtime_error {
 public:
  ClockBeforeEpoch();
};

// Reads the system's UTC wall clock once.
ClockReading system_clock_reading();

// Returns `reading` as a UtcTime, its fraction cut to whole nanoseconds.
// Throws ClockBeforeEpoch when it is before 1970-01-01T00:00:00 UTC.
UtcTime utc_time(ClockReading reading);

// Reads `clock` once, as utc_time reads it.
inline UtcTime utc_now(Clock clock) { return utc_time(clock()); }

// Reads the system's UTC wall clock once, as utc_time reads it.
inline UtcTime system_utc_now() { return utc_now(system_clock_reading); }

}  // namespace talmaris
