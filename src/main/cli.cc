/*
 * Turns command-line words into a command, a help request or a usage error, and renders the text
 * for the last two, working from the option and subcommand tables at the top. parse_arguments
 * finds the subcommand by name, and from there its table index is what travels: to
 * parse_subcommand for the options, to build_command for the result, and inside outcomes to
 * help_page and usage_diagnostic. Options are gathered by table position first; defaults and
 * number conversion follow once every word has been read. Mistakes come back as UsageError values,
 * with a tip when similarity finds a close name.
 */
#include "cli.h"

#include <algorithm>
#include <array>
#include <vector>

#include "utf8.h"

namespace talmaris::cli {

namespace {

using enum ValueType;

// The position in an option table is the slot build_command reads: payload is text[0] and
// user_agent is text[1]. Reordering rows would swap the fields and still compile.
constexpr OptionSpec kWafOptions[] = {
    {"payload", "payload", 'p', "PAYLOAD", kText, "SELECT * FROM users WHERE '1'='1'"},
    {"user_agent", "user-agent", 'u', "USER_AGENT", kText, "Mozilla/5.0"},
};
constexpr OptionSpec kQuarantineOptions[] = {
    {"user_agent", "user-agent", 'u', "USER_AGENT", kText, "GPTBot/1.2 (+https://crawler.example.com/gptbot)"},
    {"ip", "ip", 'i', "IP", kText, "198.51.100.22"},
};
constexpr OptionSpec kSpliceOptions[] = {
    {"bytes", "bytes", 'b', "BYTES", kUnsigned, "65536"},
};
constexpr OptionSpec kStreamOptions[] = {
    {"id", "id", 'i', "ID", kText, "video_promo_2026"},
    {"duration_sec", "duration-sec", 'd', "DURATION_SEC", kUnsigned, "120"},
};
constexpr OptionSpec kMinifyOptions[] = {
    {"html", "html", 'h', "HTML", kText, "<html>\n  <body>\n    <h1>Hello World</h1>\n  </body>\n</html>"},
};

constexpr SubcommandSpec kSubcommands[] = {
    {"status", "Display live edge telemetry, eBPF packet drop count, and active WAF rules", {}},
    {"waf", "Inspect HTTP request payload with Neural L7/L8 Prompt-Injection WAF", kWafOptions},
    {"quarantine", "Intercept and quarantine unauthorized AI bot / LLM scraper with HTTP 402 Paywall",
     kQuarantineOptions},
    {"ebpf", "Display kernel-level eBPF line-rate 100Gbps SYN-flood packet drop metrics", {}},
    {"websocket", "Query million-connection WebSocket push switch telemetry", {}},
    {"splice", "Test Linux kernel zero-copy TCP splice transfer latency", kSpliceOptions},
    {"stream", "Generate on-the-fly HLS m3u8 playlist track for video streaming", kStreamOptions},
    {"minify", "Minify HTML and inline critical assets on the fly", kMinifyOptions},
    {"demo", "Run comprehensive human-verifiable demonstration across all 10 edge defense sub-engines", {}},
    {"mcp", "Launch Stdio JSON-RPC 2.0 AI MCP Bridge", {}},
};
// This checks the count only. The order of the rows must still match both the variant and the
// cases of build_command by hand.
static_assert(std::size(kSubcommands) == std::variant_size_v<CliCommand>);

// Sizes the per-option arrays of parse_subcommand, which are indexed by option position without a
// bounds check, so no option table may have more rows than this.
constexpr std::size_t kMaxOptions = 2;
constexpr std::string_view kHelpAbout = "Print this message or the help of the given subcommand";
constexpr double kTipThreshold = 0.7;

// Escaping keeps a word holding a line feed on one line of the diagnostic; a quote inside the word
// is kept as it is.
std::string quoted(std::string_view word) {
  std::string out(1, '\'');
  out += escape_controls(word);
  out += '\'';
  return out;
}

std::string option_label(const OptionSpec& option) {
  return "'--" + std::string(option.long_name) + " <" + std::string(option.value_name) + ">'";
}

// Returns the candidate most similar to `word`, when it is similar enough to
// be worth suggesting. Case is ignored, so "WAF" suggests "waf".
template <typename Names>
std::string closest(std::string_view word, const Names& names) {
  std::string lowered(word);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  // Starting at the threshold makes one comparison do both jobs: a score of exactly 0.7 is not
  // suggested, and on a tie the earlier name stays. An empty result means no suggestion.
  double best_score = kTipThreshold;
  std::string best;
  for (std::string_view name : names) {
    const double score = similarity(lowered, name);
    if (score > best_score) {
      best_score = score;
      best = std::string(name);
    }
  }
  return best;
}

std::vector<std::string_view> subcommand_names() {
  std::vector<std::string_view> names;
  for (const SubcommandSpec& definition : kSubcommands) names.push_back(definition.name);
  return names;
}

UsageError unrecognized_subcommand(std::string_view word) {
  UsageError error{"unrecognized subcommand " + quoted(word), std::nullopt, {}};
  const std::string tip = closest(word, subcommand_names());
  if (!tip.empty()) error.tip = "a similar subcommand exists: '" + tip + "'";
  return error;
}

UsageError unexpected_argument(std::string_view word, std::optional<std::size_t> subcommand) {
  UsageError error{"unexpected argument " + quoted(word) + " found", subcommand, {}};
  // Without a subcommand there is no option table to compare with, so a top-level word gets no
  // tip.
  if (subcommand && word.starts_with("--")) {
    std::vector<std::string> names;
    for (const OptionSpec& option : kSubcommands[*subcommand].options) {
      names.push_back("--" + std::string(option.long_name));
    }
    // The value is cut off so that it does not lower the score: "--paylod=x" is compared as
    // "--paylod". Without "=" the whole word is kept.
    std::string_view name = word.substr(0, word.find('='));
    const std::string tip = closest(name, names);
    if (!tip.empty()) error.tip = "a similar argument exists: '" + tip + "'";
  }
  return error;
}

// The match is exact and case-sensitive, so "WAF" is not found here and only earns a tip.
std::optional<std::size_t> find_subcommand(std::string_view word) {
  for (std::size_t i = 0; i < std::size(kSubcommands); ++i) {
    if (kSubcommands[i].name == word) return i;
  }
  return std::nullopt;
}

// False for minify, whose -h means --html; a subcommand without options gives true.
bool takes_short_help(const SubcommandSpec& definition) {
  return std::none_of(definition.options.begin(), definition.options.end(),
                      [](const OptionSpec& option) { return option.short_name == 'h'; });
}

// Copies the views into strings, so the command does not depend on the argument words staying
// alive. A numeric option uses the slot of its own position, which is why Stream reads number[1]
// while number[0] stays 0.
CliCommand build_command(std::size_t index, const std::array<std::string_view, kMaxOptions>& text,
                         const std::array<std::uint64_t, kMaxOptions>& number) {
  switch (index) {
    case 0: return Status{};
    case 1: return Waf{std::string(text[0]), std::string(text[1])};
    case 2: return Quarantine{std::string(text[0]), std::string(text[1])};
    case 3: return Ebpf{};
    case 4: return Websocket{};
    case 5: return Splice{number[0]};
    case 6: return Stream{std::string(text[0]), number[1]};
    case 7: return Minify{std::string(text[0])};
    case 8: return Demo{};
    default: return Mcp{};
  }
}

// Expects words[0] to be "help". The count is checked before the name, so "help foo bar" complains
// about "bar", not "foo".
ParseOutcome parse_help_subcommand(std::span<const std::string_view> words) {
  if (words.size() == 1) return HelpRequest{};
  if (words.size() > 2) return unexpected_argument(words[2], std::nullopt);
  if (words[1] == "help") return HelpRequest{};
  const std::optional<std::size_t> index = find_subcommand(words[1]);
  if (!index) return unrecognized_subcommand(words[1]);
  return HelpRequest{index};
}

ParseOutcome parse_subcommand(std::size_t index, std::span<const std::string_view> words) {
  const SubcommandSpec& definition = kSubcommands[index];
  std::array<std::optional<std::string_view>, kMaxOptions> given{};
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    // Help wins as soon as it is reached, before numbers are checked: "splice --bytes x --help"
    // shows the page. An error in an earlier word still comes first.
    if (word == "--help" || (word == "-h" && takes_short_help(definition))) return HelpRequest{index};
    std::optional<std::size_t> found;
    std::optional<std::string_view> value;
    if (word.starts_with("--") && word.size() > 2) {
      const std::size_t equals = word.find('=');
      // For "--ip=1" the "=" is at 4, so the name is the 2 characters after the dashes. Without
      // "=", npos as the length takes the rest of the word.
      const std::string_view name = word.substr(2, equals == std::string_view::npos ? equals : equals - 2);
      for (std::size_t j = 0; j < definition.options.size(); ++j) {
        if (definition.options[j].long_name == name) found = j;
      }
      // "--ip=" supplies an empty value, which differs from supplying none, so the next word is
      // not consumed.
      if (found && equals != std::string_view::npos) value = word.substr(equals + 1);
    } else if (word.size() > 1 && word[0] == '-' && word[1] != '-') {
      for (std::size_t j = 0; j < definition.options.size(); ++j) {
        if (definition.options[j].short_name == word[1]) found = j;
      }
      if (found && word.size() > 2) value = word.substr(2);
    }
    // Plain words, "-", "--" and the empty word match neither form above and end here too.
    if (!found) return unexpected_argument(word, index);
    const OptionSpec& option = definition.options[*found];
    // A separate word beginning with "-" is an option, never a value.
    if (!value && i + 1 < words.size() && !words[i + 1].starts_with('-')) value = words[++i];
    if (!value) {
      return UsageError{"a value is required for " + option_label(option) + " but none was supplied", index, {}};
    }
    // Tested after the value is taken, so a repeated option that also lacks its value is reported
    // for the missing value.
    if (given[*found]) {
      return UsageError{"the argument " + option_label(option) + " cannot be used multiple times", index, {}};
    }
    given[*found] = value;
  }
  std::array<std::string_view, kMaxOptions> text{};
  std::array<std::uint64_t, kMaxOptions> number{};
  for (std::size_t j = 0; j < definition.options.size(); ++j) {
    const OptionSpec& option = definition.options[j];
    // Defaults take the same path as given text, so the default of a kUnsigned option must itself
    // parse or the subcommand fails when the option is omitted.
    text[j] = given[j].value_or(option.default_value);
    if (option.type == kUnsigned) {
      const std::optional<std::uint64_t> parsed = parse_unsigned(text[j]);
      if (!parsed) {
        return UsageError{"invalid value " + quoted(text[j]) + " for " + option_label(option) +
                              ": expected an unsigned decimal integer from 0 to 18446744073709551615",
                          index,
                          {}};
      }
      number[j] = *parsed;
    }
  }
  Cli cli;
  cli.command.emplace(build_command(index, text, number));
  return cli;
}

std::string usage_line(std::string_view program, std::optional<std::size_t> subcommand) {
  std::string line = "Usage: " + std::string(program);
  if (!subcommand) return line + " [COMMAND]";
  const SubcommandSpec& definition = kSubcommands[*subcommand];
  line += ' ';
  line += definition.name;
  if (!definition.options.empty()) line += " [OPTIONS]";
  return line;
}

// Appends rows of two columns, the first padded to a common width.
void append_table(std::string& out, const std::vector<std::pair<std::string, std::string>>& rows) {
  // Widths are counted in bytes. The longest left cell sets the column, so the subtraction below
  // cannot wrap, and two spaces always separate the columns.
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.first.size());
  for (const auto& [left, right] : rows) {
    out += "  ";
    out += left;
    out.append(width - left.size() + 2, ' ');
    out += right;
    out += '\n';
  }
}

}  // namespace

std::span<const SubcommandSpec> subcommands() { return kSubcommands; }

std::optional<std::uint64_t> parse_unsigned(std::string_view text) {
  // Only one sign is removed: "++1" fails at the second "+", and a lone "+" leaves nothing and is
  // rejected.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, since unsigned overflow would wrap silently. With value
    // 1844674407370955161, digit 5 passes because the limit is the same number, while digit 6
    // lowers the limit to 1844674407370955160 and is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

ParseOutcome parse_arguments(std::span<const std::string_view> words) {
  // Every word is checked before any is interpreted, so an invalid byte in a later word is
  // reported even when the first word is --help.
  for (std::string_view word : words) {
    if (!is_valid_utf8(word)) return UsageError{"invalid UTF-8 in argument " + quoted(word), std::nullopt, {}};
  }
  if (words.empty()) return Cli{};
  const std::string_view first = words[0];
  if (first == "-h" || first == "--help") return HelpRequest{};
  if (first == "help") return parse_help_subcommand(words);
  if (first.starts_with('-')) return unexpected_argument(first, std::nullopt);
  const std::optional<std::size_t> index = find_subcommand(first);
  if (!index) return unrecognized_subcommand(first);
  return parse_subcommand(*index, words.subspan(1));
}

std::string help_page(std::string_view program, std::optional<std::size_t> subcommand) {
  std::string out;
  std::vector<std::pair<std::string, std::string>> rows;
  if (!subcommand) {
    out += kProgramAbout;
    out += "\n\n" + usage_line(program, subcommand) + "\n\nCommands:\n";
    for (const SubcommandSpec& definition : kSubcommands) rows.emplace_back(definition.name, definition.about);
    rows.emplace_back("help", kHelpAbout);
    append_table(out, rows);
    out += "\nOptions:\n  -h, --help  Print help\n";
    return out;
  }
  const SubcommandSpec& definition = kSubcommands[*subcommand];
  out += definition.about;
  out += "\n\n" + usage_line(program, subcommand) + "\n\nOptions:\n";
  for (const OptionSpec& option : definition.options) {
    // The braces build a two-character string; parentheses would select the count-and-character
    // constructor. Escaping the default keeps the multi-line HTML sample on one row.
    rows.emplace_back(std::string{'-', option.short_name} + ", --" + std::string(option.long_name) + " <" +
                          std::string(option.value_name) + ">",
                      "[default: " + escape_controls(option.default_value) + "]");
  }
  // Four spaces replace "-h, " so that --help stays aligned with the long names above.
  rows.emplace_back(takes_short_help(definition) ? "-h, --help" : "    --help", "Print help");
  append_table(out, rows);
  return out;
}

// The message is inserted unescaped, so whoever builds a UsageError must pass user text through
// quoted first.
std::string usage_diagnostic(std::string_view program, const UsageError& error) {
  std::string out = "error: " + error.message + "\n\n";
  if (!error.tip.empty()) out += "  tip: " + error.tip + "\n\n";
  out += usage_line(program, error.subcommand);
  out += "\n\nFor more information, try '--help'.\n";
  return out;
}

// "/usr/bin/tool" gives "tool"; an empty argv0 or one ending in "/" leaves no base name and falls
// back to kProgramName.
std::string display_program_name(std::string_view argv0) {
  const std::size_t slash = argv0.rfind('/');
  std::string_view base = slash == std::string_view::npos ? argv0 : argv0.substr(slash + 1);
  return base.empty() ? std::string(kProgramName) : escape_controls(base);
}

double similarity(std::string_view a, std::string_view b) {
  if (a.empty() && b.empty()) return 1.0;
  if (a.empty() || b.empty()) return 0.0;
  // Characters match only within this distance of each other: 3 for a longest length of 8. The
  // test for zero keeps a length of 1 from wrapping 0 - 1 to a huge window.
  const std::size_t window = std::max(a.size(), b.size()) / 2 == 0 ? 0 : std::max(a.size(), b.size()) / 2 - 1;
  std::vector<bool> a_matched(a.size()), b_matched(b.size());
  std::size_t matches = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::size_t from = i > window ? i - window : 0;
    const std::size_t to = std::min(b.size(), i + window + 1);
    for (std::size_t j = from; j < to; ++j) {
      // Each character of b is used once, so "waff" against "waf" has 3 matches, not 4.
      if (!b_matched[j] && a[i] == b[j]) {
        a_matched[i] = b_matched[j] = true;
        ++matches;
        break;
      }
    }
  }
  if (matches == 0) return 0.0;
  // Compares the matched characters of both words in order. "stauts" against "status" differs at
  // two places, which the halving below counts as one swap. Both sides have equally many matches,
  // so j stays in range.
  std::size_t transpositions = 0;
  for (std::size_t i = 0, j = 0; i < a.size(); ++i) {
    if (!a_matched[i]) continue;
    while (!b_matched[j]) ++j;
    if (a[i] != b[j]) ++transpositions;
    ++j;
  }
  const double m = static_cast<double>(matches);
  const double jaro = (m / static_cast<double>(a.size()) + m / static_cast<double>(b.size()) +
                       (m - static_cast<double>(transpositions) / 2.0) / m) /
                      3.0;
  std::size_t prefix = 0;
  while (prefix < 4 && prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
  // A shared prefix of up to 4 characters closes up to 0.4 of the gap to 1, so the result cannot
  // exceed 1. "waff" and "waf" go from about 0.917 to 0.942.
  return jaro + static_cast<double>(prefix) * 0.1 * (1.0 - jaro);
}

}  // namespace talmaris::cli
