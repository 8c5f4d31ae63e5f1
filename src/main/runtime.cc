#include "runtime.h"

#include <sched.h>

namespace talmaris {

unsigned logical_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

Runtime::Runtime(unsigned workers)
    : context_(static_cast<int>(workers)), work_(asio::make_work_guard(context_)) {
  try {
    workers_.reserve(workers);
    for (unsigned i = 0; i < workers; ++i) {
      workers_.emplace_back([this] { context_.run(); });
    }
  } catch (...) {
    shut_down();
    throw;
  }
}

Runtime::~Runtime() { shut_down(); }

void Runtime::shut_down() {
  work_.reset();
  context_.stop();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

}  // namespace talmaris
