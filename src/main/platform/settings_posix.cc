// Settings on POSIX systems: the process environment, bytes as given.
#include <cstdlib>
#include <string>

#include "platform/settings.h"

namespace talmaris {

std::optional<std::string> read_setting(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace talmaris
