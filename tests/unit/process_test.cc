// The process's run around the main routine: what reaches each stream and the
// exit status when the services it takes from the system fail, exhausted
// memory included, which no real system can be made to give on demand.
#include "edge/process.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "allocation_control.h"
#include "edge/console.h"
#include "edge/runtime.h"

namespace talmaris {
namespace {

// What the services were given, kept in fixed buffers, so that recording it
// needs no memory while allocations fail.
class Captured {
 public:
  void append(std::string_view text) {
    const std::size_t size = std::min(text.size(), buffer_.size() - size_);
    std::memcpy(buffer_.data() + size_, text.data(), size);
    size_ += size;
  }
  std::string text() const { return std::string(buffer_.data(), size_); }
  void clear() { size_ = 0; }

 private:
  std::array<char, 4096> buffer_{};
  std::size_t size_ = 0;
};

Captured captured_out;
Captured captured_err;
// The words the fake command line hands over, and what the fakes do.
std::vector<std::string_view> words;
bool command_line_fails = false;
bool settings_fail = false;
bool print_fails = false;
bool runtime_fails = false;
bool settings_read = false;

// What the system says when it cannot start a thread.
const RuntimeError NO_THREAD(std::make_error_code(std::errc::resource_unavailable_try_again),
                             "cannot start a worker thread");

// What a command line that cannot be converted throws.
const std::runtime_error UNCONVERTIBLE("the command line cannot be converted");

std::vector<std::string_view> fake_command_line(int, char**) {
  if (command_line_fails) throw UNCONVERTIBLE;
  return words;
}
Runtime fake_runtime() {
  if (runtime_fails) throw NO_THREAD;
  return Runtime(1);
}
Settings fake_settings() {
  settings_read = true;
  if (settings_fail) throw std::bad_alloc();
  return Settings{};
}
void fake_print(const TextPieces& text) {
  if (print_fails) throw OutputError("cannot write to standard output: Broken pipe");
  for (std::size_t i = 0; i < text.piece_count(); ++i) captured_out.append(text.piece(i));
}
void fake_print_error(std::string_view text) { captured_err.append(text); }

const ProcessServices FAKES{fake_command_line, fake_runtime, fake_settings, fake_print, fake_print_error};

struct Outcome {
  std::string out;
  std::string err;
  int status;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* os) {
  *os << "status " << outcome.status << ", out " << ::testing::PrintToString(outcome.out) << ", err "
      << ::testing::PrintToString(outcome.err);
}

class Process : public ::testing::Test {
 protected:
  void SetUp() override {
    words = {"/bin/tv", "splice", "-b", "7"};
    command_line_fails = settings_fail = print_fails = runtime_fails = settings_read = false;
  }
  void TearDown() override { testing::count_allocations(); }

  static Outcome run() {
    captured_out.clear();
    captured_err.clear();
    const int status = run_process(0, nullptr, FAKES);
    testing::count_allocations();
    return Outcome{captured_out.text(), captured_err.text(), status};
  }
};

const std::string SPLICED = "[ZERO-COPY TCP SPLICE] Transferred 7 bytes in 45 microseconds via kernel bypass.\n";

TEST_F(Process, WritesTheReportAndEndsWithItsStatus) {
  EXPECT_EQ(run(), (Outcome{SPLICED, "", 0}));
  words = {"tv", "qua"};
  const Outcome usage = run();
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.out, "");
  EXPECT_TRUE(usage.err.starts_with("error: unrecognized subcommand 'qua'\n")) << usage.err;
}

TEST_F(Process, AFailedWriteIsAFatalStopNamedForTheProgramAsRun) {
  print_fails = true;
  EXPECT_EQ(run(), (Outcome{"", "tv: cannot write to standard output: Broken pipe\n", 1}));
}

// A runtime that cannot be built stops the run before anything else of it:
// no setting is read and no report is made or written.
TEST_F(Process, ARuntimeThatCannotBeBuiltIsAFatalStopBeforeAnythingRuns) {
  runtime_fails = true;
  EXPECT_EQ(run(), (Outcome{"", std::string("tv: Failed building the Runtime: ") + NO_THREAD.what() + "\n", 1}));
  EXPECT_FALSE(settings_read);
}

// Before the command line is read there is no name it was run under: the
// stop is named for the program itself, and nothing else of the run happens.
TEST_F(Process, ACommandLineThatCannotBeReadIsAFatalStopNamedForTheProgramItself) {
  command_line_fails = true;
  EXPECT_EQ(run(), (Outcome{"", "talmaris-vexholt: the command line cannot be converted\n", 1}));
  EXPECT_FALSE(settings_read);
}

TEST_F(Process, SettingsThatCannotBeReadForLackOfMemoryAreAFatalStop) {
  settings_fail = true;
  EXPECT_EQ(run(), (Outcome{"", "tv: out of memory\n", 1}));
}

// Every allocation of the run fails in turn, and every one after it too, so
// that even the stop's message cannot be made in the usual way.
TEST_F(Process, ExhaustedMemoryAnywhereIsAFatalStopWithNothingOnStdout) {
  testing::count_allocations();
  ASSERT_EQ(run_process(0, nullptr, FAKES), 0);
  const long made = testing::allocations_made();
  ASSERT_GT(made, 0);
  for (long n = 0; n < made; ++n) {
    captured_out.clear();
    captured_err.clear();
    testing::fail_allocation(n, true);
    const int status = run_process(0, nullptr, FAKES);
    testing::count_allocations();
    const Outcome outcome{captured_out.text(), captured_err.text(), status};
    // Before the command line is read, the stop is named for the program
    // itself.
    if (outcome.err.starts_with("talmaris-vexholt:")) {
      EXPECT_EQ(outcome, (Outcome{"", "talmaris-vexholt: out of memory\n", 1})) << "allocation " << n;
    } else {
      EXPECT_EQ(outcome, (Outcome{"", "tv: out of memory\n", 1})) << "allocation " << n;
    }
  }
}

}  // namespace
}  // namespace talmaris
