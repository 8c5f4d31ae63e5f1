// The process's settings as the platform keeps them; each platform defines
// them in its own file (settings_posix.cc, settings_windows.cc).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace talmaris {

// Returns the value of the setting `name` in UTF-8 (bytes as given where the
// platform's environment is not Unicode text), or nothing when it is not set.
std::optional<std::string> read_setting(std::string_view name);

}  // namespace talmaris
