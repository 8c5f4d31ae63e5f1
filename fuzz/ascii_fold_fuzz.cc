// The searches of lower-cased text, on arbitrary bytes (up to LONGEST_TEXT of
// them). For the request filter's and the crawler gate's pattern sets, and
// the unit tests' two, PatternSet::find_lowered (its vector and portable code
// alike) finds exactly the patterns that a plain substring search finds in
// ICU's full lower-casing of the input, and in the fold; with a stop set it
// reports nothing false and stops only at a pattern of that set. The fold and
// ICU's mapping agree once each run of non-ASCII bytes is one marker.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "icu_lower_case.h"
#include "internal/ascii_fold.h"
#include "internal/pattern_set.h"
#include "internal/waf_rules.h"

namespace {

using namespace talmaris;
using namespace talmaris::fuzz;

// The crawler gate's tokens, as the gate lists them.
constexpr PatternSet CRAWLER_TOKENS{
    "curl/",          "python-requests", "aiohttp", "scrapy",     "puppeteer",  "playwright",
    "headlesschrome", "selenium",        "gptbot",  "claude-web", "perplexity", "bytespider",
};
// The unit tests' sets, whose patterns put the letters U+212A and U+0130
// lower-case to where no shipped pattern has them: a "k" at the start, inside
// and doubled, an "i" at the end, and neighbouring patterns that overlap.
constexpr PatternSet TEST_SET{"abc", "bcd", "hello", "../", "xyz", "kit"};
constexpr PatternSet LETTERS{"kit", "nikto", "ikki", "tik", "ini"};

void check(const PatternSet& set, std::string_view input, const std::string& lowered, const std::string& folded,
           std::uint64_t seed) {
  std::uint32_t expected = 0;
  for (std::size_t i = 0; i < set.size(); ++i) {
    if (lowered.find(set.pattern(i)) != std::string::npos) expected |= std::uint32_t{1} << i;
  }
  const std::uint32_t found = set.find_lowered(input);
  FUZZ_CHECK(found == expected,
             printable(input) + ": " + std::to_string(found) + " against " + std::to_string(expected));
  FUZZ_CHECK(set.find_lowered_portable(input) == expected, printable(input));
  FUZZ_CHECK(set.find(folded) == expected, printable(input));

  const auto stop_at = static_cast<std::uint32_t>(seed);
  for (const std::uint32_t stopped : {set.find_lowered(input, stop_at), set.find_lowered_portable(input, stop_at)}) {
    FUZZ_CHECK((stopped & ~expected) == 0, printable(input));
    if ((expected & stop_at) != 0) {
      FUZZ_CHECK((stopped & stop_at) != 0, printable(input));
    } else {
      FUZZ_CHECK(stopped == expected, printable(input));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > LONGEST_TEXT) return 0;
  const std::string_view input = as_text(data, size);
  const std::string lowered = icu_reference::icu_lower_case(input);
  const std::string folded = fold_for_ascii_search(input);
  FUZZ_CHECK(icu_reference::mark_non_ascii(folded) == icu_reference::mark_non_ascii(lowered),
             printable(input) + ": " + printable(folded) + " against " + printable(lowered));

  std::uint64_t seed = 0;
  for (std::size_t i = 0; i < size && i < 8; ++i) seed = seed << 8 | data[i];
  check(WAF_PAYLOAD_RULES.patterns, input, lowered, folded, seed);
  check(WAF_SCANNER_AGENTS, input, lowered, folded, seed >> 8);
  check(CRAWLER_TOKENS, input, lowered, folded, seed >> 16);
  check(TEST_SET, input, lowered, folded, seed >> 24);
  check(LETTERS, input, lowered, folded, seed >> 32);
  return 0;
}
