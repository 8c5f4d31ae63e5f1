#include "runtime.h"

#include <system_error>

namespace talmaris {

namespace {

// Thread attributes with a small stack, released when it goes out of scope.
class WorkerAttributes {
 public:
  WorkerAttributes() {
    if (const int error = pthread_attr_init(&attributes_); error != 0) {
      throw std::system_error(error, std::generic_category(), "cannot set up worker threads");
    }
    if (const int error = pthread_attr_setstacksize(&attributes_, Runtime::kWorkerStackBytes); error != 0) {
      pthread_attr_destroy(&attributes_);
      throw std::system_error(error, std::generic_category(), "cannot set the worker stack size");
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

Runtime::Runtime(unsigned workers) : context_(static_cast<int>(workers)), work_(asio::make_work_guard(context_)) {
  try {
    const WorkerAttributes attributes;
    workers_.reserve(workers);
    for (unsigned i = 0; i < workers; ++i) {
      pthread_t thread;
      if (const int error = pthread_create(&thread, attributes.get(), &Runtime::work, this); error != 0) {
        throw std::system_error(error, std::generic_category(), "cannot start a worker thread");
      }
      workers_.push_back(thread);
    }
  } catch (...) {
    shut_down();
    throw;
  }
}

Runtime::~Runtime() { shut_down(); }

// A worker's whole life: it runs the io_context's work until the runtime
// stops. Nothing here allocates, so no worker sets up a heap arena of its own.
void* Runtime::work(void* runtime) {
  static_cast<Runtime*>(runtime)->context_.run();
  return nullptr;
}

void Runtime::shut_down() {
  work_.reset();
  context_.stop();
  for (pthread_t worker : workers_) pthread_join(worker, nullptr);
  workers_.clear();
}

}  // namespace talmaris
