// The main routine: parse, build the engine state, run one branch, and return
// what the run prints and its exit status. Nothing here writes to the console.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/settings.h"
#include "app/text_pieces.h"
#include "talmaris/clock.h"

namespace talmaris {

inline constexpr int EXIT_STATUS_OK = 0;
inline constexpr int EXIT_STATUS_FATAL = 1;
inline constexpr int EXIT_STATUS_USAGE = 2;

// What one run prints on each stream, and its exit status. Standard output
// is pieces, so that a report echoing a large text holds it only once.
struct RunOutput {
  TextPieces standard_output;
  std::string standard_error;
  int status = EXIT_STATUS_OK;
};

// A run's output with standard output joined into one text, as it is printed.
struct JoinedOutput {
  std::string standard_output;
  std::string standard_error;
  int status = EXIT_STATUS_OK;

  friend bool operator==(const JoinedOutput&, const JoinedOutput&) = default;
};
JoinedOutput joined(const RunOutput& output);

// Runs the program on `args` (argv[0] first) with `settings`. The status is
// 0 after a report, the greeting or a help page; 2 after a usage error, whose
// diagnostic is on standard error; 1 when the demonstration finds a failing
// engine. A fatal condition (an unusable pepper, a clock before 1970,
// exhausted memory) gives status 1, its message on standard error and nothing
// on standard output; only exhausted memory while that message is made can
// escape, as std::bad_alloc. The demonstration reads the time from `clock`.
RunOutput run_main(std::span<const std::string_view> args, const Settings& settings,
                   Clock clock = system_clock_reading);

// Returns the line that reports a fatal stop: "`program`: `message`".
std::string fatal_message(std::string_view program, std::string_view message);

}  // namespace talmaris
