// Process services on Linux.
#include <malloc.h>
#include <sched.h>

#include "platform/system.h"

namespace talmaris {

unsigned logical_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

// Large blocks come from the heap instead of mappings of their own, and freed
// memory stays with the process: mapping, unmapping and trimming pages cost
// more than the run's whole computation.
void tune_allocator() {
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

}  // namespace talmaris
