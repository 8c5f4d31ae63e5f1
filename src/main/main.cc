// Start-up: ready the console, build the runtime, run the main routine on it,
// shut it down and end with the routine's status.
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app.h"
#include "cli.h"
#include "command_line.h"
#include "console.h"
#include "runtime.h"
#include "system.h"

namespace {

void report_fatal(std::string_view program, std::string_view message) {
  talmaris::print_error(std::string(program) + ": " + std::string(message) + "\n");
}

}  // namespace

int main(int argc, char** argv) {
  talmaris::tune_allocator();
  talmaris::prepare_standard_streams();
  const std::vector<std::string_view> args = talmaris::command_line_arguments(argc, argv);
  const std::string program = talmaris::cli::display_program_name(args.empty() ? std::string_view{} : args[0]);

  std::optional<talmaris::Runtime> runtime;
  try {
    runtime.emplace(talmaris::logical_processors());
  } catch (const std::exception& error) {
    report_fatal(program, std::string("Failed building the Runtime: ") + error.what());
    return talmaris::kExitFatal;
  }

  const int status = runtime->block_on([&] {
    try {
      return talmaris::run_main(args);
    } catch (const std::bad_alloc&) {
      report_fatal(program, "out of memory");
    } catch (const std::exception& error) {
      report_fatal(program, error.what());
    }
    return talmaris::kExitFatal;
  });
  runtime.reset();
  return status;
}
