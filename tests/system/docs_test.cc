// The generated manual page renders cleanly and documents every subcommand,
// option and default; its examples, and the README's, are exactly what the
// program prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli.h"
#include "app/utf8.h"
#include "child_process.h"

namespace talmaris::testing {
namespace {

const std::string MAN_PAGE = TALMARIS_DOC_DIR "/talmaris-vexholt.1";

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// A command line shown in the documentation and the output shown under it.
struct Example {
  std::string command;  // begins with the program's name
  std::string output;
};

// Returns a verbatim line of the manual page as it prints: the generator
// writes "\-" for "-", "\e" for "\" and a leading "\&" where a line would
// read as a request.
std::string unescape_roff(std::string_view line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      const char next = line[++i];
      if (next == '-') out += '-';
      if (next == 'e') out += '\\';
      continue;
    }
    out += line[i];
  }
  return out;
}

// Returns the examples of the manual page: each .EX block holds "$ ", the
// command line, then the output.
std::vector<Example> man_examples(const std::string& roff) {
  std::vector<Example> examples;
  bool inside = false;
  for (const std::string& line : lines_of(roff)) {
    if (line == ".EX") {
      inside = true;
    } else if (line == ".EE") {
      inside = false;
    } else if (inside && line.starts_with("$ ")) {
      examples.push_back({unescape_roff(line.substr(2)), ""});
    } else if (inside && !examples.empty()) {
      examples.back().output += unescape_roff(line) + "\n";
    }
  }
  return examples;
}

// Returns the examples of the README: in each block fenced by "```console",
// a line "$ COMMAND" begins an example and the lines up to the next one or
// the fence are its output.
std::vector<Example> readme_examples(const std::string& markdown) {
  std::vector<Example> examples;
  bool inside = false;
  for (const std::string& line : lines_of(markdown)) {
    if (!inside) {
      inside = line == "```console";
    } else if (line == "```") {
      inside = false;
    } else if (line.starts_with("$ ")) {
      examples.push_back({line.substr(2), ""});
    } else if (!examples.empty()) {
      examples.back().output += line + "\n";
    }
  }
  return examples;
}

// Runs an example's command line with bash, which also reads its quoting,
// on the built program.
RunResult run_example(const std::string& command) {
  const std::string program(cli::PROGRAM_NAME);
  if (!command.starts_with(program + " ") && command != program) return {"", "not a command of the program", 127};
  return run_program(TALMARIS_BASH,
                     {"--norc", "--noprofile", "-c", "exec " TALMARIS_BINARY + command.substr(program.size())});
}

// Checks each example against a run, and that every subcommand has one.
void expect_true_examples(const std::vector<Example>& examples) {
  std::set<std::string> shown;
  for (const Example& example : examples) {
    const RunResult result = run_example(example.command);
    EXPECT_EQ(result.out, example.output) << example.command;
    EXPECT_EQ(result.err, "") << example.command;
    EXPECT_EQ(result.status, 0) << example.command;
    std::istringstream words(example.command);
    std::string program, subcommand;
    words >> program >> subcommand;
    shown.insert(subcommand);
  }
  for (const cli::SubcommandDefinition& definition : cli::subcommands()) {
    EXPECT_TRUE(shown.contains(std::string(definition.name))) << "no example of " << definition.name;
  }
}

TEST(ManPage, RendersWithoutWarnings) {
  const RunResult result = run_program(TALMARIS_MAN, {"--warnings", "-l", MAN_PAGE});
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

TEST(ManPage, DocumentsEverySubcommandOptionAndDefault) {
  const std::string page = run_program(TALMARIS_MAN, {"-l", MAN_PAGE}).out;
  for (const cli::SubcommandDefinition& definition : cli::subcommands()) {
    const std::string heading =
        "\n   " + std::string(definition.name) + (definition.options.empty() ? "" : " [OPTIONS]") + "\n";
    EXPECT_NE(page.find(heading), std::string::npos) << definition.name;
    for (const cli::OptionDefinition& option : definition.options) {
      const std::string names = std::string{'-', option.short_name} + ", --" + std::string(option.long_name) + " " +
                                std::string(option.value_name) + "\n";
      EXPECT_NE(page.find(names), std::string::npos) << names;
      // Each default stands alone on its line, as the help page writes it.
      const std::string default_line = "\n              " + escape_controls(option.default_value) + "\n";
      EXPECT_NE(page.find(default_line), std::string::npos) << default_line;
    }
  }
  for (const char* text : {"\nEXIT STATUS\n", "\n       0      ", "\n       1      ", "\n       2      ",
                           "\nENVIRONMENT\n       TALMARIS_IP_PEPPER\n", "The pepper is never printed."}) {
    EXPECT_NE(page.find(text), std::string::npos) << text;
  }
}

TEST(ManPage, IsDatedAndStatesTheOutputRules) {
  // The title line's date, between its first pair of quotes: YYYY\-MM\-DD.
  const std::string roff = read_file(MAN_PAGE);
  const std::size_t title = roff.find("\n.TH TALMARIS\\-VEXHOLT 1 \"");
  ASSERT_NE(title, std::string::npos);
  const std::size_t start = roff.find('"', title) + 1;
  const std::string date = roff.substr(start, roff.find('"', start) - start);
  const std::string shape = "0000\\-00\\-00";
  ASSERT_EQ(date.size(), shape.size()) << date;
  for (std::size_t i = 0; i < date.size(); ++i) {
    EXPECT_TRUE(shape[i] == '0' ? date[i] >= '0' && date[i] <= '9' : date[i] == shape[i]) << date;
  }
  // Rendered and with its lines joined, so that line breaks do not matter.
  std::string page;
  const RunResult rendered = run_program(
      TALMARIS_BASH, {"--norc", "--noprofile", "-c", "MANWIDTH=1000 exec \"$0\" -l \"$1\"", TALMARIS_MAN, MAN_PAGE});
  for (const std::string& line : lines_of(rendered.out)) {
    page += line.substr(std::min(line.find_first_not_of(' '), line.size())) + " ";
  }
  for (const char* text : {"A closed standard output is no failure: the output is discarded and the run still ends "
                           "with status 0. Status 1 comes only from a write to an open standard output that fails",
                           "Three report fields echo values from the command line: the address and the user "
                           "agent under quarantine and the stream id under stream. Their control characters are "
                           "escaped",
                           "a line feed is written as \\n",
                           "minify prints the minified HTML as its output, so control characters in the HTML it is "
                           "given (other than the whitespace it collapses) reach the terminal unchanged",
                           "The diagnostic shows at most the first 64 characters of the word"}) {
    EXPECT_NE(page.find(text), std::string::npos) << text;
  }
}

// Returns the command forms in the first column of the README's usage table:
// each text in backquotes, such as "waf [-p PAYLOAD] [-u USER_AGENT]".
std::set<std::string> readme_usage_forms(const std::string& markdown) {
  std::set<std::string> forms;
  bool inside = false;
  for (const std::string& line : lines_of(markdown)) {
    if (line.starts_with("## ")) inside = line == "## Usage";
    if (!inside || !line.starts_with("| `")) continue;
    const std::string first = line.substr(2, line.find(" |", 2) - 2);
    for (std::size_t open = first.find('`'); open != std::string::npos; open = first.find('`', open + 1)) {
      const std::size_t close = first.find('`', open + 1);
      forms.insert(first.substr(open + 1, close - open - 1));
      open = close;
    }
  }
  return forms;
}

TEST(Readme, UsageTableShowsEveryCommandWithItsOptions) {
  const std::string readme = read_file(TALMARIS_SOURCE_DIR "/README.md");
  const std::set<std::string> forms = readme_usage_forms(readme);
  // The sentence after the table that names the options whose values are
  // integers, its lines joined.
  std::string joined;
  for (const std::string& line : lines_of(readme)) joined += line + " ";
  const std::size_t end = joined.find(" are unsigned decimal integers");
  ASSERT_NE(end, std::string::npos) << "README.md no longer says which values are integers";
  const std::string integers = joined.substr(joined.rfind(". ", end) + 2, end);
  for (const cli::SubcommandDefinition& definition : cli::subcommands()) {
    std::string form(definition.name);
    for (const cli::OptionDefinition& option : definition.options) {
      form += " [-" + std::string(1, option.short_name) + " " + std::string(option.value_name) + "]";
      std::string in_backquotes = "`";
      in_backquotes.append(option.value_name).append("`");
      const bool named = integers.find(in_backquotes) != std::string::npos;
      EXPECT_EQ(named, option.type == cli::ValueType::UNSIGNED_INTEGER)
          << "README.md's sentence on integer values, \"" << integers << "\", and " << option.value_name;
    }
    EXPECT_TRUE(forms.contains(form)) << "README.md's usage table has no row showing `" << form << "`";
  }
}

// Returns the text of each block fenced by "```" + `language` in `markdown`.
std::vector<std::string> fenced_blocks(const std::string& markdown, const std::string& language) {
  std::vector<std::string> blocks;
  bool inside = false;
  for (const std::string& line : lines_of(markdown)) {
    if (!inside && line == "```" + language) {
      inside = true;
      blocks.emplace_back();
    } else if (inside && line == "```") {
      inside = false;
    } else if (inside) {
      blocks.back() += line + "\n";
    }
  }
  return blocks;
}

// The README shows the library's example project whole, as it is installed.
TEST(Readme, ShowsTheInstalledExampleProject) {
  const std::string readme = read_file(TALMARIS_SOURCE_DIR "/README.md");
  EXPECT_EQ(fenced_blocks(readme, "cmake"),
            std::vector<std::string>{read_file(TALMARIS_SOURCE_DIR "/examples/CMakeLists.txt")});
  EXPECT_EQ(fenced_blocks(readme, "cpp"), std::vector<std::string>{read_file(TALMARIS_SOURCE_DIR "/examples/main.cc")});
}

TEST(ManPage, ExamplesAreWhatTheProgramPrints) { expect_true_examples(man_examples(read_file(MAN_PAGE))); }

TEST(Readme, ExamplesAreWhatTheProgramPrints) {
  expect_true_examples(readme_examples(read_file(TALMARIS_SOURCE_DIR "/README.md")));
}

}  // namespace
}  // namespace talmaris::testing
