// End to end, what only the Windows program has: a UTF-16 command line (an
// unpaired surrogate in it), the program's name as Windows gives it, failed
// writes with the system's own messages, a pepper outside the ANSI code page,
// and lower-casing that needs no DLL of the system's.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/settings.h"
#include "platform/windows_text.h"
#include "process_windows.h"

namespace talmaris::testing {
namespace {

// --- The command line -----------------------------------------------------------

struct SurrogateCase {
  std::wstring argument;  // the value of waf's --payload, as UTF-16
  std::string bytes;      // the UTF-8 the program makes of it
};

class UnpairedSurrogate : public ::testing::TestWithParam<SurrogateCase> {};

// The program keeps an unpaired surrogate as its three bytes, which no valid
// UTF-8 holds: the run ends as one given those bytes on Linux does.
TEST_P(UnpairedSurrogate, IsTheUsageErrorOfIllFormedUtf8) {
  const RunResult result =
      run_command_line(BINARY, L"\"talmaris-vexholt\" waf --payload \"" + GetParam().argument + L"\"", {});
  const std::vector<std::string_view> args{"talmaris-vexholt", "waf", "--payload", GetParam().bytes};
  const JoinedOutput expected = joined(run_main(args, Settings{}));
  EXPECT_EQ(expected.status, 2);
  EXPECT_EQ(result.status, expected.status);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, expected.standard_error);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnpairedSurrogate,
                         ::testing::Values(SurrogateCase{std::wstring(1, wchar_t{0xd800}), "\xed\xa0\x80"},
                                           SurrogateCase{L"a" + std::wstring(1, wchar_t{0xdfff}) + L"b",
                                                         "a\xed\xbf\xbf"
                                                         "b"},
                                           // A low surrogate before its high one is no pair.
                                           SurrogateCase{std::wstring{wchar_t{0xdc00}, wchar_t{0xd800}},
                                                         "\xed\xb0\x80\xed\xa0\x80"}));

TEST(CommandLine, NonAsciiArgumentsArriveAsUtf8) {
  // "Mozilla/5.0 (Ünïcödé ✓ 😀)": two-, three- and four-byte characters.
  const std::string user_agent =
      "Mozilla/5.0 (\xc3\x9c"
      "n\xc3\xaf"
      "c\xc3\xb6"
      "d\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x98\x80)";
  const RunResult result = run({"quarantine", "-u", user_agent, "-i", "2001:db8::1"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "[AI BOT INTERCEPTOR] Status for IP 2001:db8::1:\n"
            "  Bot User-Agent : " +
                user_agent +
                "\n"
                "  JA4 Fingerprint: t13d9b65a92420\n"
                "  Quarantine Gate: Clean\n"
                "  Micropayment   : Rs 0.10 per 1k scraped tokens\n");
}

TEST(CommandLine, ProgramNameIsTheFilesStem) {
  for (const char* name :
       {"C:\\Program Files\\Talmaris\\talmaris-vexholt.exe", "talmaris-vexholt.EXE", "..\\bin/talmaris-vexholt"}) {
    const RunResult result = run({"qua"}, {.argv0 = name});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("\nUsage: talmaris-vexholt [COMMAND]\n"), std::string::npos) << name << result.err;
  }
}

// The help pages and the version tip send a Windows user to the manual's text
// in the zip, which the package check finds there.
TEST(CommandLine, HelpNamesTheManualInTheZip) {
  const RunResult help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(
      help.out.ends_with("\n\nFigures of status, ebpf, websocket and splice are fixed values, not\n"
                         "measurements. Manual: MANUAL.txt in the program's zip\n"))
      << help.out;
  EXPECT_NE(run({"-V"}).err.find("the foot of the manual: MANUAL.txt in the program's zip\n"), std::string::npos);
}

// --- Standard output --------------------------------------------------------------

TEST(Output, NoStdoutHandleIsDiscardedAndTheRunSucceeds) {
  const RunResult result = run({"demo"}, with_stdout(Stdout::CLOSED));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
}

class FailedWrite : public ::testing::TestWithParam<Stdout> {};

// The message after the colon is the system's own, which differs between
// Windows and wine: it is checked for being one line of text.
TEST_P(FailedWrite, IsAFatalStopNamingStdoutAndTheSystemsMessage) {
  const RunResult result = run({"status"}, with_stdout(GetParam()));
  EXPECT_EQ(result.status, 1);
  const std::string prefix = "talmaris-vexholt: cannot write to standard output: ";
  ASSERT_TRUE(result.err.starts_with(prefix)) << result.err;
  const std::string message = result.err.substr(prefix.size());
  EXPECT_GT(message.size(), 1U) << result.err;
  EXPECT_EQ(message.find_first_of("\r\n"), message.size() - 1) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Handles, FailedWrite, ::testing::Values(Stdout::READ_ONLY, Stdout::BROKEN_PIPE));

// --- The pepper setting ---------------------------------------------------------

TEST(Pepper, CharactersOutsideTheAnsiCodePageReachTheVaultAsUtf8) {
  // "pfeffer-ü-✓-😀": the ANSI code page would change the first and lose the
  // others.
  const std::string pepper = "pfeffer-\xc3\xbc-\xe2\x9c\x93-\xf0\x9f\x98\x80";
  const RunResult result = run({"demo"}, with_pepper(pepper));
  const std::vector<std::string_view> args{"talmaris-vexholt", "demo"};
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, run_main(args, Settings{pepper}).standard_output.joined());
}

// --- Lower-casing, with no Unicode library -------------------------------------

TEST(LowerCasing, KelvinSignIsTheLetterKForTheFilter) {
  // KELVIN SIGN lower-cases to "k": the user agent is a scanner's.
  const RunResult result = run({"waf", "-u", "NI\xe2\x84\xaaTO/2.1"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_NE(result.out.find("  Attack Classification   : Malicious Scanner Agent\n"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace talmaris::testing
