/*
 * Writes whole texts to standard output under a process-wide lock, throwing OutputError on
 * failure, and to standard error without lock or report.
 */
#include "console.h"

#include <mutex>
#include <optional>
#include <string>

#include "console_platform.h"

namespace talmaris {

namespace {

// Built on first use, which the language makes thread-safe.
std::mutex& output_lock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

void print(std::string_view text) {
  const std::lock_guard<std::mutex> hold(output_lock());
  if (const std::optional<std::string> error = write_standard_stream(StandardStream::STANDARD_OUTPUT, text)) {
    throw OutputError("cannot write to standard output: " + *error);
  }
}

void print_error(std::string_view text) { write_standard_stream(StandardStream::STANDARD_ERROR, text); }

}  // namespace talmaris
