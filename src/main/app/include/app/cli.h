// The command-line grammar: one table of subcommands and options drives
// parsing, help pages, usage diagnostics, the close-spelling tip, and the
// manual page and shell completions written at build time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace talmaris::cli {

struct Status {
  bool operator==(const Status&) const = default;
};
struct Waf {
  std::string payload;
  std::string user_agent;
  bool operator==(const Waf&) const = default;
};
struct Quarantine {
  std::string user_agent;
  std::string ip;
  bool operator==(const Quarantine&) const = default;
};
struct Ebpf {
  bool operator==(const Ebpf&) const = default;
};
struct Websocket {
  bool operator==(const Websocket&) const = default;
};
struct Splice {
  std::uint64_t bytes = 0;
  bool operator==(const Splice&) const = default;
};
struct Stream {
  std::string id;
  std::uint64_t duration_sec = 0;
  bool operator==(const Stream&) const = default;
};
struct Minify {
  std::string html;
  bool operator==(const Minify&) const = default;
};
struct Demo {
  bool operator==(const Demo&) const = default;
};
struct Mcp {
  bool operator==(const Mcp&) const = default;
};

// The alternatives stand in the order of the subcommand table: the variant's
// index is the subcommand's index.
using CliCommand = std::variant<Status, Waf, Quarantine, Ebpf, Websocket, Splice, Stream, Minify, Demo, Mcp>;

// The parsed command line; `command` is absent exactly when no subcommand
// word was given.
struct Cli {
  std::optional<CliCommand> command;
  bool operator==(const Cli&) const = default;
};

enum class ValueType { PLAIN_TEXT, UNSIGNED_INTEGER };

// A field's value as an option fills it: text (viewing the caller's words or
// the default), or an integer read by the unsigned rule.
using OptionValue = std::variant<std::string_view, std::uint64_t>;

// One option: its spellings, its default, and the field of its subcommand's
// alternative that it fills. Each row binds its own field, so adding an
// option is a one-row edit of the table.
struct OptionDefinition {
  std::string_view long_name;  // without the leading "--"
  char short_name;
  std::string_view value_name;
  ValueType type;                  // follows from the type of the field
  std::string_view default_value;  // integers too are held as text
  std::size_t alternative;         // the CliCommand index whose field it fills
  // Writes `value` (of `type`) into the field; `command` holds `alternative`.
  void (*fill)(CliCommand& command, OptionValue value);
  // Returns the field's value; `command` holds `alternative`. Text views the
  // command's own string.
  OptionValue (*read)(const CliCommand& command);
};

struct SubcommandDefinition {
  std::string_view name;
  std::string_view about;
  std::span<const OptionDefinition> options;
  std::size_t alternative;  // the CliCommand index the subcommand parses into
};

inline constexpr std::string_view PROGRAM_NAME = "talmaris-vexholt";
inline constexpr std::string_view PROGRAM_ABOUT =
    "Talmaris Autonomous Edge Proxy, Neural WAF & eBPF Defense (10-in-1, Cloudflare & DataDome Killer) - "
    "Family Q Master Weapon 2";

// The top level's own help subcommand, listed after the ten.
inline constexpr std::string_view HELP_SUBCOMMAND = "help";
inline constexpr std::string_view HELP_SUBCOMMAND_ABOUT = "Print this message or the help of the given subcommand";
// What the help option's row says, wherever it is listed.
inline constexpr std::string_view HELP_OPTION_ABOUT = "Print help";
// What an integer value must be, in the words of diagnostics and documents.
inline constexpr std::string_view UNSIGNED_RANGE = "an unsigned decimal integer from 0 to 18446744073709551615";
// Diagnostics echo at most this many characters of an offending word, then
// an ellipsis.
inline constexpr std::size_t ECHOED_CHARACTERS = 64;

// Returns the ten subcommands in declaration order.
std::span<const SubcommandDefinition> subcommands();

// Returns the option of `definition` whose short name is -h, which then
// takes a value instead of requesting help; nullptr where -h requests help.
const OptionDefinition* short_help_owner(const SubcommandDefinition& definition);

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

// Parses the words that follow the program name. Pure: prints nothing. Every
// word must be well-formed UTF-8; one that is not is a usage error reported
// where it stands (a subcommand word, an option's value, a stray argument),
// and a help request holding one is refused too.
ParseOutcome parse_arguments(std::span<const std::string_view> words);

// Reads an unsigned decimal integer: an optional single "+", then one or more
// ASCII digits (leading zeros allowed), at most 18446744073709551615.
std::optional<std::uint64_t> parse_unsigned(std::string_view text);

// Returns the help page of the top level or of one subcommand, naming the
// program `program` in its usage line. Every page ends with help_footer().
std::string help_page(std::string_view program, std::optional<std::size_t> subcommand);

// Returns the last lines of every help page, without the final line feed,
// none wider than 80 columns: that the telemetry commands print fixed
// figures, and where this build's manual is (the manual page on Linux, its
// text in the zip on Windows).
std::string_view help_footer();

// Returns the diagnostic for `error`: the message, any tip, the usage line
// and a pointer to --help.
std::string usage_diagnostic(std::string_view program, const UsageError& error);

// Returns the name to show in usage lines for an argv[0]: its base name, or
// the program's own name when it has none.
std::string display_program_name(std::string_view argv0);

// Returns the Jaro-Winkler similarity of `a` and `b`, from 0 (nothing in
// common) to 1 (equal): characters match within a window of half the longer
// length less one, and a common prefix of up to four characters raises the
// score by a tenth of the remaining gap for each.
double jaro_winkler_similarity(std::string_view a, std::string_view b);

}  // namespace talmaris::cli
