#include "edge/runtime.h"

namespace talmaris {

Runtime::Runtime(unsigned workers)
    : worker_count_(workers > 0 ? workers : 1),
      context_(static_cast<int>(worker_count_)),
      work_(asio::make_work_guard(context_)) {}

Runtime::~Runtime() { shut_down(); }

// Starts the workers not yet running, each serving the io_context until the
// runtime stops. After a failure the next call tries again, from the first
// worker missing.
void Runtime::start_workers() {
  const std::lock_guard<std::mutex> hold(start_lock_);
  if (started_.load(std::memory_order_relaxed)) return;
  workers_.reserve(worker_count_);
  while (workers_.size() < worker_count_) {
    try {
      workers_.emplace_back([this] { context_.run(); });
    } catch (const std::system_error& error) {
      throw RuntimeError(error.code(), "cannot start a worker thread");
    }
  }
  started_.store(true, std::memory_order_release);
}

void Runtime::shut_down() {
  work_.reset();
  context_.stop();
  const std::lock_guard<std::mutex> hold(start_lock_);
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

}  // namespace talmaris
