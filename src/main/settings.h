// The program's settings: the one input besides the command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace talmaris {

// Returns the value of the setting `name`, or nothing when it is not set.
// Reads the process environment; each platform has its own definition.
std::optional<std::string> read_setting(std::string_view name);

}  // namespace talmaris
