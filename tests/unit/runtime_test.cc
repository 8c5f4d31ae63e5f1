#include "edge/runtime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <system_error>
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

// Thread starts that fail from the `failing`th (counting from 0) of the
// test on, `failures` of them, with what the system says when it cannot.
long thread_starts = 0;
long failing_start = -1;
std::thread start_or_fail(std::function<void()> serve) {
  if (thread_starts++ == failing_start) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
  return start_system_thread(std::move(serve));
}

// Hands a runtime whose first spawn met `fail` (a failed allocation or
// thread start) a second task, which must run, and then ends it, which must
// stop and join every worker the first spawn started.
template <typename Fail>
void second_spawn_runs_after(Fail fail) {
  constexpr unsigned WORKERS = 3;
  Latch done(1);
  {
    Runtime runtime(WORKERS, start_or_fail);
    fail();
    try {
      runtime.spawn([] {});
    } catch (const RuntimeError&) {
    } catch (const std::bad_alloc&) {
    }
    testing::count_allocations();
    failing_start = -1;
    runtime.spawn([&] { done.count_down(); });
    done.wait();
  }
}

TEST(Runtime, AFirstSpawnThatFailsAtAnyStepLeavesTheNextOneToRunItsTask) {
  thread_starts = 0;
  failing_start = -1;
  testing::count_allocations();
  {
    Runtime runtime(3, start_or_fail);
    runtime.spawn([] {});
  }
  const long allocations = testing::allocations_made();
  const long starts = thread_starts;
  ASSERT_EQ(starts, 3);
  for (long n = 0; n < allocations; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of the first spawn fails");
    second_spawn_runs_after([n] { testing::fail_allocation(n); });
  }
  for (long n = 0; n < starts; ++n) {
    SCOPED_TRACE("thread start " + std::to_string(n) + " of the first spawn fails");
    second_spawn_runs_after([n] {
      thread_starts = 0;
      failing_start = n;
    });
  }
}

TEST(Runtime, CountsLogicalProcessors) { EXPECT_GE(logical_processors(), 1U); }

}  // namespace
}  // namespace talmaris
