// The generated bash, zsh and fish completions, driven through each shell's
// own completion machinery, offer exactly the grammar: the command table's
// subcommands and help, and under each subcommand its options and its help flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/cli.h"
#include "child_process.h"

namespace talmaris::testing {
namespace {

const std::string DOC_DIR = TALMARIS_DOC_DIR;

enum class Shell { BASH, ZSH, FISH };

std::string shell_name(const ::testing::TestParamInfo<Shell>& info) {
  switch (info.param) {
    case Shell::BASH: return "Bash";
    case Shell::ZSH: return "Zsh";
    case Shell::FISH: return "Fish";
  }
  return "";
}

std::vector<std::string> sorted_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::vector<std::string> sorted(std::vector<std::string> words) {
  std::sort(words.begin(), words.end());
  return words;
}

// Returns `text` in single quotes for a POSIX shell.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// Returns, for each of `lines` (the program's name followed by a space and
// the words typed so far), the candidates `shell` offers at its end.
std::vector<std::vector<std::string>> complete_lines(Shell shell, const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> offered;
  if (shell == Shell::ZSH) {
    // One zsh serves every line: starting its completion system is slow.
    std::vector<std::string> args{"-f", TALMARIS_SOURCE_DIR "/tests/system/zsh_complete.zsh", DOC_DIR};
    args.insert(args.end(), lines.begin(), lines.end());
    const RunResult result = run_program(TALMARIS_ZSH, args);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    std::istringstream stream(result.out);
    std::vector<std::string> words;
    for (std::string line; std::getline(stream, line);) {
      if (line == "--") {
        offered.push_back(sorted(words));
        words.clear();
      } else {
        words.push_back(line);
      }
    }
    EXPECT_EQ(offered.size(), lines.size());
    offered.resize(lines.size());
    return offered;
  }
  for (const std::string& line : lines) {
    RunResult result;
    if (shell == Shell::BASH) {
      // COMP_WORDS as bash splits the line: at spaces, the word being
      // completed last (empty after a space).
      std::string words;
      int count = 0;
      std::size_t start = 0;
      for (std::size_t space; (space = line.find(' ', start)) != std::string::npos; start = space + 1, ++count) {
        words += quoted(line.substr(start, space - start)) + " ";
      }
      words += quoted(line.substr(start));
      std::string script = "source " + quoted(DOC_DIR + "/talmaris-vexholt.bash") + "\n";
      script += "COMP_WORDS=(" + words + ")\nCOMP_CWORD=" + std::to_string(count) + "\n";
      script += "_talmaris_vexholt\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
      result = run_program(TALMARIS_BASH, {"--norc", "--noprofile", "-c", script});
    } else {
      const std::string script =
          "source " + quoted(DOC_DIR + "/talmaris-vexholt.fish") + "; complete --do-complete=" + quoted(line);
      result = run_program(TALMARIS_FISH, {"--no-config", "-c", script});
      // Each line is a candidate, a tab, then its description.
      std::string names;
      std::istringstream stream(result.out);
      for (std::string entry; std::getline(stream, entry);) names += entry.substr(0, entry.find('\t')) + "\n";
      result.out = names;
    }
    EXPECT_EQ(result.err, "") << line;
    EXPECT_EQ(result.status, 0) << line;
    offered.push_back(sorted_lines(result.out));
  }
  return offered;
}

std::vector<std::string> candidates(Shell shell, const std::string& line) { return complete_lines(shell, {line})[0]; }

// Returns the words that may stand first: the command table's subcommands,
// then help.
std::vector<std::string> commands() {
  std::vector<std::string> words;
  for (const cli::SubcommandDefinition& definition : cli::subcommands()) words.emplace_back(definition.name);
  words.emplace_back(cli::HELP_SUBCOMMAND);
  return words;
}

// Returns every spelling of every option of `definition` and of its help request.
std::vector<std::string> option_words(const cli::SubcommandDefinition& definition) {
  std::vector<std::string> words{"--help"};
  bool short_help = true;
  for (const cli::OptionDefinition& option : definition.options) {
    words.push_back(std::string{'-', option.short_name});
    words.push_back("--" + std::string(option.long_name));
    short_help = short_help && option.short_name != 'h';
  }
  if (short_help) words.emplace_back("-h");
  return sorted(words);
}

class Completion : public ::testing::TestWithParam<Shell> {
 protected:
  void SetUp() override {
    const std::vector<std::string> tools = {TALMARIS_BASH, TALMARIS_ZSH, TALMARIS_FISH};
    for (const std::string& tool : tools) {
      ASSERT_TRUE(std::filesystem::exists(tool)) << tool << " is missing: run scripts/install-deps";
    }
  }
};

TEST_P(Completion, OffersTheSubcommandsAndHelp) {
  std::vector<std::string> expected = commands();
  // bash offers everything that may stand first, the help flags too; zsh and
  // fish offer flags only once a "-" is typed.
  if (GetParam() == Shell::BASH) expected.insert(expected.end(), {"-h", "--help"});
  const std::vector<std::vector<std::string>> offered =
      complete_lines(GetParam(), {"talmaris-vexholt ", "talmaris-vexholt -"});
  EXPECT_EQ(offered[0], sorted(expected));
  EXPECT_EQ(offered[1], sorted({"-h", "--help"}));
}

TEST_P(Completion, OffersTheSubcommandsAfterHelp) {
  EXPECT_EQ(candidates(GetParam(), "talmaris-vexholt help "), sorted(commands()));
}

TEST_P(Completion, OffersEachSubcommandsOptions) {
  std::vector<std::string> lines;
  for (const cli::SubcommandDefinition& definition : cli::subcommands())
    lines.push_back("talmaris-vexholt " + std::string(definition.name) + " -");
  lines.emplace_back("talmaris-vexholt minify -");
  const std::vector<std::vector<std::string>> offered = complete_lines(GetParam(), lines);
  for (std::size_t i = 0; i < cli::subcommands().size(); ++i) {
    EXPECT_EQ(offered[i], option_words(cli::subcommands()[i])) << lines[i];
  }
  // Under minify, -h is the short name of --html and help is --help alone.
  EXPECT_EQ(offered.back(), sorted({"-h", "--html", "--help"}));
}

INSTANTIATE_TEST_SUITE_P(Shells, Completion, ::testing::Values(Shell::BASH, Shell::ZSH, Shell::FISH), shell_name);

TEST(Completion, BashRegistersItsFunctionForTheProgram) {
  const RunResult result = run_program(
      TALMARIS_BASH, {"--norc", "--noprofile", "-c",
                      "source " + quoted(DOC_DIR + "/talmaris-vexholt.bash") + " && complete -p talmaris-vexholt"});
  EXPECT_EQ(result.out, "complete -F _talmaris_vexholt talmaris-vexholt\n");
  EXPECT_EQ(result.status, 0);
}

// A given option is a usage error if given again, and a request for help
// ends the command line; whether its value was joined or not. Under minify,
// -h gives the HTML, never the top level's help.
TEST(Completion, OffersNoOptionAlreadyGivenAndNothingAfterHelp) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"talmaris-vexholt waf -p x -", {"-u", "--user-agent", "-h", "--help"}},
      {"talmaris-vexholt waf -ux -", {"-p", "--payload", "-h", "--help"}},
      {"talmaris-vexholt waf -u x --payload=y -", {"-h", "--help"}},
      {"talmaris-vexholt waf --help -", {}},
      {"talmaris-vexholt waf -h -", {}},
      {"talmaris-vexholt minify -h x -", {"--help"}},
      {"talmaris-vexholt minify --help -", {}},
  };
  std::vector<std::string> lines;
  for (const auto& [line, expected] : cases) lines.push_back(line);
  for (const Shell shell : {Shell::BASH, Shell::ZSH, Shell::FISH}) {
    const std::vector<std::vector<std::string>> offered = complete_lines(shell, lines);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      EXPECT_EQ(offered[i], sorted(cases[i].second)) << shell_name({shell, 0}) << ": " << lines[i];
    }
  }
}

TEST(Completion, BashOffersNeitherARepeatedOptionNorAValue) {
  EXPECT_EQ(candidates(Shell::BASH, "talmaris-vexholt waf -u x --payload=y "), sorted({"-h", "--help"}));
  EXPECT_EQ(candidates(Shell::BASH, "talmaris-vexholt waf -p "), std::vector<std::string>{});
  EXPECT_EQ(candidates(Shell::BASH, "talmaris-vexholt waf --help "), std::vector<std::string>{});
}

}  // namespace
}  // namespace talmaris::testing
