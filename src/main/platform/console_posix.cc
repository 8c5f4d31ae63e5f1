// The console on POSIX systems: the descriptors 1 and 2.
#include "platform/console_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <span>

#include "platform/console_platform.h"

namespace talmaris {

namespace {

void open_if_closed(int fd) {
  if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) return;
  const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd < 0 || null_fd == fd) return;
  ::dup2(null_fd, fd);
  ::close(null_fd);
}

}  // namespace

// A descriptor the parent left non-blocking (its open file description is
// shared, so its flags are not ours to change) makes a write to a full pipe
// fail with EAGAIN: a slow reader is not a failed write, and is waited for
// rather than asked again and again.
int wait_writable(int fd) {
  pollfd watched{fd, POLLOUT, 0};
  for (;;) {
    if (::poll(&watched, 1, -1) >= 0) return 0;
    if (errno != EINTR && errno != EAGAIN) return errno;
  }
}

int write_all(int fd, std::span<const std::string_view> texts, GatheredWrite gathered_write, WaitWritable wait) {
  // Where the next byte to write is: a text, and an offset in it.
  std::size_t text = 0;
  std::size_t offset = 0;
  for (;;) {
    while (text < texts.size() && offset == texts[text].size()) {
      ++text;
      offset = 0;
    }
    if (text == texts.size()) return 0;
    std::array<iovec, 64> batch;
    std::size_t count = 0;
    for (std::size_t i = text; i < texts.size() && count < batch.size(); ++i) {
      const std::string_view rest = texts[i].substr(i == text ? offset : 0);
      if (rest.empty()) continue;
      batch[count++] = iovec{const_cast<char*>(rest.data()), rest.size()};
    }
    const ssize_t written = gathered_write(fd, batch.data(), static_cast<int>(count));
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (const int error = wait(fd); error != 0) return error;
        continue;
      }
      return errno;
    }
    // Step past what was written.
    for (auto left = static_cast<std::size_t>(written); left > 0;) {
      const std::size_t step = std::min(left, texts[text].size() - offset);
      offset += step;
      left -= step;
      if (offset == texts[text].size()) {
        ++text;
        offset = 0;
      }
    }
  }
}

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

std::optional<std::string> write_standard_stream(StandardStream stream, std::span<const std::string_view> texts) {
  const int error = write_all(stream == StandardStream::STANDARD_OUTPUT ? STDOUT_FILENO : STDERR_FILENO, texts);
  if (error == 0) return std::nullopt;
  return std::string(std::strerror(error));
}

}  // namespace talmaris
