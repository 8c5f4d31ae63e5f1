#include "edge/runtime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "allocation_control.h"
#include "child_process.h"
#include "platform/system.h"

namespace talmaris {
namespace {

using testing::thread_count;

// A count that threads bring down and wait on, like std::latch. MinGW's C++
// library 12 builds std::latch on an atomic wait without futexes, which can
// miss a wake-up and leave a test hanging; a condition variable does not.
class Latch {
 public:
  explicit Latch(unsigned count) : count_(count) {}

  void count_down() {
    const std::lock_guard<std::mutex> hold(lock_);
    if (--count_ == 0) reached_zero_.notify_all();
  }
  void wait() {
    std::unique_lock<std::mutex> hold(lock_);
    reached_zero_.wait(hold, [this] { return count_ == 0; });
  }
  void arrive_and_wait() {
    count_down();
    wait();
  }

 private:
  std::mutex lock_;
  std::condition_variable reached_zero_;
  unsigned count_;
};

TEST(Runtime, BuildingItStartsNoThread) {
  const std::optional<int> before = thread_count();
  if (!before) GTEST_SKIP() << "this platform gives no thread count to trust";
  Runtime runtime(4);
  EXPECT_EQ(thread_count(), before);
  EXPECT_EQ(runtime.block_on([] { return 42; }), 42);
  EXPECT_EQ(thread_count(), before) << "block_on runs the routine on the calling thread";
}

// A run whose only task is the main routine pays for no event loop: the
// io_context and its workers are made on the first spawn.
TEST(Runtime, BuildingItAndBlockingOnARoutineAllocateNothing) {
  testing::count_allocations();
  int result = 0;
  {
    Runtime runtime(4);
    result = runtime.block_on([] { return 42; });
  }
  const long made = testing::allocations_made();
  EXPECT_EQ(result, 42);
  EXPECT_EQ(made, 0) << "building the runtime made its event loop before it was handed work";
}

// Each task waits until all have begun, so they can only finish when each
// runs on a worker of its own.
TEST(Runtime, RunsHandedTasksOnDistinctWorkerThreads) {
  constexpr unsigned WORKERS = 3;
  std::mutex lock;
  std::set<std::thread::id> seen;
  Latch all_begun(WORKERS);
  Latch all_done(WORKERS);
  {
    Runtime runtime(WORKERS);
    for (unsigned i = 0; i < WORKERS; ++i) {
      runtime.spawn([&] {
        {
          const std::lock_guard<std::mutex> hold(lock);
          seen.insert(std::this_thread::get_id());
        }
        all_begun.arrive_and_wait();
        all_done.count_down();
      });
    }
    all_done.wait();
  }
  EXPECT_EQ(seen.size(), WORKERS);
  EXPECT_EQ(seen.count(std::this_thread::get_id()), 0U);
}

TEST(Runtime, WorkersStartOnceAndTaskMaySpawnTasks) {
  const std::optional<int> before = thread_count();
  if (!before) GTEST_SKIP() << "this platform gives no thread count to trust";
  Latch done(2);
  {
    Runtime runtime(2);
    runtime.spawn([&] {
      runtime.spawn([&] { done.count_down(); });
      done.count_down();
    });
    done.wait();
    EXPECT_EQ(thread_count(), *before + 2);
  }
  // A joined thread may still be counted for a moment while the kernel
  // finishes its exit.
  for (int i = 0; i < 1000 && thread_count() != before; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(thread_count(), before) << "the workers end with the runtime";
}

TEST(Runtime, BuildsAtLeastOneWorker) {
  Latch done(1);
  Runtime runtime(0);
  runtime.spawn([&] { done.count_down(); });
  done.wait();
}

TEST(Runtime, CountsLogicalProcessors) { EXPECT_GE(logical_processors(), 1U); }

}  // namespace
}  // namespace talmaris
