#include "app/utf8.h"

#include <algorithm>
#include <cstdint>

namespace talmaris {

namespace {

// Returns the length of the well-formed sequence at the start of `text`
// (1 to 4), or 0 when it does not begin with one. Stores the code point.
std::size_t decode(std::string_view text, char32_t& code_point) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  const unsigned char lead = s[0];
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  }
  std::size_t length = 0;
  char32_t value = 0;
  unsigned char low = 0x80;   // bounds of the second byte, which exclude
  unsigned char high = 0xbf;  // overlong forms, surrogates and > U+10FFFF
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    value = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    value = lead & 0x0f;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (n < length || s[1] < low || s[1] > high) return 0;
  value = (value << 6) | (s[1] & 0x3f);
  for (std::size_t i = 2; i < length; ++i) {
    if ((s[i] & 0xc0) != 0x80) return 0;
    value = (value << 6) | (s[i] & 0x3f);
  }
  code_point = value;
  return length;
}

bool is_control(char32_t c) { return (c < 0x20 && c != '\t') || (c >= 0x7f && c <= 0x9f); }

bool is_ascii(unsigned char byte) { return byte < 0x80; }

// Printable ASCII and tab: the bytes a report prints as they are.
bool is_plain(unsigned char byte) { return (byte >= 0x20 && byte < 0x7f) || byte == '\t'; }

// Returns how many leading bytes of `text`, a whole number of 32-byte blocks,
// all satisfy `accepted`. Each block is tested without a branch inside it, so
// the compiler turns the test into a few vector instructions: long runs of
// ASCII, the common case of large arguments, then cost a fraction of an
// instruction a byte instead of several.
template <bool (*ACCEPTED)(unsigned char)>
std::size_t accepted_blocks(std::string_view text) {
  constexpr std::size_t BLOCK = 32;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t done = 0;
  for (; text.size() - done >= BLOCK; done += BLOCK) {
    unsigned char refused = 0;
    for (std::size_t i = 0; i < BLOCK; ++i) refused |= static_cast<unsigned char>(!ACCEPTED(s[done + i]));
    if (refused != 0) break;
  }
  return done;
}

void append_hex(std::string& out, std::uint32_t value) {
  constexpr char HEX_DIGITS[] = "0123456789abcdef";
  char buffer[8];
  int count = 0;
  do {
    buffer[count++] = HEX_DIGITS[value & 0xf];
    value >>= 4;
  } while (value != 0);
  while (count > 0) out += buffer[--count];
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  while (!text.empty()) {
    // Runs of ASCII are the common case: skip them by blocks, then by bytes.
    if (is_ascii(static_cast<unsigned char>(text[0]))) {
      text.remove_prefix(std::max<std::size_t>(accepted_blocks<is_ascii>(text), 1));
      continue;
    }
    char32_t code_point = 0;
    const std::size_t length = decode(text, code_point);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

std::string escape_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    char32_t code_point = 0;
    const std::size_t length = decode(text, code_point);
    if (length == 0) {
      out += "\\x";
      const auto byte = static_cast<unsigned char>(text[0]);
      if (byte < 0x10) out += '0';
      append_hex(out, byte);
      text.remove_prefix(1);
      continue;
    }
    if (!is_control(code_point)) {
      out.append(text.substr(0, length));
    } else if (code_point == '\n') {
      out += "\\n";
    } else if (code_point == '\r') {
      out += "\\r";
    } else {
      out += "\\u{";
      append_hex(out, code_point);
      out += '}';
    }
    text.remove_prefix(length);
  }
  return out;
}

bool prints_as_is(std::string_view text) {
  while (!text.empty()) {
    // Printable ASCII and tab, the common case, by blocks, then by bytes.
    if (is_plain(static_cast<unsigned char>(text[0]))) {
      text.remove_prefix(std::max<std::size_t>(accepted_blocks<is_plain>(text), 1));
      continue;
    }
    char32_t code_point = 0;
    const std::size_t length = decode(text, code_point);
    if (length == 0 || is_control(code_point)) return false;
    text.remove_prefix(length);
  }
  return true;
}

std::string_view leading_characters(std::string_view text, std::size_t count) {
  std::size_t end = 0;
  for (; count > 0 && end < text.size(); --count) {
    char32_t code_point = 0;
    end += std::max<std::size_t>(decode(text.substr(end), code_point), 1);
  }
  return text.substr(0, end);
}

}  // namespace talmaris
