// Runs the built program as a child process and captures what it does.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace talmaris::testing {

// Where the child's standard output goes.
enum class Stdout { PIPE, CLOSED, DEV_FULL, BROKEN_PIPE };

struct RunOptions {
  Stdout stdout_mode = Stdout::PIPE;
  std::optional<std::string> pepper{};  // TALMARIS_IP_PEPPER; unset when absent
  bool keep_stdin_open = false;         // a pipe nobody writes to, instead of /dev/null
  std::optional<std::string> argv0{};   // the name the program is run under; the binary's path when absent
};

// Returns the path of `name` found on PATH, or nothing.
inline std::optional<std::string> find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path == nullptr ? "/usr/bin:/bin" : path;
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    std::string candidate(rest.substr(0, colon));
    rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
    if (candidate.empty()) continue;
    candidate += '/';
    candidate += name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// Options that differ from the defaults in one respect.
inline RunOptions with_stdout(Stdout mode) {
  RunOptions options;
  options.stdout_mode = mode;
  return options;
}
inline RunOptions with_pepper(std::string pepper) {
  RunOptions options;
  options.pepper = std::move(pepper);
  return options;
}
inline RunOptions with_stdin_open() {
  RunOptions options;
  options.keep_stdin_open = true;
  return options;
}

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or 128 + signal
};

inline RunResult run_program(const std::string& binary, const std::vector<std::string>& args,
                             const RunOptions& options = {}) {
  int out_pipe[2], err_pipe[2], in_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0 || pipe(in_pipe) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.keep_stdin_open) {
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  switch (options.stdout_mode) {
    case Stdout::PIPE:
    case Stdout::BROKEN_PIPE: posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1); break;
    case Stdout::CLOSED: posix_spawn_file_actions_addclose(&actions, 1); break;
    case Stdout::DEV_FULL: posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0); break;
  }
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1], in_pipe[0], in_pipe[1]}) {
    posix_spawn_file_actions_addclose(&actions, fd);
  }
  if (options.stdout_mode == Stdout::BROKEN_PIPE) close(out_pipe[0]);  // the reader is gone before the run

  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "TALMARIS_IP_PEPPER=", 19) != 0) environment.emplace_back(*entry);
  }
  if (options.pepper) environment.push_back("TALMARIS_IP_PEPPER=" + *options.pepper);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  std::vector<std::string> argv_storage{options.argv0.value_or(binary)};
  argv_storage.insert(argv_storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_storage) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out_pipe[1]);
  close(err_pipe[1]);
  close(in_pipe[0]);
  if (spawned != 0) throw std::runtime_error("posix_spawn: " + std::string(std::strerror(spawned)));

  RunResult result;
  std::vector<pollfd> fds;
  if (options.stdout_mode != Stdout::BROKEN_PIPE) fds.push_back({out_pipe[0], POLLIN, 0});
  fds.push_back({err_pipe[0], POLLIN, 0});
  while (!fds.empty()) {
    poll(fds.data(), fds.size(), -1);
    for (std::size_t i = 0; i < fds.size();) {
      if (fds[i].revents == 0) {
        ++i;
        continue;
      }
      char buffer[65536];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (fds[i].fd == err_pipe[0] ? result.err : result.out).append(buffer, static_cast<std::size_t>(n));
        ++i;
      } else {
        close(fds[i].fd);
        fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  close(in_pipe[1]);
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  return result;
}

// The built program, as CMake names it.
inline const std::string BINARY = TALMARIS_BINARY;

// Runs the built program with `args`.
inline RunResult run(const std::vector<std::string>& args, const RunOptions& options = {}) {
  return run_program(BINARY, args, options);
}

}  // namespace talmaris::testing
