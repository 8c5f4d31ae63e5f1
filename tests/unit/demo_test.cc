/*
 * Runs the demo on engine states that the tests prepare and checks the reported failure count, the
 * transcript's wording and the records left behind. Each run gets its own state, because
 * build_demo both reads figures from it and writes records into it. Expected totals come from
 * demo_step_count(), so the checks follow the number of steps, and the subcommand help is held to
 * the same number.
 */
#include "app/demo.h"

#include <gtest/gtest.h>

#include <string>

#include "app/cli.h"
#include "talmaris/access_log_vault.h"

namespace talmaris {
namespace {

// The search resumes one character after the start of a match, so overlapping matches count too:
// "aa" is found twice in "aaa".
int count(const std::string& text, const std::string& part) {
  int found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
  return found;
}

TEST(Demo, EveryStepPassesOnAFreshState) {
  EngineState state;
  const DemoTranscript transcript = build_demo(state, IP_PEPPER_DEFAULT);
  EXPECT_EQ(transcript.failed_steps, 0);
  const int steps = static_cast<int>(demo_step_count());
  EXPECT_EQ(count(transcript.text, "    [PASSED] "), steps);
  // Searched without the indentation used for the passed lines, so a failure mark is caught
  // wherever it stands in the text.
  EXPECT_EQ(count(transcript.text, "[FAILED]"), 0);
  const std::string total = std::to_string(steps);
  EXPECT_EQ(count(transcript.text, "/" + total + "] "), steps) << "each step counts the steps";
  EXPECT_NE(transcript.text.find("   Validating " + total + " Integrated Sub-Engines |"), std::string::npos);
  EXPECT_NE(transcript.text.find("   ALL " + total +
                                 " EDGE DEFENSE SUB-ENGINES VERIFIED 100% OPERATIONAL (Zero "
                                 "Failures)\n"),
            std::string::npos);
}

TEST(Demo, ItsHelpNamesHowManyEnginesItShows) {
  for (const cli::SubcommandDefinition& definition : cli::subcommands()) {
    if (definition.name != "demo") continue;
    const std::string engines = "across all " + std::to_string(demo_step_count()) + " edge defense sub-engines";
    EXPECT_NE(definition.about.find(engines), std::string::npos) << definition.about;
  }
}

TEST(Demo, LeavesOneRecordOfEachKindInTheState) {
  EngineState state;
  // The returned transcript is dropped here, since only the records the run adds to an empty state
  // matter.
  build_demo(state, IP_PEPPER_DEFAULT);
  EXPECT_EQ(state.quarantine_table.size(), 1u);
  EXPECT_TRUE(state.quarantine_table.contains(DEMO_BOT_IP));
  EXPECT_EQ(state.access_log.size(), 1u);
  EXPECT_EQ(state.micro_cache.size(), 1u);
  ASSERT_NE(state.micro_cache.find(DEMO_CACHE_PATH), nullptr);
  EXPECT_EQ(state.streams.size(), 1u);
  EXPECT_TRUE(state.streams.contains(DEMO_STREAM_ID));
}

TEST(Demo, AlteredFiguresFailTheirStepsAndTheClosingBlockCountsThem) {
  EngineState state;
  // Both figures must be planted before build_demo runs, since the steps judge what they find in
  // the state. Two altered figures give two failed steps, and the remaining steps must still pass.
  state.shield.packets_dropped = 1;  // step 3
  state.active_connections = 5;      // step 4
  const DemoTranscript transcript = build_demo(state, IP_PEPPER_DEFAULT);
  EXPECT_EQ(transcript.failed_steps, 2);
  EXPECT_EQ(count(transcript.text, "    [PASSED] "), static_cast<int>(demo_step_count()) - 2);
  EXPECT_NE(transcript.text.find("    [FAILED] Line-Rate: 100.0 Gbps | Packets Dropped at XDP: 1 |"),
            std::string::npos);
  EXPECT_NE(transcript.text.find("    [FAILED] Active Connections: 5 |"), std::string::npos);
  EXPECT_EQ(transcript.text.find("Zero Failures"), std::string::npos);
  // Matching the end of the text pins the whole closing block, its two 80-character rules and the
  // final blank line, so nothing may follow it.
  EXPECT_TRUE(transcript.text.ends_with(std::string(80, '=') + "\n   2 OF " + std::to_string(demo_step_count()) +
                                        " EDGE DEFENSE SUB-ENGINES FAILED VERIFICATION (2 Failures)\n"
                                        "   Talmaris Vexholt is NOT Production Ready\n" +
                                        std::string(80, '=') + "\n\n"));
}

TEST(Demo, ACachedPathMakesTheCacheStepFail) {
  EngineState state;
  // Stores an entry under the demo's own path first, so the demo's evaluation is a hit and shows
  // "stale" instead of a newly fetched payload. This single failure also checks the singular "(1
  // Failure)", where two failures give "(2 Failures)".
  state.micro_cache.evaluate(
      DEMO_CACHE_PATH, [] { return std::string("stale"); }, system_clock_reading);
  const DemoTranscript transcript = build_demo(state, IP_PEPPER_DEFAULT);
  EXPECT_EQ(transcript.failed_steps, 1);
  EXPECT_NE(transcript.text.find("    [FAILED] Cache evaluation finished. Hit: true | Payload: stale\n"),
            std::string::npos);
  EXPECT_NE(transcript.text.find("(1 Failure)\n"), std::string::npos);
}

}  // namespace
}  // namespace talmaris
