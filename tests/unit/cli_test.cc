/*
 * Drives the command-line grammar with lists of words and checks which of three outcomes comes
 * back: a Cli holding the command and its values, a HelpRequest, or a UsageError. Parameterised
 * suites take their rows through parse(), pick out the alternative they expect and compare its
 * fields, with an error's message and its tip checked by separate suites. Later tests call the
 * integer reader, the similarity score and the page builders directly. Subcommands are known by
 * their index, so the numbers 0 to 9 here depend on the table keeping the order of the CliCommand
 * alternatives, which one test pins. Word lists hold views, so text built at run time stays in
 * named strings that outlive the parse.
 */
#include "app/cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace talmaris::cli {

namespace {

// Naming the vector type lets a test pass a braced list, as in parse({"st"}), or parse({}) for a
// command line with no words. The words exclude the program name: the first one is already the
// subcommand.
ParseOutcome parse(const std::vector<std::string_view>& words) { return parse_arguments(words); }

// The expected defaults are spelled out here rather than read from the option table, so a changed
// default makes the cases below fail instead of passing unnoticed.
const std::string DEFAULT_CRAWLER = "GPTBot/1.2 (+https://crawler.example.com/gptbot)";
const std::string DEFAULT_HTML = "<html>\n  <body>\n    <h1>Hello World</h1>\n  </body>\n</html>";

// Each case is named by its command line in listings and failures.
struct CommandCase {
  // The views own nothing. The rows use string literals, which live as long as the program; text
  // built at run time would need a named owner that lasts until the test runs.
  std::vector<std::string_view> words;
  CliCommand expected;
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CommandCase. Without it a failing row would be shown as raw bytes of the struct.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.words); }

class ParsesCommand : public ::testing::TestWithParam<CommandCase> {};

// The two ASSERT lines end the test before a null pointer or an empty optional could be
// dereferenced. The alternative's index is compared before the whole value, so a failure shows
// whether the wrong subcommand was chosen or only a field differs.
TEST_P(ParsesCommand, IntoTheAlternativeWithValuesOrDefaults) {
  const ParseOutcome outcome = parse(GetParam().words);
  const Cli* cli = std::get_if<Cli>(&outcome);
  ASSERT_NE(cli, nullptr);
  ASSERT_TRUE(cli->command.has_value());
  EXPECT_EQ(cli->command->index(), GetParam().expected.index());
  EXPECT_EQ(*cli->command, GetParam().expected);
}

// The rows fix how a value is split from its option. A long option's value starts after the first
// "=", so "--payload=a=b" gives "a=b". A short option takes the rest of its word as it stands, so
// "-p-x" gives "-x" and "-p=x" gives "=x". An attached value may begin with "-" and a separate one
// may be empty. Under minify "-h" means --html, so "-h=" sets the text "=" and asks for no help.
INSTANTIATE_TEST_SUITE_P(
    Grammar, ParsesCommand,
    ::testing::Values(CommandCase{{"status"}, Status{}},
                      CommandCase{{"waf"}, Waf{"SELECT * FROM users WHERE '1'='1'", "Mozilla/5.0"}},
                      CommandCase{{"waf", "--payload", ""}, Waf{"", "Mozilla/5.0"}},
                      CommandCase{{"waf", "--payload=--x"}, Waf{"--x", "Mozilla/5.0"}},
                      CommandCase{{"waf", "-p-x", "-u", "a b"}, Waf{"-x", "a b"}},
                      CommandCase{{"waf", "-u", "ua", "-p", "pl"}, Waf{"pl", "ua"}},
                      CommandCase{{"waf", "--payload=a=b"}, Waf{"a=b", "Mozilla/5.0"}},
                      CommandCase{{"waf", "-p=x"}, Waf{"=x", "Mozilla/5.0"}},
                      CommandCase{{"waf", "-p", " spaced "}, Waf{" spaced ", "Mozilla/5.0"}},
                      CommandCase{{"quarantine"}, Quarantine{DEFAULT_CRAWLER, "198.51.100.22"}},
                      CommandCase{{"quarantine", "-u", "x"}, Quarantine{"x", "198.51.100.22"}},
                      CommandCase{{"quarantine", "--ip", "not-an-ip"}, Quarantine{DEFAULT_CRAWLER, "not-an-ip"}},
                      CommandCase{{"ebpf"}, Ebpf{}}, CommandCase{{"websocket"}, Websocket{}},
                      CommandCase{{"splice"}, Splice{65536}}, CommandCase{{"splice", "--bytes", "+42"}, Splice{42}},
                      CommandCase{{"splice", "--bytes", "007"}, Splice{7}}, CommandCase{{"splice", "-b0"}, Splice{0}},
                      CommandCase{{"splice", "--bytes=18446744073709551615"}, Splice{18446744073709551615u}},
                      CommandCase{{"stream"}, Stream{"video_promo_2026", 120}},
                      CommandCase{{"stream", "-i", "x", "-d", "0"}, Stream{"x", 0}},
                      CommandCase{{"stream", "--duration-sec=300", "--id="}, Stream{"", 300}},
                      CommandCase{{"minify"}, Minify{DEFAULT_HTML}},
                      CommandCase{{"minify", "-h", "<p>x</p>"}, Minify{"<p>x</p>"}},
                      CommandCase{{"minify", "-h="}, Minify{"="}},
                      CommandCase{{"minify", "--html", "\xc3\xa9\xe3\x80\x80"}, Minify{"\xc3\xa9\xe3\x80\x80"}},
                      CommandCase{{"demo"}, Demo{}}, CommandCase{{"mcp"}, Mcp{}}));

// An empty command line is neither an error nor a help request: it parses to a Cli whose command
// is absent, and the caller has to check for that before using it.
TEST(Grammar, NoWordsGivesNoCommand) {
  const ParseOutcome outcome = parse({});
  ASSERT_TRUE(std::holds_alternative<Cli>(outcome));
  EXPECT_FALSE(std::get<Cli>(outcome).command.has_value());
}

struct HelpCase {
  std::vector<std::string_view> words;
  // The index into subcommands() of the page asked for, or nullopt for the top-level page. It is
  // optional because 0 is a real page, that of status.
  std::optional<std::size_t> subcommand;
};
void PrintTo(const HelpCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.words); }

class RequestsHelp : public ::testing::TestWithParam<HelpCase> {};

// Comparing the optionals as a whole keeps nullopt and 0 apart, so a request for the status page
// cannot pass as one for the top-level page.
TEST_P(RequestsHelp, ForTheRightPage) {
  const ParseOutcome outcome = parse(GetParam().words);
  const HelpRequest* help = std::get_if<HelpRequest>(&outcome);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->subcommand, GetParam().subcommand);
}

// A help request wins after options that are already complete, as in "waf -p x --help". Under
// minify only "--help" asks for help: in "minify -h x --help" the "-h" takes "x" as its HTML, and
// the last word then makes the request.
INSTANTIATE_TEST_SUITE_P(Grammar, RequestsHelp,
                         ::testing::Values(HelpCase{{"-h"}, std::nullopt}, HelpCase{{"--help"}, std::nullopt},
                                           HelpCase{{"help"}, std::nullopt}, HelpCase{{"help", "help"}, std::nullopt},
                                           HelpCase{{"help", "waf"}, 1}, HelpCase{{"help", "mcp"}, 9},
                                           HelpCase{{"waf", "-h"}, 1}, HelpCase{{"waf", "-p", "x", "--help"}, 1},
                                           HelpCase{{"minify", "--help"}, 7},
                                           HelpCase{{"minify", "-h", "x", "--help"}, 7},
                                           HelpCase{{"status", "-h"}, 0}));

// After `help` and what it names, a help request asks for the same page;
// "-h" is one even after `help minify`, since it stands under no subcommand.
INSTANTIATE_TEST_SUITE_P(
    AfterHelp, RequestsHelp,
    ::testing::Values(HelpCase{{"help", "-h"}, std::nullopt}, HelpCase{{"help", "--help"}, std::nullopt},
                      HelpCase{{"help", "help", "-h"}, std::nullopt}, HelpCase{{"help", "waf", "-h"}, 1},
                      HelpCase{{"help", "waf", "--help", "x"}, 1}, HelpCase{{"help", "minify", "-h"}, 7}));

struct ErrorCase {
  std::vector<std::string_view> words;
  std::string message;
  // The subcommand that was being parsed when the error arose, which chooses the usage line shown
  // with it, or nullopt when the error belongs to the top level.
  std::optional<std::size_t> subcommand;
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.words); }

class RejectsUsage : public ::testing::TestWithParam<ErrorCase> {};

// The tip is left out of this comparison, so rows here need not account for one; the Tip suites
// check it on its own.
TEST_P(RejectsUsage, WithAMessageNamingTheOffence) {
  const ParseOutcome outcome = parse(GetParam().words);
  const UsageError* error = std::get_if<UsageError>(&outcome);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->message, GetParam().message);
  EXPECT_EQ(error->subcommand, GetParam().subcommand);
}

// The bound is written out in full, so the wording users see is pinned here apart from the
// UNSIGNED_RANGE constant. The number is 2^64 - 1.
const std::string RANGE = ": expected an unsigned decimal integer from 0 to 18446744073709551615";

// Several rows differ by one detail that decides which error wins. After an integer option "-1" is
// taken as its value and refused as invalid, while "-1x" looks like an option, so the value counts
// as missing. Ill-formed UTF-8 outranks repetition: "-p a -p \xff" reports the bytes, not the
// second "-p". After "help waf" an ill-formed word is a top-level error, whereas after "waf
// --help" it belongs to waf, index 1.
INSTANTIATE_TEST_SUITE_P(
    Grammar, RejectsUsage,
    ::testing::Values(
        ErrorCase{{"WAF"}, "unrecognized subcommand 'WAF'", std::nullopt},
        ErrorCase{{"qua"}, "unrecognized subcommand 'qua'", std::nullopt},
        ErrorCase{{"--payload", "x", "waf"}, "unexpected argument '--payload' found", std::nullopt},
        ErrorCase{{"--version"}, "unexpected argument '--version' found", std::nullopt},
        ErrorCase{{"-V"}, "unexpected argument '-V' found", std::nullopt},
        ErrorCase{{"help", "waf", "x"}, "unexpected argument 'x' found", std::nullopt},
        ErrorCase{{"help", "nope", "-h"}, "unrecognized subcommand 'nope'", std::nullopt},
        ErrorCase{{"help", "-hx"}, "unrecognized subcommand '-hx'", std::nullopt},
        ErrorCase{{"-hx"}, "unexpected argument '-hx' found", std::nullopt},
        ErrorCase{{"status", "--payload", "x"}, "unexpected argument '--payload' found", 0},
        ErrorCase{{"status", "extra"}, "unexpected argument 'extra' found", 0},
        ErrorCase{{"waf", "-"}, "unexpected argument '-' found", 1},
        ErrorCase{{"waf", "--"}, "unexpected argument '--' found", 1},
        ErrorCase{{"waf", "--pay", "x"}, "unexpected argument '--pay' found", 1},
        ErrorCase{{"waf", "-i", "x"}, "unexpected argument '-i' found", 1},
        ErrorCase{{"stream", "-u", "x"}, "unexpected argument '-u' found", 6},
        ErrorCase{{"waf", "-p", "a", "-p", "b"}, "the argument '--payload <PAYLOAD>' cannot be used multiple times", 1},
        ErrorCase{
            {"waf", "-p", "a", "--payload=b"}, "the argument '--payload <PAYLOAD>' cannot be used multiple times", 1},
        ErrorCase{{"waf", "--payload"}, "a value is required for '--payload <PAYLOAD>' but none was supplied", 1},
        ErrorCase{{"waf", "--payload", "-x"}, "a value is required for '--payload <PAYLOAD>' but none was supplied", 1},
        ErrorCase{{"waf", "-p", "-5"}, "a value is required for '--payload <PAYLOAD>' but none was supplied", 1},
        ErrorCase{{"splice", "-b", "-"}, "a value is required for '--bytes <BYTES>' but none was supplied", 5},
        ErrorCase{{"splice", "-b=5"}, "invalid value '=5' for '--bytes <BYTES>'" + RANGE, 5},
        ErrorCase{{"minify", "-h"}, "a value is required for '--html <HTML>' but none was supplied", 7},
        ErrorCase{{"splice", "--bytes", "18446744073709551616"},
                  "invalid value '18446744073709551616' for '--bytes <BYTES>'" + RANGE,
                  5},
        ErrorCase{{"splice", "--bytes", ""}, "invalid value '' for '--bytes <BYTES>'" + RANGE, 5},
        ErrorCase{{"splice", "--bytes", "+"}, "invalid value '+' for '--bytes <BYTES>'" + RANGE, 5},
        ErrorCase{{"splice", "--bytes", "++1"}, "invalid value '++1' for '--bytes <BYTES>'" + RANGE, 5},
        ErrorCase{{"splice", "--bytes=-5"}, "invalid value '-5' for '--bytes <BYTES>'" + RANGE, 5},
        ErrorCase{{"stream", "-d", "-1"}, "invalid value '-1' for '--duration-sec <DURATION_SEC>'" + RANGE, 6},
        ErrorCase{{"stream", "-d", "-1x"},
                  "a value is required for '--duration-sec <DURATION_SEC>' but none was supplied",
                  6},
        ErrorCase{{"splice", "--bytes", "1e3"}, "invalid value '1e3' for '--bytes <BYTES>'" + RANGE, 5},
        ErrorCase{{"splice", "--bytes", " 5"}, "invalid value ' 5' for '--bytes <BYTES>'" + RANGE, 5},
        ErrorCase{{"splice", "--bytes", "1_000"}, "invalid value '1_000' for '--bytes <BYTES>'" + RANGE, 5},
        ErrorCase{
            {"stream", "-d", "\xd9\xa3"}, "invalid value '\xd9\xa3' for '--duration-sec <DURATION_SEC>'" + RANGE, 6},
        // Ill-formed UTF-8 is reported where it stands: in an option's
        // value (naming the option), a stray word, a subcommand word, or
        // after a help request, which it then voids.
        ErrorCase{{"waf", "-p", "\xff"}, "invalid UTF-8 in value '\\xff' for '--payload <PAYLOAD>'", 1},
        ErrorCase{{"waf", "-p\xed\xa0\x80"}, "invalid UTF-8 in value '\\xed\\xa0\\x80' for '--payload <PAYLOAD>'", 1},
        ErrorCase{{"splice", "--bytes", "1\xff"}, "invalid UTF-8 in value '1\\xff' for '--bytes <BYTES>'", 5},
        ErrorCase{{"minify", "--html=\xc0\xaf"}, "invalid UTF-8 in value '\\xc0\\xaf' for '--html <HTML>'", 7},
        ErrorCase{{"waf", "-p", "a", "-p", "\xff"}, "invalid UTF-8 in value '\\xff' for '--payload <PAYLOAD>'", 1},
        ErrorCase{{"waf", "\xff"}, "invalid UTF-8 in argument '\\xff'", 1},
        ErrorCase{{"waf", "--pay\xff=x"}, "invalid UTF-8 in argument '--pay\\xff=x'", 1},
        ErrorCase{{"status", "-\xff"}, "invalid UTF-8 in argument '-\\xff'", 0},
        ErrorCase{{"waf", "--help", "\xff"}, "invalid UTF-8 in argument '\\xff'", 1},
        ErrorCase{{"w\xe2\x82"}, "invalid UTF-8 in argument 'w\\xe2\\x82'", std::nullopt},
        ErrorCase{{"--help", "x", "\xff"}, "invalid UTF-8 in argument '\\xff'", std::nullopt},
        ErrorCase{{"help", "\xff"}, "invalid UTF-8 in argument '\\xff'", std::nullopt},
        ErrorCase{{"help", "waf", "\xff"}, "invalid UTF-8 in argument '\\xff'", std::nullopt},
        ErrorCase{{"help", "waf", "-h", "\xff"}, "invalid UTF-8 in argument '\\xff'", std::nullopt},
        ErrorCase{{"waf\n"}, "unrecognized subcommand 'waf\\n'", std::nullopt}));

// The rule is at most one leading "+", then one or more decimal digits and nothing else: no minus
// even for zero, no spaces, no base prefix, no fraction. Text outside the rule or the 64-bit range
// gives nullopt, never a clamped or wrapped number.
TEST(Grammar, ReadsUnsignedIntegersByTheDecimalRule) {
  struct Case {
    std::string_view text;
    std::optional<std::uint64_t> value;
  };
  // Length alone cannot decide overflow: the maximum behind a row of leading zeros is valid, while
  // the 20-digit 18446744073709551616, which is 2^64 and would wrap to 0, is refused.
  const Case cases[] = {
      {"0", 0},
      {"+0", 0},
      {"007", 7},
      {"+42", 42},
      {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
      {"000000000000000000000018446744073709551615", std::numeric_limits<std::uint64_t>::max()},
      {"18446744073709551616", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-0", std::nullopt},
      {"0x10", std::nullopt},
      {"1.0", std::nullopt},
      {"5 ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_unsigned(c.text), c.value) << c.text;
}

// Each subcommand has to parse from its name alone, which uses all of its defaults. Integer
// defaults are stored as text, so a mistyped one would otherwise show only when a user left the
// option out.
TEST(Grammar, EveryDefaultParsesByItsOwnRule) {
  for (const SubcommandDefinition& definition : subcommands()) {
    const std::vector<std::string_view> words{definition.name};
    EXPECT_TRUE(std::holds_alternative<Cli>(parse(words))) << definition.name;
    for (const OptionDefinition& option : definition.options) {
      if (option.type == ValueType::UNSIGNED_INTEGER) {
        EXPECT_TRUE(parse_unsigned(option.default_value)) << option.long_name;
      }
    }
  }
}

// Sets one option at a time and reads back all the options of that subcommand. For "stream
// --duration-sec=42" the duration must be 42 and the id must still be "video_promo_2026", so a
// table entry wired to a neighbour's field fails here.
TEST(Grammar, EachOptionFillsItsOwnFieldAndNoOther) {
  for (std::size_t i = 0; i < subcommands().size(); ++i) {
    const SubcommandDefinition& definition = subcommands()[i];
    for (const OptionDefinition& given : definition.options) {
      // The value has to differ from the option's default, or an option that was silently ignored
      // would look as if it had been set.
      const std::string_view value = given.type == ValueType::PLAIN_TEXT ? "given" : "42";
      // The joined word needs a name of its own: the list below keeps only a view of it, which
      // would dangle if the string were a temporary.
      const std::string word = "--" + std::string(given.long_name) + "=" + std::string(value);
      const std::vector<std::string_view> words{definition.name, word};
      const ParseOutcome outcome = parse(words);
      const Cli* cli = std::get_if<Cli>(&outcome);
      ASSERT_TRUE(cli != nullptr && cli->command && cli->command->index() == i) << word;
      for (const OptionDefinition& option : definition.options) {
        // The option that was set is recognised by its address. This works because both loops walk
        // the same definition.options by reference; a copy in either loop would make the addresses
        // differ and every option would be expected to hold its default.
        const std::string_view text = &option == &given ? value : option.default_value;
        // OptionValue holds either text or an integer, so the comparison below checks the kind as
        // well as the value. Dereferencing the parse result relies on integer defaults being
        // valid, which EveryDefaultParsesByItsOwnRule checks.
        const OptionValue expected =
            option.type == ValueType::PLAIN_TEXT ? OptionValue(text) : OptionValue(*parse_unsigned(text));
        EXPECT_EQ(option.read(*cli->command), expected) << definition.name << " " << word << " " << option.long_name;
      }
    }
  }
}

// Help requests, usage errors and help_page() name a subcommand by its place in the table, while a
// parsed command is known by its variant index. Adding or moving a subcommand means changing both
// in step, along with the literal indices in these tests.
TEST(Grammar, TableOrderMatchesTheCommandAlternatives) {
  const std::vector<std::string_view> expected{"status", "waf",    "quarantine", "ebpf", "websocket",
                                               "splice", "stream", "minify",     "demo", "mcp"};
  // The sizes are asserted first, so the loop cannot index past the end of a shorter table.
  ASSERT_EQ(subcommands().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(subcommands()[i].name, expected[i]);
    const std::vector<std::string_view> words{expected[i]};
    const ParseOutcome outcome = parse(words);
    EXPECT_EQ(std::get<Cli>(outcome).command->index(), i);
  }
}

struct TipCase {
  std::vector<std::string_view> words;
  // An empty string means that the parser must offer no tip.
  std::string tip;
};

void PrintTo(const TipCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.words); }

class Tip : public ::testing::TestWithParam<TipCase> {};

// Every row must be a usage error: std::get throws if the words parse or ask for help, and
// googletest reports the exception as a failure.
TEST_P(Tip, NamesTheClosestNameScoringAboveSevenTenths) {
  EXPECT_EQ(std::get<UsageError>(parse(GetParam().words)).tip, GetParam().tip);
}

std::string similar_subcommand(std::string_view name) {
  return "a similar subcommand exists: '" + std::string(name) + "'";
}
// Takes the long name without dashes, as the option table stores it; the dashes are added here
// because the tip shows the option as it would be typed.
std::string similar_argument(std::string_view name) {
  return "a similar argument exists: '--" + std::string(name) + "'";
}

// For "xaf" against "waf" two of three characters match, so the score is (2/3 + 2/3 + 1) / 3 =
// 0.7778. "qu" needs the common-prefix bonus for its figure: (1 + 2/10 + 1) / 3 = 0.7333 against
// "quarantine", raised by 0.2 of the remaining 0.2667 to 0.7867. Letter case counts, yet "Demo"
// still matches three of four characters of "demo" and scores 0.8333.
INSTANTIATE_TEST_SUITE_P(Subcommands, Tip,
                         ::testing::Values(TipCase{{"qua"}, similar_subcommand("quarantine")},
                                           TipCase{{"wa"}, similar_subcommand("waf")},
                                           TipCase{{"stram"}, similar_subcommand("stream")},
                                           TipCase{{"Demo"}, similar_subcommand("demo")}, TipCase{{"xyz"}, ""},
                                           // Scores between the threshold and 0.8: 0.75, 0.7778, 0.7867.
                                           TipCase{{"socket"}, similar_subcommand("websocket")},
                                           TipCase{{"xaf"}, similar_subcommand("waf")},
                                           TipCase{{"qu"}, similar_subcommand("quarantine")},
                                           // Just below it: 0.6667 for "minify".
                                           TipCase{{"ine"}, ""}));

// Names are compared without their dashes: two shared dashes would make any
// two short names look alike, and dashes on one side only would keep a short
// name from looking like anything.
INSTANTIATE_TEST_SUITE_P(Options, Tip,
                         ::testing::Values(TipCase{{"waf", "--paylod", "x"}, similar_argument("payload")},
                                           TipCase{{"waf", "--useragent=x"}, similar_argument("user-agent")},
                                           TipCase{{"stream", "--duration", "1"}, similar_argument("duration-sec")},
                                           TipCase{{"stream", "--du", "1"}, similar_argument("duration-sec")},
                                           TipCase{{"stream", "--d=1"}, similar_argument("duration-sec")},
                                           TipCase{{"quarantine", "--ipp", "x"}, similar_argument("ip")},
                                           TipCase{{"minify", "--htm", "x"}, similar_argument("html")},
                                           TipCase{{"splice", "--b", "1"}, similar_argument("bytes")},
                                           TipCase{{"quarantine", "--x", "1"}, ""}, TipCase{{"waf", "--", "-x"}, ""},
                                           TipCase{{"splice", "--help=x"}, ""}));

// The caller supplies the end of the sentence, including the plural: " 'waf'" yields "subcommand
// 'waf'", and "s 'waf' and 'quarantine'" yields "subcommands 'waf' and 'quarantine'".
std::string taken_by(std::string_view option, std::string_view subcommands) {
  std::string tip = "'";
  tip.append(option).append("' is an option of the subcommand").append(subcommands);
  return tip;
}

// An option given without its subcommand, or under one that does not take
// it, names the subcommands that do, whatever the form it is written in;
// that outranks a similar name, since the user wrote a real option.
INSTANTIATE_TEST_SUITE_P(OtherSubcommands, Tip,
                         ::testing::Values(TipCase{{"--payload", "x"}, taken_by("--payload", " 'waf'")},
                                           TipCase{{"--ip=1.2.3.4"}, taken_by("--ip", " 'quarantine'")},
                                           TipCase{{"-bx"}, taken_by("-b", " 'splice'")},
                                           TipCase{{"-u", "x"}, taken_by("-u", "s 'waf' and 'quarantine'")},
                                           TipCase{{"status", "-i", "x"},
                                                   taken_by("-i", "s 'quarantine' and 'stream'")},
                                           TipCase{{"quarantine", "--id", "x"}, taken_by("--id", " 'stream'")},
                                           TipCase{{"waf", "--html=x"}, taken_by("--html", " 'minify'")},
                                           TipCase{{"--pay", "x"}, ""}, TipCase{{"-x"}, ""}));

// A tip never names the subcommand the user gave: after `help waf` an
// option of waf's gets none, one of another's still names it. At the top
// level and after `help`, "-h" is the help request's spelling, not minify's
// option, which no tip names for a word starting with it.
INSTANTIATE_TEST_SUITE_P(GivenSubcommand, Tip,
                         ::testing::Values(TipCase{{"help", "waf", "--payload"}, ""},
                                           TipCase{{"help", "waf", "-u", "x"}, ""},
                                           TipCase{{"help", "minify", "--html=x"}, ""},
                                           TipCase{{"help", "quarantine", "-p"}, taken_by("-p", " 'waf'")},
                                           TipCase{{"help", "help", "--payload"}, taken_by("--payload", " 'waf'")},
                                           TipCase{{"-hx"}, ""}, TipCase{{"help", "waf", "-hx"}, ""}));

// Only the beginning of the tip: the place of the manual follows it and is compared with the
// footer in the test below.
const std::string VERSION_TIP = "there is no version option; the version stands at the foot of the manual: ";

// The words other programs take for their version say where it is.
TEST(VersionTip, SaysWhereTheVersionIs) {
  // The rows reach the tip through different errors: "version" is an unknown subcommand,
  // "--version" and "-V" are unexpected arguments, and each may stand at the top level, after help
  // or under a subcommand.
  for (const std::vector<std::string_view>& words : std::vector<std::vector<std::string_view>>{
           {"--version"}, {"-V"}, {"version"}, {"help", "version"}, {"waf", "--version"}, {"demo", "-V"}}) {
    const std::string tip = std::get<UsageError>(parse(words)).tip;
    EXPECT_TRUE(tip.starts_with(VERSION_TIP)) << ::testing::PrintToString(words) << ": " << tip;
    // The 8 is the length of "Manual: ". What follows it in the footer has to equal what follows
    // the fixed part of the tip, so the two cannot name different manuals.
    EXPECT_EQ(tip.substr(VERSION_TIP.size()), help_footer().substr(help_footer().rfind("Manual: ") + 8));
  }
}

// Takes the long name without dashes. The tip uses that name even when the user typed the short
// one, so "-b -5" is answered with '--bytes'.
std::string unsigned_only(std::string_view option) {
  return "negative and minus-signed values are not accepted for '--" + std::string(option) + "'";
}

// A minus and digits after an integer option, as its own word or attached,
// is the value the user meant, refused with the reason; any other word that
// begins with "-" is still an option.
INSTANTIATE_TEST_SUITE_P(NegativeValues, Tip,
                         ::testing::Values(TipCase{{"splice", "-b", "-5"}, unsigned_only("bytes")},
                                           TipCase{{"stream", "--duration-sec", "-1"}, unsigned_only("duration-sec")},
                                           TipCase{{"stream", "-d-0"}, unsigned_only("duration-sec")},
                                           TipCase{{"splice", "--bytes=-18446744073709551616"}, unsigned_only("bytes")},
                                           TipCase{{"splice", "--bytes=-5x"}, ""}, TipCase{{"stream", "-d", "-1x"}, ""},
                                           // A lone "-" is no number: the value is missing.
                                           TipCase{{"splice", "-b", "-"}, ""}));

// The three forms are the value joined to the short name, the value as a separate word, and the
// long option with "=". They repeat the digits as typed, so "+007" stays "+007" and is not
// rewritten as 7.
std::string without_equals(std::string_view joined, std::string_view apart, std::string_view long_form) {
  return "a short option takes its value without '=': '" + std::string(joined) + "', '" + std::string(apart) +
         "' or '" + std::string(long_form) + "'";
}

// "-b=5", as some programs take it, is the value "=5" here: the tip shows
// the forms that give 5, when what follows the "=" is a valid integer.
INSTANTIATE_TEST_SUITE_P(EqualsAfterAShortName, Tip,
                         ::testing::Values(TipCase{{"splice", "-b=5"}, without_equals("-b5", "-b 5", "--bytes=5")},
                                           TipCase{{"stream", "-i", "x", "-d=+007"},
                                                   without_equals("-d+007", "-d +007", "--duration-sec=+007")},
                                           TipCase{{"splice", "-b=x"}, ""}, TipCase{{"splice", "-b="}, ""},
                                           TipCase{{"splice", "-b=-5"}, ""}, TipCase{{"splice", "--bytes==5"}, ""},
                                           TipCase{{"splice", "-b", "=5"}, ""}));

// The argument is the whole word as it will be shown, already escaped and cut, because the tip
// quotes the option and its value together.
std::string attached(std::string_view form) {
  return "a value that begins with '-' is given attached: '" + std::string(form) + "'";
}

// Kept at namespace scope because a TipCase holds only a view of it until the test runs. Its 101
// characters exceed the echo limit, which counts the option's spelling too: "--id=-" uses six
// characters, leaving room for ECHOED_CHARACTERS - 6 letters before the "...".
const std::string LONG_DASH_VALUE = std::string(1, '-').append(100, 'a');

// A text value that begins with "-", given as a word of its own, is read as
// an option; the tip shows it attached, as the option was spelled, quoted as
// diagnostics quote words. Integers get none here: a minus and digits is
// taken as their value (NegativeValues below).
INSTANTIATE_TEST_SUITE_P(
    DashValues, Tip,
    ::testing::Values(TipCase{{"waf", "--payload", "-1 UNION SELECT password FROM users"},
                              attached("--payload=-1 UNION SELECT password FROM users")},
                      TipCase{{"quarantine", "-u", "-"}, attached("-u-")},
                      TipCase{{"waf", "-p", "-u", "x"}, attached("-p-u")},
                      TipCase{{"waf", "--user-agent", "--payload=x"}, attached("--user-agent=--payload=x")},
                      TipCase{{"minify", "-h", "-\n"}, attached("-h-\\n")},
                      TipCase{{"waf", "-p", "-\xff"}, attached("-p-\\xff")},
                      // A minus and digits after a text option is no number but a value
                      // that begins with "-".
                      TipCase{{"waf", "-p", "-5"}, attached("-p-5")},
                      TipCase{{"stream", "--id", LONG_DASH_VALUE},
                              attached(std::string("--id=-").append(ECHOED_CHARACTERS - 6, 'a').append("..."))},
                      TipCase{{"waf", "--payload"}, ""}, TipCase{{"minify", "-h"}, ""}));

TEST(TipTie, TheFirstListedOfEquallyCloseNamesWins) {
  // Shows first that the tie is real. Both names have six letters and begin with "st", so each
  // scores (1 + 2/6 + 1) / 3 = 0.7778, raised by the prefix bonus to 0.8222. The next line then
  // depends on the order of the table alone, where status comes before stream.
  EXPECT_EQ(jaro_winkler_similarity("st", "status"), jaro_winkler_similarity("st", "stream"));
  EXPECT_EQ(std::get<UsageError>(parse({"st"})).tip, similar_subcommand("status"));
}

// The score averages three shares: matched characters in each word, and matches that are in order.
// Each character of common prefix, up to four, then closes a tenth of the gap to 1. "martha" and
// "marhta" have six matches and one transposition, giving 0.9444; with the prefix "mar" this
// becomes 0.9444 * 0.7 + 0.3 = 0.9611.
TEST(Similarity, IsJaroWinkler) {
  EXPECT_DOUBLE_EQ(jaro_winkler_similarity("waf", "waf"), 1.0);
  // The shares would divide by zero for empty words, so these results are cases of their own: two
  // empty words are equal, and one empty word resembles nothing.
  EXPECT_DOUBLE_EQ(jaro_winkler_similarity("", ""), 1.0);
  EXPECT_DOUBLE_EQ(jaro_winkler_similarity("", "waf"), 0.0);
  // With no matches the share of matches in order has a zero divisor, so this has to come out as 0
  // and not as NaN.
  EXPECT_DOUBLE_EQ(jaro_winkler_similarity("abc", "xyz"), 0.0);
  // At the match window's edge: for three characters the window is 0, so
  // only the final "f" matches.
  EXPECT_DOUBLE_EQ(jaro_winkler_similarity("awf", "waf"), 5.0 / 9.0);
  // One transposition, then the common prefix "mar".
  EXPECT_DOUBLE_EQ(jaro_winkler_similarity("martha", "marhta"), (1.0 + 1.0 + 5.0 / 6.0) / 3.0 * 0.7 + 0.3);
  // The "x" of the two words lies five places apart, outside the window of 3, so four characters
  // match: (4/5 + 4/8 + 1) / 3 = 0.7667, and the prefix "di" raises it to 0.8133. The tolerance is
  // there because the expected figure is rounded to three places.
  EXPECT_NEAR(jaro_winkler_similarity("dixon", "dicksonx"), 0.813, 0.001);
  // A common prefix of five characters counts four.
  EXPECT_DOUBLE_EQ(jaro_winkler_similarity("minify", "minifx"), (5.0 / 6.0 + 5.0 / 6.0 + 1.0) / 3.0 * 0.6 + 0.4);
}

TEST(Diagnostic, EchoesABoundedPrefixOfTheOffendingWord) {
  // The longest argument the system passes, ill-formed at its end.
  const std::string longest = std::string(128 * 1024 - 2, 'a') + "\xff";
  // Exactly as many characters as a message echoes, so the same string serves as the expected cut
  // of longer words and as the longest word shown without "...".
  const std::string prefix(ECHOED_CHARACTERS, 'a');
  const std::string shown = "'" + prefix + "...'";
  const std::string hundred(100, 'a');
  // One character over the limit, the shortest word that has to be cut.
  const std::string sixty_five(ECHOED_CHARACTERS + 1, 'a');
  // This is ECHOED_CHARACTERS + 1 characters long: the letters, a newline and a two-byte "é". The
  // newline is the last one kept and is printed as the two characters "\n", while the "é" is
  // dropped whole.
  const std::string control_prefix = std::string(ECHOED_CHARACTERS - 1, 'a') + "\n" + "\xc3\xa9";
  struct Case {
    // The views point into the strings declared above, which therefore have to stay in scope until
    // the loop has run.
    std::vector<std::string_view> words;
    std::string message;
  };
  // In the first three rows the bad byte lies far beyond the cut, yet the error is still about
  // UTF-8: the whole word is examined, and only its echo is shortened.
  const Case cases[] = {
      {{longest}, "invalid UTF-8 in argument " + shown},
      {{"waf", "-p", longest}, "invalid UTF-8 in value " + shown + " for '--payload <PAYLOAD>'"},
      {{"splice", "-b", longest}, "invalid UTF-8 in value " + shown + " for '--bytes <BYTES>'"},
      {{"stream", "-d", hundred},
       "invalid value " + shown + " for '--duration-sec <DURATION_SEC>'" + ": expected " + std::string(UNSIGNED_RANGE)},
      {{"status", sixty_five}, "unexpected argument " + shown + " found"},
      {{prefix}, "unrecognized subcommand '" + prefix + "'"},  // exactly the limit: shown whole
      // Characters are counted before escaping; a cut never splits one.
      {{control_prefix}, "unrecognized subcommand '" + std::string(ECHOED_CHARACTERS - 1, 'a') + "\\n...'"},
  };
  for (const Case& c : cases) {
    const ParseOutcome outcome = parse(c.words);
    const UsageError* error = std::get_if<UsageError>(&outcome);
    ASSERT_NE(error, nullptr) << c.message;
    EXPECT_EQ(error->message, c.message);
  }
}

TEST(Pages, TopLevelListsEverySubcommandThenHelp) {
  const std::string page = help_page("tv", std::nullopt);
  EXPECT_TRUE(page.starts_with(std::string(PROGRAM_ABOUT) + "\n\nUsage: tv [COMMAND]\n\nCommands:\n"));
  // The "help" line belongs to the page itself and has no entry in subcommands(), so the loop
  // below would not notice if it were gone. Matching the end of the page also fixes its place
  // after the last subcommand.
  EXPECT_TRUE(
      page.ends_with("  help        Print this message or the help of the given subcommand\n\nOptions:\n"
                     "  -h, --help  Print help\n\n" +
                     std::string(help_footer()) + "\n"));
  for (const SubcommandDefinition& definition : subcommands()) {
    EXPECT_NE(page.find(std::string(definition.name) + " "), std::string::npos);
    // The newline after the description shows that it ends its line and has not been cut short or
    // run into other text.
    EXPECT_NE(page.find(std::string(definition.about) + "\n"), std::string::npos);
  }
}

// The pages are compared whole, so spacing counts: the widest option form sets the column in which
// the defaults and "Print help" begin, and a longer option name shifts all the lines.
TEST(Pages, SubcommandPageShowsOptionsWithDefaults) {
  EXPECT_EQ(help_page("tv", 6),
            "Generate on-the-fly HLS m3u8 playlist track for video streaming\n\n"
            "Usage: tv stream [OPTIONS]\n\n"
            "Options:\n"
            "  -i, --id <ID>                      [default: video_promo_2026]\n"
            "  -d, --duration-sec <DURATION_SEC>  [default: 120]\n"
            "  -h, --help                         Print help\n\n" +
                std::string(help_footer()) + "\n");
  // Index 7 is minify, whose own "-h" takes the HTML. The help line therefore lists "--help"
  // alone, indented to stay under the other long names. The line breaks in the default are printed
  // as "\n", which keeps the option on one line.
  EXPECT_EQ(help_page("tv", 7),
            "Minify HTML and inline critical assets on the fly\n\n"
            "Usage: tv minify [OPTIONS]\n\n"
            "Options:\n"
            "  -h, --html <HTML>  [default: <html>\\n  <body>\\n    <h1>Hello World</h1>\\n  </body>\\n</html>]\n"
            "      --help         Print help\n\n" +
                std::string(help_footer()) + "\n");
  // A subcommand without options has no "[OPTIONS]" in its usage line, but its page still lists
  // the help option.
  EXPECT_EQ(help_page("tv", 8),
            "Run comprehensive human-verifiable demonstration across all 10 edge defense sub-engines\n\n"
            "Usage: tv demo\n\nOptions:\n  -h, --help  Print help\n\n" +
                std::string(help_footer()) + "\n");
}

// The footer names the commands whose figures are fixed and a manual, which
// each platform's tests name exactly (the docs test, the Windows program's),
// in lines that fit a terminal of 80 columns with this platform's manual.
TEST(Pages, FooterNamesTheFixedFigureCommandsAndTheManual) {
  const std::string_view footer = help_footer();
  EXPECT_TRUE(
      footer.starts_with("Figures of status, ebpf, websocket and splice are fixed values, not\n"
                         "measurements. Manual: "))
      << footer;
  // The footer's text is fixed, so each command it names is looked up in the table; renaming one
  // without editing the footer then fails here.
  for (const std::string_view name : {"status", "ebpf", "websocket", "splice"}) {
    EXPECT_TRUE(std::any_of(subcommands().begin(), subcommands().end(), [&](const SubcommandDefinition& definition) {
      return definition.name == name;
    })) << name;
  }
  // The pages add the final newline themselves, as the expected texts above show; one in the
  // footer as well would leave a blank line at the end.
  EXPECT_FALSE(footer.ends_with('\n'));
  for (std::string_view rest = footer; !rest.empty();) {
    // On the last line find() returns npos, and substr() then takes everything that is left.
    const std::string_view line = rest.substr(0, rest.find('\n'));
    EXPECT_LE(line.size(), 80U) << line;
    // Limiting the line to printable ASCII also makes the length check sound, since one byte is
    // then one column.
    EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return c >= ' ' && c <= '~'; })) << line;
    // Drops the line and its newline. The last line has no newline, so size + 1 would be one more
    // than remains, and remove_prefix() past the end is undefined; the minimum leaves the view
    // empty, which ends the loop.
    rest.remove_prefix(std::min(rest.size(), line.size() + 1));
  }
}

TEST(Pages, DiagnosticHoldsMessageTipUsageAndPointer) {
  // The parts come in a fixed order, separated by blank lines: message, indented tip, usage,
  // pointer to help. With no subcommand in the error, the usage line is the top-level one.
  EXPECT_EQ(usage_diagnostic("tv", UsageError{"unrecognized subcommand 'qua'", std::nullopt,
                                              "a similar subcommand exists: 'quarantine'"}),
            "error: unrecognized subcommand 'qua'\n\n"
            "  tip: a similar subcommand exists: 'quarantine'\n\n"
            "Usage: tv [COMMAND]\n\n"
            "For more information, try '--help'.\n");
  // An empty tip removes its whole paragraph, not just the text. Subcommand 0 turns the usage line
  // into that of status.
  EXPECT_EQ(usage_diagnostic("tv", UsageError{"m", 0, {}}),
            "error: m\n\nUsage: tv status\n\nFor more information, try '--help'.\n");
}

TEST(Pages, ProgramNameIsTheBaseNameAsInvoked) {
  EXPECT_EQ(display_program_name("/usr/bin/talmaris-vexholt"), "talmaris-vexholt");
  EXPECT_EQ(display_program_name("./tv"), "tv");
  EXPECT_EQ(display_program_name("tv"), "tv");
  // With no base name to show, because the invocation is empty or ends in a slash, the program's
  // own name is used, so a usage line never starts with a blank.
  EXPECT_EQ(display_program_name(""), "talmaris-vexholt");
  EXPECT_EQ(display_program_name("dir/"), "talmaris-vexholt");
  // The name comes from whoever starts the program, so a control character in it is printed as an
  // escape; a raw ESC could otherwise change how the terminal shows the page.
  EXPECT_EQ(display_program_name("a\x1b"), "a\\u{1b}");
}

}  // namespace
}  // namespace talmaris::cli
