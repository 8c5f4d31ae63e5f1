// Readings of the system's UTC wall clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <stdexcept>

namespace talmaris {

// A point in UTC time at or after the Unix epoch, to the nanosecond. The
// engines that write a time (format_rfc3339_utc, and so log_access) take one
// up to LATEST_WRITABLE_SECONDS with `nanos` up to 999999999, and refuse any
// other with TimeNotWritable; the system clock's readings end centuries
// earlier.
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

// The last second a four-digit year can write, 9999-12-31T23:59:59 UTC.
inline constexpr std::uint64_t LATEST_WRITABLE_SECONDS = 253'402'300'799;

// Thrown when a time is to be written that the four-digit year of its form
// cannot hold, after 9999-12-31T23:59:59.999999999 UTC, or whose `nanos` is
// not a fraction of a second (above 999999999).
class TimeNotWritable : public std::out_of_range {
 public:
  explicit TimeNotWritable(UtcTime time);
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
