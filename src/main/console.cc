#include "console.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

namespace talmaris {

namespace {

std::mutex& output_lock() {
  static std::mutex lock;
  return lock;
}

// Writes all of `text` to `fd`, resuming after partial writes and signals.
// Returns 0 or the errno of the failed write.
int write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

void open_if_closed(int fd) {
  if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) return;
  const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd < 0 || null_fd == fd) return;
  ::dup2(null_fd, fd);
  ::close(null_fd);
}

}  // namespace

void prepare_standard_streams() {
  ::signal(SIGPIPE, SIG_IGN);
  open_if_closed(STDOUT_FILENO);
  open_if_closed(STDERR_FILENO);
}

void print(std::string_view text) {
  const std::lock_guard<std::mutex> hold(output_lock());
  if (const int error = write_all(STDOUT_FILENO, text); error != 0) {
    throw OutputError(std::string("cannot write to standard output: ") + std::strerror(error));
  }
}

void print_error(std::string_view text) { write_all(STDERR_FILENO, text); }

}  // namespace talmaris
