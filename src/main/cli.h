// The command-line grammar: one table of subcommands and options drives
// parsing, help pages, usage diagnostics and the close-subcommand tip.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace talmaris::cli {

struct Status {};
struct Waf {
  std::string payload;
  std::string user_agent;
};
struct Quarantine {
  std::string user_agent;
  std::string ip;
};
struct Ebpf {};
struct Websocket {};
struct Splice {
  std::uint64_t bytes = 0;
};
struct Stream {
  std::string id;
  std::uint64_t duration_sec = 0;
};
struct Minify {
  std::string html;
};
struct Demo {};
struct Mcp {};

// The alternatives stand in the order of the subcommand table: the variant's
// index is the subcommand's index.
using CliCommand = std::variant<Status, Waf, Quarantine, Ebpf, Websocket, Splice, Stream, Minify, Demo, Mcp>;

// The parsed command line; `command` is absent exactly when no subcommand
// word was given.
struct Cli {
  std::optional<CliCommand> command;
};

enum class ValueType { kText, kUnsigned };

struct OptionSpec {
  std::string_view id;  // the CliCommand field it fills
  std::string_view long_name;
  char short_name;
  std::string_view value_name;
  ValueType type;
  std::string_view default_value;  // integers too are held as text
};

struct SubcommandSpec {
  std::string_view name;
  std::string_view about;
  std::span<const OptionSpec> options;
};

inline constexpr std::string_view kProgramName = "talmaris-vexholt";
inline constexpr std::string_view kProgramAbout =
    "Talmaris Autonomous Edge Proxy, Neural WAF & eBPF Defense (10-in-1, Cloudflare & DataDome Killer) - "
    "Family Q Master Weapon 2";

// Returns the ten subcommands in declaration order.
std::span<const SubcommandSpec> subcommands();

// A request for a help page: the top level's, or a subcommand's by index.
struct HelpRequest {
  std::optional<std::size_t> subcommand;
};

// A command line that breaks the grammar. `subcommand` is the one whose usage
// the diagnostic shows (absent: the top level); `tip` names a close spelling.
struct UsageError {
  std::string message;
  std::optional<std::size_t> subcommand;
  std::string tip;
};

using ParseOutcome = std::variant<Cli, HelpRequest, UsageError>;

// Parses the words that follow the program name. Pure: prints nothing.
ParseOutcome parse_arguments(std::span<const std::string_view> words);

// Reads an unsigned decimal integer: an optional single "+", then one or more
// ASCII digits (leading zeros allowed), at most 18446744073709551615.
std::optional<std::uint64_t> parse_unsigned(std::string_view text);

// Returns the help page of the top level or of one subcommand, naming the
// program `program` in its usage line.
std::string help_page(std::string_view program, std::optional<std::size_t> subcommand);

// Returns the diagnostic for `error`: the message, any tip, the usage line
// and a pointer to --help.
std::string usage_diagnostic(std::string_view program, const UsageError& error);

// Returns the name to show in usage lines for an argv[0]: its base name, or
// the program's own name when it has none.
std::string display_program_name(std::string_view argv0);

// Returns the Jaro-Winkler similarity of `a` and `b`, from 0 to 1.
double similarity(std::string_view a, std::string_view b);

}  // namespace talmaris::cli
