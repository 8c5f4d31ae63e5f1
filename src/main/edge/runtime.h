// The asynchronous runtime the main routine runs on.
#pragma once

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace talmaris {

// Thrown when the runtime cannot be built or cannot start a worker thread;
// always fatal to the run.
class RuntimeError : public std::system_error {
 public:
  using std::system_error::system_error;
};

// An io_context, with its I/O and timer facilities, served by a fixed number
// of worker threads. The main routine runs on the thread that calls block_on.
//
// The workers are started when the runtime is first handed work (spawn), not
// when it is built: a run whose only task is the main routine starts no
// thread at all, and creating, parking and joining threads that never run a
// task would be most of the cost of a short run. Once started, the workers
// serve the io_context until the runtime shuts down at destruction, which
// stops them (tasks not yet begun are dropped) and waits for them to end.
class Runtime {
 public:
  // Builds the io_context for `workers` threads (at least 1); starts none.
  explicit Runtime(unsigned workers);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs `routine` to completion on the calling thread and returns its result.
  template <typename Routine>
  auto block_on(Routine&& routine) {
    return std::forward<Routine>(routine)();
  }

  // Hands `task` (callable with no arguments) to the workers, starting them
  // first when none runs yet. Safe to call from any thread, a worker's
  // included. Throws RuntimeError when a worker cannot be started; the
  // workers already started keep serving.
  template <typename Task>
  void spawn(Task&& task) {
    if (!started_.load(std::memory_order_acquire)) start_workers();
    asio::post(context_, std::forward<Task>(task));
  }

 private:
  void start_workers();
  void shut_down();

  unsigned worker_count_;
  asio::io_context context_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::mutex start_lock_;
  std::atomic<bool> started_{false};
  std::vector<std::thread> workers_;
};

}  // namespace talmaris
