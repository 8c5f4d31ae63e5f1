// End-to-end: a parent that leaves its pipe's write end non-blocking (the
// open file description is shared with the child, as some event loops leave
// it) and reads only after a pause still gets the whole report, and finds
// the descriptor's flags as it left them.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"

namespace talmaris::testing {
namespace {

struct SlowCase {
  std::string name;
  std::vector<std::string> args;

  friend void PrintTo(const SlowCase& c, std::ostream* out) { *out << c.name; }
};

// Appends what `fd` holds now to `text`; returns false at end of file.
bool drain(int fd, std::string& text) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      return false;
    } else {
      return errno == EINTR;  // EAGAIN: nothing more for now
    }
  }
}

struct SlowRun {
  RunResult result;
  int write_flags_after = 0;
};

// Runs the program with standard output on a pipe whose write end is
// non-blocking, reads nothing for a while, then reads everything. The parent
// keeps its copy of the write end open throughout, so it can look at the
// shared flags once the child has ended.
SlowRun run_with_slow_reader(const std::vector<std::string>& args) {
  int out_pipe[2], err_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  ::fcntl(out_pipe[1], F_SETFL, ::fcntl(out_pipe[1], F_GETFL) | O_NONBLOCK);
  ::fcntl(out_pipe[0], F_SETFL, ::fcntl(out_pipe[0], F_GETFL) | O_NONBLOCK);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  std::vector<std::string> storage = built_program_words(BINARY, BINARY, args);
  std::vector<char*> argv;
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, storage.front().c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(err_pipe[1]);
  if (spawned != 0) throw std::runtime_error("posix_spawn failed");

  // The pause lets the child fill the pipe and meet EAGAIN.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  SlowRun run;
  int wait_status = 0;
  for (;;) {
    drain(out_pipe[0], run.result.out);
    if (::waitpid(pid, &wait_status, WNOHANG) == pid) break;
    pollfd readable{out_pipe[0], POLLIN, 0};
    ::poll(&readable, 1, 50);
  }
  drain(out_pipe[0], run.result.out);  // what the child wrote before it ended
  while (drain(err_pipe[0], run.result.err)) {
  }
  run.result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  run.write_flags_after = ::fcntl(out_pipe[1], F_GETFL);
  for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0]}) ::close(fd);
  return run;
}

class SlowReader : public ::testing::TestWithParam<SlowCase> {};

TEST_P(SlowReader, GetsTheWholeReportAndKeepsItsFlags) {
  const std::vector<std::string>& args = GetParam().args;
  const RunResult blocking = run(args);
  ASSERT_EQ(blocking.status, 0) << blocking.err;
  ASSERT_GT(blocking.out.size(), std::size_t{65536}) << "the report must not fit in a pipe's buffer";

  const SlowRun slow = run_with_slow_reader(args);
  EXPECT_EQ(slow.result.err, "");
  EXPECT_EQ(slow.result.status, 0);
  EXPECT_EQ(slow.result.out.size(), blocking.out.size());
  EXPECT_TRUE(slow.result.out == blocking.out) << "the report differs from the one a blocking pipe gets";
  EXPECT_NE(slow.write_flags_after & O_NONBLOCK, 0) << "the program changed the parent's descriptor flags";
}

// About 100 KB of indented markup, and a user agent of the same size.
std::string large_html() {
  std::string html;
  while (html.size() < 100000) html += "<div class=\"card\">\n    <p>  Garden Chairs  </p>\n\n  </div>\n";
  return html;
}

INSTANTIATE_TEST_SUITE_P(Runs, SlowReader,
                         ::testing::Values(SlowCase{"Minify", {"minify", "--html=" + large_html()}},
                                           SlowCase{"Quarantine",
                                                    {"quarantine", "--user-agent", std::string(100000, 'a')}}),
                         [](const ::testing::TestParamInfo<SlowCase>& info) { return info.param.name; });

}  // namespace
}  // namespace talmaris::testing
