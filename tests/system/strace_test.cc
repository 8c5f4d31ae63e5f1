// Traces whole runs with strace -f and checks that a run touches nothing but
// its console streams: no file opened (but /dev/null, put on a closed
// standard output), no socket created, standard input never read, nothing
// written anywhere but standard output and error; and that it starts no
// thread or process, since the main routine is the runtime's only task. Each subcommand, the
// greeting, help pages and a usage error are traced with TALMARIS_IP_PEPPER
// unset and set. Skipped when strace is not installed, and in sanitizer
// builds, whose runtime reads /proc files of its own; not built where the
// tests run under an emulator, whose own calls strace would trace.
#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"

namespace talmaris::testing {
namespace {

constexpr const char* TRACED =
    "trace=open,openat,openat2,creat,socket,socketpair,read,readv,pread64,preadv,preadv2,write,writev,pwrite64,"
    "pwritev,pwritev2,clone,clone3,fork,vfork";

// One traced system call: its name and the text of its arguments.
struct Call {
  std::string name;
  std::string args;
};

// Returns the calls of an strace -f log (the first line of a call that was
// interrupted, "<unfinished ...>", still names it with its first arguments).
std::vector<Call> calls_in(const std::string& log) {
  static const std::regex LINE(R"(^[0-9]+ +([a-z0-9_]+)\((.*)$)");
  std::vector<Call> calls;
  std::size_t start = 0;
  while (start < log.size()) {
    std::size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(start, end - start);
    std::smatch match;
    if (std::regex_match(line, match, LINE)) calls.push_back({match[1], match[2]});
    start = end + 1;
  }
  return calls;
}

// True for the opens the dynamic loader makes to map shared libraries, which
// only a dynamically linked build has (the shipped program is static).
bool is_loader_open(const Call& call) {
  static const std::regex LIBRARY(
      R"re(^(AT_FDCWD, )?"(/etc/ld\.so\.cache|[^"]*\.so(\.[0-9]+)*)", O_RDONLY\|O_CLOEXEC\)?.*)re");
  return std::regex_match(call.args, LIBRARY);
}

struct TraceCase {
  std::string name;
  std::vector<std::string> args;
  int status;
  Stdout stdout_mode = Stdout::PIPE;

  friend void PrintTo(const TraceCase& run, std::ostream* out) { *out << run.name; }
};

class Trace : public ::testing::TestWithParam<std::tuple<TraceCase, bool>> {};

TEST_P(Trace, TouchesNothingButTheConsole) {
#ifdef TALMARIS_SANITIZED
  GTEST_SKIP() << "the sanitizer runtime opens files of its own";
#endif
  const std::optional<std::string> strace = find_on_path("strace");
  if (!strace) GTEST_SKIP() << "strace is not installed";
  const auto& [run, peppered] = GetParam();

  const TempDir directory;
  const std::string log = directory / "log";
  std::vector<std::string> args{"-f", "-qq", "-o", log, "-e", TRACED, "--", BINARY};
  args.insert(args.end(), run.args.begin(), run.args.end());
  RunOptions options{.stdout_mode = run.stdout_mode};
  if (peppered) options.pepper = "operator-secret";
  const RunResult result = run_program(*strace, args, options);
  const std::string trace = read_file(log);
  ASSERT_EQ(result.status, run.status) << result.err << trace;
  const std::vector<Call> calls = calls_in(trace);
  ASSERT_FALSE(calls.empty()) << "strace recorded nothing: " << trace;

  bool null_opened = false;
  for (const Call& call : calls) {
    const std::string line = call.name + "(" + call.args;
    if (call.name == "open" || call.name == "openat" || call.name == "openat2" || call.name == "creat") {
      if (run.stdout_mode == Stdout::CLOSED && call.args.starts_with("AT_FDCWD, \"/dev/null\", ")) {
        null_opened = true;
        continue;
      }
      EXPECT_TRUE(is_loader_open(call)) << "opened a file: " << line;
    } else if (call.name.starts_with("clone") || call.name.ends_with("fork")) {
      ADD_FAILURE() << "started a thread or process: " << line;
    } else if (call.name == "socket" || call.name == "socketpair") {
      ADD_FAILURE() << "created a socket: " << line;
    } else if (call.name.starts_with("read") || call.name.starts_with("pread")) {
      EXPECT_FALSE(call.args.starts_with("0,")) << "read standard input: " << line;
    } else {
      EXPECT_TRUE(call.args.starts_with("1,") || call.args.starts_with("2,")) << "wrote elsewhere: " << line;
    }
  }
  if (run.stdout_mode == Stdout::CLOSED) {
    EXPECT_TRUE(null_opened) << trace;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Trace,
    ::testing::Combine(::testing::Values(TraceCase{"Greeting", {}, 0}, TraceCase{"Status", {"status"}, 0},
                                         TraceCase{"Waf", {"waf", "-p", "x", "-u", "sqlmap"}, 0},
                                         TraceCase{"Quarantine", {"quarantine"}, 0}, TraceCase{"Ebpf", {"ebpf"}, 0},
                                         TraceCase{"Websocket", {"websocket"}, 0}, TraceCase{"Splice", {"splice"}, 0},
                                         TraceCase{"Stream", {"stream"}, 0}, TraceCase{"Minify", {"minify"}, 0},
                                         TraceCase{"Demo", {"demo"}, 0}, TraceCase{"Mcp", {"mcp"}, 0},
                                         TraceCase{"Help", {"--help"}, 0},
                                         TraceCase{"SubcommandHelp", {"help", "waf"}, 0},
                                         TraceCase{"UsageError", {"qua"}, 2},
                                         TraceCase{"DemoStdoutClosed", {"demo"}, 0, Stdout::CLOSED},
                                         TraceCase{"UsageErrorStdoutClosed", {"splice", "-b", "x"}, 2, Stdout::CLOSED}),
                       ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<TraceCase, bool>>& info) {
      return std::get<0>(info.param).name + (std::get<1>(info.param) ? "Peppered" : "Unpeppered");
    });

}  // namespace
}  // namespace talmaris::testing
