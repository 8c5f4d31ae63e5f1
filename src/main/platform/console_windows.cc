// The console on Windows: the process's standard handles, written as bytes
// with WriteFile, never through a C library text mode (which would put a
// carriage return before every line feed); or, when a handle is a console
// window, as UTF-16 with WriteConsoleW, which shows the text right whatever
// the console's code page.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <span>

#include "platform/console_platform.h"
#include "platform/windows_text.h"

namespace talmaris {

namespace {

// The most a console write takes at once: older consoles refuse long writes.
constexpr std::size_t CONSOLE_CHUNK = 8192;

std::optional<std::string> failure(DWORD error) {
  // A handle that is no longer valid is a stream closed before the run
  // (which is how a closed standard output reaches a program under wine):
  // its output is discarded, as when there is no handle at all.
  if (error == ERROR_INVALID_HANDLE) return std::nullopt;
  return system_message(error);
}

std::optional<std::string> write_file(HANDLE handle, std::string_view text) {
  while (!text.empty()) {
    const auto size = static_cast<DWORD>(std::min<std::size_t>(text.size(), INT_MAX));
    DWORD written = 0;
    if (!WriteFile(handle, text.data(), size, &written, nullptr)) return failure(GetLastError());
    text.remove_prefix(written);
  }
  return std::nullopt;
}

std::optional<std::string> write_console(HANDLE handle, std::string_view text) {
  const std::wstring wide = wide_from_utf8(text);
  std::wstring_view rest = wide;
  while (!rest.empty()) {
    std::size_t size = std::min(rest.size(), CONSOLE_CHUNK);
    // A surrogate pair is never split between two writes.
    if (size < rest.size() && rest[size - 1] >= 0xd800 && rest[size - 1] <= 0xdbff) --size;
    DWORD written = 0;
    if (!WriteConsoleW(handle, rest.data(), static_cast<DWORD>(size), &written, nullptr)) {
      return failure(GetLastError());
    }
    rest.remove_prefix(written);
  }
  return std::nullopt;
}

}  // namespace

// Nothing to ready: Windows sends no signal for a reader that is gone (the
// write fails), and a stream the process was started without has no handle,
// which write_standard_stream treats as discarded output.
void prepare_standard_streams() {}

// Writes the texts one after the other: Windows has no gathering write for
// a pipe, file or console. The caller's lock keeps them together.
std::optional<std::string> write_standard_stream(StandardStream stream, std::span<const std::string_view> texts) {
  const HANDLE handle = GetStdHandle(stream == StandardStream::STANDARD_OUTPUT ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return std::nullopt;
  DWORD mode = 0;
  const bool console = GetConsoleMode(handle, &mode);
  for (const std::string_view text : texts) {
    std::optional<std::string> error = console ? write_console(handle, text) : write_file(handle, text);
    if (error) return error;
  }
  return std::nullopt;
}

}  // namespace talmaris
