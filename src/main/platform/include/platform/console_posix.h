// The POSIX console's write loop, with the system calls it makes as
// parameters, so that a test can hand it the answers a system gives.
#pragma once

#include <sys/types.h>
#include <sys/uio.h>

#include <span>
#include <string_view>

namespace talmaris {

// A gathering write with writev's contract.
using GatheredWrite = ssize_t (*)(int fd, const iovec* pieces, int count);
// A wait until `fd` can take more bytes; returns 0, or the errno of a failed
// wait.
using WaitWritable = int (*)(int fd);

// Waits with poll(2), resuming after signals.
int wait_writable(int fd);

// Writes all of `texts` to `fd` in order, in as few calls of `gathered_write`
// as it takes, resuming after partial writes and after calls a signal
// interrupted (EINTR), and, when `fd` is non-blocking and full (EAGAIN),
// calling `wait` before each new try. Returns 0, or the errno of the call
// that failed otherwise; what was written before stays written.
int write_all(int fd, std::span<const std::string_view> texts, GatheredWrite gathered_write = ::writev,
              WaitWritable wait = wait_writable);

}  // namespace talmaris
