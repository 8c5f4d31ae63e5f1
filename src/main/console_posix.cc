// The console on POSIX systems: the descriptors 1 and 2.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console.h"
#include "console_platform.h"

namespace talmaris {

namespace {

// Waits until `fd` can take more bytes. A descriptor the parent left
// non-blocking (its open file description is shared, so its flags are not
// ours to change) makes a write to a full pipe fail with EAGAIN: a slow reader
// is not a failed write. Returns 0 or the errno of a failed wait.
int wait_writable(int fd) {
  pollfd watched{fd, POLLOUT, 0};
  for (;;) {
    if (::poll(&watched, 1, -1) >= 0) return 0;
    if (errno != EINTR && errno != EAGAIN) return errno;
  }
}

// Writes all of `text` to `fd`, resuming after partial writes and signals
// and waiting out a full non-blocking descriptor. Returns 0 or the errno of
// the failed write.
int write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (const int error = wait_writable(fd); error != 0) return error;
        continue;
      }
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

// Ignores SIGPIPE and SIGXFSZ, so that a closed pipe or a file grown to the
// size limit is reported as a write error instead of killing the process
// silently, and puts /dev/null on a closed standard output or error, so that
// output to it is discarded and no descriptor opened later can take its
// number.
void prepare_standard_streams() {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  open_if_closed(STDOUT_FILENO);
  open_if_closed(STDERR_FILENO);
}

std::optional<std::string> write_standard_stream(StandardStream stream, std::string_view text) {
  const int error = write_all(stream == StandardStream::STANDARD_OUTPUT ? STDOUT_FILENO : STDERR_FILENO, text);
  if (error == 0) return std::nullopt;
  return std::string(std::strerror(error));
}

}  // namespace talmaris
