// The crawler gate's tokens, each list with the kind of client it names.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "internal/pattern_set.h"

namespace talmaris {

// Automation runtimes and AI crawlers, sought in the lower-cased user agent:
// a client of either kind is quarantined. Read at compile time only, into
// the set below: the texts' pointers never reach the program.
inline constexpr std::string_view BOT_AUTOMATION_TOKENS[] = {
    "curl/", "python-requests", "aiohttp", "scrapy", "puppeteer", "playwright", "headlesschrome", "selenium",
};
inline constexpr std::string_view BOT_CRAWLER_TOKENS[] = {"gptbot", "claude-web", "perplexity", "bytespider"};

// Returns both lists in one set, searched in one pass.
consteval PatternSet bot_token_set() {
  std::array<std::string_view, std::size(BOT_AUTOMATION_TOKENS) + std::size(BOT_CRAWLER_TOKENS)> tokens{};
  std::size_t next = 0;
  for (const std::string_view token : BOT_AUTOMATION_TOKENS) tokens[next++] = token;
  for (const std::string_view token : BOT_CRAWLER_TOKENS) tokens[next++] = token;
  return PatternSet(tokens);
}

}  // namespace talmaris
