// Start-up: ready the console, build the runtime, run the main routine on it,
// write what the routine produced, shut the runtime down and end with the
// routine's status. This is the only place that writes a run's output.
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/cli.h"
#include "edge/console.h"
#include "edge/runtime.h"
#include "platform/command_line.h"
#include "platform/system.h"

namespace {

void report_fatal(std::string_view program, std::string_view message) {
  talmaris::print_error(talmaris::fatal_message(program, message));
}

// Writes a run's output: its standard output in one locked write, then its
// diagnostics. Throws OutputError when standard output cannot be written.
int write_run_output(const talmaris::RunOutput& output) {
  if (!output.standard_output.empty()) talmaris::print(output.standard_output);
  if (!output.standard_error.empty()) talmaris::print_error(output.standard_error);
  return output.status;
}

}  // namespace

int main(int argc, char** argv) {
  talmaris::tune_allocator();
  talmaris::prepare_standard_streams();
  const std::vector<std::string_view> args = talmaris::command_line_arguments(argc, argv);
  const std::string program = talmaris::cli::display_program_name(args.empty() ? std::string_view{} : args[0]);

  // The runtime starts its workers when first handed work; a failure to
  // start one is the same fatal stop as a failure to build it, reported then.
  const auto report_runtime_failure = [&](const std::exception& error) {
    report_fatal(program, std::string("Failed building the Runtime: ") + error.what());
  };
  std::optional<talmaris::Runtime> runtime;
  try {
    runtime.emplace(talmaris::logical_processors());
  } catch (const std::exception& error) {
    report_runtime_failure(error);
    return talmaris::EXIT_STATUS_FATAL;
  }

  const int status = runtime->block_on([&] {
    try {
      return write_run_output(talmaris::run_main(args, talmaris::read_settings()));
    } catch (const talmaris::RuntimeError& error) {
      report_runtime_failure(error);
    } catch (const std::bad_alloc&) {
      report_fatal(program, "out of memory");
    } catch (const std::exception& error) {
      report_fatal(program, error.what());
    }
    return talmaris::EXIT_STATUS_FATAL;
  });
  runtime.reset();
  return status;
}
