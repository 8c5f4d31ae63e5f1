// What the console needs from the platform; each platform defines it in its
// own file (console_posix.cc, console_windows.cc).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace talmaris {

enum class StandardStream { STANDARD_OUTPUT, STANDARD_ERROR };

// Readies the standard streams before anything else runs, so that output to
// a stream the process was started without is discarded and a reader that is
// gone is a write error, not a silent end of the process.
void prepare_standard_streams();

// Writes all of `texts`, one after the other, to `stream`, resuming after
// partial writes and waiting for a slow reader. Returns nothing when the texts
// were written, or discarded because the process has no such stream;
// otherwise the system's description of the failure. What was written before
// a failure stays written.
std::optional<std::string> write_standard_stream(StandardStream stream, std::span<const std::string_view> texts);

}  // namespace talmaris
