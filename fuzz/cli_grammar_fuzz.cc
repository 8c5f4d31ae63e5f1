// The command-line grammar. The input (up to LONGEST_TEXT bytes; a diagnostic
// echoes 64 characters of a word) is split at NUL bytes into the words that
// follow the program name (an empty input is no words at all). Whatever
// the words, parsing yields a command, a help request or a usage error; a
// command holds only values the grammar allows, each traced back to the word
// that gave it or to the option's default; diagnostics and help pages are
// UTF-8 text without stray control characters. Then the same bytes steer the
// building of a command line the grammar allows, which must be accepted with
// exactly the values put in.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/cli.h"
#include "fuzz_support.h"

namespace {

using namespace talmaris;
using namespace talmaris::fuzz;

constexpr std::string_view MAX_UNSIGNED = "18446744073709551615";

// Reads an unsigned decimal integer by the grammar's rule, as text: an
// optional "+", then digits only, at most 18446744073709551615.
std::optional<std::uint64_t> reference_unsigned(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  while (text.size() > 1 && text[0] == '0') text.remove_prefix(1);
  if (text.size() > MAX_UNSIGNED.size() || (text.size() == MAX_UNSIGNED.size() && text > MAX_UNSIGNED)) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (char c : text) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  return value;
}

// The fields of a command, in the order of its subcommand's options, as the
// grammar's own table reads them.
std::vector<cli::OptionValue> fields(const cli::CliCommand& command) {
  std::vector<cli::OptionValue> values;
  for (const cli::OptionDefinition& option : cli::subcommands()[command.index()].options) {
    values.push_back(option.read(command));
  }
  return values;
}

void check_command(std::span<const std::string_view> words, const cli::CliCommand& command) {
  const auto definitions = cli::subcommands();
  FUZZ_CHECK(command.index() < definitions.size());
  const cli::SubcommandDefinition& definition = definitions[command.index()];
  FUZZ_CHECK(words[0] == definition.name, printable(words[0]));

  // Trace every word after the subcommand to an option and its value.
  std::vector<std::vector<std::string_view>> given(definition.options.size());
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string_view word = words[i];
    FUZZ_CHECK(word != "--help", "a help request was taken for a command");
    FUZZ_CHECK(word != "-h" || definition.name == "minify", "-h was taken for a command outside minify");
    bool matched = false;
    for (std::size_t j = 0; j < definition.options.size() && !matched; ++j) {
      const cli::OptionDefinition& option = definition.options[j];
      const std::string long_form = "--" + std::string(option.long_name);
      const std::string short_form{'-', option.short_name};
      if (word == long_form || word == short_form) {
        FUZZ_CHECK(i + 1 < words.size(), "an option without its value was accepted");
        FUZZ_CHECK(!words[i + 1].starts_with('-'), "a word beginning with '-' was taken as a value");
        given[j].push_back(words[++i]);
        matched = true;
      } else if (word.starts_with(long_form + "=")) {
        given[j].push_back(word.substr(long_form.size() + 1));
        matched = true;
      } else if (word.size() > 2 && word.starts_with(short_form)) {
        given[j].push_back(word.substr(2));
        matched = true;
      }
    }
    FUZZ_CHECK(matched, "an accepted command line holds a word that is no option: " + printable(word));
  }

  const std::vector<cli::OptionValue> values = fields(command);
  FUZZ_CHECK(values.size() == definition.options.size());
  for (std::size_t j = 0; j < values.size(); ++j) {
    const cli::OptionDefinition& option = definition.options[j];
    FUZZ_CHECK(given[j].size() <= 1, "an option given twice was accepted");
    const std::string_view text = given[j].empty() ? option.default_value : given[j][0];
    if (option.type == cli::ValueType::PLAIN_TEXT) {
      FUZZ_CHECK(std::holds_alternative<std::string_view>(values[j]));
      FUZZ_CHECK(std::get<std::string_view>(values[j]) == text, "a text value differs from its word");
      FUZZ_CHECK(well_formed_utf8(text));
    } else {
      FUZZ_CHECK(std::holds_alternative<std::uint64_t>(values[j]));
      const std::optional<std::uint64_t> expected = reference_unsigned(text);
      FUZZ_CHECK(expected.has_value(), "an integer outside the grammar was accepted: " + printable(text));
      FUZZ_CHECK(std::get<std::uint64_t>(values[j]) == *expected, printable(text));
    }
  }
}

// Builds, from the input, a command line the grammar allows: a subcommand and
// some of its options, each spelt one of the four ways, in any order, with
// valid values. Parsing must accept it and yield exactly those values.
void check_allowed_line(std::string_view input) {
  Bytes bytes(input);
  const auto definitions = cli::subcommands();
  const std::size_t index = bytes.next() % definitions.size();
  const cli::SubcommandDefinition& definition = definitions[index];

  std::vector<std::string> words{std::string(definition.name)};
  std::vector<std::string> owned(definition.options.size());
  std::vector<std::size_t> order;
  for (std::size_t j = 0; j < definition.options.size(); ++j) order.push_back(j);
  if (bytes.next() & 1) std::reverse(order.begin(), order.end());
  std::vector<bool> given(definition.options.size());
  for (std::size_t j : order) {
    const cli::OptionDefinition& option = definition.options[j];
    if ((bytes.next() & 1) == 0) continue;
    given[j] = true;
    std::string& value = owned[j];
    if (option.type == cli::ValueType::PLAIN_TEXT) {
      value = std::string(bytes.take(bytes.next() % 24));
      if (!well_formed_utf8(value)) {
        for (char& c : value) c = static_cast<char>(c & 0x7f);
      }
    } else {
      const std::uint64_t number = bytes.next_u64();
      const unsigned char shape = bytes.next();
      if (shape & 1) value += '+';
      value.append(shape >> 6, '0');
      value += std::to_string(number);
    }
    const std::string long_form = "--" + std::string(option.long_name);
    const std::string short_form{'-', option.short_name};
    // A separate value may not begin with "-", and an attached short value
    // must not be empty; those fall back to --long=VALUE.
    switch (bytes.next() % 4) {
      case 0:
        if (!value.starts_with('-')) {
          words.push_back(long_form);
          words.push_back(value);
          break;
        }
        [[fallthrough]];
      case 1: words.push_back(long_form + "=" + value); break;
      case 2:
        if (!value.starts_with('-')) {
          words.push_back(short_form);
          words.push_back(value);
          break;
        }
        words.push_back(long_form + "=" + value);
        break;
      default: words.push_back(value.empty() ? long_form + "=" : short_form + value); break;
    }
  }

  const std::vector<std::string_view> views(words.begin(), words.end());
  const cli::ParseOutcome outcome = cli::parse_arguments(views);
  std::string line;
  for (const std::string& word : words) line += printable(word) + " ";
  const auto* parsed = std::get_if<cli::Cli>(&outcome);
  FUZZ_CHECK(parsed != nullptr && parsed->command && parsed->command->index() == index,
             "an allowed command line was refused: " + line);
  // cppcheck-suppress nullPointerRedundantCheck ; FUZZ_CHECK above never returns on a null parse
  const std::vector<cli::OptionValue> values = fields(*parsed->command);
  for (std::size_t j = 0; j < definition.options.size(); ++j) {
    const std::string_view text = given[j] ? std::string_view(owned[j]) : definition.options[j].default_value;
    if (definition.options[j].type == cli::ValueType::PLAIN_TEXT) {
      FUZZ_CHECK(std::get<std::string_view>(values[j]) == text, line);
    } else {
      FUZZ_CHECK(std::get<std::uint64_t>(values[j]) == reference_unsigned(text), line);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > LONGEST_TEXT) return 0;
  const std::vector<std::string_view> words =
      size == 0 ? std::vector<std::string_view>{} : split_at_nul(as_text(data, size));

  // The integer rule on its own, word by word.
  for (std::string_view word : words) {
    FUZZ_CHECK(cli::parse_unsigned(word) == reference_unsigned(word), printable(word));
  }

  const cli::ParseOutcome outcome = cli::parse_arguments(words);
  FUZZ_CHECK(!outcome.valueless_by_exception());
  const bool all_valid = std::all_of(words.begin(), words.end(), well_formed_utf8);
  const std::string program = cli::display_program_name(words.empty() ? std::string_view{} : words[0]);
  FUZZ_CHECK(!program.empty() && program.find('/') == std::string::npos && clean_text(program) &&
                 program.find('\n') == std::string::npos,
             printable(program));

  if (const auto* parsed = std::get_if<cli::Cli>(&outcome)) {
    FUZZ_CHECK(all_valid, "invalid UTF-8 was accepted");
    FUZZ_CHECK(parsed->command.has_value() == !words.empty());
    if (parsed->command) check_command(words, *parsed->command);
  } else if (const auto* help = std::get_if<cli::HelpRequest>(&outcome)) {
    FUZZ_CHECK(all_valid, "invalid UTF-8 led to a help page");
    FUZZ_CHECK(!words.empty());
    FUZZ_CHECK(!help->subcommand || *help->subcommand < cli::subcommands().size());
    const bool asked = words[0] == "help" ||
                       std::any_of(words.begin(), words.end(), [](std::string_view w) { return w == "--help"; }) ||
                       std::any_of(words.begin(), words.end(), [](std::string_view w) { return w == "-h"; });
    FUZZ_CHECK(asked, "a help page nobody asked for");
    const std::string page = cli::help_page(program, help->subcommand);
    FUZZ_CHECK(clean_text(page) && page.ends_with('\n'));
  } else {
    const auto& error = std::get<cli::UsageError>(outcome);
    FUZZ_CHECK(!words.empty(), "no words at all is not an error");
    FUZZ_CHECK(!error.subcommand || *error.subcommand < cli::subcommands().size());
    FUZZ_CHECK(!error.message.empty() && error.message.find('\n') == std::string::npos && clean_text(error.message),
               printable(error.message));
    // Only a bounded prefix of the offending word is echoed, however long.
    FUZZ_CHECK(error.message.size() <= 6 * cli::ECHOED_CHARACTERS + 256, printable(error.message));
    const std::string diagnostic = cli::usage_diagnostic(program, error);
    FUZZ_CHECK(diagnostic.starts_with("error: ") && diagnostic.ends_with("\nFor more information, try '--help'.\n") &&
                   clean_text(diagnostic),
               printable(diagnostic));
  }
  check_allowed_line(as_text(data, size));
  return 0;
}
