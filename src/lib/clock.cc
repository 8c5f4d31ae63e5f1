#include "talmaris/clock.h"

#include <time.h>

namespace talmaris {

ClockBeforeEpoch::ClockBeforeEpoch()
    : std::runtime_error("the system clock reads a time before 1970-01-01T00:00:00 UTC") {}

UtcTime system_utc_now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec < 0) throw ClockBeforeEpoch();
  return UtcTime{static_cast<std::uint64_t>(now.tv_sec), static_cast<std::uint32_t>(now.tv_nsec)};
}

}  // namespace talmaris
