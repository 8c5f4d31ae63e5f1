// The POSIX console's write loop against the answers a system gives a
// gathering write: partial writes, calls cut short by a signal, a full
// non-blocking descriptor (waited for, never spun on), and a failure.
#include "platform/console_posix.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talmaris {
namespace {

// One answer of the fake write: take at most `bytes` bytes, or fail with `error`.
struct Answer {
  std::size_t bytes;
  int error = 0;
};

// What the fake write answers next (taking everything once the script is
// done), and what it took.
std::deque<Answer> script;
std::string taken;
int calls = 0;

// Takes at most `bytes` bytes of `pieces`, in order.
ssize_t take(const iovec* pieces, int count, std::size_t bytes) {
  std::size_t left = bytes;
  ssize_t written = 0;
  for (int i = 0; i < count && left > 0; ++i) {
    const std::size_t step = std::min(left, pieces[i].iov_len);
    taken.append(static_cast<const char*>(pieces[i].iov_base), step);
    left -= step;
    written += static_cast<ssize_t>(step);
  }
  return written;
}

ssize_t scripted_write(int, const iovec* pieces, int count) {
  ++calls;
  Answer answer{SIZE_MAX};
  if (!script.empty()) {
    answer = script.front();
    script.pop_front();
  }
  if (answer.error != 0) {
    errno = answer.error;
    return -1;
  }
  return take(pieces, count, answer.bytes);
}

// A full descriptor whose reader takes everything once the writer has
// waited: until then every attempt is answered "would block". A writer that
// retries without waiting would spin on it; it is failed after a few
// attempts, so that the test ends.
constexpr int SPINNING = 100;
bool waited = false;

int wait_for_reader(int) {
  waited = true;
  return 0;
}

ssize_t full_until_waited(int, const iovec* pieces, int count) {
  if (++calls == SPINNING) {
    errno = EIO;
    return -1;
  }
  if (!std::exchange(waited, false)) {
    errno = EAGAIN;
    return -1;
  }
  return take(pieces, count, SIZE_MAX);
}

// A descriptor that can always take more, for the loop's wait after EAGAIN.
class ConsoleWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::pipe(pipe_), 0);
    taken.clear();
    calls = 0;
  }
  void TearDown() override {
    ::close(pipe_[0]);
    ::close(pipe_[1]);
    script.clear();
  }
  int writable() const { return pipe_[1]; }

 private:
  int pipe_[2] = {-1, -1};
};

const std::vector<std::string_view> TEXTS = {"first line\n", "", "second", " line\n", "third\n"};
const std::string JOINED = "first line\nsecond line\nthird\n";

TEST_F(ConsoleWrite, ResumesAfterSignalsPartialWritesAndAFullDescriptor) {
  struct Case {
    const char* name;
    std::deque<Answer> answers;
  };
  const Case cases[] = {
      {"all at once", {}},
      {"a signal before anything is written", {{0, EINTR}}},
      {"signals between partial writes", {{5}, {0, EINTR}, {0, EINTR}, {7}, {0, EINTR}}},
      {"a byte at a time", std::deque<Answer>(JOINED.size(), Answer{1})},
      {"a full non-blocking descriptor", {{3}, {0, EAGAIN}, {0, EWOULDBLOCK}, {0, EINTR}}},
  };
  for (const Case& c : cases) {
    taken.clear();
    script = c.answers;
    EXPECT_EQ(write_all(writable(), TEXTS, scripted_write), 0) << c.name;
    EXPECT_EQ(taken, JOINED) << c.name;
  }
}

// One attempt answered "would block", one wait, then one attempt that
// writes everything: the writer waits for a full descriptor rather than spin
// on it, which would print the same bytes at the cost of a processor.
TEST_F(ConsoleWrite, WaitsForAFullDescriptorInsteadOfAskingAgain) {
  waited = false;
  EXPECT_EQ(write_all(writable(), TEXTS, full_until_waited, wait_for_reader), 0);
  EXPECT_EQ(taken, JOINED);
  EXPECT_EQ(calls, 2) << "attempts made";
}

TEST_F(ConsoleWrite, StopsAtAFailureAndReportsItsError) {
  script = {{4}, {0, EPIPE}};
  EXPECT_EQ(write_all(writable(), TEXTS, scripted_write), EPIPE);
  EXPECT_EQ(taken, "firs");
  EXPECT_EQ(calls, 2) << "nothing is tried after the failure";
}

TEST_F(ConsoleWrite, WritesNothingForNothing) {
  const std::vector<std::string_view> empty = {"", ""};
  EXPECT_EQ(write_all(writable(), empty, scripted_write), 0);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace talmaris
