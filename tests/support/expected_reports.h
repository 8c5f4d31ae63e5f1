// Reports as the program prints them, written out apart from its own code,
// for the tests that expect them whole.
#pragma once

#include <string>
#include <string_view>

namespace talmaris::testing {

// The rule above and below the banners and the request filter's verdict.
inline const std::string RULE(80, '=');

// The playlist every stream gets, whatever its length, without a final line
// feed.
inline const std::string PLAYLIST =
    "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:6\n#EXTINF:6.0,\nchunk_0.ts\n#EXTINF:6.0,\nchunk_1.ts\n"
    "#EXT-X-ENDLIST";

// Returns the request filter's report of a verdict.
inline std::string waf_report(std::string_view decision, std::string_view score, std::string_view classification,
                              std::string_view prompt_injection) {
  return RULE + "\n  NEURAL WAF PACKET VERDICT\n" + RULE + "\n  Decision                : " + std::string(decision) +
         "\n  Threat Score            : " + std::string(score) +
         " / 1.00\n  Attack Classification   : " + std::string(classification) +
         "\n  Prompt Injection        : " + std::string(prompt_injection) +
         "\n  Execution Latency       : 140 microseconds\n" + RULE + "\n";
}

}  // namespace talmaris::testing
