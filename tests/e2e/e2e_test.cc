// End to end: the built program writes exactly what the main routine
// produces, each stream to its own, and ends with its status; the pepper
// setting reaches it from the environment; and failures of standard output
// end the run as they should. What each command line produces is app_test's
// concern.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/cli.h"
#include "app/settings.h"
#include "child_process.h"

namespace talmaris::testing {
namespace {

struct EdgeCase {
  std::string name;
  std::vector<std::string> args;
  std::optional<std::string> pepper{};
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class Edge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(Edge, WritesWhatTheMainRoutineProducesAndEndsWithItsStatus) {
  const EdgeCase& c = GetParam();
  // Run under the program's plain name, which help and usage lines show: a
  // path would show as its last part on Linux and as the file's stem on
  // Windows.
  RunOptions options;
  options.pepper = c.pepper;
  options.argv0 = "talmaris-vexholt";
  const RunResult process = run(c.args, options);

  std::vector<std::string_view> args{"talmaris-vexholt"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const JoinedOutput expected = joined(run_main(args, Settings{c.pepper}));
  EXPECT_EQ(process.out, expected.standard_output);
  EXPECT_EQ(process.err, expected.standard_error);
  EXPECT_EQ(process.status, expected.status);
}

// One run of each kind: a report, the greeting, a help page, a usage error,
// and a fatal stop.
INSTANTIATE_TEST_SUITE_P(Runs, Edge,
                         ::testing::Values(EdgeCase{"Greeting", {}}, EdgeCase{"Status", {"status"}},
                                           EdgeCase{"Waf", {"waf", "-p", "../etc/passwd"}}, EdgeCase{"Demo", {"demo"}},
                                           EdgeCase{"Help", {"help", "waf"}}, EdgeCase{"UsageError", {"qua"}},
                                           EdgeCase{"PepperedDemo", {"demo"}, "operator-secret"},
                                           EdgeCase{"EmptyPepperFatal", {"demo"}, ""}),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) { return info.param.name; });

// The program reads no environment variable but its pepper setting: the
// settings of libraries a program might link (a choice of vector code, a
// request for diagnostics) change no byte of any run, and nothing reaches
// standard error.
TEST(Environment, OtherVariablesChangeNoRun) {
  RunOptions options;
  options.argv0 = "talmaris-vexholt";
  options.environment = {"NETTLE_FAT_VERBOSE=1", "NETTLE_FAT_OVERRIDE=none", "OPENSSL_ia32cap=0"};
  std::vector<std::vector<std::string>> runs{{}};
  for (const cli::SubcommandDefinition& definition : cli::subcommands()) runs.push_back({std::string(definition.name)});
  for (const std::vector<std::string>& words : runs) {
    const std::string name = words.empty() ? "the greeting" : words[0];
    const RunResult process = run(words, options);
    std::vector<std::string_view> args{"talmaris-vexholt"};
    args.insert(args.end(), words.begin(), words.end());
    EXPECT_EQ(process.out, run_main(args, Settings{}).standard_output.joined()) << name;
    EXPECT_EQ(process.err, "") << name;
    EXPECT_EQ(process.status, 0) << name;
  }
}

TEST(Mcp, EndsAtOnceWithStdinOpen) {
  const RunResult result = run({"mcp"}, with_stdin_open());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "{\"jsonrpc\":\"2.0\",\"method\":\"talmaris.vexholt.ready\",\"params\":{\"status\":\"online\"}}\n");
}

TEST(Output, ClosedStdoutIsDiscardedAndTheRunSucceeds) {
  const RunResult result = run({"demo"}, with_stdout(Stdout::CLOSED));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
}

// A program started without standard input and another stream, as cron and
// daemons start programs: the null device that fills the first gap must move
// past descriptor 0 to the stream it stands for.
struct ClosedCase {
  std::string name;
  Stdout stdout_mode;
  bool stderr_closed;
  std::vector<std::string> args;
};

void PrintTo(const ClosedCase& c, std::ostream* os) { *os << c.name; }

class ClosedWithStdin : public ::testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedWithStdin, DiscardsTheClosedStreamsAndTheRunSucceeds) {
  const ClosedCase& c = GetParam();
  RunOptions options;
  options.stdin_mode = Stdin::CLOSED;
  options.stdout_mode = c.stdout_mode;
  options.stderr_closed = c.stderr_closed;
  const RunResult result = run(c.args, options);
  std::vector<std::string_view> args{"talmaris-vexholt"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  EXPECT_EQ(result.out, c.stdout_mode == Stdout::PIPE ? run_main(args, Settings{}).standard_output.joined() : "");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Streams, ClosedWithStdin,
                         ::testing::Values(ClosedCase{"Stdout", Stdout::CLOSED, false, {"demo"}},
                                           ClosedCase{"StdoutAndStderr", Stdout::CLOSED, true, {"demo"}},
                                           ClosedCase{"Stderr", Stdout::PIPE, true, {"status"}}),
                         [](const ::testing::TestParamInfo<ClosedCase>& info) { return info.param.name; });

TEST(Output, FullDeviceIsAFatalStopNamingStdout) {
  if (!has_full_device()) GTEST_SKIP() << "Windows has no device that is always full";
  const RunResult result = run({"status"}, with_stdout(Stdout::DEV_FULL));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "talmaris-vexholt: cannot write to standard output: No space left on device\n");
}

TEST(Output, FileSizeLimitIsAFatalStopNamingStdout) {
  if (!can_limit_file_size()) GTEST_SKIP() << "Windows sets no limit on the size of a process's files";
  RunOptions options = with_stdout(Stdout::REGULAR_FILE);
  options.file_size_limit = 100;
  const RunResult result = run({"demo"}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "talmaris-vexholt: cannot write to standard output: File too large\n");
  // What fits under the limit stays written.
  const std::vector<std::string_view> args{"talmaris-vexholt", "demo"};
  EXPECT_EQ(result.out, run_main(args, Settings{}).standard_output.joined().substr(0, 100));
}

// Windows' message for a broken pipe is its own: windows/program_test checks
// the failed write there.
TEST(Output, BrokenPipeIsAFatalStopNamingStdout) {
  if (!describes_errors_as_c_library()) GTEST_SKIP() << "the system's message is Windows' own";
  const RunResult result = run({"waf"}, with_stdout(Stdout::BROKEN_PIPE));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "talmaris-vexholt: cannot write to standard output: Broken pipe\n");
}

}  // namespace
}  // namespace talmaris::testing
