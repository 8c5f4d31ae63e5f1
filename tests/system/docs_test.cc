// The generated manual page renders cleanly and documents every subcommand,
// option and default, what each report means with the engines' own figures
// and patterns, and where the version is; its examples, and the README's,
// are exactly what the program prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli.h"
#include "app/demo.h"
#include "app/reports.h"
#include "app/settings.h"
#include "app/utf8.h"
#include "child_process.h"
#include "internal/bot_tokens.h"
#include "internal/sha256.h"
#include "internal/waf_rules.h"
#include "talmaris/access_log_vault.h"
#include "talmaris/bot_quarantine.h"
#include "talmaris/certificate_vault.h"
#include "talmaris/neural_waf.h"
#include "talmaris/stream_segmenter.h"
#include "talmaris/telemetry.h"
#include "temp_dir.h"

namespace talmaris::testing {
namespace {

const std::string MAN_PAGE = TALMARIS_DOC_DIR "/talmaris-vexholt.1";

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

// Returns the examples of the manual page: each .EX block that begins with
// "$ " holds the command line, then the output (another block shows a command
// to copy, without its output). A command line that ends in a backslash
// continues on the next line, as in the shell, and is kept with its
// backslashes and line feeds, so that it runs as it would when pasted.
std::vector<Example> man_examples(const std::string& roff) {
  std::vector<Example> examples;
  bool inside = false;
  bool first = false;
  bool continued = false;
  for (const std::string& line : lines_of(roff)) {
    if (line == ".EX") {
      first = true;
    } else if (line == ".EE") {
      inside = false;
    } else if (first) {
      first = false;
      inside = line.starts_with("$ ");
      if (inside) examples.push_back({unescape_roff(line.substr(2)), ""});
    } else if (inside && continued) {
      examples.back().command += "\n" + unescape_roff(line);
    } else if (inside) {
      examples.back().output += unescape_roff(line) + "\n";
    }
    continued =
        inside && !examples.empty() && examples.back().output.empty() && examples.back().command.ends_with('\\');
  }
  return examples;
}

// Returns the lines of `example` as the page shows them: the command line's,
// after "$ ", then the output's.
std::vector<std::string> shown_lines(const Example& example) {
  return lines_of("$ " + example.command + "\n" + example.output);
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
// on the built program, in `directory`.
RunResult run_example(const std::string& command, const std::string& directory = ".") {
  const std::string program(cli::PROGRAM_NAME);
  if (!command.starts_with(program + " ") && command != program) return {"", "not a command of the program", 127};
  std::string start = "cd '" + directory + "' && exec";
  for (const std::string& word : built_program_words(BINARY, BINARY, {})) start += " '" + word + "'";
  return run_program(TALMARIS_BASH, {"--norc", "--noprofile", "-c", start + command.substr(program.size())});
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

// Returns `lines` without their indentation, joined by single spaces, so that
// line breaks do not matter.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line.substr(std::min(line.find_first_not_of(' '), line.size())) + " ";
  return text;
}

// Returns the page as man renders it for a terminal `width` columns wide.
std::string page_at(int width) {
  return run_program(TALMARIS_BASH, {"--norc", "--noprofile", "-c", "MANWIDTH=$2 exec \"$0\" -l \"$1\"", TALMARIS_MAN,
                                     MAN_PAGE, std::to_string(width)})
      .out;
}

// Returns the page as man renders it, at a width that breaks no line of text.
std::string wide_page() { return page_at(1000); }

// Returns the text under the line `heading` of a rendered page (a section's
// heading, or a subsection's with its indentation), up to the next heading
// as high or higher, joined. Empty when the page has no such heading.
std::string part_under(const std::string& page, const std::string& heading) {
  const std::size_t depth = heading.find_first_not_of(' ');
  std::vector<std::string> part;
  bool inside = false;
  for (const std::string& line : lines_of(page)) {
    const std::size_t indent = line.find_first_not_of(' ');
    if (inside && indent != std::string::npos && indent <= depth) break;
    if (inside) part.push_back(line);
    inside = inside || line == heading;
  }
  return joined(part);
}

// Returns the heading of a subcommand's entry, as the page renders it.
std::string entry_heading(const cli::SubcommandDefinition& definition) {
  return "   " + std::string(definition.name) + (definition.options.empty() ? "" : " [OPTIONS]");
}

// Returns the entry of the subcommand `name` in a rendered page, joined.
std::string entry_of(const std::string& page, std::string_view name) {
  for (const cli::SubcommandDefinition& definition : cli::subcommands()) {
    if (definition.name == name) return part_under(page, entry_heading(definition));
  }
  return "";
}

// Returns `value` with `decimals` digits after the point, as the reports write it.
std::string fixed(double value, int decimals) {
  std::string text;
  append_fixed(text, value, decimals);
  return text;
}

std::string two_decimals(double value) { return fixed(value, 2); }

// Returns `items` as prose lists them: "A", "A and B", "A, B and C", with
// `last` before the last item.
std::string listed(const std::vector<std::string>& items, std::string_view last) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == items.size() ? std::string(last) : ", ") + items[i];
  }
  return text;
}

TEST(ManPage, RendersWithoutWarnings) {
  const RunResult result = run_program(TALMARIS_MAN, {"--warnings", "-l", MAN_PAGE});
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

// mandoc, the other reader of manual pages, finds nothing to warn of either.
TEST(ManPage, PassesMandocsLint) {
  ASSERT_FALSE(std::string_view(TALMARIS_MANDOC).ends_with("-NOTFOUND"))
      << "mandoc is missing: run scripts/install-deps";
  const RunResult result = run_program(TALMARIS_MANDOC, {"-Tlint", "-W", "warning", MAN_PAGE});
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

// Every placeholder of the template is filled: an @ before a capital letter
// opens one (tools/talmaris-vexholt.1.in), and one the generator does not
// know, or one left unclosed, would stay in the page as it is.
TEST(ManPage, FillsEveryPlaceholder) {
  const std::string roff = read_file(MAN_PAGE);
  for (std::size_t at = roff.find('@'); at != std::string::npos; at = roff.find('@', at + 1)) {
    EXPECT_FALSE(at + 1 < roff.size() && std::isupper(static_cast<unsigned char>(roff[at + 1])) != 0)
        << "unfilled: " << roff.substr(at, roff.find_first_of(" \n", at) - at);
  }
}

// A request stands at the start of a line: one inside a line, as a
// placeholder that writes whole lines gives when other words stand before
// it, is printed as text, and neither man nor mandoc warns of it.
TEST(ManPage, ShowsNoRequestAsText) {
  const std::set<std::string> requests = {".TP", ".IP", ".PP", ".RS", ".RE", ".EX", ".EE", ".nf",
                                          ".fi", ".in", ".na", ".ad", ".br", ".SH", ".SS"};
  std::istringstream words(wide_page());
  for (std::string word; words >> word;) EXPECT_FALSE(requests.contains(word)) << word << " shown as text";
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
  for (const std::string& text : std::vector<std::string>{
           "\nEXIT STATUS\n", "\n       0      ", "\n       1      ", "\n       2      ",
           "\nENVIRONMENT\n       " + std::string(IP_PEPPER_SETTING) + "\n", "The pepper is never printed."}) {
    EXPECT_NE(page.find(text), std::string::npos) << text;
  }
  // Each subcommand's entry, in the command table's order, ends with how to
  // ask for its help.
  const std::string wide = wide_page();
  std::size_t place = 0;
  for (const cli::SubcommandDefinition& definition : cli::subcommands()) {
    const std::string entry = entry_of(wide, definition.name);
    EXPECT_NE(entry.find("Print the help of " + std::string(definition.name) + "."), std::string::npos)
        << definition.name << ": " << entry;
    const std::size_t at = page.find("\n" + entry_heading(definition) + "\n");
    EXPECT_TRUE(at != std::string::npos && at >= place) << definition.name << " out of the command table's order";
    place = at;
  }
}

TEST(ManPage, IsDatedAndStatesTheOutputRules) {
  // The title line's date, between its first pair of quotes: YYYY-MM-DD, as
  // mandoc reads a date.
  const std::string roff = read_file(MAN_PAGE);
  const std::size_t title = roff.find("\n.TH TALMARIS\\-VEXHOLT 1 \"");
  ASSERT_NE(title, std::string::npos);
  const std::size_t start = roff.find('"', title) + 1;
  const std::string date = roff.substr(start, roff.find('"', start) - start);
  const std::string shape = "0000-00-00";
  ASSERT_EQ(date.size(), shape.size()) << date;
  for (std::size_t i = 0; i < date.size(); ++i) {
    EXPECT_TRUE(shape[i] == '0' ? date[i] >= '0' && date[i] <= '9' : date[i] == shape[i]) << date;
  }
  // Rendered and with its lines joined, so that line breaks do not matter.
  const std::string page = joined(lines_of(wide_page()));
  for (const char* text : {"A closed standard output is no failure: the output is discarded and the run still ends "
                           "with status 0. Status 1 comes only from a write to an open standard output that fails",
                           "Three report fields echo values from the command line: the address and the user "
                           "agent under quarantine and the stream id under stream. Their control characters are "
                           "escaped",
                           "a line feed is written as \\n",
                           "minify prints the minified HTML as its output, so control characters in the HTML it is "
                           "given (other than the whitespace it collapses) reach the terminal unchanged"}) {
    EXPECT_NE(page.find(text), std::string::npos) << text;
  }
  const std::string echoed =
      "The diagnostic shows at most the first " + std::to_string(cli::ECHOED_CHARACTERS) + " characters of the word";
  EXPECT_NE(page.find(echoed), std::string::npos) << echoed;
}

TEST(ManPage, HasItsSectionsInTheirOrder) {
  // The section headings stand alone at the left margin, between the title
  // line and the footer, where besides them only the examples' lines stand.
  std::set<std::string> example_lines;
  for (const Example& example : man_examples(read_file(MAN_PAGE))) {
    for (const std::string& line : shown_lines(example)) example_lines.insert(line);
  }
  std::vector<std::string> headings;
  const std::vector<std::string> lines = lines_of(wide_page());
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    if (!lines[i].empty() && lines[i][0] != ' ' && !example_lines.contains(lines[i])) headings.push_back(lines[i]);
  }
  EXPECT_EQ(headings, (std::vector<std::string>{"NAME", "SYNOPSIS", "DESCRIPTION", "COMMANDS", "OPTIONS", "EXIT STATUS",
                                                "ENVIRONMENT", "VERSION", "EXAMPLES", "CAVEATS", "SEE ALSO"}));
}

TEST(ManPage, ListsTheFilterClassesInOrderWithTheirScoresPatternsAndThreshold) {
  const std::string entry = entry_of(wide_page(), "waf");
  // Each class with its score, in the order they decide.
  std::vector<std::size_t> places;
  for (const WafClass& waf_class : WAF_CLASSES) {
    const std::string heading = std::string(waf_class.label) + ": score " + two_decimals(waf_class.threat_score);
    places.push_back(entry.find(heading, places.empty() ? 0 : places.back()));
    ASSERT_NE(places.back(), std::string::npos) << heading << " missing, or out of order, in\n" << entry;
  }
  // Under each class but the last, the text it searches and its patterns.
  for (std::size_t i = 0; i < WAF_FAMILIES; ++i) {
    const auto family = static_cast<WafFamily>(i);
    const std::string under = entry.substr(places[i], places[i + 1] - places[i]);
    EXPECT_NE(under.find(searched_text(family) == WafText::USER_AGENT ? "The user agent contains any of"
                                                                      : "The payload contains any of"),
              std::string::npos)
        << under;
    std::vector<std::string_view> patterns;
    for (const WafPatternRow& row : WAF_PAYLOAD_ROWS) {
      if (row.family == family) patterns.push_back(row.pattern);
    }
    if (family == WafFamily::SCANNER_AGENT) {
      patterns.assign(std::begin(WAF_SCANNER_AGENT_TOKENS), std::end(WAF_SCANNER_AGENT_TOKENS));
    }
    EXPECT_FALSE(patterns.empty());
    for (const std::string_view pattern : patterns) EXPECT_NE(under.find(pattern), std::string::npos) << pattern;
  }
  // The classes the threshold lets through, and those marked as prompt
  // injection, as the table has them.
  std::vector<std::string> allowed, injections;
  for (const WafClass& waf_class : WAF_CLASSES) {
    if (!NeuralWaf::blocks(waf_class.threat_score)) allowed.emplace_back(waf_class.label);
    if (waf_class.prompt_injection) injections.emplace_back(waf_class.label);
  }
  EXPECT_NE(entry.find("A request is blocked when its score is " + two_decimals(BLOCK_THRESHOLD) +
                       " or more: every class but " + listed(allowed, " and ") + "."),
            std::string::npos)
      << entry;
  EXPECT_NE(entry.find("YES (QUARANTINED) for " + listed(injections, " or ") + ", NO for every other class"),
            std::string::npos)
      << entry;
  EXPECT_NE(entry.find("Always " + std::to_string(LATENCY_US) + " microseconds"), std::string::npos) << entry;
  // A literal spot check of the figures read from the engine's table.
  EXPECT_NE(entry.find("Neural Indirect Prompt Injection: score 0.95"), std::string::npos);
}

TEST(ManPage, ListsTheGateTokensAndItsToll) {
  const std::string entry = entry_of(wide_page(), "quarantine");
  const std::size_t runtimes = entry.find("Automation runtimes ");
  const std::size_t crawlers = entry.find("AI crawlers ");
  ASSERT_LT(runtimes, crawlers) << entry;
  ASSERT_NE(crawlers, std::string::npos) << entry;
  for (const std::string_view token : BOT_AUTOMATION_TOKENS) {
    EXPECT_LT(entry.find(token, runtimes), crawlers) << token;
  }
  const std::string crawler_list = entry.substr(crawlers, entry.find(". ", crawlers) - crawlers);
  for (const std::string_view token : BOT_CRAWLER_TOKENS) {
    EXPECT_NE(crawler_list.find(token), std::string::npos) << token << " missing from " << crawler_list;
  }
  EXPECT_NE(entry.find("The toll quoted to every client, quarantined or not: " + two_decimals(TOLL_RATE) +
                       " rupees per thousand scraped tokens."),
            std::string::npos)
      << entry;
  // The quotes around the prefix render as the locale allows.
  const std::size_t fingerprint = entry.find(std::string(FINGERPRINT_PREFIX));
  EXPECT_NE(entry.find(" followed by the first " + std::to_string(FINGERPRINT_HEX_DIGITS) +
                           " lower-case hexadecimal digits of the SHA-256",
                       fingerprint),
            std::string::npos)
      << entry;
}

TEST(ManPage, SaysThePlaylistAlwaysListsTheSameTwoEntries) {
  const std::string entry = entry_of(wide_page(), "stream");
  // The playlist's entries, and the segment each names.
  std::size_t entries = 0;
  std::vector<std::string> segments;
  for (const std::string& line : lines_of(std::string(PLAYLIST_TEXT))) {
    if (line.starts_with("#EXTINF:")) ++entries;
    if (!line.starts_with('#')) segments.push_back(line);
  }
  ASSERT_EQ(entries, 2u);
  ASSERT_EQ(segments.size(), 2u);
  const std::string seconds = std::to_string(SEGMENT_SECONDS);
  EXPECT_NE(entry.find("It always lists two entries of " + seconds + " seconds, " + segments[0] + " and " +
                       segments[1] + ", whatever the chunk count"),
            std::string::npos)
      << entry;
  EXPECT_NE(entry.find("The duration divided by " + seconds + ", the remainder dropped"), std::string::npos) << entry;
}

// The page states the figures the program fixes in its prose: each as the
// program's own constant has it, in the sentence where the page states it.
TEST(ManPage, StatesTheFiguresTheProgramFixes) {
  const std::string page = wide_page();
  const ShieldMetrics shield{};
  // The counts the prose spells out in words.
  ASSERT_EQ(lines_of(std::string(PLAYLIST_TEXT)).size(), 8u);
  ASSERT_EQ(demo_step_count(), 10u);
  ASSERT_TRUE(shield.syn_flood_mitigation);
  const std::string pepper(IP_PEPPER_SETTING);
  const struct {
    std::string part;  // a section's heading, or a subcommand's name
    std::string text;
  } rows[] = {
      {"DESCRIPTION", std::string(cli::PROGRAM_ABOUT) + "."},
      {"DESCRIPTION", "with the same " + pepper + ", prints the same report"},
      {"SYNOPSIS", std::string(cli::PROGRAM_NAME) + " " + std::string(cli::HELP_SUBCOMMAND) + " [COMMAND]"},
      {"ebpf", "The line rate, " + fixed(shield.line_rate_gbps, 1) + " gigabits per second."},
      {"ebpf", "Packets inspected, " + std::to_string(shield.packets_inspected) + "."},
      {"ebpf", "Packets dropped in the kernel, " + std::to_string(shield.packets_dropped) + "."},
      {"ebpf", "SYN-Flood Mitigation 100% BLOCKED: the mitigation is always in force."},
      {"ebpf", "Processor overhead, " + fixed(shield.cpu_overhead_pct, 2) + " percent."},
      {"websocket", "Open connections, " + std::to_string(INITIAL_ACTIVE_CONNECTIONS) + "."},
      {"websocket", "Messages broadcast, " + std::to_string(TOTAL_BROADCASTS) + "."},
      {"websocket", "Memory in use, " + fixed(RAM_FOOTPRINT_MB, 1) + " megabytes."},
      {"websocket", "dispatch latency, " + fixed(P99_DISPATCH_LATENCY_MS, 2) + " milliseconds."},
      {"splice", "the time is always " + std::to_string(SPLICE_ELAPSED_US) + " microseconds, whatever the count"},
      {"stream", "into chunks of " + std::to_string(SEGMENT_SECONDS) + " seconds and print its HLS playlist"},
      {"stream", "an HLS media playlist (RFC 8216) of eight lines"},
      {"demo", "Run each of the program's ten engines once"},
      {"demo", "a pseudonym with " + pepper + ","},
      {"demo", "with its place among the ten and a name"},
      {"demo", "the pepper (" + pepper + ", or the built-in default when it is unset)"},
      {"demo", "(all of them, not the " + std::to_string(IP_HASH_DIGITS) + " shown)"},
      {"demo", "itself in " + std::to_string(MERKLE_HASH_DIGITS) + " lower-case hexadecimal digits"},
      {"EXIT STATUS", pepper + " is set but empty"},
  };
  for (const auto& row : rows) {
    const bool section = row.part.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ ") == std::string::npos;
    const std::string part = section ? part_under(page, row.part) : entry_of(page, row.part);
    EXPECT_NE(part.find(row.text), std::string::npos) << row.text << " missing from " << row.part << ":\n" << part;
  }
  EXPECT_NE(page.find("\n   " + std::string(cli::HELP_SUBCOMMAND) + " [COMMAND]\n"), std::string::npos);
}

TEST(ManPage, SaysWhereTheVersionIs) {
  const std::string page = wide_page();
  const std::string version = part_under(page, "VERSION");
  for (const char* text : {"There is no --version option",
                           "in the footer of this page, which documents "
                           "talmaris-vexholt " TALMARIS_VERSION ";",
                           "with dpkg-query -W talmaris-vexholt,",
                           "on the Details tab of the Properties of "
                           "talmaris-vexholt.exe",
                           "in the header <talmaris/version.h>: TALMARIS_VERSION_STRING"}) {
    EXPECT_NE(version.find(text), std::string::npos) << text << " missing from\n" << version;
  }
  // The footer names the version as the section says.
  const std::vector<std::string> lines = lines_of(page);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.back().starts_with("talmaris-vexholt " TALMARIS_VERSION " ")) << lines.back();
}

// Every help page and the version tip send the reader to this page, by the
// command that shows it.
TEST(ManPage, IsWhereTheHelpPagesAndTheVersionTipPoint) {
  const std::string footer =
      "Figures of status, ebpf, websocket and splice are fixed values, not\n"
      "measurements. Manual: man talmaris-vexholt\n";
  for (const std::vector<std::string>& words :
       std::vector<std::vector<std::string>>{{"--help"}, {"help", "waf"}, {"minify", "--help"}, {"status", "-h"}}) {
    const RunResult help = run(words);
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.ends_with("\n\n" + footer)) << help.out;
  }
  EXPECT_NE(run({"--version"})
                .err.find("  tip: there is no version option; the version stands at the foot of the "
                          "manual: man talmaris-vexholt\n"),
            std::string::npos);
  EXPECT_EQ(std::filesystem::path(MAN_PAGE).filename(), "talmaris-vexholt.1");
}

TEST(ManPage, SeeAlsoNamesTheToolsAndTheLibrarysFiles) {
  const std::string see_also = part_under(wide_page(), "SEE ALSO");
  for (const char* text :
       {"dpkg-query(1)", "pkg-config(1)", "/usr/include/talmaris/", "/usr/share/doc/libtalmaris-dev/examples/"}) {
    EXPECT_NE(see_also.find(text), std::string::npos) << text << " missing from\n" << see_also;
  }
}

// whatis and apropos find the page by what it holds.
TEST(ManPage, NameLineNamesTheEngines) {
  const std::string name = part_under(wide_page(), "NAME");
  EXPECT_TRUE(name.starts_with(std::string(cli::PROGRAM_NAME) + " - ")) << name;
  for (const char* word : {"WAF", "crawler", "HTML", "HLS"}) {
    EXPECT_NE(name.find(word), std::string::npos) << word << " missing from " << name;
  }
}

// The caveats' way to save stream's playlist writes the playlist alone.
TEST(ManPage, CaveatsSaveTheStreamsPlaylistAlone) {
  const std::string command = std::string(cli::PROGRAM_NAME) + " stream | tail -n +4 > playlist.m3u8";
  const std::string page = wide_page();
  EXPECT_NE(page.find(command, page.find("\nCAVEATS\n")), std::string::npos) << command;
  const TempDir directory;
  const RunResult result = run_example(command, directory.path().string());
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file(directory / "playlist.m3u8"), std::string(PLAYLIST_TEXT) + "\n");
}

// The Windows rendering shows the minify example as PowerShell takes it: the
// same words, with `n between double quotes where bash's $'...' has \n; the
// Linux rendering shows none of it.
TEST(ManPage, ShowsWindowsUsersTheMinifyExampleInPowerShell) {
  const std::string roff = read_file(MAN_PAGE);
  std::string bash_word;
  for (const Example& example : man_examples(roff)) {
    const std::size_t open = example.command.find("--html $'");
    if (bash_word.empty() && example.command.starts_with(std::string(cli::PROGRAM_NAME) + " minify") &&
        open != std::string::npos) {
      bash_word = example.command.substr(open + 9, example.command.rfind('\'') - open - 9);
    }
  }
  ASSERT_FALSE(bash_word.empty()) << "no minify example with a line feed";
  // The roff writes a backquote as \(ga.
  const std::string first = "talmaris\\-vexholt minify \\(ga\n    \\-\\-html \"";
  const std::size_t at = roff.find(first);
  ASSERT_NE(at, std::string::npos) << "no minify example for PowerShell";
  const std::size_t start = at + first.size();
  const std::string powershell_word = roff.substr(start, roff.find("\"\n", start) - start);
  // Returns `text` with each `escape` a line feed, copied rather than
  // replaced in place, which GCC 12 takes for an overlapping copy (-Wrestrict).
  const auto line_feeds = [](std::string_view text, std::string_view escape) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
      const bool feed = text.substr(i).starts_with(escape);
      out += feed ? '\n' : text[i];
      i += feed ? escape.size() : 1;
    }
    return out;
  };
  EXPECT_EQ(line_feeds(powershell_word, "\\(gan"), line_feeds(bash_word, "\\n"));
  EXPECT_EQ(part_under(wide_page(), "EXAMPLES").find("PowerShell"), std::string::npos);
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

// Returns the columns `line` takes in a terminal: one per UTF-8 character.
std::size_t columns(const std::string& line) {
  return static_cast<std::size_t>(
      std::count_if(line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// In an 80-column terminal each example stands whole at the left margin, and
// no rule and no line of a command wraps: a rule is 80 columns, and a long
// command line is continued on the next. Only report lines wider than that
// (as the demo's are) may wrap.
TEST(ManPage, ExamplesFitAnEightyColumnTerminal) {
  constexpr std::size_t TERMINAL = 80;
  const std::vector<std::string> page = lines_of(page_at(TERMINAL));
  const std::vector<Example> examples = man_examples(read_file(MAN_PAGE));
  ASSERT_FALSE(examples.empty());
  std::size_t rules = 0;
  for (const Example& example : examples) {
    const std::vector<std::string> shown = shown_lines(example);
    const auto at = std::search(page.begin(), page.end(), shown.begin(), shown.end());
    EXPECT_TRUE(at != page.end()) << "the page at " << TERMINAL << " columns does not show, whole and unindented:\n"
                                  << example.command << "\n"
                                  << example.output;
    const std::size_t command_lines = lines_of(example.command).size();
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const bool rule = shown[i] == SEPARATOR;
      rules += rule ? 1 : 0;
      if (i < command_lines || rule) {
        EXPECT_LE(columns(shown[i]), TERMINAL) << shown[i];
      }
    }
  }
  // Every rule of the rendered page is an example's, each on one line.
  const auto rule_lines = std::count_if(page.begin(), page.end(),
                                        [](const std::string& line) { return line.find("==") != std::string::npos; });
  EXPECT_GT(rules, 0u);
  EXPECT_EQ(static_cast<std::size_t>(rule_lines), rules);
}

// Returns, by subcommand, the labels its entry explains under "The report's lines:" (the demo's: "The
// transcript's result lines"), as they print.
std::map<std::string, std::vector<std::string>> explained_labels(const std::string& roff) {
  std::map<std::string, std::vector<std::string>> labels;
  std::string subcommand;
  bool inside = false;
  bool tag = false;
  for (const std::string& line : lines_of(roff)) {
    if (line.starts_with(".SS \"")) {
      subcommand = line.substr(5, line.find_first_of(" \"", 5) - 5);
    } else if (line == "The report's lines:" || line.starts_with("The transcript's result lines")) {
      inside = true;
    } else if (inside && line == ".RE") {
      inside = false;
    } else if (inside && line == ".TP") {
      tag = true;
    } else if (tag) {
      tag = false;
      const bool bold = line.starts_with("\\fB") && line.ends_with("\\fR");
      labels[subcommand].push_back(unescape_roff(bold ? line.substr(3, line.size() - 6) : line));
    }
  }
  return labels;
}

// Holds each report line the page explains to its command's report, so that a renamed label fails here.
TEST(ManPage, ExplainsLinesOfTheReportsThemselves) {
  const std::string roff = read_file(MAN_PAGE);
  std::map<std::string, std::string> outputs;
  for (const Example& example : man_examples(roff)) {
    std::istringstream words(example.command);
    std::string program, subcommand;
    words >> program >> subcommand;
    outputs[subcommand] = example.output;
  }
  const std::map<std::string, std::vector<std::string>> labels = explained_labels(roff);
  EXPECT_TRUE(labels.contains("waf")) << "no report lines explained under waf";
  for (const auto& [subcommand, explained] : labels) {
    for (const std::string& label : explained) {
      EXPECT_NE(outputs[subcommand].find(label), std::string::npos) << label << " is no line of " << subcommand;
    }
  }
}

// Returns `text` with the typographic double quotes of a UTF-8 rendering as
// the ASCII ones another locale renders.
std::string plain_quotes(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i).starts_with("\u201c") || text.substr(i).starts_with("\u201d")) {
      out += '"';
      i += std::string_view("\u201c").size() - 1;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The demo's entry names the sample each step is given and what its lines
// are computed from, with the program's own samples and figures; the
// example's transcript holds those computations to what the steps print.
TEST(ManPage, DemoEntrySaysWhatEachStepIsGivenAndShows) {
  const std::string entry = plain_quotes(entry_of(wide_page(), "demo"));
  std::ostringstream response_ms;
  response_ms << DEMO_LOG_RESPONSE_MS;
  const std::vector<std::string> html_lines = lines_of(std::string(DEMO_HTML));
  std::string html = "the lines ";
  for (std::size_t i = 0; i < html_lines.size(); ++i) {
    html += (i == 0 ? "" : i + 1 == html_lines.size() ? " and " : ", ") + in_quotes(html_lines[i]);
  }
  const std::string seconds = std::to_string(DEMO_STREAM_SECONDS);
  const std::string segment = std::to_string(SEGMENT_SECONDS);
  for (const std::string& text : {
           "on the payload " + in_quotes(DEMO_PAYLOAD) + " with the user agent " + in_quotes(DEMO_WAF_USER_AGENT),
           "of the user agent " + in_quotes(DEMO_BOT_USER_AGENT) + " from the address " + in_quotes(DEMO_BOT_IP),
           "transfer of " + std::to_string(DEMO_SPLICE_BYTES) + " bytes (" +
               std::to_string(DEMO_SPLICE_BYTES / (std::uint64_t{1024} * 1024)) + " MiB)",
           "from the address " + in_quotes(DEMO_CLIENT_IP) + ", method " + in_quotes(DEMO_LOG_METHOD) + " and path " +
               in_quotes(DEMO_LOG_PATH) + ", answered with status " + std::to_string(DEMO_LOG_STATUS) + " in " +
               response_ms.str() + " milliseconds",
           "the first " + std::to_string(IP_HASH_DIGITS) + " lower-case hexadecimal digits",
           "that digest's " + std::to_string(MERKLE_HASH_DIGITS) + " lower-case hexadecimal digits",
           "for the path " + in_quotes(DEMO_CACHE_PATH),
           "the origin returned, " + in_quotes(DEMO_ORIGIN_PAYLOAD),
           "of the stream " + in_quotes(DEMO_STREAM_ID) + " of " + seconds + " seconds in chunks of " + segment +
               " seconds: " + seconds + "/" + segment + " = " + std::to_string(DEMO_STREAM_CHUNKS) + ".",
           "for the domain " + in_quotes(DEMO_HOST) + ": " + in_quotes(CERTIFICATE_PREFIX) + " followed by the first " +
               std::to_string(CERTIFICATE_HEX_DIGITS) + " lower-case hexadecimal digits",
           "directly followed by " + in_quotes(CURVE_SUFFIX),
           "for the " + std::to_string(DEMO_HTML.size()) + " bytes of " + html + " joined by line feeds",
       }) {
    EXPECT_NE(entry.find(text), std::string::npos) << text << " missing from\n" << entry;
  }

  // Each result line of the transcript, in order, begins (after its marker)
  // with the label that the entry explains it under.
  const std::string roff = read_file(MAN_PAGE);
  const std::vector<std::string> labels = explained_labels(roff)["demo"];
  std::string transcript;
  for (const Example& example : man_examples(roff)) {
    if (example.command == std::string(cli::PROGRAM_NAME) + " demo") transcript = example.output;
  }
  std::vector<std::string> results;
  for (const std::string& line : lines_of(transcript)) {
    if (line.starts_with("    ")) results.push_back(line.substr(line.starts_with("    [PASSED] ") ? 13 : 4));
  }
  ASSERT_EQ(results.size(), labels.size()) << transcript;
  for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_TRUE(results[i].starts_with(labels[i])) << results[i];

  // The pseudonym, the hash, the identifier and the chunk count are
  // computed as the entry says.
  const std::string digest = hex_lower(sha256({DEMO_CLIENT_IP, IP_PEPPER_DEFAULT}));
  const std::string status = std::to_string(DEMO_LOG_STATUS);
  EXPECT_NE(transcript.find(" " + digest.substr(0, IP_HASH_DIGITS) +
                            " (Merkle Hash: " + hex_lower(sha256({digest, DEMO_LOG_PATH, status})) + ")\n"),
            std::string::npos)
      << transcript;
  EXPECT_NE(transcript.find(" " + std::string(CERTIFICATE_PREFIX) +
                            sha256_hex_prefix({DEMO_HOST, CURVE_SUFFIX}, CERTIFICATE_HEX_DIGITS) + "\n"),
            std::string::npos)
      << transcript;
  EXPECT_NE(transcript.find(" " + std::to_string(DEMO_STREAM_SECONDS / SEGMENT_SECONDS) + " chunks "),
            std::string::npos)
      << transcript;
}

TEST(Readme, ExamplesAreWhatTheProgramPrints) {
  expect_true_examples(readme_examples(read_file(TALMARIS_SOURCE_DIR "/README.md")));
}

}  // namespace
}  // namespace talmaris::testing
