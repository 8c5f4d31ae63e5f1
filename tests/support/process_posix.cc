// Runs the built program on Linux: posix_spawn, with pipes on its streams.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "child_process.h"

// Turns a set of run options into a child's descriptors, environment and argument list, starts it,
// and collects its output and status. run_program first queues file actions that the child carries
// out in order, then spawns under a temporary file size limit, drains the pipes until they end,
// and only then waits for the child. Output sent to a regular file bypasses the pipes and is read
// back after the wait. The small functions before it answer what this platform offers.
extern char** environ;

namespace talmaris::testing {

// Takes one directory off the front of `rest` per round, so the first match in PATH order wins.
// With "/a::/b" the candidates are "/a", an empty one that is skipped, and "/b". An unset PATH
// falls back to two standard directories, while an empty one finds nothing.
std::optional<std::string> find_on_path(const std::string& name) {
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

// Does not measure the list: one beyond the kernel's limit makes posix_spawn fail, and run_program
// then throws.
bool can_pass_arguments(const std::vector<std::string>&) { return true; }

bool can_limit_file_size() { return true; }

bool has_full_device() { return true; }

bool describes_errors_as_c_library() { return true; }

std::optional<int> thread_count() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The label is 8 characters long and stoi skips the blank after it, so "Threads:\t4" gives 4.
    if (line.starts_with("Threads:")) return std::stoi(line.substr(8));
  }
  return std::nullopt;
}

namespace {

// A new empty file in the temporary directory, open for reading and writing,
// removed with its descriptor.
class ScratchFile {
 public:
  ScratchFile() {
    const char* directory = std::getenv("TMPDIR");
    std::string pattern =
        std::string(directory != nullptr && *directory != '\0' ? directory : "/tmp") + "/talmaris-stdout-XXXXXX";
    // mkstemp overwrites the six X's in place, so the pattern has to be a writable string.
    fd_ = mkstemp(pattern.data());
    if (fd_ < 0) throw std::runtime_error("mkstemp: " + std::string(std::strerror(errno)));
    // The name goes at once, but the file lives on until the last descriptor to it is closed, so
    // nothing is left behind even if the test dies.
    unlink(pattern.c_str());
  }
  ~ScratchFile() { close(fd_); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  int fd() const { return fd_; }

  // Returns all the file holds.
  std::string contents() const {
    std::string text;
    char buffer[65536];
    for (off_t offset = 0;;) {
      // The child's descriptor shares its file offset with this one, so after the run it stands
      // where the child stopped writing. pread takes its own offset and still reads from the
      // start.
      const ssize_t n = pread(fd_, buffer, sizeof buffer, offset);
      if (n <= 0) return text;
      text.append(buffer, static_cast<std::size_t>(n));
      offset += n;
    }
  }

 private:
  int fd_ = -1;
};

// Sets the soft limit on file sizes to `limit` and restores the previous one
// when it goes out of scope. posix_spawn takes no limits, so the child
// inherits the one in force when it is started; the parent writes no file
// meanwhile.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::optional<std::uint64_t> limit) : active_(limit.has_value()) {
    if (!active_) return;
    if (getrlimit(RLIMIT_FSIZE, &previous_) != 0) throw std::runtime_error("getrlimit");
    rlimit lowered = previous_;
    // Only the soft limit changes. Lowering the hard one could not be undone by an unprivileged
    // process, and the destructor has to restore the old value.
    lowered.rlim_cur = static_cast<rlim_t>(*limit);
    if (setrlimit(RLIMIT_FSIZE, &lowered) != 0) throw std::runtime_error("setrlimit");
  }
  ~FileSizeLimit() {
    if (active_) setrlimit(RLIMIT_FSIZE, &previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  bool active_;
  rlimit previous_{};
};

}  // namespace

RunResult run_program(const std::string& binary, const std::vector<std::string>& args, const RunOptions& options) {
  int out_pipe[2], err_pipe[2], in_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0 || pipe(in_pipe) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  switch (options.stdin_mode) {
    case Stdin::NULL_DEVICE: posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0); break;
    case Stdin::OPEN_PIPE: posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0); break;
    case Stdin::CLOSED: posix_spawn_file_actions_addclose(&actions, 0); break;
  }
  std::optional<ScratchFile> scratch;
  switch (options.stdout_mode) {
    case Stdout::PIPE:
    case Stdout::BROKEN_PIPE: posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1); break;
    case Stdout::CLOSED: posix_spawn_file_actions_addclose(&actions, 1); break;
    case Stdout::READ_ONLY: posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_RDONLY, 0); break;
    case Stdout::DEV_FULL: posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0); break;
    case Stdout::REGULAR_FILE:
      scratch.emplace();
      // The copy to descriptor 1 must come before the close, since the actions run in the order
      // they were added.
      posix_spawn_file_actions_adddup2(&actions, scratch->fd(), 1);
      posix_spawn_file_actions_addclose(&actions, scratch->fd());
      break;
  }
  if (options.stderr_closed) {
    posix_spawn_file_actions_addclose(&actions, 2);
  } else {
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  }
  // Queued after the copies onto 0, 1 and 2, so the child keeps just those. Otherwise it would
  // hold spare pipe ends, among them the write end of its own standard input.
  for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1], in_pipe[0], in_pipe[1]}) {
    posix_spawn_file_actions_addclose(&actions, fd);
  }
  if (options.stdout_mode == Stdout::BROKEN_PIPE) close(out_pipe[0]);  // the reader is gone before the run

  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // The 19 characters include the "=", so only this exact name is dropped. A pepper set for the
    // test runner thus never reaches a child whose options give none.
    if (std::strncmp(*entry, "TALMARIS_IP_PEPPER=", 19) != 0) environment.emplace_back(*entry);
  }
  if (options.pepper) environment.push_back("TALMARIS_IP_PEPPER=" + *options.pepper);
  environment.insert(environment.end(), options.environment.begin(), options.environment.end());
  std::vector<char*> envp;
  // These pointers lead into the strings of `environment`, which must not grow or change from here
  // until the spawn.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  // The first word is only the name the child sees; the file that is started is still `binary`.
  std::vector<std::string> argv_storage{options.argv0.value_or(binary)};
  argv_storage.insert(argv_storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_storage) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // The child starts with the default action of a signal the test runner may
  // ignore and the program must not: exceeding the file size limit.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // Without this flag posix_spawn ignores the signal set given above.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  int spawned = 0;
  {
    const FileSizeLimit limit(options.file_size_limit);
    spawned = posix_spawn(&pid, binary.c_str(), &actions, &attributes, argv.data(), envp.data());
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to drop its copies of the write ends, or the reads below would never meet the
  // end of the output.
  close(out_pipe[1]);
  close(err_pipe[1]);
  close(in_pipe[0]);
  // posix_spawn returns its error number instead of setting errno.
  if (spawned != 0) throw std::runtime_error("posix_spawn: " + std::string(std::strerror(spawned)));

  RunResult result;
  std::vector<pollfd> fds;
  if (options.stdout_mode != Stdout::BROKEN_PIPE) fds.push_back({out_pipe[0], POLLIN, 0});
  fds.push_back({err_pipe[0], POLLIN, 0});
  // Both streams are drained together, because a child blocked on one full pipe would never finish
  // the other. A hang-up also sets revents, and the read then returns 0, which retires the
  // descriptor. After an erase the next entry slides into place `i`, so the index stays.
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
  // Held open until the output has ended, so a child reading from the open pipe sees no end of
  // input while it runs.
  close(in_pipe[1]);
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  // A child that exits with 3 gives 3; one killed by SIGPIPE, signal 13, gives 141.
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  if (scratch) result.out = scratch->contents();
  return result;
}

}  // namespace talmaris::testing
