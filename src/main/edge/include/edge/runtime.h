// The asynchronous runtime the main routine runs on.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace talmaris {

// Thrown when the runtime cannot be built or cannot start a worker thread;
// always fatal to the run.
class RuntimeError : public std::system_error {
 public:
  using std::system_error::system_error;
};

// Starts a thread that runs `serve`; throws std::system_error when the system
// cannot start one.
using ThreadStart = std::thread (*)(std::function<void()> serve);

// Starts a thread of the system's.
std::thread start_system_thread(std::function<void()> serve);

// An io_context, with its I/O and timer facilities, served by a fixed number
// of worker threads. The main routine runs on the thread that calls block_on.
//
// The io_context and its workers are made when the runtime is first handed
// work (spawn), not when it is built: a run whose only task is the main
// routine makes neither. A short run would otherwise spend much of its time
// creating, parking and joining threads and faulting in the code and memory
// of an event loop it never turns; for the same reason only runtime.cc sees
// the event loop's headers. Once started, the workers serve the io_context
// until the runtime shuts down at destruction, which stops them (tasks not
// yet begun are dropped) and waits for them to end.
class Runtime {
 public:
  // Readies a runtime of `workers` threads (at least 1), each to be started
  // with `start_thread`; starts none.
  explicit Runtime(unsigned workers, ThreadStart start_thread = start_system_thread);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs `routine` to completion on the calling thread and returns its result.
  template <typename Routine>
  auto block_on(Routine&& routine) {
    return std::forward<Routine>(routine)();
  }

  // Hands `task` to the workers, making the io_context and starting them
  // first when none runs yet. Safe to call from any thread, a worker's
  // included. Throws RuntimeError when the io_context cannot be made or a
  // worker cannot be started, and std::bad_alloc when memory runs out; the
  // workers already started keep serving the same io_context, and the next
  // call starts the rest.
  void spawn(std::function<void()> task);

 private:
  struct Pool;

  static std::unique_ptr<Pool> make_pool(unsigned workers);
  void start_workers();
  void shut_down();

  unsigned worker_count_;
  ThreadStart start_thread_;
  std::mutex start_lock_;
  // Made by the first start_workers, under start_lock_, before started_ is set.
  std::unique_ptr<Pool> pool_;
  std::atomic<bool> started_{false};
};

}  // namespace talmaris
