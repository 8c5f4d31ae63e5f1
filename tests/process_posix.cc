// Runs the built program on Linux: posix_spawn, with pipes on its streams.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "process.h"

// POSIX leaves this declaration to the program; no standard header has to provide it.
extern char** environ;

namespace talmaris::testing {

std::optional<std::string> find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path == nullptr ? "/usr/bin:/bin" : path;
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    // With no colon left, substr takes the whole rest. "/a::/b" gives "/a", an empty entry that is
    // skipped, and "/b".
    std::string candidate(rest.substr(0, colon));
    rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
    if (candidate.empty()) continue;
    candidate += '/';
    candidate += name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

bool can_pass_arguments(const std::vector<std::string>&) { return true; }

RunResult run_program(const std::string& binary, const std::vector<std::string>& args, const RunOptions& options) {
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
    case Stdout::READ_ONLY: posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_RDONLY, 0); break;
    case Stdout::DEV_FULL: posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0); break;
  }
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  // The child performs these actions in the order they were added, so the closes must follow the
  // dup2 calls. If the child kept in_pipe[1], it would be a writer of its own standard input and
  // could never see its end.
  for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1], in_pipe[0], in_pipe[1]}) {
    posix_spawn_file_actions_addclose(&actions, fd);
  }
  if (options.stdout_mode == Stdout::BROKEN_PIPE) close(out_pipe[0]);  // the reader is gone before the run

  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // The 19 characters include the "=", so only this exact variable is dropped. An inherited
    // value would otherwise reach runs that ask for none.
    if (std::strncmp(*entry, "TALMARIS_IP_PEPPER=", 19) != 0) environment.emplace_back(*entry);
  }
  if (options.pepper) environment.push_back("TALMARIS_IP_PEPPER=" + *options.pepper);
  std::vector<char*> envp;
  // Pointers are taken only once the vector is complete, since growing it could move the strings.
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
  // The parent must give up its copies of the write ends, or the reads below would never reach the
  // end of the stream.
  close(out_pipe[1]);
  close(err_pipe[1]);
  close(in_pipe[0]);
  // posix_spawn returns the error number instead of setting errno.
  if (spawned != 0) throw std::runtime_error("posix_spawn: " + std::string(std::strerror(spawned)));

  RunResult result;
  std::vector<pollfd> fds;
  if (options.stdout_mode != Stdout::BROKEN_PIPE) fds.push_back({out_pipe[0], POLLIN, 0});
  fds.push_back({err_pipe[0], POLLIN, 0});
  // Both streams are drained together: reading one to its end first could hang once the child
  // fills the other pipe and blocks.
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
        // The index stays put, because erasing moves the next entry into this slot.
        fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  // Held open until both outputs have ended, so a child given the pipe as its input sees no end of
  // file while it writes.
  close(in_pipe[1]);
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  // A child killed by SIGPIPE, signal 13 on Linux, gives 141.
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  return result;
}

}  // namespace talmaris::testing
