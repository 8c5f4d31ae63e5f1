// The POSIX console's write loop, with the system call it makes as a
// parameter, so that a test can hand it the failures a system gives.
#pragma once

#include <sys/types.h>
#include <sys/uio.h>

#include <span>
#include <string_view>

namespace talmaris {

// A gathering write with writev's contract.
using GatheredWrite = ssize_t (*)(int fd, const iovec* pieces, int count);

// Writes all of `texts` to `fd` in order, in as few calls of `gathered_write`
// as it takes, resuming after partial writes and after calls a signal
// interrupted (EINTR), and waiting until `fd` can take more when it is
// non-blocking and full (EAGAIN). Returns 0, or the errno of the call that
// failed otherwise; what was written before stays written.
int write_all(int fd, std::span<const std::string_view> texts, GatheredWrite gathered_write = ::writev);

}  // namespace talmaris
