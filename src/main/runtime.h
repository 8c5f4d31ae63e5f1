// The asynchronous runtime the main routine runs on.
#pragma once

#include <pthread.h>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <cstddef>
#include <utility>
#include <vector>

namespace talmaris {

// An io_context driven by `workers` threads. The main routine runs on the
// thread that calls block_on, which returns what it returns; the workers stay
// parked in the io_context, waiting for work, until the runtime shuts down at
// destruction, which stops them and waits for them to end.
//
// The workers are started cheaply: each gets a small stack of its own
// (kWorkerStackBytes) instead of the process default of several megabytes,
// and parks without allocating, so that starting and ending them is a small
// part of a short run.
class Runtime {
 public:
  static constexpr std::size_t kWorkerStackBytes = std::size_t{256} * 1024;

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

  // Returns the number of worker threads running.
  std::size_t workers() const { return workers_.size(); }

 private:
  static void* work(void* runtime);
  void shut_down();

  asio::io_context context_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::vector<pthread_t> workers_;
};

}  // namespace talmaris
