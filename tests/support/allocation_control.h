// Replaces the test program's global operator new and delete with ones that
// count the allocations and fail them on demand, so that a test can see what
// a piece of code allocates and how it meets exhausted memory.
//
// It defines the replacements themselves, which a program may hold only once:
// include it in one file of a test program.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace talmaris::testing {

// The allocations made since the count was last reset, and the first of them
// (counting from 0) that fails: that one only, or every one from it on. None
// fails while `failing` is negative. The count is atomic, since a test's
// threads allocate too; the rest is set only while one thread runs.
struct AllocationCount {
  std::atomic<long> made{0};
  long failing = -1;
  bool and_after = false;
};
inline AllocationCount allocation_count;

// Counts allocations from 0 and fails the `n`th (0: the next), or every one
// from it on when `and_after`; none when `n` is negative.
inline void fail_allocation(long n, bool and_after = false) {
  allocation_count.failing = n;
  allocation_count.and_after = and_after;
  allocation_count.made = 0;
}

// Counts allocations from 0, failing none.
inline void count_allocations() { fail_allocation(-1); }

// Returns the allocations made since the count was last reset.
inline long allocations_made() { return allocation_count.made; }

inline void* allocate(std::size_t size) noexcept {
  AllocationCount& count = allocation_count;
  const long index = count.made++;
  if (count.failing >= 0 && (index == count.failing || (count.and_after && index > count.failing))) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

inline void* allocate_or_throw(std::size_t size) {
  if (void* memory = allocate(size)) return memory;
  throw std::bad_alloc();
}

}  // namespace talmaris::testing

void* operator new(std::size_t size) { return talmaris::testing::allocate_or_throw(size); }
void* operator new[](std::size_t size) { return talmaris::testing::allocate_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return talmaris::testing::allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return talmaris::testing::allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
