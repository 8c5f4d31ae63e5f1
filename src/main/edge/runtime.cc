#include "edge/runtime.h"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include <thread>
#include <vector>

namespace talmaris {

// The event loop and the threads that turn it.
struct Runtime::Pool {
  explicit Pool(unsigned workers) : context(static_cast<int>(workers)), work(asio::make_work_guard(context)) {}

  asio::io_context context;
  asio::executor_work_guard<asio::io_context::executor_type> work;
  std::vector<std::thread> workers;
};

std::thread start_system_thread(std::function<void()> serve) { return std::thread(std::move(serve)); }

Runtime::Runtime(unsigned workers, ThreadStart start_thread)
    : worker_count_(workers > 0 ? workers : 1), start_thread_(start_thread) {}

Runtime::~Runtime() { shut_down(); }

void Runtime::spawn(std::function<void()> task) {
  if (!started_.load(std::memory_order_acquire)) start_workers();
  asio::post(pool_->context, std::move(task));
}

// Returns a new pool for `workers` threads, none of them started.
std::unique_ptr<Runtime::Pool> Runtime::make_pool(unsigned workers) {
  try {
    return std::make_unique<Pool>(workers);
  } catch (const std::system_error& error) {
    throw RuntimeError(error.code(), "cannot make the I/O context");
  }
}

// Makes the pool if it is not yet made, then starts the workers not yet
// running, each serving the io_context until the runtime stops. After a
// failure the next call tries again, from what is missing: a pool with a
// started worker is never replaced, since destroying a joinable thread ends
// the process.
void Runtime::start_workers() {
  const std::lock_guard<std::mutex> hold(start_lock_);
  if (started_.load(std::memory_order_relaxed)) return;
  if (pool_ == nullptr) pool_ = make_pool(worker_count_);
  Pool& pool = *pool_;
  pool.workers.reserve(worker_count_);
  while (pool.workers.size() < worker_count_) {
    try {
      // Reserved above, so adding the started thread cannot throw.
      pool.workers.push_back(start_thread_([&pool] { pool.context.run(); }));
    } catch (const std::system_error& error) {
      throw RuntimeError(error.code(), "cannot start a worker thread");
    }
  }
  started_.store(true, std::memory_order_release);
}

void Runtime::shut_down() {
  const std::lock_guard<std::mutex> hold(start_lock_);
  if (!pool_) return;
  pool_->work.reset();
  pool_->context.stop();
  for (std::thread& worker : pool_->workers) worker.join();
  pool_.reset();
}

}  // namespace talmaris
