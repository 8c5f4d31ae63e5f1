/*
 * Fills result structs by hand and checks the text that the report functions make of them, so none
 * of the features behind the reports has to run. Fixed-decimal formatting is tested alone first,
 * then as it appears inside reports. Some tests compare a whole report, joining its pieces first
 * where needed, while others search for single lines, indentation and newline included. The tests
 * share no state and can run in any order.
 */
#include "app/reports.h"

#include <gtest/gtest.h>

#include <string>

namespace talmaris {
namespace {

TEST(Reports, FixedPointHasExactlyTheStatedDecimals) {
  struct Case {
    double value;
    int decimals;
    std::string text;
  };
  // The values probe rounding and size: 99.96 carries into an extra digit as 100.0, and 1e20 is
  // beyond a 64-bit integer, so scaling into one would overflow.
  const Case cases[] = {
      {100.0, 1, "100.0"}, {3840.0, 1, "3840.0"}, {0.12, 2, "0.12"},
      {1.15, 2, "1.15"},   {0.1, 2, "0.10"},      {0.95, 2, "0.95"},
      {0.9, 2, "0.90"},    {0.02, 2, "0.02"},     {13.793103448275861, 1, "13.8"},
      {0.0, 1, "0.0"},     {99.96, 1, "100.0"},   {1e20, 1, "100000000000000000000.0"},
  };
  for (const Case& c : cases) {
    std::string out;
    append_fixed(out, c.value, c.decimals);
    EXPECT_EQ(out, c.text) << c.value;
  }
}

TEST(Reports, EbpfLineFiveFollowsTheFlag) {
  ShieldMetrics shield;
  shield.syn_flood_mitigation = false;
  shield.packets_dropped = 7;
  const std::string report = ebpf_report(shield);
  EXPECT_NE(report.find("  SYN-Flood Mitigation  : Inactive\n"), std::string::npos);
  EXPECT_NE(report.find("  Packets Dropped Kernel: 7\n"), std::string::npos);
}

TEST(Reports, WafShowsAllowedAndBlockedDecisions) {
  // The fields are positional, and the two adjacent flags are blocked and then prompt injection;
  // swapping them would still compile.
  const std::string blocked = waf_report(WafVerdict{"Path Traversal Attack", 0.85, true, false, 140});
  EXPECT_NE(blocked.find("  Decision                : [BLOCKED]\n  Threat Score            : 0.85 / 1.00\n"),
            std::string::npos);
  const std::string allowed = waf_report(WafVerdict{"Clean Traffic", 0.02, false, false, 140});
  EXPECT_NE(allowed.find("[ALLOWED]"), std::string::npos);
  EXPECT_NE(allowed.find("  Prompt Injection        : NO\n"), std::string::npos);
}

TEST(Reports, EchoedValuesAreEscapedButTheFingerprintIsNot) {
  // An unescaped newline in the user agent would let a caller's text start a line of its own in
  // the report.
  const BotVerdict verdict{"ua\nforged", "1.2.3.4\x1b", "t13d0123456789", 0.1, false};
  EXPECT_EQ(quarantine_report(verdict, verdict.ip).joined(),
            "[AI BOT INTERCEPTOR] Status for IP 1.2.3.4\\u{1b}:\n"
            "  Bot User-Agent : ua\\nforged\n"
            "  JA4 Fingerprint: t13d0123456789\n"
            "  Quarantine Gate: Clean\n"
            "  Micropayment   : Rs 0.10 per 1k scraped tokens\n");
  StreamPlaylist playlist{"id\r\n", std::string(PLAYLIST_TEXT), 3, BITRATE_BPS, SEGMENT_SECONDS};
  EXPECT_TRUE(stream_report(playlist).joined().starts_with(
      "[VIDEO HLS SEGMENTER] Generated playlist for 'id\\r\\n':\n  Total Chunks: 3\n  Playlist Header:\n#EXTM3U\n"));
}

TEST(Reports, MinifyPercentageCoversEmptyAndFullSavings) {
  // With no input bytes the percentage would divide zero by zero, so it must come out as 0.0.
  EXPECT_EQ(minify_report(MinifyResult{"", 0, 0}).joined(),
            "[DYNAMIC HTML MINIFIER] 0 bytes -> 0 bytes (0.0% reduction)\nOutput:\n\n");
  EXPECT_EQ(minify_report(MinifyResult{"", 4, 0}).joined(),
            "[DYNAMIC HTML MINIFIER] 4 bytes -> 0 bytes (100.0% reduction)\nOutput:\n\n");
  EXPECT_EQ(minify_report(MinifyResult{"a b", 5, 3}).joined(),
            "[DYNAMIC HTML MINIFIER] 5 bytes -> 3 bytes (40.0% reduction)\nOutput:\na b\n");
}

TEST(Reports, SpliceWritesTheCountsInPlainDecimal) {
  // The count is the largest unsigned 64-bit value: a signed conversion would print -1, and a
  // double would round it up by one.
  EXPECT_EQ(splice_report(SpliceTransfer{18446744073709551615u, 45}),
            "[ZERO-COPY TCP SPLICE] Transferred 18446744073709551615 bytes in 45 microseconds via kernel bypass.\n");
}

}  // namespace
}  // namespace talmaris
