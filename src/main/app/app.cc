/*
 * Turns one command line into a RunOutput, leaving the writing to the caller. run parses the
 * words, answers help and usage errors at once, and otherwise passes the command with a new engine
 * state to dispatch, which visits the matching branch. printed and stopped build every result
 * here, so a run fills standard output or standard error but not both. run_main encloses all this
 * in a try block and turns exceptions derived from std::exception into a fatal result.
 */
#include "app/app.h"

#include <exception>
#include <new>
#include <string>
#include <utility>
#include <variant>

#include "app/cli.h"
#include "app/demo.h"
#include "app/reports.h"
#include "talmaris/engine_state.h"
#include "talmaris/html_minifier.h"
#include "talmaris/neural_waf.h"
#include "talmaris/stream_segmenter.h"
#include "talmaris/telemetry.h"

namespace talmaris {

namespace {

// A run that prints `text` on standard output and ends with `status`.
RunOutput printed(TextPieces text, int status = EXIT_STATUS_OK) {
  return RunOutput{std::move(text), std::string(), status};
}

// A run that prints `diagnostic` on standard error and ends with `status`.
RunOutput stopped(std::string diagnostic, int status) { return RunOutput{TextPieces(), std::move(diagnostic), status}; }

// Runs the branch of `command` on `state`: calls its engine and returns its
// report. Each report is built whole, so a fatal stop thrown on the way
// leaves no half of it behind.
RunOutput dispatch(const cli::CliCommand& command, EngineState& state, const Settings& settings, Clock clock) {
  // The references are valid because the visitor lives only for the std::visit call below. Each
  // alternative needs its own overload, or the call does not compile.
  struct Branch {
    EngineState& state;
    const Settings& settings;
    Clock clock;

    RunOutput operator()(const cli::Status&) const { return printed(status_banner_text()); }
    RunOutput operator()(const cli::Waf& waf) const {
      return printed(waf_report(NeuralWaf::inspect(waf.payload, waf.user_agent)));
    }
    RunOutput operator()(const cli::Quarantine& quarantine) const {
      return printed(
          quarantine_report(BotQuarantine::intercept(state, quarantine.user_agent, quarantine.ip), quarantine.ip));
    }
    RunOutput operator()(const cli::Ebpf&) const { return printed(ebpf_report(state.shield)); }
    RunOutput operator()(const cli::Websocket&) const { return printed(websocket_report(push_switch_stats(state))); }
    RunOutput operator()(const cli::Splice& splice) const {
      return printed(splice_report(splice_transfer(splice.bytes)));
    }
    RunOutput operator()(const cli::Stream& stream) const {
      return printed(stream_report(segment_stream(state, stream.id, stream.duration_sec)));
    }
    RunOutput operator()(const cli::Minify& minify) const { return printed(minify_report(minify_html(minify.html))); }
    RunOutput operator()(const cli::Demo&) const {
      // The pepper is taken from the settings in this branch alone, so settings that ip_pepper
      // rejects do not stop the other commands.
      DemoTranscript transcript = build_demo(state, ip_pepper(settings), clock);
      // A failed step changes only the status. The transcript still goes to standard output, so
      // the reader can see which step failed.
      const int status = transcript.failed_steps == 0 ? EXIT_STATUS_OK : EXIT_STATUS_FATAL;
      return printed(std::move(transcript.text), status);
    }
    RunOutput operator()(const cli::Mcp&) const { return printed(mcp_ready_text()); }
  };
  return std::visit(Branch{state, settings, clock}, command);
}

RunOutput run(std::string_view program, std::span<const std::string_view> words, const Settings& settings,
              Clock clock) {
  cli::ParseOutcome outcome = cli::parse_arguments(words);
  if (const auto* help = std::get_if<cli::HelpRequest>(&outcome))
    return printed(cli::help_page(program, help->subcommand));
  if (const auto* error = std::get_if<cli::UsageError>(&outcome)) {
    return stopped(cli::usage_diagnostic(program, *error), EXIT_STATUS_USAGE);
  }
  // Help requests and usage errors have returned above, so this get cannot meet the wrong
  // alternative.
  const cli::Cli parsed = std::get<cli::Cli>(std::move(outcome));
  EngineState state;
  if (!parsed.command) return printed(greeting_text());
  return dispatch(*parsed.command, state, settings, clock);
}

}  // namespace

JoinedOutput joined(const RunOutput& output) {
  // Works from a const reference, so the output stays usable and its text exists twice while both
  // objects live.
  return JoinedOutput{output.standard_output.joined(), output.standard_error, output.status};
}

std::string fatal_message(std::string_view program, std::string_view message) {
  // With program "p" and message "out of memory" the result is "p: out of memory" and a line
  // break.
  std::string line(program);
  line += ": ";
  line += message;
  line += '\n';
  return line;
}

RunOutput run_main(std::span<const std::string_view> args, const Settings& settings, Clock clock) {
  // Computed ahead of the try block because both handlers need the name for their message.
  const std::string program = cli::display_program_name(args.empty() ? std::string_view{} : args[0]);
  // std::bad_alloc derives from std::exception, so its handler must come first; in the other order
  // the general one would take it and show the library's own wording.
  try {
    return run(program, args.empty() ? args : args.subspan(1), settings, clock);
  } catch (const std::bad_alloc&) {
    return stopped(fatal_message(program, "out of memory"), EXIT_STATUS_FATAL);
  } catch (const std::exception& error) {
    return stopped(fatal_message(program, error.what()), EXIT_STATUS_FATAL);
  }
}

}  // namespace talmaris
