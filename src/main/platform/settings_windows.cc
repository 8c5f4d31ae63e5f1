// Settings on Windows: the process environment, read as UTF-16 and converted
// to UTF-8. The C library's getenv would convert to the ANSI code page
// instead, and a pepper with a character outside it would hash differently
// than on Linux.
#include <windows.h>

#include <string>

#include "platform/settings.h"
#include "platform/windows_text.h"

namespace talmaris {

std::optional<std::string> read_setting(std::string_view name) {
  const std::wstring wide_name = wide_from_utf8(name);
  std::wstring value(64, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    // A value that does not fit comes back as the size it needs, its
    // terminating null included; one that fits, as its length without it.
    if (length < value.size()) {
      value.resize(length);
      return utf8_from_wide(value);
    }
    value.resize(length);
  }
}

}  // namespace talmaris
