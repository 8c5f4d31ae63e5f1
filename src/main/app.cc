/*
 * Turns the argument words into one action and an exit status. The parser yields a help request, a
 * usage error or a parsed command, and run_main deals with them in that order, so bad input never
 * reaches an engine. The engine state is local to the call and is handed by reference to the
 * branch that std::visit selects. That branch prints its own report before it returns the status.
 */
#include "app.h"

#include <string>
#include <variant>

#include "cli.h"
#include "console.h"
#include "demo.h"
#include "reports.h"
#include "talmaris/engine_state.h"
#include "talmaris/html_minifier.h"
#include "talmaris/neural_waf.h"
#include "talmaris/stream_segmenter.h"
#include "talmaris/telemetry.h"

namespace talmaris {

namespace {

// Runs the branch of `command` on `state`: calls its engine, prints its
// report and returns the exit status.
int dispatch(const cli::CliCommand& command, EngineState& state) {
  // std::visit needs an overload for each alternative of CliCommand, so a command added there
  // without a branch here does not compile.
  struct Branch {
    EngineState& state;

    int operator()(const cli::Status&) const {
      print_status_banner();
      return kExitSuccess;
    }
    int operator()(const cli::Waf& waf) const {
      print(waf_report(NeuralWaf::inspect(waf.payload, waf.user_agent)));
      return kExitSuccess;
    }
    int operator()(const cli::Quarantine& quarantine) const {
      print(quarantine_report(BotQuarantine::intercept(state, quarantine.user_agent, quarantine.ip), quarantine.ip));
      return kExitSuccess;
    }
    int operator()(const cli::Ebpf&) const {
      print(ebpf_report(state.shield));
      return kExitSuccess;
    }
    int operator()(const cli::Websocket&) const {
      print(websocket_report(push_switch_stats(state)));
      return kExitSuccess;
    }
    int operator()(const cli::Splice& splice) const {
      print(splice_report(splice_transfer(splice.bytes)));
      return kExitSuccess;
    }
    int operator()(const cli::Stream& stream) const {
      print(stream_report(segment_stream(state, stream.id, stream.duration_sec)));
      return kExitSuccess;
    }
    int operator()(const cli::Minify& minify) const {
      print(minify_report(minify_html(minify.html)));
      return kExitSuccess;
    }
    int operator()(const cli::Demo&) const {
      // Built whole before printing, so a fatal stop in a step prints no
      // half transcript.
      const DemoTranscript transcript = build_demo(state);
      print(transcript.text);
      // A single failed step changes the status to kExitFatal; the transcript has been printed by
      // then either way.
      return transcript.failed_steps == 0 ? kExitSuccess : kExitFatal;
    }
    int operator()(const cli::Mcp&) const {
      print_mcp_ready();
      return kExitSuccess;
    }
  };
  return std::visit(Branch{state}, command);
}

}  // namespace

void print_greeting() { print(greeting_text()); }
void print_status_banner() { print(status_banner_text()); }
void print_mcp_ready() { print(mcp_ready_text()); }

int run_main(std::span<const std::string_view> args) {
  // Element 0 of an empty span must not be read, so an empty name stands in for it; the next line
  // guards subspan(1) for the same reason.
  const std::string program = cli::display_program_name(args.empty() ? std::string_view{} : args[0]);
  cli::ParseOutcome outcome = cli::parse_arguments(args.empty() ? args : args.subspan(1));
  if (const auto* help = std::get_if<cli::HelpRequest>(&outcome)) {
    print(cli::help_page(program, help->subcommand));
    return kExitSuccess;
  }
  if (const auto* error = std::get_if<cli::UsageError>(&outcome)) {
    print_error(cli::usage_diagnostic(program, *error));
    return kExitUsage;
  }
  // The two other alternatives have returned above, so this get cannot meet the wrong one.
  const cli::Cli parsed = std::get<cli::Cli>(std::move(outcome));
  EngineState state;
  // A command line without a subcommand is not an error: it prints the greeting and succeeds.
  if (!parsed.command) {
    print_greeting();
    return kExitSuccess;
  }
  return dispatch(*parsed.command, state);
}

}  // namespace talmaris
