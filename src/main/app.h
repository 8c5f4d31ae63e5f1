// The main routine: parse, build the engine state, run one branch.
#pragma once

#include <span>
#include <string_view>

namespace talmaris {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFatal = 1;
inline constexpr int kExitUsage = 2;

// Runs the program on `args` (argv[0] first) and returns the exit status:
// 0 after a report, the greeting or a help page; 2 after a usage error; 1
// when the demonstration finds a failing engine. Fatal conditions (standard
// output unwritable, a clock before 1970, an unusable pepper, exhausted
// memory) are thrown to the caller.
int run_main(std::span<const std::string_view> args);

void print_greeting();
void print_status_banner();
void print_mcp_ready();

}  // namespace talmaris
