#include "runtime.h"

namespace talmaris {

namespace {

// Thread attributes with a small stack, released when it goes out of scope.
class WorkerAttributes {
 public:
  WorkerAttributes() {
    if (const int error = pthread_attr_init(&attributes_); error != 0) {
      throw RuntimeError(error, std::generic_category(), "cannot set up worker threads");
    }
    if (const int error = pthread_attr_setstacksize(&attributes_, Runtime::WORKER_STACK_BYTES); error != 0) {
      pthread_attr_destroy(&attributes_);
      throw RuntimeError(error, std::generic_category(), "cannot set the worker stack size");
    }
  }
  ~WorkerAttributes() { pthread_attr_destroy(&attributes_); }
  WorkerAttributes(const WorkerAttributes&) = delete;
  WorkerAttributes& operator=(const WorkerAttributes&) = delete;

  const pthread_attr_t* get() const { return &attributes_; }

 private:
  pthread_attr_t attributes_;
};

}  // namespace

Runtime::Runtime(unsigned workers)
    : worker_count_(workers > 0 ? workers : 1),
      context_(static_cast<int>(worker_count_)),
      work_(asio::make_work_guard(context_)) {}

Runtime::~Runtime() { shut_down(); }

// Starts the workers not yet running. After a failure the next call tries
// again, from the first worker missing.
void Runtime::start_workers() {
  const std::lock_guard<std::mutex> hold(start_lock_);
  if (started_.load(std::memory_order_relaxed)) return;
  const WorkerAttributes attributes;
  workers_.reserve(worker_count_);
  while (workers_.size() < worker_count_) {
    pthread_t thread;
    if (const int error = pthread_create(&thread, attributes.get(), &Runtime::work, this); error != 0) {
      throw RuntimeError(error, std::generic_category(), "cannot start a worker thread");
    }
    workers_.push_back(thread);
  }
  started_.store(true, std::memory_order_release);
}

// A worker's whole life: it runs the io_context's work until the runtime
// stops.
void* Runtime::work(void* runtime) {
  static_cast<Runtime*>(runtime)->context_.run();
  return nullptr;
}

void Runtime::shut_down() {
  work_.reset();
  context_.stop();
  const std::lock_guard<std::mutex> hold(start_lock_);
  for (pthread_t worker : workers_) pthread_join(worker, nullptr);
  workers_.clear();
}

}  // namespace talmaris
