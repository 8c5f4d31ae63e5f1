#include "app/cli.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/utf8.h"

namespace talmaris::cli {

namespace {

using enum ValueType;

// The alternative of CliCommand that is `Alternative`, as its index.
template <typename Alternative, std::size_t index = 0>
constexpr std::size_t alternative_index() {
  // When no alternative matches, the recursion counts index up to the variant's size and this
  // assertion names the mistake. A match ends it earlier: for Waf it rejects Status at 0 and
  // returns 1.
  static_assert(index < std::variant_size_v<CliCommand>, "not an alternative of CliCommand");
  if constexpr (std::is_same_v<std::variant_alternative_t<index, CliCommand>, Alternative>) {
    return index;
  } else {
    return alternative_index<Alternative, index + 1>();
  }
}

// Splits a pointer-to-member type into the field's type and the struct that owns it: the type of
// &Splice::bytes gives std::uint64_t and Splice. This primary template stays undefined, so another
// kind of argument does not compile.
template <typename Member>
struct FieldTraits;
template <typename Value, typename Alternative>
struct FieldTraits<Value Alternative::*> {
  using Type = Value;
  using Owner = Alternative;
};

// Returns the definition of an option that fills `field`; its value type
// and alternative follow from the field, so they cannot disagree with it.
template <auto field>
constexpr OptionDefinition option(std::string_view long_name, char short_name, std::string_view value_name,
                                  std::string_view default_value) {
  using Traits = FieldTraits<decltype(field)>;
  using Owner = typename Traits::Owner;
  constexpr bool text = std::is_same_v<typename Traits::Type, std::string>;
  static_assert(text || std::is_same_v<typename Traits::Type, std::uint64_t>, "a field is text or a 64-bit integer");
  return {
      long_name,
      short_name,
      value_name,
      text ? PLAIN_TEXT : UNSIGNED_INTEGER,
      default_value,
      alternative_index<Owner>(),
      [](CliCommand& command, OptionValue value) {
        // The lambda captures nothing, which lets it convert to the plain function pointer in the
        // row; the field reaches it as a template argument. std::get throws
        // std::bad_variant_access when the command holds another alternative or the value is of
        // the other kind, so callers must match both to the row.
        if constexpr (text) {
          // The value only views the caller's word or the default, so the field takes its own
          // copy.
          std::get<Owner>(command).*field = std::string(std::get<std::string_view>(value));
        } else {
          std::get<Owner>(command).*field = std::get<std::uint64_t>(value);
        }
      },
      [](const CliCommand& command) -> OptionValue { return std::get<Owner>(command).*field; },
  };
}

// Returns the definition of the subcommand that parses into `Alternative`.
template <typename Alternative>
constexpr SubcommandDefinition subcommand(std::string_view name, std::string_view about,
                                          std::span<const OptionDefinition> options) {
  return {name, about, options, alternative_index<Alternative>()};
}

constexpr OptionDefinition WAF_OPTIONS[] = {
    option<&Waf::payload>("payload", 'p', "PAYLOAD", "SELECT * FROM users WHERE '1'='1'"),
    option<&Waf::user_agent>("user-agent", 'u', "USER_AGENT", "Mozilla/5.0"),
};
constexpr OptionDefinition QUARANTINE_OPTIONS[] = {
    option<&Quarantine::user_agent>("user-agent", 'u', "USER_AGENT",
                                    "GPTBot/1.2 (+https://crawler.example.com/gptbot)"),
    option<&Quarantine::ip>("ip", 'i', "IP", "198.51.100.22"),
};
// Integer defaults are text and pass through parse_unsigned like a typed value, so a malformed
// default would give a usage error whenever the option is left out.
constexpr OptionDefinition SPLICE_OPTIONS[] = {
    option<&Splice::bytes>("bytes", 'b', "BYTES", "65536"),
};
constexpr OptionDefinition STREAM_OPTIONS[] = {
    option<&Stream::id>("id", 'i', "ID", "video_promo_2026"),
    option<&Stream::duration_sec>("duration-sec", 'd', "DURATION_SEC", "120"),
};
// This option claims -h, so under minify only --help asks for help. short_help_owner detects that
// from the row, and both the parser and the help page follow it.
constexpr OptionDefinition MINIFY_OPTIONS[] = {
    option<&Minify::html>("html", 'h', "HTML", "<html>\n  <body>\n    <h1>Hello World</h1>\n  </body>\n</html>"),
};

constexpr SubcommandDefinition SUBCOMMANDS[] = {
    subcommand<Status>("status", "Display live edge telemetry, eBPF packet drop count, and active WAF rules", {}),
    subcommand<Waf>("waf", "Inspect HTTP request payload with Neural L7/L8 Prompt-Injection WAF", WAF_OPTIONS),
    subcommand<Quarantine>("quarantine",
                           "Intercept and quarantine unauthorized AI bot / LLM scraper with HTTP 402 Paywall",
                           QUARANTINE_OPTIONS),
    subcommand<Ebpf>("ebpf", "Display kernel-level eBPF line-rate 100Gbps SYN-flood packet drop metrics", {}),
    subcommand<Websocket>("websocket", "Query million-connection WebSocket push switch telemetry", {}),
    subcommand<Splice>("splice", "Test Linux kernel zero-copy TCP splice transfer latency", SPLICE_OPTIONS),
    subcommand<Stream>("stream", "Generate on-the-fly HLS m3u8 playlist track for video streaming", STREAM_OPTIONS),
    subcommand<Minify>("minify", "Minify HTML and inline critical assets on the fly", MINIFY_OPTIONS),
    subcommand<Demo>("demo", "Run comprehensive human-verifiable demonstration across all 10 edge defense sub-engines",
                     {}),
    subcommand<Mcp>("mcp", "Launch Stdio JSON-RPC 2.0 AI MCP Bridge", {}),
};
// Needed beside the order check below, which looks only at rows that exist: with the last row
// missing, that check alone would still pass.
static_assert(std::size(SUBCOMMANDS) == std::variant_size_v<CliCommand>);

// Each row stands at the index of the alternative it names, so that the
// variant's index is the subcommand's: rows in another order do not build.
constexpr bool rows_follow_variant() {
  for (std::size_t i = 0; i < std::size(SUBCOMMANDS); ++i) {
    if (SUBCOMMANDS[i].alternative != i) return false;
  }
  return true;
}
static_assert(rows_follow_variant(), "the subcommand rows stand in another order than CliCommand's alternatives");

// The most options a subcommand has: the parser keeps the words given for a
// subcommand's options in a fixed array of this size.
constexpr std::size_t MAX_OPTIONS = [] {
  // Computed from the table so that the array grows with it; the present rows give 2.
  std::size_t most = 0;
  for (const SubcommandDefinition& definition : SUBCOMMANDS) most = std::max(most, definition.options.size());
  return most;
}();

// Returns whether `holds` is true of every pair of distinct options of one
// subcommand.
template <typename Relation>
constexpr bool every_pair_of_options(Relation holds) {
  for (const SubcommandDefinition& definition : SUBCOMMANDS) {
    for (std::size_t j = 0; j < definition.options.size(); ++j) {
      // k stays below j, so a pair is tested once and no option is compared with itself: two
      // options give the single pair (0, 1).
      for (std::size_t k = 0; k < j; ++k) {
        if (!holds(definition.options[k], definition.options[j])) return false;
      }
    }
  }
  return true;
}

// A row listed under the wrong subcommand would make its fill function ask for an alternative the
// command does not hold, which throws at run time. This check turns the mistake into a build
// error.
constexpr bool options_fill_their_own_subcommand() {
  for (const SubcommandDefinition& definition : SUBCOMMANDS) {
    for (const OptionDefinition& option : definition.options) {
      if (option.alternative != definition.alternative) return false;
    }
  }
  return true;
}
static_assert(options_fill_their_own_subcommand(),
              "an option row lists a field of another subcommand's record than the subcommand it stands under");
// The lookup in parse_subcommand keeps the last match, so with a repeated name the earlier option
// could not be reached by it. The short names below have the same need.
static_assert(every_pair_of_options([](const OptionDefinition& a, const OptionDefinition& b) {
                return a.long_name != b.long_name;
              }),
              "two options of one subcommand have the same long name");
static_assert(every_pair_of_options([](const OptionDefinition& a, const OptionDefinition& b) {
                return a.short_name != b.short_name;
              }),
              "two options of one subcommand have the same short name");

// A name must score strictly above this to be suggested. For example, "wfa" scores 0.6 against
// "waf" and brings no tip for it.
constexpr double TIP_THRESHOLD = 0.7;

// Where the manual is, as the build's platform ships it (the build sets
// TALMARIS_MANUAL: main/CMakeLists.txt). Two lines, so that each fits a
// terminal of 80 columns whichever manual the platform names.
constexpr std::string_view HELP_FOOTER =
    "Figures of status, ebpf, websocket and splice are fixed values, not\n"
    "measurements. Manual: " TALMARIS_MANUAL;
constexpr std::string_view VERSION_TIP =
    "there is no version option; the version stands at the foot of the manual: " TALMARIS_MANUAL;

// Returns whether `text` is a minus and one or more digits: a negative
// number, or minus zero.
bool is_negative_number(std::string_view text) {
  return text.size() > 1 && text[0] == '-' &&
         std::all_of(text.begin() + 1, text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Returns whether `word` asks for the version, as other programs take it.
bool asks_for_version(std::string_view word) { return word == "--version" || word == "-V" || word == "version"; }

// Returns whether `word` asks for help wherever "-h" does.
bool asks_for_help(std::string_view word) { return word == "-h" || word == "--help"; }

// Returns `word` in single quotes for a diagnostic: at most its first
// ECHOED_CHARACTERS characters, control characters escaped, and an ellipsis
// when it was cut.
std::string quoted(std::string_view word) {
  // The cut comes before the escaping, so the limit counts characters of the input and the quoted
  // text may be longer. Whether an ellipsis is due is likewise judged on the unescaped lengths,
  // which escapes would distort. A word of 70 plain letters shows 64 of them and then the
  // ellipsis.
  const std::string_view shown = leading_characters(word, ECHOED_CHARACTERS);
  std::string out(1, '\'');
  out += escape_controls(shown);
  if (shown.size() < word.size()) out += "...";
  out += '\'';
  return out;
}

std::string option_label(const OptionDefinition& option) {
  // The row for bytes becomes '--bytes <BYTES>', quotes included.
  return "'--" + std::string(option.long_name) + " <" + std::string(option.value_name) + ">'";
}

// Returns the candidate most similar to `word`, when it is similar enough to
// be worth suggesting. Case is ignored, so "WAF" suggests "waf".
std::string_view closest(std::string_view word, const std::vector<std::string_view>& names) {
  // Only the typed word is lowered, since the names in the table are lower case already. Bytes
  // outside A to Z stay as they are.
  std::string lowered(word);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  double best_score = TIP_THRESHOLD;
  std::string_view best;
  for (std::string_view name : names) {
    const double score = jaro_winkler_similarity(lowered, name);
    // The strict comparison lets the earlier name win a tie. An empty result tells the caller that
    // no name passed the threshold.
    if (score > best_score) {
      best_score = score;
      best = name;
    }
  }
  return best;
}

UsageError unrecognized_subcommand(std::string_view word) {
  UsageError error{"unrecognized subcommand " + quoted(word), std::nullopt, {}};
  if (asks_for_version(word)) {
    error.tip = VERSION_TIP;
    return error;
  }
  std::vector<std::string_view> names;
  for (const SubcommandDefinition& definition : SUBCOMMANDS) names.push_back(definition.name);
  const std::string_view tip = closest(word, names);
  if (!tip.empty()) error.tip = "a similar subcommand exists: '" + std::string(tip) + "'";
  return error;
}

// A word written as an option: its spelling ("--name" or "-x") and the value
// attached to it ("--name=value", "-xvalue"), if any.
struct OptionWord {
  std::string_view spelling;
  std::optional<std::string_view> value;
};

// Returns `word` as an option word, or nothing when it is not written as one.
std::optional<OptionWord> option_word(std::string_view word) {
  if (word.starts_with("--") && word.size() > 2) {
    const std::size_t equals = word.find('=');
    if (equals == std::string_view::npos) return OptionWord{word, std::nullopt};
    return OptionWord{word.substr(0, equals), word.substr(equals + 1)};
  }
  if (word.size() > 1 && word[0] == '-' && word[1] != '-') {
    return OptionWord{word.substr(0, 2), word.size() > 2 ? std::optional(word.substr(2)) : std::nullopt};
  }
  return std::nullopt;
}

// Returns the index of the option of `definition` spelt `spelling`.
std::optional<std::size_t> find_option(const SubcommandDefinition& definition, std::string_view spelling) {
  for (std::size_t j = 0; j < definition.options.size(); ++j) {
    const OptionDefinition& option = definition.options[j];
    if (spelling.starts_with("--") ? spelling.substr(2) == option.long_name : spelling[1] == option.short_name) {
      return j;
    }
  }
  return std::nullopt;
}

// Returns the subcommands that take the option `spelling`, in table order.
std::vector<std::string_view> subcommands_taking(std::string_view spelling) {
  std::vector<std::string_view> owners;
  for (const SubcommandDefinition& definition : SUBCOMMANDS) {
    if (find_option(definition, spelling)) owners.push_back(definition.name);
  }
  return owners;
}

// Returns `names` quoted and listed: 'a', 'a' and 'b', 'a', 'b' and 'c'.
std::string quoted_list(const std::vector<std::string_view>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
    out += '\'' + std::string(names[i]) + '\'';
  }
  return out;
}

// A word that is no option of `subcommand` (absent: the top level, which
// takes none but help); `named` is the subcommand the command line names,
// `subcommand` itself or the one asked about after `help`. The tip says where
// the version is, for the words other programs take for it; which
// subcommands take the option, when others do and `named` does not (a tip
// never names the subcommand the user gave); or else an option of
// `subcommand` spelt alike. At the top level and after `help`, "-h" is the
// help request's spelling, so minify's "-h" is not named for a word there
// that merely starts with it ("-hx").
UsageError unexpected_argument(std::string_view word, std::optional<std::size_t> subcommand,
                               std::optional<std::size_t> named) {
  UsageError error{"unexpected argument " + quoted(word) + " found", subcommand, {}};
  if (asks_for_version(word)) {
    error.tip = VERSION_TIP;
    return error;
  }
  const std::optional<OptionWord> option = option_word(word);
  const std::vector<std::string_view> owners = option && !(option->spelling == "-h" && !subcommand)
                                                   ? subcommands_taking(option->spelling)
                                                   : std::vector<std::string_view>{};
  const bool named_takes_it =
      named && std::find(owners.begin(), owners.end(), SUBCOMMANDS[*named].name) != owners.end();
  if (!owners.empty() && !named_takes_it) {
    error.tip = quoted(option->spelling) + " is an option of the subcommand" + (owners.size() > 1 ? "s " : " ") +
                quoted_list(owners);
    return error;
  }
  if (subcommand && word.starts_with("--")) {
    // Names are compared without their dashes: two shared dashes would make
    // any two short names look alike.
    std::vector<std::string_view> names;
    for (const OptionDefinition& option : SUBCOMMANDS[*subcommand].options) names.push_back(option.long_name);
    std::string_view name = word.substr(2);
    name = name.substr(0, name.find('='));
    const std::string_view tip = closest(name, names);
    if (!tip.empty()) error.tip = "a similar argument exists: '--" + std::string(tip) + "'";
  }
  return error;
}

// A text option given as a separate word with a next word that begins with
// "-", which is read as an option: the error, and a tip that shows the value
// attached to the option as the word `spelling` wrote it, the form that
// passes it. No integer is written with a "-", so integers get no tip.
UsageError missing_value(const OptionDefinition& option, std::string_view spelling,
                         std::optional<std::string_view> next, std::size_t subcommand) {
  UsageError error{"a value is required for " + option_label(option) + " but none was supplied", subcommand, {}};
  // A next word passed here begins with "-", because the parser would have taken another one as
  // the value.
  if (next && option.type == PLAIN_TEXT) {
    std::string attached(spelling);
    // A long option joins its value with "=", a short one directly: for the value "-x" the tip
    // shows "--payload=-x" or "-p-x".
    if (spelling.starts_with("--")) attached += '=';
    attached += *next;
    error.tip = "a value that begins with '-' is given attached: " + quoted(attached);
  }
  return error;
}

// The tip for "-b=5", written as some programs take it: a short name's
// value here follows it directly, so "=5" is the value. Shows the forms that
// give `number`.
std::string equals_after_short_name(const OptionDefinition& option, std::string_view number) {
  const std::string short_name{'-', option.short_name};
  return "a short option takes its value without '=': " + quoted(short_name + std::string(number)) + ", " +
         quoted(short_name + " " + std::string(number)) + " or " +
         quoted("--" + std::string(option.long_name) + "=" + std::string(number));
}

// A word that is not well-formed UTF-8 and is no option's value: `subcommand`
// is the one under which it stands.
UsageError invalid_argument(std::string_view word, std::optional<std::size_t> subcommand) {
  return {"invalid UTF-8 in argument " + quoted(word), subcommand, {}};
}

// Honours a help request unless a word after it is not well-formed UTF-8.
ParseOutcome help_unless_invalid(HelpRequest request, std::span<const std::string_view> rest,
                                 std::optional<std::size_t> subcommand) {
  // The remaining words are checked for their encoding only, so an unknown option after --help
  // does not prevent the help page.
  for (std::string_view word : rest) {
    if (!is_valid_utf8(word)) return invalid_argument(word, subcommand);
  }
  return request;
}

std::optional<std::size_t> find_subcommand(std::string_view word) {
  for (std::size_t i = 0; i < std::size(SUBCOMMANDS); ++i) {
    // The match is exact, case included. "WAF" is not found here and ends as an error whose tip
    // offers "waf".
    if (SUBCOMMANDS[i].name == word) return i;
  }
  return std::nullopt;
}

// Returns the alternative at `index`, its fields at their zero values.
template <std::size_t... index>
CliCommand alternative_at(std::size_t wanted, std::index_sequence<index...>) {
  CliCommand command;
  // The fold tries the indices in order and stops at the wanted one through the short circuit of
  // ||. With 5 it puts in a Splice whose bytes is 0. An index past the last would leave the
  // initial Status, so callers pass one from the table.
  static_cast<void>(((index == wanted ? (command.emplace<index>(), true) : false) || ...));
  return command;
}

// `help`, then the name of a subcommand (or of `help` itself), which may be
// followed by a help request as any subcommand's words may: each asks for the
// same page. A help request right after `help` asks for the top level's.
ParseOutcome parse_help_subcommand(std::span<const std::string_view> words) {
  if (words.size() == 1) return HelpRequest{};
  if (!is_valid_utf8(words[1])) return invalid_argument(words[1], std::nullopt);
  if (asks_for_help(words[1])) return help_unless_invalid(HelpRequest{}, words.subspan(2), std::nullopt);
  const bool itself = words[1] == HELP_SUBCOMMAND;
  const std::optional<std::size_t> index = itself ? std::nullopt : find_subcommand(words[1]);
  if (words.size() > 2) {
    if (!is_valid_utf8(words[2])) return invalid_argument(words[2], std::nullopt);
    if (!asks_for_help(words[2])) return unexpected_argument(words[2], std::nullopt, index);
  }
  if (!itself && !index) return unrecognized_subcommand(words[1]);
  return help_unless_invalid(HelpRequest{index}, words.subspan(std::min<std::size_t>(words.size(), 3)), std::nullopt);
}

ParseOutcome parse_subcommand(std::size_t index, std::span<const std::string_view> words) {
  const SubcommandDefinition& definition = SUBCOMMANDS[index];
  const bool short_help = short_help_owner(definition) == nullptr;
  std::array<std::optional<std::string_view>, MAX_OPTIONS> given{};
  // Whether each given value was joined to the option's short name ("-b5").
  std::array<bool, MAX_OPTIONS> joined_to_short{};
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word == "--help" || (word == "-h" && short_help)) {
      return help_unless_invalid(HelpRequest{index}, words.subspan(i + 1), index);
    }
    const std::optional<OptionWord> written = option_word(word);
    const std::optional<std::size_t> found = written ? find_option(definition, written->spelling) : std::nullopt;
    if (!found) return is_valid_utf8(word) ? unexpected_argument(word, index, index) : invalid_argument(word, index);
    std::optional<std::string_view> value = written->value;
    const OptionDefinition& option = definition.options[*found];
    // A separate word beginning with "-" is an option, never a value; but
    // after an integer option a minus and digits is a negative number meant
    // as its value, taken so that it is refused with the reason.
    if (!value && i + 1 < words.size() &&
        (!words[i + 1].starts_with('-') || (option.type == UNSIGNED_INTEGER && is_negative_number(words[i + 1])))) {
      value = words[++i];
    }
    if (!value) {
      return missing_value(option, word, i + 1 < words.size() ? std::optional(words[i + 1]) : std::nullopt, index);
    }
    if (!is_valid_utf8(*value)) {
      return UsageError{"invalid UTF-8 in value " + quoted(*value) + " for " + option_label(option), index, {}};
    }
    if (given[*found]) {
      return UsageError{"the argument " + option_label(option) + " cannot be used multiple times", index, {}};
    }
    given[*found] = value;
    joined_to_short[*found] = written->value && !written->spelling.starts_with("--");
  }
  Cli cli;
  CliCommand& command = cli.command.emplace(
      alternative_at(definition.alternative, std::make_index_sequence<std::variant_size_v<CliCommand>>()));
  for (std::size_t j = 0; j < definition.options.size(); ++j) {
    const OptionDefinition& option = definition.options[j];
    const std::string_view text = given[j].value_or(option.default_value);
    if (option.type == PLAIN_TEXT) {
      option.fill(command, text);
      continue;
    }
    const std::optional<std::uint64_t> number = parse_unsigned(text);
    if (!number) {
      UsageError error{"invalid value " + quoted(text) + " for " + option_label(option) + ": expected " +
                           std::string(UNSIGNED_RANGE),
                       index,
                       {}};
      if (is_negative_number(text)) {
        error.tip = "negative and minus-signed values are not accepted for '--" + std::string(option.long_name) + "'";
      } else if (joined_to_short[j] && text.starts_with('=') && parse_unsigned(text.substr(1))) {
        error.tip = equals_after_short_name(option, text.substr(1));
      }
      return error;
    }
    option.fill(command, *number);
  }
  return cli;
}

std::string usage_line(std::string_view program, std::optional<std::size_t> subcommand) {
  std::string line = "Usage: " + std::string(program);
  if (!subcommand) return line + " [COMMAND]";
  const SubcommandDefinition& definition = SUBCOMMANDS[*subcommand];
  line += ' ';
  line += definition.name;
  // Status gives "Usage: p status" for a program p, while waf gives "Usage: p waf [OPTIONS]".
  if (!definition.options.empty()) line += " [OPTIONS]";
  return line;
}

// Appends rows of two columns, the first padded to a common width.
void append_table(std::string& out, const std::vector<std::pair<std::string, std::string>>& rows) {
  std::size_t width = 0;
  // The width counts bytes, so the columns line up for ASCII text in the first column.
  for (const auto& row : rows) width = std::max(width, row.first.size());
  for (const auto& [left, right] : rows) {
    out += "  ";
    out += left;
    // The subtraction cannot wrap because width is the largest size among these same rows. With
    // sizes 4 and 9 the shorter cell gets 7 spaces and the longer one 2.
    out.append(width - left.size() + 2, ' ');
    out += right;
    out += '\n';
  }
}

}  // namespace

std::span<const SubcommandDefinition> subcommands() { return SUBCOMMANDS; }

const OptionDefinition* short_help_owner(const SubcommandDefinition& definition) {
  const auto owner = std::find_if(definition.options.begin(), definition.options.end(),
                                  [](const OptionDefinition& option) { return option.short_name == 'h'; });
  // The pointer leads into the option array behind the definition's span, so it is valid as long
  // as that array is.
  return owner == definition.options.end() ? nullptr : &*owner;
}

std::optional<std::uint64_t> parse_unsigned(std::string_view text) {
  // Removes one plus at most: "+5" reads as 5, "++5" fails at the second plus, and "+" alone is
  // caught as empty.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before the multiplication, because unsigned overflow would wrap without notice. After
    // 1844674407370955161 a further digit 5 passes and gives the largest value, while 6 lowers the
    // limit to 1844674407370955160 and is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

ParseOutcome parse_arguments(std::span<const std::string_view> words) {
  if (words.empty()) return Cli{};
  const std::string_view first = words[0];
  if (!is_valid_utf8(first)) return invalid_argument(first, std::nullopt);
  if (asks_for_help(first)) return help_unless_invalid(HelpRequest{}, words.subspan(1), std::nullopt);
  if (first == HELP_SUBCOMMAND) return parse_help_subcommand(words);
  if (first.starts_with('-')) return unexpected_argument(first, std::nullopt, std::nullopt);
  const std::optional<std::size_t> index = find_subcommand(first);
  if (!index) return unrecognized_subcommand(first);
  return parse_subcommand(*index, words.subspan(1));
}

std::string help_page(std::string_view program, std::optional<std::size_t> subcommand) {
  std::string out;
  std::vector<std::pair<std::string, std::string>> rows;
  if (!subcommand) {
    out += PROGRAM_ABOUT;
    out += "\n\n" + usage_line(program, subcommand) + "\n\nCommands:\n";
    for (const SubcommandDefinition& definition : SUBCOMMANDS) rows.emplace_back(definition.name, definition.about);
    rows.emplace_back(HELP_SUBCOMMAND, HELP_SUBCOMMAND_ABOUT);
    append_table(out, rows);
    out += "\nOptions:\n";
    append_table(out, {{"-h, --help", std::string(HELP_OPTION_ABOUT)}});
    return out + "\n" + std::string(HELP_FOOTER) + "\n";
  }
  const SubcommandDefinition& definition = SUBCOMMANDS[*subcommand];
  out += definition.about;
  out += "\n\n" + usage_line(program, subcommand) + "\n\nOptions:\n";
  for (const OptionDefinition& option : definition.options) {
    rows.emplace_back(std::string{'-', option.short_name} + ", --" + std::string(option.long_name) + " <" +
                          std::string(option.value_name) + ">",
                      "[default: " + escape_controls(option.default_value) + "]");
  }
  rows.emplace_back(short_help_owner(definition) == nullptr ? "-h, --help" : "    --help", HELP_OPTION_ABOUT);
  append_table(out, rows);
  return out + "\n" + std::string(HELP_FOOTER) + "\n";
}

std::string_view help_footer() { return HELP_FOOTER; }

std::string usage_diagnostic(std::string_view program, const UsageError& error) {
  std::string out = "error: " + error.message + "\n\n";
  if (!error.tip.empty()) out += "  tip: " + error.tip + "\n\n";
  out += usage_line(program, error.subcommand);
  out += "\n\nFor more information, try '--help'.\n";
  return out;
}

std::string display_program_name(std::string_view argv0) {
  const std::size_t slash = argv0.rfind('/');
  // "/usr/bin/tool" gives "tool". An empty argument or one that ends in a slash leaves nothing,
  // and PROGRAM_NAME is used.
  std::string_view base = slash == std::string_view::npos ? argv0 : argv0.substr(slash + 1);
  return base.empty() ? std::string(PROGRAM_NAME) : escape_controls(base);
}

double jaro_winkler_similarity(std::string_view a, std::string_view b) {
  // Empty input is settled here because the formula below divides by both lengths.
  if (a.empty() && b.empty()) return 1.0;
  if (a.empty() || b.empty()) return 0.0;
  // Characters match when equal and at most `window` positions apart.
  const std::size_t longer = std::max(a.size(), b.size());
  // For length 1 the subtraction would wrap to a huge window, so it is held at 0. A longer length
  // of 6 or 7 gives 3 - 1 = 2.
  const std::size_t window = longer / 2 == 0 ? 0 : longer / 2 - 1;
  std::vector<bool> a_matched(a.size()), b_matched(b.size());
  std::size_t matches = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::size_t from = i > window ? i - window : 0;
    const std::size_t to = std::min(b.size(), i + window + 1);
    for (std::size_t j = from; j < to; ++j) {
      // A character of b serves one match only. Without the flag, "aaaa" against "abcd" would
      // count two matches for the single "a" instead of one.
      if (!b_matched[j] && a[i] == b[j]) {
        a_matched[i] = b_matched[j] = true;
        ++matches;
        break;
      }
    }
  }
  // Returns before the division by the number of matches.
  if (matches == 0) return 0.0;
  // Matched characters out of order count half a transposition each.
  std::size_t transpositions = 0;
  // Walks the matched characters of both strings in step. Both hold the same number of them, so
  // the inner loop finds a partner before the end of b.
  for (std::size_t i = 0, j = 0; i < a.size(); ++i) {
    if (!a_matched[i]) continue;
    while (!b_matched[j]) ++j;
    if (a[i] != b[j]) ++transpositions;
    ++j;
  }
  const double m = static_cast<double>(matches);
  // For "stauts" and "status" all 6 characters match and 2 are out of order, so this is (1 + 1 +
  // 5/6) / 3, about 0.944.
  const double jaro = (m / static_cast<double>(a.size()) + m / static_cast<double>(b.size()) +
                       (m - static_cast<double>(transpositions) / 2.0) / m) /
                      3.0;
  std::size_t prefix = 0;
  while (prefix < 4 && prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
  // The prefix "sta" of that example adds 3 * 0.1 * 0.056, giving about 0.961. The cap of 4 limits
  // the bonus to 0.4 of the gap, so the score stays within 1.
  return jaro + static_cast<double>(prefix) * 0.1 * (1.0 - jaro);
}

}  // namespace talmaris::cli
