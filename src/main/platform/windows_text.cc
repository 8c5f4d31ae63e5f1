/*
 * Converts text between UTF-16 and UTF-8 and turns system error codes into readable messages.
 * Towards UTF-8 the work is done by hand: surrogate pairs are joined into one code point, which is
 * then encoded in one to four bytes. Towards UTF-16 the system converts, in a measuring call and a
 * filling call. System messages arrive as UTF-16 and leave through the same hand-written encoder.
 */
#include "platform/windows_text.h"

#include <windows.h>

#include <climits>
#include <stdexcept>

namespace talmaris {

namespace {

void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xc0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3f));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xe0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
  }
}

bool is_high_surrogate(char32_t unit) { return unit >= 0xd800 && unit <= 0xdbff; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xdc00 && unit <= 0xdfff; }

}  // namespace

// Written out rather than left to WideCharToMultiByte, which can only refuse
// an unpaired surrogate or replace it, and either would lose it.
std::string utf8_from_wide(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto unit = static_cast<char32_t>(text[i]);
    // The bound is tested before the next unit is read, so a high surrogate that ends the text is
    // encoded alone.
    if (is_high_surrogate(unit) && i + 1 < text.size() && is_low_surrogate(static_cast<char32_t>(text[i + 1]))) {
      const auto low = static_cast<char32_t>(text[++i]);
      // For d83d de00 this gives 0x10000 + 0xf400 + 0x200 = 0x1f600, written as f0 9f 98 80.
      append_utf8(out, 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00));
    } else {
      append_utf8(out, unit);
    }
  }
  return out;
}

std::wstring wide_from_utf8(std::string_view text) {
  // MultiByteToWideChar fails on a length of zero, so empty text is answered here.
  if (text.empty()) return {};
  if (text.size() > static_cast<std::size_t>(INT_MAX)) throw std::length_error("text too long for the system");
  const int length = static_cast<int>(text.size());
  // With no buffer the call only counts the units needed; the explicit length keeps a terminating
  // null out of the count.
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), size);
  return wide;
}

std::string system_message(unsigned long error) {
  wchar_t buffer[512];
  // Inserts such as %1 stay as they are, since no arguments are passed to fill them.
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, buffer,
                                sizeof buffer / sizeof buffer[0], nullptr);
  while (length > 0 && (buffer[length - 1] == L'\n' || buffer[length - 1] == L'\r' || buffer[length - 1] == L' ')) {
    --length;
  }
  if (length == 0) return "error " + std::to_string(error);
  return utf8_from_wide(std::wstring_view(buffer, length));
}

}  // namespace talmaris
