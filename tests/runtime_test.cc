/*
 * Checks when a Runtime creates threads and where its work runs. Thread counts taken before,
 * during and after its life show that workers appear with the first spawn and are gone once it is
 * destroyed, while block_on stays on the caller's thread. Latches make the tests wait for spawned
 * tasks, so a task that never runs shows as a hang, not as a failed expectation.
 */
#include "runtime.h"

#include <dirent.h>

#include <gtest/gtest.h>

#include <latch>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace talmaris {
namespace {

// Returns the number of threads in this process, or nothing where the
// system does not list them.
std::optional<int> thread_count() {
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) return std::nullopt;
  // Skips the "." and ".." entries; each other entry is one thread.
  int count = 0;
  while (const dirent* entry = ::readdir(tasks)) count += entry->d_name[0] != '.';
  ::closedir(tasks);
  return count;
}

TEST(Runtime, BuildingItStartsNoThread) {
  const std::optional<int> before = thread_count();
  if (!before) GTEST_SKIP() << "no thread listing";
  Runtime runtime(4);
  EXPECT_EQ(thread_count(), before);
  EXPECT_EQ(runtime.block_on([] { return 42; }), 42);
  EXPECT_EQ(thread_count(), before) << "block_on runs the routine on the calling thread";
}

// Each task waits until all have begun, so they can only finish when each
// runs on a worker of its own.
TEST(Runtime, RunsHandedTasksOnDistinctWorkerThreads) {
  constexpr unsigned kWorkers = 3;
  std::mutex lock;
  std::set<std::thread::id> seen;
  std::latch all_begun(kWorkers);
  std::latch all_done(kWorkers);
  {
    // Declared after the latches and the set that its tasks use, so it is destroyed before them.
    Runtime runtime(kWorkers);
    for (unsigned i = 0; i < kWorkers; ++i) {
      runtime.spawn([&] {
        {
          const std::lock_guard<std::mutex> hold(lock);
          seen.insert(std::this_thread::get_id());
        }
        all_begun.arrive_and_wait();
        all_done.count_down();
      });
    }
    // Waits for the tasks themselves, so the count below does not depend on what destruction does
    // with queued work.
    all_done.wait();
  }
  EXPECT_EQ(seen.size(), kWorkers);
  EXPECT_EQ(seen.count(std::this_thread::get_id()), 0U);
}

TEST(Runtime, WorkersStartOnceAndTaskMaySpawnTasks) {
  const std::optional<int> before = thread_count();
  std::latch done(2);
  {
    Runtime runtime(2);
    runtime.spawn([&] {
      runtime.spawn([&] { done.count_down(); });
      done.count_down();
    });
    done.wait();
    if (before) {
      EXPECT_EQ(thread_count(), *before + 2);
    }
  }
  if (before) {
    EXPECT_EQ(thread_count(), before) << "the workers end with the runtime";
  }
}

TEST(Runtime, BuildsAtLeastOneWorker) {
  std::latch done(1);
  // With no worker at all, the wait below would never return.
  Runtime runtime(0);
  runtime.spawn([&] { done.count_down(); });
  done.wait();
}

TEST(Runtime, CountsLogicalProcessors) { EXPECT_GE(logical_processors(), 1U); }

}  // namespace
}  // namespace talmaris
