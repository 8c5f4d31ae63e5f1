// Process services on Windows.
#include <windows.h>

#include <bit>

#include "platform/system.h"

namespace talmaris {

// The processors of the process's affinity mask, which is within one
// processor group: the group the system started the process in.
unsigned logical_processors() {
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask)) return 1;
  const int count = std::popcount(static_cast<unsigned long long>(process_mask));
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

// Left as the system sets it: what the Linux settings buy has not been
// measured for the system's heap (wine's is not the same), and nothing is
// changed on a guess.
void tune_allocator() {}

}  // namespace talmaris
