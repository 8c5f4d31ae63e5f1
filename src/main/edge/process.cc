#include "edge/process.h"

#include <exception>
#include <new>
#include <string>

#include "app/app.h"
#include "app/cli.h"
#include "edge/console.h"
#include "edge/runtime.h"
#include "platform/command_line.h"
#include "platform/settings.h"
#include "platform/system.h"

namespace talmaris {

namespace {

// Writes a run's output: its standard output in one locked write, then its
// diagnostics. Throws OutputError when standard output cannot be written.
int write_run_output(const ProcessServices& services, const RunOutput& output) {
  if (!output.standard_output.empty()) services.print(output.standard_output);
  if (!output.standard_error.empty()) services.print_error(output.standard_error);
  return output.status;
}

// Writes the message of a fatal stop. When memory is too short to make it,
// writes it as pieces that need none.
void report_fatal(const ProcessServices& services, std::string_view program, std::string_view message) {
  try {
    services.print_error(fatal_message(program, message));
  } catch (const std::bad_alloc&) {
    for (const std::string_view piece : {program, std::string_view(": "), message, std::string_view("\n")}) {
      services.print_error(piece);
    }
  }
}

// Runs the program, reporting any failure of the run as a fatal stop of
// `program`. `program` is the name known so far, refined once the command
// line is read.
int run(int argc, char** argv, const ProcessServices& services, std::string& program) {
  const std::vector<std::string_view> args = services.command_line(argc, argv);
  program = cli::display_program_name(args.empty() ? std::string_view{} : args[0]);
  // The runtime starts its workers when first handed work, so a worker that
  // cannot be started is the same stop as a runtime that cannot be built.
  try {
    Runtime runtime = services.build_runtime();
    return runtime.block_on([&] { return write_run_output(services, run_main(args, services.read_settings())); });
  } catch (const RuntimeError& error) {
    report_fatal(services, program, std::string("Failed building the Runtime: ") + error.what());
    return EXIT_STATUS_FATAL;
  }
}

}  // namespace

Runtime build_runtime() { return Runtime(logical_processors()); }

Settings read_settings() { return Settings{read_setting(IP_PEPPER_SETTING)}; }

ProcessServices system_services() {
  return ProcessServices{command_line_arguments, build_runtime, read_settings, print, print_error};
}

int run_process(int argc, char** argv, const ProcessServices& services) {
  // The name the program was run under, once the command line is read;
  // until then, and when it cannot be made, the program's own.
  std::string program;
  try {
    return run(argc, argv, services, program);
  } catch (const std::bad_alloc&) {
    report_fatal(services, program.empty() ? cli::PROGRAM_NAME : std::string_view(program), "out of memory");
  } catch (const std::exception& error) {
    report_fatal(services, program.empty() ? cli::PROGRAM_NAME : std::string_view(program), error.what());
  }
  return EXIT_STATUS_FATAL;
}

}  // namespace talmaris
