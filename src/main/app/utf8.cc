#include "app/utf8.h"

#include <algorithm>
#include <cstdint>

namespace talmaris {

namespace {

// A character read from the start of a text.
struct Decoded {
  std::size_t length;  // of its well-formed sequence, 1 to 4; 0 when there is none
  char32_t code_point;
};

// Reads the well-formed sequence at the start of `text`, which is not empty.
inline Decoded decode(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  const unsigned char lead = s[0];
  if (lead < 0x80) return {1, lead};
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
    return {0, 0};
  }
  if (n < length || s[1] < low || s[1] > high) return {0, 0};
  value = (value << 6) | (s[1] & 0x3f);
  for (std::size_t i = 2; i < length; ++i) {
    if ((s[i] & 0xc0) != 0x80) return {0, 0};
    value = (value << 6) | (s[i] & 0x3f);
  }
  return {length, value};
}

bool is_control(char32_t c) { return (c < 0x20 && c != '\t') || (c >= 0x7f && c <= 0x9f); }

bool is_ascii(unsigned char byte) { return byte < 0x80; }

// Printable ASCII and tab: the bytes a report prints as they are.
bool is_plain(unsigned char byte) { return (byte >= 0x20 && byte < 0x7f) || byte == '\t'; }

constexpr std::size_t BLOCK = 32;

// Returns how many leading bytes of `text`, a whole number of blocks, all
// satisfy `plain`. Each block is tested without a branch inside it, so the
// compiler turns the test into a few vector instructions.
template <bool (*PLAIN)(unsigned char)>
std::size_t plain_blocks(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t done = 0;
  for (; text.size() - done >= BLOCK; done += BLOCK) {
    unsigned char other = 0;
    for (std::size_t i = 0; i < BLOCK; ++i) other |= static_cast<unsigned char>(!PLAIN(s[done + i]));
    if (other != 0) break;
  }
  return done;
}

// Returns true when every character of `text` is a `plain` byte or one that
// `accepted` accepts (it returns the length of the character at the start of
// its argument, or 0 to refuse it). A plain byte at the start of a block
// passes over the whole blocks of plain bytes from there, so that long runs
// of them, the common case of large arguments, cost a fraction of an
// instruction a byte, while text mixing scripts pays for one block test per
// block at most.
template <bool (*PLAIN)(unsigned char), std::size_t (*ACCEPTED)(std::string_view)>
bool all_characters(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (PLAIN(static_cast<unsigned char>(text[i]))) {
      i += i % BLOCK == 0 ? std::max<std::size_t>(plain_blocks<PLAIN>(text.substr(i)), 1) : 1;
      continue;
    }
    const std::size_t length = ACCEPTED(text.substr(i));
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::size_t well_formed_length(std::string_view text) { return decode(text).length; }

std::size_t printable_length(std::string_view text) {
  const Decoded character = decode(text);
  return character.length != 0 && !is_control(character.code_point) ? character.length : 0;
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

bool is_valid_utf8(std::string_view text) { return all_characters<is_ascii, well_formed_length>(text); }

std::string escape_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto [length, code_point] = decode(text);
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

bool prints_as_is(std::string_view text) { return all_characters<is_plain, printable_length>(text); }

std::string_view leading_characters(std::string_view text, std::size_t count) {
  std::size_t end = 0;
  for (; count > 0 && end < text.size(); --count) end += std::max<std::size_t>(decode(text.substr(end)).length, 1);
  return text.substr(0, end);
}

}  // namespace talmaris
