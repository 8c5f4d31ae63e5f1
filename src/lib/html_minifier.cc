#include "talmaris/html_minifier.h"

#include <cstring>

namespace talmaris {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f ||
         c == 0x3000;
}

namespace {

// Returns the byte length of the White_Space character that `text` begins
// with, or 0. Only the encodings of White_Space characters are recognised, so
// any other byte sequence, well-formed or not, is never trimmed.
std::size_t leading_white_space(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  if (n == 0) return 0;
  if (s[0] < 0x80) return (s[0] >= 0x09 && s[0] <= 0x0d) || s[0] == 0x20 ? 1 : 0;
  if (s[0] == 0xc2) return n >= 2 && (s[1] == 0x85 || s[1] == 0xa0) ? 2 : 0;
  if (n < 3) return 0;
  if (s[0] == 0xe1) return s[1] == 0x9a && s[2] == 0x80 ? 3 : 0;                       // U+1680
  if (s[0] == 0xe3) return s[1] == 0x80 && s[2] == 0x80 ? 3 : 0;                       // U+3000
  if (s[0] != 0xe2) return 0;
  if (s[1] == 0x80) return s[2] <= 0x8a || s[2] == 0xa8 || s[2] == 0xa9 || s[2] == 0xaf ? 3 : 0;
  return s[1] == 0x81 && s[2] == 0x9f ? 3 : 0;                                         // U+205F
}

// Returns the byte length of the White_Space character that `text` ends with,
// or 0.
std::size_t trailing_white_space(std::string_view text) {
  const std::size_t n = text.size();
  if (n == 0) return 0;
  if (static_cast<unsigned char>(text[n - 1]) < 0x80) return leading_white_space(text.substr(n - 1));
  if (n >= 2 && leading_white_space(text.substr(n - 2)) == 2) return 2;
  if (n >= 3 && leading_white_space(text.substr(n - 3)) == 3) return 3;
  return 0;
}

std::string_view trim(std::string_view line) {
  while (std::size_t length = leading_white_space(line)) line.remove_prefix(length);
  while (std::size_t length = trailing_white_space(line)) line.remove_suffix(length);
  return line;
}

}  // namespace

MinifyResult minify_html(std::string_view html) {
  // One pass: each kept line is appended as soon as it is trimmed. The output
  // is never longer than the input, so one reservation is enough.
  MinifyResult result;
  std::string& out = result.minified;
  out.reserve(html.size());
  std::string_view rest = html;
  while (!rest.empty()) {
    const void* feed = std::memchr(rest.data(), '\n', rest.size());
    const std::size_t end = feed == nullptr ? rest.size()
                                            : static_cast<std::size_t>(static_cast<const char*>(feed) - rest.data());
    // A carriage return before the feed goes with it; trimming would remove
    // it anyway, since U+000D is White_Space.
    const std::string_view line = trim(rest.substr(0, end));
    rest.remove_prefix(feed == nullptr ? end : end + 1);
    if (line.empty()) continue;
    if (!out.empty()) out += ' ';
    out += line;
  }
  result.input_size = html.size();
  result.minified_size = out.size();
  return result;
}

}  // namespace talmaris
