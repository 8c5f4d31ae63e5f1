// The run of the process: the runtime built, the main routine run on it, its
// output written, and the exit status. main() hands it the system's services;
// a test hands it others, to put a failure where the system cannot be made to
// fail on demand.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "app/text_pieces.h"
#include "edge/runtime.h"

namespace talmaris {

// What a run takes from its process, one function each.
struct ProcessServices {
  // Returns the command line's words, the program's name first.
  std::vector<std::string_view> (*command_line)(int argc, char** argv);
  // Builds the runtime the main routine runs on; throws RuntimeError when it
  // cannot.
  Runtime (*build_runtime)();
  // Reads the program's settings.
  Settings (*read_settings)();
  // Writes the run's standard output; throws OutputError when it cannot.
  void (*print)(const TextPieces& text);
  // Writes to standard error; failures are ignored.
  void (*print_error)(std::string_view text);
};

// Reads every setting of the program from the platform.
Settings read_settings();

// Returns the runtime of the system: a worker per logical processor, started
// when first handed work.
Runtime build_runtime();

// Returns the services of the system the program runs on.
ProcessServices system_services();

// Runs the program on main's `argc` and `argv` with `services` and returns
// its exit status: the main routine's, or EXIT_STATUS_FATAL after a fatal
// stop, whose message ("program: what") goes to standard error; a runtime
// that cannot be built or started stops it with "Failed building the
// Runtime: " and the reason, before anything else runs. Never throws: a
// failure anywhere in the run, exhausted memory included, is such a stop.
int run_process(int argc, char** argv, const ProcessServices& services);

}  // namespace talmaris
