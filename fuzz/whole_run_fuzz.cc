// A whole run of the program, through run_main as the process calls it. The
// first input byte picks the pepper setting (unset, set but empty, or one of
// two peppers), the next eight the clock's reading (a signed count of its
// ticks from 1970, the first byte the most significant), and the rest, split
// at NUL bytes, are the words after the program's name (none when nothing is
// left). Inputs of up to LONGEST_TEXT bytes are read: the grammar echoes 64
// characters of a word, and the engines work a character or a block at a
// time, so longer words only cost.
//
// Whatever they are, the run ends with status 0, 1 or 2, and every line it
// prints on either stream is well-formed UTF-8 without a control character
// other than tab, ending in one line feed; minify's output line, which is the
// HTML given, minified, is the one exception. A usage error prints its
// diagnostic on standard error and nothing on standard output. A fatal stop
// (the demonstration with a pepper set but empty, or a clock before 1970)
// prints one line on standard error and nothing on standard output. Every
// other run prints nothing on standard error, and on standard output the
// help page, the greeting or its subcommand's report: that report's lines as
// written here from the values the command line gave and the engine
// returned, each echoed value escaped by the README's rule. The
// demonstration passes every step, whatever the clock, and prints the same
// transcript as under the default pepper at 1970 but for the pseudonym line,
// which holds the pepper's hashes.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/app.h"
#include "app/cli.h"
#include "app/demo.h"
#include "app/reports.h"
#include "app/settings.h"
#include "fuzz_support.h"
#include "internal/sha256.h"
#include "talmaris/access_log_vault.h"
#include "talmaris/clock.h"
#include "talmaris/engine_state.h"
#include "talmaris/html_minifier.h"
#include "talmaris/neural_waf.h"
#include "talmaris/stream_segmenter.h"
#include "talmaris/telemetry.h"

namespace {

using namespace talmaris;
using namespace talmaris::fuzz;

constexpr std::string_view ARGV0 = "/usr/bin/talmaris-vexholt";
constexpr std::string_view PROGRAM = "talmaris-vexholt";

// The reading the clock below gives; set before each run.
ClockReading reading;
ClockReading fuzz_clock() { return reading; }
ClockReading epoch_clock() { return ClockReading(); }

Settings pepper_setting(unsigned char choice) {
  switch (choice % 4) {
    case 0: return Settings{};
    case 1: return Settings{std::string()};
    case 2: return Settings{std::string("p")};
    default: return Settings{std::string("a longer pepper, \xff and all")};
  }
}

// Escapes a value the command line gave, by the README's rule: a tab is
// kept, a line feed is written \n, a carriage return \r, and every other
// control character \u{XX} in lower-case hex without padding. The grammar
// takes only well-formed UTF-8.
std::string reference_escape(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const std::optional<Decoded> next = decode_utf8(text);
    FUZZ_CHECK(next.has_value(), "an ill-formed value was accepted: " + printable(text));
    const char32_t c = next->code_point;
    if (c == U'\n') {
      out += "\\n";
    } else if (c == U'\r') {
      out += "\\r";
    } else if (c != U'\t' && is_control(c)) {
      char escape[16];
      std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(c));
      out += escape;
    } else {
      out += text.substr(0, next->length);
    }
    text.remove_prefix(next->length);
  }
  return out;
}

// True when every line of `text` is well-formed UTF-8 without a control
// character other than tab and ends in a line feed.
bool clean_lines(std::string_view text) { return (text.empty() || text.ends_with('\n')) && clean_text(text); }

std::string separator_line() { return std::string(80, '=') + "\n"; }

std::string_view score_text(std::string_view classification) {
  if (classification == PROMPT_INJECTION_LABEL) return "0.95";
  if (classification == SCANNER_AGENT_LABEL || classification == SQL_INJECTION_LABEL) return "0.90";
  if (classification == PATH_TRAVERSAL_LABEL || classification == CROSS_SITE_SCRIPTING_LABEL) return "0.85";
  FUZZ_CHECK(classification == CLEAN_TRAFFIC_LABEL, "unknown class " + printable(classification));
  return "0.02";
}

// The demonstration's line that shows the access log's hashes, up to its
// line feed.
constexpr std::string_view PSEUDONYM_LINE = "    [PASSED] Raw IP pseudonymized to: ";

// Returns `transcript` with the text after PSEUDONYM_LINE on its line cut,
// and puts that text in `hashes`.
std::string without_hashes(std::string_view transcript, std::string& hashes) {
  const std::size_t start = transcript.find(PSEUDONYM_LINE);
  FUZZ_CHECK(start != std::string_view::npos, "no pseudonym line");
  const std::size_t from = start + PSEUDONYM_LINE.size();
  const std::size_t end = transcript.find('\n', from);
  hashes = std::string(transcript.substr(from, end - from));
  std::string rest(transcript.substr(0, from));
  rest += transcript.substr(end);
  return rest;
}

// The demonstration under the default pepper at 1970, without its hashes.
const std::string& base_transcript() {
  static const std::string base = [] {
    const std::string_view args[] = {ARGV0, "demo"};
    const JoinedOutput output = joined(run_main(args, Settings{}, epoch_clock));
    FUZZ_CHECK(output.status == EXIT_STATUS_OK && output.standard_error.empty());
    const std::string& text = output.standard_output;
    // Every step opens with its header, in order, and passes.
    const std::string total = std::to_string(demo_step_count());
    std::size_t at = 0;
    for (std::size_t step = 1; step <= demo_step_count(); ++step) {
      const std::string header = "\n--> [SUB-ENGINE " + std::to_string(step) + "/" + total + "] ";
      at = text.find(header, at);
      FUZZ_CHECK(at != std::string::npos, header);
      at = text.find('\n', at + 1);
      FUZZ_CHECK(text.compare(at, 14, "\n    [PASSED] ") == 0, printable(text.substr(at)));
    }
    FUZZ_CHECK(text.find("[FAILED]") == std::string::npos);
    FUZZ_CHECK(text.ends_with(separator_line() + "   ALL " + total +
                              " EDGE DEFENSE SUB-ENGINES VERIFIED 100% OPERATIONAL (Zero Failures)\n"
                              "   Talmaris Vexholt is Certified Production Ready\n" +
                              separator_line() + "\n"),
               printable(text));
    std::string hashes;
    return without_hashes(text, hashes);
  }();
  return base;
}

void check_demo(const JoinedOutput& output, const Settings& settings) {
  if (settings.ip_pepper && settings.ip_pepper->empty()) {
    FUZZ_CHECK(output.status == EXIT_STATUS_FATAL && output.standard_output.empty());
    FUZZ_CHECK(output.standard_error.starts_with(std::string(PROGRAM) + ": " + std::string(IP_PEPPER_SETTING) +
                                                 " is set but empty"),
               printable(output.standard_error));
    return;
  }
  if (reading.time_since_epoch().count() < 0) {
    FUZZ_CHECK(output.status == EXIT_STATUS_FATAL && output.standard_output.empty());
    FUZZ_CHECK(output.standard_error ==
                   std::string(PROGRAM) + ": the system clock reads a time before 1970-01-01T00:00:00 UTC\n",
               printable(output.standard_error));
    return;
  }
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(reading.time_since_epoch()).count();
  if (seconds > 253'402'300'799) {
    // Only a clock that counts coarser than nanoseconds in 64 bits gets here.
    FUZZ_CHECK(output.status == EXIT_STATUS_FATAL && output.standard_output.empty());
    FUZZ_CHECK(output.standard_error.starts_with(std::string(PROGRAM) + ": the time "));
    return;
  }
  FUZZ_CHECK(output.status == EXIT_STATUS_OK && output.standard_error.empty(), printable(output.standard_error));
  std::string hashes;
  FUZZ_CHECK(without_hashes(output.standard_output, hashes) == base_transcript(), printable(output.standard_output));
  const std::string pepper = settings.ip_pepper ? *settings.ip_pepper : std::string(IP_PEPPER_DEFAULT);
  const std::string pseudonym = hex_of(sha256({DEMO_CLIENT_IP, pepper}));
  const std::string merkle = hex_of(sha256({pseudonym, DEMO_LOG_PATH, std::to_string(DEMO_LOG_STATUS)}));
  FUZZ_CHECK(hashes == pseudonym.substr(0, 16) + " (Merkle Hash: " + merkle + ")", hashes);
}

// Returns the report `command` must print, written here from its values and
// what its engine returns.
struct ExpectedReport {
  std::string operator()(const cli::Status&) const { return status_banner_text(); }
  std::string operator()(const cli::Waf& waf) const {
    const WafVerdict verdict = NeuralWaf::inspect(waf.payload, waf.user_agent);
    std::string out = separator_line() + "  NEURAL WAF PACKET VERDICT\n" + separator_line();
    out += "  Decision                : " + std::string(verdict.blocked ? "[BLOCKED]" : "[ALLOWED]") + "\n";
    out += "  Threat Score            : " + std::string(score_text(verdict.classification)) + " / 1.00\n";
    out += "  Attack Classification   : " + verdict.classification + "\n";
    out += "  Prompt Injection        : " + std::string(verdict.prompt_injection ? "YES (QUARANTINED)" : "NO") + "\n";
    out += "  Execution Latency       : 140 microseconds\n" + separator_line();
    return out;
  }
  std::string operator()(const cli::Quarantine& quarantine) const {
    EngineState state;
    const BotVerdict verdict = BotQuarantine::intercept(state, quarantine.user_agent, quarantine.ip);
    std::string out = "[AI BOT INTERCEPTOR] Status for IP " + reference_escape(quarantine.ip) + ":\n";
    out += "  Bot User-Agent : " + reference_escape(quarantine.user_agent) + "\n";
    out += "  JA4 Fingerprint: " + verdict.ja4_fingerprint + "\n";
    out += "  Quarantine Gate: " + std::string(verdict.quarantined ? "ACTIVE (HTTP 402 Paywall Enforced)" : "Clean");
    out += "\n  Micropayment   : Rs 0.10 per 1k scraped tokens\n";
    return out;
  }
  std::string operator()(const cli::Ebpf&) const { return ebpf_report(ShieldMetrics{}); }
  std::string operator()(const cli::Websocket&) const { return websocket_report(push_switch_stats(EngineState{})); }
  std::string operator()(const cli::Splice& splice) const {
    return "[ZERO-COPY TCP SPLICE] Transferred " + std::to_string(splice.bytes) +
           " bytes in 45 microseconds via kernel bypass.\n";
  }
  std::string operator()(const cli::Stream& stream) const {
    const std::uint64_t chunks = std::max<std::uint64_t>(1, stream.duration_sec / 6);
    return "[VIDEO HLS SEGMENTER] Generated playlist for '" + reference_escape(stream.id) +
           "':\n  Total Chunks: " + std::to_string(chunks) + "\n  Playlist Header:\n" + std::string(PLAYLIST_TEXT) +
           "\n";
  }
  std::string operator()(const cli::Minify& minify) const {
    const MinifyResult result = minify_html(minify.html);
    char reduction[32] = "0.0";
    if (!minify.html.empty()) {
      const double saved = 1.0 - static_cast<double>(result.minified.size()) / static_cast<double>(minify.html.size());
      std::snprintf(reduction, sizeof reduction, "%.1f", saved * 100.0);
    }
    return "[DYNAMIC HTML MINIFIER] " + std::to_string(minify.html.size()) + " bytes -> " +
           std::to_string(result.minified.size()) + " bytes (" + reduction + "% reduction)\nOutput:\n" +
           result.minified + "\n";
  }
  std::string operator()(const cli::Demo&) const { return {}; }  // checked by check_demo
  std::string operator()(const cli::Mcp&) const { return mcp_ready_text(); }
};

void check_command(const cli::CliCommand& command, const JoinedOutput& output, const Settings& settings) {
  if (std::holds_alternative<cli::Demo>(command)) {
    check_demo(output, settings);
    return;
  }
  FUZZ_CHECK(output.status == EXIT_STATUS_OK && output.standard_error.empty(), printable(output.standard_error));
  const std::string expected = std::visit(ExpectedReport{}, command);
  FUZZ_CHECK(output.standard_output == expected,
             printable(output.standard_output) + " instead of " + printable(expected));
  if (const auto* minify = std::get_if<cli::Minify>(&command)) {
    // The output line is the HTML minified, as it stands: the lines around
    // it are clean, and it is well-formed and one line.
    const std::string_view text = output.standard_output;
    const std::size_t head = text.find("\nOutput:\n") + 9;
    const std::string_view minified = text.substr(head, text.size() - head - 1);
    FUZZ_CHECK(clean_lines(text.substr(0, head)) && well_formed_utf8(minified) &&
                   minified.find('\n') == std::string_view::npos,
               printable(minify->html));
  } else {
    FUZZ_CHECK(clean_lines(output.standard_output), printable(output.standard_output));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > LONGEST_TEXT) return 0;
  Bytes bytes(as_text(data, size));
  const Settings settings = pepper_setting(bytes.next());
  reading = ClockReading(ClockReading::duration(static_cast<std::int64_t>(bytes.next_u64())));
  std::vector<std::string_view> args{ARGV0};
  if (!bytes.rest().empty()) {
    for (const std::string_view word : split_at_nul(bytes.rest())) args.push_back(word);
  }

  const JoinedOutput output = joined(run_main(args, settings, fuzz_clock));
  FUZZ_CHECK(output.status == EXIT_STATUS_OK || output.status == EXIT_STATUS_FATAL ||
             output.status == EXIT_STATUS_USAGE);
  FUZZ_CHECK(clean_lines(output.standard_error), printable(output.standard_error));

  const cli::ParseOutcome outcome = cli::parse_arguments(std::span(args).subspan(1));
  if (const auto* error = std::get_if<cli::UsageError>(&outcome)) {
    FUZZ_CHECK(output.status == EXIT_STATUS_USAGE && output.standard_output.empty());
    FUZZ_CHECK(output.standard_error.starts_with("error: ") &&
                   output.standard_error.ends_with("\nFor more information, try '--help'.\n") &&
                   output.standard_error == cli::usage_diagnostic(PROGRAM, *error),
               printable(output.standard_error));
    return 0;
  }
  if (const auto* help = std::get_if<cli::HelpRequest>(&outcome)) {
    FUZZ_CHECK(output.status == EXIT_STATUS_OK && output.standard_error.empty());
    FUZZ_CHECK(output.standard_output == cli::help_page(PROGRAM, help->subcommand) &&
                   output.standard_output.ends_with(std::string(cli::help_footer()) + "\n") &&
                   clean_lines(output.standard_output),
               printable(output.standard_output));
    return 0;
  }
  const cli::Cli& parsed = std::get<cli::Cli>(outcome);
  if (!parsed.command) {
    FUZZ_CHECK(output.status == EXIT_STATUS_OK && output.standard_error.empty() &&
               output.standard_output == greeting_text());
    return 0;
  }
  check_command(*parsed.command, output, settings);
  return 0;
}
