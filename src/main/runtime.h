// The asynchronous runtime the main routine runs on.
#pragma once

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <thread>
#include <utility>
#include <vector>

namespace talmaris {

// Returns the number of logical processors this process may run on (at
// least 1), without reading any file.
unsigned logical_processors();

// An io_context driven by `workers` threads. The main routine runs on the
// thread that calls block_on, which returns what it returns; the workers stay
// parked until the runtime shuts down at destruction.
class Runtime {
 public:
  // Starts the workers; throws std::system_error when a thread cannot be
  // started (the threads already started are stopped first).
  explicit Runtime(unsigned workers);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs `routine` to completion on the calling thread and returns its result.
  template <typename Routine>
  auto block_on(Routine&& routine) {
    return std::forward<Routine>(routine)();
  }

  asio::io_context& context() { return context_; }

 private:
  void shut_down();

  asio::io_context context_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::vector<std::thread> workers_;
};

}  // namespace talmaris
