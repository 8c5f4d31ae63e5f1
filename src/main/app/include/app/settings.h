// The program's settings: the one input besides the command line, read once
// at start-up (edge/process.h) and passed to the main routine.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace talmaris {

// The name of the setting that holds the pepper of access-log pseudonyms.
inline constexpr std::string_view IP_PEPPER_SETTING = "TALMARIS_IP_PEPPER";

// The settings as read, each absent when it is not set.
struct Settings {
  std::optional<std::string> ip_pepper;
};

// Thrown when the pepper setting is unusable (set but empty).
class PepperError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Returns the pepper `settings` give: the value set, or IP_PEPPER_DEFAULT when
// none is. Throws PepperError when it is set but empty, since an unpeppered
// pseudonym is trivially reversed; the error never holds the pepper.
std::string ip_pepper(const Settings& settings);

}  // namespace talmaris
